/*
 * Prints a grid or a template by building a short-lived report and handing it to one replaceable
 * output. A grid is first flattened into titles, rows and footer texts by gridprintdata, and
 * printgridreport lays these out with the caption, date and user name. printtemplate instead loads
 * a report file and lets it pull values from the caller's dataset while it runs. Both end in send,
 * except for a direct print or the designer.
 */
#include "reportprint.h"

#include "definevar.h"
#include "gridprint.h"
#include "helpers.h"
#include "qrndm.h"
#include "settings.h"

namespace qrn::client {

namespace {
ReportOutput& output() {
    static ReportOutput out;
    return out;
}

void send(report::Report& r, const QString& caption) {
    if (output())
        output()(r, caption);
    else
        r.preview(nullptr, caption);
}

// Client datasets under the names templates know them by.
class CdsSource : public report::ReportDataSource {
  public:
    // Keeps the pointer without owning it, so the dataset must live until the report has been
    // printed or shown. Names match in any letter case.
    void add(const QString& name, const ClientDataSet* ds) { sets_.insert(name.toUpper(), ds); }
    int rowCount(const QString& dataset) const override {
        const ClientDataSet* ds = sets_.value(dataset.toUpper());
        // -1 tells an unknown dataset apart from a known one without rows, which gives 0.
        return ds ? ds->recordCount() : -1;
    }
    std::optional<QVariant> value(const QString& dataset, int row, const QString& field) const override {
        const ClientDataSet* ds = sets_.value(dataset.toUpper());
        if (!ds || !ds->hasField(field)) return std::nullopt;
        return ds->value(row, field);
    }

  private:
    QHash<QString, const ClientDataSet*> sets_;
};
}  // namespace

void setReportOutput(ReportOutput out) { output() = std::move(out); }

report::GridPrintData gridprintdata(const grid::QrnGrid& grid) {
    report::GridPrintData d;
    QStringList fields;
    for (const QString& f : grid.fieldOrder())
        if (grid.columnVisible(f)) fields << f;
    const bool footer = grid.footerVisible();
    for (const QString& f : fields) {
        const grid::GridColumn* c = grid.column(f);
        // A missing or empty title falls back to the field name, and the bar becomes a space:
        // 数量|合计 prints as 数量 合计.
        d.titles
            << QString(c && !c->title.isEmpty() ? c->title : f).replace(QLatin1Char('|'), QLatin1Char(' '));
        if (footer) d.footer << grid.footerText(f);
    }
    const int rows = grid.model() ? grid.model()->rowCount() : 0;
    for (int r = 0; r < rows; ++r) {
        QStringList cells;
        for (const QString& f : fields) cells << grid.cellText(r, f);
        d.rows << cells;
    }
    return d;
}

void printgridreport(const grid::QrnGrid& grid, const QString& caption, const QString& today,
                     bool landscape) {
    report::GridPrint p;
    p.setGrid(gridprintdata(grid));
    QStringList header = p.pageHeader().split(QLatin1Char('\n'));
    // split gives at least one entry even for empty text, so index 0 exists; further lines of the
    // header are kept.
    header[0] = caption;
    p.setPageHeader(header.join(QLatin1Char('\n')));
    p.setSubstitutions({{QStringLiteral("%[Today]"), today},
                        {QStringLiteral("%[Zbr]"), QStringLiteral("制表人:") + pstr_user.SM}});
    p.setLandscape(landscape);
    send(p.prepared(), caption);
}

QString printtemplate(const QString& file, const QString& dataset, const ClientDataSet& ds,
                      const QString& ver1, const QString& ver2, const QString& caption, bool design) {
    const QString path = findfr3(file, file);
    report::Report r;
    if (path.isEmpty()) return QStringLiteral("报表文件不存在: ") + file;
    const QString loaded = r.loadFromFile(path);
    if (design) return r.openInEditor();
    if (!loaded.isEmpty()) return loaded;
    CdsSource source;
    source.add(dataset, &ds);
    source.add(QStringLiteral("系统参数"), &frmqrndm->CdsQrnxtcs);
    report::ReportVariables vars;
    vars[0] = ver1;
    vars[1] = ver2;
    r.setDataSource(&source);
    r.setVariables(vars);
    r.setTitle(caption);
    // A direct print returns its own result text and does not pass through send, so an output set
    // with setReportOutput is not called on this path.
    if (setting(QStringLiteral("打印预览")) == QLatin1String("打印")) return r.print();
    send(r, caption);
    return {};
}

}  // namespace qrn::client
