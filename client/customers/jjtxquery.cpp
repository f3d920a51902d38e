// The queries and list work of the reminder list.
#include "jjtxquery.h"

#include <QDateTime>

#include "clientdataset.h"
#include "dataaccess.h"
#include "filterterms.h"
#include "helpers.h"
#include "login.h"
#include "numtext.h"
#include "qrndm.h"
#include "scratchquery.h"
#include "sqlbinder.h"

namespace qrn::client {

namespace {

// The bound LIKE pattern for products whose code begins with 3. holdingsquery uses it for kinds
// flagged machines, the promotion base query for modes without baseWater.
const QString kMachine = QStringLiteral("3%");

// The range is half-open: both ends are whole days, and the upper bound is the day after to. With
// to = 31 March the condition is column < 1 April, so a row stored as 31 March 18:00 still counts,
// which <= 31 March would lose.
QString dayrange(SqlBinder& b, const QString& column, const DayRange& d) {
    return column + QStringLiteral(" >= ") + b.bind(d.from) + QStringLiteral(" AND ") + column +
           QStringLiteral(" < ") + b.bind(d.to.addDays(1));
}

// The conditions shared by a list's rows: unit and days (alias prefix a, e.g. "A.").
QString common(SqlBinder& b, const QString& a, const DayRange& days, const QString& unit) {
    // Each piece starts with " AND ", so the caller must already have written at least one
    // condition. With the range off and no unit the result is empty and the caller's WHERE stands
    // unchanged.
    QString w;
    if (days.on) w += QStringLiteral(" AND ") + dayrange(b, a + QStringLiteral("JYDATA"), days);
    if (!unit.isEmpty()) w += QStringLiteral(" AND ") + a + QStringLiteral("DH = ") + b.bind(unit);
    return w;
}

// The outer parentheses are needed because callers join this with AND, which binds tighter than
// OR; without them the second LIKE would escape the other conditions.
QString water(const QString& a) {
    return QStringLiteral("(") + a + QStringLiteral("SPCODE LIKE '1%' OR ") + a +
           QStringLiteral("SPCODE LIKE '2%')");
}

// Builds one OR group from the ticked lock states. Notified and unlocked together give (LOCKED = 2
// OR LOCKED = 0 OR LOCKED IS NULL); a customer whose LOCKED was never set counts as unlocked.
QString lockcondition(const CustomerListInput& in) {
    QStringList any;
    if (in.notified) any << QStringLiteral("LOCKED = 2");
    if (in.locked) any << QStringLiteral("LOCKED = 1");
    if (in.unlocked) any << QStringLiteral("LOCKED = 0 OR LOCKED IS NULL");
    // With no state ticked the condition is false for every row, so the list comes back empty
    // instead of unfiltered.
    return any.isEmpty() ? QStringLiteral("1 = 0")
                         : QStringLiteral("(") + any.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

// Ends with a comma because each SELECT continues with its own columns.
const QString kCustomerColumns = QStringLiteral("DH, HH, LOCKED, GLHH, MC, DZ, DHHM, ");

// Days from a date value to today; false when the value is no date.
bool daysince(const QVariant& v, const QDate& today, qint64* days) {
    // The count is negative for a day after today. On false, *days is left untouched, so callers
    // initialise it.
    const QDate d = dayvalue(v);
    if (!d.isValid()) return false;
    *days = d.daysTo(today);
    return true;
}

}  // namespace

QDate dayvalue(const QVariant& v) {
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
    // Text is cut to its first ten characters, so "2024-03-05 14:20:00" is read as 2024-03-05.
    // Text in another form gives an invalid date, which callers must test for.
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

// With last = 1 March and period = 10, 11 March gives 10 > 10, not due, and 12 March gives 11 >
// 10, due. A null period converts to 0, making the customer due the day after last.
bool perioddue(const QVariant& last, const QVariant& period, const QDate& today) {
    qint64 days = 0;
    return daysince(last, today, &days) && days > period.toLongLong();
}

QDate servertoday() {
    ClientDataSet t;
    // Asking the database gives clients with differently set clocks the same day counts. A failed
    // query, an empty result or an unreadable value all fall through to the local date.
    if (scratchquery(t, QStringLiteral("SELECT CURRENT_TIMESTAMP AS PCDATA FROM DUAL")) && !t.isEmpty()) {
        const QDate d = serverDate(t.value(QStringLiteral("PCDATA")));
        if (d.isValid()) return d;
    }
    return QDate::currentDate();
}

const HoldingKind* holdingkind(const QString& txkind) {
    // The initialisers follow the field order of HoldingKind: kind, the two titles, the two JYLX
    // words, the machine flag. Titles and JYLX words can differ, as in the first entry, so
    // changing a heading must not change the word that is queried. The table is static, so the
    // returned pointer stays valid after the call.
    static const HoldingKind kinds[] = {
        {QStringLiteral("借机"), QStringLiteral("借机"), QStringLiteral("还机"), QStringLiteral("借出"),
         QStringLiteral("还回"), true},
        {QStringLiteral("押机"), QStringLiteral("押机"), QStringLiteral("退机"), QStringLiteral("押机"),
         QStringLiteral("退机"), false},
        {QStringLiteral("借瓶"), QStringLiteral("借桶"), QStringLiteral("还桶"), QStringLiteral("借桶"),
         QStringLiteral("还桶"), false},
        {QStringLiteral("欠瓶"), QStringLiteral("少回"), QStringLiteral("多回"), QStringLiteral("少回"),
         QStringLiteral("多回"), false},
        {QStringLiteral("租瓶"), QStringLiteral("押桶"), QStringLiteral("退桶"), QStringLiteral("押桶"),
         QStringLiteral("退桶"), false},
        {QStringLiteral("发卡"), QStringLiteral("发卡"), QStringLiteral("收卡"), QStringLiteral("发卡"),
         QStringLiteral("收卡"), false},
    };
    for (const HoldingKind& k : kinds)
        if (k.kind == txkind) return &k;
    return nullptr;
}

// Sums the outgoing type into SL by grouping on HH, and the returning type into JE through a
// subquery for the same HH. A customer with 3 lent and 3 returned gets SL = 3, JE = 3 and is
// hidden by kHoldingsFilter. With nothing returned JE is NULL, not 0, which is why that filter
// also tests for NULL.
JjtxQuery holdingsquery(const HoldingKind& k, const DayRange& days, const QString& unit) {
    SqlBinder b;
    QStringList cols;
    // Only HH is grouped, so every other column needs an aggregate. Each MAX is taken on its own:
    // DJHM and JYDATA in one result row may come from different transactions.
    for (const char* f : {"SPHMFROM", "GLHH", "MC", "DJHM", "TIM", "JYDATA", "SPCODE", "SPNAME", "JSR", "SSY",
                          "JYLX", "FKFS", "BZ"})
        cols << QStringLiteral("MAX(A.%1) AS %1").arg(QLatin1String(f));
    QString je =
        QStringLiteral("(SELECT SUM(B.SL) FROM QRNLDZL B WHERE B.HH = A.HH AND B.JYLX = ") + b.bind(k.jeType);
    if (k.machines) je += QStringLiteral(" AND B.SPCODE LIKE ") + b.bind(kMachine);
    // The days and the unit limit both sums alike, so a return dated outside the range is not set
    // against goods lent inside it.
    je += common(b, QStringLiteral("B."), days, unit) + QStringLiteral(") AS JE");
    QString where = QStringLiteral(" WHERE A.JYLX = ") + b.bind(k.slType);
    // The machine limit is repeated here so that SL and JE count the same products.
    if (k.machines) where += QStringLiteral(" AND A.SPCODE LIKE ") + b.bind(kMachine);
    where += common(b, QStringLiteral("A."), days, unit);
    const QString sql = QStringLiteral("SELECT A.HH, ") + cols.join(QStringLiteral(", ")) +
                        QStringLiteral(", SUM(A.SL) AS SL, ") + je +
                        QStringLiteral(", 0 AS SS, 0 AS TC FROM QRNLDZL A") + where +
                        QStringLiteral(" GROUP BY A.HH");
    return {sql, b.params};
}

JjtxQuery customerlistquery(const QString& mode, const CustomerListInput& in) {
    SqlBinder b;
    // Binds the unit anew at each call, so every SELECT of the filter union carries its own
    // parameter.
    auto unit = [&] {
        return in.unit.isEmpty() ? QString() : QStringLiteral(" AND DH = ") + b.bind(in.unit);
    };
    if (mode == QLatin1String("lstx") || mode == QLatin1String("xjtx")) {
        const bool lost = mode == QLatin1String("lstx");
        // SJ and CS are selected as constant 0 to give the result set columns that
        // finishcustomerlist can fill. Call that with the same mode, since it picks its date and
        // period columns by it.
        QString sql =
            QStringLiteral("SELECT ") + kCustomerColumns +
            QStringLiteral("XJDATE, XJPD, SSDATE, SSPD, KHLX, KHDATE, 0 AS SJ, 0 AS CS FROM QRNYHZL WHERE ");
        if (lost) {
            // A period of 0 means no interval is known. recomputeintervals leaves 0 for customers
            // without transactions, so they do not appear here.
            sql += QStringLiteral("SSPD > 0");
            if (in.state == AccountState::Lost) sql += QStringLiteral(" AND (XHBZ IS NULL OR XHBZ = '0')");
            if (in.state == AccountState::Closed) sql += QStringLiteral(" AND XHBZ > '1'");
            sql += unit() + QStringLiteral(" AND ") + lockcondition(in);
        } else {
            // The wash list takes only the unit from the input; account state and lock choices
            // have no effect on it.
            sql += QStringLiteral("XJPD > 0") + unit();
        }
        return {sql + QStringLiteral(" ORDER BY GLHH"), b.params};
    }
    if (mode != QLatin1String("hxtx")) return {};
    QStringList parts;
    // A customer row holds five numbered filter slots, HXDATE1/HXPD1 to HXDATE5/HXPD5. Each pass
    // turns one slot into rows under common column names, with its number in HXBH, so a customer
    // with three periods set gives three rows.
    for (int k = 1; k <= 5; ++k) {
        QString s = QStringLiteral("SELECT ") + kCustomerColumns +
                    QStringLiteral(
                        "HXDATE%1 AS HXDATE, HXPD%1 AS HXPD, SSDATE, SSPD, KHLX, KHDATE, 0 AS SJ, "
                        "0 AS CS, BZ, BZ AS BZ1, %1 AS HXBH FROM QRNYHZL WHERE HXPD%1 > 0")
                        .arg(k);
        s += unit() + QStringLiteral(" AND ") + lockcondition(in);
        // The region is a prefix: "A" becomes the pattern "A%", which also matches longer DY
        // values beginning with A.
        if (in.regionOn) s += QStringLiteral(" AND DY LIKE ") + b.bind(in.region + QLatin1Char('%'));
        parts << s;
    }
    return {parts.join(QStringLiteral(" UNION ALL ")), b.params};
}

void finishcustomerlist(ClientDataSet& ds, const QString& mode, const CustomerListInput& in,
                        const QDate& today) {
    // Leaving before disableControls matters, since that call must be paired with enableControls
    // at the end.
    if (!ds.active()) return;
    const bool filter = mode == QLatin1String("hxtx");
    const QString dateField = filter                          ? QStringLiteral("HXDATE")
                              : mode == QLatin1String("xjtx") ? QStringLiteral("XJDATE")
                                                              : QStringLiteral("SSDATE");
    const QString pdField = filter                          ? QStringLiteral("HXPD")
                            : mode == QLatin1String("xjtx") ? QStringLiteral("XJPD")
                                                            : QStringLiteral("SSPD");
    ds.disableControls();
    // Runs from the last row to the first because deleting a row moves the later ones up. Deleting
    // row 5 leaves rows 0 to 4 in place, while a forward loop would skip the row that took its
    // position.
    for (int r = ds.recordCount() - 1; r >= 0; --r) {
        ds.setRecNo(r);
        qint64 sj = 0;
        // A row without a readable date fails here and is removed whatever the other choices are.
        bool keep = daysince(ds.value(dateField), today, &sj);
        // CS is the number of days past the period. Last date 1 March, period 8 and today 10 April
        // give SJ = 40 and CS = 32, which AtLeast with 30 days keeps and AtMost with 30 days
        // drops.
        const qint64 cs = sj - ds.value(pdField).toLongLong();
        // The overdue choice applies to the whole lost list but only to slot 1 of the filter list.
        const bool slotOne = !filter || ds.value(QStringLiteral("HXBH")).toInt() == 1;
        if (keep && mode == QLatin1String("xjtx")) {
            // Uses the shared due rule so that the wash list agrees with other users of perioddue;
            // the overdue choice and its day count are ignored.
            keep = perioddue(ds.value(dateField), ds.value(pdField), today);
        } else if (keep && slotOne) {
            switch (in.overdue) {
                case Overdue::AtLeast:
                    keep = cs >= in.days;
                    break;
                case Overdue::AtMost:
                    keep = cs <= in.days;
                    break;
                case Overdue::ValidAtMost:
                    keep = sj >= in.days;
                    break;
            }
        } else if (keep) {
            // Filter slots 2 to 5 are kept from the first day past their period, whatever overdue
            // choice was made.
            keep = cs > 0;
        }
        if (!keep) {
            ds.deleteRecord();
            continue;
        }
        ds.setValue(QStringLiteral("SJ"), sj);
        ds.setValue(QStringLiteral("CS"), cs);
        ds.post();
    }
    ds.mergeChangeLog();
    ds.first();
    ds.enableControls();
}

namespace {
// The values go into the statement text, so DH is trimmed and quoted through sqlLiteral, and an
// empty HH becomes 0 to keep the comparison valid SQL. HH and DH are both needed to identify the
// customer.
QString lockstatement(int locked, const QVariant& hh, const QVariant& dh) {
    const QString key = hhText(hh);
    return QStringLiteral("UPDATE QRNYHZL SET LOCKED = %1 WHERE HH = %2 AND DH = %3")
        .arg(locked)
        .arg(key.isEmpty() ? QStringLiteral("0") : key, sqlLiteral(dh.toString().trimmed()));
}
}  // namespace

// Writes to the database only: the LOCKED values in ds stay as loaded, unlike in lockcurrent, so
// the list has to be queried again to show the new state.
void lockcustomers(ClientDataSet& ds, int locked) {
    if (!ds.active()) return;
    for (int r = 0; r < ds.recordCount(); ++r)
        callexesql(
            lockstatement(locked, ds.value(r, QStringLiteral("HH")), ds.value(r, QStringLiteral("DH"))));
}

void lockcurrent(ClientDataSet& ds, int locked) {
    if (!ds.active() || ds.isEmpty()) return;
    callexesql(lockstatement(locked, ds.value(QStringLiteral("HH")), ds.value(QStringLiteral("DH"))));
    ds.setValue(QStringLiteral("LOCKED"), locked);
    ds.post();
    // The database already has the change through the UPDATE, so the row edit is folded in and not
    // left pending for a later save.
    ds.mergeChangeLog();
}

int deliveryinterval(qint64 spanDays, int distinctDays) {
    // A span of 30 days over 4 distinct days is 7.5 and rounds to 8; 25 over 10 is 2.5 and rounds
    // to 2, because halves go to the even number. A single day gives 0 / 1 = 0, which keeps the
    // customer off the lost list.
    return distinctDays > 0 ? int(roundHalfEven(double(spanDays) / distinctDays, 0)) : 0;
}

// Works customer by customer with several statements each, so its cost grows with the number of
// customers. If the customer query fails, nothing is changed.
void recomputeintervals(const QString& unit) {
    ClientDataSet customers;
    QVariantMap p;
    QString sql = QStringLiteral("SELECT DH, HH FROM QRNYHZL");
    if (!unit.isEmpty()) {
        sql += QStringLiteral(" WHERE DH = :dh");
        p.insert(QStringLiteral("dh"), unit);
    }
    if (!scratchquery(customers, sql + QStringLiteral(" ORDER BY DH, GLHH"), p)) return;
    ClientDataSet t;
    for (int r = 0; r < customers.recordCount(); ++r) {
        const QVariant hh = customers.value(r, QStringLiteral("HH"));
        const QString dh = customers.value(r, QStringLiteral("DH")).toString().trimmed();
        const QString key = hhText(hh).isEmpty() ? QStringLiteral("0") : hhText(hh);
        const QString where =
            QStringLiteral(" WHERE HH = ") + key + QStringLiteral(" AND DH = ") + sqlLiteral(dh);
        // The reset comes first so that a customer who is skipped below, having no transactions or
        // no readable last date, does not keep an outdated interval. His SSDATE is left as it was.
        callexesql(QStringLiteral("UPDATE QRNYHZL SET SSPD = 0") + where);
        const QVariantMap k{{QStringLiteral("hh"), hh}, {QStringLiteral("dh"), dh}};
        if (!scratchquery(t,
                          QStringLiteral("SELECT GLHH, MAX(JYDATA) AS ZD, MIN(JYDATA) AS ZX FROM QRNLDZL "
                                         "WHERE HH = :hh AND DH = :dh GROUP BY GLHH"),
                          k) ||
            t.isEmpty())
            continue;
        // Both dates are taken out before t is reused for the distinct-day count, which replaces
        // its contents.
        const QDate latest = dayvalue(t.value(QStringLiteral("ZD")));
        const QDate earliest = dayvalue(t.value(QStringLiteral("ZX")));
        if (!latest.isValid()) continue;
        const qint64 span = earliest.isValid() ? earliest.daysTo(latest) : 0;
        int n = 0;
        // Several transactions with the same JYDATA count once, so extra lines on a delivery do
        // not shorten the interval. If the count fails, n stays 0 and deliveryinterval returns 0.
        if (scratchquery(
                t,
                QStringLiteral("SELECT COUNT(DISTINCT JYDATA) AS N FROM QRNLDZL WHERE HH = :hh AND DH = :dh"),
                k) &&
            !t.isEmpty())
            n = t.value(QStringLiteral("N")).toInt();
        callexesql(QStringLiteral("UPDATE QRNYHZL SET SSDATE = %1, SSPD = %2")
                       .arg(sqlLiteral(latest.toString(Qt::ISODate)))
                       .arg(deliveryinterval(span, n)) +
                   where);
    }
}

namespace {
// Describes one pairing of purchases and gifts: which rows form the list and which JYLX words
// their counterpart may have. The counterpart is always looked for among product codes beginning 1
// or 2; only the base side varies.
struct PromotionMode {
    const char* mode;
    bool baseWater;  // base products "1"/"2" (else "3")
    QStringList baseTypes, matchTypes;
    bool basePurchase;  // the base rows fill the purchase columns
};

const PromotionMode* promotionmode(const QString& mode) {
    // "mssj" starts from gifts of products beginning 3, "mjss" from sales of those products, and
    // "msss" from gifts of products beginning 1 or 2. basePurchase must agree with baseTypes,
    // because it decides which columns the base fills and which the match fills.
    static const PromotionMode modes[] = {
        {"mssj",
         false,
         {QStringLiteral("赠送"), QStringLiteral("预赠")},
         {QStringLiteral("月结"), QStringLiteral("售票"), QStringLiteral("销售"), QStringLiteral("预收")},
         false},
        {"mjss",
         false,
         {QStringLiteral("销售")},
         {QStringLiteral("送票"), QStringLiteral("赠送"), QStringLiteral("预赠")},
         true},
        {"msss",
         true,
         {QStringLiteral("送票"), QStringLiteral("赠送"), QStringLiteral("预赠")},
         {QStringLiteral("售票"), QStringLiteral("销售"), QStringLiteral("预收")},
         false},
    };
    for (const PromotionMode& m : modes)
        if (mode == QLatin1String(m.mode)) return &m;
    return nullptr;
}

// These columns must cover the field list in fillpromotions, which copies values by these names.
const QString kPurchaseMatch = QStringLiteral("SPCODE, SPNAME, SL, JE, JYLX, FKFS");
const QString kGiftMatch = QStringLiteral("SPCODE AS SPCODE1, SL AS SL1, JYLX AS JYLX1");
}  // namespace

JjtxQuery promotionquery(const QString& mode, const DayRange& days, const QString& unit) {
    const PromotionMode* m = promotionmode(mode);
    if (!m) return {};
    SqlBinder b;
    QString sql = QStringLiteral("SELECT GLHH, HH, DH, MC, DZ, DJHM, JYDATA, FKFS, JSR, SSY, BZ, ");
    // The side the base row does not supply is selected as blank text or 0, so that both sides
    // exist as columns for fillpromotions to write into.
    sql += m->basePurchase
               ? QStringLiteral("SPCODE, SPNAME, SL, JE, JYLX, '' AS SPCODE1, 0 AS SL1, '' AS JYLX1")
               : QStringLiteral(
                     "SPCODE AS SPCODE1, JYLX AS JYLX1, SL AS SL1, '' AS SPCODE, "
                     "'' AS SPNAME, 0 AS SL, 0 AS JE, '' AS JYLX");
    sql += QStringLiteral(" FROM QRNLDZL WHERE ") +
           (m->baseWater ? water(QString()) : QStringLiteral("SPCODE LIKE ") + b.bind(kMachine)) +
           QStringLiteral(" AND ") + b.in(QStringLiteral("JYLX"), m->baseTypes) +
           common(b, QString(), days, unit) + QStringLiteral(" ORDER BY JYDATA, GLHH");
    return {sql, b.params};
}

// The counterpart must share the day, DJHM, GLHH and DH of the base row. An unknown mode gives an
// empty query, as in promotionquery.
JjtxQuery promotionmatchquery(const QString& mode, const QVariant& jydata, const QVariant& djhm,
                              const QVariant& glhh, const QVariant& dh) {
    const PromotionMode* m = promotionmode(mode);
    if (!m) return {};
    SqlBinder b;
    QString sql = QStringLiteral("SELECT ") + (m->basePurchase ? kGiftMatch : kPurchaseMatch) +
                  QStringLiteral(" FROM QRNLDZL WHERE JYDATA = ") + b.bind(dayvalue(jydata)) +
                  QStringLiteral(" AND DJHM = ") + b.bind(djhm) + QStringLiteral(" AND GLHH = ") +
                  b.bind(glhh) + QStringLiteral(" AND DH = ") + b.bind(dh) + QStringLiteral(" AND ") +
                  water(QString()) + QStringLiteral(" AND ") + b.in(QStringLiteral("JYLX"), m->matchTypes);
    return {sql, b.params};
}

void fillpromotions(ClientDataSet& base, const QString& mode) {
    const PromotionMode* m = promotionmode(mode);
    if (!m || !base.active()) return;
    // When the base is a gift, FKFS is copied as well, so the base row's own payment form is
    // replaced by that of the matched purchase.
    const QStringList fields =
        m->basePurchase
            ? QStringList{QStringLiteral("SPCODE1"), QStringLiteral("SL1"), QStringLiteral("JYLX1")}
            : QStringList{QStringLiteral("SPCODE"), QStringLiteral("SPNAME"), QStringLiteral("SL"),
                          QStringLiteral("JE"),     QStringLiteral("JYLX"),   QStringLiteral("FKFS")};
    ClientDataSet t;
    base.disableControls();
    for (int r = 0; r < base.recordCount(); ++r) {
        const JjtxQuery q = promotionmatchquery(
            mode, base.value(r, QStringLiteral("JYDATA")), base.value(r, QStringLiteral("DJHM")),
            base.value(r, QStringLiteral("GLHH")), base.value(r, QStringLiteral("DH")));
        // A base row without a counterpart stays in the list with its blank and 0 placeholders.
        // One query is run for each base row.
        if (!scratchquery(t, q.sql, q.params) || t.isEmpty()) continue;
        // The reads above address a row by index, but setValue writes to the current row, so the
        // cursor has to be moved first.
        base.setRecNo(r);
        for (const QString& f : fields) base.setValue(f, t.value(f));
        base.post();
    }
    base.mergeChangeLog();
    base.first();
    base.enableControls();
}

JjtxQuery commissionquery(const CommissionInput& in) {
    SqlBinder b;
    // The unit is a fixed condition here, unlike in the lists built with common, where an empty
    // unit drops it.
    QString sql = QStringLiteral("SELECT * FROM QRNLDZL WHERE DH = ") + b.bind(in.unit);
    if (in.days.on) sql += QStringLiteral(" AND ") + dayrange(b, QStringLiteral("JYDATA"), in.days);
    // A row matches when SSY holds either of the two staff values. The parentheses keep the OR
    // from bypassing the unit and day conditions.
    if (in.staffOn)
        sql += QStringLiteral(" AND (SSY = ") + b.bind(in.ssyDm) + QStringLiteral(" OR SSY = ") +
               b.bind(in.ssySm) + QLatin1Char(')');
    sql +=
        QStringLiteral(" AND RZBZ = 3 AND DJLX = 'X' AND ") +
        b.in(QStringLiteral("JYLX"),
             {QStringLiteral("提成"), QStringLiteral("批发"), QStringLiteral("分销"), QStringLiteral("出仓"),
              QStringLiteral("补水"), QStringLiteral("月结"), QStringLiteral("销售"), QStringLiteral("送货"),
              QStringLiteral("赠送"), QStringLiteral("收票")});
    // The prefix "1" gives the pattern "1%"; an empty prefix gives "%", which accepts every row
    // with a non-null SPCODE.
    if (in.codeOn) sql += QStringLiteral(" AND SPCODE LIKE ") + b.bind(in.codePrefix + QLatin1Char('%'));
    return {sql + QStringLiteral(" ORDER BY GLHH"), b.params};
}

JjtxQuery debtquery(const DebtInput& in) {
    SqlBinder b;
    // The overdue variant joins the customer table, which also has HH, DH and GLHH, so its columns
    // need an alias; the plain variant reads one table and uses none.
    const QString a = in.overdue ? QStringLiteral("A.") : QString();
    // The join brings in each customer's credit days, YJRQ, under the name JSR, and leaves
    // SPHMFROM and BZ blank for finishdebts to fill. Customers with YJRQ of 0 or less are not
    // listed as overdue.
    QString sql = in.overdue ? QStringLiteral(
                                   "SELECT A.XH, A.GLHH, A.MC, A.DJHM, A.JYDATA, A.TIM, A.SPCODE, A.SPNAME, "
                                   "A.TC, A.SL, A.JE, A.JYLX, A.FKFS, A.SSY, Y.YJRQ AS JSR, '' AS "
                                   "SPHMFROM, '' AS BZ FROM QRNLDZL A, QRNYHZL Y WHERE Y.HH = A.HH AND "
                                   "Y.DH = A.DH AND Y.YJRQ > 0 AND ")
                             : QStringLiteral("SELECT * FROM QRNLDZL WHERE ");
    // A debt is open while JE exceeds SS: 100 with 60 settled leaves 40 and is listed, 100 with
    // 100 is not. DJLX separates purchases, 'J', from the other side, 'X', 'B' and 'D'.
    sql +=
        a + QStringLiteral("DH = ") + b.bind(in.unit) + QStringLiteral(" AND ") + a +
        QStringLiteral("RZBZ = 3 AND ") +
        b.in(a + QStringLiteral("FKFS"),
             {QStringLiteral("欠款"), QStringLiteral("月结"), QStringLiteral("未结")}) +
        QStringLiteral(" AND ") + a + QStringLiteral("JE - ") + a + QStringLiteral("SS > 0 AND ") +
        (in.purchases ? a + QStringLiteral("DJLX = 'J'") : b.in(a + QStringLiteral("DJLX"), {"X", "B", "D"}));
    // The overdue variant compares the card with the customer's GLHH, the plain one with the GLHH
    // stored on the transaction.
    if (in.cardOn)
        sql += QStringLiteral(" AND ") + (in.overdue ? QStringLiteral("Y.") : QString()) +
               QStringLiteral("GLHH = ") + b.bind(in.card.trimmed());
    if (in.days.on) sql += QStringLiteral(" AND ") + dayrange(b, a + QStringLiteral("JYDATA"), in.days);
    return {sql + QStringLiteral(" ORDER BY ") + a + QStringLiteral("XH DESC"), b.params};
}

// Run this on the result of debtquery with the same input, since it reads JSR as credit days,
// which holds only for the overdue SELECT.
void finishdebts(ClientDataSet& ds, const DebtInput& in, const QDate& today) {
    if (!in.overdue || !ds.active()) return;
    ds.disableControls();
    for (int r = ds.recordCount() - 1; r >= 0; --r) {
        ds.setRecNo(r);
        qint64 days = 0;
        const bool dated = daysince(ds.value(QStringLiteral("JYDATA")), today, &days);
        // A debt of 1 March seen on 10 April is 40 days old. With 30 credit days it is 10 over and
        // stays, with SPHMFROM "40" and BZ "10"; with 40 credit days it is 0 over and is removed.
        const qint64 over = days - ds.value(QStringLiteral("JSR")).toLongLong();
        if (!dated || over <= 0) {
            ds.deleteRecord();
            continue;
        }
        ds.setValue(QStringLiteral("SPHMFROM"), QString::number(days));
        ds.setValue(QStringLiteral("BZ"), QString::number(over));
        ds.post();
    }
    // The day counts sit in columns named after real transaction fields, so they are merged here
    // and do not remain as pending edits.
    ds.mergeChangeLog();
    ds.first();
    ds.enableControls();
}

}  // namespace qrn::client
