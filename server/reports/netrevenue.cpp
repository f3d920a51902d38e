// Net revenue ZJE of the transaction lines, rewritten by the profit reports.
#include <QSet>
#include <algorithm>
#include <deque>

#include "numtext.h"
#include "profit.h"

namespace qrn::server {

namespace {

const QStringList kConsumption = {QStringLiteral("收票"), QStringLiteral("送货")};
const QStringList kPrepaid = {QStringLiteral("预收"), QStringLiteral("预赠"), QStringLiteral("送票"),
                              QStringLiteral("售票")};
const QStringList kSales = {QStringLiteral("销售"), QStringLiteral("月结")};
const QStringList kGiftKinds = {QStringLiteral("预赠"), QStringLiteral("送票"), QStringLiteral("赠送")};
const QString kGiven = QStringLiteral("赠送");

// A prepaid line that consumption of the same customer and product can draw on, with the unit
// price of its bill once known.
struct Bill {
    QDate day;
    double xh = 0;
    QString djhm;
    double price = 0;
};
// Prepaid lines by customer and product (Ids::key).
using Bills = QHash<quint64, QVector<Bill>>;

// Small numbers for the customers and products met: customers that read alike as numbers are
// one customer, products are their trimmed codes.
class Ids {
  public:
    quint32 customer(double hh) {
        auto it = customers_.constFind(hh);
        if (it == customers_.constEnd()) {
            const QString t = numtostr(hh);
            auto byText = customerTexts_.constFind(t);
            if (byText == customerTexts_.constEnd())
                byText = customerTexts_.insert(t, quint32(customerTexts_.size()));
            it = customers_.insert(hh, *byText);
        }
        return *it;
    }
    quint32 product(QByteArrayView utf8) {
        const QByteArray raw = QByteArray::fromRawData(utf8.data(), utf8.size());
        auto it = rawProducts_.constFind(raw);
        if (it == rawProducts_.constEnd()) {
            const QString code = QString::fromUtf8(utf8).trimmed();
            auto byCode = std::find(products_.cbegin(), products_.cend(), code);
            if (byCode == products_.cend()) byCode = products_.insert(products_.cend(), code);
            it = rawProducts_.insert(QByteArray(utf8.data(), utf8.size()),
                                     quint32(byCode - products_.cbegin()));
        }
        return *it;
    }
    const QString& productCode(quint32 id) const { return products_[id]; }
    bool hasProduct(quint32 id) const { return id < quint32(products_.size()); }
    static quint64 key(quint32 customer, quint32 product) { return quint64(customer) << 32 | product; }

