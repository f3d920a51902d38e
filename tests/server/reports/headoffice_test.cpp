// Head-office reports over all units: receipts, expenses, goods received, customers, deposits.
#include <gtest/gtest.h>

#include "reportdb.h"

namespace qrn::test {
namespace {

// Checks the reports that put one row per unit, or per day, month or year of a unit, into a table
// for the period 1 to 3 March 2024. A test sets up units and goods, writes ledger lines or
// customers on days inside and around the period, runs the report and compares the columns with
// sums worked out by hand. Most reports run twice, so that a second run has to replace the rows of
// the first. Lines that must not count carry figures that would show in a sum.
class HeadOffice : public ::testing::TestWithParam<db::Engine> {};

// 20 February lies before the period and 4 March is the day after it; 1 and 3 March are its two
// ends, and both count.
const QDate kFeb20(2024, 2, 20), kMar1(2024, 3, 1), kMar2(2024, 3, 2), kMar3(2024, 3, 3), kMar4(2024, 3, 4);
const char* const kFrom = "20240301";
const char* const kTo = "20240303";
const QString kKey = QStringLiteral("2024030120240303");

// Units 01 and 02 (shops) and @1 (a works); products of slots 1 and 2, expense products of
// slots 50, 51 and 1.
void units(ReportDb& t) {
    // The blanks around name and address are deliberate: the receipts report has to give them
    // trimmed. Unit 01 is not inserted here, yet the reports find it.
    t.insert("QRNXTCS", {{"XH", 2}, {"DH", "02"}, {"MC", " 二店 "}, {"DZ", " 北路 "}});
    t.insert("QRNXTCS", {{"XH", 3}, {"DH", "@1"}, {"MC", "工厂"}});
    // BBCOL1 is the slot of a product in the reports. 101 and 102 share slot 1, so their figures
    // add up in one column.
    t.goods("101", "桶装水A", 5, {{"BBCOL1", 1}});
    t.goods("102", "桶装水B", 5, {{"BBCOL1", 1}});
    t.goods("201", "瓶装水", 1, {{"BBCOL1", 2}});
    t.goods("F1", "杂费", 0, {{"BBCOL14", 50}});
    // BBCOL14 is the expense slot. The expense report is checked up to FY50, so 51 is the first
    // slot past the end.
    t.goods("F2", "无列", 0, {{"BBCOL14", 51}});
    t.goods("F3", "工资", 0, {{"BBCOL14", 1}});
}

// Figures of one row, checked as cents.
void expectRow(const db::ResultSet& rs, int row, std::initializer_list<std::pair<const char*, double>> cols) {
    for (const auto& [c, v] : cols) EXPECT_DOUBLE_EQ(cents(rs.value(row, c)), v) << c << " of row " << row;
}

TEST_P(HeadOffice, ReceiptsByPaymentWayAndSlot) {
    QRN_OPEN_REPORT_DB(t);
    units(t);
    // Lines that set no fkfs land in the cash columns XJSL and XJJE.
    t.line({.jylx = "月结", .day = kMar1, .spcode = "101", .sl = 2, .je = 20});
    t.line({.jylx = "销售", .day = kMar2, .spcode = "102", .sl = 3, .je = 30, .fkfs = "支票", .rzbz = 0});
    t.line({.jylx = "批发", .day = kMar2, .spcode = "201", .sl = 4, .je = 40, .fkfs = "欠款"});
    t.line({.jylx = "押桶", .day = kMar3, .spcode = "101", .sl = 1, .je = 50, .djlx = "Y"});
    t.line({.jylx = "退户", .day = kMar3, .spcode = "101", .sl = 1, .je = 30, .djlx = "Y"});
    t.line({.jylx = "费用", .day = kMar3, .spcode = "F1", .sl = 1, .je = 12.5, .djlx = "J"});
    t.line({.jylx = "收票", .day = kMar3, .spcode = "201", .sl = 5});
    // This line is a day late and the next one belongs to the works @1; neither may reach a row.
    t.line({.jylx = "月结", .day = kMar4, .spcode = "101", .sl = 9, .je = 90});
    t.line({.jylx = "月结", .day = kMar1, .spcode = "101", .sl = 9, .je = 90, .dh = "@1"});
    t.line({.jylx = "月结", .day = kMar1, .spcode = "201", .sl = 1, .je = 10, .dh = "02"});

    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(t.run("bb_skmx", kFrom, kTo), "Y");
        const db::ResultSet rs = t.rows("SELECT * FROM BB_SKMX WHERE DATABB = ? ORDER BY DH", {kKey});
        ASSERT_EQ(rs.rows.size(), 2) << "shops only, one set of rows";
        // XJSL 7 is the 2 of the first line and the 5 tickets, which bring no money. The cheque
        // sale adds its 30 to JE1 but not its 3 units to SL1. ZSR is 20 + 30 + 40, XSJE the same
        // without the 40 owed, ZZC the refund 30 plus the expense 12.50, and YJXJ is 20 - 42.50;
        // the deposit of 50 is in none of these four.
        expectRow(rs, 0,
                  {{"XJSL", 7},  {"XJJE", 20},  {"ZPSL", 3},    {"ZPJE", 30}, {"YJSL", 4}, {"YJJE", 40},
                   {"YTSL", 1},  {"YTJE", 50},  {"TTSL", 1},    {"TTJE", 30}, {"FYSL", 1}, {"FYJE", 12.5},
                   {"SPSL", 5},  {"SL1", 2},    {"JE1", 50},    {"SL2", 0},   {"JE2", 0},  {"ZSR", 90},
                   {"XSJE", 50}, {"ZZC", 42.5}, {"YJXJ", -22.5}});
        EXPECT_EQ(rs.value(1, "MC").toString(), "二店");
        EXPECT_EQ(rs.value(1, "DZ").toString(), "北路");
        expectRow(rs, 1, {{"XJJE", 10}, {"SL2", 1}, {"JE2", 10}, {"ZSR", 10}, {"XSJE", 10}, {"YJXJ", 10}});
    }
}

TEST_P(HeadOffice, ExpensesBySlotOfFifty) {
    QRN_OPEN_REPORT_DB(t);
    units(t);
    t.line({.jylx = "费用", .day = kMar1, .spcode = "F1", .je = 12.5});
    t.line({.jylx = "工资", .day = kMar2, .spcode = "F3", .je = 100, .rzbz = 0});
    // Slot 51 has no column, and its 7.00 is missing from the total FYHJ as well: 112.50 is 100 +
    // 12.50.
    t.line({.jylx = "水电", .day = kMar2, .spcode = "F2", .je = 7});
    // F3 is an expense product, but a sale is no expense, so the 999 stays out.
    t.line({.jylx = "销售", .day = kMar2, .spcode = "F3", .je = 999});
    t.line({.jylx = "借支", .day = kMar3, .spcode = "F3", .je = 3, .dh = "@1"});
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(t.run("bb_fytjb", kFrom, kTo), "Y");
        const db::ResultSet rs = t.rows("SELECT * FROM BB_FYTJB WHERE DATABB = ? ORDER BY DH", {kKey});
        // Unit 02 has no expense lines and still gets a row. In this order @1 comes after the
        // digits, so it is row 2.
        ASSERT_EQ(rs.rows.size(), 3) << "works units included";
        EXPECT_EQ(rs.value(0, "DH").toString(), "01");
        expectRow(rs, 0, {{"FY1", 100}, {"FY50", 12.5}, {"FYHJ", 112.5}});
        EXPECT_EQ(rs.value(2, "DH").toString(), "@1");
        expectRow(rs, 2, {{"FY1", 3}, {"FYHJ", 3}});
    }
}

