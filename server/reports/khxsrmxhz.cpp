// Customer daily sales (BB_KHXSRMXHZ, "bb_khxsrmxhz"): one month of a unit, per customer and
// product (or per customer with bz "汇总"), the quantity of each day of the month.
#include <QMap>

#include "reportframe.h"

namespace qrn::server {

namespace {

// Each row carries all 31 day columns whatever the month; in a 30-day month DAY31 is simply 0.
constexpr int kDays = 31;

// Key of one output row in perDay. The quantities are stored and looked up through this one
// function, so both sides format the customer number alike: customer 1024 with product "A1" gives
// "1024", a tab, "A1".
QString groupKey(const QVariant& hh, const QString& spcode) {
    return QString::number(num(hh), 'f', 0) + QLatin1Char('\t') + spcode;
}

}  // namespace

QString genkhxsrmxhz(Session& s, const ReportArgs& a) {
    ReportRun run(s);
    Period p;
    if (!run.readPeriod(a, &p)) return run.finish();
    // Day n of the month is one column: two months would fall on the same columns.
    if (p.fromText.left(6) != p.toText.left(6)) {
        run.fail(QStringLiteral("客户销售日汇总表只能按一个月生成,开始和结束日期必须在同一个月..."));
        return run.finish();
    }
    const bool total = a.bz == QStringLiteral("汇总");
    // Rows of an earlier run for the same period and unit go first, in the same transaction as the
    // inserts, so a failed run leaves them in place.
    if (!run.removeRows(QStringLiteral("BB_KHXSRMXHZ"), {{"DATABB", p.key()}, {"DH", a.dh}}))
        return run.finish();

    // This fragment carries its bound values with it, so appending it to the three statements
    // below keeps placeholders and values in the same order.
    Sql period(QStringLiteral(" FROM QRNLDZL L WHERE L.DH = "));
    period.bind(a.dh) << QStringLiteral(" AND ");
    period.days(QStringLiteral("L.JYDATA"), p.from, p.to);
    // The two empty columns of the total keep the positions that gr[1] and gr[2] are read from.
    Sql g = Sql(total ? QStringLiteral("SELECT L.HH, '', ''")
                      : QStringLiteral("SELECT L.HH, L.SPCODE, MAX(L.SPNAME)")) +
            period;
    g << (total ? QStringLiteral(" GROUP BY L.HH ORDER BY L.HH")
                : QStringLiteral(" GROUP BY L.HH, L.SPCODE ORDER BY L.HH, L.SPCODE"));
    Sql c(QStringLiteral("SELECT Y.HH, Y.DY, Y.GLHH, Y.DZ, Y.MC FROM QRNYHZL Y WHERE Y.DH = "));
    c.bind(a.dh) << QStringLiteral(" AND Y.HH IN (SELECT L.HH");
    c = c + period;
    c << QStringLiteral(") ORDER BY Y.XH");
    // Goods out of class B of the barrelled-water products, per day.
    Sql d(QStringLiteral("SELECT L.HH, L.SPCODE, L.JYDATA, SUM(L.SL)"));
    d = d + period;
    d << QStringLiteral(" AND L.DJLX = 'B' AND L.JYLX IN ");
    d.in({QStringLiteral("出仓"), QStringLiteral("赠送"), QStringLiteral("送货")});
    d << QStringLiteral(
        " AND L.SPCODE IN (SELECT M.SPCODE FROM QRNWZZDMODEL M WHERE M.BBCOL9 > 0)"
        " GROUP BY L.HH, L.SPCODE, L.JYDATA");
    db::ResultSet groups, customers, days;
    if (!run.select(g, &groups) || !run.select(c, &customers) || !run.select(d, &days)) return run.finish();

    // A customer number can occur in several rows; the first one by XH counts.
    QHash<double, int> customer;
    for (int i = 0; i < customers.rows.size(); ++i)
        if (!customer.contains(num(customers.rows[i][0]))) customer.insert(num(customers.rows[i][0]), i);
    QHash<QString, QMap<int, double>> perDay;
    // For the total the product part of the key is empty, as in the groups, so a customer's
    // products add up under one day.
    for (const auto& r : days.rows)
        perDay[groupKey(r[0], total ? QString() : text(r[1]))][dateOf(r[2]).day()] += num(r[3]);

    QStringList dayColumns;
    for (int n = 1; n <= kDays; ++n) dayColumns.append(QStringLiteral("DAY%1").arg(n));
    QVector<Row> rows;
    double previous = -1;
    for (const auto& gr : groups.rows) {
        const double hh = num(gr[0]);
        // A customer without a row in QRNYHZL gets -1 here, and its text fields stay empty.
        const int ci = customer.value(hh, -1);
        const auto field = [&](int i) { return ci < 0 ? QString() : text(customers.rows[ci][i]); };
        Row row;
        row.set(QStringLiteral("DATABB"), p.key());
        row.set(QStringLiteral("DY"), field(1));
        row.set(QStringLiteral("DH"), a.dh);
        row.set(QStringLiteral("HH"), hh);
        row.set(QStringLiteral("GLHH"), field(2));
        // Name and address only on a customer's first row.
        row.set(QStringLiteral("DZ"), hh == previous ? QString() : field(3));
        row.set(QStringLiteral("MC"), hh == previous ? QString() : field(4));
        row.set(QStringLiteral("KHLX"), text(gr[1]));
        row.set(QStringLiteral("DHHM"), text(gr[2]));
        previous = hh;
        const QMap<int, double> q = perDay.value(groupKey(gr[0], text(gr[1])));
        double hj = 0;
        for (int n = 1; n <= kDays; ++n) {
            // Each day is rounded before it is added, so HJ equals the sum of the columns shown:
            // two days of 1.4 give 1 + 1 = 2, not 3.
            const double v = whole(q.value(n));
            row.set(dayColumns[n - 1], v);
            hj += v;
        }
        row.set(QStringLiteral("HJ"), hj);
        rows.append(row);
    }
    run.insertAll(QStringLiteral("BB_KHXSRMXHZ"), rows);
    return run.finish();
}

}  // namespace qrn::server