  private:
    QHash<double, quint32> customers_;
    QHash<QString, quint32> customerTexts_;
    QHash<QByteArray, quint32> rawProducts_;
    QVector<QString> products_;
};

QString trimmedText(QByteArrayView utf8) { return QString::fromUtf8(utf8).trimmed(); }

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
bool readBills(ReportRun& run, const Period& p, const QVariantList& hhs, Ids& ids, Bills* out) {
    if (hhs.isEmpty()) return true;
    if (!fillNumbers(run, QStringLiteral("QRN_BILLHH"), TempType::Number, hhs)) return false;
    Sql q(
        QStringLiteral("SELECT P.HH, P.SPCODE, P.JYDATA, P.XH, P.DJHM FROM QRNLDZL P"
                       " WHERE P.DJLX || '' = 'X' AND P.JYLX IN "));
    q.in(kPrepaid) << QStringLiteral(" AND P.JYDATA < ");
    q.bind(p.to.addDays(1)) << QStringLiteral(" AND P.HH IN (SELECT N FROM QRN_BILLHH)");
    return run.read(q, [&](const db::Reader& r) {
        (*out)[Ids::key(ids.customer(r.number(0)), ids.product(r.utf8(1)))].append(
            {r.date(2), r.number(3), trimmedText(r.utf8(4))});
    });
}

// The latest prepaid line (greatest XH) of the customer and product dated up to day.
const Bill* latestBill(const Bills& bills, quint64 key, const QDate& day) {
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
    // The numbers go into a temporary table that leads the join (an IN list of thousands of bound
    // values costs more to bind than to run); a customer's rows come in the HH index's order.
    if (hhs.isEmpty()) return true;
    if (!fillNumbers(run, QStringLiteral("QRN_ASKHH"), TempType::Number, hhs)) return false;
    db::ResultSet rs;
    if (!run.select(Sql(QStringLiteral("SELECT Y.HH, Y.BBGLHH FROM QRN_ASKHH N CROSS JOIN QRNYHZL Y"
                                       " WHERE Y.HH = N.N")),
                    &rs))
        return false;
    for (const auto& r : rs.rows)
        if (text(r[1]).size() > 2 && !group.contains(num(r[0]))) group.insert(num(r[0]), text(r[1]));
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

// The kinds of line that the net revenue prices, and the others that a sink reads with them.
enum class Kind { Consumption, Sale, Given, Other };

// A line of the period as the net revenue reads it.
struct Line {
    double key;  // where the write finds it: its rowid on SQLite, its XH on PostgreSQL
    double hh;
    bool hasHh;
    quint32 product;  // Ids::product
    QDate day;
    double sl, je, zje;
    bool slNull, zjeNull;
    QString djhm;  // read for sales only
    Kind kind;
    int index;  // in the order read
};

// A new net revenue: ZJE = SL * value, or for a sale ZJE = COALESCE(JE, 0) - value (the engine
// computes it, in the column's own arithmetic).
struct NewZje {
    double key;
    double value;
    bool sale;
    int line;  // Line::index
};

// A line whose stored value differs from the new one is to be written.
bool changes(const Line& l, double value) { return l.zjeNull || l.zje != value; }

// Writes the new values in the order of the lines' keys, so that the lines are visited in the
// order they were written (page by page): they go into a temporary table joined to the lines in
// one UPDATE. On SQLite the table is keyed by the lines' rowids, which the UPDATE seeks directly
// (no lookup in the XH index); elsewhere it is joined by XH.
bool writeZje(ReportRun& run, QVector<NewZje>& writes) {
    if (writes.isEmpty()) return true;
    std::sort(writes.begin(), writes.end(), [](const NewZje& a, const NewZje& b) { return a.key < b.key; });
    db::Database& db = *run.session().db();
    if (db.engine() == db::Engine::SQLite) {
        if (!run.exec(Sql(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS QRN_NEWZJER"
                                         " (R INTEGER PRIMARY KEY, V DOUBLE PRECISION, K INTEGER)"))) ||
            !run.exec(Sql(QStringLiteral("DELETE FROM QRN_NEWZJER"))))
            return false;
        // The rows go kPerRun to a run of one prepared statement (the last run takes the rest).
        constexpr int kPerRun = 200;
        const QString fill = QStringLiteral("INSERT INTO QRN_NEWZJER (R, V, K) VALUES (?, ?, ?)");
        QString err;
        std::unique_ptr<db::Statement> full, last;
        QVector<QVariant> values;
        for (int i = 0; err.isEmpty() && i < writes.size(); i += kPerRun) {
            const int n = int(std::min<qsizetype>(kPerRun, writes.size() - i));
            std::unique_ptr<db::Statement>& st = n == kPerRun ? full : last;
            if (!st && !(st = db.prepare(fill + QStringLiteral(", (?, ?, ?)").repeated(n - 1), &err))) break;
            values.resize(3 * n);
            for (int j = 0; j < n; ++j) {
                const NewZje& w = writes[i + j];
                values[3 * j] = qint64(w.key);
                values[3 * j + 1] = w.value;
                values[3 * j + 2] = w.sale ? 1 : 0;
            }
            err = st->run(values.constData(), 3 * n);
        }
        if (!err.isEmpty()) {
            run.fail(err);
            return false;
        }
        return run.exec(Sql(QStringLiteral(
            "UPDATE QRNLDZL SET ZJE = (SELECT CASE WHEN N.K = 1 THEN COALESCE(QRNLDZL.JE, 0) - N.V"
            " ELSE QRNLDZL.SL * N.V END FROM QRN_NEWZJER N WHERE N.R = QRNLDZL.rowid)"
            " WHERE rowid IN (SELECT R FROM QRN_NEWZJER)")));
    }
    QVector<QVariantList> rows;
    rows.reserve(writes.size());
    for (const NewZje& w : writes) rows.append({w.key, w.value, w.sale ? 1 : 0});
    return fillTempTable(run, QStringLiteral("QRN_NEWZJE"),
                         {{"XH", TempType::Number}, {"V", TempType::Number}, {"K", TempType::Number}},
                         rows) &&
           run.exec(Sql(QStringLiteral("UPDATE QRNLDZL SET ZJE = CASE WHEN N.K = 1 THEN COALESCE(JE, 0) - N.V"
                                       " ELSE SL * N.V END FROM QRN_NEWZJE N WHERE QRNLDZL.XH = N.XH")));
}

// Pass 1: consumption of prepaid water at the price of the bill it draws on; without a bill (or
// at a price of 0) at the cost price. A customer without a bill of its own draws on the bills of
// its group card's customer; the stand-ins of every customer are found first, so that the bills
// of the customers and of their stand-ins are read in one statement.
bool pricePrepaidConsumption(ReportRun& run, const QVector<double>& costs, Ids& ids, const GoodsTable& goods,
                             const Period& p, const QVector<const Line*>& lines, QVector<NewZje>* writes) {
    QSet<double> customerSet, askedSet;
    for (const Line* l : lines) {
        if (l->hasHh) customerSet.insert(l->hh);
        askedSet.insert(l->hh);
    }
    QHash<double, double> standIn;
    if (!readStandIns(run, QVariantList(askedSet.begin(), askedSet.end()), &standIn)) return false;
    QSet<double> readSet = customerSet;
    for (double h : std::as_const(standIn)) readSet.insert(h);
    Bills bills;
    if (!readBills(run, p, QVariantList(readSet.begin(), readSet.end()), ids, &bills)) return false;

    // A line's own bills are those of a customer of the lines (a line without a customer counts
    // as customer 0); without one it draws on its stand-in's.
    QVector<const Bill*> found(lines.size(), nullptr);
    QSet<QString> djhms;
    QHash<double, std::pair<qint64, qint64>>
        customerOf;  // ids of the line's own bills, its stand-in's; -1: none
    for (int i = 0; i < lines.size(); ++i) {
        const Line& l = *lines[i];
        auto c = customerOf.constFind(l.hh);
        if (c == customerOf.constEnd()) {
            auto s = standIn.constFind(l.hh);
            c = customerOf.insert(l.hh, {customerSet.contains(l.hh) ? qint64(ids.customer(l.hh)) : -1,
                                         s == standIn.constEnd() ? -1 : qint64(ids.customer(*s))});
        }
        if (c->first >= 0) found[i] = latestBill(bills, Ids::key(quint32(c->first), l.product), l.day);
        if (!found[i] && c->second >= 0)
            found[i] = latestBill(bills, Ids::key(quint32(c->second), l.product), l.day);
        if (found[i]) djhms.insert(found[i]->djhm);
    }
    QHash<QString, double> price;
    if (!readBillPrices(run, goods, djhms, &price)) return false;
    for (QVector<Bill>& list : bills)
        for (Bill& b : list) b.price = price.value(b.djhm);

    // ZJE = the line's own SL times the price, for the lines it changes.
    for (int i = 0; i < lines.size(); ++i) {
        const Line& l = *lines[i];
        double rate = found[i] ? found[i]->price : 0.0;
        if (rate == 0) rate = costs[l.product];
        if (changes(l, l.sl * rate)) writes->append({l.key, rate, false, l.index});
    }
    return true;
}

// Pass 2: a sale is worth its amount less the cost of the goods given on its document (every
// sale line of the document by the whole value). The gifts are read by the kinds' index, summed
// by document and product, and those of the documents of the period's sales (docs, their DJHM
// as stored) kept: walking the gifts is what a test of each against the sales' documents in the
// statement costs as well, and the documents' own read walked every line of the unit.
bool priceSales(ReportRun& run, const GoodsTable& goods, const QSet<QByteArray>& docs,
                const QVector<const Line*>& sales, QVector<NewZje>* writes) {
    if (sales.isEmpty()) return true;
    Sql g(QStringLiteral(
        "SELECT G.DJHM, G.SPCODE, SUM(G.SL) FROM QRNLDZL G WHERE G.DJLX || '' = 'X' AND G.JYLX IN "));
    g.in(kGiftKinds) << QStringLiteral(" GROUP BY G.DJHM, G.SPCODE");
    QHash<QString, double> value;
    if (!run.read(g, [&](const db::Reader& r) {
            if (r.isNull(0)) return;
            const QByteArrayView djhm = r.utf8(0);
            if (!docs.contains(QByteArray::fromRawData(djhm.data(), djhm.size()))) return;
            value[trimmedText(djhm)] += r.number(2) * goods.value(trimmedText(r.utf8(1))).dj;
        }))
        return false;
    for (const Line* l : sales) {
        const double gift = value.value(l->djhm);
        if (changes(*l, l->je - gift)) writes->append({l->key, gift, true, l->index});
    }
    return true;
}

// The pass of a line by its JYLX as stored (compared as it stands, untrimmed): consumption,
// sale, goods given, or else none (a kind that only a sink reads).
class Kinds {
  public:
    Kinds() {
        for (const QString& k : kConsumption) add(k, Kind::Consumption);
        for (const QString& k : kSales) add(k, Kind::Sale);
        add(kGiven, Kind::Given);
    }
    Kind operator()(QByteArrayView jylx) const {
        for (const auto& [text, kind] : kinds_)
            if (jylx == text) return kind;
        return Kind::Other;
    }

