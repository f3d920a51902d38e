// Customer sales by kind (BB_YHXSHZ, "bb_yhxshz"): for each customer of the unit's lines in the
// period a heading row and one row per product with whole-number counters by kind. The table
// holds only the last run of each unit.
#include <QMap>

#include "reportframe.h"

namespace qrn::server {

namespace {

struct Counter {
    const char* column;
    QStringList kinds;
};

const Counter kCounters[] = {
    {"X_MKS", {QStringLiteral("预收"), QStringLiteral("售票")}},
    {"X_ZKS", {QStringLiteral("预赠"), QStringLiteral("送票")}},
    {"X_SKS", {QStringLiteral("送货"), QStringLiteral("收票")}},
    {"X_XSS",
     {QStringLiteral("调出"), QStringLiteral("销售"), QStringLiteral("补水"), QStringLiteral("月结"),
      QStringLiteral("自用"), QStringLiteral("促销"), QStringLiteral("赠送"), QStringLiteral("批发"),
      QStringLiteral("分销"), QStringLiteral("代送")}},
    {"X_JTS", {QStringLiteral("借桶")}},
    {"X_HTS", {QStringLiteral("还桶")}},
    {"X_YTS", {QStringLiteral("押桶")}},
    {"X_TTS", {QStringLiteral("退桶")}},
};

void zeroCounters(Row& row) {
    for (const Counter& c : kCounters) row.set(QLatin1String(c.column), 0);
}

const char* counterOf(const QString& jylx) {
    for (const Counter& c : kCounters)
        if (c.kinds.contains(jylx)) return c.column;
    return nullptr;
}

}  // namespace

QString genyhxshz(Session& s, const ReportArgs& a) {
    ReportRun run(s);
    Period p;
    if (!run.readPeriod(a, &p)) return run.finish();
    if (!run.removeRows(QStringLiteral("BB_YHXSHZ"), {{"DH", a.dh}})) return run.finish();

    Sql period(QStringLiteral(" FROM QRNLDZL L WHERE L.DH = "));
    period.bind(a.dh) << QStringLiteral(" AND ");
    period.days(QStringLiteral("L.JYDATA"), p.from, p.to);
    db::ResultSet customers, sums;
    Sql c(QStringLiteral("SELECT Y.HH, Y.GLHH, Y.DZ, Y.KHLX, Y.MC, Y.DHHM FROM QRNYHZL Y WHERE Y.DH = "));
    c.bind(a.dh) << QStringLiteral(" AND Y.HH IN (SELECT L.HH");
    c = c + period;
    c << QStringLiteral(") ORDER BY Y.HH, Y.XH");
    Sql q = Sql(QStringLiteral("SELECT L.HH, L.SPCODE, L.JYLX, SUM(L.SL), MAX(L.SPNAME)")) + period;
    q << QStringLiteral(" GROUP BY L.HH, L.SPCODE, L.JYLX ORDER BY L.HH, L.SPCODE");
    if (!run.select(c, &customers) || !run.select(q, &sums)) return run.finish();

    // Product rows by customer and product code.
    QMap<double, QMap<QString, Row>> products;
    for (const auto& r : sums.rows) {
        Row& row = products[num(r[0])][text(r[1])];
        if (row.columns().isEmpty()) {
            // The heading's columns, empty: one column list for every row, so that the rows go in
            // large statements (an empty column is what an unnamed one holds).
            row.set(QStringLiteral("DH"), a.dh);
            row.set(QStringLiteral("HH"), num(r[0]));
            for (const char* c : {"GLHH", "DZ", "KHLX", "MC"}) row.set(QLatin1String(c), QVariant());
            row.set(QStringLiteral("DHHM"), QString());
            zeroCounters(row);
        }
        if (text(r[4]) > row.value(QStringLiteral("DHHM")).toString())
            row.set(QStringLiteral("DHHM"), text(r[4]));
        if (const char* col = counterOf(r[2].toString())) row.add(QLatin1String(col), whole(num(r[3])));
    }

    QVector<Row> rows;
    double previous = -1;
    for (const auto& y : customers.rows) {
        const double hh = num(y[0]);
        if (hh == previous) continue;
        previous = hh;
        Row head;
        head.set(QStringLiteral("DH"), a.dh);
        head.set(QStringLiteral("HH"), hh);
        head.set(QStringLiteral("GLHH"), text(y[1]));
        head.set(QStringLiteral("DZ"), text(y[2]));
        head.set(QStringLiteral("KHLX"), text(y[3]));
        head.set(QStringLiteral("MC"), text(y[4]));
        head.set(QStringLiteral("DHHM"), text(y[5]));
        zeroCounters(head);
        rows.append(head);
        rows += products.value(hh).values().toVector();
    }
    run.insertAll(QStringLiteral("BB_YHXSHZ"), rows);
    return run.finish();
}

}  // namespace qrn::server
