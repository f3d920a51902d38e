// Net revenue ZJE of the transaction lines, rewritten by the profit reports.
#include <QSet>
#include <algorithm>

#include "numtext.h"
#include "profit.h"

namespace qrn::server {

namespace {

const QStringList kConsumption = {QStringLiteral("收票"), QStringLiteral("送货")};
const QStringList kPrepaid = {QStringLiteral("预收"), QStringLiteral("预赠"), QStringLiteral("送票"),
                              QStringLiteral("售票")};
const QStringList kGiftKinds = {QStringLiteral("预赠"), QStringLiteral("送票"), QStringLiteral("赠送")};

// A prepaid line that consumption of the same customer and product can draw on.
struct Bill {
    QDate day;
    double xh = 0;
    QString djhm;
};
// Prepaid lines by customer and product.
using Bills = QHash<QString, QVector<Bill>>;

QString billKey(const QVariant& hh, const QString& spcode) {
    return numtostr(num(hh)) + QLatin1Char('\t') + spcode;
}

// The consumption lines of the unit in the period.
Sql consumption(const QString& dh, const Period& p, const QString& select) {
    Sql q(select);
    q << QStringLiteral(" FROM QRNLDZL L WHERE L.DH = ");
    q.bind(dh) << QStringLiteral(" AND L.JYLX IN ");
    q.in(kConsumption) << QStringLiteral(" AND ");
    return q.days(QStringLiteral("L.JYDATA"), p.from, p.to);
}

// Adds the prepaid lines up to the period's end of the customers that customers selects. DJLX is
// compared as an expression, so that SQLite (without statistics) takes the index of the few
// prepaid kinds rather than that of class X, nearly every line.
bool readBills(ReportRun& run, const Period& p, const Sql& customers, Bills* out) {
    Sql q(
        QStringLiteral("SELECT P.HH, P.SPCODE, P.JYDATA, P.XH, P.DJHM FROM QRNLDZL P"
                       " WHERE P.DJLX || '' = 'X' AND P.JYLX IN "));
    q.in(kPrepaid) << QStringLiteral(" AND P.JYDATA < ");
    q.bind(p.to.addDays(1)) << QStringLiteral(" AND P.HH IN (");
    q = q + customers;
    q << QStringLiteral(")");
    db::ResultSet rs;
    if (!run.select(q, &rs)) return false;
    for (const auto& r : rs.rows)
        (*out)[billKey(r[0], text(r[1]))].append({dateOf(r[2]), num(r[3]), text(r[4])});
    return true;
}

// The latest prepaid line (greatest XH) of the customer and product dated up to day.
const Bill* latestBill(const Bills& bills, const QString& key, const QDate& day) {
    const Bill* best = nullptr;
    auto it = bills.constFind(key);
    if (it == bills.constEnd()) return nullptr;
    for (const Bill& b : *it)
        if (b.day <= day && b.xh > 0 && (!best || b.xh > best->xh)) best = &b;
    return best;
}

// Customers that stand in for others: customer number -> number of the customer whose card is
// its group card BBGLHH (the first such row found).
bool readStandIns(ReportRun& run, const QVariantList& hhs, QHash<double, double>* out) {
    QHash<double, QString> group;
    for (const QVariantList& part : chunks(hhs)) {
        Sql q(QStringLiteral("SELECT HH, BBGLHH FROM QRNYHZL WHERE HH IN "));
        q.inValues(part);
        db::ResultSet rs;
        if (!run.select(q, &rs)) return false;
        for (const auto& r : rs.rows)
            if (text(r[1]).size() > 2 && !group.contains(num(r[0]))) group.insert(num(r[0]), text(r[1]));
    }
    QVariantList cards;
    for (const QString& c : QSet<QString>(group.begin(), group.end())) cards.append(c);
    QHash<QString, double> holder;
    for (const QVariantList& part : chunks(cards)) {
        Sql q(QStringLiteral("SELECT GLHH, HH FROM QRNYHZL WHERE GLHH IN "));
        q.inValues(part) << QStringLiteral(" ORDER BY XH");
        db::ResultSet rs;
        if (!run.select(q, &rs)) return false;
        for (const auto& r : rs.rows)
            if (!holder.contains(text(r[0]))) holder.insert(text(r[0]), num(r[1]));
    }
    for (auto it = group.begin(); it != group.end(); ++it)
        if (holder.contains(*it)) out->insert(it.key(), holder.value(*it));
    return true;
}

// Unit price of each prepaid bill: (money - value of goods given) / quantity, in cents.
bool readBillPrices(ReportRun& run, const GoodsTable& goods, const QSet<QString>& djhms,
                    QHash<QString, double>* out) {
    struct Sums {
        double money = 0, qty = 0, gift = 0;
    };
    QHash<QString, Sums> sums;
    if (djhms.isEmpty()) return true;
    // The bills' numbers go into a temporary table rather than IN lists of bound values, whose
    // binding cost grows with the square of their length.
    QVector<QVariantList> numbers;
    numbers.reserve(djhms.size());
    for (const QString& d : djhms) numbers.append({d});
    if (!fillTempTable(run, QStringLiteral("QRN_BILLDJHM"), {{"DJHM", TempType::Text}}, numbers))
        return false;
    // The bills' lines are found by their numbers, the temporary table leading (CROSS JOIN keeps
    // SQLite's order): SQLite, which has no statistics, would otherwise walk the DJLX index,
    // nearly every line ever written, and test each one against the numbers.
    Sql q(QStringLiteral(
        "SELECT B.DJHM, B.SPCODE, B.JYLX, SUM(B.SL), SUM(B.JE) FROM QRN_BILLDJHM N CROSS JOIN QRNLDZL B"
        " WHERE B.DJHM = N.DJHM AND B.DJLX || '' = 'X' AND B.JYLX IN "));
    q.in(kPrepaid + QStringList{QStringLiteral("赠送")})
        << QStringLiteral(" GROUP BY B.DJHM, B.SPCODE, B.JYLX");
    db::ResultSet rs;
    if (!run.select(q, &rs)) return false;
    for (const auto& r : rs.rows) {
        Sums& s = sums[text(r[0])];
        if (r[2].toString() == QStringLiteral("赠送")) {
            s.gift += num(r[3]) * goods.value(text(r[1])).dj;
        } else {
            s.qty += num(r[3]);
            s.money += num(r[4]);
        }
    }
    for (auto it = sums.begin(); it != sums.end(); ++it)
        out->insert(it.key(), it->qty == 0 ? 0.0 : cents((it->money - it->gift) / it->qty));
    return true;
}

// Writes ZJE = set + value on the lines grouped by value ("SL * ", "COALESCE(JE, 0) - "): the keys
// and their values go into a temporary table, joined to the lines in one UPDATE. The pairs go in
// in the order of the keys, so that the UPDATE visits the lines in the order they were written
// (page by page, not at random).
bool writeGroups(ReportRun& run, const QString& set, const QHash<double, QVariantList>& byValue) {
    QVector<std::pair<double, double>> sorted;
    for (auto it = byValue.begin(); it != byValue.end(); ++it)
        for (const QVariant& xh : *it) sorted.append({num(xh), it.key()});
    if (sorted.isEmpty()) return true;
    std::sort(sorted.begin(), sorted.end());
    QVector<QVariantList> pairs;
    pairs.reserve(sorted.size());
    for (const auto& [xh, v] : sorted) pairs.append({xh, v});
    return fillTempTable(run, QStringLiteral("QRN_NEWZJE"),
                         {{"XH", TempType::Number}, {"V", TempType::Number}}, pairs) &&
           run.exec(Sql(QStringLiteral("UPDATE QRNLDZL SET ZJE = ") + set +
                        QStringLiteral("N.V FROM QRN_NEWZJE N WHERE QRNLDZL.XH = N.XH")));
}

// A line whose stored value differs from the new one is to be written.
bool changes(const QVariant& stored, double value) { return stored.isNull() || stored.toDouble() != value; }

// Pass 1: consumption of prepaid water at the price of the bill it draws on; without a bill (or
// at a price of 0) at the cost price.
bool pricePrepaidConsumption(ReportRun& run, const GoodsTable& goods, const QString& dh, const Period& p) {
    db::ResultSet lines;
    if (!run.select(consumption(dh, p, QStringLiteral("SELECT L.XH, L.HH, L.SPCODE, L.JYDATA, L.SL, L.ZJE")),
                    &lines))
        return false;
    Bills bills;
    if (!readBills(run, p, consumption(dh, p, QStringLiteral("SELECT L.HH")), &bills)) return false;

    QVector<const Bill*> found(lines.rows.size(), nullptr);
    QSet<double> unpricedSet;
    for (int i = 0; i < lines.rows.size(); ++i) {
        const auto& r = lines.rows[i];
        found[i] = latestBill(bills, billKey(r[1], text(r[2])), dateOf(r[3]));
        if (!found[i]) unpricedSet.insert(num(r[1]));
    }
    QVariantList unpriced;
    for (double h : unpricedSet) unpriced.append(h);
    // Lines without a bill of their own draw on the bills of their group card's customer.
    QHash<double, double> standIn;
    if (!readStandIns(run, unpriced, &standIn)) return false;
    Bills groupBills;
    QVariantList holders;
    for (double h : QSet<double>(standIn.begin(), standIn.end())) holders.append(h);
    for (const QVariantList& part : chunks(holders)) {
        Sql q(QStringLiteral("SELECT H.HH FROM QRNYHZL H WHERE H.HH IN "));
        if (!readBills(run, p, q.inValues(part), &groupBills)) return false;
    }
    QSet<QString> djhms;
    for (int i = 0; i < lines.rows.size(); ++i) {
        const auto& r = lines.rows[i];
        if (!found[i] && standIn.contains(num(r[1])))
            found[i] = latestBill(groupBills, billKey(standIn.value(num(r[1])), text(r[2])), dateOf(r[3]));
        if (found[i]) djhms.insert(found[i]->djhm);
    }
    QHash<QString, double> price;
    if (!readBillPrices(run, goods, djhms, &price)) return false;

    // ZJE = the line's own SL times the price, one statement per price for the lines it changes.
    QHash<double, QVariantList> byPrice;
    for (int i = 0; i < lines.rows.size(); ++i) {
        const auto& r = lines.rows[i];
        double rate = found[i] ? price.value(found[i]->djhm) : 0.0;
        if (rate == 0) rate = goods.value(text(r[2])).dj;
        if (changes(r[5], num(r[4]) * rate)) byPrice[rate].append(num(r[0]));
    }
    return writeGroups(run, QStringLiteral("SL * "), byPrice);
}

// Lines of the unit in the period with one of kinds; columns under alias (may be empty).
Sql unitLines(const QString& start, const QString& dh, const Period& p, const QStringList& kinds,
              const QString& alias = QString()) {
    const QString a = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    Sql q(start);
    q << QStringLiteral(" WHERE ") << a << QStringLiteral("DH = ");
    q.bind(dh) << QStringLiteral(" AND ") << a << QStringLiteral("JYLX IN ");
    q.in(kinds) << QStringLiteral(" AND ");
    return q.days(a + QStringLiteral("JYDATA"), p.from, p.to);
}

const QStringList kSales = {QStringLiteral("销售"), QStringLiteral("月结")};

// Pass 2: a sale is worth its amount less the cost of the goods given on its document (every
// sale line of the document by the whole value).
bool priceSales(ReportRun& run, const GoodsTable& goods, const QString& dh, const Period& p) {
    Sql g(QStringLiteral(
        "SELECT G.DJHM, G.SPCODE, SUM(G.SL) FROM QRNLDZL G WHERE G.DJLX = 'X' AND G.JYLX IN "));
    g.in(kGiftKinds) << QStringLiteral(" AND G.DJHM IN (");
    g = g + unitLines(QStringLiteral("SELECT S.DJHM FROM QRNLDZL S"), dh, p, kSales, QStringLiteral("S"));
    g << QStringLiteral(") GROUP BY G.DJHM, G.SPCODE");
    db::ResultSet gifts, sales;
    if (!run.select(g, &gifts) ||
        !run.select(unitLines(QStringLiteral("SELECT S.XH, S.DJHM, S.JE, S.ZJE FROM QRNLDZL S"), dh, p,
                              kSales, QStringLiteral("S")),
                    &sales))
        return false;
    QHash<QString, double> value;
    for (const auto& r : gifts.rows) value[text(r[0])] += num(r[2]) * goods.value(text(r[1])).dj;
    QHash<double, QVariantList> byValue;
    for (const auto& r : sales.rows) {
        const double gift = value.value(text(r[1]));
        if (changes(r[3], num(r[2]) - gift)) byValue[gift].append(num(r[0]));
    }
    return writeGroups(run, QStringLiteral("COALESCE(JE, 0) - "), byValue);
}

}  // namespace

bool readGoods(ReportRun& run, GoodsTable* out) {
    db::ResultSet rs;
    if (!run.select(Sql(QStringLiteral("SELECT SPCODE, SPNAME, UNIT, LB, DJ FROM QRNWZZDMODEL")), &rs))
        return false;
    for (const auto& r : rs.rows) out->insert(text(r[0]), {text(r[1]), text(r[2]), text(r[3]), num(r[4])});
    return true;
}

bool updzje(ReportRun& run, const QString& dh, const Period& p) {
    GoodsTable goods;
    if (!readGoods(run, &goods) || !pricePrepaidConsumption(run, goods, dh, p)) return false;

    if (!priceSales(run, goods, dh, p)) return false;

    // Pass 3: goods given away that carry no value yet are valued at cost.
    db::ResultSet given;
    Sql q =
        unitLines(QStringLiteral("SELECT XH, SPCODE, SL, ZJE FROM QRNLDZL"), dh, p, {QStringLiteral("赠送")});
    q << QStringLiteral(" AND COALESCE(ZJE, 0) = 0");
    if (!run.select(q, &given)) return false;
    QHash<double, QVariantList> byCost;
    for (const auto& r : given.rows) {
        const double cost = goods.value(text(r[1])).dj;
        if (changes(r[3], num(r[2]) * cost)) byCost[cost].append(num(r[0]));
    }
    return writeGroups(run, QStringLiteral("SL * "), byCost);
}

}  // namespace qrn::server
