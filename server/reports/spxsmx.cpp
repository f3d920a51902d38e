// Daily product sales (BB_SPXSMX): six reports of a unit, told apart by BBDM, with quantities,
// amounts and gifts per day (per month in "bb_khdyxsbhz") in numbered columns that are product
// slots (BBCOL1) or the column numbers BH of the customers' type or area.
#include <QMap>
#include <climits>

#include "reportframe.h"

namespace qrn::server {

namespace {

const QString kTable = QStringLiteral("BB_SPXSMX");
constexpr int kSlots = 20;

enum class Columns { Product, CustomerType, Area };

// Lines of one class with one of the kinds.
struct Lines {
    const char* djlx;
    QStringList kinds;
};

struct Report {
    const char* code;
    Columns columns;
    Lines counted;  // SL and JE
    Lines gifts;    // ZS
    bool perMonth;
};

const Lines kShopGifts = {"X", {QStringLiteral("赠送")}};
const Lines kWorksGifts = {"B", {QStringLiteral("赠送")}};
const Lines kWorksOut = {"B", {QStringLiteral("出仓"), QStringLiteral("补水")}};

const Report kReports[] = {
    {"bb_spxsmx",
     Columns::Product,
     {"X",
      {QStringLiteral("收票"), QStringLiteral("月结"), QStringLiteral("销售"), QStringLiteral("送货"),
       QStringLiteral("报废"), QStringLiteral("自用"), QStringLiteral("补水")}},
     kShopGifts,
     false},
    {"bbgc_spxsmx",
     Columns::Product,
     {"B",
      {QStringLiteral("出仓"), QStringLiteral("调出"), QStringLiteral("退料"), QStringLiteral("报废"),
       QStringLiteral("补水"), QStringLiteral("自用")}},
     kWorksGifts,
     false},
    {"bb_spjcmx", Columns::Product, {"X", {QStringLiteral("售票")}}, {"X", {QStringLiteral("收票")}}, false},
    {"bb_khflxsb",
     Columns::CustomerType,
     {"X", {QStringLiteral("销售"), QStringLiteral("赠送")}},
     kShopGifts,
     false},
    {"bb_khdyxsb",
     Columns::Area,
     {"X", {QStringLiteral("月结"), QStringLiteral("销售"), QStringLiteral("送货"), QStringLiteral("收票")}},
     kShopGifts,
     false},
    {"bb_khdyxsbhz", Columns::Area, kWorksOut, kWorksGifts, true},
};

// Sums of one numbered column.
struct Sums {
    double sl = 0, je = 0;
};
// Row label ("yyyymmdd" or "yyyymm") -> column -> sums.
using Table = QMap<QString, QMap<int, Sums>>;

QString labelOf(const QDate& d, bool perMonth) {
    return perMonth ? d.toString(QStringLiteral("yyyyMM")) : dayText(d);
}

// Groups the unit's lines of the days from..to by row label and numbered column.
bool readColumns(ReportRun& run, const Report& r, const QString& dh, const Lines& lines, const QDate& from,
                 const QDate& to, Table* out) {
    Sql f(QStringLiteral(" L.DH = "));
    f.bind(dh) << QStringLiteral(" AND L.DJLX = ");
    f.bind(QLatin1String(lines.djlx)) << QStringLiteral(" AND L.JYLX IN ");
    f.in(lines.kinds) << QStringLiteral(" AND ");
    f.days(QStringLiteral("L.JYDATA"), from, to);
    Sql q;
    if (r.columns == Columns::Product) {
        q = Sql(QStringLiteral(
                "SELECT L.JYDATA, M.BBCOL1, SUM(L.SL), SUM(L.JE) FROM QRNLDZL L, QRNWZZDMODEL M"
                " WHERE M.SPCODE = L.SPCODE AND M.BBCOL1 > 0 AND")) +
            f + Sql(QStringLiteral(" GROUP BY L.JYDATA, M.BBCOL1"));
    } else {
        // The unit's lines of the days are read first, on their own: PostgreSQL, which estimates
        // the customers of a type or area at a few dozen, otherwise reads every line of each
        // customer by HH. Only the codes of the category the report means, so a line counts in
        // one column.
        q = Sql(QStringLiteral(
                "WITH D AS MATERIALIZED (SELECT L.JYDATA, L.HH, L.DH, L.SL, L.JE FROM QRNLDZL L"
                " WHERE")) +
            f +
            Sql(QStringLiteral(") SELECT D.JYDATA, B.BH, SUM(D.SL), SUM(D.JE) FROM D CROSS JOIN QRNYHZL Y"
                               " CROSS JOIN QRNBZDM B WHERE Y.HH = D.HH AND Y.DH = D.DH AND B.BH > 0 AND ") +
                (r.columns == Columns::CustomerType ? QStringLiteral("B.SM = Y.KHLX AND B.BM = 'KHLX'")
                                                    : QStringLiteral("B.SM = Y.DY AND B.BM = 'DY'")) +
                QStringLiteral(" GROUP BY D.JYDATA, B.BH"));
    }
    db::ResultSet rs;
    if (!run.select(q, &rs)) return false;
    for (const auto& row : rs.rows) {
        // A code number above 20 counts in the last column.
        int n = r.columns == Columns::Product ? slotOf(row[1]) : qMin(slotOf(row[1], INT_MAX), kSlots);
        if (n == 0) continue;
        Sums& s = (*out)[labelOf(dateOf(row[0]), r.perMonth)][n];
        s.sl += num(row[2]);
        s.je += num(row[3]);
    }
    return true;
}

// The months of the unit's lines in the period.
bool readMonths(ReportRun& run, const QString& dh, const Period& p, QList<QDate>* out) {
    Sql q(QStringLiteral("SELECT DISTINCT L.JYDATA FROM QRNLDZL L WHERE L.DH = "));
    q.bind(dh) << QStringLiteral(" AND ");
    db::ResultSet rs;
    if (!run.select(q.days(QStringLiteral("L.JYDATA"), p.from, p.to), &rs)) return false;
    QMap<QString, QDate> months;
    for (const auto& r : rs.rows) {
        const QDate d = dateOf(r[0]);
        if (d.isValid()) months.insert(labelOf(d, true), QDate(d.year(), d.month(), 1));
    }
    *out = months.values();
    return true;
}

Row reportRow(const ReportArgs& a, const Period& p, const QString& label, const QMap<int, Sums>& counted,
              const QMap<int, Sums>& gifts) {
    Row row;
    row.set(QStringLiteral("DATABB"), p.key());
    row.set(QStringLiteral("DH"), a.dh);
    row.set(QStringLiteral("JYDATA"), label);
    row.set(QStringLiteral("BBDM"), a.bbdm);
    row.zeros(QStringLiteral("SL"), kSlots);
    row.zeros(QStringLiteral("JE"), kSlots);
    row.zeros(QStringLiteral("ZS"), kSlots);
    for (auto it = counted.begin(); it != counted.end(); ++it) {
        row.set(QStringLiteral("SL%1").arg(it.key()), whole(it->sl));
        row.set(QStringLiteral("JE%1").arg(it.key()), cents(it->je));
    }
    for (auto it = gifts.begin(); it != gifts.end(); ++it)
        row.set(QStringLiteral("ZS%1").arg(it.key()), whole(it->sl));
    row.set(QStringLiteral("SLHJ"), row.sum(QStringLiteral("SL"), kSlots));
    row.set(QStringLiteral("JEHJ"), cents(row.sum(QStringLiteral("JE"), kSlots)));
    row.set(QStringLiteral("ZSHJ"), row.sum(QStringLiteral("ZS"), kSlots));
    return row;
}

}  // namespace

QString genspxsmx(Session& s, const ReportArgs& a) {
    ReportRun run(s);
    Period p;
    if (!run.readPeriod(a, &p)) return run.finish();
    const Report* r = nullptr;
    for (const Report& k : kReports)
        if (a.bbdm == QLatin1String(k.code)) r = &k;
    if (!r) {
        run.fail(QStringLiteral("报表代码错误:") + a.bbdm);
        return run.finish();
    }
    // The area report of a works unit counts its finished goods (class B).
    const bool works = a.dh.startsWith(QLatin1Char('@'));
    const bool worksArea = works && a.bbdm == QLatin1String("bb_khdyxsb");
    const Lines& counted = worksArea ? kWorksOut : r->counted;
    const Lines& gifts = worksArea ? kWorksGifts : r->gifts;

    if (!run.removeRows(kTable, {{"DATABB", p.key()}, {"DH", a.dh}, {"BBDM", a.bbdm}})) return run.finish();

    // Day rows cover the period; month rows the whole calendar months that hold lines.
    QStringList labels;
    QDate from = p.from, to = p.to;
    if (r->perMonth) {
        QList<QDate> months;
        if (!readMonths(run, a.dh, p, &months)) return run.finish();
        for (const QDate& m : months) labels.append(labelOf(m, true));
        if (!months.isEmpty()) {
            from = months.first();
            to = months.last().addMonths(1).addDays(-1);
        }
    } else {
        for (const QDate& d : p.days()) labels.append(dayText(d));
    }
    Table sums, giftSums;
    if (labels.isEmpty() || !readColumns(run, *r, a.dh, counted, from, to, &sums) ||
        !readColumns(run, *r, a.dh, gifts, from, to, &giftSums))
        return run.finish();
    QVector<Row> rows;
    for (const QString& label : labels)
        rows.append(reportRow(a, p, label, sums.value(label), giftSums.value(label)));
    run.insertAll(kTable, rows);
    return run.finish();
}

}  // namespace qrn::server
