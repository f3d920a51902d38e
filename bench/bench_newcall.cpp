// From a caller's number to his customer's row shown with his balances and history, with
// 1,000,000 customers in the database (QRN_BENCH_CUSTOMERS says otherwise), in both states of the
// customer index (all customers cached in the client, or one server query per call). Each
// repetition is one call; its time is the part until the row, its balances, history and debt are
// on the window (the figures are median and 95th percentile); the counter newcall_ms is the
// whole newcall.
// Run: QRN_BIN_DIR=build/bin build/bench/bench_newcall
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <algorithm>
#include <chrono>

#include "definevar.h"
#include "inifile.h"
#include "login.h"
#include "passwordstore.h"
#include "qrndm.h"
#include "qrnmain.h"
#include "serverfixture.h"
#include "settings.h"

using namespace qrn::client;

namespace {

const int kCustomers = qEnvironmentVariableIntValue("QRN_BENCH_CUSTOMERS") > 0
                           ? qEnvironmentVariableIntValue("QRN_BENCH_CUSTOMERS")
                           : 1000000;
using Clock = std::chrono::steady_clock;

// The main window, noting when the desk has set the selected customer's debt: the last step of
// showing him.
class TimedMain : public Tfrmqrnmain {
  public:
    void setDebt(const QString& text) override {
        Tfrmqrnmain::setDebt(text);
        if (shown == Clock::time_point()) shown = Clock::now();
    }
    Clock::time_point shown;
};

// A logged-in main window over a system with kCustomers customers of unit 01.
struct Desk {
    Desk() {
        if (!sys.problem().isEmpty()) {
            fprintf(stderr, "%s\n", qPrintable(sys.problem()));
            std::abort();
        }
        auto d = sys.database();
        {
            qrn::db::Transaction tx(*d);
            QString err;
            auto customer = d->prepare(
                "INSERT INTO QRNYHZL (XH, HH, GLHH, DH, LX, MC, DZ, DHHM, DY, FKFS, YDSL, AQCS, LOCKED) "
                "VALUES (?, ?, ?, '01', 0, ?, ?, ?, '城东区', '月结', 5, 0, 0)",
                &err);
            for (int i = 1; i <= kCustomers; ++i)
                customer->run({i, i, QString("K%1").arg(i, 6, 10, QChar('0')), QString("客户%1").arg(i),
                               QString("东街%1号").arg(i), QString("139%1").arg(i, 8, 10, QChar('0'))});
            for (int i = 1; i <= 20; ++i)
                d->exec(
                    "INSERT INTO QRNLDZL (XH, HH, DH, DJHM, DJLX, JYLX, JYDATA, RZBZ, SL, JE, SS) "
                    "VALUES (?, 4242, '01', ?, 'X', '送货', ?, 3, 1, 10, 10)",
                    {1000000 + i, QString("D%1").arg(i), QDate::currentDate().addDays(-i)});
            tx.commit();
        }
        appdir = dir.path();
        sys.trustIn(appdir);
        qputenv("XDG_CONFIG_HOME", (dir.path() + "config").toUtf8());
        setSecretStoreEnabled(false);
        qputenv("QRN_PORT", QByteArray::number(sys.port()));
        qrn::writeinistr(appdir, "来电选择", "9");
        dm = std::make_unique<Tfrmqrndm>();
        frmqrndm = dm.get();
        connecthost("127.0.0.1");
        loginuser("ADMIN", qrn::test::ServerFixture::kAdminPassword);
        initsession("init");
        loginbz = "Y";
        win = std::make_unique<TimedMain>();
        win->useDataModule(dm.get());
        win->FormShow();
    }
    // The index is loaded when the state changes, as a desk does: calls then follow each other.
    void state(const char* inMemory) {
        if (loaded == inMemory) return;
        loaded = inMemory;
        setSetting("客户端一次读取客户资料", inMemory);
        win->desk().loadyhzl("refresh", {"1=1", {}});
    }
    QString loaded;
    qrn::test::ServerFixture sys{qrn::db::Engine::SQLite};
    qrn::test::TempDir dir;
    std::unique_ptr<Tfrmqrndm> dm;
    std::unique_ptr<TimedMain> win;
};

std::unique_ptr<Desk> theDesk;

Desk& desk() {
    if (!theDesk) theDesk = std::make_unique<Desk>();
    return *theDesk;
}

void newcallTo(benchmark::State& state, const char* inMemory) {
    Desk& d = desk();
    d.state(inMemory);
    if (!d.dm->CdsQrnyhzlindex.active()) {
        state.SkipWithError("the customer index cannot be loaded");
        return;
    }
    static qint64 xh = 2000000;
    double wholeMs = 0;
    for (auto _ : state) {
        d.win->shown = {};
        const Clock::time_point start = Clock::now();
        d.win->calls().newcall("13900004242", "来", "yes", {}, ++xh);
        const Clock::time_point end = Clock::now();
        if (d.dm->CdsQrnyhzlindex.text("GLHH") != "K004242" || !d.dm->CdsQrnldzl.active() ||
            d.win->shown == Clock::time_point()) {
            state.SkipWithError("the caller's row is not shown");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(d.win->shown - start).count());
        wholeMs += std::chrono::duration<double, std::milli>(end - start).count();
    }
    state.counters["newcall_ms"] = benchmark::Counter(wholeMs, benchmark::Counter::kAvgIterations);
}

double percentile95(const std::vector<double>& v) {
    std::vector<double> s = v;
    std::sort(s.begin(), s.end());
    return s[std::min(s.size() - 1, size_t(0.95 * double(s.size())))];
}

void BM_NewcallCachedIndex(benchmark::State& state) { newcallTo(state, "1"); }
void BM_NewcallServerQuery(benchmark::State& state) { newcallTo(state, "0"); }
// Heap memory in use by this process in MiB: the arena's blocks and the large blocks that malloc
// maps by themselves (the index's row and view vectors).
double heapMiB() {
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / (1024 * 1024);
}

// Loading the whole customer index into the desk (the cached state): the time, and the client's
// memory that the loaded index holds (counter index_mib).
void BM_LoadCachedIndex(benchmark::State& state) {
    Desk& d = desk();
    setSetting("客户端一次读取客户资料", "1");
    double held = 0;
    for (auto _ : state) {
        d.dm->CdsQrnyhzlindex.close();
        const double before = heapMiB();
        const Clock::time_point start = Clock::now();
        d.win->desk().loadyhzl("refresh", {"1=1", {}});
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        held = heapMiB() - before;
        if (d.dm->CdsQrnyhzlindex.recordCount() != kCustomers) {
            state.SkipWithError("the customer index is not loaded whole");
            return;
        }
    }
    state.counters["index_mib"] = held;
}
BENCHMARK(BM_LoadCachedIndex)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseManualTime();

// One call per repetition, timed by hand from the number to the card shown.
void perCall(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(100)
        ->ComputeStatistics("p95", percentile95)
        ->ReportAggregatesOnly(true)
        ->UseManualTime();
}
BENCHMARK(BM_NewcallServerQuery)->Apply(perCall);
BENCHMARK(BM_NewcallCachedIndex)->Apply(perCall);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    theDesk.reset();  // the window goes before the application object
    return 0;
}
