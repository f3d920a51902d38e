/*
 * Turns a template, together with a data source, variables and functions, into painted pages on a
 * QPrinter. The PDF, printer and preview paths share two steps: setupPrinter gives the printer the
 * template's sheet, then render lays the report out for that printer and paints it. The order
 * matters because the layout runs against the printer it is painted on. Failures come back as
 * message text, and an empty string means success.
 */
#include "report.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QUrl>

#include "gbktext.h"

namespace qrn::report {

Report::Report() = default;
Report::~Report() = default;

// The data source, variables and function handler survive, so they may be set before loading; a
// title has to be set after it.
void Report::clear() {
    tmpl_ = ReportTemplate{};
    fileName_.clear();
    title_.clear();
}

QString Report::loadFromFile(const QString& path) {
    clear();
    if (path.isEmpty()) return QStringLiteral("没有报表模板");
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("无法打开报表模板: %1").arg(path);
    const QString error = loadFromText(decodeUtf8OrGbk(f.readAll()));
    // Set after loadFromText, which clears fileName_ itself. After a failed load the name stays
    // empty, so openInEditor finds no file.
    if (error.isEmpty()) fileName_ = path;
    return error.isEmpty() ? QString() : QStringLiteral("%1: %2").arg(path, error);
}

QString Report::loadFromText(const QString& xml) {
    clear();
    QString error;
    if (!parseTemplate(xml, &tmpl_, &error)) return error;
    return {};
}

void Report::setTemplate(const ReportTemplate& t) {
    clear();
    tmpl_ = t;
}

void Report::setupPrinter(QPrinter* printer) const {
    QSizeF sheet = tmpl_.page.size;
    const bool landscape = sheet.width() > sheet.height();
    // QPageSize takes the portrait form and the orientation goes in separately: a 210 x 140 mm
    // sheet becomes 140 x 210 plus Landscape. A square sheet counts as portrait.
    if (landscape) sheet.transpose();
    // Puts the painter's origin at the corner of the paper instead of the printable area.
    printer->setFullPage(true);
    printer->setPageLayout(QPageLayout(
        QPageSize(sheet, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
        landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter));
    printer->setDocName(title());
}

QString Report::render(QPrinter* printer, int* pages) {
    ReportInputs in{&tmpl_, data_, vars_, functions_, title()};
    // Laid out anew on each call, since the preview can ask again after its printer's page
    // settings changed.
    layout_.run(in, printer);
    if (pages) *pages = layout_.pageCount();
    // Tested before begin(), which starts the print job, so an empty report succeeds without one.
    if (layout_.pageCount() == 0) return {};
    QPainter painter;
    if (!painter.begin(printer)) return QStringLiteral("无法开始打印");
    for (int i = 0; i < layout_.pageCount(); ++i) {
        // begin() has already opened the first page; a newPage() for page 0 would put a blank
        // sheet in front.
        if (i > 0 && !printer->newPage()) return QStringLiteral("无法开始新的一页");
        layout_.paintPage(painter, i);
    }
    return painter.end() ? QString() : QStringLiteral("打印失败");
}

QString Report::printToPdf(const QString& fileName, int* pages) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    setupPrinter(&printer);
    return render(&printer, pages);
}

QString Report::print(const QString& printerName) {
    QPrinterInfo info;
    if (printerName.isEmpty() || printerName == kDefaultPrinter) {
        info = QPrinterInfo::defaultPrinter();
        if (info.isNull()) return QStringLiteral("没有默认打印机");
    } else {
        info = QPrinterInfo::printerInfo(printerName);
        if (info.isNull()) return QStringLiteral("找不到打印机: %1").arg(printerName);
    }
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::NativeFormat);
    setupPrinter(&printer);
    return render(&printer);
}

std::unique_ptr<QPrintPreviewDialog> Report::createPreview(QPrinter* printer, QWidget* parent,
                                                           const QString& caption) {
    setupPrinter(printer);
    auto dialog = std::make_unique<QPrintPreviewDialog>(printer, parent);
    dialog->setWindowTitle(caption);
    // The slot holds this, so the report must outlive the dialog. The signal comes when the
    // preview needs its pages generated.
    QObject::connect(dialog.get(), &QPrintPreviewDialog::paintRequested, dialog.get(),
                     [this](QPrinter* p) { render(p); });
    return dialog;
}

bool Report::preview(QWidget* parent, const QString& caption) {
    QPrinter printer(QPrinter::HighResolution);
    const QPrinterInfo def = QPrinterInfo::defaultPrinter();
    if (!def.isNull()) {
        printer.setPrinterName(def.printerName());
        auto dialog = createPreview(&printer, parent, caption);
        // Its print button accepts the preview once the printer dialog printed.
        return dialog->exec() == QDialog::Accepted;
    }
    // No printer: the print button writes a PDF of the template's sheet to a file the operator
    // names (the printer dialog would offer a file too, on a sheet of its own choosing).
    printer.setOutputFormat(QPrinter::PdfFormat);
    auto dialog = createPreview(&printer, parent, caption);
    // The dialog's print action is found by its text, looked up in Qt's own translation context so
    // that it matches under an installed translation too.
    const QString printText = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    QAction* print = nullptr;
    for (QAction* a : dialog->findChildren<QAction*>())
        if (a->text() == printText) print = a;
    if (!print) return dialog->exec() == QDialog::Accepted;
    // Drops the dialog's built-in print handler; otherwise it would run as well as the PDF handler
    // connected below.
    QObject::disconnect(print, &QAction::triggered, nullptr, nullptr);
    print->setObjectName(QStringLiteral("qrnPrintToPdf"));
    print->setText(QStringLiteral("存为PDF"));
    print->setToolTip(QStringLiteral("没有打印机: 存为PDF文件"));
    bool written = false;
    QPrintPreviewDialog* d = dialog.get();
    // Capturing the local written by reference works because exec() below blocks until the dialog
    // is closed.
    QObject::connect(print, &QAction::triggered, d, [this, d, &written] {
        QString file = QFileDialog::getSaveFileName(d, QStringLiteral("存为PDF"),
                                                    QDir::home().filePath(title() + QStringLiteral(".pdf")),
                                                    QStringLiteral("PDF (*.pdf)"));
        // Cancelling the file dialog returns to the open preview, with written still false.
        if (file.isEmpty()) return;
        if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".pdf");
        // An empty report writes no file: nothing was printed.
        if (!printToPdf(file).isEmpty() || !QFileInfo::exists(file)) return;
        written = true;
        d->accept();
    });
    dialog->exec();
    return written;
}

QString Report::openInEditor() const {
    if (fileName_.isEmpty() || !QFileInfo::exists(fileName_)) return QStringLiteral("没有报表模板文件");
    return QDesktopServices::openUrl(QUrl::fromLocalFile(fileName_))
               ? QString()
               : QStringLiteral("无法打开: %1").arg(fileName_);
}

}  // namespace qrn::report
