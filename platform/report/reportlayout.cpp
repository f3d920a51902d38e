/*
 * Turns a report template and its data into pages of placed bands, in millimetres, with text
 * measured for the paint device. ReportLayout::run makes two LayoutPass runs: the first finds the
 * page count, the second lays out again with it known. Within a pass the body items go down the
 * page in order; evaluateBand turns a band's expressions into texts and a height, and place breaks
 * the page or slices the band when room runs out. Expressions call back into the pass for fields,
 * names and sums, so current_, range_, line_ and the page list must be set before a band is
 * evaluated.
 */
#include "reportlayout.h"

#include <QDate>
#include <QTextLayout>
#include <QTime>
#include <algorithm>

#include "reporttext.h"

namespace qrn::report {

namespace {

constexpr int kMaxPages = 10000;  // a runaway template stops here

// Height in mm that a stretching object needs for its text.
double stretchedHeight(const ReportObject& o, const QString& text, const QPaintDevice* device) {
    QTextLayout tl;
    // layoutText answers in device pixels: at 10 px per mm, 85 px of text in a 6 mm object gives
    // 8.5 mm.
    return std::max(o.rect.height(), layoutText(&tl, o, text, device) / pxPerMmY(device));
}

// Tops and bottoms (mm, from the band's top) of the lines of the band's stretching texts.
QVector<QPair<double, double>> lineSpans(const Band& b, const QStringList& texts,
                                         const QPaintDevice* device) {
    QVector<QPair<double, double>> spans;
    for (int i = 0; i < b.objects.size(); ++i) {
        const ReportObject& o = b.objects[i];
        // Other texts are left out, so a slice may cut through them.
        if (o.kind != ReportObject::Kind::Text || !o.stretch) continue;
        QTextLayout tl;
        layoutText(&tl, o, texts.value(i), device);
        for (int l = 0; l < tl.lineCount(); ++l) {
            const QTextLine line = tl.lineAt(l);
            spans.append({o.rect.y() + line.y() / pxPerMmY(device),
                          o.rect.y() + (line.y() + line.height()) / pxPerMmY(device)});
        }
    }
    return spans;
}

}  // namespace

// One pass over the template: evaluates the objects and places the bands on pages.
class LayoutPass : public ExprContext {
  public:
    LayoutPass(const ReportInputs& in, QPaintDevice* device, int pages, ReportLayout* out)
        : in_(in), t_(*in.tmpl), device_(device), pages_(pages), out_(out) {}

    // The page is opened before the first band and the last footer comes after the loop, so even a
    // template without body items yields one page.
    void run() {
        out_->pages_.clear();
        startPage();
        for (const auto& item : t_.body) {
            if (const Band* b = std::get_if<Band>(&item))
                place(*b);
            else
                runData(std::get<DataSection>(item));
        }
        finishPage();
    }

    QVariant field(const QString& dataset, const QString& name) override {
        if (!in_.data || in_.data->rowCount(dataset) < 0) {
            warn(QStringLiteral("未知数据集: %1").arg(dataset));
            return {};
        }
        // Outside its own data section a dataset has no entry in current_ and is read at row 0.
        const auto v = in_.data->value(dataset, current_.value(dataset, 0), name);
        if (!v) warn(QStringLiteral("未知字段: %1.\"%2\"").arg(dataset, name));
        return v.value_or(QVariant());
    }

    QVariant name(const QString& n) override {
        if (n.startsWith(QLatin1String("ver"), Qt::CaseInsensitive)) {
            bool ok = false;
            const int i = n.mid(3).toInt(&ok);
            // Numbers count from 1: ver2 reads variables[1]. A number out of range falls through
            // to the unknown-name warning.
            if (ok && i >= 1 && i <= static_cast<int>(in_.variables.size())) return in_.variables[i - 1];
        }
        const auto is = [&n](const char* s) { return n.compare(QLatin1String(s), Qt::CaseInsensitive) == 0; };
        // startPage appends the page before evaluating its bands, so the size is already the
        // 1-based number of the current page.
        if (is("Page")) return static_cast<int>(out_->pages_.size());
        // Still 0 in the first pass.
        if (is("Pages")) return pages_;
        if (is("Line")) return line_;
        if (is("Title")) return in_.title;
        if (is("Date")) return QDate::currentDate();
        if (is("Time")) return QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
        warn(QStringLiteral("未知变量: %1").arg(n));
        return {};
    }

