// Income by day (BB_YYSRRBB, "bb_yysrrbb"): per day of the period the money received by way of
// payment, the outgoings, the day's cash result and the running cash balance.
#include <QMap>

#include "reportframe.h"

namespace qrn::server {

namespace {

const QStringList kSales = {
    QStringLiteral("卖桶"), QStringLiteral("送货"), QStringLiteral("收票"), QStringLiteral("销售"),
    QStringLiteral("月结"), QStringLiteral("预收"), QStringLiteral("换芯"), QStringLiteral("收款"),
    QStringLiteral("售票"), QStringLiteral("批发"), QStringLiteral("分销"), QStringLiteral("洗机"),
    QStringLiteral("修机"), QStringLiteral("赠送"), QStringLiteral("补水"), QStringLiteral("安装")};
// Derived from kSales when the program starts, so it must stay below it: constants of one source
// file are initialised in the order they are written.
const QStringList kSalesNoTickets = [] {
    QStringList l = kSales;
    l.removeAll(QStringLiteral("售票"));
    return l;
}();
const QStringList kDeposits = {QStringLiteral("押桶"), QStringLiteral("押机")};
const QStringList kCash = {QStringLiteral("现金"), QStringLiteral("收款")};
const QStringList kBank = {QStringLiteral("支票"), QStringLiteral("转帐")};
const QStringList kCredit = {QStringLiteral("月结"), QStringLiteral("欠款")};

// A column and the lines whose money SS it sums; an empty payment list takes every way.
struct Column {
    // Serves both as the key of the day's sums and as the column name in the report table, so it
    // must match the table.
    const char* name;
    QStringList kinds;
    QStringList payments;
};

const QStringList kPurchases = {QStringLiteral("购入")};
const QStringList kExpenses = {QStringLiteral("费用"), QStringLiteral("水电"), QStringLiteral("电话"),
                               QStringLiteral("租金"), QStringLiteral("工资"), QStringLiteral("交通"),
                               QStringLiteral("借支")};
const QStringList kRefunds = {QStringLiteral("退桶"), QStringLiteral("退户")};
const QStringList kBanked = {QStringLiteral("存行")};
const QStringList kHandedIn = {QStringLiteral("交现")};

// The kinds of the different groups do not overlap, nor do the payment lists within a group, so an
// amount enters at most one column. A pair that matches no entry, such as 售票 paid by 支票, is left
// out of the report. The lists are copied here and must be defined above.
const Column kColumns[] = {
    {"SR1", kSales, kCash},       {"SR2", kSalesNoTickets, kBank}, {"SR3", kSalesNoTickets, kCredit},
    {"SR1_YJ", kDeposits, kCash}, {"SR2_YJ", kDeposits, kBank},    {"SR3_YJ", kDeposits, kCredit},
    {"CBJE", kPurchases, {}},     {"ZC1", kExpenses, {}},          {"TTJE", kRefunds, {}},
    {"YHJE", kBanked, {}},        {"TXJE", kHandedIn, {}},
};

}  // namespace

QString genyysrrbb(Session& s, const ReportArgs& a) {
    ReportRun run(s);
    Period p;
    if (!run.readPeriod(a, &p)) return run.finish();
    if (!run.removeRows(QStringLiteral("BB_YYSRRBB"), {{"DATABB", p.key()}, {"DH", a.dh}}))
        return run.finish();

    // The database adds up per day, kind and way of payment; the sorting into columns is done
    // below from kColumns.
    Sql q(QStringLiteral("SELECT L.JYDATA, L.JYLX, L.FKFS, SUM(L.SS) FROM QRNLDZL L WHERE L.DH = "));
    q.bind(a.dh) << QStringLiteral(" AND ");
    q.days(QStringLiteral("L.JYDATA"), p.from, p.to) << QStringLiteral(" GROUP BY L.JYDATA, L.JYLX, L.FKFS");
    db::ResultSet rs;
    if (!run.select(q, &rs)) return run.finish();
    // Money by day, then by column name. An entry starts at 0 the first time something is added to
    // it.
    QMap<QDate, QHash<QString, double>> sums;
    for (const auto& r : rs.rows) {
        const QString jylx = r[1].toString(), fkfs = r[2].toString();
        for (const Column& c : kColumns)
            if (c.kinds.contains(jylx) && (c.payments.isEmpty() || c.payments.contains(fkfs)))
                sums[dateOf(r[0])][QLatin1String(c.name)] += num(r[3]);
    }

    QVector<Row> rows;
    double balance = 0;
    // Every day that the period yields gets a row, even without lines, and the balance is carried
    // through it. The days must come in calendar order for that.
    for (const QDate& day : p.days()) {
        Row row;
        row.set(QStringLiteral("DATABB"), p.key());
        row.set(QStringLiteral("DH"), a.dh);
        row.set(QStringLiteral("JYDATA"), dayText(day));
        row.set(QStringLiteral("ZSR"), 0);
        // kColumns fills only some of the numbered columns, so all start at 0. This has to come
        // before the loop over kColumns, which would otherwise be overwritten.
        row.zeros(QStringLiteral("SR"), 10);
        for (int n = 1; n <= 10; ++n) row.set(QStringLiteral("SR%1_YJ").arg(n), 0);
        row.set(QStringLiteral("ZZC"), 0);
        row.zeros(QStringLiteral("ZC"), 10);
        // For a day without lines value() gives an empty hash, and each column then reads as 0.
        const QHash<QString, double> day0 = sums.value(day);
        for (const Column& c : kColumns)
            row.set(QLatin1String(c.name), cents(day0.value(QLatin1String(c.name))));
        double deposits = 0;
        for (int n = 1; n <= 10; ++n) deposits += row.num(QStringLiteral("SR%1_YJ").arg(n));
        const auto v = [&](const char* c) { return row.num(QLatin1String(c)); };
        // Total income counts every way of payment, deposits included: SR1 500, SR2 200 and SR1_YJ
        // 50 give 750.
        row.set(QStringLiteral("ZSR"), cents(row.sum(QStringLiteral("SR"), 10) + deposits));
        // Refunds count as outgoings here, while purchases (CBJE) and the cash banked or handed in
        // do not.
        row.set(QStringLiteral("ZZC"), cents(row.sum(QStringLiteral("ZC"), 10) + v("TTJE")));
        // Only cash moves this figure, so the bank and credit columns are absent. SR1 500 + SR1_YJ
        // 50 - ZC1 80 - TTJE 20 - YHJE 300 - TXJE 0 gives 150.
        const double wcje = cents(v("SR1") + v("SR1_YJ") - v("ZC1") - v("TTJE") - v("YHJE") - v("TXJE"));
        // The balance starts at 0 with the period, not from earlier days: results of 150 and -40
        // give 150 and then 110.
        balance = cents(balance + wcje);
        row.set(QStringLiteral("WCJE"), wcje);
        row.set(QStringLiteral("CZYE"), balance);
        rows.append(row);
    }
    run.insertAll(QStringLiteral("BB_YYSRRBB"), rows);
    return run.finish();
}

}  // namespace qrn::server
