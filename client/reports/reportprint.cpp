/*
 * Turns a grid or a dataset into a report and delivers it. A grid is first copied into plain
 * titles, rows and footers and then laid out; a template is loaded from its file and reads a
 * client dataset through a small adapter. Both ways normally end in one send step, which uses the
 * output callback installed for the whole program, or a preview when none is installed.
 */
#include "reportprint.h"

#include "definevar.h"
#include "gridprint.h"
#include "helpers.h"
#include "settings.h"

namespace qrn::client {

namespace {
// Returned by reference so that setReportOutput can replace the callback in place; it is created
// empty on first use.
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

// A client dataset as a template's named dataset.
class CdsSource : public report::ReportDataSource {
  public:
    // The dataset is referenced, not copied, so it must stay alive while the report reads from
    // this source.
    CdsSource(const QString& name, const ClientDataSet& ds) : name_(name), ds_(ds) {}
    int rowCount(const QString& dataset) const override {
        // -1 means the name is not this dataset, while 0 means it is but has no rows; value()
        // relies on that sign.
        return dataset.compare(name_, Qt::CaseInsensitive) == 0 ? ds_.recordCount() : -1;
    }
    std::optional<QVariant> value(const QString& dataset, int row, const QString& field) const override {
        if (rowCount(dataset) < 0 || !ds_.hasField(field)) return std::nullopt;
        return ds_.value(row, field);
    }

  private:
    QString name_;
    const ClientDataSet& ds_;
};
}  // namespace

void setReportOutput(ReportOutput out) { output() = std::move(out); }

// Titles, footers and cells are built from the same list of visible fields, which keeps the
// printed columns aligned.
report::GridPrintData gridprintdata(const grid::QrnGrid& grid) {
    report::GridPrintData d;
    QStringList fields;
    for (const QString& f : grid.fieldOrder())
        if (grid.columnVisible(f)) fields << f;
    const bool footer = grid.footerVisible();
    for (const QString& f : fields) {
        const grid::GridColumn* c = grid.column(f);
        // The grid uses | between heading levels; on paper 其中|现金 becomes 其中 现金. A column without a
        // title prints its field name.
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
    // Splitting yields at least one element even for an empty header, so index 0 exists. Further
    // header lines are kept.
    QStringList header = p.pageHeader().split(QLatin1Char('\n'));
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
    // source is local, so the pointer given to the report is valid only until this function
    // returns.
    CdsSource source(dataset, ds);
    report::ReportVariables vars;
    vars[0] = ver1;
    vars[1] = ver2;
    r.setDataSource(&source);
    r.setVariables(vars);
    r.setTitle(caption);
    // The value 打印 prints directly and bypasses send(), including an installed output callback.
    if (setting(QStringLiteral("打印预览")) == QLatin1String("打印")) return r.print();
    send(r, caption);
    return {};
}

}  // namespace qrn::client
