/*
 * Prepares, rolls forward and locks the day books of one unit. Each entry point opens its own
 * posting transaction and closes it with finish, which gets the answer to return and a flag that
 * is false when the work failed. initwzzd prepares a single day, ifchange repeats the same
 * preparation for the later days on file, and lockedandunlocked sets or clears LOCKED in four
 * tables.
 */
#include "wzzd.h"

#include <array>

#include "daybook.h"
#include "definevarfunser.h"
#include "postingrun.h"
#include "postsql.h"

namespace qrn::server {

namespace {

const QString kBusy = QStringLiteral("服务器太忙,请稍候...");

// One table of the day locks and the day column it is locked by.
struct LockTable {
    const char* table;
    // Jydata is compared with a date value made by dateParam, the other two with the day as
    // yyyymmdd text.
    enum Day { Pcdata, Databb, Jydata } day;
    bool postedOnly;  // locking touches posted rows only
};
constexpr std::array<LockTable, 4> kLockTables{{
    {"QRNLDZL", LockTable::Jydata, true},
    {"QRNWZZDDATA", LockTable::Pcdata, false},
    {"BBGC_KHKTJCB", LockTable::Pcdata, false},
    {"BB_XJRBB", LockTable::Databb, false},
}};

}  // namespace

QString initwzzd(Session& s, const QString& as_dh, const QString& as_pcdata) {
    // One transaction, so that a failure leaves no half-created day.
    PostingTransaction tx(s, {as_dh});
    if (!tx.error().isEmpty()) return tx.error();
    const QString r = initwzzdday(s, as_dh, as_pcdata);
    return tx.finish(r, r == kYes);
}

// Works through the days after as_pcdata, oldest first, so that a day is redone only after those
// before it. as_pcdata itself is left alone, and without later days the answer is "Y".
QString ifchange(Session& s, const QString& as_dh, const QString& as_pcdata) {
    PostingTransaction tx(s, {as_dh});
    if (!tx.error().isEmpty()) return tx.error();
    QVector<QVariantList> days;
    const QString err =
        select(s,
               QStringLiteral("SELECT PCDATA, MAX(INITBZ) FROM QRNWZZDDATA WHERE DH = ? AND PCDATA > ? "
                              "GROUP BY PCDATA ORDER BY PCDATA"),
               {as_dh, as_pcdata}, &days);
    if (!err.isEmpty()) return tx.finish(err, false);
    for (const QVariantList& row : days) {
        const QString day = text(row[0]);
        // An initial day ends the run with a message. If days 2, 3 and 4 follow and 3 is initial,
        // day 2 has been redone and 4 is not reached.
        if (num(row[1]) == 1)
            return tx.finish(day + QStringLiteral("为初始日不能修改该日期以后的日报..."), true);
        const QString r = initwzzdday(s, as_dh, day);
        if (r != kYes) return tx.finish(r, false);
    }
    return tx.finish(kYes, true);
}

QString lockedandunlocked(Session& s, const QString& as_dh, const QString& as_pcdata, const QString& as_bz) {
    QString err;
    db::Database* d = connection(s, &err);
    if (!d) return err;
    if (d->inTransaction()) return kBusy;
    const QString days = as_pcdata.trimmed();
    // as_pcdata holds the first and last day end to end, eight characters each; a single day is
    // given twice.
    const QString from = days.mid(0, 8), to = days.mid(8, 8);
    const bool locking = as_bz == u"locked";
    const bool unlocking = as_bz == u"unlocked";

    PostingTransaction tx(s, {as_dh});
    if (!tx.error().isEmpty()) return tx.error();
    // Any other word changes nothing and gives an empty answer.
    if (!locking && !unlocking) return tx.finish(QString(), true);
    for (const LockTable& t : kLockTables) {
        const QString col = t.day == LockTable::Jydata   ? QStringLiteral("JYDATA")
                            : t.day == LockTable::Databb ? QStringLiteral("DATABB")
                                                         : QStringLiteral("PCDATA");
        const QVariant f = t.day == LockTable::Jydata ? dateParam(from) : QVariant(from);
        const QVariant e = t.day == LockTable::Jydata ? dateParam(to) : QVariant(to);
        QString sql = QStringLiteral("UPDATE %1 SET LOCKED = %2 WHERE DH = ?")
                          .arg(QString::fromLatin1(t.table), locking ? u"1" : u"0");
        QVariantList p{as_dh};
        if (from != to) {
            sql += QStringLiteral(" AND %1 >= ? AND %1 <= ?").arg(col);
            p << f << e;
        } else {
            sql += QStringLiteral(" AND %1 = ?").arg(col);
            p << f;
        }
        // Locking skips rows that are not posted, while unlocking clears the whole range.
        if (locking && t.postedOnly) sql += QStringLiteral(" AND RZBZ = 3");
        const QString r = execute(s, sql, p);
        if (r != kYes) return tx.finish(r, false);
    }
    return tx.finish(kYes, true);
}

}  // namespace qrn::server