// Goods in of unit 01 in March and January, and of the works on 2 March.
void received(ReportDb& t) {
    units(t);
    t.line({.jylx = "购入", .day = kMar1, .spcode = "101", .sl = 10, .djlx = "J"});
    t.line({.jylx = "赠送", .day = kMar1, .spcode = "102", .sl = 2, .djlx = "J"});
    // 补水 is the one kind here that fills SL2.
    t.line({.jylx = "补水", .day = kMar1, .spcode = "201", .sl = 3, .djlx = "J", .rzbz = 0});
    t.line({.jylx = "退回", .day = kMar1, .spcode = "101", .sl = 1, .djlx = "J"});
    t.line({.jylx = "回桶", .day = kMar1, .spcode = "102", .sl = 4, .djlx = "J"});
    // A return of a slot 1 product counts in TLSL, one of slot 2 in QTTHSL. F1, on the next line,
    // has no BBCOL1, and its 8 show up nowhere.
    t.line({.jylx = "退回", .day = kMar1, .spcode = "201", .sl = 2, .djlx = "J"});
    t.line({.jylx = "退回", .day = kMar1, .spcode = "F1", .sl = 8, .djlx = "J"});
    // Same kind and product as the purchase of 10, but of class X instead of J, so it is not goods
    // in.
    t.line({.jylx = "购入", .day = kMar1, .spcode = "101", .sl = 50, .djlx = "X"});
    t.line({.jylx = "购入", .day = kMar3, .spcode = "101", .sl = 5, .djlx = "J"});
    t.line({.jylx = "购入", .day = QDate(2024, 3, 20), .spcode = "101", .sl = 1, .djlx = "J"});
    t.line({.jylx = "购入", .day = QDate(2024, 1, 15), .spcode = "101", .sl = 7, .djlx = "J"});
    t.line({.jylx = "购入", .day = kMar2, .spcode = "101", .sl = 6, .djlx = "J", .dh = "@1"});
}

