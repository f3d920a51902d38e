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

// Sums of the period's sales lines of one product (its code as stored).
struct ProductSums {
    QByteArray code;
    bool null = false;
    double sl = 0, zje = 0, tc = 0;
};

const QStringList kSalesKinds = {QStringLiteral("自用"), QStringLiteral("调出"), QStringLiteral("月结"),
                                 QStringLiteral("批发"), QStringLiteral("代送"), QStringLiteral("分销"),
                                 QStringLiteral("销售"), QStringLiteral("送货"), QStringLiteral("收票"),
                                 QStringLiteral("赠送"), QStringLiteral("欠票")};
const QString kOutOfStore = QStringLiteral("出仓");

// The product sums in code order and the period's expenses. On SQLite the lines are read once
// and summed here: its GROUP BY sorts every line of the month first, which costs more than the
// walk itself at a million lines. PostgreSQL groups them itself (its lines would come through
// one value at a time).
bool readProductSums(ReportRun& run, const ReportArgs& a, const Period& p, QVector<ProductSums>* out,
                     double* expenses) {
    if (run.session().db()->engine() != db::Engine::SQLite) {
        Sql q = unitLines(QStringLiteral("SELECT L.SPCODE, SUM(L.SL), SUM(L.ZJE), SUM(L.TC)"), a, p);
        q << QStringLiteral(" AND ((L.DJLX = 'X' AND L.JYLX IN ");
        q.in(kSalesKinds) << QStringLiteral(") OR L.JYLX = ");
        q.bind(kOutOfStore) << QStringLiteral(") GROUP BY L.SPCODE ORDER BY L.SPCODE");
        db::ResultSet rs;
        if (!run.select(q, &rs)) return false;
        for (const auto& r : rs.rows) {
            ProductSums ps;
            ps.null = r[0].isNull();
            ps.code = r[0].toString().toUtf8();
            ps.sl = num(r[1]);
            ps.zje = num(r[2]);
            ps.tc = num(r[3]);
            out->append(ps);
        }
        Sql e = unitLines(QStringLiteral("SELECT SUM(L.JE)"), a, p);
        e << QStringLiteral(" AND L.JYLX IN ");
        db::ResultSet ers;
        if (!run.select(e.in(kExpenses), &ers)) return false;
        *expenses = ers.rows.isEmpty() ? 0.0 : cents(num(ers.rows[0][0]));
        return true;
    }
    // Kinds compared as SQLite compares them: byte for byte.
    QVector<QByteArray> sales, spent;
    for (const QString& k : kSalesKinds) sales.append(k.toUtf8());
    for (const QString& k : kExpenses) spent.append(k.toUtf8());
    const QByteArray out_ = kOutOfStore.toUtf8();
    auto among = [](QByteArrayView v, const QVector<QByteArray>& words) {
        for (const QByteArray& w : words)
            if (v == w) return true;
        return false;
    };
    Sql q = unitLines(QStringLiteral("SELECT L.SPCODE, L.SL, L.ZJE, L.TC, L.JE, L.DJLX, L.JYLX"), a, p);
    q << QStringLiteral(" AND ((L.DJLX = 'X' AND L.JYLX IN ");
    q.in(kSalesKinds) << QStringLiteral(") OR L.JYLX IN ");
    q.in(QStringList{kOutOfStore} + kExpenses) << QStringLiteral(")");
    QHash<QByteArray, int> byCode;
    int nullGroup = -1;
    double spentSum = 0;
    bool anySpent = false;
    if (!run.read(q, [&](const db::Reader& r) {
            const QByteArrayView jylx = r.utf8(6);
            if (among(jylx, spent)) {
                if (!r.isNull(4)) spentSum += r.number(4), anySpent = true;
                return;
            }
            if (jylx != out_ && !(r.utf8(5) == QByteArrayView("X") && !r.isNull(5) && among(jylx, sales)))
                return;
            int* at;
            if (r.isNull(0)) {
                at = &nullGroup;
            } else {
                const QByteArrayView code = r.utf8(0);
                auto it = byCode.find(QByteArray::fromRawData(code.data(), code.size()));
                if (it == byCode.end()) it = byCode.insert(code.toByteArray(), -1);
                at = &*it;
            }
            if (*at < 0) {
                *at = int(out->size());
                ProductSums ps;
                ps.null = r.isNull(0);
                if (!ps.null) ps.code = r.utf8(0).toByteArray();
                out->append(ps);
            }
            ProductSums& ps = (*out)[*at];
            ps.sl += r.number(1);
            ps.zje += r.number(2);
            ps.tc += r.number(3);
        }))
        return false;
    // GROUP BY's order: NULL first, then the codes byte by byte.
    std::sort(out->begin(), out->end(), [](const ProductSums& x, const ProductSums& y) {
        if (x.null != y.null) return x.null;
        return x.code < y.code;
    });
    *expenses = anySpent ? cents(spentSum) : 0.0;
    return true;
}


