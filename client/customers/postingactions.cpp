// Posting, cancelling, deleting and day locks on the rows of a transaction list.
#include "postingactions.h"

#include <QApplication>
#include <QStringList>

#include "clientdataset.h"
#include "customerhooks.h"
#include "dataaccess.h"
#include "definevar.h"
#include "formparts.h"
#include "ldzlstatus.h"
#include "messenger.h"
#include "qrndm.h"
#include "reportperiod.h"
#include "settings.h"

namespace qrn::client {

namespace {

// Posting and cancelling share this refusal, since both go through mayPost.
const QString kNotYoursPost = QStringLiteral("不是你下的单,你不能入帐! ");
const QString kNotYoursDelete = QStringLiteral("不是你下的单,你不能删除,请联系管理员! ");
const QString kPostedNoDelete = QStringLiteral("已入帐的单据不能删除! ");
const QString kNotPostedNoCancel = QStringLiteral("未入帐的单据不能取消! ");
const QString kReceiptNoDelete = QStringLiteral("收款纪录不能删除! ");
const QString kAskDelete = QStringLiteral("真的删除吗?删除后不能恢复");
const QString kTip = QStringLiteral("提示");

// Turns a numeric key into whole-number text for splicing into a condition, so 1025.0 becomes
// "1025" and a null becomes "0".
QString key(const QVariant& v) { return QString::number(qint64(v.toDouble())); }

QDate rowDay(const ClientDataSet& ds) { return ds.value(QStringLiteral("JYDATA")).toDate(); }
QDate rowDay(const ClientDataSet& ds, int row) { return ds.value(row, QStringLiteral("JYDATA")).toDate(); }
int rzbz(const ClientDataSet& ds) { return ds.value(QStringLiteral("RZBZ")).toInt(); }
QString col(const ClientDataSet& ds, const char* f) { return ds.text(QLatin1String(f)).trimmed(); }

// The locked-row prompt and the ownership rule for posting and cancelling.
bool mayPost(const ClientDataSet& list) {
    // The lock is asked about before ownership, so declining there ends the action without the
    // ownership message.
    if (list.value(QStringLiteral("LOCKED")).toInt() == 1 && !modipassok()) return false;
    if (!mayhandlerow(col(list, "JSR"), RowAction::Post)) {
        showmsg(kNotYoursPost, 2, kMsgNo);
        return false;
    }
    return true;
}

// Hands the current row's document to callchangekc. Single-document callers pass an empty where;
// list callers pass the XH condition from listedrowswhere. The list must therefore stand on the
// intended row when this is called.
bool changekc(ClientDataSet& list, bool cancel, const QString& where, const QDate& day, bool single) {
    BusyCursor busy;
    callchangekc(col(list, "HH"), col(list, "DJHM"), col(list, "DH"),
                 cancel ? QStringLiteral("cancel") : QString(), QStringLiteral("0"), QStringLiteral("0"),
                 single ? QStringLiteral("yes") : QStringLiteral("no"), where, daytext(day));
    return true;
}

// The row leaves the list first and savecds then stores the deletion. False means that it was
// refused and the row is still listed.
bool deleteAndApply(ClientDataSet& list) {
    list.deleteRecord();
    if (savecds(list)) return true;
    list.cancelUpdates();  // the refused row comes back as it was
    return false;
}

// Cancels the posting of the current row alone, so that deleting it takes its bookings along.
bool unpostRow(ClientDataSet& list) {
    // The condition names one XH, so the other lines of the same document keep their posting.
    const QString where = QStringLiteral("A.XH = ") + key(list.value(QStringLiteral("XH")));
    const QString r = callchangekc(col(list, "HH"), col(list, "DJHM"), col(list, "DH"),
                                   QStringLiteral("cancel"), QStringLiteral("0"), QStringLiteral("0"),
                                   QStringLiteral("no"), where, daytext(rowDay(list)));
    // Any answer but kResultYes stops here. The callers delete only on true, so a row whose
    // cancelling failed stays in place together with its bookings.
    if (r != kResultYes) return false;
    markunposted(list);
    return true;
}

}  // namespace

// Administrators, the row's own JSR (by code or name) and users with QQ "有" may do both actions.
// For others, posting depends on the setting 入账修改, while deleting is refused. For example, user
// "007" on a row of "012" may post unless the setting is "0", but may not delete it. An empty JSR
// belongs to nobody.
bool mayhandlerow(const QString& jsr, RowAction action) {
    const TUser& u = pstr_user;
    if (isAdminCode(u.DM)) return true;
    const QString j = jsr.trimmed();
    if (!j.isEmpty() && (j == u.DM || j == u.SM)) return true;
    if (u.QQ == QStringLiteral("有")) return true;
    return action == RowAction::Post && setting(QStringLiteral("入账修改")) != QLatin1String("0");
}

// Collects the XH of the listed rows of unit dh whose RZBZ equals wanted. With rows 11 and 12
// unposted and 13 posted, wanted 0 gives "A.XH IN (11,12)". No match gives an empty text, which
// callers must catch, because changekc also takes an empty where for a single document.
QString listedrowswhere(ClientDataSet& list, const QString& dh, int wanted, QDate* earliest) {
    list.fetchAll();
    QStringList keys;
    QDate first;
    for (int r = 0; r < list.recordCount(); ++r) {
        if (list.value(r, QStringLiteral("DH")).toString().trimmed() != dh) continue;
        if (list.value(r, QStringLiteral("RZBZ")).toInt() != wanted) continue;
        keys << key(list.value(r, QStringLiteral("XH")));
        const QDate d = rowDay(list, r);
        // Rows without a valid date are still collected but do not affect the earliest day.
        if (d.isValid() && (!first.isValid() || d < first)) first = d;
    }
    if (earliest) *earliest = first;
    return keys.isEmpty() ? QString() : QStringLiteral("A.XH IN (") + keys.join(QLatin1Char(',')) + ")";
}

bool postcurrent(ClientDataSet& list) {
    if (!list.active() || list.isEmpty() || !mayPost(list)) return false;
    // The day books roll forward from the earliest day of the document's listed lines.
    QDate day = rowDay(list);
    const QString hh = col(list, "HH"), djhm = col(list, "DJHM"), dh = col(list, "DH");
    for (int r = 0; r < list.recordCount(); ++r) {
        // HH, DJHM and DH together identify the document; a row that differs in one of them
        // belongs to another.
        if (list.value(r, QStringLiteral("HH")).toString().trimmed() != hh ||
            list.value(r, QStringLiteral("DJHM")).toString().trimmed() != djhm ||
            list.value(r, QStringLiteral("DH")).toString().trimmed() != dh)
            continue;
        // With lines of 5, 3 and 8 March, posting starts from 3 March whichever line is current.
        const QDate d = rowDay(list, r);
        if (d.isValid() && d < day) day = d;
    }
    return changekc(list, false, QString(), day, true);
}

bool postlisted(ClientDataSet& list) {
    if (!list.active() || list.isEmpty() || !mayPost(list)) return false;
    const qint64 here = list.bookmark();
    QDate earliest;
    const QString where = listedrowswhere(list, col(list, "DH"), 0, &earliest);
    // The current row is restored before changekc reads the document's fields from it.
    list.gotoBookmark(here);
    // Nothing left to post counts as success, and callchangekc is not called.
    if (where.isEmpty()) return true;
    return changekc(list, false, where, earliest, false);
}

bool cancelcurrent(ClientDataSet& list) {
    if (!list.active() || list.isEmpty() || !mayPost(list)) return false;
    if (rzbz(list) == 0) {
        showmsg(kNotPostedNoCancel, 2, kMsgNo);
        return false;
    }
    return changekc(list, true, QString(), rowDay(list), true);
}

bool cancellisted(ClientDataSet& list) {
    if (!list.active() || list.isEmpty() || !mayPost(list)) return false;
    if (rzbz(list) == 0) {
        showmsg(kNotPostedNoCancel, 2, kMsgNo);
        return false;
    }
    const qint64 here = list.bookmark();
    // Only rows with RZBZ 3 are gathered, the value the list query uses for posted rows.
    const QString where = listedrowswhere(list, col(list, "DH"), 3);
    list.gotoBookmark(here);
    if (where.isEmpty()) return true;
    return changekc(list, true, where, rowDay(list), false);
}

bool deletecurrent(ClientDataSet& list) {
    if (!list.active() || list.isEmpty()) return false;
    if (list.value(QStringLiteral("LOCKED")).toInt() == 1 && !modipassok()) return false;
    // A posted row is refused here outright; the withPosted functions below cancel its posting
    // first instead.
    if (rzbz(list) != 0) {
        showmsg(kPostedNoDelete, 2, kMsgNo);
        return false;
    }
    if (col(list, "JYLX") == QStringLiteral("收款")) {
        showmsg(kReceiptNoDelete, 2, kMsgNo);
        // The message is not final: a 收款 row can still be deleted when modipassok() agrees.
        if (!modipassok()) return false;
    }
    if (!mayhandlerow(col(list, "JSR"), RowAction::Delete)) {
        showmsg(kNotYoursDelete, 2, kMsgCaution);
        return false;
    }
    return deleteAndApply(list);
}

bool deletelistedrow(ClientDataSet& list, bool withPosted) {
    if (!list.active() || list.isEmpty()) return false;
    if (!askyesno(kAskDelete, kTip)) return false;
    if (!withPosted && rzbz(list) != 0) {
        showmsg(kPostedNoDelete, 2, kMsgNo);
        return false;
    }
    if (!mayhandlerow(col(list, "JSR"), RowAction::Delete)) {
        showmsg(kNotYoursDelete, 2, kMsgCaution);
        return false;
    }
    // Cancelling must come before deleting, as it needs the row's fields and XH. An unposted row
    // skips it.
    if (rzbz(list) != 0 && !unpostRow(list)) return false;
    return deleteAndApply(list);
}

// Asks once for the whole list and returns how many rows were really deleted. Declining gives 0.
int deletelistedall(ClientDataSet& list, bool withPosted) {
    if (!list.active() || list.isEmpty()) return 0;
    if (!askyesno(kAskDelete, kTip)) return 0;
    list.fetchAll();
    int deleted = 0;
    list.first();
    while (!list.isEmpty() && !list.eof() && list.recNo() >= 0) {
        // A posted row ends the whole run when withPosted is off, whereas a row of someone else is
        // only skipped. Rows deleted before the stop stay deleted and are counted.
        if (!withPosted && rzbz(list) != 0) {
            showmsg(kPostedNoDelete, 2, kMsgNo);
            break;
        }
        if (!mayhandlerow(col(list, "JSR"), RowAction::Delete)) {
            showmsg(kNotYoursDelete, 2, kMsgCaution);
            list.next();
            continue;
        }
        const int row = list.recNo();
        const bool ok = (rzbz(list) == 0 || unpostRow(list)) && deleteAndApply(list);
        if (ok) {
            ++deleted;
            // Later rows move up after a deletion. Deleting row 2 of 0 to 4 puts the old row 3 at
            // index 2, so the same index is visited again. After deleting row 4, four rows remain
            // and the loop ends.
            if (row >= list.recordCount()) break;
            list.setRecNo(row);  // the row that followed the deleted one
        } else {
            // A row that could not be deleted is passed over, otherwise the loop would try it
            // forever.
            list.next();
        }
    }
    return deleted;
}

}  // namespace qrn::client
