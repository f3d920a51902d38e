/*
 * Reads the XML of a report template into a ReportTemplate by recursive descent over a
 * QXmlStreamReader. parseTemplate hands the text to a TemplateReader, whose read checks the root
 * element and goes down through readReport to the page, data, group, band and text readers. Fonts
 * pass down the same path, so an object starts from the report's font and changes just what its
 * own attributes name. Errors do not unwind the calls: fail stores a message, the element loops
 * stop at their next ok() check, and read reports the outcome at the end.
 */
#include "reporttemplate.h"

#include <QHash>
#include <QSet>
#include <QXmlStreamReader>

namespace qrn::report {

namespace {

// Sheet sizes by name, portrait, in millimetres.
const QHash<QString, QSizeF>& namedSizes() {
    // Keys are in capitals because readPage upper-cases the name before looking it up.
    static const QHash<QString, QSizeF> sizes = {{QStringLiteral("A3"), {297, 420}},
                                                 {QStringLiteral("A4"), {210, 297}},
                                                 {QStringLiteral("A5"), {148, 210}},
                                                 {QStringLiteral("B5"), {176, 250}},
                                                 {QStringLiteral("LETTER"), {215.9, 279.4}}};
    return sizes;
}

// Each element reader is entered with the stream on its start tag and, unless an error stops it,
// leaves with the stream on the matching end tag. The caller's readNextStartElement relies on this
// to find the next sibling.
class TemplateReader {
  public:
    explicit TemplateReader(const QString& xml) : xml_(xml) {}

    bool read(ReportTemplate* t, QString* error) {
        if (!xml_.readNextStartElement() || xml_.name() != QLatin1String("report")) {
            fail(QStringLiteral("根元素应为 <report>"));
        } else {
            readReport(t);
        }
        // A message from the reader's own checks takes precedence over the XML parser's; *error is
        // written just on failure.
        if (error_.isEmpty() && xml_.hasError()) fail(xml_.errorString());
        if (!error_.isEmpty()) {
            *error = error_;
            return false;
        }
        return true;
    }

  private:
    bool ok() const { return error_.isEmpty() && !xml_.hasError(); }

    void fail(const QString& msg) {
        // Keeps the first error, as later ones are often its consequences, and takes the line the
        // stream has reached at that moment.
        if (error_.isEmpty()) error_ = QStringLiteral("第%1行: %2").arg(xml_.lineNumber()).arg(msg);
    }

    // Refuses attributes the element does not know.
    void allow(std::initializer_list<const char*> names) {
        QSet<QString> known;
        for (const char* n : names) known.insert(QString::fromLatin1(n));
        // attributes() belongs to the current start tag, so this and the attribute reads must come
        // before the stream moves on.
        for (const QXmlStreamAttribute& a : xml_.attributes())
            if (!known.contains(a.name().toString()))
                fail(QStringLiteral("<%1> 没有属性 %2").arg(xml_.name().toString(), a.name().toString()));
    }

    // An attribute that is present but empty gives an empty string, not the default; number and
    // flag then treat empty as absent.
    QString text(const char* name, const QString& dflt = QString()) {
        const QString n = QString::fromLatin1(name);
        return xml_.attributes().hasAttribute(n) ? xml_.attributes().value(n).toString() : dflt;
    }

    double number(const char* name, double dflt) {
        const QString v = text(name);
        if (v.isEmpty()) return dflt;
        bool good = false;
        const double d = v.toDouble(&good);
        // The failed conversion gives 0 and reading goes on with it; the stored error makes read
        // fail in the end. A value with a unit, such as 12mm, is refused.
        if (!good) fail(QStringLiteral("属性 %1 应为数字: %2").arg(QString::fromLatin1(name), v));
        return d;
    }

    bool flag(const char* name, bool dflt) {
        const QString v = text(name);
        if (v.isEmpty()) return dflt;
        // The comparison is case-sensitive, so True is an error.
        if (v == QLatin1String("1") || v == QLatin1String("true")) return true;
        if (v == QLatin1String("0") || v == QLatin1String("false")) return false;
        fail(QStringLiteral("属性 %1 应为 0 或 1: %2").arg(QString::fromLatin1(name), v));
        return dflt;
    }

    // What *f already holds serves as the default, which is how fonts inherit: with size 9 on the
    // report and bold on a text, that text is 9 pt bold. The caller must fill *f first.
    void readFont(FontSpec* f) {
        f->family = text("font", f->family);
        f->pointSize = number("size", f->pointSize);
        f->bold = flag("bold", f->bold);
        f->italic = flag("italic", f->italic);
        f->underline = flag("underline", f->underline);
    }

