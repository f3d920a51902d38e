// Stations posting at once: 8 and 25 desks, each with its own connection and so its own server
// process (scktsrvr, qrnsmain), post three-line documents into one shop unit and day, their lines
// in an order of their own. Each station posts its documents one after the other, as fast as
// the server answers; the figures are postings per second over all stations, the median and the
// 95th percentile of one posting's answer, and the postings refused (a deadlock among them).
// The day before is changed first, so that every posting of the day realigns it.
// Run: QRN_BIN_DIR=build/bin build/bench/bench_stations (PostgreSQL too when QRN_PG_HOST names a
// running cluster; for figures beside SQLite's synchronous=FULL, one that syncs its log:
// QRN_PG_FSYNC=on scripts/pgcluster.sh start ...).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <barrier>
#include <chrono>
#include <random>
#include <thread>

#include "serverfixture.h"

namespace {

using qrn::db::Engine;

constexpr int kDocuments = 40;  // per station
const QStringList kGoods{"1001", "1002", "2001", "3001"};

struct Figures {
    double perSecond = 0, p50 = 0, p95 = 0;
    int refused = 0, deadlocks = 0;
    QString firstRefusal;
};

void check(const QString& r) {
    if (!r.isEmpty()) {
        fprintf(stderr, "%s\n", qPrintable(r));
        std::abort();
    }
}

Figures run(Engine e, int stations) {
    // Every station connects from this one address: more than the socket server allows by default.
    qrn::test::ServerFixture sys(e, {"--max-per-peer", "64"});
    check(sys.problem());
    auto d = sys.database();
    int xh = 100;
    for (const QString& code : kGoods)
        check(d->exec("INSERT INTO QRNWZZDMODEL (XH, SPCODE, SPNAME, UNIT, LB, DJ, AQKC) VALUES (?, ?, ?, '桶', ?, "
                      "10, 0)",
                      {++xh, code, "产品" + code, code == "2001" ? "其它类" : code == "3001" ? "饮水机" : "产成品"}));
    // One customer per station, so that only the day book is shared.
    for (int c = 1; c <= stations; ++c)
        check(d->exec("INSERT INTO QRNYHZL (XH, HH, DH, GLHH, MC, PP1, PP2, QPSL, QPSL1, QPSL2, MJSL, XFJF, XFJE, "
                      "YDSL) VALUES (?, ?, '01', ?, '客户', '1001', '1002', 0, 0, 0, 0, 0, 0, 0)",
                      {++xh, c, QStringLiteral("%1").arg(c, 6, 10, QChar('0'))}));
    qint64 key = 1000000;
    auto line = [&](const QString& djhm, int hh, const QString& code, const QString& day) {
        check(d->exec("INSERT INTO QRNLDZL (XH, DJHM, HH, DH, GLHH, DJLX, JYLX, SPCODE, SL, JE, SS, FKFS, JYDATA, "
                      "RZBZ, LOCKED) VALUES (?, ?, ?, '01', ?, 'X', '销售', ?, 1, 10, 10, '现金', ?, 0, 0)",
                      {++key, djhm, hh, QStringLiteral("%1").arg(hh, 6, 10, QChar('0')), code, day}));
    };
    auto c0 = sys.connect();
    auto post = [&](const QString& djhm) {
        QString r;
        if (!c0->call("changekc", {"1", djhm, "01", "", "", "", ""}, &r) || r != "Y") check("setup: " + r);
    };
    // Both days exist; then a posting of the day before moves its closings.
    line("D1", 1, "1001", "2024-03-04");
    post("D1");
    line("D2", 1, "1001", "2024-03-05");
    post("D2");
    line("D3", 1, "1001", "2024-03-04");
    post("D3");
    std::mt19937 random(7);
    for (int s = 0; s < stations; ++s)
        for (int i = 0; i < kDocuments; ++i) {
            QStringList goods = kGoods;
            std::shuffle(goods.begin(), goods.end(), random);
            for (int l = 0; l < 3; ++l) line(QStringLiteral("S%1-%2").arg(s).arg(i), s + 1, goods[l], "2024-03-05");
        }
    if (e == Engine::PostgreSQL) check(d->exec("ANALYZE"));

    std::vector<std::unique_ptr<qrn::wire::Client>> clients;
    for (int s = 0; s < stations; ++s) {
        QString err;
        clients.push_back(sys.connect(true, &err));
        if (!clients.back()) check("connect: " + err);
    }
    std::vector<std::vector<double>> ms(stations);
    std::vector<QStringList> refusals(stations);
    std::barrier start(stations + 1);
    std::vector<std::thread> threads;
    for (int s = 0; s < stations; ++s)
        threads.emplace_back([&, s] {
            start.arrive_and_wait();
            for (int i = 0; i < kDocuments; ++i) {
                const auto t0 = std::chrono::steady_clock::now();
                QString r;
                if (!clients[s]->call("changekc",
                                      {QString::number(s + 1), QStringLiteral("S%1-%2").arg(s).arg(i), "01", "", "", "", ""},
                                      &r))
                    r = clients[s]->error();
                ms[s].push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
                if (r != "Y") refusals[s] << r;
            }
        });
    const auto t0 = std::chrono::steady_clock::now();
    start.arrive_and_wait();
    for (auto& t : threads) t.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

    Figures f;
    std::vector<double> all;
    for (int s = 0; s < stations; ++s) {
        all.insert(all.end(), ms[s].begin(), ms[s].end());
        for (const QString& r : refusals[s]) {
            ++f.refused;
            if (r.contains("deadlock") || r.contains("死锁")) ++f.deadlocks;
            if (f.firstRefusal.isEmpty()) f.firstRefusal = r;
        }
    }
    std::sort(all.begin(), all.end());
    f.perSecond = (all.size() - f.refused) / seconds;
    f.p50 = all[all.size() / 2];
    f.p95 = all[std::min(all.size() - 1, size_t(all.size() * 0.95))];
    return f;
}

void BM_Stations(benchmark::State& state, Engine e) {
    Figures f;
    for (auto _ : state) f = run(e, int(state.range(0)));
    state.counters["postings_per_s"] = f.perSecond;
    state.counters["p50_ms"] = f.p50;
    state.counters["p95_ms"] = f.p95;
    state.counters["refused"] = f.refused;
    state.counters["deadlocks"] = f.deadlocks;
    if (!f.firstRefusal.isEmpty()) state.SetLabel(f.firstRefusal.left(80).toStdString());
}

}  // namespace

int main(int argc, char** argv) {
    qrn::test::ensureCoreApplication();
    std::vector<Engine> engines{Engine::SQLite};
    if (qrn::test::postgresAvailable()) engines.push_back(Engine::PostgreSQL);
    for (Engine e : engines)
        benchmark::RegisterBenchmark(e == Engine::SQLite ? "BM_Stations/SQLite" : "BM_Stations/PostgreSQL",
                                     BM_Stations, e)
            ->Arg(1)
            ->Arg(8)
            ->Arg(25)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
