/*
 * Numbers the rows of a cash journal, checks whether its day is locked and asks the server to
 * change that lock. The printing check and the lock call report to the user through showmsg.
 */
#include "cashjournal.h"

#include "definevar.h"
#include "iclass_qrn.h"
#include "messenger.h"
#include "qrndm.h"

namespace qrn::client {

void numberjournal(ClientDataSet& ds) {
    if (!ds.active()) return;
    // The loop moves the current row, so its position is kept here and restored at the end; a
    // negative position becomes row 0.
    const int at = ds.recNo();
    ds.disableControls();
    for (int row = 0; row < ds.recordCount(); ++row) {
        ds.setRecNo(row);
        ds.edit();
        ds.setValue(QStringLiteral("XHXH"), row + 1);
        ds.post();
    }
    ds.setRecNo(at < 0 ? 0 : at);
    ds.enableControls();
}

bool journallocked(const ClientDataSet& ds) {
    return ds.active() && !ds.isEmpty() &&
           ds.value(ds.recordCount() - 1, QStringLiteral("LOCKED")).toInt() == 1;
}

bool journalprintable(const ClientDataSet& ds) {
    if (ds.active() && !ds.isEmpty() && ds.recNo() >= 0 && ds.value(QStringLiteral("LOCKED")).toInt() == 1)
        return true;
    showmsg(kJournalNotLocked, 5, kMsgNo);
    return false;
}

bool lockjournalday(const QString& dh, const QString& day, bool lock) {
    QString answer;
    AppServer& server = frmqrndm->server();
    // The day goes in twice as one string: 20240105 is sent as 2024010520240105. When the call
    // fails, the error text becomes the answer, so one comparison with kResultYes decides both
    // cases.
    if (!server.call(QStringLiteral("lockedandunlocked"),
                     {dh, day + day, lock ? QStringLiteral("locked") : QStringLiteral("unlocked")}, &answer))
        answer = server.error();
    const bool ok = answer == kResultYes;
    if (lock)
        showmsg(ok ? QStringLiteral("加锁成功! ") : QStringLiteral("加锁错误! "), 2, ok ? kMsgYes : kMsgNo);
    else
        showmsg(ok ? QStringLiteral("解锁成功! ") : QStringLiteral("解锁错误! "), 2, ok ? kMsgYes : kMsgNo);
    return ok;
}

}  // namespace qrn::client
