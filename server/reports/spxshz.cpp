// Product profit (BB_SPXSHZ, "bb_spxshz") and customer profit ("bb_spxshzkh"): revenue, cost,
// delivery cost and a share of the expenses per product, or per customer and product.
#include <QMap>

#include "profit.h"

namespace qrn::server {

namespace {

const QString kTable = QStringLiteral("BB_SPXSHZ");

struct ProfitRow {
    double hh = 0;
    QString glhh, mc, spcode;
    double srsl = 0, srje = 0, shfy = 0, cbdj = 0, cbje = 0, srjj = 0, fy = 0, mlje = 0, mlll = 0;
    bool hasFy = false;
};

// Text column i of a row as text() reads a value: trimmed, and null for NULL.
QString textAt(const db::Reader& r, int i) {
    return r.isNull(i) ? QString() : QString::fromUtf8(r.utf8(i)).trimmed();
}

double rate(double part, double whole) { return whole == 0 ? 0.0 : cents(part / whole * 100); }

// Revenue, cost and margin of a row from its sums (everything kept in cents).
ProfitRow profitRow(const QString& spcode, double sl, double zje, double tc, double dj) {
    ProfitRow r;
    r.spcode = spcode;
    r.srsl = whole(sl);
    r.srje = cents(zje);
    r.shfy = cents(tc);
    r.cbdj = dj;
    r.cbje = cents(dj * sl);
    r.srjj = sl == 0 ? 0.0 : cents(zje / sl);
    r.mlje = cents(r.srje - r.cbje - r.shfy);
    r.mlll = rate(r.mlje, r.srje);
    return r;
}

// Spreads total over rows (each with positive revenue) in proportion to their revenue of sum s;
// the last row takes what rounding leaves. Nothing is spread over a sum of zero.
void spread(const QVector<ProfitRow*>& rows, double total, double s) {
    if (rows.isEmpty() || s == 0) return;
    double allocated = 0;
    for (int i = 0; i < rows.size(); ++i) {
        ProfitRow& r = *rows[i];
        r.fy = i + 1 < rows.size() ? cents(r.srje / s * total) : cents(total - allocated);
        r.hasFy = true;
        allocated += r.fy;
        r.mlje = cents(r.srje - r.fy - r.shfy - r.cbje);
        r.mlll = rate(r.mlje, r.srje);
    }
}

Row toRow(const ProfitRow& r, const ReportArgs& a, const Period& p, const GoodsTable& goods,
          bool perCustomer) {
    const Goods g = goods.value(r.spcode);
    Row row;
    row.set(QStringLiteral("DATABB"), p.key());
    row.set(QStringLiteral("DH"), a.dh);
    row.set(QStringLiteral("SPCODE"), r.spcode);
    row.set(QStringLiteral("SPNAME"), g.spname);
    row.set(QStringLiteral("UNIT"), g.unit);
    row.set(QStringLiteral("BBDM"), a.bbdm);
    if (perCustomer) {
        row.set(QStringLiteral("HH"), r.hh);
        row.set(QStringLiteral("GLHH"), r.glhh);
        row.set(QStringLiteral("MC"), r.mc);
    }
    // A product without a cost price counts no cost quantity.
    row.set(QStringLiteral("CBSL"), r.cbdj == 0 ? 0.0 : r.srsl);
    row.set(QStringLiteral("SRSL"), r.srsl);
    row.set(QStringLiteral("CBDJ"), r.cbdj);
    row.set(QStringLiteral("CBJE"), r.cbje);
    row.set(QStringLiteral("SHFY"), r.shfy);
    row.set(QStringLiteral("SRJJ"), r.srjj);
    row.set(QStringLiteral("SRJE"), r.srje);
    if (r.hasFy) row.set(QStringLiteral("FY"), r.fy);
    row.set(QStringLiteral("MLJE"), r.mlje);
    row.set(QStringLiteral("MLLL"), r.mlll);
    return row;
}

// Lines of the unit in the period.
Sql unitLines(const QString& select, const ReportArgs& a, const Period& p) {
    Sql q(select);
    q << QStringLiteral(" FROM QRNLDZL L WHERE L.DH = ");
    q.bind(a.dh) << QStringLiteral(" AND ");
    return q.days(QStringLiteral("L.JYDATA"), p.from, p.to);
}

bool start(ReportRun& run, const ReportArgs& a, Period* p, GoodsTable* goods) {
    run.appendStatementToErrors();
    if (!run.readPeriod(a, p) || !updzje(run, a.dh, *p) || !readGoods(run, goods)) return false;
    return run.removeRows(kTable, {{"DATABB", p->key()}, {"DH", a.dh}, {"BBDM", a.bbdm}});
}

bool insertAll(ReportRun& run, const QVector<ProfitRow>& rows, const ReportArgs& a, const Period& p,
               const GoodsTable& goods, bool perCustomer) {
    QVector<Row> out;
    for (const ProfitRow& r : rows) out.append(toRow(r, a, p, goods, perCustomer));
    return run.insertAll(kTable, out);
}

const QStringList kExpenses = {QStringLiteral("费用"), QStringLiteral("水电"), QStringLiteral("电话"),
                               QStringLiteral("租金"), QStringLiteral("工资"), QStringLiteral("交通"),
                               QStringLiteral("借支")};

}  // namespace

QString genspxshz(Session& s, const ReportArgs& a) {
    ReportRun run(s);
    Period p;
    GoodsTable goods;
    if (!start(run, a, &p, &goods)) return run.finish();

    Sql q = unitLines(QStringLiteral("SELECT L.SPCODE, SUM(L.SL), SUM(L.ZJE), SUM(L.TC)"), a, p);
    q << QStringLiteral(" AND ((L.DJLX = 'X' AND L.JYLX IN ");
    q.in({QStringLiteral("自用"), QStringLiteral("调出"), QStringLiteral("月结"), QStringLiteral("批发"),
          QStringLiteral("代送"), QStringLiteral("分销"), QStringLiteral("销售"), QStringLiteral("送货"),
          QStringLiteral("收票"), QStringLiteral("赠送"), QStringLiteral("欠票")});
    q << QStringLiteral(") OR L.JYLX = ");
    q.bind(QStringLiteral("出仓")) << QStringLiteral(") GROUP BY L.SPCODE ORDER BY L.SPCODE");
    db::ResultSet rs;
    if (!run.select(q, &rs)) return run.finish();
    QVector<ProfitRow> rows;
    for (const auto& r : rs.rows)
        rows.append(profitRow(text(r[0]), num(r[1]), num(r[2]), num(r[3]), goods.value(text(r[0])).dj));

    Sql e = unitLines(QStringLiteral("SELECT SUM(L.JE)"), a, p);
    e << QStringLiteral(" AND L.JYLX IN ");
    db::ResultSet ers;
    if (!run.select(e.in(kExpenses), &ers)) return run.finish();
    const double expenses = ers.rows.isEmpty() ? 0.0 : cents(num(ers.rows[0][0]));

    // The expenses go to the products with revenue, in product-code order.
    QVector<ProfitRow*> earning;
    double s0 = 0;
    for (ProfitRow& r : rows)
        if (r.srje > 0) {
            earning.append(&r);
            s0 += r.srje;
        }
    spread(earning, expenses, s0);
    insertAll(run, rows, a, p, goods, false);
    return run.finish();
}

QString genspxshzkh(Session& s, const ReportArgs& a) {
    ReportRun run(s);
    Period p;
    GoodsTable goods;
    if (!start(run, a, &p, &goods)) return run.finish();

    // Sales lines ('X') of the kinds that count, grouped per customer and product, with each
    // group's revenue over every class of line of the revenue kinds (a subset of the sales kinds),
    // in one walk of the month's lines. A group without a sales line is no row.
    Sql q(
        QStringLiteral("SELECT L.HH, L.SPCODE, MAX(CASE WHEN L.DJLX = 'X' THEN L.GLHH END),"
                       " MAX(CASE WHEN L.DJLX = 'X' THEN L.MC END),"
                       " SUM(CASE WHEN L.DJLX = 'X' THEN L.SL END),"
                       " SUM(CASE WHEN L.DJLX = 'X' THEN L.TC END), SUM(CASE WHEN L.JYLX IN "));
    q.in({QStringLiteral("收票"), QStringLiteral("送货"), QStringLiteral("赠送"), QStringLiteral("月结"),
          QStringLiteral("分销"), QStringLiteral("批发"), QStringLiteral("销售")});
    q = q + unitLines(QStringLiteral(" THEN L.ZJE END)"), a, p);
    q << QStringLiteral(" AND L.JYLX IN ");
    q.in({QStringLiteral("安装"), QStringLiteral("换芯"), QStringLiteral("月结"), QStringLiteral("批发"),
          QStringLiteral("分销"), QStringLiteral("销售"), QStringLiteral("送货"), QStringLiteral("收票"),
          QStringLiteral("赠送")});
    q << QStringLiteral(
        " GROUP BY L.HH, L.SPCODE HAVING COUNT(CASE WHEN L.DJLX = 'X' THEN 1 END) > 0"
        " ORDER BY L.HH, L.SPCODE");
    QVector<ProfitRow> rows;
    if (!run.read(q, [&](const db::Reader& r) {
            const QString spcode = textAt(r, 1);
            ProfitRow pr = profitRow(spcode, r.number(4), r.number(6), r.number(5), goods.value(spcode).dj);
            pr.hh = r.number(0);
            pr.glhh = textAt(r, 2);
            pr.mc = textAt(r, 3);
            pr.hasFy = true;
            rows.append(pr);
        }))
        return run.finish();

    Sql e = unitLines(QStringLiteral("SELECT L.HH, SUM(L.JE)"), a, p);
    e << QStringLiteral(" AND L.JYLX = ");
    e.bind(QStringLiteral("费用")) << QStringLiteral(" GROUP BY L.HH");
    db::ResultSet ers;
    if (!run.select(e, &ers)) return run.finish();
    QHash<double, double> expense;
    for (const auto& row : ers.rows) expense.insert(num(row[0]), cents(num(row[1])));

    // Each customer's expenses go to its products with revenue, in product-code order, in
    // proportion to their share of the revenue of those products.
    QMap<double, QVector<ProfitRow*>> byCustomer;
    for (ProfitRow& pr : rows) byCustomer[pr.hh].append(&pr);
    for (auto it = byCustomer.begin(); it != byCustomer.end(); ++it) {
        const double total = expense.value(it.key());
        if (total <= 0) continue;
        QVector<ProfitRow*> earning;
        double sum = 0;
        for (ProfitRow* pr : *it)
            if (pr->srje > 0) {
                earning.append(pr);
                sum += pr->srje;
            }
        spread(earning, total, sum);
    }
    insertAll(run, rows, a, p, goods, true);
    return run.finish();
}

}  // namespace qrn::server