    void readReport(ReportTemplate* t) {
        allow({"title", "font", "size", "bold", "italic", "underline"});
        t->title = text("title");
        t->font.family = defaultFontFamily();
        readFont(&t->font);
        // The report's font is complete by now; the bands below receive it as their starting font.
        while (ok() && xml_.readNextStartElement()) {
            const auto n = xml_.name();
            if (n == QLatin1String("page")) {
                readPage(&t->page);
            } else if (n == QLatin1String("pageheader")) {
                readBand(&t->pageHeader, t->font);
            } else if (n == QLatin1String("pagefooter")) {
                readBand(&t->pageFooter, t->font);
            } else if (n == QLatin1String("reportheader") || n == QLatin1String("summary") ||
                       n == QLatin1String("band")) {
                // These three element names are treated alike and may repeat, since each gets a
                // fresh Band; their order in the file is their order in print. The page header and
                // footer go into single members, where readBand refuses a second one.
                Band b;
                readBand(&b, t->font);
                t->body.append(b);
            } else if (n == QLatin1String("data")) {
                DataSection d;
                readData(&d, t->font);
                t->body.append(d);
            } else {
                fail(QStringLiteral("<report> 中不能有 <%1>").arg(n.toString()));
            }
        }
    }

    void readPage(PageSetup* p) {
        allow({"size", "width", "height", "orientation", "left", "top", "right", "bottom"});
        // The order matters: a named size replaces the current one, width and height then override
        // it singly, and orientation is applied last.
        QSizeF s = p->size;
        const QString named = text("size").toUpper();
        if (!named.isEmpty()) {
            if (!namedSizes().contains(named)) fail(QStringLiteral("未知纸张: %1").arg(named));
            s = namedSizes().value(named, s);
        }
        s = QSizeF(number("width", s.width()), number("height", s.height()));
        const QString o = text("orientation", QStringLiteral("portrait"));
        if (o == QLatin1String("landscape")) {
            // A4 becomes 297 x 210. A sheet already wider than high is left alone, and portrait
            // does not turn a wide sheet upright.
            if (s.width() < s.height()) s.transpose();
        } else if (o != QLatin1String("portrait")) {
            fail(QStringLiteral("orientation 应为 portrait 或 landscape: %1").arg(o));
        }
        if (s.width() <= 0 || s.height() <= 0) fail(QStringLiteral("纸张大小无效"));
        p->size = s;
        p->margins = QMarginsF(number("left", p->margins.left()), number("top", p->margins.top()),
                               number("right", p->margins.right()), number("bottom", p->margins.bottom()));
        // Moves to the end tag, passing over any children without checking them.
        xml_.skipCurrentElement();
    }

    void readData(DataSection* d, const FontSpec& font) {
        allow({"dataset"});
        d->dataset = text("dataset");
        if (d->dataset.isEmpty()) fail(QStringLiteral("<data> 缺少 dataset"));
        while (ok() && xml_.readNextStartElement()) {
            const auto n = xml_.name();
            if (n == QLatin1String("header")) {
                readBand(&d->header, font);
            } else if (n == QLatin1String("row")) {
                readBand(&d->row, font);
            } else if (n == QLatin1String("footer")) {
                readBand(&d->footer, font);
            } else if (n == QLatin1String("group")) {
                readGroup(d, font);
            } else {
                fail(QStringLiteral("<data> 中不能有 <%1>").arg(n.toString()));
            }
        }
        // Asked just when nothing has failed so far: after broken XML the row may be missing for
        // that reason, and this message would then hide the parser's own error.
        if (ok() && !d->row.present) fail(QStringLiteral("<data> 缺少 <row>"));
    }

    void readGroup(DataSection* d, const FontSpec& font) {
        allow({"condition"});
        // The grouped flag also serves to detect a second group in the same section.
        if (d->grouped) fail(QStringLiteral("<data> 只能有一个 <group>"));
        d->grouped = true;
        QString e;
        // The parser's message goes through fail, which puts the line number in front.
        if (!parseText(text("condition"), &d->groupCondition, &e)) fail(e);
        while (ok() && xml_.readNextStartElement()) {
            const auto n = xml_.name();
            if (n == QLatin1String("header"))
                readBand(&d->groupHeader, font);
            else if (n == QLatin1String("footer"))
                readBand(&d->groupFooter, font);
            else
                fail(QStringLiteral("<group> 中不能有 <%1>").arg(n.toString()));
        }
    }

