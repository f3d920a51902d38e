// Shop posting of a three-line sale inside one transaction, against its floor: the very UPDATE
// statements that posting issues, captured from the database (text and bound values) and run
// directly in one transaction through the same database layer. A second floor runs them with
// the values written into the text. Argument 1: the transaction commits (synchronous=FULL);
// 0: it is rolled back. Run: build/bench/bench_posting
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QRegularExpression>
#include <QSqlDriver>

#include "createdb.h"
#include "daybook.h"
#include "postingrun.h"
#include "session.h"
#include "shopposting.h"
#include "testdb.h"

namespace {

using qrn::server::Booking;

const QString kDay = QStringLiteral("20240305");

struct World {
    qrn::test::TestDb db{qrn::db::Engine::SQLite};
    std::unique_ptr<qrn::server::Session> s;
    QVector<Booking> sale;
    // The floor: the UPDATEs of one posting of the sale, as text with "?" and bound values, and
    // with the values written in.
    struct Update {
        QString sql;
        QVariantList params;
        QString literal;
    };
    QVector<Update> updates;

    World() {
        qrn::db::Database& d = *db.db();
        if (!qrn::server::createdb(d, QStringLiteral("bench")).isEmpty()) std::abort();
        int xh = 100000;
        for (auto [code, lb] : {std::pair{"1001", "产成品"}, {"1002", "产成品"}, {"3001", "饮水机"}})
            d.exec(
                "INSERT INTO QRNWZZDMODEL (XH, SPCODE, SPNAME, UNIT, LB, DJ) VALUES (?, ?, ?, '桶', ?, 10)",
                {++xh, code, QStringLiteral("产品") + code, lb});
        d.exec(
            "INSERT INTO QRNYHZL (XH, HH, DH, GLHH, MC, PP1, PP2, QPSL, QPSL1, QPSL2, MJSL, XFJF, XFJE) "
            "VALUES (?, 1, '01', '000001', '客户', '1001', '1002', 0, 0, 0, 0, 0, 0)",
            {++xh});
        s = std::make_unique<qrn::server::Session>(db.dir().path(), db.connectAgain());
        if (qrn::server::initwzzdday(*s, "01", kDay) != u"Y") std::abort();
        for (auto [code, sl] : {std::pair{"1001", 2.0}, {"1002", 1.0}, {"3001", 1.0}}) {
            Booking b;
            b.hh = "1", b.dh = "01", b.spcode = code, b.djlx = "X", b.jylx = "销售", b.day = kDay;
            b.sl = sl, b.je = 10 * sl, b.ss = 10 * sl, b.fkfs = "现金";
            sale << b;
        }
        capture();
    }

    sqlite3* handle() {
        const QVariant h = s->db()->handle().driver()->handle();
        return *static_cast<sqlite3* const*>(h.constData());
    }

    // The values of the expanded text, found between the pieces of the text with "?".
    static QVariantList valuesOf(const QString& sql, const QString& expanded) {
        const QStringList pieces = sql.split(u'?');
        if (pieces.size() == 1) return {};
        QVariantList values;
        qsizetype at = pieces[0].size();
        for (int i = 1; i < pieces.size(); ++i) {
            const qsizetype end = pieces[i].isEmpty() ? expanded.size() : expanded.indexOf(pieces[i], at);
            const QString v = expanded.mid(at, end - at);
            if (v.startsWith(u'\''))
                values << v.mid(1, v.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
            else if (v == u"NULL")
                values << QVariant();
            else
                values << v.toDouble();
            at = end + pieces[i].size();
        }
        return values;
    }

    static int trace(unsigned, void* ctx, void* stmt, void*) {
        auto* st = static_cast<sqlite3_stmt*>(stmt);
        char* expanded = sqlite3_expanded_sql(st);
        const QString literal = QString::fromUtf8(expanded);
        sqlite3_free(expanded);
        // Qt hands SQLite its "?" as ":0", ":1", ...
        static const QRegularExpression named(QStringLiteral(":[0-9]+"));
        const QString sql = QString::fromUtf8(sqlite3_sql(st)).replace(named, QStringLiteral("?"));
        if (sql.startsWith(u"UPDATE"))
            static_cast<QVector<Update>*>(ctx)->append({sql, valuesOf(sql, literal), literal});
        return 0;
    }

    void capture() {
        sqlite3_trace_v2(handle(), SQLITE_TRACE_STMT, trace, &updates);
        s->db()->begin();
        post();
        s->db()->rollback();
        sqlite3_trace_v2(handle(), 0, nullptr, nullptr);
    }

    bool post() {
        for (const Booking& b : sale)
            if (qrn::server::changewzzd(*s, b) != u"Y") return false;
        return true;
    }

    bool end(bool commit) { return (commit ? s->db()->commit() : s->db()->rollback()).isEmpty(); }
};

// Each benchmark rolled back (0) and committed (1), as medians of 25 repetitions.
void rolledBackAndCommitted(benchmark::internal::Benchmark* b) {
    b->Arg(0)
        ->Arg(1)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime()
        ->Repetitions(25)
        ->ReportAggregatesOnly(true);
}

World& world() {
    static World w;
    return w;
}

void BM_ChangewzzdSale(benchmark::State& state) {
    World& w = world();
    for (auto _ : state) {
        // The driver's frame: one run, one transaction.
        qrn::server::PostingRun run(*w.s);
        w.s->db()->begin();
        if (!w.post() || !w.end(state.range(0))) state.SkipWithError("posting failed");
    }
    state.counters["statements"] = w.updates.size();
}
BENCHMARK(BM_ChangewzzdSale)->Apply(rolledBackAndCommitted);

// The floor: the captured statements, with bound values or with the values written in.
void BM_Floor(benchmark::State& state, bool literal) {
    World& w = world();
    for (auto _ : state) {
        w.s->db()->begin();
        bool ok = true;
        for (const auto& u : w.updates)
            ok = (literal ? w.s->db()->exec(u.literal) : w.s->db()->exec(u.sql, u.params)).isEmpty() && ok;
        if (!ok || !w.end(state.range(0))) state.SkipWithError("statement failed");
    }
    state.counters["statements"] = w.updates.size();
}
BENCHMARK_CAPTURE(BM_Floor, SameUpdates, false)->Apply(rolledBackAndCommitted);
BENCHMARK_CAPTURE(BM_Floor, LiteralUpdates, true)->Apply(rolledBackAndCommitted);

}  // namespace

BENCHMARK_MAIN();
