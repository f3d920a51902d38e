// Customer sales by kind (BB_YHXSHZ, "bb_yhxshz"): for each customer of the unit's lines in the
// period a heading row and one row per product with whole-number counters by kind. The table
// holds only the last run of each unit.
#include <QHash>
#include <algorithm>
#include <vector>

#include "reportframe.h"

namespace qrn::server {

namespace {

struct Counter {
    const char* column;
    QStringList kinds;
};

const Counter kCounters[] = {
    {"X_MKS", {QStringLiteral("预收"), QStringLiteral("售票")}},
    {"X_ZKS", {QStringLiteral("预赠"), QStringLiteral("送票")}},
    {"X_SKS", {QStringLiteral("送货"), QStringLiteral("收票")}},
    {"X_XSS",
     {QStringLiteral("调出"), QStringLiteral("销售"), QStringLiteral("补水"), QStringLiteral("月结"),
      QStringLiteral("自用"), QStringLiteral("促销"), QStringLiteral("赠送"), QStringLiteral("批发"),
      QStringLiteral("分销"), QStringLiteral("代送")}},
    {"X_JTS", {QStringLiteral("借桶")}},
    {"X_HTS", {QStringLiteral("还桶")}},
    {"X_YTS", {QStringLiteral("押桶")}},
    {"X_TTS", {QStringLiteral("退桶")}},
};

void zeroCounters(Row& row) {
    for (const Counter& c : kCounters) row.set(QLatin1String(c.column), 0);
}

const char* counterOf(const QString& jylx) {
    for (const Counter& c : kCounters)
        if (c.kinds.contains(jylx)) return c.column;
    return nullptr;
}

// A line's group of GROUP BY L.HH, L.SPCODE, L.JYLX, its values as stored: the ids of its
// customer (0 for NULL), code and kind (0 for NULL, texts compared byte for byte).
struct GroupKey {
    quint32 customer, code, kind;
    bool operator==(const GroupKey&) const = default;
};

size_t qHash(const GroupKey& k, size_t seed = 0) { return qHashMulti(seed, k.customer, k.code, k.kind); }

// Texts as stored, numbered from 1 in the order met (0 for NULL), and each number's bytes.
struct Texts {
    QHash<QByteArray, quint32> ids;
    std::vector<QByteArray> bytes{QByteArray()};
    quint32 of(const db::Reader& r, int c) { return r.isNull(c) ? 0 : of(r.utf8(c)); }
    quint32 of(const QVariant& v) { return v.isNull() ? 0 : of(QByteArrayView(v.toString().toUtf8())); }
    quint32 of(QByteArrayView v) {
        const quint32 id = textId(ids, v);
        if (id == bytes.size()) bytes.push_back(v.toByteArray());
        return id;
    }
    // Each number's text as text() reads a value: trimmed, and null for NULL.
    std::vector<QString> trimmed() const {
        std::vector<QString> out(bytes.size());
        for (size_t i = 1; i < bytes.size(); ++i) out[i] = QString::fromUtf8(bytes[i]).trimmed();
        return out;
    }
};

// One group of GROUP BY L.HH, L.SPCODE, L.JYLX: its customer as num() reads HH, the numbers of
// its code, kind and MAX(SPNAME) (0 for NULL), and SUM(SL).
struct Group {
    double customer;
    quint32 code, kind, name;
    double sl;
};

struct Groups {
    Texts codes, kinds, names;
    std::vector<Group> list;
};

// The groups summed in one walk of the period's lines: SQLite's GROUP BY sorted every line of
// the period first (3.7 s of a month of a million lines, whose walk alone takes 0.5 s).
bool sumByWalk(ReportRun& run, const Sql& period, Groups* out) {
    QHash<double, quint32> customers;
    QHash<GroupKey, quint32> at;  // each group's place in out->list
    Sql q = Sql(QStringLiteral("SELECT L.HH, L.SPCODE, L.JYLX, L.SL, L.SPNAME")) + period;
    return run.read(q, [&](const db::Reader& r) {
        quint32 customer = 0;
        const double hh = r.isNull(0) || r.number(0) == 0 ? 0.0 : r.number(0);  // -0 groups with 0
        if (!r.isNull(0)) {
            auto it = customers.constFind(hh);
            if (it == customers.constEnd()) it = customers.insert(hh, quint32(customers.size() + 1));
            customer = *it;
        }
        const quint32 code = out->codes.of(r, 1), kind = out->kinds.of(r, 2);
        auto place = at.constFind({customer, code, kind});
        if (place == at.constEnd()) {
            place = at.insert({customer, code, kind}, quint32(out->list.size()));
            out->list.push_back({hh, code, kind, 0, 0.0});
        }
        Group& g = out->list[*place];
        g.sl += r.number(3);
        if (!r.isNull(4)) {
            const quint32 name = out->names.of(r, 4);
            if (g.name == 0 || out->names.bytes[g.name] < out->names.bytes[name]) g.name = name;
        }
    });
}

}  // namespace

QString genyhxshz(Session& s, const ReportArgs& a) {
    ReportRun run(s);
    Period p;
    if (!run.readPeriod(a, &p)) return run.finish();
    if (!run.removeRows(QStringLiteral("BB_YHXSHZ"), {{"DH", a.dh}})) return run.finish();

    Sql period(QStringLiteral(" FROM QRNLDZL L WHERE L.DH = "));
    period.bind(a.dh) << QStringLiteral(" AND ");
    period.days(QStringLiteral("L.JYDATA"), p.from, p.to);
    db::ResultSet customers;
    Sql c(QStringLiteral("SELECT Y.HH, Y.GLHH, Y.DZ, Y.KHLX, Y.MC, Y.DHHM FROM QRNYHZL Y WHERE Y.DH = "));
    c.bind(a.dh) << QStringLiteral(" AND Y.HH IN (SELECT L.HH");
    c = c + period;
    c << QStringLiteral(") ORDER BY Y.HH, Y.XH");
    Groups groups;
    if (!run.select(c, &customers)) return run.finish();
    if (s.db()->engine() == db::Engine::SQLite) {
        if (!sumByWalk(run, period, &groups)) return run.finish();
    } else {
        // PostgreSQL groups by hashing, and its MAX follows the database's collation.
        Sql q = Sql(QStringLiteral("SELECT L.HH, L.SPCODE, L.JYLX, SUM(L.SL), MAX(L.SPNAME)")) + period;
        q << QStringLiteral(" GROUP BY L.HH, L.SPCODE, L.JYLX");
        db::ResultSet sums;
        if (!run.select(q, &sums)) return run.finish();
        for (const auto& r : sums.rows)
            groups.list.push_back(
                {num(r[0]), groups.codes.of(r[1]), groups.kinds.of(r[2]), groups.names.of(r[4]), num(r[3])});
    }

    // The product rows by customer and code (codes alike once trimmed make one row), in text()'s
    // order of the codes.
    const std::vector<QString> product = groups.codes.trimmed(), name = groups.names.trimmed();
    std::vector<quint32> rank(product.size());
    {
        std::vector<quint32> ids(product.size());
        for (quint32 i = 0; i < ids.size(); ++i) ids[i] = i;
        std::sort(ids.begin(), ids.end(), [&](quint32 x, quint32 y) { return product[x] < product[y]; });
        for (size_t i = 1; i < ids.size(); ++i)
            rank[ids[i]] = rank[ids[i - 1]] + (product[ids[i - 1]] < product[ids[i]] ? 1 : 0);
    }
    std::vector<const char*> counter(groups.kinds.bytes.size());
    for (size_t i = 0; i < counter.size(); ++i) counter[i] = counterOf(QString::fromUtf8(groups.kinds.bytes[i]));
    std::sort(groups.list.begin(), groups.list.end(), [&](const Group& x, const Group& y) {
        return x.customer != y.customer ? x.customer < y.customer : rank[x.code] < rank[y.code];
    });

    // One row per customer and code, the groups of its kinds added up; each customer's rows
    // found by the customer.
    std::vector<Row> products;
    QHash<double, std::pair<size_t, size_t>> ofCustomer;  // the customer's rows [first, last)
    const Group* previousGroup = nullptr;
    for (const Group& r : groups.list) {
        if (!previousGroup || previousGroup->customer != r.customer || rank[previousGroup->code] != rank[r.code]) {
            Row& row = products.emplace_back();
            // The heading's columns, empty: one column list for every row, so that the rows go in
            // large statements (an empty column is what an unnamed one holds).
            row.set(QStringLiteral("DH"), a.dh);
            row.set(QStringLiteral("HH"), r.customer);
            for (const char* c : {"GLHH", "DZ", "KHLX", "MC"}) row.set(QLatin1String(c), QVariant());
            row.set(QStringLiteral("DHHM"), QString());
            zeroCounters(row);
            auto range = ofCustomer.find(r.customer);
            if (range == ofCustomer.end()) range = ofCustomer.insert(r.customer, {products.size() - 1, 0});
            range->second = products.size();
        }
        previousGroup = &r;
        Row& row = products.back();
        if (name[r.name] > row.value(QStringLiteral("DHHM")).toString()) row.set(QStringLiteral("DHHM"), name[r.name]);
        if (counter[r.kind]) row.add(QLatin1String(counter[r.kind]), whole(r.sl));
    }

    QVector<Row> rows;
    double previous = -1;
    for (const auto& y : customers.rows) {
        const double hh = num(y[0]);
        if (hh == previous) continue;
        previous = hh;
        Row head;
        head.set(QStringLiteral("DH"), a.dh);
        head.set(QStringLiteral("HH"), hh);
        head.set(QStringLiteral("GLHH"), text(y[1]));
        head.set(QStringLiteral("DZ"), text(y[2]));
        head.set(QStringLiteral("KHLX"), text(y[3]));
        head.set(QStringLiteral("MC"), text(y[4]));
        head.set(QStringLiteral("DHHM"), text(y[5]));
        zeroCounters(head);
        rows.append(head);
        if (const auto range = ofCustomer.constFind(hh); range != ofCustomer.constEnd())
            for (size_t i = range->first; i < range->second; ++i) rows.append(products[i]);
    }
    run.insertAll(QStringLiteral("BB_YHXSHZ"), rows);
    return run.finish();
}

}  // namespace qrn::server
