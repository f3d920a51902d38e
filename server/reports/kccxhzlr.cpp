// Stock and profit summary of a station (QRNWZZDDATALR, "kccxhzlr"): per product the opening
// and closing stock, goods in and out from the day book, revenue and margin.
#include <algorithm>

#include "profit.h"

namespace qrn::server {

namespace {

// These lists serve as column names for reading QRNWZZDDATA and for writing QRNWZZDDATALR, so a
// name added here must exist in both tables. This one makes up the total J_HJS.
const QStringList kIn = {QStringLiteral("J_GRS"), QStringLiteral("J_DRS"), QStringLiteral("J_BSS"),
                         QStringLiteral("J_ZSS")};
// Makes up X_HJS, and through it the cost X_JE that the margin is measured against.
const QStringList kOut = {QStringLiteral("X_LSS"), QStringLiteral("X_YJS"), QStringLiteral("X_ZSS"),
                          QStringLiteral("X_BSS"), QStringLiteral("X_DCS"), QStringLiteral("X_SPS"),
                          QStringLiteral("X_SKS")};
// Carried into the report as columns of their own but part of neither total.
const QStringList kOther = {QStringLiteral("X_PYS"), QStringLiteral("X_PKS"), QStringLiteral("X_MPS"),
                            QStringLiteral("X_HPS")};

// column of the unit's day-book rows of one day, by product.
bool readDay(ReportRun& run, const QString& dh, const QString& day, const QString& column,
             QHash<QString, QVariant>* out) {
    // A column name cannot be a bound value, so it goes into the statement as text and callers
    // pass a fixed name.
    Sql q(QStringLiteral("SELECT SPCODE, ") + column + QStringLiteral(" FROM QRNWZZDDATA WHERE DH = "));
    q.bind(dh) << QStringLiteral(" AND PCDATA = ");
    db::ResultSet rs;
    if (!run.select(q.bind(day), &rs)) return false;
    // Products without a row that day stay absent from the map, which later tells "no record" from
    // a stock of 0.
    for (const auto& r : rs.rows) out->insert(text(r[0]), num(r[1]));
    return true;
}

// Sum of ZJE of the unit's posted lines of kinds in the period, by product.
bool readRevenue(ReportRun& run, const QString& dh, const Period& p, const QStringList& kinds,
                 QHash<QString, double>* out) {
    // Takes only lines with RZBZ 3; others of the same kinds and days add nothing to revenue.
    Sql q(QStringLiteral("SELECT L.SPCODE, SUM(L.ZJE) FROM QRNLDZL L WHERE L.RZBZ = 3 AND L.DH = "));
    q.bind(dh) << QStringLiteral(" AND L.JYLX IN ");
    q.in(kinds) << QStringLiteral(" AND ");
    q.days(QStringLiteral("L.JYDATA"), p.from, p.to) << QStringLiteral(" GROUP BY L.SPCODE");
    db::ResultSet rs;
    if (!run.select(q, &rs)) return false;
    for (const auto& r : rs.rows) out->insert(text(r[0]), num(r[1]));
    return true;
}

}  // namespace

// Collects all figures into maps keyed by product code before building a row, then writes one row
// per listed product, even one without any movement. Stock comes from the first and last day
// alone, movements from every day between them, both included.
QString genkccxhzlr(Session& s, const ReportArgs& a) {
    ReportRun run(s);
    run.appendStatementToErrors();
    Period p;
    GoodsTable goods;
    if (!run.readPeriod(a, &p) || !updzje(run, a.dh, p) || !readGoods(run, &goods)) return run.finish();
    if (!run.removeRows(QStringLiteral("QRNWZZDDATALR"), {{"PCDATA", p.key()}, {"DH", a.dh}}))
        return run.finish();

    QHash<QString, QVariant> opening, closing;
    QHash<QString, double> sales, tickets;
    if (!readDay(run, a.dh, p.fromText, QStringLiteral("QCS"), &opening) ||
        !readDay(run, a.dh, p.toText, QStringLiteral("DQKC"), &closing) ||
        !readRevenue(run, a.dh, p, {QStringLiteral("销售"), QStringLiteral("月结")}, &sales) ||
        !readRevenue(run, a.dh, p, {QStringLiteral("收票")}, &tickets))
        return run.finish();

    // The order matters: it sets the order of the SUM columns, and the row loop reads moves[c]
    // from result column c + 1, since column 0 is SPCODE.
    const QStringList moves = kIn + kOut + kOther;
    Sql q(QStringLiteral("SELECT SPCODE"));
    for (const QString& c : moves) q << QStringLiteral(", SUM(") << c << QLatin1Char(')');
    q << QStringLiteral(" FROM QRNWZZDDATA WHERE DH = ");
    q.bind(a.dh) << QStringLiteral(" AND PCDATA >= ");
    q.bind(p.fromText) << QStringLiteral(" AND PCDATA <= ");
    q.bind(p.toText) << QStringLiteral(" GROUP BY SPCODE");
    db::ResultSet sums;
    if (!run.select(q, &sums)) return run.finish();
    QHash<QString, int> sumRow;
    for (int i = 0; i < sums.rows.size(); ++i) sumRow.insert(text(sums.rows[i][0]), i);

    // The products of the goods table whose code and name both sort above "0000".
    QStringList codes;
    for (auto it = goods.begin(); it != goods.end(); ++it)
        if (it.key() > QLatin1String("0000") && it->spname > QLatin1String("0000")) codes.append(it.key());
    // Gives the report a fixed order by code, whatever order the goods table is walked in.
    std::sort(codes.begin(), codes.end());

    QVector<Row> rows;
    for (const QString& code : codes) {
        const Goods& g = goods[code];
        Row row;
        row.set(QStringLiteral("DH"), a.dh);
        row.set(QStringLiteral("PCDATA"), p.key());
        row.set(QStringLiteral("SPCODE"), code);
        row.set(QStringLiteral("SPNAME"), g.spname);
        row.set(QStringLiteral("UNIT"), g.unit);
        row.set(QStringLiteral("LB"), g.lb);
        // The product's one price dj fills all six price columns, and stock, goods in and goods
        // out are valued with it too.
        for (const char* c : {"QCS_DJ", "DQKC_DJ", "J_DJ", "X_DJ", "X_MPDJ", "X_HPDJ"})
            row.set(QLatin1String(c), g.dj);
        // Opening and closing stock stay empty for a product without a day-book row that day.
        const QVariant qcs = opening.value(code), dqkc = closing.value(code);
        row.set(QStringLiteral("QCS"), qcs);
        row.set(QStringLiteral("DQKC"), dqkc);
        // A missing stock leaves its value empty instead of 0, so the two columns agree; a stock
        // of 20 at dj 5 gives 100.
        row.set(QStringLiteral("QCS_JE"), qcs.isNull() ? QVariant() : QVariant(g.dj * num(qcs)));
        row.set(QStringLiteral("DQKC_JE"), dqkc.isNull() ? QVariant() : QVariant(g.dj * num(dqkc)));
        const int si = sumRow.value(code, -1);
        // A product without day-book rows in the period gets 0 in each movement column, which the
        // totals below rely on.
        for (int c = 0; c < moves.size(); ++c) row.set(moves[c], si < 0 ? 0.0 : num(sums.rows[si][c + 1]));
        double in = 0, out = 0;
        for (const QString& c : kIn) in += row.num(c);
        for (const QString& c : kOut) out += row.num(c);
        row.set(QStringLiteral("J_HJS"), in);
        row.set(QStringLiteral("X_HJS"), out);
        row.set(QStringLiteral("J_JE"), g.dj * in);
        const double xje = g.dj * out;
        row.set(QStringLiteral("X_JE"), xje);
        const double xsje = sales.value(code), spje = tickets.value(code);
        row.set(QStringLiteral("X_XSJE"), xsje);
        row.set(QStringLiteral("X_SPJE"), spje);
        // X_ZSS, X_BSS and X_DCS are valued at dj here and also in xje, so they cancel out of the
        // margin. With dj 5, X_LSS 10, X_ZSS 2, X_SPS 4, sales 100 and tickets 30, xje is 80,
        // total is 140 and ML is 60.
        const double total = spje + xsje +
                             (row.num(QStringLiteral("X_ZSS")) + row.num(QStringLiteral("X_BSS")) +
                              row.num(QStringLiteral("X_DCS"))) *
                                 g.dj;
        row.set(QStringLiteral("X_XSZJE"), total);
        row.set(QStringLiteral("ML"), cents(total - xje));
        // Margin as a percentage of total, about 42.86 in that example; a total of 0 would divide
        // by zero, so it reports 0.
        row.set(QStringLiteral("LR"), total == 0 ? 0.0 : cents((total - xje) / total * 100));
        const double sps = row.num(QStringLiteral("X_SPS"));
        // Average revenue per ticket unit, 30 / 4 = 7.5 above, with the same guard for a product
        // that had none.
        row.set(QStringLiteral("X_SPJJ"), sps == 0 ? 0.0 : cents(spje / sps));
        rows.append(row);
    }
    run.insertAll(QStringLiteral("QRNWZZDDATALR"), rows);
    return run.finish();
}

}  // namespace qrn::server
