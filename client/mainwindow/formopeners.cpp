#include "formopeners.h"

#include <QObject>

#include "bzdmwh.h"
#include "customerforms.h"
#include "definevar.h"
#include "numbering.h"
#include "sessionlists.h"
#include "rights.h"
#include "smsobject.h"
#include "wzzdmodel.h"
#include "xszldd.h"
#include "workforms.h"
#include "yhzlbmp.h"

namespace qrn::client {

namespace {

// The forms and routines of the other folders, as they are installed in the program.
FormOpeners installed() {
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
    o.sendSms = [](const QString& number, const QString& text) { return callSendMessages(number, text); };
    o.openUnfinishedList = [](const QString& caption) {
        showqrnldzllist(QStringLiteral("ldzlrz"), caption, pstr_bbdm.BBMC);
    };
    setCodeTableFormOpener([](const QString& caption) { showbzdmwh(caption); });
    // The unit choice of a call-centre server's new card number: the master-data form's picker.
    setGlhhUnitChooser([] { showwzzdmodel(QStringLiteral("glhhdw"), QStringLiteral("增加客户单位选择")); });
    o.openWorkList = [](const QString& caption) { showqrnworkdo(caption); };
    o.openReminderList = [](const QString& caption, bool query) { showjjtx(caption, query); };
    o.openOrderNotice = [](const OrderNotice& n) { showqrnpopsms(n); };
    return o;
}

}  // namespace

FormOpeners& formOpeners() {
    static FormOpeners o = installed();
    // The unit choice of a call-centre server's new card number: the master-data form's picker.
    setGlhhUnitChooser([] { showwzzdmodel(QStringLiteral("glhhdw"), QStringLiteral("增加客户单位选择")); });
    return o;
}

}  // namespace qrn::client
