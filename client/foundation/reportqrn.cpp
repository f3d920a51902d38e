/*
 * Hosts the one report and grid printer that prints share. A caller puts its figures in
 * pstr_bbvar, loads a template, then calls run, which reads the open datasets to the end, copies
 * the figures into the report variables and hands the report to output_. The report asks data_ for
 * rows and functions_ for script calls, and both can read the datasets of frmqrndm. printdj goes
 * through the whole sequence for one document.
 */
#include "reportqrn.h"

#include <QGuiApplication>
#include <QHash>

#include "bbvar.h"
#include "dataaccess.h"
#include "definevar.h"
#include "messenger.h"
#include "printdoc.h"
#include "qrndm.h"
#include "settings.h"
#include "templatefiles.h"

namespace qrn::client {

Tfrmreportqrn* frmreportqrn = nullptr;

namespace {

const QHash<QString, QString>& reportNames() {
    static const QHash<QString, QString> names = {
        {QStringLiteral("用户资料索引"), QStringLiteral("CdsQrnyhzlindex")},
        {QStringLiteral("用户资料"), QStringLiteral("CdsQrnyhzl")},
        {QStringLiteral("用户资料查询"), QStringLiteral("CdsQrnyhzlcx")},
        {QStringLiteral("交易资料"), QStringLiteral("CdsQrnldzl")},
        {QStringLiteral("交易资料查询"), QStringLiteral("CdsQrnldzlcx")},
        {QStringLiteral("交易资料查询1"), QStringLiteral("CdsQrnldzlcx1")},
        {QStringLiteral("系统参数"), QStringLiteral("CdsQrnxtcs")},
        {QStringLiteral("水票"), QStringLiteral("CdsQrnsp")},
        {QStringLiteral("日报资料"), QStringLiteral("CdsQrnwzzd")},
        {QStringLiteral("客户空桶结存表"), QStringLiteral("Cdsbbgc_khktjcb")},
        {QStringLiteral("月结客户明细表"), QStringLiteral("Cdsbb_yjkhmxb")},
        {QStringLiteral("客户司机欠瓶表"), QStringLiteral("Cdsbbgc_khsjqpb")},
        {QStringLiteral("送水提成表"), QStringLiteral("Cdsbb_sstc")},
    };
    return names;
}

report::ReportVariables currentVariables() {
    report::ReportVariables v;
    // ver counts from 1 and the report variables from 0: ver(1) goes to v[0], ver(10) to v[9].
    for (int i = 1; i <= 10; ++i) v[size_t(i - 1)] = *pstr_bbvar.ver(i);
    return v;
}

// The first row of a select on the scratch set, closed again afterwards.
std::optional<QVariantList> scratchQuery(const QString& sql, const QVariantMap& params) {
    // CdsQrntemp1 is a shared scratch set, so whatever it held before is lost. A failed select
    // gives nullopt, a select without rows an empty list; the values are copied out before the set
    // is closed.
    ClientDataSet& t = frmqrndm->CdsQrntemp1;
    if (!Openwithsql(t, sql, params)) return std::nullopt;
    QVariantList row;
    if (!t.isEmpty())
        for (int i = 0; i < t.fieldCount(); ++i) row << t.valueAt(0, i);
    t.close();
    return row;
}

}  // namespace

ClientDataSet* ReportDataSourceAdapter::datasetOf(const QString& reportName) {
    const auto it = reportNames().find(reportName);
    return it == reportNames().end() || !frmqrndm ? nullptr : frmqrndm->dataset(it.value());
}

int ReportDataSourceAdapter::rowCount(const QString& dataset) const {
    const ClientDataSet* ds = datasetOf(dataset);
    if (!ds) return -1;
    // -1 above means no dataset was found for the name, while a known one that is closed counts as
    // 0 rows.
    return ds->active() ? ds->recordCount() : 0;
}

std::optional<QVariant> ReportDataSourceAdapter::value(const QString& dataset, int row,
                                                       const QString& field) const {
    const ClientDataSet* ds = datasetOf(dataset);
    if (!ds || !ds->active() || !ds->hasField(field)) return std::nullopt;
    return ds->value(row, field);
}

void ReportDataSourceAdapter::fetchAll() const {
    // Iterating a QHash yields its values, here the component names, so no lookup by report name
    // is needed.
    for (const QString& name : reportNames()) {
        ClientDataSet* ds = frmqrndm ? frmqrndm->dataset(name) : nullptr;
        if (ds && ds->active()) ds->fetchAll();
    }
}

Tfrmreportqrn::Tfrmreportqrn(QWidget* parent) : QWidget(parent), functions_(currentVariables, scratchQuery) {
    setObjectName(QStringLiteral("frmreportqrn"));
    hide();
    frxReport1.setDataSource(&data_);
    frxReport1.setFunctionHandler([this](const QString& name, const QVariantList& args, QString* result) {
        return functions_.call(name, args, result);
    });
    PrintDBGridEh1.setPageHeader(QStringLiteral("营业日报表"));
    PrintDBGridEh1.setPageFooter(QStringLiteral("共&[Pages]页,第&[Page]页"));
    // The default output. The preview branch answers true whatever the preview returned; after a
    // failed print the preview's own answer decides, since nothing has gone out yet.
    output_ = [this](report::Report& r, const QString& caption) {
        if (setting(QStringLiteral("打印预览")) != QStringLiteral("打印")) {
            r.preview(parentWidget(), caption);
            return true;
        }
        const QString why = r.print(report::kDefaultPrinter);
        if (why.isEmpty()) return true;
        // The operator hears why, then may print from the preview (or write a PDF there).
        showmsg(why, 5, kMsgNo);
        return r.preview(parentWidget(), caption);
    };
}

Tfrmreportqrn::~Tfrmreportqrn() {
    // Clears the global only if it points here, so createReportHost can build a new host later and
    // a second instance leaves the pointer alone.
    if (frmreportqrn == this) frmreportqrn = nullptr;
}

void Tfrmreportqrn::setorientation(const QString& name) {
    if (name == QLatin1String("poLandscape"))
        PrintDBGridEh1.setLandscape(true);
    else if (name == QLatin1String("poPortrait"))
        PrintDBGridEh1.setLandscape(false);
}

QString Tfrmreportqrn::loadTemplate(const QString& name, const QString& fallback) {
    const QString file = report::findfr3(appdir, name, fallback);
    if (file.isEmpty()) {
        // Drops the report loaded before, which would otherwise stay in place and could be printed
        // under the new title.
        frxReport1.clear();
        return QStringLiteral("没有报表文件 ") + name;
    }
    return frxReport1.loadFromFile(file);
}

bool Tfrmreportqrn::run(const QString& caption) {
    // Shift is tested first, so the editor opens without fetching data or setting variables, and
    // callers get false because nothing went out.
    if (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) {
        frxReport1.openInEditor();
        return false;
    }
    data_.fetchAll();
    frxReport1.setVariables(currentVariables());
    return output_(frxReport1, caption);
}

bool Tfrmreportqrn::printdj() {
    ClientDataSet& l = frmqrndm->CdsQrnldzl;
    l.edit();
    const QString hh =
        l.text(QStringLiteral("HH")).isEmpty() ? QStringLiteral("0") : l.text(QStringLiteral("HH"));
    const DocumentSums sums = documentSums(hh, l.text(QStringLiteral("DH")), l.text(QStringLiteral("DJHM")));
    // Must be set before run, which copies pstr_bbvar into the report variables.
    pstr_bbvar.ver1 = sums.je;
    pstr_bbvar.ver2 = sums.ss;
    const QString title = documentTitle(l.text(QStringLiteral("JYLX")), l.text(QStringLiteral("DJLX")),
                                        l.text(QStringLiteral("SPCODE")), curdjlx);
    loadTemplate(documentTemplate(title), kDocumentTemplate);
    frxReport1.setTitle(title);
    return run(title + QStringLiteral("打印"));
}

// The qualifier picks the free function; without it the member would call itself endlessly.
void Tfrmreportqrn::setprintbz() { client::setprintbz(); }

Tfrmreportqrn* createReportHost(QWidget* parent) {
    // A second call returns the existing host and ignores parent.
    if (!frmreportqrn) frmreportqrn = new Tfrmreportqrn(parent);
    return frmreportqrn;
}

}  // namespace qrn::client