// The three goods-in reports share this table, and the per-day and per-unit ones even the same
// DATABB. BBDM tells them apart, and a run may delete rows under its own BBDM alone.
const QString kLhtjb = QStringLiteral("SELECT * FROM BB_LHTJB WHERE DATABB = ? AND BBDM = ? ORDER BY DH, MC");

TEST_P(HeadOffice, GoodsReceivedPerUnitAndPerDay) {
    QRN_OPEN_REPORT_DB(t);
    received(t);
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(t.run("bb_lhtjbmx", kFrom, kTo), "Y");
        ASSERT_EQ(t.run("bb_lhtjbhz", kFrom, kTo), "Y");
    }
    const db::ResultSet hz = t.rows(kLhtjb, {kKey, "bb_lhtjbhz"});
    ASSERT_EQ(hz.rows.size(), 3);
    EXPECT_EQ(hz.value(0, "MC").toString(), "本店");
    // SL1 is 10 bought + 2 given on 1 March + 5 bought on 3 March.
    expectRow(hz, 0, {{"SL1", 17}, {"SL2", 3}, {"TLSL", 1}, {"HTSL", 4}, {"QTTHSL", 2}});
    expectRow(hz, 1, {{"SL1", 0}, {"TLSL", 0}});
    expectRow(hz, 2, {{"SL1", 6}});

    const db::ResultSet mx = t.rows(kLhtjb, {kKey, "bb_lhtjbmx"});
    ASSERT_EQ(mx.rows.size(), 3) << "one row per day, with or without lines; kept by the hz run";
    EXPECT_EQ(mx.value(0, "MC").toString(), "20240301");
    expectRow(mx, 0, {{"SL1", 12}, {"SL2", 3}, {"TLSL", 1}, {"HTSL", 4}, {"QTTHSL", 2}});
    EXPECT_EQ(mx.value(1, "MC").toString(), "20240302");
    // The works received 6 on this day, which must not show in the rows of unit 01.
    expectRow(mx, 1, {{"SL1", 0}, {"HTSL", 0}});
    expectRow(mx, 2, {{"SL1", 5}});
}

