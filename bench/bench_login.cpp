// The login check: a wrong password of an existing staff code, an unknown code and a staff row
// without a password must take the same time (one argon2id verification each), so that timing
// tells no code apart. Run: build/bench/bench_login
#include <benchmark/benchmark.h>

#include <QFile>

#include "createdb.h"
#include "passwords.h"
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

void BM_LoginWrongPassword(benchmark::State& state) { attempt(state, "ADMIN", "wrong"); }
void BM_LoginUnknownCode(benchmark::State& state) { attempt(state, "NOBODY", "wrong"); }
void BM_LoginRowWithoutPassword(benchmark::State& state) { attempt(state, "G01", "wrong"); }
void BM_LoginRightPassword(benchmark::State& state) { attempt(state, "ADMIN", "bench-admin-pw"); }

}  // namespace

BENCHMARK(BM_LoginWrongPassword)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoginUnknownCode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoginRowWithoutPassword)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoginRightPassword)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
