#include "installopeners.h"

#include <QObject>

#include "bzdmwh.h"
#include "customerforms.h"
#include "customerhooks.h"
#include "dataaccess.h"
#include "definevar.h"
#include "filterdialog.h"
#include "numbering.h"
#include "qrndm.h"
#include "qrnlp.h"
#include "qrnsmsweb.h"
#include "qrntc.h"
#include "reportfunctions.h"
#include "rights.h"
#include "sessionlists.h"
#include "smsobject.h"
#include "workforms.h"
#include "wzzd.h"
#include "wzzdgc.h"
#include "wzzdmodel.h"
#include "xszldd.h"
#include "yhzlbmp.h"
#include "yhzljj.h"

namespace qrn::client {

namespace {

// The report functions' database reads through a scratch set of the data module's connection.
std::optional<QVariantList> firstRow(const QString& sql, const QVariantMap& params) {
    if (!frmqrndm) return std::nullopt;
    ClientDataSet t(QStringLiteral("CdsReturnqk"));
    t.setProviderName(QStringLiteral("PQrntemp1"));
    t.setRemote(&frmqrndm->server());
    if (!Openwithsql(t, sql, params)) return std::nullopt;
    QVariantList row;
    if (!t.isEmpty())
        for (const QString& f : t.fieldNames()) row << t.value(f);
    return row;
}

}  // namespace

// The forms and routines of the other folders, as they are installed in the program.
FormOpeners installedFormOpeners() {
    FormOpeners o;
    o.openDocumentForm = [](const QString& caption) { showxszl(caption); };
    o.openDispatchForm = [] { showxszldd(); };
    o.openCustomerCard = [](const QString& caption) { showqrnyhzl(caption); };
    o.openTransactionList = [](const QString& caption) {
        // The title (the counter of the list's initial-balance buttons) stays what the caller set.
        showqrnldzllist(QStringLiteral("yhzlpop"), caption, pstr_bbdm.BBMC);
    };
    o.openCustomerNotice = [](const QString& caption) { showqrnpop(caption); };
    o.openLocationPicture = [](const QString& file) { showqrnyhzlbmp(file); };
    o.newdjhm = [](const QString& mode) { return newdjhm(mode); };
    o.newldzl = [](const QString& hh, const QString& dh, const QString& djlx, const QString& djlxsm,
                   const QString& mode) { newldzl(hh, dh, djlx, djlxsm, mode); };
    o.copydj = [](const QString& hh, const QString& djhm, const QString& nd, const QString& note) {
        return copydj(hh, djhm, nd, note);
    };
    o.newyhzl = [](const QString& phone) { newyhzl(phone); };
    o.applyright = [](QObject* c) { applyright(c); };
    o.applycolright = [](grid::QrnGrid& g, const QString& code) { applycolright(g, code); };
    o.checkmodipass = [] { return checkmodipass() ? 1 : 0; };
    o.getspname = [](const QString& code) { return getspname(code); };
    o.returnqk = [](const QString& hh, const QString& dh) {
        return report::returnqk(&firstRow, hh, dh, QStringLiteral("qk"));
    };
    o.openFilter = [](const QString& table) {
        Tfrmfilter f;
        f.SetTableName(table);
        f.exec();
        return f.GetReturn() == 1 ? f.GetWhereSyntax() : QString();
    };
    o.sendSms = [](const QString& number, const QString& text) { return callSendMessages(number, text); };
    o.openUnfinishedList = [](const QString& caption) {
        showqrnldzllist(QStringLiteral("ldzlrz"), caption, pstr_bbdm.BBMC);
    };
    o.openTransactionListIn = [](const QString& mode, const QString& caption, const QString& title,
                                 QWidget* parent) { showqrnldzllist(mode, caption, title, parent); };
    setCodeTableFormOpener([](const QString& caption) { showbzdmwh(caption); });
    // The unit choice of a call-centre server's new card number: the master-data form's picker.
    setGlhhUnitChooser([] { showwzzdmodel(QStringLiteral("glhhdw"), QStringLiteral("增加客户单位选择")); });
    o.openWorkList = [](const QString& caption) { showqrnworkdo(caption); };
    o.openReminderList = [](const QString& caption, bool query) { showjjtx(caption, query); };
    o.openOrderNotice = [](const OrderNotice& n) { showqrnpopsms(n); };
    o.openSmsWeb = [](const QString& caption, const QString& birthday) { showqrnsmsweb(caption, birthday); };
    return o;
}

void installFolderHooks(CustomerHooks& h) {
    // The day-book viewers from the posting list: the works codes and the station day book.
    h.opendaybook = [](const QString& code, const QString& caption) {
        if (isworksdaybookcode(code))
            showwzzdgc(code, caption);
        else if (code == QLatin1String("kccx"))
            showwzzd(code, caption, nullptr, true);
    };
    h.expandtc = [](const QString& glhh, const QString& hh, const QString& mc, const QString& fkfs,
                    const QString& tcbh, double sl) { expandtc(glhh, hh, mc, fkfs, tcbh, sl); };
    h.opendispatch = [] { showxszldd(); };
    h.openticketform = [](const TicketCall& call) { showqrnlp(call); };
    h.openyhzljj = [](const QString& caption, const QString& kind) { showyhzljj(caption, kind); };
}

namespace {
// Registered before main, so that the first use of either table finds the forms of this build.
const bool kRegistered = [] {
    setFormOpenersInstaller(&installedFormOpeners);
    setFolderHooksInstaller(&installFolderHooks);
    return true;
}();
}  // namespace

}  // namespace qrn::client