TEST_P(HeadOffice, GoodsReceivedPerYearAndMonth) {
    QRN_OPEN_REPORT_DB(t);
    received(t);
    // A mode other than yearyear and yearyue is answered with an empty text, like an unknown
    // report code, and writes nothing.
    EXPECT_EQ(t.run("bb_lhtjbnb", kFrom, kTo, "other"), "");
    EXPECT_EQ(t.count("BB_LHTJB"), 0);
    for (int run = 0; run < 2; ++run) {
        // The last argument is the unit; without it the run is for unit 01. The works goes first
        // so that the next run could wrongly delete its row.
        ASSERT_EQ(t.run("bb_lhtjbnb", kFrom, kTo, "yearyear", "@1"), "Y");
        ASSERT_EQ(t.run("bb_lhtjbnb", kFrom, kTo, "yearyear"), "Y");
        ASSERT_EQ(t.run("bb_lhtjbnb", kFrom, kTo, "yearyue"), "Y");
    }
    // The key is built from the years of both days, in month mode from year and month, so the two
    // modes do not clear each other's rows.
    const db::ResultSet year = t.rows(kLhtjb, {"20242024", "bb_lhtjbnb"});
    ASSERT_EQ(year.rows.size(), 2) << "each unit keeps its own rows";
    EXPECT_EQ(year.value(0, "DH").toString(), "01");
    EXPECT_EQ(year.value(0, "MC").toString(), "2024");
    // The whole year counts, not just the period: 17 as in the per-unit report, 1 of 20 March and
    // 7 of 15 January make 25.
    expectRow(year, 0, {{"SL1", 25}, {"SL2", 3}, {"TLSL", 1}, {"HTSL", 4}, {"QTTHSL", 2}});
    expectRow(year, 1, {{"SL1", 6}});

    const db::ResultSet month = t.rows(kLhtjb, {"202403202403", "bb_lhtjbnb"});
    ASSERT_EQ(month.rows.size(), 1);
    EXPECT_EQ(month.value(0, "MC").toString(), "202403");
    // The month takes purchases alone, 10 + 5 + 1 = 16. The 2 given and the 3 of 补水, which the
    // year includes, are left out.
    expectRow(month, 0, {{"SL1", 16}, {"SL2", 0}, {"TLSL", 1}, {"HTSL", 4}, {"QTTHSL", 2}});
}

TEST_P(HeadOffice, NewAndClosedCustomers) {
    QRN_OPEN_REPORT_DB(t);
    units(t);
    t.code("KHFS", 7, "电话");
    t.code("KHFS", 8, "上门");
    t.code("KHFS", 12, "广告");
    // C5 names this word as its source. A lookup by word without the category would find code 3
    // and not count C5 under the other sources.
    t.code("DY", 3, "网络");  // another category with the word of a source
    t.customer(1, "C1", {{"KHDATE", QDate(2024, 2, 1)}});
    t.customer(2, "C2", {{"KHDATE", QDate(2024, 2, 10)}, {"XHDATA", kMar2}});
    t.customer(3, "C3", {{"KHDATE", kMar1}, {"KHFS", "电话"}});
    t.customer(4, "C4", {{"KHDATE", kMar3}, {"KHFS", "上门"}});
    t.customer(5, "C5", {{"KHDATE", kMar2}, {"KHFS", "网络"}});
    t.customer(6, "C6", {{"KHDATE", kMar2}, {"KHFS", "广告"}});
    t.customer(7, "C7", {{"KHDATE", kMar4}, {"KHFS", "电话"}});
    t.customer(8, "C8", {{"KHDATE", kMar1}}, "@1");
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(t.run("bb_xzkhtjb", kFrom, kTo), "Y");
        const db::ResultSet rs = t.rows("SELECT * FROM BB_XZKHTJB WHERE DATABB = ? ORDER BY DH", {kKey});
        ASSERT_EQ(rs.rows.size(), 2);
        // C1 and C2 were there before, so SYCSL is 2. C3 to C6 are new: one each for codes 7 and
        // 8, while 网络 and 广告 (code 12) go to BYZSLQT. C2 left on 2 March, which gives 2 + 4 - 1 =
        // 5 at the end.
        expectRow(rs, 0,
                  {{"SYCSL", 2},
                   {"BYZSL7", 1},
                   {"BYZSL8", 1},
                   {"BYZSL1", 0},
                   {"BYZSL", 4},
                   {"BYZSLQT", 2},
                   {"BYTSL", 1},
                   {"YMCSL", 5}});
        expectRow(rs, 1, {{"SYCSL", 0}, {"BYZSL1", 0}, {"YMCSL", 0}});
    }
}

