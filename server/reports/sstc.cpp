// Deliverer commission reports (BB_SSTC): per day, what one deliverer delivered and earned,
// by product slot (rows "mx") or by customer type (rows "lx").
#include <QMap>
#include <iterator>

#include "reportframe.h"

namespace qrn::server {

namespace {

const QString kTable = QStringLiteral("BB_SSTC");
constexpr int kSlots = 20;

const QStringList kServices = {QStringLiteral("洗机"), QStringLiteral("修机"), QStringLiteral("消毒")};

// Sums of one numbered column of one day.
struct SlotSum {
    double sl = 0;
    double tc = 0;
    QString spcode;
};
using DaySlots = QMap<QDate, QMap<int, SlotSum>>;

// Adds one result row into the sums of its day and slot. Slots that name no column (outside
// 1..20) are left out; day totals use slot 0.
void addSum(DaySlots& out, const QVariant& day, const QVariant& slot, double sl, double tc,
            const QString& spcode = QString()) {
    const int n = static_cast<int>(num(slot));
    if (n != 0 && slotOf(slot) == 0) return;
    SlotSum& s = out[dateOf(day)][n];
    s.sl += sl;
    s.tc += tc;
    if (spcode > s.spcode) s.spcode = spcode;
}

// The lines of the shop, the deliverer and the period with one of kinds.
Sql lineFilter(const ReportArgs& a, const Period& p, const QStringList& kinds) {
    Sql q(QStringLiteral(" L.DH = "));
    q.bind(a.dh) << QStringLiteral(" AND L.SSY = ");
    q.bind(a.bz) << QStringLiteral(" AND L.JYLX IN ");
    q.in(kinds) << QStringLiteral(" AND ");
    return q.days(QStringLiteral("L.JYDATA"), p.from, p.to);
}

// XJSL and XJTC of a day: the dispenser services, quantity whole, commission in cents.
void writeServices(Row& row, const DaySlots& services, const QDate& day) {
    const SlotSum s = services.value(day).value(0);
    row.set(QStringLiteral("XJSL"), whole(s.sl));
    row.set(QStringLiteral("XJTC"), cents(s.tc));
}

Row dayRow(const ReportArgs& a, const Period& p, const QDate& day, const QString& mxhz) {
    Row row;
    row.set(QStringLiteral("DATABB"), p.key());
    row.set(QStringLiteral("JYDATA"), dayText(day));
    row.set(QStringLiteral("DH"), a.dh);
    row.set(QStringLiteral("SSY"), a.bz);
    row.set(QStringLiteral("SSYDM"), a.bz);
    row.set(QStringLiteral("ZW"), QStringLiteral("送水员"));
    row.set(QStringLiteral("SHGJ"), QStringLiteral("d"));
    row.set(QStringLiteral("MXHZ"), mxhz);
    for (const char* g : {"SSSL", "SSTC", "HPSL", "HPTC", "DHSL", "SHSL"})
        row.zeros(QLatin1String(g), kSlots);
    for (const char* t : {"HJSSSL", "HJHPSL", "HJSSTC", "HJHPTC", "HJTC"}) row.set(QLatin1String(t), 0);
    return row;
}

void setTotals(Row& row) {
    row.set(QStringLiteral("HJSSSL"), row.sum(QStringLiteral("SSSL"), kSlots));
    row.set(QStringLiteral("HJHPSL"), row.sum(QStringLiteral("HPSL"), kSlots));
    row.set(QStringLiteral("HJSSTC"), cents(row.sum(QStringLiteral("SSTC"), kSlots)));
    row.set(QStringLiteral("HJHPTC"), cents(row.sum(QStringLiteral("HPTC"), kSlots)));
    row.set(QStringLiteral("HJTC"),
            cents(row.num(QStringLiteral("HJSSTC")) + row.num(QStringLiteral("HJHPTC")) +
                  row.num(QStringLiteral("XJTC"))));
}

bool deleteOld(ReportRun& run, const ReportArgs& a, const Period& p, const QString& mxhz) {
    Sql q(QStringLiteral("DELETE FROM BB_SSTC WHERE DATABB = "));
    q.bind(p.key()) << QStringLiteral(" AND DH = ");
    q.bind(a.dh) << QStringLiteral(" AND (SSY = ");
    q.bind(a.bz) << QStringLiteral(" OR SSYDM = ");
    q.bind(a.bz) << QStringLiteral(") AND MXHZ = ");
    q.bind(mxhz);
    return run.exec(q);
}

// One column group of the "mx" rows: quantity into qty<n>, commission into tc<n> (added when
// addTc), highest product code into SPCODE<n>.
struct MxGroup {
    QStringList kinds;
    const char* qty;
    const char* tc;
    bool addTc;
};

const MxGroup kMxGroups[] = {
    {{QStringLiteral("提成"), QStringLiteral("批发"), QStringLiteral("分销"), QStringLiteral("出仓"),
      QStringLiteral("补水"), QStringLiteral("月结"), QStringLiteral("销售"), QStringLiteral("送货"),
      QStringLiteral("赠送"), QStringLiteral("收票")},
     "SSSL",
     "SSTC",
     false},
    {{QStringLiteral("回桶"), QStringLiteral("多回"), QStringLiteral("盈桶")}, "DHSL", "HPTC", true},
    {{QStringLiteral("出仓"), QStringLiteral("批发"), QStringLiteral("分销"), QStringLiteral("少回"),
      QStringLiteral("亏桶")},
     "SHSL",
     "HPTC",
     true},
};

const QStringList kLxKinds = {QStringLiteral("批发"), QStringLiteral("分销"), QStringLiteral("出仓"),
                              QStringLiteral("补水"), QStringLiteral("月结"), QStringLiteral("销售"),
                              QStringLiteral("送货"), QStringLiteral("赠送"), QStringLiteral("收票")};

// One column group of the "lx" rows: barrelled water, then bottled water.
struct LxGroup {
    const char* qty;
    const char* tc;
};

const LxGroup kLxGroups[] = {{"SSSL", "SSTC"}, {"HPSL", "HPTC"}};

}  // namespace

QString gensstc(Session& s, const ReportArgs& a) {
    ReportRun run(s);
    Period p;
    if (!run.readPeriod(a, &p) || !deleteOld(run, a, p, QStringLiteral("mx"))) return run.finish();

    // One read of the lines of every group, by day, slot and kind; a kind may feed two groups.
    QStringList kinds;
    for (const MxGroup& g : kMxGroups)
        for (const QString& k : g.kinds)
            if (!kinds.contains(k)) kinds.append(k);
    Sql q(
        QStringLiteral("SELECT L.JYDATA, M.BBCOL2, L.JYLX, SUM(L.SL), SUM(L.TC), MAX(M.SPCODE)"
                       " FROM QRNLDZL L, QRNWZZDMODEL M WHERE L.SPCODE = M.SPCODE AND L.RZBZ = 3"
                       " AND M.BBCOL2 > 0 AND"));
    db::ResultSet rs, sv;
    if (!run.select(q + lineFilter(a, p, kinds) + Sql(QStringLiteral(" GROUP BY L.JYDATA, M.BBCOL2, L.JYLX")),
                    &rs) ||
        !run.select(
            Sql(QStringLiteral("SELECT L.JYDATA, SUM(L.SL), SUM(L.TC) FROM QRNLDZL L WHERE L.RZBZ = 3 AND")) +
                lineFilter(a, p, kServices) + Sql(QStringLiteral(" GROUP BY L.JYDATA")),
            &sv))
        return run.finish();
    QVector<DaySlots> groups(std::size(kMxGroups));
    for (const auto& r : rs.rows)
        for (int g = 0; g < groups.size(); ++g)
            if (kMxGroups[g].kinds.contains(r[2].toString()))
                addSum(groups[g], r[0], r[1], num(r[3]), num(r[4]), text(r[5]));
    DaySlots services;
    for (const auto& r : sv.rows) addSum(services, r[0], 0, num(r[1]), num(r[2]));

    QVector<Row> rows;
    for (const QDate& day : p.days()) {
        Row row = dayRow(a, p, day, QStringLiteral("mx"));
        writeServices(row, services, day);
        for (int g = 0; g < groups.size(); ++g) {
            const MxGroup& mg = kMxGroups[g];
            const auto cols = groups[g].value(day);
            for (auto it = cols.begin(); it != cols.end(); ++it) {
                const QString n = QString::number(it.key());
                const QString tc = QLatin1String(mg.tc) + n;
                row.set(QLatin1String(mg.qty) + n, whole(it->sl));
                row.set(tc, mg.addTc ? cents(row.num(tc) + cents(it->tc)) : cents(it->tc));
                // The highest product code of the column over all its groups.
                const QString sp = QStringLiteral("SPCODE") + n;
                if (it->spcode > row.value(sp).toString()) row.set(sp, it->spcode);
            }
        }
        for (int n = 1; n <= kSlots; ++n) {
            const QString k = QString::number(n);
            row.set(QStringLiteral("HPSL") + k,
                    (row.num(QStringLiteral("SSSL") + k) + row.num(QStringLiteral("DHSL") + k) -
                     row.num(QStringLiteral("SHSL") + k)));
        }
        setTotals(row);
        // Days without deliveries or commission are left out.
        if (row.num(QStringLiteral("HJSSSL")) + row.num(QStringLiteral("HJTC")) == 0) continue;
        rows.append(row);
    }
    run.insertAll(kTable, rows);
    return run.finish();
}

QString gensstclx(Session& s, const ReportArgs& a) {
    ReportRun run(s);
    Period p;
    if (!run.readPeriod(a, &p) || !deleteOld(run, a, p, QStringLiteral("lx"))) return run.finish();

    // Barrelled (codes "1...") and bottled water (codes "2...") by the customer's type, with the
    // type's rates; the types are the codes of category KHLX only, so a line counts in one column.
    // The deliverer's lines are read first, on their own: PostgreSQL, which estimates the unit's
    // customers of a type at a few dozen, otherwise reads every line of each customer by HH.
    Sql q(
        QStringLiteral("WITH D AS MATERIALIZED (SELECT L.JYDATA, L.HH, L.DH, L.SPCODE, L.SL FROM QRNLDZL L"
                       " WHERE (L.SPCODE LIKE '1%' OR L.SPCODE LIKE '2%') AND"));
    // Wholesale commission from the lines, service commission at the rate of the transaction
    // type's code (category JYLX).
    Sql w(
        QStringLiteral("SELECT L.JYDATA, L.JYLX, SUM(L.SL), SUM(L.TC), SUM(COALESCE(B.SSTC, 0) * L.SL)"
                       " FROM QRNLDZL L LEFT JOIN QRNBZDM B ON B.SM = L.JYLX AND B.BM = 'JYLX' WHERE"));
    db::ResultSet rs, ws;
    const Sql types(
        QStringLiteral(") SELECT D.JYDATA, B.BH, SUBSTR(D.SPCODE, 1, 1), SUM(D.SL),"
                       " SUM(CASE WHEN D.SPCODE LIKE '1%' THEN B.SSTC ELSE B.SSTC1 END * D.SL)"
                       " FROM D CROSS JOIN QRNYHZL Y CROSS JOIN QRNBZDM B"
                       " WHERE Y.HH = D.HH AND Y.DH = D.DH AND B.SM = Y.KHLX AND B.BM = 'KHLX' AND B.BH > 0"
                       " GROUP BY D.JYDATA, B.BH, SUBSTR(D.SPCODE, 1, 1)"));
    if (!run.select(q + lineFilter(a, p, kLxKinds) + types, &rs) ||
        !run.select(w + lineFilter(a, p, kServices + QStringList{QStringLiteral("提成")}) +
                        Sql(QStringLiteral(" GROUP BY L.JYDATA, L.JYLX")),
                    &ws))
        return run.finish();
    QVector<DaySlots> groups(std::size(kLxGroups));
    for (const auto& r : rs.rows)
        addSum(groups[r[2].toString() == QLatin1String("1") ? 0 : 1], r[0], r[1], num(r[3]), num(r[4]));
    DaySlots wholesale, services;
    for (const auto& r : ws.rows) {
        if (r[1].toString() == QStringLiteral("提成"))
            addSum(wholesale, r[0], 3, num(r[2]), num(r[3]));
        else
            addSum(services, r[0], 0, num(r[2]), num(r[4]));
    }

    QVector<Row> rows;
    for (const QDate& day : p.days()) {
        Row row = dayRow(a, p, day, QStringLiteral("lx"));
        for (int g = 0; g < groups.size(); ++g) {
            const LxGroup& lg = kLxGroups[g];
            const auto cols = groups[g].value(day);
            for (auto it = cols.begin(); it != cols.end(); ++it) {
                const QString n = QString::number(it.key());
                row.set(QLatin1String(lg.qty) + n, whole(it->sl));
                row.set(QLatin1String(lg.tc) + n, cents(it->tc));
                row.set(QStringLiteral("SPCODE") + n, n);
            }
        }
        // The wholesale commission is added into column 3, beside the customer type of BH 3.
        const SlotSum w = wholesale.value(day).value(3);
        row.set(QStringLiteral("SSSL3"), row.num(QStringLiteral("SSSL3")) + whole(w.sl));
        row.set(QStringLiteral("SSTC3"), cents(row.num(QStringLiteral("SSTC3")) + cents(w.tc)));
        row.set(QStringLiteral("SPCODE3"), QStringLiteral("3"));
        writeServices(row, services, day);
        setTotals(row);
        if (row.num(QStringLiteral("HJTC")) == 0) continue;
        rows.append(row);
    }
    run.insertAll(kTable, rows);
    return run.finish();
}

}  // namespace qrn::server
