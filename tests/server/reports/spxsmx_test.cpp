// Daily product sales: product slots, customer types and areas, the month report.
#include <gtest/gtest.h>

#include "reportdb.h"

namespace qrn::test {
namespace {

// Each test runs once for every engine in engines(). QRN_OPEN_REPORT_DB ends the test body when
// the database is not ready: a skip if PostgreSQL is not available, otherwise a failure.
class Spxsmx : public ::testing::TestWithParam<db::Engine> {};

QDate d(int m, int day) { return QDate(2024, m, day); }

// The key is the first and last day of the run joined together, 20240130 and 20240202 giving
// 2024013020240202. JYDATA is yyyymmdd or yyyymm text, so sorting it puts the earliest row at
// index 0.
db::ResultSet report(ReportDb& t, const char* bbdm, const char* key, const char* dh = "01") {
    return t.rows("SELECT * FROM BB_SPXSMX WHERE DATABB = ? AND BBDM = ? AND DH = ? ORDER BY JYDATA",
                  {key, bbdm, dh});
}

TEST_P(Spxsmx, ProductSlotsPerDay) {
    QRN_OPEN_REPORT_DB(t);
    // BBCOL1 holds the slot number that picks the column: 1 leads to SL1, JE1 and ZS1. Two
    // products share slot 1 on purpose.
    t.goods("101", "桶装水A", 4, {{"BBCOL1", 1}});
    t.goods("102", "桶装水B", 4, {{"BBCOL1", 1}});
    t.goods("201", "瓶装水", 1, {{"BBCOL1", 2}});
    t.goods("103", "无列", 1, {{"BBCOL1", 25}});
    t.line({.jylx = "销售", .day = d(1, 30), .spcode = "101", .sl = 2, .je = 20});
    // Counted in SL1 although rzbz is 0: 2 + 3 = 5.
    t.line({.jylx = "收票", .day = d(1, 30), .spcode = "102", .sl = 3, .rzbz = 0});
    t.line({.jylx = "送货", .day = d(1, 30), .spcode = "201", .sl = 1, .je = 5});
    // A gift goes to ZS1 and stays out of SL1 and SLHJ in this report.
    t.line({.jylx = "赠送", .day = d(1, 30), .spcode = "101", .sl = 1});
    // Slot 25 has no column, and the line stays out of the totals too: SLHJ is 5 + 1 = 6, not 15.
    t.line({.jylx = "销售", .day = d(1, 30), .spcode = "103", .sl = 9, .je = 9});
    // Class B lines are not counted here; with this one SL1 would be 12.
    t.line({.jylx = "销售", .day = d(1, 30), .spcode = "101", .sl = 7, .djlx = "B"});
    t.line({.jylx = "自用", .day = d(2, 1), .spcode = "101", .sl = 1, .je = 2.345});
    // The second run must replace the rows of the first; if it added to them, eight rows would
    // come back instead of four.
    for (int run = 0; run < 2; ++run) ASSERT_EQ(t.run("bb_spxsmx", "20240130", "20240202"), "Y");
    const db::ResultSet rs = report(t, "bb_spxsmx", "2024013020240202");
    ASSERT_EQ(rs.rows.size(), 4) << "every day has its row";
    EXPECT_EQ(rs.value(0, "SL1").toInt(), 5) << "two products in one slot";
    EXPECT_DOUBLE_EQ(cents(rs.value(0, "JE1")), 20);
    EXPECT_EQ(rs.value(0, "SL2").toInt(), 1);
    EXPECT_EQ(rs.value(0, "ZS1").toInt(), 1);
    EXPECT_EQ(rs.value(0, "SL20").toInt(), 0) << "slot 25 names no column";
    EXPECT_EQ(rs.value(0, "SLHJ").toInt(), 6);
    EXPECT_DOUBLE_EQ(cents(rs.value(0, "JEHJ")), 25);
    EXPECT_EQ(rs.value(0, "ZSHJ").toInt(), 1);
    EXPECT_EQ(rs.value(1, "JYDATA").toString(), "20240131");
    EXPECT_EQ(rs.value(1, "SLHJ").toInt(), 0);
    EXPECT_DOUBLE_EQ(cents(rs.value(2, "JE1")), 2.34) << "2.345, half to even";
}

// The type comes from the customer found by hh, so the lines need no product. Type 家庭 is expected
// in column 1 without being put in here: its code is already in the new database.
TEST_P(Spxsmx, CustomerTypesCountOnceAndHighNumbersInTheLastColumn) {
    QRN_OPEN_REPORT_DB(t);
    t.code("KHLX", 25, "特殊");
    t.code("KHLX", 20, "大户");
    t.code("DY", 5, "家庭");
    t.customer(1, "C1", {{"KHLX", "家庭"}});
    t.customer(2, "C2", {{"KHLX", "特殊"}});
    t.customer(3, "C3", {{"KHLX", "大户"}});
    t.line({.jylx = "销售", .day = d(1, 30), .sl = 2, .je = 10, .hh = 1});
    // Unlike in the product report, a gift counts in both places: SL1 is 2 + 1 = 3 and ZS1 is 1.
    t.line({.jylx = "赠送", .day = d(1, 30), .sl = 1, .hh = 1});
    t.line({.jylx = "销售", .day = d(1, 30), .sl = 3, .je = 6, .hh = 2});
    t.line({.jylx = "销售", .day = d(1, 30), .sl = 4, .je = 8, .hh = 3});
    ASSERT_EQ(t.run("bb_khflxsb", "20240130", "20240130"), "Y");
    const db::ResultSet rs = report(t, "bb_khflxsb", "2024013020240130");
    ASSERT_EQ(rs.rows.size(), 1);
    EXPECT_EQ(rs.value(0, "SL1").toInt(), 3);
    EXPECT_DOUBLE_EQ(cents(rs.value(0, "JE1")), 10);
    EXPECT_EQ(rs.value(0, "ZS1").toInt(), 1);
    EXPECT_EQ(rs.value(0, "SL5").toInt(), 0) << "the area code of the same word does not count";
    // 3 from code 25 and 4 from code 20; the money is 6 + 8 = 14.
    EXPECT_EQ(rs.value(0, "SL20").toInt(), 7) << "code numbers 20 and 25 together";
    EXPECT_DOUBLE_EQ(cents(rs.value(0, "JE20")), 14);
    EXPECT_EQ(rs.value(0, "SLHJ").toInt(), 10);
}

// The period 15 March to 10 April is widened to 1 March through 30 April. The lines sit on and
// just beyond those edges, so a wrong bound changes a sum.
TEST_P(Spxsmx, AreaMonthsSumWholeCalendarMonths) {
    QRN_OPEN_REPORT_DB(t);
    t.code("DY", 2, "东区");
    t.customer(1, "C1", {{"DY", "东区"}});
    t.customer(2, "W1", {{"DY", "东区"}}, "@1");
    t.line({.jylx = "出仓", .day = d(3, 1), .sl = 5, .hh = 1, .djlx = "B"});
    // A class X line, left out of the month report: March stays 5, not 6. The daily area report at
    // the end does count it.
    t.line({.jylx = "销售", .day = d(3, 20), .sl = 1, .hh = 1});
    t.line({.jylx = "赠送", .day = d(4, 5), .sl = 1, .hh = 1, .djlx = "B"});
    t.line({.jylx = "补水", .day = d(4, 30), .sl = 2, .hh = 1, .djlx = "B"});
    t.line({.jylx = "出仓", .day = d(5, 1), .sl = 9, .hh = 1, .djlx = "B"});
    // Belongs to unit @1, so it must not raise the March sum of unit 01 to 11.
    t.line({.jylx = "出仓", .day = d(3, 20), .sl = 6, .hh = 2, .djlx = "B", .dh = "@1"});
    // These two rows share the period key of the run and differ from it in unit or in report code.
    // A delete by period alone would remove them.
    t.insert("BB_SPXSMX",
             {{"XH", 1}, {"DATABB", "2024031520240410"}, {"DH", "02"}, {"BBDM", "bb_khdyxsbhz"}});
    t.insert("BB_SPXSMX", {{"XH", 2}, {"DATABB", "2024031520240410"}, {"DH", "01"}, {"BBDM", "bb_khdyxsb"}});
    ASSERT_EQ(t.run("bb_khdyxsbhz", "20240315", "20240410"), "Y");
    const db::ResultSet rs = report(t, "bb_khdyxsbhz", "2024031520240410");
    ASSERT_EQ(rs.rows.size(), 2);
    EXPECT_EQ(rs.value(0, "JYDATA").toString(), "202403");
    EXPECT_EQ(rs.value(0, "SL2").toInt(), 5) << "1 March lies before the period but in its month";
    EXPECT_EQ(rs.value(1, "JYDATA").toString(), "202404");
    // Just the 2 of 30 April: the gift goes to ZS2, and the 9 of 1 May lies outside.
    EXPECT_EQ(rs.value(1, "SL2").toInt(), 2);
    EXPECT_EQ(rs.value(1, "ZS2").toInt(), 1);
    EXPECT_EQ(t.count("BB_SPXSMX", "XH IN (1, 2)"), 2) << "other units' and codes' rows stay";

    // The area report counts class X lines of a shop and class B lines of a works unit.
    ASSERT_EQ(t.run("bb_khdyxsb", "20240320", "20240320", "", "@1"), "Y");
    EXPECT_EQ(report(t, "bb_khdyxsb", "2024032020240320", "@1").value(0, "SL2").toInt(), 6);
    ASSERT_EQ(t.run("bb_khdyxsb", "20240320", "20240320"), "Y");
    EXPECT_EQ(report(t, "bb_khdyxsb", "2024032020240320").value(0, "SL2").toInt(), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, Spxsmx, ::testing::ValuesIn(engines()), engineParamName);

}  // namespace
}  // namespace qrn::test