TEST_P(HeadOffice, DepositsHeldTakenAndRefunded) {
    QRN_OPEN_REPORT_DB(t);
    units(t);
    t.line({.jylx = "押桶", .day = kFeb20, .spcode = "101", .sl = 10, .ss = 500});
    t.line({.jylx = "退桶", .day = kFeb20, .spcode = "101", .sl = 1, .ss = 50, .djlx = "Y"});
    t.line({.jylx = "押桶", .day = kMar1, .spcode = "101", .sl = 4, .ss = 200.5, .rzbz = 0});
    t.line({.jylx = "退桶", .day = kMar2, .spcode = "101", .sl = 3, .ss = 150, .djlx = "Y"});
    t.line({.jylx = "退户", .day = kMar3, .spcode = "101", .sl = 2, .ss = 100, .djlx = "Y"});
    // Class J is no deposit and the next line is a day late; the 100s would stand out in any sum.
    t.line({.jylx = "押桶", .day = kMar2, .spcode = "101", .sl = 100, .ss = 100, .djlx = "J"});
    t.line({.jylx = "押桶", .day = kMar4, .spcode = "101", .sl = 100, .ss = 100});
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(t.run("bb_yjhztjb", kFrom, kTo), "Y");
        const db::ResultSet rs = t.rows("SELECT * FROM BB_YJHZTJB WHERE DATABB = ? ORDER BY DH", {kKey});
        ASSERT_EQ(rs.rows.size(), 3);
        // Opening 10 - 1 = 9 and 500 - 50 = 450. Both 退桶 and 退户 count as refunds, 3 + 2 = 5 and
        // 150 + 100 = 250. The closing figures are 9 + 4 - 5 = 8 and 450 + 200.50 - 250 = 400.50.
        expectRow(rs, 0,
                  {{"SYCSL", 9},
                   {"SYCJE", 450},
                   {"BYSSL", 4},
                   {"BYSJE", 200.5},
                   {"BYTSL", 5},
                   {"BYTJE", 250},
                   {"YMCSL", 8},
                   {"YMCJE", 400.5}});
        expectRow(rs, 2, {{"SYCSL", 0}, {"YMCJE", 0}});
    }
}

TEST_P(HeadOffice, BadDaysAreRefused) {
    QRN_OPEN_REPORT_DB(t);
    for (const char* code : {"bb_skmx", "bb_fytjb", "bb_lhtjbhz", "bb_lhtjbmx", "bb_xzkhtjb", "bb_yjhztjb"})
        EXPECT_EQ(t.run(code, "20240230", kTo), "20240230不是有效的日期(yyyymmdd),不能生成...") << code;
    // The year report uses no more than the year of each day, yet it checks the full day text.
    EXPECT_EQ(t.run("bb_lhtjbnb", kFrom, "2024033x", "yearyear"),
              "2024033x不是有效的日期(yyyymmdd),不能生成...");
}

INSTANTIATE_TEST_SUITE_P(Engines, HeadOffice, ::testing::ValuesIn(engines()), engineParamName);

}  // namespace
}  // namespace qrn::test
