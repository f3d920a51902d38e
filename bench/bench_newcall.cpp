// From a caller's number to his customer's row shown with his balances and history, with
// 1,000,000 customers in the database (QRN_BENCH_CUSTOMERS says otherwise), on SQLite and, when
// a PostgreSQL cluster is named (QRN_PG_HOST, ...), on PostgreSQL, in both states of the customer
// index (all customers cached in the client, or one server query per call). Each repetition is
// one call, alternately the whole number and its last eight digits (which more customers'
// numbers hold); its time is the part until the row, its balances, history and debt are on the
// window (the figures are median and 95th percentile); the counter newcall_ms is the whole
// newcall.
// BM_LoginToReady: from the login to the main window shown and ready for a call (the manual
// time); index_ms, from the login to the cached index taken over (read behind the desk);
// first_call_ms, a call made as soon as the window is ready, from the login to its card shown.
// Run: QRN_BIN_DIR=build/bin build/bench/bench_newcall
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <algorithm>
#include <chrono>

#include "database.h"
#include "definevar.h"
#include "inifile.h"
#include "login.h"
#include "orderdesk.h"
#include "passwordstore.h"
#include "qrndm.h"
#include "qrnmain.h"
#include "serverfixture.h"
#include "settings.h"
#include "testdb.h"

using namespace qrn::client;
using qrn::db::Engine;

