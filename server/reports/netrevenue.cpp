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
const QStringList kSales = {QStringLiteral("销售"), QStringLiteral("月结")};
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

// The lines that the net revenue reads: unit dh's lines of the period with one of kinds.
Sql unitLines(const QString& start, const QString& dh, const Period& p, const QStringList& kinds) {
    Sql q(start);
    q << QStringLiteral(" WHERE DH = ");
    q.bind(dh) << QStringLiteral(" AND JYLX IN ");
    q.in(kinds) << QStringLiteral(" AND ");
    return q.days(QStringLiteral("JYDATA"), p.from, p.to);
}

// Fills a temporary table of numbers (one column N), read by the statements that join it.
bool fillNumbers(ReportRun& run, const QString& table, TempType type, const QVariantList& values) {
    QVector<QVariantList> rows;
    rows.reserve(values.size());
    for (const QVariant& v : values) rows.append({v});
    return fillTempTable(run, table, {{"N", type}}, rows);
}

// Adds the prepaid lines up to the period's end of the customers hhs. DJLX is compared as an
// expression, so that SQLite (without statistics) takes the index of the few prepaid kinds rather
// than that of class X, nearly every line.
bool readBills(ReportRun& run, const Period& p, const QVariantList& hhs, Bills* out) {
    if (hhs.isEmpty()) return true;
    if (!fillNumbers(run, QStringLiteral("QRN_BILLHH"), TempType::Number, hhs)) return false;
    Sql q(
        QStringLiteral("SELECT P.HH, P.SPCODE, P.JYDATA, P.XH, P.DJHM FROM QRNLDZL P"
                       " WHERE P.DJLX || '' = 'X' AND P.JYLX IN "));
    q.in(kPrepaid) << QStringLiteral(" AND P.JYDATA < ");
    q.bind(p.to.addDays(1)) << QStringLiteral(" AND P.HH IN (SELECT N FROM QRN_BILLHH)");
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
    // binding cost grows with the square of their length, and lead a CROSS JOIN to the lines by
    // their DJHM index: SQLite, which has no statistics, would otherwise walk the DJLX index,
    // nearly every line ever written, and test each one against the numbers.
    if (!fillNumbers(run, QStringLiteral("QRN_BILLDJHM"), TempType::Text,
                     QVariantList(djhms.begin(), djhms.end())))
        return false;
    Sql q(QStringLiteral(
        "SELECT B.DJHM, B.SPCODE, B.JYLX, SUM(B.SL), SUM(B.JE) FROM QRN_BILLDJHM N CROSS JOIN QRNLDZL B"
        " WHERE B.DJHM = N.N AND B.DJLX || '' = 'X' AND B.JYLX IN "));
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

// The columns of the lines read, in this order.
enum Col { XH, HH, SPCODE, JYDATA, SL, JE, ZJE, DJHM, JYLX };

// A new net revenue: ZJE = SL * value, or for a sale ZJE = COALESCE(JE, 0) - value (the engine
// computes it, in the column's own arithmetic).
struct NewZje {
    double xh;
    double value;
    bool sale;
};

// A line whose stored value differs from the new one is to be written.
bool changes(const QVariant& stored, double value) { return stored.isNull() || stored.toDouble() != value; }

// Writes the new values: they go into a temporary table in the order of the lines' keys, joined
// to the lines in one UPDATE that visits them in the order they were written (page by page).
bool writeZje(ReportRun& run, QVector<NewZje>& writes) {
    if (writes.isEmpty()) return true;
    std::sort(writes.begin(), writes.end(), [](const NewZje& a, const NewZje& b) { return a.xh < b.xh; });
    QVector<QVariantList> rows;
    rows.reserve(writes.size());
    for (const NewZje& w : writes) rows.append({w.xh, w.value, w.sale ? 1 : 0});
    return fillTempTable(run, QStringLiteral("QRN_NEWZJE"),
                         {{"XH", TempType::Number}, {"V", TempType::Number}, {"K", TempType::Number}},
                         rows) &&
           run.exec(Sql(QStringLiteral("UPDATE QRNLDZL SET ZJE = CASE WHEN N.K = 1 THEN COALESCE(JE, 0) - N.V"
                                       " ELSE SL * N.V END FROM QRN_NEWZJE N WHERE QRNLDZL.XH = N.XH")));
}

// Pass 1: consumption of prepaid water at the price of the bill it draws on; without a bill (or
// at a price of 0) at the cost price.
bool pricePrepaidConsumption(ReportRun& run, const GoodsTable& goods, const Period& p,
                             const QVector<const QVariantList*>& lines, QVector<NewZje>* writes) {
    QSet<double> customerSet;
    for (const QVariantList* r : lines)
        if (!(*r)[HH].isNull()) customerSet.insert(num((*r)[HH]));
    Bills bills;
    if (!readBills(run, p, QVariantList(customerSet.begin(), customerSet.end()), &bills)) return false;

    QVector<const Bill*> found(lines.size(), nullptr);
    QSet<double> unpricedSet;
    for (int i = 0; i < lines.size(); ++i) {
        const QVariantList& r = *lines[i];
        found[i] = latestBill(bills, billKey(r[HH], text(r[SPCODE])), dateOf(r[JYDATA]));
        if (!found[i]) unpricedSet.insert(num(r[HH]));
    }
    // Lines without a bill of their own draw on the bills of their group card's customer.
    QHash<double, double> standIn;
    if (!readStandIns(run, QVariantList(unpricedSet.begin(), unpricedSet.end()), &standIn)) return false;
    Bills groupBills;
    const QSet<double> holders(standIn.begin(), standIn.end());
    if (!readBills(run, p, QVariantList(holders.begin(), holders.end()), &groupBills)) return false;
    QSet<QString> djhms;
    for (int i = 0; i < lines.size(); ++i) {
        const QVariantList& r = *lines[i];
        if (!found[i] && standIn.contains(num(r[HH])))
            found[i] = latestBill(groupBills, billKey(standIn.value(num(r[HH])), text(r[SPCODE])),
                                  dateOf(r[JYDATA]));
        if (found[i]) djhms.insert(found[i]->djhm);
    }
    QHash<QString, double> price;
    if (!readBillPrices(run, goods, djhms, &price)) return false;

    // ZJE = the line's own SL times the price, for the lines it changes.
    for (int i = 0; i < lines.size(); ++i) {
        const QVariantList& r = *lines[i];
        double rate = found[i] ? price.value(found[i]->djhm) : 0.0;
        if (rate == 0) rate = goods.value(text(r[SPCODE])).dj;
        if (changes(r[ZJE], num(r[SL]) * rate)) writes->append({num(r[XH]), rate, false});
    }
    return true;
}

// Pass 2: a sale is worth its amount less the cost of the goods given on its document (every
// sale line of the document by the whole value). The gifts are found by the kinds' index and
// the documents of the period's sales in a subquery: a temporary table of the documents and a
// join by their DJHM index cost several times more at a million lines.
bool priceSales(ReportRun& run, const GoodsTable& goods, const QString& dh, const Period& p,
                const QVector<const QVariantList*>& sales, QVector<NewZje>* writes) {
    if (sales.isEmpty()) return true;
    Sql g(QStringLiteral(
        "SELECT G.DJHM, G.SPCODE, SUM(G.SL) FROM QRNLDZL G WHERE G.DJLX = 'X' AND G.JYLX IN "));
    g.in(kGiftKinds) << QStringLiteral(" AND G.DJHM IN (");
    g = g + unitLines(QStringLiteral("SELECT DJHM FROM QRNLDZL"), dh, p, kSales);
    g << QStringLiteral(") GROUP BY G.DJHM, G.SPCODE");
    db::ResultSet gifts;
    if (!run.select(g, &gifts)) return false;
    QHash<QString, double> value;
    for (const auto& r : gifts.rows) value[text(r[0])] += num(r[2]) * goods.value(text(r[1])).dj;
    for (const QVariantList* r : sales) {
        const double gift = value.value(text((*r)[DJHM]));
        if (changes((*r)[ZJE], num((*r)[JE]) - gift)) writes->append({num((*r)[XH]), gift, true});
    }
    return true;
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
    if (!readGoods(run, &goods)) return false;
    // The period's lines of all three passes in one read; no pass writes a column another reads.
    const QString given = QStringLiteral("赠送");
    db::ResultSet lines;
    if (!run.select(
            unitLines(QStringLiteral("SELECT XH, HH, SPCODE, JYDATA, SL, JE, ZJE, DJHM, JYLX FROM QRNLDZL"),
                      dh, p, kConsumption + kSales + QStringList{given}),
            &lines))
        return false;
    QVector<const QVariantList*> consumed, sold;
    QVector<NewZje> writes;
    for (const QVariantList& r : lines.rows) {
        const QString kind = r[JYLX].toString();
        if (kConsumption.contains(kind)) {
            consumed.append(&r);
        } else if (kSales.contains(kind)) {
            sold.append(&r);
        } else if (r[ZJE].isNull() || num(r[ZJE]) == 0) {
            // Pass 3: goods given away that carry no value yet are valued at cost.
            const double cost = goods.value(text(r[SPCODE])).dj;
            if (changes(r[ZJE], num(r[SL]) * cost)) writes.append({num(r[XH]), cost, false});
        }
    }
    return pricePrepaidConsumption(run, goods, p, consumed, &writes) &&
           priceSales(run, goods, dh, p, sold, &writes) && writeZje(run, writes);
}

}  // namespace qrn::server
