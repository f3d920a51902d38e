// What every report run shares: refused day texts, one transaction that a failing statement rolls
// back, row keys from the counter; and a report built through the server's socket.
#include <gtest/gtest.h>

#include <QFile>

#include "qrndates.h"
#include "reportdb.h"
#include "reports/reportframe.h"
#include "serverfixture.h"

namespace qrn::test {
namespace {

// Checks the rules that hold for a report run as a whole, with bb_yysrrbb as the sample report.
// The tests open a report database on the engine given as parameter, start runs by report code and
// period, then read back the answer text, the written rows and the counter GID in DUAL. The answer
// is "Y" for a finished run, empty for an unknown code, and otherwise the reason for the refusal
// or failure. One test sends the request through a running server instead.
class ReportFrame : public ::testing::TestWithParam<db::Engine> {};

TEST_P(ReportFrame, UnknownCodeChangesNothing) {
    QRN_OPEN_REPORT_DB(t);
    const QVariant gid = t.value("SELECT GID FROM DUAL");
    EXPECT_EQ(t.run("bb_yysrrbbhz", "20240101", "20240102"), "");
    EXPECT_EQ(t.count("BB_YYSRRBB"), 0);
    EXPECT_EQ(t.value("SELECT GID FROM DUAL"), gid);
}

TEST_P(ReportFrame, DayTextsThatAreNoDaysAreRefused) {
    QRN_OPEN_REPORT_DB(t);
    // 2023 has no 29 February; the next three periods fail by a day 32, a text of seven digits and
    // a letter among the digits. In the last one both days are bad.
    const std::pair<const char*, const char*> periods[] = {{"20230229", "20230301"},
                                                           {"20240101", "20240132"},
                                                           {"2024011", "20240120"},
                                                           {"2024a101", "20240120"},
                                                           {"20241301", "20241302"}};
    for (const auto& [from, to] : periods) {
        // The message names one day, and from is looked at first: for 20241301 to 20241302 it is
        // 20241301.
        const QString bad = isbaddate(from) ? QString::fromUtf8(from) : QString::fromUtf8(to);
        EXPECT_EQ(t.run("bb_yysrrbb", from, to), bad + "不是有效的日期(yyyymmdd),不能生成...")
            << from << " " << to;
    }
    EXPECT_EQ(t.count("BB_YYSRRBB"), 0);
}

TEST_P(ReportFrame, DaysRunAcrossMonthEndsAndRebuildOneSet) {
    QRN_OPEN_REPORT_DB(t);
    for (int run = 0; run < 2; ++run) {
        // The second pass must give four days again, not eight, so a run has to clear the rows of
        // its own key before it writes.
        ASSERT_EQ(t.run("bb_yysrrbb", "20240130", "20240202"), "Y");
        const db::ResultSet rs = t.rows("SELECT JYDATA FROM BB_YYSRRBB ORDER BY JYDATA");
        QStringList days;
        for (const auto& r : rs.rows) days.append(r[0].toString());
        EXPECT_EQ(days.join(','), "20240130,20240131,20240201,20240202");
    }
    // From after to: the key's rows go and none come.
    ASSERT_EQ(t.run("bb_yysrrbb", "20240202", "20240130"), "Y");
    EXPECT_EQ(t.count("BB_YYSRRBB", "DATABB = '2024020220240130'"), 0);
    // DATABB is the from day followed by the to day. The reversed period therefore has a key of
    // its own, and the four rows of the first period stay.
    EXPECT_EQ(t.count("BB_YYSRRBB"), 4);
}

TEST_P(ReportFrame, RowKeysComeFromTheCounter) {
    QRN_OPEN_REPORT_DB(t);
    const double gid = t.value("SELECT GID FROM DUAL").toDouble();
    ASSERT_EQ(t.run("bb_yysrrbb", "20240101", "20240103"), "Y");
    EXPECT_EQ(t.value("SELECT MIN(XH) FROM BB_YYSRRBB").toDouble(), gid + 1);
    EXPECT_EQ(t.value("SELECT MAX(XH) FROM BB_YYSRRBB").toDouble(), gid + 3);
    // GID holds the last key given out, not the next free one: three days take gid + 1 to gid + 3.
    EXPECT_EQ(t.value("SELECT GID FROM DUAL").toDouble(), gid + 3);
}

// A statement that fails in the middle of a run undoes the run and answers the database's text;
// the rows of the previous run stay. Runs of a few rows and of many (which PostgreSQL takes in
// one COPY) alike.
TEST_P(ReportFrame, FailingInsertRollsTheRunBack) {
    QRN_OPEN_REPORT_DB(t);
    // The unique index turns a row key that is already taken into a failing INSERT.
    t.exec("CREATE UNIQUE INDEX BB_YYSRRBB_TESTXH ON BB_YYSRRBB (XH)");
    // 61 days are 31 of January, 29 of February 2024 and 1 March.
    for (const auto& [to, days] : {std::pair{"20240105", 5}, {"20240301", 61}}) {
        SCOPED_TRACE(to);
        const QString key = QStringLiteral("20240101") + QLatin1String(to);
        ASSERT_EQ(t.run("bb_yysrrbb", "20240101", to), "Y");
        const db::ResultSet before =
            t.rows("SELECT XH, JYDATA FROM BB_YYSRRBB WHERE DATABB = '" + key + "' ORDER BY XH");
        ASSERT_EQ(before.rows.size(), days);
        const double gid = t.value("SELECT GID FROM DUAL").toDouble();
        // The next run would take gid + 1 to gid + days, so this row blocks the third key from the
        // end: gid + 3 of five, gid + 59 of 61.
        t.insert("BB_YYSRRBB", {{"XH", gid + days - 2}, {"DATABB", "other"}, {"DH", "01"}});

        const QString r = t.run("bb_yysrrbb", "20240101", to);
        EXPECT_NE(r, "Y");
        EXPECT_FALSE(r.isEmpty());
        // XH is compared too, so rows rebuilt under new keys would not pass as the old ones.
        EXPECT_EQ(t.rows("SELECT XH, JYDATA FROM BB_YYSRRBB WHERE DATABB = '" + key + "' ORDER BY XH").rows,
                  before.rows);
        QFile log(t.dir().file("PCERRORLOG.INI"));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains("BB_YYSRRBB (XH,"));
        // The blocking key lies just above the old counter value and could stop the first run of
        // the next period.
        t.exec("DELETE FROM BB_YYSRRBB WHERE DATABB = 'other'");
    }
}

TEST_P(ReportFrame, MissingCounterRowFailsTheRun) {
    QRN_OPEN_REPORT_DB(t);
    t.exec("DELETE FROM DUAL");
    EXPECT_EQ(t.run("bb_yysrrbb", "20240101", "20240102"), "DUAL表没有记录,不能取得行号");
    EXPECT_EQ(t.count("BB_YYSRRBB"), 0);
}

// A run's temporary table holds exactly the rows of its last fill, values as given (texts that
// a bulk load must escape, nulls, fractions), and is empty after an empty fill.
TEST_P(ReportFrame, TempTableHoldsItsLastFill) {
    QRN_OPEN_REPORT_DB(t);
    server::ReportRun run(t.session());
    const std::initializer_list<server::TempColumn> columns = {{"N", server::TempType::Number},
                                                               {"T", server::TempType::Text}};
    // In PostgreSQL's COPY text format tab and newline separate fields and rows, and \N stands for
    // null. Here these texts, and the word NULL, must come back as plain text.
    const QString texts[] = {"a\tb", "c\\d\ne", "\"q\" {x,y}", "\\N", "NULL", "单号"};
    QVector<QVariantList> rows;
    for (int i = 0; i < 3000; ++i) rows.append({i + 0.25, texts[i % 6]});
    rows.append({QVariant(), QVariant()});
    // This row must be gone after the second fill; if it stayed, the size check below would find
    // 3002 rows instead of 3001.
    ASSERT_TRUE(server::fillTempTable(run, "QRN_TESTFILL", columns, {{7, "old"}}));
    ASSERT_TRUE(server::fillTempTable(run, "QRN_TESTFILL", columns, rows));
    db::ResultSet rs;
    // SQLite sorts nulls first and PostgreSQL last; N IS NULL as the first sort key puts the null
    // row last on both.
    ASSERT_EQ(t.db().select("SELECT N, T FROM QRN_TESTFILL ORDER BY N IS NULL, N", {}, &rs), "");
    ASSERT_EQ(rs.rows.size(), rows.size());
    for (int i = 0; i < 3000; ++i) {
        ASSERT_DOUBLE_EQ(rs.rows[i][0].toDouble(), i + 0.25);
        ASSERT_EQ(rs.rows[i][1].toString(), texts[i % 6]) << i;
    }
    EXPECT_TRUE(rs.rows.last()[0].isNull());
    EXPECT_TRUE(rs.rows.last()[1].isNull());
    ASSERT_TRUE(server::fillTempTable(run, "QRN_TESTFILL", columns, {}));
    EXPECT_EQ(t.value("SELECT COUNT(*) FROM QRN_TESTFILL").toInt(), 0);
    EXPECT_TRUE(run.ok());
}

TEST_P(ReportFrame, GenreportOverTheSocket) {
    QRN_START_SERVER(sys);
    auto c = sys.connect();
    ASSERT_TRUE(c);
    auto d = sys.database();
    ASSERT_EQ(d->exec("INSERT INTO QRNLDZL (XH, DH, JYDATA, JYLX, FKFS, DJLX, SS, RZBZ) VALUES (?, '01', ?, "
                      "?, ?, 'X', 12.5, 3)",
                      {990001, QDate(2024, 1, 6), QStringLiteral("销售"), QStringLiteral("现金")}),
              "");
    QString result;
    ASSERT_TRUE(c->call("genreport", {"01", "20240105", "20240106", "", "", "bb_yysrrbb", ""}, &result));
    EXPECT_EQ(result, "Y");
    db::ResultSet rs;
    ASSERT_EQ(d->select("SELECT JYDATA, SR1, CZYE FROM BB_YYSRRBB WHERE DH = '01' ORDER BY JYDATA", {}, &rs),
              "");
    ASSERT_EQ(rs.rows.size(), 2);
    // Row 1 is 6 January, the day of the inserted line; 5 January has a row as well, though no
    // line.
    EXPECT_DOUBLE_EQ(cents(rs.rows[1][1]), 12.5);
    EXPECT_DOUBLE_EQ(cents(rs.rows[1][2]), 12.5);
    // The call itself succeeds although the report is refused: the refusal travels as the result
    // text.
    ASSERT_TRUE(c->call("genreport", {"01", "20240105", "20240132", "", "", "bb_yysrrbb", ""}, &result));
    EXPECT_EQ(result, "20240132不是有效的日期(yyyymmdd),不能生成...");
}

INSTANTIATE_TEST_SUITE_P(Engines, ReportFrame, ::testing::ValuesIn(engines()), engineParamName);

}  // namespace
}  // namespace qrn::test