    void readBand(Band* b, const FontSpec& font) {
        allow({"height"});
        // A band marks itself present when read, so finding the mark already set means the element
        // came twice.
        if (b->present) fail(QStringLiteral("<%1> 重复").arg(xml_.name().toString()));
        b->present = true;
        // The default of -1 makes a missing height fail the check below, together with negative
        // ones. A height of 0 is accepted.
        b->height = number("height", -1);
        if (b->height < 0) fail(QStringLiteral("<%1> 缺少 height").arg(xml_.name().toString()));
        while (ok() && xml_.readNextStartElement()) {
            ReportObject o;
            o.font = font;
            const auto n = xml_.name();
            if (n == QLatin1String("text")) {
                readText(&o);
            } else if (n == QLatin1String("line")) {
                o.kind = ReportObject::Kind::Line;
                allow({"x", "y", "w", "h", "width"});
                o.rect = QRectF(number("x", 0), number("y", 0), number("w", 0), number("h", 0));
                o.lineWidth = number("width", o.lineWidth);
                xml_.skipCurrentElement();
            } else {
                fail(QStringLiteral("带区中不能有 <%1>").arg(n.toString()));
            }
            // An object that failed to read is appended too, which does no harm because
            // parseTemplate discards the whole result on error.
            b->objects.append(o);
        }
    }

    void readText(ReportObject* o) {
        allow({"x", "y", "w", "h", "font", "size", "bold", "italic", "underline", "align", "valign", "wrap",
               "stretch", "frame", "framewidth"});
        o->rect = QRectF(number("x", 0), number("y", 0), number("w", 0), number("h", 0));
        readFont(&o->font);
        static const QHash<QString, Qt::Alignment> h = {{QStringLiteral("left"), Qt::AlignLeft},
                                                        {QStringLiteral("center"), Qt::AlignHCenter},
                                                        {QStringLiteral("right"), Qt::AlignRight},
                                                        {QStringLiteral("justify"), Qt::AlignJustify}};
        static const QHash<QString, Qt::Alignment> v = {{QStringLiteral("top"), Qt::AlignTop},
                                                        {QStringLiteral("center"), Qt::AlignVCenter},
                                                        {QStringLiteral("bottom"), Qt::AlignBottom}};
        const QString ha = text("align", QStringLiteral("left"));
        const QString va = text("valign", QStringLiteral("center"));
        if (!h.contains(ha)) fail(QStringLiteral("align 无效: %1").arg(ha));
        if (!v.contains(va)) fail(QStringLiteral("valign 无效: %1").arg(va));
        // The two maps use separate horizontal and vertical flags, so both fit in one value that
        // layoutText and paintPage take apart again.
        o->align = h.value(ha) | v.value(va);
        o->wrap = flag("wrap", true);
        o->stretch = flag("stretch", false);
        // Shares the field that holds the stroke width of a line object.
        o->lineWidth = number("framewidth", o->lineWidth);
        static const QHash<QString, int> sides = {{QStringLiteral("left"), FrameLeft},
                                                  {QStringLiteral("top"), FrameTop},
                                                  {QStringLiteral("right"), FrameRight},
                                                  {QStringLiteral("bottom"), FrameBottom},
                                                  {QStringLiteral("all"), FrameAll}};
        // A comma-separated list with spaces allowed: "left, top" gives 1 | 2 = 3. Without the
        // attribute the list is empty and no side is set.
        for (const QString& s : text("frame").split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            if (!sides.contains(s.trimmed())) fail(QStringLiteral("frame 无效: %1").arg(s));
            o->frames |= sides.value(s.trimmed());
        }
        // Reads through to the end tag, so it comes after all attributes; a child element inside
        // the text is an error.
        o->source = xml_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        QString e;
        if (!parseText(o->source, &o->parts, &e)) fail(e);
    }

    QXmlStreamReader xml_;
    // Empty means that no check has failed; XML errors stay in xml_ until read collects them.
    QString error_;
};

}  // namespace

QString defaultFontFamily() { return QStringLiteral("WenQuanYi Micro Hei"); }

bool parseTemplate(const QString& xml, ReportTemplate* out, QString* error) {
    *out = ReportTemplate{};
    // Filled apart from *out, which has just been reset, so a failed read leaves the caller an
    // empty template and not half of one.
    ReportTemplate t;
    if (!TemplateReader(xml).read(&t, error)) return false;
    *out = t;
    return true;
}

}  // namespace qrn::report
