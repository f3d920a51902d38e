/*
 * Saves or cancels a customer's receipt or payment against a row of QRNLDZL. yjsf finds the
 * customer's unit, checks the day and its lock, and runs save or cancel in one transaction. save
 * adds a receipt row, marks the settled row, sets the balance and books the cash; cancel finds the
 * receipts by batch number and undoes those changes from the amounts stored in them. Both book
 * cash through bookCash, cancel with a negative amount.
 */
#include "yjsf.h"

#include <QDate>
#include <QTime>

#include "balances.h"
#include "daybook.h"
#include "definevarfunser.h"
#include "numtext.h"
#include "postingrun.h"
#include "postsql.h"
#include "steps.h"

namespace qrn::server {

namespace {

const QString kLocked = QStringLiteral("日报表已经加锁,不能保存或取消收款...");
const QString kNoBatch = QStringLiteral("没有此批次的收款记录(已取消或不存在),未作任何修改...");
const QString kNoDay = QStringLiteral("收款日期为空或无效,不能保存收款...");

// The arguments in their order.
enum Arg {
    // Positions in the argument list, so the order is part of the remote call; kArgs stays last
    // because it is the count.
    PCH,
    JYDATA,
    HH,
    DH,
    XH,
    DJHM,
    SPCODE,
    SPNAME,
    XDDATA,
    JKE,
    XJ,
    SS,
    YE,
    DELBZ,
    JHXD,
    WCBZ,
    FKFS,
    JSR,
    BZ,
    DJLX,
    JYLX,
    kArgs
};

// The cash of a receipt in the day book: SS of the booking, by its class.
const Step kCash[] = {
    {1, "J", "", nullptr, {book("J_SFJE + SS")}},
    {2, "XQ", "", nullptr, {book("S_SSS + SS, X_SSJE + SS")}},
};

// The class picks the day-book columns; a class other than J, X or Q changes none of them.
// changejf follows only when the day book answered "Y".
QString bookCash(Session& s, const QString& djlx, const QString& spcode, const QString& dh,
                 const QString& day, const QString& hh, double cash) {
    static const StepTable t(kCash);
    Booking b;
    b.djlx = djlx;
    b.spcode = spcode.trimmed();
    b.dh = dh;
    b.day = day;
    b.ss = cash;
    b.jylx = QStringLiteral("收款");
    StepCtx c(s, b);
    const QString r = t.run(c);
    return r == kYes ? changejf(s, hh, QStringLiteral("收款"), cash) : r;
}

// The number of an argument; false with a message for text that is no number.
bool number(const QString& text, double* v, QString* error) {
    bool ok = true;
    *v = text.trimmed().isEmpty() ? 0 : text.trimmed().toDouble(&ok);
    if (!ok) *error = QStringLiteral("数值格式错误: ") + text;
    return ok;
}

// "mm/dd/yyyy" as a date value.
QVariant mdyDate(const QString& mdy) {
    const QString t = mdy.trimmed();
    return dateParam(t.mid(6, 4) + t.mid(0, 2) + t.mid(3, 2));
}

// False also when the query fails, so the caller has to look at error after a false answer. A day
// without rows counts as unlocked.
bool dayLocked(Session& s, const QString& dh, const QString& day, QString* error) {
    QVector<QVariantList> rows;
    *error = select(s, QStringLiteral("SELECT 1 FROM QRNWZZDDATA WHERE LOCKED = 1 AND DH = ? AND PCDATA = ?"),
                    {dh, day}, &rows);
    return error->isEmpty() && !rows.isEmpty();
}

struct Kind {
    QString djlx, djlxsm, jylx, spname;
};

// A purchase ("jh") becomes a payment of class J, except that "返利" keeps class J but carries the
// receipt words. The "@" test comes last and overrides the class alone, so cash of such a unit
// goes to S_SSS and X_SSJE.
Kind kindOf(const QStringList& a, const QString& dh) {
    Kind k{QStringLiteral("X"), QStringLiteral("收款单"), QStringLiteral("收款"), a[SPNAME]};
    if (a[JHXD] == u"jh") {
        k.djlx = QStringLiteral("J");
        k.djlxsm = QStringLiteral("付款单");
        k.jylx = QStringLiteral("付款");
        if (a[JYLX] == u"返利") {
            k.djlxsm = QStringLiteral("收款单");
            k.jylx = QStringLiteral("收款");
            k.spname = QStringLiteral("收返利");
        }
    }
    if (dh.startsWith(u'@')) k.djlx = QStringLiteral("Q");
    return k;
}

QString save(Session& s, const QStringList& a, const QString& dh, const QString& day, const Kind& k) {
    double jke = 0, xj = 0, ss = 0, ye = 0;
    QString err;
    // All four amounts are read before the first write; the first bad one ends the save.
    if (!number(a[JKE], &jke, &err) || !number(a[XJ], &xj, &err) || !number(a[SS], &ss, &err) ||
        !number(a[YE], &ye, &err))
        return err;
    const QVariant hh = hhParam(a[HH]), xh = hhParam(a[XH]);
    // Stays 0 unless the setting is on and the settled row is found.
    QVariant qty = 0.0;
    if (s.setting(QStringLiteral("实际数量"), QStringLiteral("0")).trimmed() != u"0") {
        QVector<QVariantList> rows;
        err = select(s, QStringLiteral("SELECT SL FROM QRNLDZL WHERE HH = ? AND XH = ?"), {hh, xh}, &rows);
        if (!err.isEmpty()) return err;
        if (!rows.isEmpty()) qty = num(rows[0][0]);
    }
    const QString key = getnextvalser(s, QStringLiteral("genxh"));
    if (key == u"Error") return QStringLiteral("取序号失败,请查看服务器错误日志");
    // The receipt's columns do not match the argument names: SS takes xj (the cash), TC takes ss
    // (the amount settled), ZJE takes ye. cancel relies on this mapping, and on XDHM holding the
    // XH of the settled row.
    QString r = execute(
        s,
        QStringLiteral(
            "INSERT INTO QRNLDZL (XH, XDHM, DH, HH, GLHH, MC, SL, SL1, DJ, SPCODE, SPNAME, DJLX, DJLXSM, "
            "JYLX, "
            "FKFS, JSR, SS, TC, RZBZ, JSBZ, LOCKED, JYDATA, TIM, ZJE, JKE, PCH, DJHM, XDDATA) "
            "SELECT ?, ?, DH, HH, GLHH, MC, ?, 0, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, 3, 1, 0, ?, ?, ?, ?, ?, ?, ? "
            "FROM QRNYHZL WHERE HH = ?"),
        {key.toLongLong(),
         a[XH],
         qty,
         a[SPCODE],
         k.spname,
         k.djlx,
         k.djlxsm,
         k.jylx,
         a[FKFS],
         a[JSR],
         xj,
         ss,
         mdyDate(a[JYDATA]),
         QTime::currentTime().toString(QStringLiteral("HH:mm:ss")),
         ye,
         jke,
         hhParam(a[PCH]),
         a[DJHM] + QStringLiteral("_1"),
         mdyDate(a[XDDATA]),
         hh});
    // The settled row gets the batch number too, its SS grows by the settled amount, and its FKFS
    // is replaced by the WCBZ argument.
    if (r == kYes)
        r = execute(
            s,
            QStringLiteral(
                "UPDATE QRNLDZL SET PCH = ?, SS = SS + ?, FKFS = ?, XDDATA = ? WHERE HH = ? AND XH = ?"),
            {hhParam(a[PCH]), ss, a[WCBZ], mdyDate(a[JYDATA]), hh, xh});
    // The balance is replaced by ye, not reduced. With jke 100, xj 60 and ye 40 it becomes 40, and
    // cancel later restores the 100 from JKE.
    if (r == kYes && (ye > 0 || jke > 0))
        r = execute(s, QStringLiteral("UPDATE QRNYHZL SET YE = ? WHERE HH = ?"), {ye, hh});
    // The day is prepared before the cash is booked into it.
    if (r == kYes && xj > 0) {
        r = initwzzdday(s, dh, day);
        if (r == kYes) r = bookCash(s, k.djlx, a[SPCODE], dh, day, a[HH], xj);
    }
    return r;
}

QString cancel(Session& s, const QStringList& a, const QString& dh) {
    const QVariant hh = hhParam(a[HH]);
    // The batch by its number alone (its index), then the customer's receipts of it.
    QVector<QVariantList> batch, receipts;
    QString err =
        select(s,
               QStringLiteral("SELECT XH, XDHM, SPCODE, DJLX, SS, JKE, JYDATA, TC, HH, JYLX FROM QRNLDZL "
                              "WHERE PCH = ?"),
               {hhParam(a[PCH])}, &batch);
    if (!err.isEmpty()) return err;
    // Settled rows share the batch number, so the type words pick out the receipts.
    for (const QVariantList& r : batch)
        if (!r[8].isNull() && num(r[8]) == hh.toDouble() && (text(r[9]) == u"付款" || text(r[9]) == u"收款"))
            receipts << r;
    // Nothing to cancel (a batch cancelled before): the balance is not touched.
    if (receipts.isEmpty()) return kNoBatch;
    // A receipt of a locked day stays, like a save on a locked day.
    for (const QVariantList& r : receipts) {
        // Tests each receipt's own day, and does so for all of them before the first write.
        if (dayLocked(s, dh, dayOf(r[6]), &err)) return kLocked;
        if (!err.isEmpty()) return err;
    }
    double before = 0;
    for (const QVariantList& rec : receipts) {
        const double ss = roundHalfEven(num(rec[4]), 2), tc = roundHalfEven(num(rec[7]), 2);
        // The old balance is the sum of JKE over the receipts: 30 and 20 give 50.
        before += roundHalfEven(num(rec[5]), 2);
        QString r =
            execute(s,
                    QStringLiteral("UPDATE QRNLDZL SET PCH = 0, XDDATA = NULL, FKFS = '月结', SS = SS - ? "
                                   "WHERE HH = ? AND XH = ?"),
                    {tc, hh, hhParam(text(rec[1]))});
        if (r == kYes)
            r = execute(s, QStringLiteral("DELETE FROM QRNLDZL WHERE HH = ? AND XH = ?"), {hh, rec[0]});
        // Takes the cash back on the day and under the class stored in the receipt, under the same
        // condition that save books it.
        if (r == kYes && ss > 0) r = bookCash(s, text(rec[3]), text(rec[2]), dh, dayOf(rec[6]), a[HH], -ss);
        if (r != kYes) return r;
    }
    return execute(s, QStringLiteral("UPDATE QRNYHZL SET YE = ? WHERE HH = ?"), {before, hh});
}

}  // namespace

QString yjsf(Session& s, const QStringList& args) {
    // A short list is filled up with empty texts, so that every Arg position can be read.
    QStringList a = args;
    while (a.size() < kArgs) a << QString();
    QVector<QVariantList> customer;
    QString err =
        select(s, QStringLiteral("SELECT DH FROM QRNYHZL WHERE HH = ?"), {hhParam(a[HH])}, &customer);
    if (!err.isEmpty()) return err;
    if (customer.isEmpty()) return QStringLiteral("无此用户...");
    const QString dh = text(customer[0][0]);
    const QString mdy = a[JYDATA];
    // Turns "03/05/2024" into "20240305". The text is not trimmed here, so a leading blank shifts
    // the parts and a save ends with kNoDay.
    const QString day = mdy.mid(6, 4) + mdy.mid(0, 2) + mdy.mid(3, 2);
    const bool saving = a[DELBZ] == u"save";
    // A receipt is booked on a day: without one it would be written with no date.
    if (saving && !QDate::fromString(day, QStringLiteral("yyyyMMdd")).isValid()) return kNoDay;
    // Holds for both modes; error is read afterwards because a failed query also gives false.
    if (dayLocked(s, dh, day, &err)) return kLocked;
    if (!err.isEmpty()) return err;
    if (!saving && a[DELBZ] != u"cancel") return {};  // neither mode: nothing done

    PostingTransaction tx(s, {dh});
    if (!tx.error().isEmpty()) return tx.error();
    const QString r = saving ? save(s, a, dh, day, kindOf(a, dh)) : cancel(s, a, dh);
    return tx.finish(r, r == kYes);
}

}  // namespace qrn::server
