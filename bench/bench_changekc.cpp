// A three-line shop document posted through changekc over the socket (scktsrvr, qrnsmain,
// SQLite with synchronous=FULL), with 1,000 to 1,000,000 rows already in QRNLDZL. Each
// repetition is one posting; the figures are the median and the 95th percentile.
// Run: QRN_BIN_DIR=build/bin build/bench/bench_changekc
#include <benchmark/benchmark.h>

#include <algorithm>

#include "serverfixture.h"

namespace {

struct System {
    qrn::test::ServerFixture sys{qrn::db::Engine::SQLite};
    std::unique_ptr<qrn::wire::Client> c;
    std::unique_ptr<qrn::db::Database> d;
    qint64 rows = 0;  // rows in QRNLDZL besides the benchmark's own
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
        const QString err = d->exec(
            QStringLiteral("WITH RECURSIVE k(i) AS (SELECT ? UNION ALL SELECT i + 1 FROM k WHERE i < ?) "
                           "INSERT INTO QRNLDZL (XH, DJHM, DH, HH, GLHH, DJLX, JYLX, FKFS, SPCODE, SPNAME, "
                           "SL, DJ, JE, SS, RZBZ, LOCKED, "
                           "JYDATA, JSR) SELECT 10000000 + i, 'B' || (i / 3), '01', 1000 + i % 5000, 'K' || "
                           "(i % 5000), 'X', '销售', "
                           "'现金', '1001', '产品1001', 1, 10, 10, 10, 3, 0, date('2019-01-01', '+' || (i % "
                           "1500) || ' days'), '张三' "
                           "FROM k"),
            {rows + 1, n});
        if (!err.isEmpty()) {
            fprintf(stderr, "fill: %s\n", qPrintable(err));
            std::abort();
        }
        rows = n;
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

void BM_ChangekcOverSocket(benchmark::State& state) {
    System& s = sys();
    s.fill(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        const QString djhm = s.enter();
        state.ResumeTiming();
        QString r;
        if (!s.c->call(QStringLiteral("changekc"), {"1", djhm, "01", "", "", "", ""}, &r) || r != u"Y")
            state.SkipWithError("posting failed");
    }
}

double percentile95(const std::vector<double>& v) {
    std::vector<double> s = v;
    std::sort(s.begin(), s.end());
    return s[std::min(s.size() - 1, size_t(0.95 * double(s.size())))];
}

BENCHMARK(BM_ChangekcOverSocket)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Repetitions(200)
    ->ComputeStatistics("p95", percentile95)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
