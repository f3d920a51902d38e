#pragma once
// The report host: the one report every print of the client loads its template into, the grid
// printer, and the datasets templates read under their report names. The main window creates it
// after the login (createReportHost).
#include <QWidget>
#include <functional>

#include "gridprint.h"
#include "report.h"
#include "scriptfunctions.h"

namespace qrn::client {

class ClientDataSet;

// The client datasets under the names templates use ("交易资料" → CdsQrnldzl ...); the visible
// rows of each, in their order.
class ReportDataSourceAdapter : public report::ReportDataSource {
  public:
    int rowCount(const QString& dataset) const override;
    std::optional<QVariant> value(const QString& dataset, int row, const QString& field) const override;
    // Reads the remaining packets of every dataset a template may read.
    void fetchAll() const;
    static ClientDataSet* datasetOf(const QString& reportName);
};

class Tfrmreportqrn : public QWidget {
    Q_OBJECT
  public:
    explicit Tfrmreportqrn(QWidget* parent = nullptr);
    ~Tfrmreportqrn() override;

    report::Report frxReport1;
    report::GridPrint PrintDBGridEh1;

    // "poLandscape" or "poPortrait" for the grid print; any other name changes nothing.
    void setorientation(const QString& name);
    // Prints the document whose line is current in CdsQrnldzl under its title; as run().
    bool printdj();
    // Marks every line of CdsQrnldzl printed and saves.
    void setprintbz();

    // Loads the template found for name (or fallback) in the program folder or fr3/; an empty
    // report when neither exists. "" when loaded.
    QString loadTemplate(const QString& name, const QString& fallback);
    // Prepares and prints the loaded report (打印预览 "打印"), else shows its preview captioned
    // caption. With Shift held the template opens in the editor instead. A print that fails (no
    // printer) is reported and the preview offered in its place. True when the report was
    // printed, or shown in the preview that 打印预览 chose; false when nothing was printed.
    bool run(const QString& caption);

    // Where run() sends the report (true: it went out); tests print to a file.
    using Output = std::function<bool(report::Report& report, const QString& caption)>;
    void setOutput(Output out) { output_ = std::move(out); }

  private:
    ReportDataSourceAdapter data_;
    report::ScriptFunctions functions_;
    Output output_;
};

extern Tfrmreportqrn* frmreportqrn;
// Creates the host (once) as a hidden child of parent.
Tfrmreportqrn* createReportHost(QWidget* parent);

}  // namespace qrn::client
