// Income by day and the cash journal with its carry-over and day lock.
#include <gtest/gtest.h>

#include "inifile.h"
#include "reportdb.h"

namespace qrn::test {
namespace {

// Checks two cash reports, bb_yysrrbb with income by day and bb_xjrbb with the cash journal, on
// each engine. A test opens a report database, writes ledger lines with chosen kinds, days and
// amounts, runs the report by name over a period, and reads the report table back. Both reports
// keep a running balance, so the expected values depend on all earlier lines of the test. The
// journal tests share the lines of journalDay, which end at a balance of 70.
class Cash : public ::testing::TestWithParam<db::Engine> {};

// The year is fixed at 2024, a leap year, which is why d(2, 29) is a real day further down.
QDate d(int m, int day) { return QDate(2024, m, day); }

TEST_P(Cash, IncomeByDayWithRunningBalance) {
    QRN_OPEN_REPORT_DB(t);
    t.line({.jylx = "销售", .day = d(1, 30), .ss = 100});
    t.line({.jylx = "押桶", .day = d(1, 30), .ss = 30, .djlx = "Y"});
    t.line({.jylx = "费用", .day = d(1, 30), .ss = 20, .djlx = "Y"});
    t.line({.jylx = "退桶", .day = d(1, 30), .ss = 10});
    t.line({.jylx = "存行", .day = d(1, 30), .ss = 50, .djlx = "Y"});
    t.line({.jylx = "售票", .day = d(1, 30), .ss = 40, .fkfs = "支票"});
    t.line({.jylx = "月结", .day = d(1, 30), .ss = 25, .fkfs = "月结"});
    t.line({.jylx = "购入", .day = d(1, 30), .ss = 60, .djlx = "J"});
    t.line({.jylx = "交现", .day = d(1, 31), .ss = 30, .djlx = "Y"});
    // This line counts although its rzbz is 0; in the journal below, a 送货 line with rzbz 0 gets no
    // row.
    t.line({.jylx = "收款", .day = d(1, 31), .ss = 15.545, .fkfs = "收款", .rzbz = 0});
    t.line({.jylx = "销售", .day = d(2, 2), .ss = 4.46});
    // Unit 02 has its own rows; if its 1000 leaked into unit 01, the last balance would be 1040
    // instead of 40.
    t.line({.jylx = "销售", .day = d(2, 2), .ss = 1000, .dh = "02"});
    ASSERT_EQ(t.run("bb_yysrrbb", "20240130", "20240202"), "Y");
    const db::ResultSet rs = t.rows("SELECT * FROM BB_YYSRRBB WHERE DH = '01' ORDER BY JYDATA");
    // One row per calendar day from 30 January to 2 February, including 1 February, which has no
    // lines.
    ASSERT_EQ(rs.rows.size(), 4);
    EXPECT_DOUBLE_EQ(cents(rs.value(0, "SR1")), 100);
    EXPECT_DOUBLE_EQ(cents(rs.value(0, "SR2")), 0) << "tickets paid by cheque do not count";
    EXPECT_DOUBLE_EQ(cents(rs.value(0, "SR3")), 25);
    EXPECT_DOUBLE_EQ(cents(rs.value(0, "SR1_YJ")), 30);
    EXPECT_DOUBLE_EQ(cents(rs.value(0, "CBJE")), 60);
    EXPECT_DOUBLE_EQ(cents(rs.value(0, "ZC1")), 20);
    EXPECT_DOUBLE_EQ(cents(rs.value(0, "TTJE")), 10);
    EXPECT_DOUBLE_EQ(cents(rs.value(0, "YHJE")), 50);
    // 155 is 100 sales + 25 monthly accounts + 30 deposits, and the 30 paid out is 20 expenses +
    // 10 refunds. The purchase of 60 appears in CBJE and in neither total.
    EXPECT_DOUBLE_EQ(cents(rs.value(0, "ZSR")), 155);
    EXPECT_DOUBLE_EQ(cents(rs.value(0, "ZZC")), 30);
    EXPECT_DOUBLE_EQ(cents(rs.value(0, "WCJE")), 50);
    // The cash balance leaves out the 25 on monthly account: 100 + 30 - 20 - 10 - 50 banked = 50.
    // The next day gives 50 + 15.54 - 30 = 35.54, and 4.46 on the last day makes 40.
    EXPECT_DOUBLE_EQ(cents(rs.value(0, "CZYE")), 50);
    EXPECT_DOUBLE_EQ(cents(rs.value(1, "SR1")), 15.54) << "15.545 to cents, half to even";
    EXPECT_DOUBLE_EQ(cents(rs.value(1, "TXJE")), 30);
    EXPECT_DOUBLE_EQ(cents(rs.value(1, "CZYE")), 35.54) << "carried over the month end";
    EXPECT_DOUBLE_EQ(cents(rs.value(2, "ZSR")), 0);
    EXPECT_DOUBLE_EQ(cents(rs.value(2, "CZYE")), 35.54) << "a day without money carries the balance";
    EXPECT_DOUBLE_EQ(cents(rs.value(3, "CZYE")), 40);
}

// Seven lines give five journal rows: the credit sale with nothing paid and the line with rzbz 0
// drop out. The balance runs 50, 70, 75, 85, 70, the cash sale of 5 coming before the 10 paid on
// credit although it is entered later.
void journalDay(ReportDb& t) {
    t.line({.jylx = "售票", .day = d(3, 1), .sl = 5, .ss = 50});
    t.line({.jylx = "送货", .day = d(3, 1), .sl = 2, .ss = 20});
    t.line({.jylx = "销售", .day = d(3, 1), .je = 30, .fkfs = "欠款"});
    t.line({.jylx = "销售", .day = d(3, 1), .je = 30, .ss = 10, .fkfs = "欠款"});
    t.line({.jylx = "费用", .day = d(3, 1), .ss = 15, .djlx = "Y"});
    t.line({.jylx = "送货", .day = d(3, 1), .ss = 99, .rzbz = 0});
    t.line({.jylx = "销售", .day = d(3, 1), .ss = 5, .glhh = "C1", .mc = "O'Brien", .bz = "客户's note"});
}

// Returns one column in BH order, the order in which the balance runs. The list is empty when the
// day has no journal, so callers of first() or last() rely on a successful run.
QStringList journal(ReportDb& t, const char* day, const char* column) {
    QStringList out;
    for (const auto& r :
         t.rows(QStringLiteral("SELECT %1 FROM BB_XJRBB WHERE DATABB = ? ORDER BY BH").arg(column), {day})
             .rows)
        out.append(r[0].toString());
    return out;
}

TEST_P(Cash, JournalSectionsAndRunningBalance) {
    QRN_OPEN_REPORT_DB(t);
    journalDay(t);
    ASSERT_EQ(t.run("bb_xjrbb", "20240301", "20240301"), "Y");
    QStringList jy;
    for (const QString& v : journal(t, "20240301", "JY")) jy.append(QString::number(cents(v), 'f', 2));
    EXPECT_EQ(jy.join(','), "50.00,70.00,75.00,85.00,70.00");
    EXPECT_EQ(journal(t, "20240301", "JYLX").join(','), "售票,送货,销售,销售,费用");
    const db::ResultSet rs = t.rows("SELECT * FROM BB_XJRBB WHERE DATABB = '20240301' ORDER BY BH");
    EXPECT_EQ(rs.value(0, "SRSL").toInt(), 5);
    EXPECT_DOUBLE_EQ(cents(rs.value(4, "ZC")), 15);
    EXPECT_DOUBLE_EQ(cents(rs.value(4, "SR")), 0);
    // A Chinese character counts as two bytes: 3 for the code and colon, 4 for 客户, 3 for /s and
    // the blank, 5 for note:, 4 for O/Br make 19. The closing blank comes after the cut, and a row
    // without code or note holds just that blank.
    EXPECT_EQ(rs.value(2, "BZ").toString(), "C1:客户/s note:O/Br ") << "quotes as / and cut to 19 bytes";
    EXPECT_EQ(rs.value(0, "BZ").toString(), " ");
    EXPECT_EQ(rs.value(0, "BH").toDouble(), rs.value(0, "XH").toDouble());
}

TEST_P(Cash, CarryOverOfThePreviousJournalDay) {
    QRN_OPEN_REPORT_DB(t);
    // The setting is read as on despite the leading blank in its value. It adds a first row
    // holding the balance carried over, which the test above does not get.
    IniFile(t.dir().file("PC.INI"))
        .setValue(QStringLiteral("顺承上日"), QStringLiteral("substr"), QStringLiteral(" 1"));
    t.line({.jylx = "售票", .day = d(2, 29), .ss = 12.34});
    ASSERT_EQ(t.run("bb_xjrbb", "20240229", "20240229"), "Y");
    // With no earlier journal the carry-over row is still written, with day 0 and balance 0.
    EXPECT_EQ(journal(t, "20240229", "BZ").first(), "上日日期：0");
    EXPECT_DOUBLE_EQ(cents(journal(t, "20240229", "JY").first()), 0);
    journalDay(t);
    // An empty end day makes a journal of the start day alone.
    ASSERT_EQ(t.run("bb_xjrbb", "20240301", ""), "Y");
    const QStringList jy = journal(t, "20240301", "JY");
    ASSERT_EQ(jy.size(), 6);
    EXPECT_DOUBLE_EQ(cents(jy.first()), 12.34);
    // 12.34 carried over plus the 70 of journalDay; the sixth row is the carry-over itself.
    EXPECT_DOUBLE_EQ(cents(jy.last()), 82.34);
    EXPECT_EQ(journal(t, "20240301", "SPNAME").first(), "顺承上日");
    EXPECT_EQ(journal(t, "20240301", "BZ").first(), "上日日期：20240229");
}

TEST_P(Cash, LockedJournalDayIsRefused) {
    QRN_OPEN_REPORT_DB(t);
    journalDay(t);
    ASSERT_EQ(t.run("bb_xjrbb", "20240301", "20240301"), "Y");
    t.exec("UPDATE BB_XJRBB SET LOCKED = 1 WHERE DATABB = '20240301'");
    // Added after the lock so that a rebuild could not go unnoticed: the last balance would become
    // 1070.
    t.line({.jylx = "销售", .day = d(3, 1), .ss = 1000});
    EXPECT_EQ(t.run("bb_xjrbb", "20240301", "20240301"), "20240301已经加锁,不能生成...");
    EXPECT_DOUBLE_EQ(cents(journal(t, "20240301", "JY").last()), 70);
    // Counts the whole table: the refusal came before any old row was deleted or a new one added.
    EXPECT_EQ(t.count("BB_XJRBB"), 5);
}

INSTANTIATE_TEST_SUITE_P(Engines, Cash, ::testing::ValuesIn(engines()), engineParamName);

}  // namespace
}  // namespace qrn::test
