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

bool start(ReportRun& run, const ReportArgs& a, Period* p, GoodsTable* goods, const LineSink* sink) {
    run.appendStatementToErrors();
    if (!run.readPeriod(a, p) || !updzje(run, a.dh, *p, sink) || !readGoods(run, goods)) return false;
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

// The product sums in code order and the period's expenses, from the statements (PostgreSQL).
bool readProductSums(ReportRun& run, const ReportArgs& a, const Period& p, QVector<ProductSums>* out,
                     double* expenses) {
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

bool among(QByteArrayView v, const QVector<QByteArray>& words) {
    for (const QByteArray& w : words)
        if (v == w) return true;
    return false;
}

QVector<QByteArray> utf8s(const QStringList& words) {
    QVector<QByteArray> out;
    for (const QString& w : words) out.append(w.toUtf8());
    return out;
}

// The same sums on SQLite, from the net revenue's read of the period's lines (kinds compared as
// SQLite compares them, byte for byte), summed here: SQLite's GROUP BY sorts every line of the
// month first, which costs more than the walk itself at a million lines, and a second walk
// would read the lines again.
class ProductSumsSink {
  public:
    ProductSumsSink() {
        sink.kinds = kSalesKinds + QStringList{kOutOfStore} + kExpenses;
        sink.columns = QStringLiteral("DJLX, TC");
        sink.read = [this](const db::Reader& r, int x, int line) { read(r, x, line); };
        sink.zje = [this](int line, bool null, double zje) {
            if (!null && line < int(groupOf_.size()) && groupOf_[size_t(line)] >= 0)
                sums_[groupOf_[size_t(line)]].zje += zje;
        };
    }
    // The sums in GROUP BY's order (NULL first, then the codes byte by byte), and the expenses.
    void take(QVector<ProductSums>* out, double* expenses) {
        std::sort(sums_.begin(), sums_.end(), [](const ProductSums& x, const ProductSums& y) {
            if (x.null != y.null) return x.null;
            return x.code < y.code;
        });
        *out = sums_;
        *expenses = anySpent_ ? cents(spent_) : 0.0;
    }
    LineSink sink;

  private:
    void read(const db::Reader& r, int x, int line) {
        const QByteArrayView jylx = r.utf8(kNrJylx);
        if (among(jylx, spentKinds_)) {
            if (!r.isNull(kNrJe)) spent_ += r.number(kNrJe), anySpent_ = true;
            return;
        }
        if (jylx != out_ && !(!r.isNull(x) && r.utf8(x) == QByteArrayView("X") && among(jylx, sales_))) return;
        const quint32 code = textId(codes_, r, kNrSpcode);
        if (code >= sumsOfCode_.size()) sumsOfCode_.resize(code + 1, -1);
        int& at = sumsOfCode_[code];
        if (at < 0) {
            at = int(sums_.size());
            ProductSums ps;
            ps.null = code == 0;
            ps.code = r.utf8(kNrSpcode).toByteArray();
            sums_.append(ps);
        }
        ProductSums& ps = sums_[at];
        ps.sl += r.number(kNrSl);
        ps.tc += r.number(x + 1);
        if (int(groupOf_.size()) <= line) groupOf_.resize(size_t(line) + 1, -1);
        groupOf_[size_t(line)] = at;
    }

    const QVector<QByteArray> sales_ = utf8s(kSalesKinds), spentKinds_ = utf8s(kExpenses);
    const QByteArray out_ = kOutOfStore.toUtf8();
    QVector<ProductSums> sums_;
    QHash<QByteArray, quint32> codes_;  // textId
    std::vector<int> sumsOfCode_;       // by code number, -1 for none yet
    std::vector<int> groupOf_;  // the sums of each line read, -1 for none
    double spent_ = 0;
    bool anySpent_ = false;
};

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

ProfitRow customerRow(const GoodsTable& goods, const QString& spcode, double hh, const QString& glhh,
                      const QString& mc, double sl, double tc, double zje) {
    ProfitRow pr = profitRow(spcode, sl, zje, tc, goods.value(spcode).dj);
    pr.hh = hh;
    pr.glhh = glhh;
    pr.mc = mc;
    pr.hasFy = true;
    return pr;
}

// Sales lines ('X') of the kinds that count, grouped per customer and product, with each group's
// revenue over every class of line of the revenue kinds (a subset of the sales kinds), in one
// walk of the month's lines. A group without a sales line is no row. From the statement
// (PostgreSQL).
bool readCustomerProductRows(ReportRun& run, const ReportArgs& a, const Period& p, const GoodsTable& goods,
                             QVector<ProfitRow>* rows) {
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
        rows->append(customerRow(goods, textAt(r, 1), r.number(0), textAt(r, 2), textAt(r, 3), r.number(4),
                                 r.number(5), r.number(6)));
    });
}

