// Head-office reports that compare the units over a period: receipts by payment way and product
// slot (BB_SKMX), expenses by slot (BB_FYTJB), goods received (BB_LHTJB: per unit, per day, per
// year or month), new and closed customers (BB_XZKHTJB) and bucket deposits (BB_YJHZTJB).
#include <QMap>
#include <QSet>

#include "reportframe.h"

namespace qrn::server {

namespace {

struct Unit {
    QString dh, mc, dz;
};

// Every unit, or the shops only (works units have codes beginning "@").
bool readUnits(ReportRun& run, bool shopsOnly, QVector<Unit>* out) {
    Sql q(QStringLiteral("SELECT DH, MC, DZ FROM QRNXTCS"));
    if (shopsOnly) q << QStringLiteral(" WHERE DH NOT LIKE '@%'");
    // The reports write their rows in the order read here, so this clause also fixes the order of
    // units in the output.
    q << QStringLiteral(" ORDER BY DH");
    db::ResultSet rs;
    if (!run.select(q, &rs)) return false;
    for (const auto& r : rs.rows) out->append({text(r[0]), text(r[1]).trimmed(), text(r[2]).trimmed()});
    return true;
}

// Starts a report row with the columns the per-unit reports share. DATABB must be the same p.key()
// that the generator passed to removeRows, or a second run for the period would add rows beside
// the old ones instead of replacing them.
Row unitRow(const Period& p, const Unit& u) {
    Row row;
    row.set(QStringLiteral("DATABB"), p.key());
    row.set(QStringLiteral("DH"), u.dh);
    row.set(QStringLiteral("MC"), u.mc);
    return row;
}

// A figure of BB_SKMX: the lines of the listed document classes, kinds and payment ways (an
// empty list takes any) summed into qty and amount columns (amount may be absent).
struct PayFigure {
    // Either name may be null in a figure that is used only through matches(), as the two slot
    // figures below are.
    const char* qty;
    const char* amount;
    QStringList djlx, jylx, fkfs;
    bool matches(const QString& d, const QString& j, const QString& f) const {
        return (djlx.isEmpty() || djlx.contains(d)) && (jylx.isEmpty() || jylx.contains(j)) &&
               (fkfs.isEmpty() || fkfs.contains(f));
    }
};

const QStringList kX = words({"X"});
// Narrower than the payment ways of kPayFigures: a class X line paid by 转帐 raises ZPJE, and
// through it ZSR, but enters no slot column and so not XSJE. The two totals can therefore differ.
const QStringList kSlotPayments = words({"现金", "收款", "支票", "月结"});

// The figures overlap on purpose of their filters: a class X line of kind 押桶 paid in 现金 counts in
// both XJSL and YTSL. Each entry needs a qty name, since genskmx uses it without a null test. The
// lists above must stay defined before this array, because it copies them during static
// initialization.
const PayFigure kPayFigures[] = {
    {"XJSL", "XJJE", kX, {}, words({"现金", "收款"})},
    {"ZPSL", "ZPJE", kX, {}, words({"支票", "转帐"})},
    {"YJSL", "YJJE", kX, {}, words({"月结", "欠款"})},
    {"YTSL", "YTJE", words({"X", "Y"}), words({"押桶"}), {}},
    {"TTSL", "TTJE", words({"Y"}), words({"退桶", "退户"}), {}},
    {"FYSL", "FYJE", {}, words({"费用"}), {}},
    {"SPSL", nullptr, kX, words({"收票"}), {}},
};

// The slot figures: quantities and amounts of sales lines by the product's BBCOL1.
const PayFigure kSlotQty{"SL", nullptr, kX,
                         words({"月结", "售票", "卖桶", "送票", "预收", "预赠", "分销", "批发"}),
                         kSlotPayments};
// Accepts more kinds than kSlotQty, so a slot can show an amount without a quantity: a 销售 line
// paid in 现金 adds to JEn but not to SLn, while a 预收 line adds to both.
const PayFigure kSlotAmount{nullptr, "JE", kX,
                            words({"预收", "销售", "批发", "分销", "卖桶", "卡大", "预赠", "售票", "送票",
                                   "收票", "赠送", "出桶", "送货", "补差", "报废", "盘亏", "返利", "调出",
                                   "入桶", "调入", "修机", "亏桶", "其它", "卡小", "税金", "月结"}),
                            kSlotPayments};

}  // namespace

// Runs two grouped queries, gathers their sums unrounded in one Row per unit, then writes one
// rounded row per shop. The old rows of the period are removed before anything is read, and a step
// that fails ends the chain through finish().
QString genskmx(Session& s, const ReportArgs& a) {
    ReportRun run(s);
    Period p;
    QVector<Unit> units;
    if (!run.readPeriod(a, &p) || !run.removeRows(QStringLiteral("BB_SKMX"), {{"DATABB", p.key()}}) ||
        !readUnits(run, true, &units))
        return run.finish();
    // Shared by both queries below, which is why each must give QRNLDZL the alias L and have its
    // WHERE clause end ready for one more condition.
    const Sql period = Sql().days(QStringLiteral("L.JYDATA"), p.from, p.to);
    db::ResultSet ways, bySlot;
    // Groups by exactly the three columns that PayFigure::matches tests, plus the unit, so the
    // filters can be applied to the sums instead of to single lines.
    if (!run.select(Sql(QStringLiteral("SELECT L.DH, L.DJLX, L.JYLX, L.FKFS, SUM(L.SL), SUM(L.JE)"
                                       " FROM QRNLDZL L WHERE ")) +
                        period + Sql(QStringLiteral(" GROUP BY L.DH, L.DJLX, L.JYLX, L.FKFS")),
                    &ways) ||
        !run.select(Sql(QStringLiteral("SELECT L.DH, M.BBCOL1, L.JYLX, L.FKFS, SUM(L.SL), SUM(L.JE)"
                                       " FROM QRNLDZL L, QRNWZZDMODEL M WHERE L.SPCODE = M.SPCODE"
                                       " AND L.DJLX = 'X' AND ")) +
                        period + Sql(QStringLiteral(" GROUP BY L.DH, M.BBCOL1, L.JYLX, L.FKFS")),
                    &bySlot))
        return run.finish();

    QHash<QString, Row> figures;  // by unit
    for (const auto& r : ways.rows) {
        // The query is not limited to shops, so sums of works units collect here too; they are
        // dropped later because output follows the units list.
        Row& f = figures[text(r[0])];
        // Runs through all figures without stopping at the first match, since one group may belong
        // to several.
        for (const PayFigure& pf : kPayFigures)
            if (pf.matches(text(r[1]), text(r[2]), text(r[3]))) {
                f.add(QLatin1String(pf.qty), num(r[4]));
                if (pf.amount) f.add(QLatin1String(pf.amount), num(r[5]));
            }
    }
    for (const auto& r : bySlot.rows) {
        const int n = slotOf(r[1]);
        // Slot 0 means that BBCOL1 names no slot; such products are left out of the SL and JE
        // columns and of XSJE.
        if (!n) continue;
        Row& f = figures[text(r[0])];
        const QString k = QString::number(n);
        // The query already restricts DJLX to 'X', so the class is passed as a constant instead of
        // being selected.
        if (kSlotQty.matches(QStringLiteral("X"), text(r[2]), text(r[3])))
            f.add(QStringLiteral("SL") + k, num(r[4]));
        if (kSlotAmount.matches(QStringLiteral("X"), text(r[2]), text(r[3])))
            f.add(QStringLiteral("JE") + k, num(r[5]));
    }

    QVector<Row> rows;
    for (const Unit& u : units) {
        Row row = unitRow(p, u);
        row.set(QStringLiteral("DZ"), u.dz);
        // A shop without lines in the period gets an empty Row here and so still appears in the
        // report.
        const Row& f = figures[u.dh];
        for (int n = 1; n <= 20; ++n) {
            const QString k = QString::number(n);
            row.set(QStringLiteral("SL") + k, whole(f.num(QStringLiteral("SL") + k)));
            row.set(QStringLiteral("JE") + k, cents(f.num(QStringLiteral("JE") + k)));
        }
        for (const PayFigure& pf : kPayFigures) {
            row.set(QLatin1String(pf.qty), whole(f.num(QLatin1String(pf.qty))));
            if (pf.amount) row.set(QLatin1String(pf.amount), cents(f.num(QLatin1String(pf.amount))));
        }
        // The totals are built from the rounded columns just set, so they agree with the figures
        // shown. With XJJE 500, YJJE 300, ZPJE 200, TTJE 50 and FYJE 30, ZSR is 1000, ZZC is 80
        // and YJXJ is 420.
        const double xj = row.num(QStringLiteral("XJJE")), tt = row.num(QStringLiteral("TTJE")),
                     fy = row.num(QStringLiteral("FYJE"));
        row.set(QStringLiteral("ZSR"),
                cents(xj + row.num(QStringLiteral("YJJE")) + row.num(QStringLiteral("ZPJE"))));
        // Adds up the JE slot columns, so it must come after the slot loop has filled them.
        row.set(QStringLiteral("XSJE"), cents(row.sum(QStringLiteral("JE"), 20)));
        row.set(QStringLiteral("ZZC"), cents(tt + fy));
        row.set(QStringLiteral("YJXJ"), cents(xj - tt - fy));
        rows.append(row);
    }
    run.insertAll(QStringLiteral("BB_SKMX"), rows);
    return run.finish();
}

// Sums the expense lines per unit and slot in one query and spreads them over the FY columns.
// Unlike genskmx it reports works units as well as shops.
QString genfytjb(Session& s, const ReportArgs& a) {
    // One limit for slotOf, the column loop and the total; the FY columns of BB_FYTJB must reach
    // the same number.
    constexpr int kSlots = 50;
    ReportRun run(s);
    Period p;
    QVector<Unit> units;
    if (!run.readPeriod(a, &p) || !run.removeRows(QStringLiteral("BB_FYTJB"), {{"DATABB", p.key()}}) ||
        !readUnits(run, false, &units))
        return run.finish();
    // The join drops lines whose SPCODE has no row in QRNWZZDMODEL, so they appear neither in a
    // slot nor in FYHJ.
    Sql q(
        QStringLiteral("SELECT L.DH, M.BBCOL14, SUM(L.JE) FROM QRNLDZL L, QRNWZZDMODEL M"
                       " WHERE L.SPCODE = M.SPCODE AND L.JYLX IN "));
    q.in(words({"费用", "水电", "电话", "租金", "工资", "交通", "借支"})) << QStringLiteral(" AND ");
    q.days(QStringLiteral("L.JYDATA"), p.from, p.to) << QStringLiteral(" GROUP BY L.DH, M.BBCOL14");
    db::ResultSet rs;
    if (!run.select(q, &rs)) return run.finish();
    QHash<QString, QMap<int, double>> sums;
    for (const auto& r : rs.rows)
        if (const int n = slotOf(r[1], kSlots)) sums[text(r[0])][n] += num(r[2]);

    QVector<Row> rows;
    for (const Unit& u : units) {
        Row row = unitRow(p, u);
        // value() yields an empty map for a unit without expenses, and the missing slots then read
        // as 0, so the unit gets a full row of zeros.
        const QMap<int, double> f = sums.value(u.dh);
        for (int n = 1; n <= kSlots; ++n)
            row.set(QStringLiteral("FY") + QString::number(n), cents(f.value(n)));
        row.set(QStringLiteral("FYHJ"), cents(row.sum(QStringLiteral("FY"), kSlots)));
        rows.append(row);
    }
    run.insertAll(QStringLiteral("BB_FYTJB"), rows);
    return run.finish();
}

// ---- goods received (BB_LHTJB) ----

namespace {

// Three generators write to this table. Their rows are told apart by DATABB, BBDM and DH, so each
// one's removeRows condition has to be narrow enough to leave the others' rows alone.
const QString kLhtjb = QStringLiteral("BB_LHTJB");

// Figures of goods received, by a bucket of the lines (unit, day, year or month).
struct Received {
    // Sparse: a slot without goods has no entry and reads as 0 when the row is built.
    QMap<int, double> bySlot;
    double tlsl = 0, htsl = 0, qtthsl = 0;
};
using Buckets = QMap<QString, Received>;
using BucketOf = QString (*)(const QString& dh, const QDate& day);

// Reads the goods-in lines (class 'J') of lineFilter into buckets. Returns to the barrel maker
// (codes "1...") count in TLSL, returned buckets in HTSL, returns of other goods (codes "2" to
// "9...") in QTTHSL; slotKinds by the product's BBCOL1.
bool readReceived(ReportRun& run, const Sql& lineFilter, const QStringList& slotKinds, BucketOf bucket,
                  Buckets* out) {
    // Two queries are needed because returns are classed by the first character of the line's own
    // SPCODE, without a product lookup, while slots need the join. Returns of a product absent
    // from QRNWZZDMODEL therefore still count.
    db::ResultSet back, bySlot;
    Sql b(
        QStringLiteral("SELECT L.DH, L.JYDATA, SUBSTR(L.SPCODE, 1, 1), L.JYLX, SUM(L.SL) FROM QRNLDZL L"
                       " WHERE L.DJLX = 'J' AND L.JYLX IN ('退回', '回桶') AND "));
    Sql g(
        QStringLiteral("SELECT L.DH, L.JYDATA, M.BBCOL1, SUM(L.SL) FROM QRNLDZL L, QRNWZZDMODEL M"
                       " WHERE L.SPCODE = M.SPCODE AND L.DJLX = 'J' AND L.JYLX IN "));
    g.in(slotKinds) << QStringLiteral(" AND ");
    // lineFilter goes into both statements between AND and GROUP BY, so it must be a complete
    // condition that is valid for the alias L.
    if (!run.select(
            b + lineFilter + Sql(QStringLiteral(" GROUP BY L.DH, L.JYDATA, SUBSTR(L.SPCODE, 1, 1), L.JYLX")),
            &back) ||
        !run.select(g + lineFilter + Sql(QStringLiteral(" GROUP BY L.DH, L.JYDATA, M.BBCOL1")), &bySlot))
        return false;
    for (const auto& r : back.rows) {
        Received& f = (*out)[bucket(text(r[0]), dateOf(r[1]))];
        // A single character, so the text comparison below is a test for the digits 2 to 9. Code
        // "1005" counts in TLSL when 退回 and in HTSL when 回桶; "3002" counts in QTTHSL when 退回 and
        // nowhere when 回桶.
        const QString first = text(r[2]);
        const bool returned = text(r[3]) == QStringLiteral("退回");
        if (first == QLatin1String("1"))
            (returned ? f.tlsl : f.htsl) += num(r[4]);
        else if (returned && first >= QLatin1String("2") && first <= QLatin1String("9"))
            f.qtthsl += num(r[4]);
    }
    // Several days can fall into one bucket, as with months or years, so quantities are added and
    // not assigned.
    for (const auto& r : bySlot.rows)
        if (const int n = slotOf(r[2])) (*out)[bucket(text(r[0]), dateOf(r[1]))].bySlot[n] += num(r[3]);
    return true;
}

const QStringList kReceivedKinds = words({"购入", "赠送", "补水"});

// The MC column holds whatever the caller labels its rows with: the unit's name, a day, or a year
// or month.
Row receivedRow(const QString& key, const QString& dh, const QString& mc, const QString& bbdm,
                const Received& f) {
    Row row;
    row.set(QStringLiteral("DATABB"), key);
    row.set(QStringLiteral("DH"), dh);
    row.set(QStringLiteral("MC"), mc);
    row.set(QStringLiteral("BBDM"), bbdm);
    for (int n = 1; n <= 20; ++n)
        row.set(QStringLiteral("SL") + QString::number(n), whole(f.bySlot.value(n)));
    row.set(QStringLiteral("TLSL"), whole(f.tlsl));
    row.set(QStringLiteral("HTSL"), whole(f.htsl));
    row.set(QStringLiteral("QTTHSL"), whole(f.qtthsl));
    return row;
}

}  // namespace

// One row per unit, works units included. The bucket is the unit code alone, so all days of the
// period fall together, and the same code finds the bucket again when the rows are written.
QString genlhtjbhz(Session& s, const ReportArgs& a) {
    ReportRun run(s);
    Period p;
    // Trimmed once and used for both the delete and the inserted rows; if the two differed, a
    // rerun would not find its own rows.
    const QString bbdm = a.bbdm.trimmed();
    QVector<Unit> units;
    Buckets f;
    if (!run.readPeriod(a, &p) || !run.removeRows(kLhtjb, {{"DATABB", p.key()}, {"BBDM", bbdm}}) ||
        !readUnits(run, false, &units) ||
        !readReceived(
            run, Sql().days(QStringLiteral("L.JYDATA"), p.from, p.to), kReceivedKinds,
            [](const QString& dh, const QDate&) { return dh; }, &f))
        return run.finish();
    QVector<Row> rows;
    for (const Unit& u : units) rows.append(receivedRow(p.key(), u.dh, u.mc, bbdm, f.value(u.dh)));
    run.insertAll(kLhtjb, rows);
    return run.finish();
}

// One row per day of the period for the single unit a.dh. DH is part of the delete condition, so
// reports of other units under the same period key stay.
QString genlhtjbmx(Session& s, const ReportArgs& a) {
    ReportRun run(s);
    Period p;
    const QString bbdm = a.bbdm.trimmed();
    Buckets f;
    if (!run.readPeriod(a, &p) ||
        !run.removeRows(kLhtjb, {{"DATABB", p.key()}, {"BBDM", bbdm}, {"DH", a.dh}}) ||
        !readReceived(
            run, unitDays(a.dh, p.from, p.to), kReceivedKinds,
            [](const QString&, const QDate& d) { return dayText(d); }, &f))
        return run.finish();
    QVector<Row> rows;
    // Walks the calendar and not the buckets, so days without goods appear as zero rows. The
    // lookup key must come from dayText, as it does in the bucket function.
    for (const QDate& d : p.days())
        rows.append(receivedRow(p.key(), a.dh, dayText(d), bbdm, f.value(dayText(d))));
    run.insertAll(kLhtjb, rows);
    return run.finish();
}

QString genlhtjbnb(Session& s, const ReportArgs& a) {
    const bool years = a.bz == QLatin1String("yearyear");
    // Any other bz, including one in different case, ends here with an empty text before old rows
    // are removed.
    if (!years && a.bz != QLatin1String("yearyue")) return QString();
    ReportRun run(s);
    Period p;
    if (!run.readPeriod(a, &p)) return run.finish();
    const int width = years ? 4 : 6;
    // For a from beginning 202301 and a to beginning 202403 the key is "20232024" by years and
    // "202301202403" by months.
    const QString key = a.from.left(width) + a.to.left(width);
    const QString bbdm = a.bbdm.trimmed();
    // The lambdas become plain function pointers and so cannot capture; the choice between years
    // and months is made here, once. 15 March 2023 falls into "2023" or "202303".
    const BucketOf bucket =
        years ? BucketOf([](const QString&, const QDate& d) { return d.toString("yyyy"); })
              : BucketOf([](const QString&, const QDate& d) { return d.toString("yyyyMM"); });
    // Each unit keeps its own rows of the key, so an all-units run leaves every unit's report;
    // a month key (12 characters) belongs to this report alone, whatever its BBDM.
    const bool removed = years ? run.removeRows(kLhtjb, {{"DATABB", key}, {"BBDM", bbdm}, {"DH", a.dh}})
                               : run.removeRows(kLhtjb, {{"DATABB", key}, {"DH", a.dh}});
    // The years or months in which the unit has lines of the period; each is reported whole.
    db::ResultSet rs;
    // Looks at lines of every class, not only goods received, so a year or month with nothing but
    // sales is still reported, with zeros. A failed removal skips the query.
    if (!removed || !run.select(Sql(QStringLiteral("SELECT DISTINCT L.JYDATA FROM QRNLDZL L WHERE ")) +
                                    unitDays(a.dh, p.from, p.to),
                                &rs))
        return run.finish();
    QSet<QString> present;
    for (const auto& r : rs.rows) present.insert(bucket(a.dh, dateOf(r[0])));
    // Widens the period to whole years or months, since each reported one is shown complete. By
    // months, 15 January to 10 February 2024 is read as 1 January to 29 February: the end is the
    // first of the following month less one day.
    const QDate start = years ? QDate(p.from.year(), 1, 1) : QDate(p.from.year(), p.from.month(), 1);
    const QDate end =
        years ? QDate(p.to.year(), 12, 31) : QDate(p.to.year(), p.to.month(), 1).addMonths(1).addDays(-1);
    Buckets f;
    // With no lines in the period there is nothing to read, and the old rows stay removed. The
    // monthly form counts only 购入 in the slots, the yearly form all of kReceivedKinds; the return
    // figures are the same for both.
    if (!present.isEmpty() &&
        !readReceived(run, unitDays(a.dh, start, end), years ? kReceivedKinds : words({"购入"}), bucket, &f))
        return run.finish();
    // A QSet has no order. The labels have a fixed width, so sorting them as text puts them in
    // order of time. Buckets that only the widened range filled are not in this list and are not
    // reported.
    QStringList mcs(present.begin(), present.end());
    mcs.sort();
    QVector<Row> rows;
    for (const QString& mc : mcs) rows.append(receivedRow(key, a.dh, mc, bbdm, f.value(mc)));
    run.insertAll(kLhtjb, rows);
    return run.finish();
}

// ---- customers and deposits ----

QString genxzkhtjb(Session& s, const ReportArgs& a) {
    // Counts customers with three grouped queries, by opening date before the period, by opening
    // date and source within it, and by closing date within it, then joins the counts by unit
    // code.
    ReportRun run(s);
    Period p;
    QVector<Unit> units;
    if (!run.readPeriod(a, &p) || !run.removeRows(QStringLiteral("BB_XZKHTJB"), {{"DATABB", p.key()}}) ||
        !readUnits(run, true, &units))
        return run.finish();
    db::ResultSet before, fresh, closed, codes;
    Sql b(QStringLiteral("SELECT DH, COUNT(*) FROM QRNYHZL WHERE KHDATE < "));
    b.bind(p.from) << QStringLiteral(" GROUP BY DH");
    Sql n(QStringLiteral("SELECT DH, KHFS, COUNT(*) FROM QRNYHZL WHERE "));
    n.days(QStringLiteral("KHDATE"), p.from, p.to) << QStringLiteral(" GROUP BY DH, KHFS");
    Sql c(QStringLiteral("SELECT DH, COUNT(*) FROM QRNYHZL WHERE "));
    c.days(QStringLiteral("XHDATA"), p.from, p.to) << QStringLiteral(" GROUP BY DH");
    // Customer sources are the codes of category KHFS only; the first code of a name counts.
    if (!run.select(b, &before) || !run.select(n, &fresh) || !run.select(c, &closed) ||
        !run.select(Sql(QStringLiteral("SELECT SM, BH FROM QRNBZDM WHERE BM = 'KHFS' ORDER BY BH")), &codes))
        return run.finish();
    QHash<QString, int> source;
    // With the query ordered by BH, the test keeps the lowest code of a repeated name. The name is
    // taken through toString() here and in the lookup below, and both must stay alike to match.
    for (const auto& r : codes.rows)
        if (!source.contains(r[0].toString())) source.insert(r[0].toString(), slotOf(r[1], 10));
    QHash<QString, Row> f;
    for (const auto& r : before.rows) f[text(r[0])].set(QStringLiteral("SYCSL"), num(r[1]));
    for (const auto& r : closed.rows) f[text(r[0])].set(QStringLiteral("BYTSL"), num(r[1]));
    for (const auto& r : fresh.rows) {
        Row& u = f[text(r[0])];
        // Added, not set, because a unit has one row per KHFS value. Every new customer counts in
        // BYZSL, but only those with a source slot of 1 to 10 also count in a numbered column.
        u.add(QStringLiteral("BYZSL"), num(r[2]));
        if (const int k = source.value(r[1].toString()))
            u.add(QStringLiteral("BYZSL") + QString::number(k), num(r[2]));
    }

    QVector<Row> rows;
    for (const Unit& unit : units) {
        Row row = unitRow(p, unit);
        const Row& u = f[unit.dh];
        for (const char* c : {"SYCSL", "BYZSL", "BYTSL"}) row.set(QLatin1String(c), u.num(QLatin1String(c)));
        for (int k = 1; k <= 10; ++k) {
            const QString col = QStringLiteral("BYZSL") + QString::number(k);
            row.set(col, u.num(col));
        }
        const double all = row.num(QStringLiteral("BYZSL"));
        // What the ten source columns do not explain: with 12 new customers, 5 in source 1 and 4
        // in source 3, the remainder is 3. It covers unknown names and codes without a slot.
        row.set(QStringLiteral("BYZSLQT"), all - row.sum(QStringLiteral("BYZSL"), 10));
        // An opening count of 100 with 12 new and 5 closed gives 107.
        row.set(QStringLiteral("YMCSL"),
                row.num(QStringLiteral("SYCSL")) + all - row.num(QStringLiteral("BYTSL")));
        rows.append(row);
    }
    run.insertAll(QStringLiteral("BB_XZKHTJB"), rows);
    return run.finish();
}

// Reads the deposit lines twice, before the period and within it, and folds both into one Row per
// unit, from which the closing balance is worked out.
QString genyjhztjb(Session& s, const ReportArgs& a) {
    ReportRun run(s);
    Period p;
    QVector<Unit> units;
    if (!run.readPeriod(a, &p) || !run.removeRows(QStringLiteral("BB_YJHZTJB"), {{"DATABB", p.key()}}) ||
        !readUnits(run, false, &units))
        return run.finish();
    // Deposits taken (押桶) count plus, refunds (退桶, 退户) minus; before the period and in it.
    const Sql head(
        QStringLiteral("SELECT DH, JYLX, SUM(SL), SUM(SS) FROM QRNLDZL WHERE DJLX IN ('X', 'Y')"
                       " AND JYLX IN ('押桶', '退桶', '退户') AND "));
    // Both queries share head and tail and differ only in the date condition. They use no table
    // alias, so that condition names JYDATA without a prefix.
    const Sql tail(QStringLiteral(" GROUP BY DH, JYLX"));
    Sql before(QStringLiteral("JYDATA < "));
    before.bind(p.from);
    db::ResultSet open, in;
    if (!run.select(head + before + tail, &open) ||
        !run.select(head + Sql().days(QStringLiteral("JYDATA"), p.from, p.to) + tail, &in))
        return run.finish();
    QHash<QString, Row> f;
    // Without back columns, refunds are subtracted from the main ones; with them, refunds are
    // stored as positive figures of their own. The sign depends on backQty alone, so the two back
    // names must be given together or both be null.
    auto collect = [&f](const db::ResultSet& rs, const char* qty, const char* amount, const char* backQty,
                        const char* backAmount) {
        for (const auto& r : rs.rows) {
            Row& u = f[text(r[0])];
            const bool taken = text(r[1]) == QStringLiteral("押桶");
            const double sign = taken || backQty ? 1 : -1;
            u.add(QLatin1String(taken || !backQty ? qty : backQty), sign * num(r[2]));
            u.add(QLatin1String(taken || !backAmount ? amount : backAmount), sign * num(r[3]));
        }
    };
    // Nets the opening balance into one pair: 10 taken and 3 returned give SYCSL 7. The call for
    // the period keeps both sides: 5 taken and 2 returned give BYSSL 5 and BYTSL 2, and YMCSL
    // becomes 7 + 5 - 2 = 10.
    collect(open, "SYCSL", "SYCJE", nullptr, nullptr);
    collect(in, "BYSSL", "BYSJE", "BYTSL", "BYTJE");

    QVector<Row> rows;
    for (const Unit& unit : units) {
        Row row = unitRow(p, unit);
        const Row& u = f[unit.dh];
        for (const char* c : {"SYCSL", "BYSSL", "BYTSL"})
            row.set(QLatin1String(c), whole(u.num(QLatin1String(c))));
        for (const char* c : {"SYCJE", "BYSJE", "BYTJE"})
            row.set(QLatin1String(c), cents(u.num(QLatin1String(c))));
        row.set(QStringLiteral("YMCSL"), row.num(QStringLiteral("SYCSL")) + row.num(QStringLiteral("BYSSL")) -
                                             row.num(QStringLiteral("BYTSL")));
        // Rounded again although its parts already are, because adding decimal fractions as
        // doubles can leave a tiny remainder.
        row.set(QStringLiteral("YMCJE"),
                cents(row.num(QStringLiteral("SYCJE")) + row.num(QStringLiteral("BYSJE")) -
                      row.num(QStringLiteral("BYTJE"))));
        rows.append(row);
    }
    run.insertAll(QStringLiteral("BB_YJHZTJB"), rows);
    return run.finish();
}

}  // namespace qrn::server
