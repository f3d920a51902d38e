// The branch report generators over a month of 100,000 transaction lines in one unit (or as many
// as QRN_BENCH_LINES says: 1000000 for the large shop). Every run is a first run on a fresh
// period: the report tables are emptied and the lines' net revenue cleared before it (not timed).
// Run: build/bench/bench_reports (PostgreSQL too when QRN_PG_HOST names a running cluster).
// QRN_BENCH_KEEP=file keeps a copy of the filled SQLite database; QRN_BENCH_FROM=file starts from one.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QFile>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QVariant>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <set>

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
        if (!db)
            b.problem = err;
        else
            b.session = std::make_unique<qrn::server::Session>(b.test->dir().path(), std::move(db));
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

// A value as SQLite holds it, bound again as it came.
struct Stored {
    int type;  // SQLITE_NULL, SQLITE_INTEGER, SQLITE_FLOAT or SQLITE_TEXT
    sqlite3_int64 whole = 0;
    double number = 0;
    QByteArray text;
};

void bindStored(sqlite3_stmt* st, int i, const Stored& v) {
    switch (v.type) {
        case SQLITE_NULL:
            sqlite3_bind_null(st, i);
            break;
        case SQLITE_INTEGER:
            sqlite3_bind_int64(st, i, v.whole);
            break;
        case SQLITE_FLOAT:
            sqlite3_bind_double(st, i, v.number);
            break;
        default:
            sqlite3_bind_text(st, i, v.text.constData(), int(v.text.size()), SQLITE_STATIC);
    }
}

