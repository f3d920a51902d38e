// The branch report generators over a month of 100,000 transaction lines in one unit (or as many
// as QRN_BENCH_LINES says: 1000000 for the large shop). Every run is a first run on a fresh
// period: the report tables are emptied and the lines' net revenue cleared before it (not timed).
// Run: build/bench/bench_reports (PostgreSQL too when QRN_PG_HOST names a running cluster).
// QRN_BENCH_KEEP=file keeps a copy of the filled SQLite database; QRN_BENCH_FROM=file starts from one.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QFile>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QVariant>
#include <map>
#include <memory>
#include <random>

#include "createdb.h"
#include "reports/genreport.h"
#include "session.h"
#include "tables.h"
#include "testdb.h"

namespace {

using qrn::db::Engine;

const int kLines = qEnvironmentVariableIntValue("QRN_BENCH_LINES") > 0
                       ? qEnvironmentVariableIntValue("QRN_BENCH_LINES")
                       : 100000;
constexpr int kCustomers = 3000;
constexpr int kProducts = 30;
constexpr int kDeliverers = 10;

struct Kind {
    const char* jylx;
    const char* djlx;
    int weight;
};

const Kind kKinds[] = {{"送货", "X", 30}, {"销售", "X", 20}, {"收票", "X", 15}, {"预收", "X", 5},
                       {"售票", "X", 3},  {"赠送", "X", 5},  {"月结", "X", 5},  {"回桶", "X", 5},
                       {"出仓", "B", 3},  {"收款", "Y", 3},  {"费用", "Y", 1},  {"押桶", "Y", 2},
                       {"退桶", "X", 1},  {"洗机", "X", 1},  {"提成", "X", 1}};
const char* const kPayments[] = {"现金", "现金", "现金", "月结", "欠款", "收款"};
const char* const kTypes[] = {"家庭", "团体", "档口", "水店"};
const char* const kAreas[] = {"东区", "西区", "南区", "北区"};

QString product(int i) { return QString::number(i < 15 ? 101 + i : 201 + i - 15); }

// Fills the database with goods, customers, day-book rows and the month's lines.
QString fill(qrn::db::Database& db) {
    QSqlQuery q(db.handle());
    auto run = [&](const QString& sql, const QVariantList& values) {
        if (!q.prepare(sql)) return false;
        for (const QVariant& v : values) q.addBindValue(db.bindable(v));
        return q.exec();
    };
    db.begin();
    double xh = 5000000;
    for (int i = 0; i < 4; ++i)
        run("INSERT INTO QRNBZDM (XH, BM, BH, SM) VALUES (?, 'DY', ?, ?)",
            {++xh, i + 1, QString::fromUtf8(kAreas[i])});
    for (int i = 0; i < kProducts; ++i)
        run("INSERT INTO QRNWZZDMODEL (XH, SPCODE, SPNAME, DJ, BBCOL1, BBCOL2, BBCOL9) VALUES (?, ?, ?, ?, "
            "?, ?, 1)",
            {++xh, product(i), QStringLiteral("货品%1").arg(i), 2 + i % 7, 1 + i % 20, 1 + i % 20});
    for (int c = 1; c <= kCustomers; ++c)
        run("INSERT INTO QRNYHZL (XH, HH, GLHH, BBGLHH, DH, KHLX, DY, MC, DZ) VALUES (?, ?, ?, ?, '01', ?, "
            "?, ?, ?)",
            {++xh, c, QStringLiteral("C%1").arg(c, 5, 10, QChar('0')),
             c % 20 == 0 ? QStringLiteral("C%1").arg(c - 1, 5, 10, QChar('0')) : QString(),
             QString::fromUtf8(kTypes[c % 4]), QString::fromUtf8(kAreas[c % 4]),
             QStringLiteral("客户%1").arg(c), QStringLiteral("地址%1").arg(c)});
    for (int day = 1; day <= 31; ++day)
        for (int i = 0; i < kProducts; ++i)
            run("INSERT INTO QRNWZZDDATA (XH, DH, PCDATA, SPCODE, QCS, DQKC, J_GRS, X_LSS) VALUES (?, '01', "
                "?, ?, 100, "
                "90, 5, 15)",
                {++xh, QStringLiteral("202401%1").arg(day, 2, 10, QChar('0')), product(i)});
    std::mt19937 rng(42);
    int total = 0;
    for (const Kind& k : kKinds) total += k.weight;
    const QString sql = QStringLiteral(
        "INSERT INTO QRNLDZL (XH, HH, DH, DJHM, GLHH, MC, JYDATA, SPCODE, SPNAME, SL, JE, SS, TC, JYLX, "
        "FKFS, DJLX, RZBZ, "
        "SSY, BZ) VALUES (?, ?, '01', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    QString err;
    const std::unique_ptr<qrn::db::Statement> line = db.prepare(sql, &err);
    if (!line) return err;
    for (int i = 0; i < kLines; ++i) {
        int w = int(rng() % total);
        const Kind* k = kKinds;
        while (w >= k->weight) w -= (k++)->weight;
        const int c = 1 + int(rng() % kCustomers), p = int(rng() % kProducts);
        const double sl = 1 + rng() % 5, je = sl * (10 + p % 5);
        const char* fkfs = kPayments[rng() % 6];
        line->run({++xh, c, QStringLiteral("D%1").arg(i / 2), QStringLiteral("C%1").arg(c, 5, 10, QChar('0')),
                   QStringLiteral("客户%1").arg(c), QDate(2024, 1, 1 + i % 31), product(p),
                   QStringLiteral("货品%1").arg(p), sl, je, qstrcmp(fkfs, "欠款") == 0 ? 0.0 : je, sl * 0.5,
                   QString::fromUtf8(k->jylx), QString::fromUtf8(fkfs), QString::fromUtf8(k->djlx),
                   rng() % 10 ? 3 : 0, QStringLiteral("送水员%1").arg(1 + int(rng() % kDeliverers)),
                   QStringLiteral("备注")});
    }
    db.exec("UPDATE DUAL SET GID = ?", {xh});
    const QString r = db.commit();
    // A PostgreSQL server keeps its statistics by itself (autovacuum); SQLite has none unless
    // asked, so it runs as it would in a shop.
    if (r.isEmpty() && db.engine() == Engine::PostgreSQL) return db.exec("ANALYZE");
    // QRN_BENCH_ANALYZE=1: SQLite with the statistics that ANALYZE gathers, for comparison.
    if (r.isEmpty() && qEnvironmentVariableIntValue("QRN_BENCH_ANALYZE") == 1) return db.exec("ANALYZE");
    return r;
}

// One filled database per engine for the whole program.
struct Bench {
    std::unique_ptr<qrn::test::TestDb> test;
    std::unique_ptr<qrn::server::Session> session;
    QString problem;
};

std::map<Engine, Bench>& benches() {
    static std::map<Engine, Bench> all;
    return all;
}

Bench& bench(Engine e) {
    Bench& b = benches()[e];
    if (b.test || !b.problem.isEmpty()) return b;
    b.test = std::make_unique<qrn::test::TestDb>(e);
    if (!b.test->db()) {
        b.problem = b.test->skipReason();
        return b;
    }
    // QRN_BENCH_FROM=file: a copy of a database kept by QRN_BENCH_KEEP (same QRN_BENCH_LINES)
    // instead of filling a new one, so that runs at a million lines start at once.
    if (const QString from = qEnvironmentVariable("QRN_BENCH_FROM"); !from.isEmpty() && e == Engine::SQLite) {
        qrn::db::AliasConfig cfg = b.test->config();
        cfg.file = b.test->dir().file(QStringLiteral("kept.db"));
        if (!QFile::copy(from, cfg.file)) {
            b.problem = QStringLiteral("cannot copy ") + from;
            return b;
        }
        QString err;
        auto db = qrn::db::Database::open(cfg, &err);
        if (!db) b.problem = err;
        else b.session = std::make_unique<qrn::server::Session>(b.test->dir().path(), std::move(db));
        return b;
    }
    b.problem = qrn::server::createdb(*b.test->db(), QStringLiteral("bench-pw"));
    if (b.problem.isEmpty()) b.problem = fill(*b.test->db());
    // QRN_BENCH_KEEP=file: a copy of the filled SQLite database, to study its plans in the shell.
    if (const QString keep = qEnvironmentVariable("QRN_BENCH_KEEP");
        b.problem.isEmpty() && e == Engine::SQLite && !keep.isEmpty()) {
        b.test->db()->exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        QFile::remove(keep);
        QFile::copy(b.test->config().file, keep);
    }
    if (b.problem.isEmpty())
        b.session = std::make_unique<qrn::server::Session>(b.test->dir().path(), b.test->connectAgain());
    return b;
}

// No report rows of any period, and no net revenue on the lines.
void freshPeriod(qrn::db::Database& db) {
    for (const auto& t : qrn::schema::allTables())
        if (t.name.startsWith(QLatin1String("BB"))) db.exec(QStringLiteral("DELETE FROM ") + t.name);
    db.exec(QStringLiteral("UPDATE QRNLDZL SET ZJE = NULL WHERE ZJE IS NOT NULL"));
    // The lines as a shop's are: written once, not once per run of the benchmark.
    if (db.engine() == Engine::PostgreSQL) db.exec(QStringLiteral("VACUUM ANALYZE QRNLDZL"));
    // SQLite copies its log back into the file beside the requests; the copies of the clearing
    // above and of the run before are made here, before the timed run, not during it.
    if (db.engine() == Engine::SQLite) db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

void runReport(benchmark::State& state, Engine e, const char* bbdm, const char* from, const char* to,
               const char* bz) {
    Bench& b = bench(e);
    if (!b.problem.isEmpty()) {
        state.SkipWithError(qPrintable(b.problem));
        return;
    }
    const qrn::server::ReportArgs a{"01", from, to, {}, {}, QString::fromUtf8(bbdm), QString::fromUtf8(bz)};
    for (auto _ : state) {
        state.PauseTiming();
        freshPeriod(*b.session->db());
        state.ResumeTiming();
        const QString r = qrn::server::genreport(*b.session, a);
        if (r != QLatin1String("Y")) {
            state.SkipWithError(qPrintable(r));
            break;
        }
    }
}

// The floor of the customer daily sales on SQLite: what the report asks of the engine, run
// through SQLite's own interface in one transaction: its delete, its three SELECTs read to the
// end value by value, and the insert of its rows (taken from a run of the report beforehand and
// bound from ready UTF-8 texts and numbers). The report's own time over this is the cost of
// building the rows.
void floorKhxsrmxhz(benchmark::State& state) {
    Bench& b = bench(Engine::SQLite);
    if (!b.problem.isEmpty()) {
        state.SkipWithError(qPrintable(b.problem));
        return;
    }
    qrn::db::Database& db = *b.session->db();
    const qrn::server::ReportArgs a{"01", "20240101", "20240131", {}, {}, "bb_khxsrmxhz", ""};
    freshPeriod(db);
    if (qrn::server::genreport(*b.session, a) != QLatin1String("Y")) {
        state.SkipWithError("the report failed");
        return;
    }
    qrn::db::ResultSet rows;
    db.select(QStringLiteral("SELECT * FROM BB_KHXSRMXHZ ORDER BY XH"), {}, &rows);
    struct Value {
        int type;  // SQLITE_NULL, SQLITE_FLOAT or SQLITE_TEXT
        double number;
        QByteArray text;
    };
    std::vector<std::vector<Value>> values;
    for (const QVariantList& r : rows.rows) {
        std::vector<Value>& out = values.emplace_back();
        for (const QVariant& v : r) {
            if (v.isNull())
                out.push_back({SQLITE_NULL, 0, {}});
            else if (v.metaType().id() == QMetaType::QString)
                out.push_back({SQLITE_TEXT, 0, v.toString().toUtf8()});
            else
                out.push_back({SQLITE_FLOAT, v.toDouble(), {}});
        }
    }
    QString insert = QStringLiteral("INSERT INTO BB_KHXSRMXHZ (");
    for (int i = 0; i < rows.columns.size(); ++i) insert += (i ? "," : "") + rows.columns[i].name;
    insert += QStringLiteral(") VALUES (?") + QStringLiteral(",?").repeated(rows.columns.size() - 1) + ")";
    const QByteArray period =
        " FROM QRNLDZL L WHERE L.DH = '01' AND L.JYDATA >= '2024-01-01' AND L.JYDATA < '2024-02-01'";
    const QByteArray selects[] = {
        "SELECT L.HH, L.SPCODE, MAX(L.SPNAME)" + period + " GROUP BY L.HH, L.SPCODE ORDER BY L.HH, L.SPCODE",
        "SELECT Y.HH, Y.DY, Y.GLHH, Y.DZ, Y.MC FROM QRNYHZL Y WHERE Y.DH = '01' AND Y.HH IN (SELECT L.HH" +
            period + ") ORDER BY Y.XH",
        "SELECT L.HH, L.SPCODE, L.JYDATA, SUM(L.SL)" + period +
            " AND L.DJLX = 'B' AND L.JYLX IN ('出仓','赠送','送货') AND L.SPCODE IN (SELECT M.SPCODE FROM "
            "QRNWZZDMODEL M WHERE M.BBCOL9 > 0) GROUP BY L.HH, L.SPCODE, L.JYDATA",
    };
    sqlite3* h = *static_cast<sqlite3* const*>(db.handle().driver()->handle().constData());
    auto run = [&](const QByteArray& sql, auto&& bindAndStep) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK) return false;
        const bool ok = bindAndStep(st);
        sqlite3_finalize(st);
        return ok;
    };
    auto readAll = [](sqlite3_stmt* st) {
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                if (sqlite3_column_type(st, c) == SQLITE_TEXT)
                    benchmark::DoNotOptimize(sqlite3_column_text(st, c));
                else
                    benchmark::DoNotOptimize(sqlite3_column_double(st, c));
        return rc == SQLITE_DONE;
    };
    for (auto _ : state) {
        state.PauseTiming();
        freshPeriod(db);
        state.ResumeTiming();
        bool ok = sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK &&
                  sqlite3_exec(h, "DELETE FROM BB_KHXSRMXHZ WHERE DATABB = '2024010120240131' AND DH = '01'",
                               nullptr, nullptr, nullptr) == SQLITE_OK;
        for (const QByteArray& sql : selects) ok = ok && run(sql, readAll);
        ok = ok && run(insert.toUtf8(), [&](sqlite3_stmt* st) {
                 for (const std::vector<Value>& r : values) {
                     for (int i = 0; i < int(r.size()); ++i) {
                         if (r[i].type == SQLITE_NULL)
                             sqlite3_bind_null(st, i + 1);
                         else if (r[i].type == SQLITE_TEXT)
                             sqlite3_bind_text(st, i + 1, r[i].text.constData(), int(r[i].text.size()),
                                               SQLITE_STATIC);
                         else
                             sqlite3_bind_double(st, i + 1, r[i].number);
                     }
                     if (sqlite3_step(st) != SQLITE_DONE) return false;
                     sqlite3_reset(st);
                 }
                 return true;
             });
        ok = sqlite3_exec(h, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
        if (!ok) {
            state.SkipWithError(sqlite3_errmsg(h));
            break;
        }
    }
    state.counters["rows"] = double(values.size());
}

struct Report {
    const char* name;
    const char* bbdm;
    const char* from;
    const char* to;
    const char* bz;
};

// Daily reports over the month or one day, then the period reports.
const Report kReports[] = {
    {"gensstc", "bb_sstc", "20240101", "20240131", "送水员1"},
    {"gensstclx", "bb_sstclx", "20240101", "20240131", "送水员1"},
    {"genyysrrbb", "bb_yysrrbb", "20240101", "20240131", ""},
    {"genxjrbb", "bb_xjrbb", "20240115", "20240115", ""},
    {"genspxsmx", "bb_spxsmx", "20240101", "20240131", ""},
    {"genspxsmx_khflxsb", "bb_khflxsb", "20240101", "20240131", ""},
    {"genspxsmx_khdyxsbhz", "bb_khdyxsbhz", "20240101", "20240131", ""},
    {"genspxshz", "bb_spxshz", "20240101", "20240131", ""},
    {"genspxshzkh", "bb_spxshzkh", "20240101", "20240131", ""},
    {"genxjxslrb", "bb_xjxslrb", "20240101", "20240131", ""},
    {"genkccxhzlr", "kccxhzlr", "20240101", "20240131", ""},
    {"genyjkhmxb", "bb_yjkhmxb", "20240101", "20240131", ""},
    {"genskfkmx", "bb_dcdrmx", "20240101", "20240131", ""},
    {"genyhxshz", "bb_yhxshz", "20240101", "20240131", ""},
    {"gendkhtjb", "bb_dkhtjb", "20240101", "20240131", ""},
    {"genkhxsrmxhz", "bb_khxsrmxhz", "20240101", "20240131", ""},
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<Engine> engines{Engine::SQLite};
    if (qrn::test::postgresAvailable()) engines.push_back(Engine::PostgreSQL);
    for (Engine e : engines)
        for (const Report& r : kReports)
            benchmark::RegisterBenchmark(
                (std::string(r.name) + (e == Engine::SQLite ? "/SQLite" : "/PostgreSQL")).c_str(),
                [e, r](benchmark::State& s) { runReport(s, e, r.bbdm, r.from, r.to, r.bz); })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3)
                ->UseRealTime();
    benchmark::RegisterBenchmark("floor_khxsrmxhz/SQLite", floorKhxsrmxhz)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    benches().clear();  // before the database drivers go at exit
    return 0;
}
