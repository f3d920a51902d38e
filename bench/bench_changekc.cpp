// A three-line shop document posted through changekc over the socket (scktsrvr, qrnsmain,
// SQLite with synchronous=FULL), with 1,000 to 1,000,000 rows of other days already in QRNLDZL
// and none or 32,000 other lines on the posted day. Each repetition is one posting; the figures
// are the median and the 95th percentile.
// Run: QRN_BIN_DIR=build/bin build/bench/bench_changekc
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "serverfixture.h"

namespace {

struct System {
    qrn::test::ServerFixture sys{qrn::db::Engine::SQLite};
    std::unique_ptr<qrn::wire::Client> c;
    std::unique_ptr<qrn::db::Database> d;
    qint64 rows = 0;                              // other customers' rows in QRNLDZL on other days
    qint64 dayLines = 0;                          // and on the posted day
    static constexpr qint64 kDayKeys = 50000000;  // keys of the day's lines start above this
    int documents = 0;

    System() {
        if (!sys.problem().isEmpty()) {
            fprintf(stderr, "%s\n", qPrintable(sys.problem()));
            std::abort();
        }
        c = sys.connect();
        d = sys.database();
        int xh = 100;
        for (auto [code, lb] : {std::pair{"1001", "产成品"}, {"1002", "产成品"}, {"3001", "饮水机"}})
            d->exec(
                "INSERT INTO QRNWZZDMODEL (XH, SPCODE, SPNAME, UNIT, LB, DJ, AQKC) VALUES (?, ?, ?, '桶', ?, "
                "10, 0)",
                {++xh, code, QStringLiteral("产品") + code, lb});
        d->exec(
            "INSERT INTO QRNYHZL (XH, HH, DH, GLHH, MC, PP1, PP2, PP3, QPSL, QPSL1, QPSL2, MJSL, XFJF, XFJE, "
            "YDSL) "
            "VALUES (?, 1, '01', '000001', '客户', '1001', '1002', '3001', 0, 0, 0, 0, 0, 0, 0)",
            {++xh});
    }

    // Fills QRNLDZL up to n rows of other customers' posted documents over 1,500 days.
    void fill(qint64 n) {
        if (rows >= n) return;
        insertLines(rows + 1, n, QStringLiteral("date('2019-01-01', '+' || (i % 1500) || ' days')"));
        rows = n;
    }

    // Sets the other customers' lines on the posted day to n.
    void setDayLines(qint64 n) {
        if (dayLines > n) check(d->exec("DELETE FROM QRNLDZL WHERE XH > ?", {kDayKeys + n}));
        if (dayLines < n) insertLines(kDayKeys + dayLines + 1, kDayKeys + n, QStringLiteral("'2024-03-05'"));
        dayLines = n;
    }

    void insertLines(qint64 from, qint64 to, const QString& day) {
        check(
            d->exec(QStringLiteral(
                        "WITH RECURSIVE k(i) AS (SELECT ? UNION ALL SELECT i + 1 FROM k WHERE i < ?) "
                        "INSERT INTO QRNLDZL (XH, DJHM, DH, HH, GLHH, DJLX, JYLX, FKFS, SPCODE, SPNAME, "
                        "SL, DJ, JE, SS, RZBZ, LOCKED, JYDATA, JSR) SELECT 10000000 + i, 'B' || (i / 3), "
                        "'01', 1000 + i % 5000, 'K' || (i % 5000), 'X', '销售', '现金', '1001', '产品1001', "
                        "1, 10, 10, 10, 3, 0, %1, '张三' FROM k")
                        .arg(day),
                    {from, to}));
    }

    static void check(const QString& err) {
        if (err.isEmpty()) return;
        fprintf(stderr, "fill: %s\n", qPrintable(err));
        std::abort();
    }

