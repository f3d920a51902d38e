// The spine: key draws over the socket, and opening 10,000 transaction rows through PQrnldzl
// against SQLite's own read of the same rows. Run: QRN_BIN_DIR=build/bin build/bench/bench_spine
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QFile>
#include <QSet>
#include <atomic>
#include <barrier>
#include <thread>

#include "messages.h"
#include "serverfixture.h"

namespace {

constexpr int kRows = 10000;

qrn::test::ServerFixture& fixture() {
    static qrn::test::ServerFixture sys(qrn::db::Engine::SQLite);
    static bool filled = false;
    if (!sys.problem().isEmpty()) {
        fprintf(stderr, "%s\n", qPrintable(sys.problem()));
        std::abort();
    }
    if (!filled) {
        filled = true;
        auto d = sys.database();
        qrn::db::Transaction tx(*d);
        for (int i = 1; i <= kRows; ++i)
            d->exec(
                "INSERT INTO QRNLDZL (XH, DJHM, DH, HH, GLHH, DJLX, JYLX, FKFS, SPCODE, SPNAME, SL, DJ, JE, "
                "SS, RZBZ, "
                "JYDATA, JSR, BZ) VALUES (?, ?, '01', ?, ?, 'X', '销售', '现金', 'S01', '桶装纯净水', 2, "
                "8.5, 17, 17, 0, "
                "?, '张三', '送到门口')",
                {1000000 + i, QString("X%1").arg(i, 8, 10, QChar('0')), 100 + i % 500,
                 QString("K%1").arg(i % 500), QDate(2026, 12, 1 + i % 28)});
        tx.commit();
    }
    return sys;
}

const char* kSelect = "SELECT * FROM QRNLDZL WHERE DH = '01'";

void BM_KeyDraw(benchmark::State& state) {
    auto c = fixture().connect();
    qint64 v = 0;
    for (auto _ : state) {
        if (!c->nextval("genxh", &v)) state.SkipWithError("nextval failed");
        benchmark::DoNotOptimize(v);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KeyDraw)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same draw without the socket: what the database itself costs.
void BM_KeyDrawInProcess(benchmark::State& state) {
    auto d = fixture().database();
    QString err;
    for (auto _ : state) benchmark::DoNotOptimize(d->nextval(&err));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KeyDrawInProcess)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Eight server processes drawing row keys at once. Items per second is the draws of one process
// (all eight draw the same number in the same wall time); "repeats" counts keys handed out twice.
void BM_KeyDrawEightProcesses(benchmark::State& state) {
    constexpr int kClients = 8, kDraws = 2000;
    std::vector<std::vector<qint64>> got(kClients);
    // Each client lives in a thread of its own for the whole benchmark (a connection's socket is
    // used by the thread that made it); the rounds start and end together.
    std::atomic<bool> more{true};
    std::barrier ready(kClients + 1), start(kClients + 1), done(kClients + 1);
    std::vector<std::thread> th;
    for (int i = 0; i < kClients; ++i)
        th.emplace_back([&, i] {
            auto c = fixture().connect();
            ready.arrive_and_wait();
            for (;;) {
                start.arrive_and_wait();
                if (!more) return;
                qint64 v = 0;
                for (int k = 0; k < kDraws && c; ++k) {
                    c->nextval("genxh", &v);
                    got[i].push_back(v);
                }
                done.arrive_and_wait();
            }
        });
    ready.arrive_and_wait();
    for (auto _ : state) {
        start.arrive_and_wait();
        done.arrive_and_wait();
    }
    more = false;
    start.arrive_and_wait();
    for (auto& t : th) t.join();
    QSet<qint64> all;
    qint64 n = 0;
    for (const auto& g : got)
        for (qint64 v : g) all.insert(v), ++n;
    state.counters["repeats"] = double(n - all.size());
    state.SetItemsProcessed(state.iterations() * kDraws);
}
BENCHMARK(BM_KeyDrawEightProcesses)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenTenThousandRowsOverSocket(benchmark::State& state) {
    auto c = fixture().connect();
    qrn::wire::OpenRequest r;
    r.provider = "PQrnldzl";
    r.sql = kSelect;
    r.hasSql = true;
    for (auto _ : state) {
        qrn::wire::OpenResult out;
        if (!c->open(r, &out) || out.rows.size() != kRows) state.SkipWithError("open failed");
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_OpenTenThousandRowsOverSocket)->Unit(benchmark::kMillisecond)->UseRealTime();

// The rows of that open, read in process.
qrn::wire::OpenResult tenThousandRows() {
    auto d = fixture().database();
    QString err;
    auto c = d->openCursor(kSelect, {}, &err);
    qrn::wire::OpenResult r;
    c->fetch(-1, &r.rows, &r.more);
    for (const auto& col : c->columns()) r.columns.append({col.name, col.type, col.size});
    return r;
}

// The client's part of that open: the response frame read into QVariant rows.
void BM_DecodeOpenResponse(benchmark::State& state) {
    const QByteArray frame = qrn::wire::encodeOpenResponse(1, tenThousandRows());
    for (auto _ : state) {
        QString err;
        qrn::wire::RowsResponse m;
        qrn::wire::OpenResult out;
        if (!qrn::wire::decodeRowsResponse(QByteArrayView(frame).sliced(qrn::wire::kFrameHeaderSize), &m,
                                           &err) ||
            !qrn::wire::parseOpenResult(&m, &out, &err) || out.rows.size() != kRows)
            state.SkipWithError("decode failed");
    }
}
BENCHMARK(BM_DecodeOpenResponse)->Unit(benchmark::kMillisecond);

// The floor: SQLite's own C interface stepping through the same rows and columns.
void BM_SqliteReadsTheSameRows(benchmark::State& state) {
    fixture();
    sqlite3* db = nullptr;
    const QByteArray file = QFile::encodeName(fixture().apppath() + "wpqrn.db");
    sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, kSelect, -1, &st, nullptr);
        int n = 0;
        const int cols = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int i = 0; i < cols; ++i) {
                if (sqlite3_column_type(st, i) == SQLITE_TEXT)
                    benchmark::DoNotOptimize(sqlite3_column_text(st, i));
                else
                    benchmark::DoNotOptimize(sqlite3_column_double(st, i));
            }
            ++n;
        }
        sqlite3_finalize(st);
        if (n != kRows) state.SkipWithError("wrong row count");
    }
    sqlite3_close(db);
}
BENCHMARK(BM_SqliteReadsTheSameRows)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qrn::test::ensureCoreApplication();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