    QVariant call(const QString& fn, const QVector<Expr>& args) override {
        // SUM is caught before the arguments are evaluated, because it needs the field reference
        // itself and not its value in the current row.
        if (fn.compare(QLatin1String("SUM"), Qt::CaseInsensitive) == 0) return sum(args);
        QVariantList values;
        for (const Expr& a : args) values.append(evaluate(a, *this));
        QString result;
        if (in_.functions && in_.functions(fn, values, &result)) return result;
        warn(QStringLiteral("未知函数: %1").arg(fn));
        return {};
    }

  private:
    // SUM(dataset."FIELD"): over the rows of the group being closed, else over all rows.
    QVariant sum(const QVector<Expr>& args) {
        if (args.size() != 1 || args[0].kind != Expr::Kind::Field) {
            warn(QStringLiteral("SUM 的参数应为一个字段"));
            return {};
        }
        const QString& ds = args[0].dataset;
        const int n = in_.data ? in_.data->rowCount(ds) : -1;
        if (n < 0) {
            warn(QStringLiteral("未知数据集: %1").arg(ds));
            return {};
        }
        // The range is half-open and exists just while a group footer is placed: a group of rows 3
        // to 5 is stored as {3, 6}.
        const auto [first, last] = range_.value(ds, {0, n});
        double total = 0;
        for (int r = first; r < last; ++r) {
            const auto v = in_.data->value(ds, r, args[0].field);
            if (!v) {
                warn(QStringLiteral("未知字段: %1.\"%2\"").arg(ds, args[0].field));
                return {};
            }
            total += v->toDouble();
        }
        return total;
    }

    void warn(const QString& w) {
        if (!out_->warnings_.contains(w)) out_->warnings_.append(w);
    }

    QString textOf(const QVector<TextPart>& parts) {
        QString s;
        for (const TextPart& p : parts)
            s += p.isExpr ? displayText(evaluate(p.expr, *this), p.format) : p.literal;
        return s;
    }

    // Evaluates each text once, in object order, with one entry per object (empty for a line) so
    // that texts and objects share indexes. The height grows to the lowest end of a stretching
    // text: one at y 2 mm needing 9 mm makes an 8 mm band 11 mm high.
    ReportLayout::Placed evaluateBand(const Band& b, double* height) {
        ReportLayout::Placed p;
        p.band = &b;
        *height = b.height;
        for (const ReportObject& o : b.objects) {
            p.texts.append(o.kind == ReportObject::Kind::Text ? textOf(o.parts) : QString());
            if (o.kind == ReportObject::Kind::Text && o.stretch)
                *height = std::max(*height, o.rect.y() + stretchedHeight(o, p.texts.last(), device_));
        }
        p.to = *height;
        return p;
    }

    // Fetched anew at each use, since appending a page can move the inner vectors and leave a kept
    // reference dangling.
    QVector<ReportLayout::Placed>& page() { return out_->pages_.last(); }

    void startPage() {
        out_->pages_.append(QVector<ReportLayout::Placed>());
        y_ = t_.page.margins.top();
        // On a 297 mm sheet with a 10 mm bottom margin and an 8 mm footer, body bands must end by
        // 279 mm.
        limit_ = t_.page.size.height() - t_.page.margins.bottom() -
                 (t_.pageFooter.present ? t_.pageFooter.height : 0);
        if (t_.pageHeader.present) put(t_.pageHeader);
        // Taken after the page header but before the repeated data header; place uses it to tell
        // whether anything already stands on the page.
        bodyTop_ = y_;
        // placingHeader_ stops the recursion when the header itself runs onto a new page, which
        // would otherwise start with that header again.
        if (data_ && data_->header.present && !placingHeader_) place(data_->header, true);
    }

    void finishPage() {
        if (!t_.pageFooter.present) return;
        double h = 0;
        ReportLayout::Placed p = evaluateBand(t_.pageFooter, &h);
        p.y = t_.page.size.height() - t_.page.margins.bottom() - t_.pageFooter.height;
        // Just the declared height was reserved in limit_, so a footer that stretches is clipped
        // to it.
        p.to = std::min(h, t_.pageFooter.height);
        page().append(p);
    }

    void newPage() {
        finishPage();
        startPage();
    }

    // Places a band without checking the room left (page header).
    void put(const Band& b) {
        double h = 0;
        ReportLayout::Placed p = evaluateBand(b, &h);
        p.y = y_;
        page().append(p);
        y_ += h;
    }

