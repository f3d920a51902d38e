/*
 * Moves the running counters on a customer's QRNYHZL rows for one booking, partly through fixed
 * step tables that pick by document class, transaction type and a condition, partly through
 * hand-built UPDATEs. Cancels arrive with negated amounts, so the step tables serve both
 * directions; changesp counts whole tickets and reads qxrzbz itself. changeyd ties several
 * routines together: it finds the card holder, has setpp give him a brand slot, and runs changesp
 * between its two tables. stableReadsOf names in advance the reads that changeyd and changejf make
 * later, so both sides must build them alike.
 */
#include "balances.h"

#include "definevarfunser.h"
#include "numtext.h"
#include "postingrun.h"
#include "postsql.h"
#include "steps.h"

namespace qrn::server {

namespace {

// A step row has room for one condition, so the two tests are joined here.
bool prod1Hts(const StepCtx& c) { return prod1(c) && htsSet(c); }
bool prod1Sl1(const StepCtx& c) { return prod1(c) && sl1Set(c); }

// Owed buckets of a shop customer: the total, then the brand slots holding the key product.
const Step kChangeqp[] = {
    {1, "XY", "多回 回桶", prod1, {cust("QPSL - SL"), brandSlots("QPSL - SL")}},
    {2, "XY", "", prod1Hts, {cust("QPSL - HTS"), brandSlots("QPSL - HTS", Of::Spcodeh)}},
    {3, "XY", "", prod1Sl1, {cust("QPSL - SL1"), brandSlots("QPSL - SL1", Of::Spcode1)}},
    {4, "XY", "少回", prod1, {cust("QPSL + SL"), brandSlots("QPSL + SL")}},
    {5, "J", "购入 调入 补水 赠送 退桶", prod1, {cust("QPSL + SL"), brandSlots("QPSL + SL")}},
    {6, "J", "回桶 买桶 退回 押桶", prod1, {cust("QPSL - SL"), brandSlots("QPSL - SL")}},
    {7, "J", "", htsSet, {cust("QPSL - HTS"), brandSlots("QPSL - HTS", Of::Spcodeh)}},
    {8, "J", "", sl1Set, {cust("QPSL - SL1"), brandSlots("QPSL - SL1", Of::Spcode1)}},
    {9, "", "欠桶", nullptr, {cust("QPSL + SL"), brandSlots("QPSL + SL")}},
};

// Buckets of a works customer, by mode (setting 客户存桶).
const Step kChangeqpgcMode2[] = {
    {1, "BD", "出仓 送货 收票 赠送 补水 调出 退桶", nullptr, {cust("QPSL + SL"), brandSlots("QPSL + SL")}},
    {2, "BD", "回桶 押桶 卖桶", nullptr, {cust("QPSL - SL"), brandSlots("QPSL - SL")}},
    {3, "", "", htsSet, {cust("QPSL - HTS"), brandSlots("QPSL - HTS", Of::Spcodeh)}},
    {4, "", "", sl1Set, {cust("QPSL - SL1"), brandSlots("QPSL - SL1", Of::Spcode1)}},
};
// The signs on QPSL are the reverse of mode 2: a 送货 of 10 raises QPSL by 10 there and lowers it by
// 10 here. A step copied from one table to the other needs its sign turned.
const Step kChangeqpgcMode0[] = {
    {5, "BD", "回桶", nullptr, {cust("QPSL + SL"), brandSlots("QPSL + SL")}},
    {6, "BD", "出仓 送货 赠送 补水", nullptr, {cust("QPSL - SL"), brandSlots("QPSL - SL")}},
    {7, "", "", htsSet, {cust("QPSL + HTS"), brandSlots("QPSL + HTS", Of::Spcodeh)}},
    {8, "", "", sl1Set, {cust("QPSL + SL1"), brandSlots("QPSL + SL1", Of::Spcode1)}},
};
// Run after the mode's table, and also when the mode is neither 2 nor 0. The tables overlap: in
// mode 2 a 卖桶 on a B document lowers QPSL by step 2, then raises KPSL by step 10.
const Step kChangeqpgcEvery[] = {
    {9, "", "押桶", nullptr, {cust("ZPSL + SL, YJ + JE[2]")}},
    {10, "", "卖桶", nullptr, {cust("KPSL + SL")}},
    {11, "", "退桶", nullptr, {cust("ZPSL - SL, YJ - JE")}},
    {12, "", "借桶", nullptr, {cust("JPSL + SL")}},
    {13, "", "还桶", nullptr, {cust("JPSL - SL")}},
    {14, "", "存桶", nullptr, {cust("CPSL + SL")}},
    {15, "", "欠桶", nullptr, {cust("QPSL + SL")}},
};

// Prepaid water and owed tickets of the holder.
const Step kChangeydHolder[] = {
    {2, "", "送货 收票", nullptr, {cust("YDSL - SL")}},
    {3, "", "预收 预赠 售票 送票", nullptr, {cust("YDSL + SL")}},
    {4, "", "欠票", nullptr, {cust("QPS + SL")}},
    {5, "", "回票", nullptr, {cust("QPS - SL")}},
};
// Kept apart from the holder steps because changeyd books other customers' tickets between the two
// runs.
const Step kChangeydSlots[] = {
    {7, "", "预收 预赠 售票 送票", nullptr, {brandSlots("YD + SL"), custGoods("SL + SL")}},
    {7, "", "送货 收票", nullptr, {brandSlots("YD - SL"), custGoods("SL - SL")}},
};

// The booking passed in decides whose counters move: changeyd hands over its holder copy, the
// other callers the row itself. ran tells whether a step applied, which an answer of "Y" alone
// does not show.
QString runTable(const StepTable& t, Session& s, const Booking& b, const QString& setting = {},
                 bool* ran = nullptr) {
    StepCtx c{s, b, setting};
    return t.run(c, ran);
}

// A customer's links (card holder, number, card and unit) by number.
db::Database::KeptRun linksRead(const QString& hh) {
    // stableReadsOf and changeyd both take the statement from here, so the read ahead and the
    // later read agree in text and parameters. changeyd picks the columns by position.
    return {QStringLiteral("SELECT BBGLHH, HH, GLHH, DH FROM QRNYHZL WHERE HH = ?"), {hhParam(hh)}, {}};
}

// stableReadsOf and changejf ask the same list, so a type added here is both read ahead and
// booked.
const QStringList& pointTypes() {
    static const QStringList t{QStringLiteral("收款"), QStringLiteral("月结"), QStringLiteral("销售"),
                               QStringLiteral("售票"), QStringLiteral("预存")};
    return t;
}

// The points per hundred of a payment amount.
db::Database::KeptRun pointsRead(double amount) {
    // The sign is dropped so that a cancel finds the bracket its posting used. A bracket includes
    // DJ and excludes SSTC: with brackets 0 to 100 and 100 to 500, both 100 and -100 fall in the
    // second.
    const double a = std::abs(amount);
    return {QStringLiteral("SELECT SM FROM QRNBZDM WHERE BM = 'JF' AND DJ <= ? AND ? < SSTC"), {a, a}, {}};
}

}  // namespace

// Expects the booking with its final ss: a payment that does not count has ss 0 and asks for no
// points bracket. It only appends, so the caller drops the duplicates between rows.
void stableReadsOf(const Booking& b, std::vector<db::Database::KeptRun>* out) {
    if (codeIs(b.spcode, u'1') || codeIs(b.spcode, u'2')) out->push_back(linksRead(b.hh));
    if (b.ss != 0 && pointTypes().contains(b.jylx)) out->push_back(pointsRead(b.ss));
}

// With PP1 '12', PP2 empty and PP3 '15', code '17' goes into PP2 and the other slots are written
// back unchanged, while code '15' changes nothing. When all five are taken, a new code replaces
// PP5.
QString setpp(Session& s, const QString& hh, const QString& dh, const QString& spcode) {
    // One statement that reads the slots of the customer's row in the unit (none: a customer of
    // another unit is left alone) and, unless one holds the product, puts it into the first of
    // PP1..PP4 shorter than two characters, else into PP5, on every row of the number.
    static const QString sql = [] {
        QStringList set, has;
        QString slot = QStringLiteral("CASE");
        for (int n = 1; n <= 5; ++n) {
            set << QStringLiteral("PP%1 = CASE WHEN C.SLOT = %1 THEN ? ELSE QRNYHZL.PP%1 END").arg(n);
            has << QStringLiteral("COALESCE(PP%1, '') = ?").arg(n);
            if (n < 5) slot += QStringLiteral(" WHEN LENGTH(COALESCE(PP%1, '')) < 2 THEN %1").arg(n);
        }
        slot += QStringLiteral(" ELSE 5 END");
        return QStringLiteral(
                   "UPDATE QRNYHZL SET %1 FROM (SELECT %2 AS SLOT, CASE WHEN %3 THEN 1 ELSE 0 END AS HAS "
                   "FROM QRNYHZL WHERE HH = ? AND DH = ? LIMIT 1) AS C WHERE QRNYHZL.HH = ? AND C.HAS = 0")
            .arg(set.join(QStringLiteral(", ")), slot, has.join(QStringLiteral(" OR ")));
    }();
    const QVariant key = hhParam(hh);
    // The values follow the placeholders in the text: five for SET, five for the HAS test, the
    // number and unit of the row read, then the number of the rows written.
    QVariantList p;
    for (int n = 1; n <= 5; ++n) p << spcode;
    for (int n = 1; n <= 5; ++n) p << spcode;
    p << key << dh << key;
    s.sqlstr = sql;
    return execute(s, sql, p);
}

QString changeqp(Session& s, const Booking& b) {
    static const StepTable t(kChangeqp);
    return runTable(t, s, b);
}

QString changeqpgc(Session& s, const Booking& b) {
    static const StepTable mode2(kChangeqpgcMode2), mode0(kChangeqpgcMode0), every(kChangeqpgcEvery);
    const QString mode = s.setting(QStringLiteral("客户存桶"), QStringLiteral("2")).trimmed();
    bool ran = false, any = false;
    QString r = kYes;
    if (mode == u"2") r = runTable(mode2, s, b, mode, &ran);
    if (mode == u"0") r = runTable(mode0, s, b, mode, &ran);
    if (r != kYes) return r;
    r = runTable(every, s, b, mode, &any);
    if (r != kYes) return r;
    // The empty text tells the caller that no step applied, as distinct from "Y" and from an error
    // message.
    return ran || any ? kYes : QString();
}

QString changeyd(Session& s, const Booking& b) {
    static const StepTable holderSteps(kChangeydHolder), slotSteps(kChangeydSlots);
    QVector<QVariantList> rs;
    // A customer's links stay as they are while the posting runs.
    const db::Database::KeptRun links = linksRead(b.hh);
    QString err = selectStable(s, links.sql, links.params, &rs);
    if (!err.isEmpty()) return err;
    // Only the copy is redirected to the holder; changesp below must still search by the number
    // and unit of the customer who handed the tickets in.
    Booking holder = b;
    if (!rs.isEmpty()) {
        holder.hh = text(rs[0][1]);
        holder.dh = text(rs[0][3]);
        const QString bbglhh = text(rs[0][0]);
        // BBGLHH is matched against GLHH to find the card holder. When it names no row, the
        // customer stays his own holder.
        if (!bbglhh.isEmpty()) {
            QVector<QVariantList> h;
            err = selectStable(s, QStringLiteral("SELECT HH, DH FROM QRNYHZL WHERE GLHH = ?"), {bbglhh}, &h);
            if (!err.isEmpty()) return err;
            if (!h.isEmpty()) {
                holder.hh = text(h[0][0]);
                holder.dh = text(h[0][1]);
                // The slot steps move only slots that hold the product, so the holder needs one
                // before they run.
                const QString r = setpp(s, holder.hh, holder.dh, b.spcode);
                if (r != kYes) return r;
            }
        }
    }
    if (holder.hh.isEmpty()) holder.hh = QStringLiteral("0");
    QString r = runTable(holderSteps, s, holder);
    if (r == kYes) r = changesp(s, b);
    if (r == kYes) r = runTable(slotSteps, s, holder);
    return r;
}

// Example: customer 200, his own holder, hands in one ticket of customer 100 with sl 1. The holder
// steps have taken 1 from the YDSL of 200; here 100 loses 1 and 200 gets 1 back, so only 100 has
// paid.
QString changesp(Session& s, const Booking& b) {
    if (b.jylx != u"收票") return kYes;
    QVector<QVariantList> tickets;
    // HH is the owner of the ticket and SPHH the customer who handed it in. His own tickets are
    // left out, as the holder steps already took them with SL.
    const QString err =
        select(s,
               QStringLiteral("SELECT HH, GLHH, DH, SPHH, SPGLHH, SPDH FROM QRNSP WHERE SPHH = ? "
                              "AND SPDH = ? AND SPDATE = ? AND HH <> SPHH"),
               {hhParam(b.hh), b.dh, dateParam(b.day)}, &tickets);
    if (!err.isEmpty()) return err;
    // Each foreign ticket moves one unit of prepaid water from its owner to its bearer; a cancel
    // moves it back.
    const bool cancel = b.qxrzbz == kCancel;
    // The moved amount is a fixed 1 and carries no sign of its own, so a cancel has to swap the
    // operators.
    const QString ownerSign = cancel ? QStringLiteral("+") : QStringLiteral("-");
    const QString bearerSign = cancel ? QStringLiteral("-") : QStringLiteral("+");
    const QString code = b.spcode.trimmed();
    for (const QVariantList& t : tickets) {
        const QVariant owner = t[0], bearer = t[3];
        // Round 0 changes the total without a condition; rounds 1 to 5 change YDn only where PPn
        // holds the product. A customer without the product in a slot has just his total moved.
        for (int n = 0; n <= 5; ++n) {
            const QString col = n == 0 ? QStringLiteral("YDSL") : QStringLiteral("YD%1").arg(n);
            const QString slot = n == 0 ? QString() : QStringLiteral(" AND PP%1 = ?").arg(n);
            for (const auto& [who, sign] : {std::pair{owner, ownerSign}, std::pair{bearer, bearerSign}}) {
                s.sqlstr =
                    QStringLiteral("UPDATE QRNYHZL SET %1 = %1 %2 1 WHERE HH = ?%3").arg(col, sign, slot);
                QVariantList p{who};
                if (n > 0) p << code;
                const QString r = execute(s, s.sqlstr, p);
                if (r != kYes) return r;
            }
        }
    }
    return kYes;
}

// Every type other than 安装 is handled as a change of the one product, so the caller must choose
// which types come here.
QString changehxdate(Session& s, const Booking& b) {
    const QVariant day = dateParam(b.day), hh = hhParam(b.hh);
    // An installation dates all five slots and all QRNYHZLJJ rows of the customer, whatever the
    // product.
    if (b.jylx == u"安装") {
        s.sqlstr = QStringLiteral(
            "UPDATE QRNYHZL SET HXDATE1 = ?, HXDATE2 = ?, HXDATE3 = ?, HXDATE4 = ?, HXDATE5 = ? WHERE HH = "
            "?");
        QString r = execute(s, s.sqlstr, {day, day, day, day, day, hh});
        if (r != kYes) return r;
        s.sqlstr = QStringLiteral("UPDATE QRNYHZLJJ SET HXDATE = ? WHERE HH = ?");
        return execute(s, s.sqlstr, {day, hh});
    }
    const QString code = b.spcode.trimmed();
    // Which slot holds the product is not looked up: each is tried, and the test on PPn lets only
    // a match through.
    for (int n = 1; n <= 5; ++n) {
        s.sqlstr = QStringLiteral("UPDATE QRNYHZL SET HXDATE%1 = ? WHERE HH = ? AND PP%1 = ?").arg(n);
        const QString r = execute(s, s.sqlstr, {day, hh, code});
        if (r != kYes) return r;
    }
    s.sqlstr = QStringLiteral("UPDATE QRNYHZLJJ SET HXDATE = ? WHERE HH = ? AND SPCODE = ?");
    return execute(s, s.sqlstr, {day, hh, code});
}

QString changejf(Session& s, const QString& hh, const QString& jylx, double amount) {
    if (!pointTypes().contains(jylx)) return kYes;
    QVector<QVariantList> rs;
    const db::Database::KeptRun read = pointsRead(amount);
    const QString err = selectStable(s, read.sql, read.params, &rs);
    if (!err.isEmpty()) return err;
    // Without a bracket for the amount neither the points nor the XFJE total move.
    if (rs.isEmpty()) return kYes;
    bool ok = false;
    const QString sm = text(rs[0][0]);
    const double perHundred = sm.toDouble(&ok);
    if (!ok) return QStringLiteral("'%1' is not a valid floating point value").arg(sm);
    // The signed amount is used here, so a cancel takes the points back: with SM 3, an amount of
    // 240 gives 7.2, rounded to 7, and -240 gives -7.
    const double points = roundHalfEven(perHundred * amount / 100, 0);
    s.sqlstr = QStringLiteral("UPDATE QRNYHZL SET XFJF = XFJF + ?, XFJE = XFJE + ? WHERE HH = ?");
    return execute(s, s.sqlstr, {points, amount, hhParam(hh)});
}

}  // namespace qrn::server