// The same groups on SQLite, from the net revenue's read of the period's lines, grouped here
// (SQLite's GROUP BY sorted the month's lines with their names first, some 3 s at a million
// lines) and put in the statement's order.
class CustomerSumsSink {
  public:
    CustomerSumsSink() {
        sink.kinds = kCustomerKinds;
        sink.columns = QStringLiteral("GLHH, MC, TC, DJLX");
        sink.read = [this](const db::Reader& r, int x, int line) { read(r, x, line); };
        sink.zje = [this](int line, bool, double zje) {
            if (line < int(revenueOf_.size()) && revenueOf_[size_t(line)] > 0)
                groups_[size_t(revenueOf_[size_t(line)] - 1)].zje += zje;
        };
    }
    // The groups with a sales line, in ORDER BY HH, SPCODE: NULL first, numbers by value, codes
    // byte by byte.
    void take(const GoodsTable& goods, QVector<ProfitRow>* rows) const {
        std::vector<const CustomerProduct*> order;
        for (const CustomerProduct& cp : groups_)
            if (cp.sales > 0) order.push_back(&cp);
        std::sort(order.begin(), order.end(), [](const CustomerProduct* x, const CustomerProduct* y) {
            if (x->hhNull != y->hhNull) return x->hhNull;
            if (x->hh != y->hh) return x->hh < y->hh;
            if (x->codeNull != y->codeNull) return x->codeNull;
            return x->code < y->code;
        });
        auto trimmed = [](const QByteArray& t, bool has) { return has ? QString::fromUtf8(t).trimmed() : QString(); };
        for (const CustomerProduct* cp : order)
            rows->append(customerRow(goods, trimmed(cp->code, !cp->codeNull), cp->hh, trimmed(cp->glhh, cp->hasGlhh),
                                     trimmed(cp->mc, cp->hasMc), cp->sl, cp->tc, cp->zje));
    }
    LineSink sink;

  private:
    static void maxText(const db::Reader& r, int c, QByteArray* best, bool* has) {
        if (r.isNull(c)) return;
        const QByteArrayView v = r.utf8(c);
        if (!*has || QByteArrayView(*best) < v) *best = v.toByteArray(), *has = true;
    }
    void read(const db::Reader& r, int x, int line) {
        // Customers and product codes get small numbers; a group is the pair. A NULL is a value
        // of its own, as in GROUP BY.
        quint32 customer = 0;
        if (!r.isNull(kNrHh)) {
            auto it = customers_.constFind(r.number(kNrHh));
            if (it == customers_.constEnd())
                it = customers_.insert(r.number(kNrHh), quint32(customers_.size() + 1));
            customer = *it;
        }
        const quint32 code = textId(codes_, r, kNrSpcode);
        int& g = at_[quint64(customer) << 32 | code];  // the group's place + 1
        if (g == 0) {
            g = int(groups_.size()) + 1;
            CustomerProduct& n = groups_.emplace_back();
            n.hhNull = r.isNull(kNrHh);
            n.hh = r.number(kNrHh);
            n.codeNull = r.isNull(kNrSpcode);
            n.code = r.utf8(kNrSpcode).toByteArray();
        }
        CustomerProduct& cp = groups_[size_t(g - 1)];
        if (std::find(revenue_.cbegin(), revenue_.cend(), r.utf8(kNrJylx)) != revenue_.cend()) {
            if (int(revenueOf_.size()) <= line) revenueOf_.resize(size_t(line) + 1, 0);
            revenueOf_[size_t(line)] = g;
        }
        if (r.isNull(x + 3) || r.utf8(x + 3) != QByteArrayView("X")) return;
        ++cp.sales;
        cp.sl += r.number(kNrSl);
        cp.tc += r.number(x + 2);
        maxText(r, x, &cp.glhh, &cp.hasGlhh);
        maxText(r, x + 1, &cp.mc, &cp.hasMc);
    }

    const QVector<QByteArray> revenue_ = utf8s(kRevenueKinds);
    QHash<double, quint32> customers_;
    QHash<QByteArray, quint32> codes_;
    QHash<quint64, int> at_;
    std::vector<CustomerProduct> groups_;
    std::vector<int> revenueOf_;  // the group + 1 whose revenue each line adds to, 0 for none
};

}  // namespace

QString genspxshz(Session& s, const ReportArgs& a) {
    ReportRun run(s);
    Period p;
    GoodsTable goods;
    const bool sqlite = s.db()->engine() == db::Engine::SQLite;
    ProductSumsSink fromLines;
    if (!start(run, a, &p, &goods, sqlite ? &fromLines.sink : nullptr)) return run.finish();

    QVector<ProductSums> sums;
    double expenses = 0;
    if (sqlite)
        fromLines.take(&sums, &expenses);
    else if (!readProductSums(run, a, p, &sums, &expenses))
        return run.finish();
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
    const bool sqlite = s.db()->engine() == db::Engine::SQLite;
    CustomerSumsSink fromLines;
    if (!start(run, a, &p, &goods, sqlite ? &fromLines.sink : nullptr)) return run.finish();

    QVector<ProfitRow> rows;
    if (sqlite)
        fromLines.take(goods, &rows);
    else if (!readCustomerProductRows(run, a, p, goods, &rows))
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