    // Enters the next document through the provider; returns its number.
    QString enter() {
        const QString djhm = QStringLiteral("S%1").arg(++documents);
        qrn::wire::ApplyRequest a;
        a.provider = QStringLiteral("PQrnldzl");
        a.sql = QStringLiteral("SELECT * FROM QRNLDZL");
        for (auto [code, sl] : {std::pair{"1001", 2.0}, {"1002", 1.0}, {"3001", 1.0}}) {
            qint64 xh = 0;
            c->nextval(QStringLiteral("genxh"), &xh);
            qrn::wire::Change ch;
            ch.kind = qrn::wire::ChangeKind::Insert;
            ch.xh = double(xh);
            ch.values = {{"XH", double(xh)}, {"DJHM", djhm},     {"HH", 1},
                         {"DH", "01"},       {"GLHH", "000001"}, {"DJLX", "X"},
                         {"JYLX", "销售"},   {"FKFS", "现金"},   {"SPCODE", code},
                         {"SL", sl},         {"JE", 10 * sl},    {"SS", 10 * sl},
                         {"RZBZ", 0},        {"LOCKED", 0},      {"JYDATA", QDate(2024, 3, 5)}};
            a.changes << ch;
        }
        qrn::wire::ApplyResult out;
        if (!c->apply(a, &out) || !out.errors.isEmpty()) std::abort();
        return djhm;
    }
};

System& sys() {
    static System s;
    return s;
}

double percentile95(const std::vector<double>& v) {
    std::vector<double> s = v;
    std::sort(s.begin(), s.end());
    return s[std::min(s.size() - 1, size_t(0.95 * double(s.size())))];
}

void BM_ChangekcOverSocket(benchmark::State& state) {
    System& s = sys();
    s.fill(state.range(0));
    s.setDayLines(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        const QString djhm = s.enter();
        state.ResumeTiming();
        QString r;
        if (!s.c->call(QStringLiteral("changekc"), {"1", djhm, "01", "", "", "", ""}, &r) || r != u"Y")
            state.SkipWithError("posting failed");
    }
}

// The same postings, each size of the table and day in a system of its own, posted in turn: one
// posting in each system, then the next round. Every case sees the machine of the same minutes
// (the commit waits for the shared disk), so that the medians compare the sizes, not the order
// in which they ran. Counters: median and 95th percentile per case, in ms.
void BM_ChangekcInTurn(benchmark::State& state) {
    struct Case {
        qint64 rows, day;
        std::unique_ptr<System> system;
        std::vector<double> ms;
    };
    std::vector<Case> cases;
    for (qint64 rows : {1000, 10000, 100000, 1000000})
        for (qint64 day : {0, 32000}) {
            Case& c = cases.emplace_back(Case{rows, day, std::make_unique<System>(), {}});
            c.system->fill(rows);
            c.system->setDayLines(day);
        }
    const int rounds = int(state.range(0));
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round)
            for (Case& c : cases) {
                const QString djhm = c.system->enter();
                QString r;
                const auto start = std::chrono::steady_clock::now();
                if (!c.system->c->call(QStringLiteral("changekc"), {"1", djhm, "01", "", "", "", ""}, &r) ||
                    r != u"Y") {
                    state.SkipWithError("posting failed");
                    return;
                }
                c.ms.push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                        .count());
            }
    }
    for (Case& c : cases) {
        std::vector<double> sorted = c.ms;
        std::sort(sorted.begin(), sorted.end());
        const std::string name = std::to_string(c.rows) + "/" + std::to_string(c.day);
        state.counters[name + " p50"] = sorted[sorted.size() / 2];
        state.counters[name + " p95"] = percentile95(c.ms);
    }
}

BENCHMARK(BM_ChangekcInTurn)
    ->Arg(200)
    ->ArgName("rounds")
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

BENCHMARK(BM_ChangekcOverSocket)
    ->ArgsProduct({{1000, 10000, 100000, 1000000}, {0, 32000}})
    ->ArgNames({"rows", "day"})
    ->Iterations(1)
    ->Repetitions(200)
    ->ComputeStatistics("p95", percentile95)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