// Steps st to the end, taking every value as the engine holds it.
bool readToEnd(sqlite3_stmt* st) {
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            if (sqlite3_column_type(st, c) == SQLITE_TEXT)
                benchmark::DoNotOptimize(sqlite3_column_text(st, c));
            else
                benchmark::DoNotOptimize(sqlite3_column_double(st, c));
    return rc == SQLITE_DONE;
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
    std::vector<std::vector<Stored>> values;
    for (const QVariantList& r : rows.rows) {
        std::vector<Stored>& out = values.emplace_back();
        for (const QVariant& v : r) {
            if (v.isNull())
                out.push_back({SQLITE_NULL, 0, 0, {}});
            else if (v.metaType().id() == QMetaType::QString)
                out.push_back({SQLITE_TEXT, 0, 0, v.toString().toUtf8()});
            else
                out.push_back({SQLITE_FLOAT, 0, v.toDouble(), {}});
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
    for (auto _ : state) {
        state.PauseTiming();
        freshPeriod(db);
        state.ResumeTiming();
        bool ok = sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK &&
                  sqlite3_exec(h, "DELETE FROM BB_KHXSRMXHZ WHERE DATABB = '2024010120240131' AND DH = '01'",
                               nullptr, nullptr, nullptr) == SQLITE_OK;
        for (const QByteArray& sql : selects) ok = ok && run(sql, readToEnd);
        ok = ok && run(insert.toUtf8(), [&](sqlite3_stmt* st) {
                 for (const std::vector<Stored>& r : values) {
                     for (int i = 0; i < int(r.size()); ++i) bindStored(st, i + 1, r[i]);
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

// What a report asked of SQLite in one run, to be asked again with every value ready: its
// statements in order with their values written in (reads, deletes, updates), and in place of
// the inserts, the rows they left: the temporary tables' (QRN_...) and the report table's.
struct Recorded {
    enum Kind { Statement, FillTemp, ReportRows };
    Kind kind;
    QByteArray sqlOrTable;
};

struct Recording {
    std::vector<Recorded> steps;
    std::set<QByteArray> filled;  // tables whose rows are in the steps since their last emptying
};

// The table that sql writes rows into (INSERT INTO t) or empties (DELETE FROM t), upper case;
// empty for other statements.
QByteArray tableWritten(const char* sql, bool* inserts) {
    static const QRegularExpression write(
        QStringLiteral("^\\s*(INSERT\\s+INTO|DELETE\\s+FROM)\\s+([A-Za-z0-9_]+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = write.match(QString::fromUtf8(sql));
    if (!m.hasMatch()) return {};
    *inserts = m.captured(1).startsWith(QLatin1Char('I'), Qt::CaseInsensitive);
    return m.captured(2).toUpper().toUtf8();
}

int recordStatement(unsigned, void* context, void* statement, void* text) {
    auto& rec = *static_cast<Recording*>(context);
    const char* sql = static_cast<const char*>(text);
    if (!sql || std::strncmp(sql, "--", 2) == 0) return 0;  // a trigger's statement
    const QByteArray upper = QByteArray(sql).trimmed().left(16).toUpper();
    for (const char* tx : {"BEGIN", "COMMIT", "ROLLBACK", "SAVEPOINT", "RELEASE", "END"})
        if (upper.startsWith(tx)) return 0;
    bool inserts = false;
    const QByteArray table = tableWritten(sql, &inserts);
    if (inserts) {
        if (rec.filled.insert(table).second)
            rec.steps.push_back(
                {table.startsWith("QRN_") ? Recorded::FillTemp : Recorded::ReportRows, table});
        return 0;
    }
    if (!table.isEmpty()) rec.filled.erase(table);
    char* expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
    rec.steps.push_back({Recorded::Statement, QByteArray(expanded ? expanded : sql)});
    sqlite3_free(expanded);
    return 0;
}

std::vector<std::vector<Stored>> storedRows(sqlite3* h, const QByteArray& sql) {
    std::vector<std::vector<Stored>> rows;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &st, nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW) {
        std::vector<Stored>& r = rows.emplace_back();
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            Stored v{sqlite3_column_type(st, c), 0, 0, {}};
            if (v.type == SQLITE_INTEGER) v.whole = sqlite3_column_int64(st, c);
            if (v.type == SQLITE_FLOAT) v.number = sqlite3_column_double(st, c);
            if (v.type == SQLITE_TEXT || v.type == SQLITE_BLOB)
                v.type = SQLITE_TEXT,
                v.text = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                    sqlite3_column_bytes(st, c));
            r.push_back(std::move(v));
        }
    }
    sqlite3_finalize(st);
    return rows;
}

// The floor of a report on SQLite: its own statements, recorded in a run of the report, run
// again through SQLite's interface in one transaction, with every value the report computes
// ready: the reads stepped to the end value by value, the temporary tables filled from copies
// in one statement each, the report's rows inserted bound from ready values. What the report
// takes over this is its own computing.
void floorOfStatements(benchmark::State& state, const char* bbdm) {
    Bench& b = bench(Engine::SQLite);
    if (!b.problem.isEmpty()) {
        state.SkipWithError(qPrintable(b.problem));
        return;
    }
    qrn::db::Database& db = *b.session->db();
    sqlite3* h = *static_cast<sqlite3* const*>(db.handle().driver()->handle().constData());
    const qrn::server::ReportArgs a{"01", "20240101", "20240131", {}, {}, QString::fromUtf8(bbdm), ""};
    freshPeriod(db);
    Recording rec;
    sqlite3_trace_v2(h, SQLITE_TRACE_STMT, recordStatement, &rec);
    const QString answer = qrn::server::genreport(*b.session, a);
    sqlite3_trace_v2(h, 0, nullptr, nullptr);
    if (answer != QLatin1String("Y")) {
        state.SkipWithError("the report failed");
        return;
    }
    // The rows each insert left: a temporary table's in a copy of it, the report table's here.
    std::map<QByteArray, std::vector<std::vector<Stored>>> reportRows;
    for (const Recorded& r : rec.steps) {
        if (r.kind == Recorded::FillTemp)
            sqlite3_exec(h,
                         ("DROP TABLE IF EXISTS temp.FLOOR_" + r.sqlOrTable + "; CREATE TEMP TABLE FLOOR_" +
                          r.sqlOrTable + " AS SELECT * FROM " + r.sqlOrTable)
                             .constData(),
                         nullptr, nullptr, nullptr);
        if (r.kind == Recorded::ReportRows)
            reportRows[r.sqlOrTable] = storedRows(h, "SELECT * FROM " + r.sqlOrTable + " ORDER BY rowid");
    }
    auto runAll = [&](const QByteArray& sql) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK) return false;
        const bool ok = readToEnd(st);
        sqlite3_finalize(st);
        return ok;
    };
    auto insertRows = [&](const QByteArray& table) {
        const auto& rows = reportRows[table];
        if (rows.empty()) return true;
        const QByteArray sql =
            "INSERT INTO " + table + " VALUES (?" + QByteArray(",?").repeated(int(rows[0].size()) - 1) + ")";
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK) return false;
        bool ok = true;
        for (const std::vector<Stored>& r : rows) {
            for (int i = 0; i < int(r.size()); ++i) bindStored(st, i + 1, r[i]);
            ok = sqlite3_step(st) == SQLITE_DONE;
            sqlite3_reset(st);
            if (!ok) break;
        }
        sqlite3_finalize(st);
        return ok;
    };
    int statements = 0;
    for (auto _ : state) {
        state.PauseTiming();
        freshPeriod(db);
        state.ResumeTiming();
        bool ok = sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
        statements = 0;
        for (const Recorded& r : rec.steps) {
            if (!ok) break;
            if (r.kind == Recorded::Statement)
                ok = runAll(r.sqlOrTable), ++statements;
            else if (r.kind == Recorded::FillTemp)
                ok = sqlite3_exec(
                         h,
                         ("INSERT INTO " + r.sqlOrTable + " SELECT * FROM FLOOR_" + r.sqlOrTable).constData(),
                         nullptr, nullptr, nullptr) == SQLITE_OK;
            else
                ok = insertRows(r.sqlOrTable);
        }
        ok = sqlite3_exec(h, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
        if (!ok) {
            state.SkipWithError(sqlite3_errmsg(h));
            break;
        }
    }
    state.counters["statements"] = statements;
    size_t rows = 0;
    for (const auto& [table, r] : reportRows) rows += r.size();
    state.counters["rows"] = double(rows);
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
    auto timed = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
    };
    for (Engine e : engines)
        for (const Report& r : kReports) {
            timed(benchmark::RegisterBenchmark(
                (std::string(r.name) + (e == Engine::SQLite ? "/SQLite" : "/PostgreSQL")).c_str(),
                [e, r](benchmark::State& s) { runReport(s, e, r.bbdm, r.from, r.to, r.bz); }));
            // A report's floor runs right after it, so that both see the machine of one moment.
            if (e != Engine::SQLite) continue;
            const std::string floor = std::string("floor_") + (r.bbdm + 3) + "/SQLite";
            if (std::strcmp(r.bbdm, "bb_khxsrmxhz") == 0)
                timed(benchmark::RegisterBenchmark(floor.c_str(), floorKhxsrmxhz));
            else if (std::strcmp(r.bbdm, "bb_spxshz") == 0 || std::strcmp(r.bbdm, "bb_spxshzkh") == 0 ||
                     std::strcmp(r.bbdm, "bb_yhxshz") == 0)
                timed(benchmark::RegisterBenchmark(floor.c_str(),
                                                   [bbdm = std::string(r.bbdm)](benchmark::State& s) {
                                                       floorOfStatements(s, bbdm.c_str());
                                                   }));
        }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    benches().clear();  // before the database drivers go at exit
    return 0;
}
