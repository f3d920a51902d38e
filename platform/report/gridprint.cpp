/*
 * Turns a grid's texts into a report template plus a dataset and hands both to a Report.
 * prepared() is the entry: it loads the rows under field names C0, C1 and so on, then
 * buildTemplate() lays out bands whose cells refer to those same names. Column widths come from
 * measuring the texts, and one scale factor shrinks columns and font together when the grid is
 * wider than the page. Layout lengths are in millimetres, font sizes in points.
 */
#include "gridprint.h"

#include <QFontMetricsF>
#include <QImage>
#include <algorithm>

namespace qrn::report {

namespace {

const QString kGrid = QStringLiteral("grid");
constexpr double kMargin = 2;        // mm on every side
constexpr double kBasePoints = 9;    // grid text before fitting
constexpr double kTitlePoints = 16;  // first line of the page header
constexpr double kCellPadding = 3;   // mm a column takes beyond its widest text
constexpr int kDpi = 1200;

double toMm(double px) { return px * 25.4 / kDpi; }

// Font metrics at a fixed printer resolution, so that the widths do not depend on the screen.
class Measure {
  public:
    Measure() : device_(1, 1, QImage::Format_Mono) {
        // Dots per metre, rounded: 1200 / 0.0254 is about 47244.09, so 47244. The one-pixel image
        // is never drawn on; it only lends this resolution to QFontMetricsF.
        const int dpm = static_cast<int>(kDpi / 0.0254 + 0.5);
        device_.setDotsPerMeterX(dpm);
        device_.setDotsPerMeterY(dpm);
    }
    double width(const QString& text, double points, bool bold) const {
        return toMm(QFontMetricsF(font(points, bold), &device_).horizontalAdvance(text));
    }
    double lineHeight(double points, bool bold) const {
        return toMm(QFontMetricsF(font(points, bold), &device_).height());
    }

