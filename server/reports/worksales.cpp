// Works customer sales reports in BBGC_YHXSMX: goods out, bottles back and owed per customer by
// sales slot ("bbgc_yhxsmx"), and each customer's products against the previous month with the
// owed and deposit barrels of both month ends ("bbgc_yhxshbb").
#include "gbktext.h"
#include "numtext.h"
#include "workscustomers.h"

namespace qrn::server {

namespace {

const QString kTable = QStringLiteral("BBGC_YHXSMX");
constexpr int kSalesSlots = 20;
// A remark of the lines is cut to the width of the report's BZ column (GBK bytes).
constexpr int kBzWidth = 20;

// What one group of line kinds does to a customer row: quantity into qty<n> and qty, amounts
// into JE<n> and JE when withAmount, subtracted when sign is -1.
struct SalesKind {
    QStringList jylx;
    const char* qty;
    int sign;
    bool withAmount;
};

const SalesKind kSalesKinds[] = {
    {words({"自用", "批发", "分销", "出仓", "调出", "送货", "收票", "赠送", "销售", "月结"}), "SL", 1, true},
    {words({"多回"}), "HP", 1, false},
    {words({"少回"}), "HP", -1, false},
    {words({"补水"}), "BS", 1, false},
    {words({"退回"}), "TH", 1, false},
};

const QStringList kCustomerKinds = words({"补水", "退回", "批发", "分销", "少回", "多回", "出仓", "调出",
                                          "送货", "收票", "赠送", "销售", "回桶", "月结"});

// Adds v to column stem<n> and to the total column stem.
void addSlot(Row& row, const QString& stem, int n, double v) {
    row.add(stem + QString::number(n), v);
    row.add(stem, v);
}

// Barrels returned on the lines, by the slot of a return product column, into HP.
bool addReturns(ReportRun& run, const ReportArgs& a, const Period& p, const QString& product,
                const QString& qty, QHash<double, Row>& rows) {
    Sql q(QStringLiteral("SELECT L.HH, M.BBCOL1, SUM(L.") + qty + QStringLiteral(")"));
    q = q + unitLines(a.dh, p, QStringLiteral("BBCOL1"), product);
    q << QStringLiteral(" GROUP BY L.HH, M.BBCOL1");
    db::ResultSet rs;
    if (!run.select(q, &rs)) return false;
    for (const auto& r : rs.rows) {
        auto it = rows.find(num(r[0]));
        if (it != rows.end())
            addSlot(*it, QStringLiteral("HP"), cappedSlot(r[1], kSalesSlots), whole(num(r[2])));
    }
    return true;
}

}  // namespace

QString genyhxsmx(Session& s, const ReportArgs& a) {
    ReportRun run(s);
    Period p;
    if (!run.readPeriod(a, &p) || !run.removeRows(kTable, {{"DATABB", p.key()}, {"DH", a.dh}}))
        return run.finish();

    Sql counted = unitLines(a.dh, p);
    counted << QStringLiteral(" AND L.JYLX IN ");
    counted.in(kCustomerKinds);
    QStringList kinds;
    for (const SalesKind& k : kSalesKinds) kinds += k.jylx;
    Sql sums(QStringLiteral("SELECT L.HH, L.JYLX, M.BBCOL1, SUM(L.SL), SUM(L.JE)"));
    sums = sums + unitLines(a.dh, p, QStringLiteral("BBCOL1"));
    sums << QStringLiteral(" AND L.JYLX IN ");
    sums.in(kinds) << QStringLiteral(" GROUP BY L.HH, L.JYLX, M.BBCOL1");
    db::ResultSet hhs, rs;
    UnitCustomers customers;
    if (!run.select(Sql(QStringLiteral("SELECT L.HH, MAX(L.BZ)")) + counted +
                        Sql(QStringLiteral(" GROUP BY L.HH ORDER BY L.HH")),
                    &hhs) ||
        !readCustomers(run, a.dh, QStringLiteral(", Y.DY, Y.LD, Y.SHFS"),
                       Sql(QStringLiteral("SELECT L.HH")) + counted, &customers) ||
        !run.select(sums, &rs))
        return run.finish();

    QHash<double, Row> rows;
    QList<double> order;
    for (const auto& h : hhs.rows) {
        const double hh = num(h[0]);
        Row row = customerHead(p, a.dh, hh, customers);
        // This report trims the customer's name and address.
        row.set(QStringLiteral("DZ"), customers.field(hh, 3).trimmed());
        row.set(QStringLiteral("MC"), customers.field(hh, 4).trimmed());
        row.set(QStringLiteral("DY"), customers.field(hh, 5));
        row.set(QStringLiteral("LD"), customers.field(hh, 6));
        row.set(QStringLiteral("SHFS"), customers.field(hh, 7));
        for (const char* stem : {"SL", "JE", "HP", "TH", "BS"}) row.zeros(QLatin1String(stem), kSalesSlots);
        for (const char* total : {"SL", "HP", "TH", "BS", "JE", "QP"}) row.set(QLatin1String(total), 0);
        row.set(QStringLiteral("BZ"), gbkLeft(asRead(h[1]), kBzWidth));
        rows.insert(hh, row);
        order.append(hh);
    }
    // Slots above 20 add up in column 20, as they do in the totals.
    for (const auto& r : rs.rows) {
        auto it = rows.find(num(r[0]));
        const int n = cappedSlot(r[2], kSalesSlots);
        if (it == rows.end() || n == 0) continue;
        for (const SalesKind& k : kSalesKinds) {
            if (!k.jylx.contains(text(r[1]))) continue;
            addSlot(*it, QLatin1String(k.qty), n, k.sign * whole(num(r[3])));
            if (k.withAmount) addSlot(*it, QStringLiteral("JE"), n, cents(num(r[4])));
        }
    }
    // Bottles back on every line: HTS by the return product, SL1 by the second return product.
    if (!addReturns(run, a, p, QStringLiteral("L.SPCODEH"), QStringLiteral("HTS"), rows) ||
        !addReturns(run, a, p, QStringLiteral("L.SPCODE1"), QStringLiteral("SL1"), rows))
        return run.finish();

    QVector<Row> out;
    for (double hh : order) {
        Row& row = rows[hh];
        for (int n = 1; n <= kSalesSlots; ++n)
            row.set(QStringLiteral("JE%1").arg(n), cents(row.num(QStringLiteral("JE%1").arg(n))));
        row.set(QStringLiteral("JE"), cents(row.num(QStringLiteral("JE"))));
        row.set(QStringLiteral("QP"), row.num(QStringLiteral("SL")) - row.num(QStringLiteral("HP")));
        out.append(row);
    }
    run.insertAll(kTable, out);
    return run.finish();
}

namespace {

// One product of a customer, code and name trimmed.
struct Product {
    QString code, name;
};

// The barrel slot of a product code: its last two characters when the code has 2 to 7, above
// 20 counted as 20; 0 for other lengths. Not digits: false.
bool barrelSlot(const QString& code, int* slot) {
    *slot = 0;
    if (code.size() < 2 || code.size() > 7) return true;
    bool ok = false;
    const QString tail = code.right(2);
    const int n = tail.toInt(&ok);
    if (!ok || !tail[0].isDigit() || !tail[1].isDigit()) return false;
    *slot = qMin(n, kSalesSlots);
    return true;
}

QString sumKey(double hh, const QString& code) {
    return QString::number(hh, 'f', 0) + QLatin1Char('\t') + code;
}

}  // namespace

QString genyhxshbb(Session& s, const ReportArgs& a) {
    ReportRun run(s);
    Period p;
    if (!run.readPeriod(a, &p)) return run.finish();
    // The previous month and its closing day.
    const QDate monthStart(p.from.year(), p.from.month(), 1);
    Period prev;
    prev.from = monthStart.addMonths(-1);
    prev.to = monthStart.addDays(-1);
    const QString closing = dayText(prev.to);
    if (!run.removeRows(kTable, {{"DATABB", p.key()}, {"DH", a.dh}})) return run.finish();

    Sql c(QStringLiteral("SELECT HH, GLHH, DZ, MC, DY FROM QRNYHZL WHERE DH = "));
    c.bind(a.dh) << QStringLiteral(" ORDER BY GLHH, XH");
    Sql unitHh(QStringLiteral("(SELECT Y.HH FROM QRNYHZL Y WHERE Y.DH = "));
    unitHh.bind(a.dh) << QLatin1Char(')');
    // Products of the unit's customers from all their lines, by sold, returned and second
    // returned product, each grouping numbered so that a code found by several keeps the name
    // of the first.
    Sql pr;
    const char* const groupings[][2] = {{"SPCODE", "SPNAME"}, {"SPCODEH", "SPNAMEH"}, {"SPCODE1", "SPNAME1"}};
    int rank = 0;
    for (const auto& g : groupings) {
        const QString code = QStringLiteral("L.") + QLatin1String(g[0]);
        if (rank) pr << QStringLiteral(" UNION ALL ");
        pr << QStringLiteral("SELECT L.HH, ") << code << QStringLiteral(", MAX(L.") << QLatin1String(g[1])
           << QStringLiteral("), %1 FROM QRNLDZL L WHERE ").arg(++rank) << code
           << QStringLiteral(" > '0' AND L.HH IN ");
        pr = pr + unitHh;
        pr << QStringLiteral(" GROUP BY L.HH, ") << code;
    }
    pr << QStringLiteral(" ORDER BY 4, 1, 2");
    const auto sales = [&](const Period& period) {
        Sql q(QStringLiteral("SELECT L.HH, L.SPCODE, SUM(L.SL), SUM(L.JE)"));
        q = q + unitLines(a.dh, period);
        q << QStringLiteral(" AND L.JYLX IN ");
        q.in(words({"补水", "赠送", "出仓"})) << QStringLiteral(" GROUP BY L.HH, L.SPCODE");
        return q;
    };
    Sql kc(QStringLiteral("SELECT HH, PCDATA"));
    for (int n = 1; n <= kSalesSlots; ++n) kc << QStringLiteral(", DQKC%1").arg(n);
    for (int n = 1; n <= kSalesSlots; ++n) kc << QStringLiteral(", DQKC_YTS%1").arg(n);
    kc << QStringLiteral(" FROM BBGC_KHKTJCB WHERE PCDATA IN ");
    kc.in({p.toText, closing}) << QStringLiteral(" AND HH IN ");
    kc = kc + unitHh;
    kc << QStringLiteral(" ORDER BY HH, PCDATA, DH");
    db::ResultSet cs, ps, now, before, books;
    if (!run.select(c, &cs) || !run.select(pr, &ps) || !run.select(sales(p), &now) ||
        !run.select(sales(prev), &before) || !run.select(kc, &books))
        return run.finish();

    // Each product once per customer (codes trimmed), in code order.
    QHash<double, QMap<QString, QString>> products;
    for (const auto& r : ps.rows) {
        QMap<QString, QString>& list = products[num(r[0])];
        const QString code = text(r[1]);
        if (!list.contains(code)) list.insert(code, text(r[2]));
    }
    QHash<QString, std::pair<double, double>> thisPeriod;
    QHash<QString, double> lastMonth;
    for (const auto& r : now.rows) {
        auto& v = thisPeriod[sumKey(num(r[0]), text(r[1]))];
        v.first += num(r[2]);
        v.second += num(r[3]);
    }
    for (const auto& r : before.rows) lastMonth[sumKey(num(r[0]), text(r[1]))] += num(r[2]);
    // Day-book rows by customer and day: the first row found of each.
    QHash<QString, int> book;
    for (int i = 0; i < books.rows.size(); ++i) {
        const QString k = sumKey(num(books.rows[i][0]), text(books.rows[i][1]));
        if (!book.contains(k)) book.insert(k, i);
    }
    const auto stock = [&](double hh, const QString& day, int slot, bool deposit) {
        const int i = book.value(sumKey(hh, day), -1);
        if (i < 0 || slot < 1) return 0.0;
        return whole(num(books.rows[i][1 + slot + (deposit ? kSalesSlots : 0)]));
    };

    QVector<Row> rows;
    for (const auto& cr : cs.rows) {
        const double hh = num(cr[0]);
        bool first = true;
        const QMap<QString, QString> list = products.value(hh);
        for (auto it = list.begin(); it != list.end(); ++it) {
            int slot = 0;
            if (!barrelSlot(it.key(), &slot)) {
                run.fail(
                    QStringLiteral("商品代码%1的末两位不是数字,不能生成客户销售环比报表...").arg(it.key()));
                return run.finish();
            }
            const auto [sl, je] = thisPeriod.value(sumKey(hh, it.key()));
            const double price = sl != 0 ? cents(je / sl) : 0;
            Row row;
            row.set(QStringLiteral("DATABB"), p.key());
            row.set(QStringLiteral("KHLX"), numtostr(price));
            row.set(QStringLiteral("DH"), a.dh);
            row.set(QStringLiteral("HH"), hh);
            row.set(QStringLiteral("GLHH"), asRead(cr[1]));
            row.set(QStringLiteral("DZ"), first ? text(cr[2]) : QString());
            row.set(QStringLiteral("MC"), first ? text(cr[3]) : QString());
            row.set(QStringLiteral("DY"), asRead(cr[4]));
            row.set(QStringLiteral("SHFS"), it.key());
            row.set(QStringLiteral("DHHM"), it.value());
            row.set(QStringLiteral("SL1"), whole(lastMonth.value(sumKey(hh, it.key()))));
            row.set(QStringLiteral("JE1"), cents(sl));
            row.set(QStringLiteral("SL2"), stock(hh, closing, slot, false));
            row.set(QStringLiteral("JE2"), stock(hh, p.toText, slot, false));
            row.set(QStringLiteral("SL3"), stock(hh, closing, slot, true));
            row.set(QStringLiteral("JE3"), stock(hh, p.toText, slot, true));
            // Rows with all six figures 0 are left out; name and address go on the first row kept.
            double any = 0;
            for (const char* f : {"SL1", "JE1", "SL2", "JE2", "SL3", "JE3"})
                any += qAbs(row.num(QLatin1String(f)));
            if (any == 0) continue;
            rows.append(row);
            first = false;
        }
    }
    run.insertAll(kTable, rows);
    return run.finish();
}

}  // namespace qrn::server
