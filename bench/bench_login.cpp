// The login check: a wrong password of an existing staff code, an unknown code and a staff row
// without a password must take the same time (one argon2id verification each), so that timing
// tells no code apart; in process, and over the socket as the first attempt of a new connection
// (a new server process), the way an attacker measures it. Run: build/bench/bench_login
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <vector>

#include "createdb.h"
#include "passwords.h"
#include "serverfixture.h"
#include "session.h"
#include "testdb.h"

namespace {

struct LoginBench {
    qrn::test::TestDb db{qrn::db::Engine::SQLite};
    std::unique_ptr<qrn::server::Session> session;
    LoginBench() {
        qrn::server::createdb(*db.db(), QStringLiteral("bench-admin-pw"));
        db.db()->exec(
            QStringLiteral("INSERT INTO YGZL (XH, DM, SM, DH, LB) VALUES (9000, 'G01', '担保人', '01', 1)"));
        session = std::make_unique<qrn::server::Session>(db.dir().path(), db.connectAgain());
    }
};

LoginBench& bench() {
    static LoginBench b;
    return b;
}

void attempt(benchmark::State& state, const char* code, const char* password) {
    LoginBench& b = bench();
    const QString fails = b.db.dir().file(QStringLiteral("loginfail.dat"));
    for (auto _ : state) {
        // The slow-down after failures is what a real attacker meets; here only the check is timed.
        state.PauseTiming();
        QFile::remove(fails);
        state.ResumeTiming();
        qrn::db::ResultSet rows;
        int matched = -1;
        qrn::server::loginStaff(*b.session, QString::fromLatin1(code), QString::fromLatin1(password), &rows,
                                &matched);
        benchmark::DoNotOptimize(matched);
    }
}

// The first attempt of a fresh connection (its own server process, which has seen no login yet),
// a wrong password of ADMIN and an unknown code in turn, so that the load of the machine falls on
// both alike. The counters are the medians of each and their difference in percent.
void BM_SocketFirstAttempt(benchmark::State& state) {
    static qrn::test::ServerFixture sys(qrn::db::Engine::SQLite);
    if (!sys.problem().isEmpty()) {
        state.SkipWithError(qPrintable(sys.problem()));
        return;
    }
    std::vector<double> known, unknown;
    bool known_turn = true;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(sys.apppath() + QStringLiteral("loginfail.dat"));
        auto c = sys.connect(false);
        qrn::wire::HelloResult hello;
        if (!c || !c->hello(QStringLiteral("bench"), &hello)) {
            state.SkipWithError("no connection");
            return;
        }
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        qrn::wire::OpenResult out;
        c->login(known_turn ? QStringLiteral("ADMIN") : QStringLiteral("NOBODY"), QStringLiteral("wrong"), &out);
        (known_turn ? known : unknown).push_back(double(t.nsecsElapsed()) / 1e6);
        known_turn = !known_turn;
        state.PauseTiming();
        c.reset();
        state.ResumeTiming();
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    const double k = median(known), u = median(unknown);
    state.counters["known_ms"] = k;
    state.counters["unknown_ms"] = u;
    state.counters["diff_pct"] = k > 0 ? 100.0 * (u - k) / k : 0.0;
}

void BM_LoginWrongPassword(benchmark::State& state) { attempt(state, "ADMIN", "wrong"); }
void BM_LoginUnknownCode(benchmark::State& state) { attempt(state, "NOBODY", "wrong"); }
void BM_LoginRowWithoutPassword(benchmark::State& state) { attempt(state, "G01", "wrong"); }
void BM_LoginRightPassword(benchmark::State& state) { attempt(state, "ADMIN", "bench-admin-pw"); }

}  // namespace

BENCHMARK(BM_LoginWrongPassword)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoginUnknownCode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoginRowWithoutPassword)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoginRightPassword)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SocketFirstAttempt)->Unit(benchmark::kMillisecond)->Iterations(200);

BENCHMARK_MAIN();
