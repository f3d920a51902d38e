// Works customer reports: barrels in and goods out per customer and slot, bottles owed by the
// dealers, one customer's running day sheet, and the customer sales summary and comparison.
#include <gtest/gtest.h>

#include "reportdb.h"
#include "reports/genreport.h"

namespace qrn::test {
namespace {

// The engine is the only parameter and there are no members. Each test enters its own goods,
// customers and lines through t, so code 101 or customer 1 can mean something different in the
// next test.
class Works : public ::testing::TestWithParam<db::Engine> {};

// Takes the month before the day. The default year 2024 is a leap year, so the day before 1 March
// is 29 February, which the carried balances below depend on.
QDate d(int m, int day, int y = 2024) { return QDate(y, m, day); }

// A figure column of one row as a whole number.
int fig(const db::ResultSet& rs, int r, const char* column) { return rs.value(r, column).toInt(); }

// Two reports read the same lines, one for barrels in and one for goods out, both by customer and
// by the slot in BBCOL13. Lines that must not count have amounts of their own (9, 7, 100), so a
// wrong total shows which condition failed.
TEST_P(Works, BarrelsInAndGoodsOutBySlot) {
    QRN_OPEN_REPORT_DB(t);
    t.goods("101", "桶装水", 1, {{"BBCOL13", 1}});
    // Slots 11 and 12 share column 10: the returns of 4 and 1 give GC_KTTT_SL10 = 5. Product 199
    // with slot 0 has no column and stays out of the total too, or GC_KTHTS would be 12 instead of
    // 5.
    t.goods("112", "大桶", 1, {{"BBCOL13", 12}});
    t.goods("113", "小桶", 1, {{"BBCOL13", 11}});
    t.goods("199", "其他", 1, {{"BBCOL13", 0}});
    t.customer(1, "C1", {{"MC", "甲 "}, {"DZ", "一路"}, {"KHLX", "家庭"}});
    // Entered in unit 02 only, while the line of customer 2 belongs to the unit being reported.
    // The number alone must not find this record, so the row gets KHLX 0 and an empty name.
    t.customer(2, "C2", {{"MC", "乙"}, {"KHLX", "水店"}}, "02");
    t.line({.jylx = "回桶", .day = d(3, 1), .spcode = "101", .sl = 3, .hh = 1, .djlx = "D"});
    t.line({.jylx = "回桶", .day = d(3, 2), .spcode = "101", .sl = 2, .hh = 1});
    t.line({.jylx = "退桶", .day = d(3, 2), .spcode = "112", .sl = 4, .hh = 1});
    t.line({.jylx = "退桶", .day = d(3, 3), .spcode = "113", .sl = 1, .hh = 1});
    t.line({.jylx = "回桶", .day = d(3, 4), .spcode = "101", .sl = 9, .hh = 1});
    t.line({.jylx = "回桶", .day = d(3, 1), .spcode = "199", .sl = 7, .hh = 1});
    t.line({.jylx = "回桶", .day = d(3, 1), .spcode = "101", .sl = 100, .hh = 1, .dh = "02"});
    t.line({.jylx = "烂桶", .day = d(3, 1), .spcode = "101", .sl = 1, .hh = 2});
    t.line({.jylx = "出仓", .day = d(3, 1), .spcode = "101", .sl = 6, .hh = 1, .djlx = "B"});
    // DJLX X keeps this line out of the goods going out: GC_CPCCS1 stays 6 instead of 8.
    t.line({.jylx = "出仓", .day = d(3, 2), .spcode = "101", .sl = 2, .hh = 1, .djlx = "X"});
    t.line({.jylx = "赠送", .day = d(3, 2), .spcode = "112", .sl = 1, .hh = 1, .djlx = "B"});
    // The only line of customer 3. It brings a row in both reports, the barrel report included,
    // which is why both expect three rows.
    t.line({.jylx = "销售", .day = d(3, 3), .spcode = "101", .sl = 1, .hh = 3});

    // The rows are ordered by HH, so first holds figures of customer 1 and second those of
    // customer 2. Columns that must stay 0 are listed too, since a figure booked in the wrong
    // group would otherwise go unseen.
    struct Case {
        const char* bbdm;
        const char* table;
        std::initializer_list<std::pair<const char*, int>> first, second;
    };
    const Case cases[] = {
        {"bbgc_khktjcrbb",
         "BBGC_KHKTJCRBB",
         {{"GC_KTHTS1", 5}, {"GC_KTHTS", 5}, {"GC_KTTT_SL10", 5}, {"GC_KTTT_SL", 5}, {"GC_KTLTS1", 0}},
         {{"GC_KTLTS1", 1}, {"GC_KTLTS", 1}, {"GC_KTHTS", 0}}},
        {"bbgc_khspccrbb",
         "BBGC_KHSPCCRBB",
         {{"GC_CPCCS1", 6}, {"GC_CPCCS", 6}, {"GC_CPZSS10", 1}, {"GC_CPZSS", 1}, {"GC_CPBSS1", 0}},
         {{"GC_CPCCS", 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bbdm);
        // The second run must replace the rows of the first. If it added to them, there would be
        // six rows or doubled figures.
        for (int run = 0; run < 2; ++run) ASSERT_EQ(t.run(c.bbdm, "20240301", "20240303"), "Y");
        const db::ResultSet rs = t.rows(QStringLiteral("SELECT * FROM %1 ORDER BY HH").arg(c.table));
        ASSERT_EQ(rs.rows.size(), 3) << "every customer with lines, once";
        EXPECT_EQ(rs.value(0, "DATABB").toString(), "2024030120240303");
        EXPECT_EQ(rs.value(0, "KHLX").toString(), "家庭");
        EXPECT_EQ(rs.value(0, "MC").toString(), "甲 ") << "written as read";
        EXPECT_EQ(rs.value(0, "DZ").toString(), "一路");
        for (const auto& [column, v] : c.first) EXPECT_EQ(fig(rs, 0, column), v) << column;
        EXPECT_EQ(rs.value(1, "KHLX").toString(), "0") << "no customer row in this unit";
        EXPECT_EQ(rs.value(1, "MC").toString(), "");
        EXPECT_EQ(rs.value(1, "GLHH").toString(), "");
        for (const auto& [column, v] : c.second) EXPECT_EQ(fig(rs, 1, column), v) << column;
        // 30 February does not exist, so the run has to be refused without losing the rows already
        // there.
        EXPECT_NE(t.run(c.bbdm, "20240230", "20240303"), "Y");
        EXPECT_EQ(t.count(c.table), 3) << "a refused run keeps the rows";
    }
}

// The customer records of the dealer types decide the rows, and the lines only fill in figures. A1
// has no lines and still gets zeros, while A3 of type 家庭 has a line and gets no row.
TEST_P(Works, BottlesOwedByDealers) {
    QRN_OPEN_REPORT_DB(t);
    t.goods("201", "桶装水", 1, {{"BBCOL1", 1}});
    t.goods("202", "配件", 1, {{"BBCOL1", 0}});
    t.customer(1, "A2", {{"MC", "甲"}, {"KHLX", "经销商"}, {"ZPSL", 5}, {"AQCS", 8}});
    t.customer(2, "A1", {{"MC", "乙"}, {"KHLX", "水店"}});
    t.customer(3, "A3", {{"MC", "丙"}, {"KHLX", "家庭"}});
    t.customer(4, "A4", {{"MC", "丁"}, {"KHLX", "分销商"}});
    // 出仓 and 送货 both count as going out: 6 + 4 = 10. The 50 of product 202 are left out because
    // its BBCOL1 is 0, and the 9 in April come after the period.
    t.line({.jylx = "出仓", .day = d(3, 1), .spcode = "201", .sl = 6, .hh = 1, .ssy = "02"});
    t.line({.jylx = "送货", .day = d(3, 2), .spcode = "201", .sl = 4, .hh = 1, .ssy = "03"});
    t.line({.jylx = "出仓", .day = d(3, 2), .spcode = "202", .sl = 50, .hh = 1});
    t.line({.jylx = "出仓", .day = d(4, 1), .spcode = "201", .sl = 9, .hh = 1});
    // 回桶 and 押桶 both count as coming back: 5 + 2 = 7, which leaves QPSL = 10 - 7 = 3. Their SSY
    // values differ from those of the outgoing lines, so the expected 05 can only come from a
    // return line.
    t.line({.jylx = "回桶", .day = d(3, 3), .spcode = "201", .sl = 5, .hh = 1, .ssy = "05"});
    t.line({.jylx = "押桶", .day = d(3, 3), .spcode = "201", .sl = 2, .hh = 1, .ssy = "04"});
    t.line({.jylx = "出仓", .day = d(3, 3), .spcode = "201", .sl = 3, .hh = 4, .ssy = "01"});
    t.line({.jylx = "出仓", .day = d(3, 3), .spcode = "201", .sl = 3, .hh = 3});

    for (int run = 0; run < 2; ++run) ASSERT_EQ(t.run("bbgc_khsjqpb", "20240301", "20240331"), "Y");
    const db::ResultSet rs = t.rows("SELECT * FROM BBGC_KHSJQPB ORDER BY GLHH");
    ASSERT_EQ(rs.rows.size(), 3) << "the dealer types only, with or without lines";
    EXPECT_EQ(rs.value(0, "GLHH").toString(), "A1");
    EXPECT_EQ(fig(rs, 0, "ZPSL"), 0);
    EXPECT_EQ(fig(rs, 0, "QPSL"), 0);
    EXPECT_EQ(rs.value(1, "MC").toString(), "甲");
    EXPECT_EQ(rs.value(1, "KHLX").toString(), "经销商");
    // ZPSL and AQCS are copied from the customer record. They take no part in QPSL, which is 3
    // even with a ZPSL of 5.
    EXPECT_EQ(fig(rs, 1, "ZPSL"), 5);
    EXPECT_EQ(fig(rs, 1, "AQCS"), 8);
    EXPECT_EQ(fig(rs, 1, "CCSL"), 10);
    EXPECT_EQ(fig(rs, 1, "HPSL"), 7);
    EXPECT_EQ(fig(rs, 1, "QPSL"), 3);
    EXPECT_EQ(rs.value(1, "SSY").toString(), "05") << "the delivery man of the return lines";
    EXPECT_EQ(rs.value(2, "GLHH").toString(), "A4");
    EXPECT_EQ(fig(rs, 2, "QPSL"), 3);
    EXPECT_EQ(rs.value(2, "SSY").toString(), "") << "no return lines";
}

// The sheet is for one customer, so the request carries hh, kept as text so that a test can leave
// it empty. C1 is the GLHH expected in the rows; the test enters no customer record it could be
// read from.
QString daySheet(ReportDb& t, const char* from, const char* to, const char* hh) {
    return server::genreport(t.session(), {"01", from, to, hh, "C1", "bbgc_jxsjxcmx", ""});
}

// Each day's row starts from the balance of the day before: LJS1 is the running balance of product
// column 1, and HJ is the sum over the columns. The checks follow these through a day without
// lines, a rerun and an older row.
TEST_P(Works, CustomerDaySheetRunsOn) {
    QRN_OPEN_REPORT_DB(t);
    double xh = 100;
    const auto product = [&](double hh, const QString& code, const char* bz, const char* jjbz = "喜",
                             const char* dh = "01") {
        t.insert("QRNYHZLJJ",
                 {{"XH", ++xh}, {"HH", hh}, {"DH", dh}, {"SPCODE", code}, {"BZ", bz}, {"JJBZ", jjbz}});
    };
    // Columns follow the product code, not the order of entry: 101 is column 1, 102 column 2 and
    // 103 column 3. 104 with JJBZ 否 and 100 of unit 02 take no column; had 100 counted, 101 would
    // move to column 2.
    product(1, "103", "20");
    product(1, "101", "10");
    // With BZ 1 this product keeps column 2, but its 4 going out on 1 March are not counted: CCXS2
    // stays 0 and HJ is 4, from 101 alone.
    product(1, "102", "1");
    product(1, "104", "10", "否");
    product(1, "100", "10", "喜", "02");
    for (int i = 0; i < 16; ++i) product(2, QStringLiteral("3%1").arg(i, 2, 10, QLatin1Char('0')), "10");
    t.line({.jylx = "出仓", .day = d(3, 1), .spcode = "101", .sl = 2, .hh = 1, .djlx = "B"});
    t.line({.jylx = "月结", .day = d(3, 1), .spcode = "101", .sl = 3, .hh = 1, .djlx = "B"});
    t.line({.jylx = "回桶", .day = d(3, 1), .spcode = "101", .sl = 1, .hh = 1, .djlx = "D"});
    // Not counted because of DJLX X, so 出仓 and 月结 above give CCXS1 = 2 + 3 = 5.
    t.line({.jylx = "出仓", .day = d(3, 1), .spcode = "101", .sl = 10, .hh = 1, .djlx = "X"});
    t.line({.jylx = "出仓", .day = d(3, 1), .spcode = "102", .sl = 4, .hh = 1, .djlx = "B"});
    t.line({.jylx = "套票", .day = d(3, 2), .spcode = "103", .sl = 2, .hh = 1, .djlx = "B"});
    t.line({.jylx = "补水", .day = d(3, 2), .spcode = "101", .sl = 1, .hh = 1, .djlx = "B"});
    // A 回桶 line with DJLX B leaves JCJC1 at 0 on 2 March, while the one with D on 1 March counts.
    t.line({.jylx = "回桶", .day = d(3, 2), .spcode = "101", .sl = 3, .hh = 1, .djlx = "B"});
    t.line({.jylx = "出仓", .day = d(3, 1), .spcode = "300", .sl = 3, .hh = 2, .djlx = "B"});

    const auto sheet = [&](double hh) {
        return t.rows("SELECT * FROM BBGC_JXSJXCMX WHERE HH = ? ORDER BY JYDATA", {hh});
    };
    for (int run = 0; run < 2; ++run) ASSERT_EQ(daySheet(t, "20240301", "20240303", "1"), "Y");
    db::ResultSet rs = sheet(1);
    ASSERT_EQ(rs.rows.size(), 3) << "one row per day, updated in place";
    EXPECT_EQ(rs.value(0, "JYDATA").toString(), "20240301");
    EXPECT_EQ(rs.value(0, "JYDATA1").toString(), "20240301");
    EXPECT_EQ(rs.value(0, "GLHH").toString(), "C1");
    struct Expect {
        int day;
        const char* column;
        int v;
    };
    // Day one has 5 out and 1 back in column 1, so JT1 and LJS1 are 4. Day two adds the 补水 of 1,
    // which makes LJS1 5, and 2 in column 3 bring HJ to 7. Day three has no lines: JT1 is 0 and
    // the balances stay.
    const Expect expected[] = {
        {0, "CCXS1", 5}, {0, "JCJC1", 1}, {0, "JT1", 4},   {0, "LJS1", 4},  {0, "CCXS2", 0},
        {0, "HJ", 4},    {1, "CCBS1", 1}, {1, "JCJC1", 0}, {1, "CCZS3", 2}, {1, "LJS1", 5},
        {1, "LJS3", 2},  {1, "HJ", 7},    {2, "JT1", 0},   {2, "LJS1", 5},  {2, "HJ", 7},
    };
    for (const Expect& e : expected) EXPECT_EQ(fig(rs, e.day, e.column), e.v) << e.day << " " << e.column;

    // An earlier row of the customer carries its balance into the days after it.
    t.insert("BBGC_JXSJXCMX", {{"XH", 1}, {"DH", "01"}, {"HH", 1}, {"JYDATA", "20240229"}, {"LJS1", 10}});
    ASSERT_EQ(daySheet(t, "20240301", "20240303", "1"), "Y");
    rs = sheet(1);
    ASSERT_EQ(rs.rows.size(), 4);
    // The 10 from 29 February raise day one to 10 + 4 = 14 and the total of day three to 10 + 7 =
    // 17. The inserted row sorts first, so the days are now rows 1 to 3.
    EXPECT_EQ(fig(rs, 1, "LJS1"), 14);
    EXPECT_EQ(fig(rs, 3, "HJ"), 17);

    ASSERT_EQ(daySheet(t, "20240301", "20240301", "2"), "Y");
    rs = sheet(2);
    ASSERT_EQ(rs.rows.size(), 1);
    EXPECT_EQ(fig(rs, 0, "CCXS1"), 0) << "a list of 16 products fills nothing";

    // A period that ends before it starts has no days: the run succeeds and writes nothing. The
    // final count of 5 is four rows of customer 1 and one of customer 2.
    EXPECT_EQ(daySheet(t, "20240305", "20240301", "1"), "Y");
    EXPECT_NE(daySheet(t, "20240301", "20240303", ""), "Y");
    EXPECT_EQ(t.count("BBGC_JXSJXCMX"), 5);
}

// Goods out (SL), barrels back (HP), 退回 goods (TH) and 补水 (BS) have separate columns by slot. QP
// is SL - HP, here 13 - 6 = 7; TH and BS do not change it.
TEST_P(Works, CustomerGoodsSummary) {
    QRN_OPEN_REPORT_DB(t);
    t.goods("101", "桶装水", 1, {{"BBCOL1", 1}});
    t.goods("102", "瓶装水", 1, {{"BBCOL1", 2}});
    t.goods("121", "甲桶", 1, {{"BBCOL1", 21}});
    t.goods("125", "乙桶", 1, {{"BBCOL1", 25}});
    t.customer(
        1, "C1",
        {{"MC", " 甲 "}, {"DZ", "一路 "}, {"DY", "东区"}, {"LD", "长街"}, {"SHFS", "送"}, {"KHLX", "家庭"}});
    t.line({.jylx = "出仓", .day = d(3, 1), .spcode = "101", .sl = 10, .je = 50, .hh = 1, .bz = "a"});
    // 多回 adds to the barrels back and 少回 takes away: HP1 = 4 + 2 - 1 = 5, with the 4 from the 回桶
    // line below.
    t.line({.jylx = "多回", .day = d(3, 1), .spcode = "101", .sl = 2, .hh = 1});
    t.line({.jylx = "少回", .day = d(3, 2), .spcode = "101", .sl = 1, .hh = 1});
    // This line names its barrels in two column pairs, SPCODEH with HTS and SPCODE1 with SL1, set
    // by key after the insert. The 4 of product 101 go to HP1 and the 1 of product 102 to HP2.
    const double back = t.line({.jylx = "回桶", .day = d(3, 2), .spcode = "101", .hh = 1});
    t.exec("UPDATE QRNLDZL SET SPCODEH = '101', HTS = 4, SPCODE1 = '102', SL1 = 1 WHERE XH = ?", {back});
    t.line({.jylx = "退回", .day = d(3, 3), .spcode = "101", .sl = 3, .hh = 1});
    // Counts in BS2 only: SL2 stays 0, and the amount of 8 is left out of JE, which is 50 + 15.50
    // = 65.50.
    t.line({.jylx = "补水",
            .day = d(3, 3),
            .spcode = "102",
            .sl = 2,
            .je = 8,
            .hh = 1,
            .bz = "zz备注备注备注备注备注备注"});
    t.line({.jylx = "出仓", .day = d(3, 4), .spcode = "121", .sl = 2, .je = 10.5, .hh = 1});
    t.line({.jylx = "销售", .day = d(3, 4), .spcode = "125", .sl = 1, .je = 5, .hh = 1});
    t.line({.jylx = "出仓", .day = d(3, 4), .spcode = "101", .sl = 90, .hh = 1, .dh = "02"});
    t.line({.jylx = "销售", .day = d(3, 5), .spcode = "101", .sl = 1, .je = 4, .hh = 5});
    t.line({.jylx = "自用", .day = d(3, 5), .spcode = "101", .sl = 1, .hh = 6});

    for (int run = 0; run < 2; ++run) ASSERT_EQ(t.run("bbgc_yhxsmx", "20240301", "20240331"), "Y");
    const db::ResultSet rs = t.rows("SELECT * FROM BBGC_YHXSMX ORDER BY HH");
    ASSERT_EQ(rs.rows.size(), 2) << "a customer with only 自用 lines has no row";
    EXPECT_EQ(rs.value(0, "KHLX").toString(), "家庭");
    EXPECT_EQ(rs.value(0, "MC").toString(), "甲") << "name and address trimmed";
    EXPECT_EQ(rs.value(0, "DZ").toString(), "一路");
    EXPECT_EQ(rs.value(0, "DY").toString(), "东区");
    EXPECT_EQ(rs.value(0, "LD").toString(), "长街");
    EXPECT_EQ(rs.value(0, "SHFS").toString(), "送");
    // A Chinese character counts as two bytes: zz takes 2 and nine characters take 18. At three
    // bytes each, as in UTF-8, only six would fit.
    EXPECT_EQ(rs.value(0, "BZ").toString(), "zz备注备注备注备注备") << "the greatest remark, cut to 20 bytes";
    const std::pair<const char*, int> figures[] = {{"SL1", 10}, {"SL20", 3}, {"SL", 13}, {"HP1", 5},
                                                   {"HP2", 1},  {"HP", 6},   {"QP", 7},  {"TH1", 3},
                                                   {"TH", 3},   {"BS2", 2},  {"BS", 2},  {"SL2", 0}};
    for (const auto& [column, v] : figures) EXPECT_EQ(fig(rs, 0, column), v) << column;
    EXPECT_DOUBLE_EQ(cents(rs.value(0, "JE1")), 50);
    EXPECT_DOUBLE_EQ(cents(rs.value(0, "JE20")), 15.5) << "slots above 20 together in column 20";
    EXPECT_DOUBLE_EQ(cents(rs.value(0, "JE")), 65.5);
    EXPECT_EQ(rs.value(1, "KHLX").toString(), "0");
    EXPECT_EQ(rs.value(1, "MC").toString(), "");
    EXPECT_EQ(fig(rs, 1, "SL1"), 1);
}

// The comparison shares the table BBGC_YHXSMX with the customer summary but uses the columns
// differently: SHFS holds the product code, DHHM its name and KHLX the price. SL1 to SL3 are goods
// out and the two balances for the month before, JE1 to JE3 the same for the period.
TEST_P(Works, SalesAgainstThePreviousMonth) {
    QRN_OPEN_REPORT_DB(t);
    // BBCOL1 is 1, yet the balances are chosen by the product code: 1003 reads DQKC3.
    t.goods("1003", "桶装水", 1, {{"BBCOL1", 1}});
    t.customer(1, "C1", {{"MC", "甲 "}, {"DZ", " 一路"}, {"DY", "东区"}});
    t.customer(2, "C2", {{"MC", "乙"}});
    t.line(
        {.jylx = "出仓", .day = d(3, 1), .spcode = "1003", .sl = 4, .je = 10, .hh = 1, .spname = "桶装水"});
    // The gift counts as goods out, so JE1 is 4 + 1 = 5 and the price 10.00 / 5 = 2.
    t.line({.jylx = "赠送", .day = d(3, 2), .spcode = "1003", .sl = 1, .hh = 1});
    t.line({.jylx = "出仓", .day = d(2, 10), .spcode = "1003", .sl = 7, .hh = 1});
    t.line({.jylx = "出仓", .day = d(3, 2), .spcode = "1003", .sl = 100, .hh = 1, .dh = "02"});
    t.line({.jylx = "出仓", .day = d(3, 3), .spcode = "1004", .sl = 8, .je = 1, .hh = 1, .spname = "瓶"});
    t.line({.jylx = "出仓", .day = d(12, 5, 2023), .spcode = "1003", .sl = 3, .hh = 1});
    t.line({.jylx = "出仓", .day = d(3, 5), .spcode = "200000001", .sl = 2, .je = 6, .hh = 1});
    // Products named on a 回桶 line join the list as well. 10025 is kept because DQKC20 gives it a
    // balance of 5, while 2001 has no figure and is dropped.
    const double ret = t.line({.jylx = "回桶", .day = d(3, 4), .hh = 1});
    t.exec(
        "UPDATE QRNLDZL SET SPCODEH = '10025', SPNAMEH = '空桶', SPCODE1 = '2001', SPNAME1 = '小瓶' WHERE XH "
        "= ?",
        {ret});
    // Product 1000 sorts first but has no figures: the name goes on the first row kept.
    const double old = t.line({.jylx = "回桶", .day = d(1, 4, 2023), .hh = 1});
    t.exec("UPDATE QRNLDZL SET SPCODE1 = '1000', SPNAME1 = '旧桶' WHERE XH = ?", {old});
    double xh = 0;
    // Enters the balances of one day for customer 1. The March report reads 29 February for SL2
    // and SL3 and 31 March for JE2 and JE3; 31 December serves the January report as its day
    // before the period.
    const auto book = [&](const char* day, QVariantMap v) {
        v.insert("XH", ++xh);
        v.insert("HH", 1);
        v.insert("DH", "01");
        v.insert("PCDATA", day);
        t.insert("BBGC_KHKTJCB", v);
    };
    book("20240229", {{"DQKC3", 6}, {"DQKC_YTS3", 2}});
    book("20240331", {{"DQKC3", 8}, {"DQKC_YTS3", 1}, {"DQKC20", 5}});
    book("20231231", {{"DQKC3", 9}});
    t.insert("BBGC_YHXSMX", {{"XH", 900}, {"HH", 1}, {"DH", "02"}, {"DATABB", "2024030120240331"}});

    // Run first so that a summary row for the same unit and period is already there. The
    // comparison has to remove it, which also means the two reports of one period cannot be kept
    // side by side.
    ASSERT_EQ(t.run("bbgc_yhxsmx", "20240301", "20240331"), "Y");
    for (int run = 0; run < 2; ++run) ASSERT_EQ(t.run("bbgc_yhxshbb", "20240301", "20240331"), "Y");
    db::ResultSet rs = t.rows("SELECT * FROM BBGC_YHXSMX WHERE DH = '01' ORDER BY SHFS");
    ASSERT_EQ(rs.rows.size(), 4) << "the summary row replaced, the all-zero products 1000 and 2001 left out";
    // Product codes in byte order: 10025, 1003, 1004.
    EXPECT_EQ(rs.value(0, "SHFS").toString(), "10025");
    EXPECT_EQ(rs.value(0, "DHHM").toString(), "空桶");
    EXPECT_DOUBLE_EQ(cents(rs.value(0, "JE2")), 5) << "code 10025 uses slot 20";
    EXPECT_EQ(rs.value(0, "MC").toString(), "甲");
    EXPECT_EQ(rs.value(0, "DZ").toString(), "一路");
    EXPECT_EQ(rs.value(1, "SHFS").toString(), "1003");
    EXPECT_EQ(rs.value(1, "DHHM").toString(), "桶装水");
    EXPECT_EQ(rs.value(1, "MC").toString(), "") << "name and address on the first row only";
    EXPECT_EQ(rs.value(1, "DY").toString(), "东区");
    EXPECT_EQ(rs.value(1, "KHLX").toString(), "2") << "10.00 over 5";
    const std::pair<const char*, int> figures[] = {{"SL1", 7}, {"SL2", 6}, {"SL3", 2}};
    for (const auto& [column, v] : figures) EXPECT_EQ(fig(rs, 1, column), v) << column;
    EXPECT_DOUBLE_EQ(cents(rs.value(1, "JE1")), 5);
    EXPECT_DOUBLE_EQ(cents(rs.value(1, "JE2")), 8);
    EXPECT_DOUBLE_EQ(cents(rs.value(1, "JE3")), 1);
    EXPECT_EQ(rs.value(2, "SHFS").toString(), "1004");
    EXPECT_EQ(rs.value(2, "KHLX").toString(), "0.12") << "0.125 halves to even";
    EXPECT_EQ(rs.value(3, "SHFS").toString(), "200000001") << "a product code of 9 characters";
    EXPECT_EQ(rs.value(3, "KHLX").toString(), "3");
    EXPECT_DOUBLE_EQ(cents(rs.value(3, "JE2")), 0) << "no barrel slot";
    EXPECT_EQ(t.count("BBGC_YHXSMX", "DH = '02'"), 1) << "another unit's rows stay";

    ASSERT_EQ(t.run("bbgc_yhxshbb", "20240101", "20240131"), "Y");
    rs = t.rows("SELECT * FROM BBGC_YHXSMX WHERE DATABB = '2024010120240131' AND SHFS = '1003'");
    ASSERT_EQ(rs.rows.size(), 1);
    EXPECT_EQ(fig(rs, 0, "SL1"), 3) << "December of the year before";
    EXPECT_EQ(fig(rs, 0, "SL2"), 9);

    // The other way round: the summary removes the four comparison rows and leaves its single row
    // for customer 1.
    ASSERT_EQ(t.run("bbgc_yhxsmx", "20240301", "20240331"), "Y");
    EXPECT_EQ(t.count("BBGC_YHXSMX", "DH = '01' AND DATABB = '2024030120240331'"), 1);

    t.line({.jylx = "出仓", .day = d(3, 1), .spcode = "10X", .sl = 1, .hh = 1});
    // A product code that is not a number fails the whole run. The summary row written just before
    // must survive, so removing old rows and computing new ones have to share one transaction.
    EXPECT_NE(t.run("bbgc_yhxshbb", "20240301", "20240331"), "Y");
    EXPECT_EQ(t.count("BBGC_YHXSMX", "DH = '01' AND DATABB = '2024030120240331'"), 1) << "rolled back";
}

// The expected texts, orders and roundings are the same for each engine from engines(), so a query
// must not lean on the habits of one of them.
INSTANTIATE_TEST_SUITE_P(Engines, Works, ::testing::ValuesIn(engines()), engineParamName);

}  // namespace
}  // namespace qrn::test