  private:
    static QFont font(double points, bool bold) {
        QFont f(QStringLiteral("宋体"));
        f.setPointSizeF(points);
        f.setBold(bold);
        return f;
    }
    QImage device_;
};

// Plain text as template parts; "&[Pages]" and "&[Page]" become the page count and number.
QVector<TextPart> textParts(const QString& text) {
    QString t = text;
    // Every bracket is doubled first so that parseText takes it as plain text, then the two page
    // marks are turned back into expressions. "[x]" becomes "[[x]", while "&[Page]" passes through
    // "&[[Page]" to "[Page]". The order matters: doubling last would escape the page marks too.
    t.replace(QLatin1String("["), QLatin1String("[["));
    t.replace(QLatin1String("&[[Pages]"), QLatin1String("[Pages]"));
    t.replace(QLatin1String("&[[Page]"), QLatin1String("[Page]"));
    QVector<TextPart> parts;
    QString error;
    parseText(t, &parts, &error);
    return parts;
}

ReportObject textObject(const QRectF& rect, const QVector<TextPart>& parts, double points, bool bold,
                        Qt::Alignment align) {
    ReportObject o;
    o.rect = rect;
    o.parts = parts;
    o.font.family = QStringLiteral("宋体");
    o.font.pointSize = points;
    o.font.bold = bold;
    o.align = align;
    return o;
}

Band textBand(const QString& text, double width, double points, Qt::Alignment align) {
    Band b;
    if (text.isEmpty()) return b;
    b.present = true;
    // One line of text plus 1 mm, which the object's rectangle splits into 0.5 mm above and 0.5 mm
    // below.
    b.height = Measure().lineHeight(points, false) + 1;
    ReportObject o = textObject(QRectF(0, 0.5, width, b.height - 1), textParts(text), points, false, align);
    o.stretch = true;
    b.objects.append(o);
    return b;
}

}  // namespace

GridPrint::GridPrint()
    : header_(QStringLiteral("营业日报表")),
      before_(QStringLiteral("%[Today]")),
      after_(QStringLiteral("%[Zbr]")),
      footer_(QStringLiteral("共&[Pages]页,第&[Page]页")) {}

QString GridPrint::substituted(const QString& text) const {
    QString t = text;
    // QHash has no fixed order, so the result is predictable only while no key occurs inside
    // another key or inside a replacement text.
    for (auto it = subs_.cbegin(); it != subs_.cend(); ++it) t.replace(it.key(), it.value());
    return t;
}

ReportTemplate GridPrint::buildTemplate() const {
    const Measure m;
    ReportTemplate t;
    t.page.size = landscape_ ? QSizeF(297, 210) : QSizeF(210, 297);
    t.page.margins = QMarginsF(kMargin, kMargin, kMargin, kMargin);
    t.font.family = QStringLiteral("宋体");
    const double width = t.page.size.width() - 2 * kMargin;

    // Page header: the first line large and bold, the others in the grid's size, centred.
    const QStringList lines = substituted(header_).split(QLatin1Char('\n'));
    t.title = lines.value(0);
    t.pageHeader.present = true;
    const double titleHeight = m.lineHeight(kTitlePoints, true) + 2;
    t.pageHeader.objects.append(textObject(QRectF(0, 0, width, titleHeight), textParts(lines.value(0)),
                                           kTitlePoints, true, Qt::AlignHCenter | Qt::AlignVCenter));
    t.pageHeader.height = titleHeight;
    if (lines.size() > 1) {
        // The remaining lines are laid out as a band of their own, starting at 0, then moved down
        // by the title height to sit under the first line.
        const Band rest =
            textBand(lines.mid(1).join(QLatin1Char('\n')), width, kBasePoints + 1, Qt::AlignHCenter);
        for (ReportObject o : rest.objects) {
            o.rect.translate(0, titleHeight);
            t.pageHeader.objects.append(o);
        }
        t.pageHeader.height += rest.height;
    }

    // Columns at their widest text, the whole grid scaled down to the page width.
    const int n = static_cast<int>(grid_.titles.size());
    QVector<double> widths(n);
    for (int c = 0; c < n; ++c) {
        // Titles are measured in bold because they print in bold. value(c) yields an empty text
        // for a short row or footer, which then adds nothing to the width.
        double w = m.width(grid_.titles[c], kBasePoints, true);
        for (const QStringList& row : grid_.rows) w = std::max(w, m.width(row.value(c), kBasePoints, false));
        w = std::max(w, m.width(grid_.footer.value(c), kBasePoints, false));
        widths[c] = w + kCellPadding;
    }
    double total = 0;
    for (double w : widths) total += w;
    // Portrait leaves 206 mm: columns totalling 412 mm get scale 0.5 and 4.5 point text. A
    // narrower grid keeps scale 1 and is not widened. Below a scale of one third the text stays at
    // 3 points while the columns go on shrinking.
    const double scale = total > width ? width / total : 1.0;
    const double points = std::max(3.0, kBasePoints * scale);
    const double rowHeight = m.lineHeight(points, false) + 1.2;

    t.body.append(textBand(substituted(before_), width, kBasePoints, Qt::AlignLeft));
    DataSection d;
    d.dataset = kGrid;
    d.header.present = d.row.present = true;
    d.header.height = d.row.height = rowHeight;
    d.footer.present = !grid_.footer.isEmpty();
    d.footer.height = rowHeight;
    double x = 0;
    for (int c = 0; c < n; ++c) {
        const QRectF r(x, 0, widths[c] * scale, rowHeight);
        const Qt::Alignment align = grid_.alignments.value(c, Qt::AlignLeft) | Qt::AlignVCenter;
        ReportObject title =
            textObject(r, textParts(grid_.titles[c]), points, true, Qt::AlignHCenter | Qt::AlignVCenter);
        ReportObject cell = textObject(r, {}, points, false, align);
        // The cell refers to its dataset field instead of carrying text, so brackets in the data
        // never pass through textParts(). The name must match the one prepared() builds for the
        // same column.
        TextPart p;
        p.isExpr = true;
        p.expr.kind = Expr::Kind::Field;
        p.expr.dataset = kGrid;
        p.expr.field = QStringLiteral("C%1").arg(c);
        cell.parts = {p};
        ReportObject sum = textObject(r, textParts(grid_.footer.value(c)), points, false, align);
        // The loop works through pointers and has to run before the appends below, which store
        // copies.
        for (ReportObject* o : {&title, &cell, &sum}) {
            o->frames = FrameAll;
            o->wrap = false;
            o->lineWidth = 0.1;
        }
        d.header.objects.append(title);
        d.row.objects.append(cell);
        d.footer.objects.append(sum);
        // Advancing by the scaled width makes each column start exactly where the previous one
        // ends.
        x += r.width();
    }
    t.body.append(d);
    t.body.append(textBand(substituted(after_), width, kBasePoints, Qt::AlignLeft));

    // The page footer skips substituted(), so only the page marks are replaced in it.
    t.pageFooter = textBand(footer_, width, kBasePoints, Qt::AlignRight);
    return t;
}

// Rebuilds dataset and template on each call, so setter changes show up only after calling it
// again. The returned reference is to a member, and the report is given the address of data_, so
// this object must outlive any use of the report.
Report& GridPrint::prepared() {
    QStringList fields;
    for (int c = 0; c < grid_.titles.size(); ++c) fields << QStringLiteral("C%1").arg(c);
    QVector<QVariantList> rows;
    for (const QStringList& r : grid_.rows) {
        QVariantList v;
        // Each row is brought to the number of titles: missing cells become empty texts, surplus
        // ones are dropped.
        for (int c = 0; c < fields.size(); ++c) v << r.value(c);
        rows << v;
    }
    data_.setDataset(kGrid, fields, rows);
    report_.setTemplate(buildTemplate());
    report_.setDataSource(&data_);
    return report_;
}

}  // namespace qrn::report
