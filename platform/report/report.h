#pragma once
// One report: a template loaded from its file, the data it reads, the report variables and the
// script functions; output to PDF, to a printer (CUPS) and to a print preview.
#include <QString>
#include <QStringList>
#include <memory>

#include "reportdatasource.h"
#include "reportlayout.h"
#include "reporttemplate.h"
#include "reportvariables.h"

class QPrinter;
class QPrintPreviewDialog;
class QWidget;

namespace qrn::report {

// The printer name that stands for the system's default printer.
inline const QString kDefaultPrinter = QStringLiteral("预设");

class Report {
  public:
    Report();
    ~Report();

    // Loading first empties the report. "" on success; otherwise the reason, and the report
    // stays empty (it then prints nothing).
    QString loadFromFile(const QString& path);
    QString loadFromText(const QString& xml);
    // A template built in code (the grid print); the report has no file.
    void setTemplate(const ReportTemplate& t);
    void clear();
    bool isEmpty() const { return tmpl_.isEmpty(); }
    QString fileName() const { return fileName_; }
    const ReportTemplate& reportTemplate() const { return tmpl_; }

    // The source must outlive the report's output calls; null reads no data.
    void setDataSource(const ReportDataSource* source) { data_ = source; }
    void setVariables(const ReportVariables& vars) { vars_ = vars; }
    const ReportVariables& variables() const { return vars_; }
    void setFunctionHandler(FunctionHandler handler) { functions_ = std::move(handler); }
    // The print job's name and [Title]; the template's title until one is set.
    void setTitle(const QString& title) { title_ = title; }
    QString title() const { return title_.isEmpty() ? tmpl_.title : title_; }

    // Gives printer the template's sheet (full page, the template keeps its own margins).
    void setupPrinter(QPrinter* printer) const;
    // Lays the report out for printer and paints every page; *pages gets the page count.
    // "" on success or the reason. An empty report paints nothing.
    QString render(QPrinter* printer, int* pages = nullptr);

    QString printToPdf(const QString& fileName, int* pages = nullptr);
    // Prints on the named printer through the system's print service; kDefaultPrinter (or an
    // empty name) is the default printer.
    QString print(const QString& printerName = kDefaultPrinter);
    // A preview window over printer (which must outlive it), captioned caption.
    std::unique_ptr<QPrintPreviewDialog> createPreview(QPrinter* printer, QWidget* parent,
                                                       const QString& caption);
    // Shows the preview modally; its print button prints on the default printer, or, on a
    // machine without one, writes a PDF of the template's page size to a file the operator names.
    // True when the report was printed or written from the preview.
    bool preview(QWidget* parent, const QString& caption);
    // Opens the template file in the desktop's editor (the designer of this system).
    QString openInEditor() const;

    // Unknown datasets, fields, variables and functions met by the last render.
    QStringList warnings() const { return layout_.warnings(); }

  private:
    ReportTemplate tmpl_;
    QString fileName_;
    const ReportDataSource* data_ = nullptr;
    ReportVariables vars_;
    FunctionHandler functions_;
    QString title_;
    ReportLayout layout_;
};

}  // namespace qrn::report
