/*
 * Locks or unlocks a range of days on the server, for one unit or for all units in cds_xtcs, and
 * tells the user the outcome. Both ways go through lockedandunlocked and count any answer other
 * than kResultYes as a failure, without showing its text.
 */
#include "daylocks.h"

#include <QStringList>

#include "clientdataset.h"
#include "dataaccess.h"
#include "definevar.h"
#include "messenger.h"
#include "qrndm.h"
#include "reportperiod.h"

namespace qrn::client {

QString lockedandunlocked(const QString& dh, const QDate& from, const QDate& to, bool lock) {
    QString r;
    // The range travels as one argument, the two day texts joined without a separator.
    if (!frmqrndm->server().call(
            QStringLiteral("lockedandunlocked"),
            {dh, daytext(from) + daytext(to), lock ? QStringLiteral("locked") : QStringLiteral("unlocked")},
            &r))
        return frmqrndm->server().error();
    return r;
}

bool lockunit(const QString& dh, const QDate& from, const QDate& to, bool lock, bool showUnit) {
    const bool ok = lockedandunlocked(dh, from, to, lock) == kResultYes;
    const QString prefix = showUnit ? dh : QString();
    if (lock)
        showmsg(ok ? QStringLiteral("加锁成功! ") : QStringLiteral("加锁错误! "), 2, ok ? kMsgYes : kMsgNo);
    else
        showmsg(prefix + (ok ? QStringLiteral("解锁成功! ") : QStringLiteral("解锁错误! ")), 2,
                ok ? kMsgYes : kMsgNo);
    return ok;
}

bool lockallunits(const QDate& from, const QDate& to, bool lock) {
    // A declined question also returns false, so false does not prove that a unit failed.
    if (!askyesno(lock ? QStringLiteral("加锁所有单位吗?") : QStringLiteral("解锁所有单位吗?"),
                  QStringLiteral("提示")))
        return false;
    ClientDataSet& units = frmqrndm->cds_xtcs;
    QStringList failed;
    QString last;
    // A refusal does not stop the loop or undo earlier units: if the second of three fails, the
    // first and third are still changed and the result is false.
    for (int r = 0; r < units.recordCount(); ++r) {
        last = units.value(r, QStringLiteral("DH")).toString().trimmed();
        if (lockedandunlocked(last, from, to, lock) != kResultYes) failed << last;
    }
    const QString word = lock ? QStringLiteral("加锁") : QStringLiteral("解锁");
    for (const QString& dh : failed) showmsg(dh + word + QStringLiteral("错误! "), 2, kMsgNo);
    if (!failed.isEmpty()) {
        showmsg(QStringLiteral("所有单位") + word + QStringLiteral("错误! "), 2, kMsgNo);
        return false;
    }
    // An empty list of units also arrives here, with last empty.
    showmsg(lock ? last + QStringLiteral("所有单位加锁成功! ") : QStringLiteral("所有单位解锁成功! "), 2,
            kMsgYes);
    return true;
}

}  // namespace qrn::client
