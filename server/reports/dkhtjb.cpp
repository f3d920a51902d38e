// Big customers (BB_DKHTJB, "bb_dkhtjb"): per card number the deliveries and prepaid units of
// each calendar month of the period and their monthly averages; cards averaging below 50 in
// both are left out. The key is the two months.
#include <QMap>
#include <cmath>

#include "reportframe.h"

namespace qrn::server {

namespace {

constexpr double kBigCustomer = 50;

using Months = QMap<QString, QMap<int, double>>;  // card -> month 1..12 -> quantity

bool readMonths(ReportRun& run, const ReportArgs& a, const Period& p, const QString& kind, Months* out) {
    Sql q(QStringLiteral("SELECT L.GLHH, L.JYDATA, SUM(L.SL) FROM QRNLDZL L WHERE L.DH = "));
    q.bind(a.dh) << QStringLiteral(" AND L.JYLX = ");
    q.bind(kind) << QStringLiteral(" AND ");
    q.days(QStringLiteral("L.JYDATA"), p.from, p.to) << QStringLiteral(" GROUP BY L.GLHH, L.JYDATA");
    db::ResultSet rs;
    if (!run.select(q, &rs)) return false;
    for (const auto& r : rs.rows) (*out)[text(r[0])][dateOf(r[1]).month()] += num(r[2]);
    return true;
}

// Sum of the twelve months (each a whole number) over the number of months, halves away from zero.
double average(Row& row, const QString& prefix, const QMap<int, double>& months, int count) {
    double sum = 0;
    for (int m = 1; m <= 12; ++m) {
        const double v = whole(months.value(m));
        row.set(prefix + QString::number(m), v);
        sum += v;
    }
    return std::round(sum / count);
}

}  // namespace

QString gendkhtjb(Session& s, const ReportArgs& a) {
    ReportRun run(s);
    Period p;
    if (!run.readPeriod(a, &p)) return run.finish();
    // The twelve month columns hold calendar months: a period must cover 1 to 12 of them.
    const int months = (p.to.year() - p.from.year()) * 12 + p.to.month() - p.from.month() + 1;
    if (months < 1 || months > 12) {
        run.fail(QStringLiteral("大客户统计报表的起止月份必须在12个月以内,且开始日期不能晚于结束日期..."));
        return run.finish();
    }
    const QString key = p.fromText.left(6) + p.toText.left(6);
    Months deliveries, prepaid;
    if (!run.removeRows(QStringLiteral("BB_DKHTJB"), {{"DATABB", key}, {"DH", a.dh}}) ||
        !readMonths(run, a, p, QStringLiteral("送货"), &deliveries) ||
        !readMonths(run, a, p, QStringLiteral("预收"), &prepaid))
        return run.finish();

    Sql c(QStringLiteral("SELECT Y.GLHH, Y.HH, Y.DZ, Y.KHLX, Y.MC, Y.DHHM FROM QRNYHZL Y WHERE Y.DH = "));
    c.bind(a.dh) << QStringLiteral(" ORDER BY Y.XH");
    db::ResultSet customers;
    if (!run.select(c, &customers)) return run.finish();
    QHash<QString, int> byCard;
    for (int i = 0; i < customers.rows.size(); ++i)
        if (!byCard.contains(text(customers.rows[i][0]))) byCard.insert(text(customers.rows[i][0]), i);

    // Cards in the order of their deliveries, then the cards that only prepaid.
    QStringList cards = deliveries.keys();
    for (const QString& card : prepaid.keys())
        if (!deliveries.contains(card)) cards.append(card);
    QVector<Row> rows;
    for (const QString& card : cards) {
        const int ci = byCard.value(card, -1);
        if (ci < 0) continue;  // no customer of the unit holds the card
        const auto& y = customers.rows[ci];
        Row row;
        row.set(QStringLiteral("DATABB"), key);
        row.set(QStringLiteral("DH"), a.dh);
        row.set(QStringLiteral("HH"), num(y[1]));
        row.set(QStringLiteral("GLHH"), text(y[0]));
        row.set(QStringLiteral("DZ"), text(y[2]));
        row.set(QStringLiteral("KHLX"), text(y[3]));
        row.set(QStringLiteral("MC"), text(y[4]));
        row.set(QStringLiteral("DHHM"), text(y[5]));
        const double sks = average(row, QStringLiteral("X_SKS"), deliveries.value(card), months);
        const double mks = average(row, QStringLiteral("X_MKS"), prepaid.value(card), months);
        if (sks < kBigCustomer && mks < kBigCustomer) continue;
        row.set(QStringLiteral("X_SKS"), sks);
        row.set(QStringLiteral("X_MKS"), mks);
        rows.append(row);
    }
    run.insertAll(QStringLiteral("BB_DKHTJB"), rows);
    return run.finish();
}

}  // namespace qrn::server