  private:
    void add(const QString& k, Kind kind) { kinds_.append({k.toUtf8(), kind}); }
    QVector<std::pair<QByteArray, Kind>> kinds_;
};

}  // namespace

bool readGoods(ReportRun& run, GoodsTable* out) {
    db::ResultSet rs;
    if (!run.select(Sql(QStringLiteral("SELECT SPCODE, SPNAME, UNIT, LB, DJ FROM QRNWZZDMODEL")), &rs))
        return false;
    for (const auto& r : rs.rows) out->insert(text(r[0]), {text(r[1]), text(r[2]), text(r[3]), num(r[4])});
    return true;
}

bool updzje(ReportRun& run, const QString& dh, const Period& p, const LineSink* sink) {
    GoodsTable goods;
    if (!readGoods(run, &goods)) return false;
    // The period's lines of all three passes in one read; no pass writes a column another reads.
    const bool sqlite = run.session().db()->engine() == db::Engine::SQLite;
    const QString columns = QStringLiteral("SELECT XH, HH, SPCODE, JYDATA, SL, JE, ZJE, DJHM, JYLX") +
                            (sqlite ? QStringLiteral(", rowid") : QString()) +
                            (sink ? QStringLiteral(", ") + sink->columns : QString()) +
                            QStringLiteral(" FROM QRNLDZL");
    const int rowid = kNrJylx + 1, firstExtra = sqlite ? rowid + 1 : rowid;
    QStringList kindsRead = kConsumption + kSales + QStringList{kGiven};
    if (sink)
        for (const QString& k : sink->kinds)
            if (!kindsRead.contains(k)) kindsRead.append(k);
    const Kinds kinds;
    Ids ids;
    std::deque<Line> lines;  // grows without moving the lines read
    QSet<QByteArray> saleDocs;
    if (!run.read(unitLines(columns, dh, p, kindsRead), [&](const db::Reader& r) {
            Line l;
            l.index = int(lines.size());
            if (sink) sink->read(r, firstExtra, l.index);
            l.kind = kinds(r.utf8(kNrJylx));
            l.key = r.number(sqlite ? rowid : kNrXh);
            l.hasHh = !r.isNull(kNrHh);
            l.hh = r.number(kNrHh);
            l.sl = r.number(kNrSl);
            l.slNull = r.isNull(kNrSl);
            l.je = r.number(kNrJe);
            l.zjeNull = r.isNull(kNrZje);
            l.zje = r.number(kNrZje);
            if (l.kind != Kind::Other) {
                l.product = ids.product(r.utf8(kNrSpcode));
                l.day = r.date(kNrJydata);
            }
            if (l.kind == Kind::Sale) {
                l.djhm = trimmedText(r.utf8(kNrDjhm));
                const QByteArrayView doc = r.utf8(kNrDjhm);
                if (!r.isNull(kNrDjhm) && !saleDocs.contains(QByteArray::fromRawData(doc.data(), doc.size())))
                    saleDocs.insert(doc.toByteArray());
            }
            lines.push_back(std::move(l));
        }))
        return false;
    // Cost price by product of the lines (products that only bills name are never looked up).
    QVector<double> costs;
    for (quint32 id = 0; ids.hasProduct(id); ++id) costs.append(goods.value(ids.productCode(id)).dj);
    QVector<const Line*> consumed, sold;
    QVector<NewZje> writes;
    for (const Line& l : lines) {
        if (l.kind == Kind::Consumption) {
            consumed.append(&l);
        } else if (l.kind == Kind::Sale) {
            sold.append(&l);
        } else if (l.kind == Kind::Given && (l.zjeNull || l.zje == 0)) {
            // Pass 3: goods given away that carry no value yet are valued at cost.
            const double cost = costs[l.product];
            if (changes(l, l.sl * cost)) writes.append({l.key, cost, false, l.index});
        }
    }
    if (!pricePrepaidConsumption(run, costs, ids, goods, p, consumed, &writes) ||
        !priceSales(run, goods, saleDocs, sold, &writes) || !writeZje(run, writes))
        return false;
    if (!sink) return true;
    // Each line's ZJE as the UPDATE left it: SL * value (NULL without SL) or COALESCE(JE, 0) -
    // value, in the same double arithmetic; the lines not written keep theirs.
    std::vector<const NewZje*> written(lines.size(), nullptr);
    for (const NewZje& w : writes) written[size_t(w.line)] = &w;
    for (const Line& l : lines) {
        const NewZje* w = written[size_t(l.index)];
        if (!w)
            sink->zje(l.index, l.zjeNull, l.zje);
        else if (w->sale)
            sink->zje(l.index, false, l.je - w->value);
        else
            sink->zje(l.index, l.slNull, l.sl * w->value);
    }
    return true;
}

}  // namespace qrn::server