const QStringList kRevenueKinds = {QStringLiteral("收票"), QStringLiteral("送货"), QStringLiteral("赠送"),
                                   QStringLiteral("月结"), QStringLiteral("分销"), QStringLiteral("批发"),
                                   QStringLiteral("销售")};
const QStringList kCustomerKinds = {QStringLiteral("安装"), QStringLiteral("换芯"), QStringLiteral("月结"),
                                    QStringLiteral("批发"), QStringLiteral("分销"), QStringLiteral("销售"),
                                    QStringLiteral("送货"), QStringLiteral("收票"), QStringLiteral("赠送")};

// A customer and product's sums of the period on SQLite, as the grouped SELECT below gives them.
struct CustomerProduct {
    bool hhNull = false, codeNull = false;
    double hh = 0;
    QByteArray code, glhh, mc;
    bool hasGlhh = false, hasMc = false;
    int sales = 0;
    double sl = 0, tc = 0, zje = 0;
};

// Sales lines ('X') of the kinds that count, grouped per customer and product, with each group's
// revenue over every class of line of the revenue kinds (a subset of the sales kinds), in one
// walk of the month's lines. A group without a sales line is no row. PostgreSQL groups them in
// the statement; on SQLite, whose GROUP BY sorts the month's lines with their names first (some
// 3 s at a million lines), they are summed here and put in the statement's order.
bool readCustomerProductRows(ReportRun& run, const ReportArgs& a, const Period& p, const GoodsTable& goods,
                             QVector<ProfitRow>* rows) {
    auto add = [&](const QString& spcode, double hh, const QString& glhh, const QString& mc, double sl,
                   double tc, double zje) {
        ProfitRow pr = profitRow(spcode, sl, zje, tc, goods.value(spcode).dj);
        pr.hh = hh;
        pr.glhh = glhh;
        pr.mc = mc;
        pr.hasFy = true;
        rows->append(pr);
    };
    if (run.session().db()->engine() != db::Engine::SQLite) {
        Sql q(
            QStringLiteral("SELECT L.HH, L.SPCODE, MAX(CASE WHEN L.DJLX = 'X' THEN L.GLHH END),"
                           " MAX(CASE WHEN L.DJLX = 'X' THEN L.MC END),"
                           " SUM(CASE WHEN L.DJLX = 'X' THEN L.SL END),"
                           " SUM(CASE WHEN L.DJLX = 'X' THEN L.TC END), SUM(CASE WHEN L.JYLX IN "));
        q.in(kRevenueKinds);
        q = q + unitLines(QStringLiteral(" THEN L.ZJE END)"), a, p);
        q << QStringLiteral(" AND L.JYLX IN ");
        q.in(kCustomerKinds);
        q << QStringLiteral(
            " GROUP BY L.HH, L.SPCODE HAVING COUNT(CASE WHEN L.DJLX = 'X' THEN 1 END) > 0"
            " ORDER BY L.HH, L.SPCODE");
        return run.read(q, [&](const db::Reader& r) {
            add(textAt(r, 1), r.number(0), textAt(r, 2), textAt(r, 3), r.number(4), r.number(5), r.number(6));
        });
    }
    QVector<QByteArray> revenue;
    for (const QString& k : kRevenueKinds) revenue.append(k.toUtf8());
    enum Col { HH, SPCODE, GLHH, MC, SL, TC, ZJE, DJLX, JYLX };
    Sql q = unitLines(QStringLiteral("SELECT L.HH, L.SPCODE, L.GLHH, L.MC, L.SL, L.TC, L.ZJE, L.DJLX, L.JYLX"),
                      a, p);
    q << QStringLiteral(" AND L.JYLX IN ");
    q.in(kCustomerKinds);
    // Customers and product codes get small numbers; a group is the pair. A NULL is a value of its
    // own, as in GROUP BY.
    QHash<double, quint32> customers;
    QHash<QByteArray, quint32> codes;
    QHash<quint64, int> at;  // group's place in groups + 1
    std::vector<CustomerProduct> groups;
    constexpr quint32 kNull = 0;
    auto maxText = [](const db::Reader& r, int c, QByteArray* best, bool* has) {
        if (r.isNull(c)) return;
        const QByteArrayView v = r.utf8(c);
        if (!*has || QByteArrayView(*best) < v) *best = v.toByteArray(), *has = true;
    };
    if (!run.read(q, [&](const db::Reader& r) {
            quint32 customer = kNull, code = kNull;
            if (!r.isNull(HH)) {
                auto it = customers.constFind(r.number(HH));
                if (it == customers.constEnd()) it = customers.insert(r.number(HH), quint32(customers.size() + 1));
                customer = *it;
            }
            if (!r.isNull(SPCODE)) {
                const QByteArrayView v = r.utf8(SPCODE);
                auto it = codes.constFind(QByteArray::fromRawData(v.data(), v.size()));
                if (it == codes.constEnd()) it = codes.insert(v.toByteArray(), quint32(codes.size() + 1));
                code = *it;
            }
            int& g = at[quint64(customer) << 32 | code];
            if (g == 0) {
                g = int(groups.size()) + 1;
                CustomerProduct& n = groups.emplace_back();
                n.hhNull = r.isNull(HH);
                n.hh = r.number(HH);
                n.codeNull = r.isNull(SPCODE);
                n.code = r.utf8(SPCODE).toByteArray();
            }
            CustomerProduct& cp = groups[size_t(g - 1)];
            const QByteArrayView jylx = r.utf8(JYLX);
            if (std::find(revenue.cbegin(), revenue.cend(), jylx) != revenue.cend()) cp.zje += r.number(ZJE);
            if (r.isNull(DJLX) || r.utf8(DJLX) != QByteArrayView("X")) return;
            ++cp.sales;
            cp.sl += r.number(SL);
            cp.tc += r.number(TC);
            maxText(r, GLHH, &cp.glhh, &cp.hasGlhh);
            maxText(r, MC, &cp.mc, &cp.hasMc);
        }))
        return false;
    std::vector<const CustomerProduct*> order;
    for (const CustomerProduct& cp : groups)
        if (cp.sales > 0) order.push_back(&cp);
    // ORDER BY HH, SPCODE: NULL first, numbers by value, codes byte by byte.
    std::sort(order.begin(), order.end(), [](const CustomerProduct* x, const CustomerProduct* y) {
        if (x->hhNull != y->hhNull) return x->hhNull;
        if (x->hh != y->hh) return x->hh < y->hh;
        if (x->codeNull != y->codeNull) return x->codeNull;
        return x->code < y->code;
    });
    auto trimmed = [](const QByteArray& t, bool has) { return has ? QString::fromUtf8(t).trimmed() : QString(); };
    for (const CustomerProduct* cp : order)
        add(trimmed(cp->code, !cp->codeNull), cp->hh, trimmed(cp->glhh, cp->hasGlhh), trimmed(cp->mc, cp->hasMc),
            cp->sl, cp->tc, cp->zje);
    return true;
}
}  // namespace

QString genspxshz(Session& s, const ReportArgs& a) {
    ReportRun run(s);
    Period p;
    GoodsTable goods;
    if (!start(run, a, &p, &goods)) return run.finish();

    QVector<ProductSums> sums;
    double expenses = 0;
    if (!readProductSums(run, a, p, &sums, &expenses)) return run.finish();
    QVector<ProfitRow> rows;
    for (const ProductSums& ps : sums) {
        const QString code = ps.null ? QString() : QString::fromUtf8(ps.code).trimmed();
        rows.append(profitRow(code, ps.sl, ps.zje, ps.tc, goods.value(code).dj));
    }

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

    QVector<ProfitRow> rows;
    if (!readCustomerProductRows(run, a, p, goods, &rows)) return run.finish();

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