    void place(const Band& b, bool isHeader = false) {
        if (!b.present) return;
        placingHeader_ = isHeader;
        double h = 0;
        ReportLayout::Placed p = evaluateBand(b, &h);
        // Breaks at most once, and not when the band would already start at the top of the body.
        // The small tolerance keeps rounding in the summed heights from pushing out a band that
        // fits exactly.
        if (y_ + h > limit_ + 1e-6 && y_ > bodyTop_ + 1e-6 && out_->pages_.size() < kMaxPages) {
            newPage();
            // The texts may depend on the page number, so they and the height are worked out again
            // for the new page.
            p = evaluateBand(b, &h);
        }
        // With under 1 mm of room, or at the page cap, the band is placed as it is, since slicing
        // could not make progress.
        if (y_ + h <= limit_ + 1e-6 || limit_ - y_ < 1.0 || out_->pages_.size() >= kMaxPages) {
            p.y = y_;
            page().append(p);
            y_ += h;
            placingHeader_ = false;
            return;
        }
        // Taller than a whole page: slices cut between the lines of its stretching texts.
        const auto spans = lineSpans(b, p.texts, device_);
        double from = 0;
        while (from < h - 1e-6) {
            // The upper bound is the page's limit expressed in the band's own coordinates.
            const double to = cut(spans, from, std::min(h, from + (limit_ - y_)));
            ReportLayout::Placed slice = p;
            slice.y = y_;
            slice.from = from;
            slice.to = to;
            page().append(slice);
            y_ += to - from;
            from = to;
            if (from < h - 1e-6) {
                if (out_->pages_.size() >= kMaxPages) break;
                newPage();
                if (limit_ - y_ < 1.0) break;
            }
        }
        placingHeader_ = false;
    }

    // The lowest cut in (from, hi] that does not run through a line; hi when there is none.
    static double cut(const QVector<QPair<double, double>>& spans, double from, double hi) {
        const auto clear = [&spans](double c) {
            return std::none_of(spans.begin(), spans.end(),
                                [c](const auto& s) { return s.first + 1e-6 < c && c < s.second - 1e-6; });
        };
        // With lines at 0-5, 5-10 and 10-15 mm and hi at 12, the last line is in the way; the best
        // line edge that is clear is 10, so that line moves whole to the next slice.
        if (clear(hi)) return hi;
        double best = -1;
        for (const auto& s : spans)
            for (double c : {s.first, s.second})
                if (c > from + 1e-6 && c <= hi && c > best && clear(c)) best = c;
        return best > 0 ? best : hi;
    }

    void runData(const DataSection& d) {
        const int n = in_.data ? in_.data->rowCount(d.dataset) : -1;
        if (n < 0) {
            warn(QStringLiteral("未知数据集: %1").arg(d.dataset));
            return;
        }
        // Placed before data_ is set, so a page break here does not print the header twice.
        place(d.header, true);
        data_ = &d;
        QString group;
        int groupStart = 0;
        const auto conditionAt = [&](int row) {
            current_[d.dataset] = row;
            return textOf(d.groupCondition);
        };
        for (int i = 0; i < n; ++i) {
            line_ = i + 1;
            if (d.grouped) {
                // This also moves current_ to row i, so the group header shows the first row of
                // its group.
                const QString g = conditionAt(i);
                if (i == 0 || g != group) {
                    group = g;
                    groupStart = i;
                    place(d.groupHeader);
                }
            }
            current_[d.dataset] = i;
            place(d.row);
            if (d.grouped && (i == n - 1 || conditionAt(i + 1) != group)) {
                // Looking ahead moved current_ to the next group's row; the footer must see the
                // last row of its own.
                current_[d.dataset] = i;
                range_[d.dataset] = {groupStart, i + 1};
                place(d.groupFooter);
                range_.remove(d.dataset);
            }
        }
        // Cleared first, so that a footer falling on a new page does not bring the column header
        // with it. current_ still points at the last row while the footer is placed.
        data_ = nullptr;
        place(d.footer);
        current_.remove(d.dataset);
        line_ = 0;
    }

    const ReportInputs& in_;
    const ReportTemplate& t_;
    QPaintDevice* device_;
    const int pages_;
    ReportLayout* out_;
    double y_ = 0;
    double limit_ = 0;
    double bodyTop_ = 0;
    const DataSection* data_ = nullptr;  // the section whose header repeats on a new page
    bool placingHeader_ = false;
    QHash<QString, int> current_;
    QHash<QString, QPair<int, int>> range_;
    int line_ = 0;
};

void ReportLayout::run(const ReportInputs& in, QPaintDevice* device) {
    pages_.clear();
    warnings_.clear();
    // The placed bands point into this template too, so it must outlive any painting.
    tmpl_ = in.tmpl;
    device_ = device;
    if (!in.tmpl || in.tmpl->isEmpty()) return;
    LayoutPass(in, device, 0, this).run();
    const int count = pageCount();
    // A pass clears the pages but not the warnings; those of the second pass are the ones kept.
    warnings_.clear();
    LayoutPass(in, device, count, this).run();
}

}  // namespace qrn::report