namespace {

const int kCustomers = qEnvironmentVariableIntValue("QRN_BENCH_CUSTOMERS") > 0
                           ? qEnvironmentVariableIntValue("QRN_BENCH_CUSTOMERS")
                           : 1000000;
using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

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

// A system with kCustomers customers of unit 01, and a desk logged in on it.
struct Desk {
    explicit Desk(Engine e) : engine(e), sys(e) {
        if (!sys.problem().isEmpty()) {
            problem = sys.problem();
            return;
        }
        auto d = sys.database();
        {
            qrn::db::Transaction tx(*d);
            QString err;
            auto w = d->writeRows("QRNYHZL",
                                  {"XH", "HH", "GLHH", "DH", "LX", "MC", "DZ", "DHHM", "DY", "FKFS", "YDSL",
                                   "AQCS", "LOCKED"},
                                  &err);
            for (int i = 1; w && err.isEmpty() && i <= kCustomers; ++i) {
                const qrn::db::Cell row[] = {double(i),
                                             double(i),
                                             QString("K%1").arg(i, 6, 10, QChar('0')),
                                             QStringLiteral("01"),
                                             0,
                                             QString("客户%1").arg(i),
                                             QString("东街%1号").arg(i),
                                             QString("139%1").arg(i, 8, 10, QChar('0')),
                                             QStringLiteral("城东区"),
                                             QStringLiteral("月结"),
                                             5,
                                             0,
                                             0};
                err = w->add(row);
            }
            if (w && err.isEmpty()) err = w->finish();
            for (int i = 1; err.isEmpty() && i <= 20; ++i)
                err = d->exec(
                    "INSERT INTO QRNLDZL (XH, HH, DH, DJHM, DJLX, JYLX, JYDATA, RZBZ, SL, JE, SS) "
                    "VALUES (?, 4242, '01', ?, 'X', '送货', ?, 3, 1, 10, 10)",
                    {1000000 + i, QString("D%1").arg(i), QDate::currentDate().addDays(-i)});
            if (err.isEmpty()) err = tx.commit();
            if (!err.isEmpty()) {
                problem = err;
                return;
            }
        }
        // A shop's database at rest: its statistics (PostgreSQL's autovacuum keeps them), and on
        // SQLite the fill's log written back, which otherwise goes on under the first calls.
        if (e == Engine::PostgreSQL) d->exec("VACUUM ANALYZE QRNYHZL");
        if (e == Engine::SQLite) d->exec("PRAGMA wal_checkpoint(TRUNCATE)");
        appdir = dir.path();
        sys.trustIn(appdir);
        qputenv("XDG_CONFIG_HOME", (dir.path() + "config").toUtf8());
        setSecretStoreEnabled(false);
        qputenv("QRN_PORT", QByteArray::number(sys.port()));
        qrn::writeinistr(appdir, "来电选择", "9");
        login();
    }
    ~Desk() {
        win.reset();
        frmqrndm = nullptr;
        dm.reset();
    }
    // A session as the desk starts one: connection, login, the unit and settings, the main
    // window shown. The cached index then comes behind it.
    void login() {
        win.reset();
        dm = std::make_unique<Tfrmqrndm>();
        frmqrndm = dm.get();
        mainshown = 0;
        connecthost("127.0.0.1");
        loginuser("ADMIN", qrn::test::ServerFixture::kAdminPassword);
        initsession("init");
        loginbz = "Y";
        win = std::make_unique<TimedMain>();
        win->useDataModule(dm.get());
        win->FormShow();
        loaded = "1";
    }
    // Runs the events, as an idle desk does, until the index read behind the desk is in.
    void waitForIndex() {
        while (win->desk().indexLoading()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    // The index is loaded when the state changes, as a desk does: calls then follow each other.
    void state(const char* inMemory) {
        waitForIndex();
        if (loaded == inMemory) return;
        loaded = inMemory;
        setSetting("客户端一次读取客户资料", inMemory);
        win->desk().loadyhzl("refresh", {"1=1", {}});
    }
    bool shows4242() const {
        return dm->CdsQrnyhzlindex.text("GLHH") == "K004242" && dm->CdsQrnldzl.active() &&
               win->shown != Clock::time_point();
    }
    Engine engine;
    qrn::test::ServerFixture sys;
    QString problem;
    qrn::test::TempDir dir;
    std::unique_ptr<Tfrmqrndm> dm;
    std::unique_ptr<TimedMain> win;
    QString loaded;
};

std::unique_ptr<Desk> theDesk;

// One system at a time: a million customers on both engines at once would hold both fixtures.
Desk* desk(Engine e, benchmark::State& state) {
    if (!theDesk || theDesk->engine != e) {
        theDesk.reset();
        if (e == Engine::PostgreSQL && !qrn::test::postgresAvailable()) {
            state.SkipWithError("no PostgreSQL cluster named (QRN_PG_HOST)");
            return nullptr;
        }
        theDesk = std::make_unique<Desk>(e);
    }
    if (!theDesk->problem.isEmpty()) {
        state.SkipWithError(qPrintable(theDesk->problem));
        return nullptr;
    }
    return theDesk.get();
}

Engine engineOf(const benchmark::State& state) { return state.range(0) ? Engine::PostgreSQL : Engine::SQLite; }

const char* const kNumbers[] = {"13900004242", "00004242"};

void newcallTo(benchmark::State& state, const char* inMemory) {
    Desk* d = desk(engineOf(state), state);
    if (!d) return;
    d->state(inMemory);
    if (!d->dm->CdsQrnyhzlindex.active()) {
        state.SkipWithError("the customer index cannot be loaded");
        return;
    }
    static qint64 xh = 2000000;
    double wholeMs = 0;
    for (auto _ : state) {
        d->win->shown = {};
        const qint64 call = ++xh;
        const Clock::time_point start = Clock::now();
        d->win->calls().newcall(kNumbers[call % 2], "来", "yes", {}, call);
        const Clock::time_point end = Clock::now();
        if (!d->shows4242()) {
            state.SkipWithError("the caller's row is not shown");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(d->win->shown - start).count());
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

// From the login to a desk ready for calls, and to its cached index in.
void BM_LoginToReady(benchmark::State& state) {
    Desk* d = desk(engineOf(state), state);
    if (!d) return;
    d->waitForIndex();
    setSetting("客户端一次读取客户资料", "1");
    double indexMs = 0, callMs = 0, held = 0;
    for (auto _ : state) {
        d->win.reset();
        d->dm.reset();
        const double before = heapMiB();
        const Clock::time_point start = Clock::now();
        d->login();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (!d->win->desk().indexLoading()) {
            state.SkipWithError("the index was not read behind the desk");
            return;
        }
        d->win->shown = {};
        d->win->calls().newcall(kNumbers[0], "来", "yes", {}, 0);
        if (!d->shows4242()) {
            state.SkipWithError("the first call's row is not shown");
            return;
        }
        callMs = std::chrono::duration<double, std::milli>(d->win->shown - start).count();
        d->waitForIndex();
        indexMs = msSince(start);
        held = heapMiB() - before;
        if (d->dm->CdsQrnyhzlindex.heldRecordCount() != kCustomers) {
            state.SkipWithError("the customer index is not loaded whole");
            return;
        }
    }
    state.counters["index_ms"] = indexMs;
    state.counters["first_call_ms"] = callMs;
    state.counters["heap_mib"] = held;
}

// One engine after the other (each fills a system of its own): the login, then the calls of
// both states.
void registerAll() {
    for (int pg : {0, 1}) {
        const QByteArray engine = pg ? "PostgreSQL" : "SQLite";
        benchmark::RegisterBenchmark(("BM_LoginToReady/" + engine).constData(), BM_LoginToReady)
            ->Arg(pg)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->Repetitions(5)
            ->UseManualTime();
        using Fn = void (*)(benchmark::State&);
        const std::pair<QByteArray, Fn> calls[] = {{"BM_NewcallServerQuery/", &BM_NewcallServerQuery},
                                                   {"BM_NewcallCachedIndex/", &BM_NewcallCachedIndex}};
        for (const auto& [name, fn] : calls)
            benchmark::RegisterBenchmark((name + engine).constData(), fn)
                ->Arg(pg)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1)
                ->Repetitions(100)
                ->ComputeStatistics("p95", percentile95)
                ->ReportAggregatesOnly(true)
                ->UseManualTime();
    }
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    theDesk.reset();  // the window goes before the application object
    return 0;
}
