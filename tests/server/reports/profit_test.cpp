// Profit reports: the net revenue of the lines, product and customer profit with the expense
// spread, cash sales profit, and the stock and profit summary of the day book.
#include <gtest/gtest.h>

#include "reportdb.h"

namespace qrn::test {
namespace {

// Checks how a profit run prices ledger lines and what it makes of the result. A run of bb_spxshz
// or bb_spxshzkh first stores a net revenue in ZJE of the lines it prices, then sums lines per
// product, or per customer and product, into BB_SPXSHZ and spreads the expenses over the revenue.
// The tests write goods, customers and lines, run January 2024 and compare both ZJE and the report
// rows with figures worked out by hand. The cash sales report and the stock summary fill tables of
// their own and are checked at the end.
class Profit : public ::testing::TestWithParam<db::Engine> {};

// kBefore lies outside the January period: bills and gifts of that day can price a line of January
// but make no report row themselves.
const QDate kBefore(2023, 12, 20), kJan10(2024, 1, 10), kJan12(2024, 1, 12), kJan15(2024, 1, 15);

double zje(ReportDb& t, double xh) { return cents(t.value("SELECT ZJE FROM QRNLDZL WHERE XH = ?", {xh})); }

// Rows of one report of the January key by product code (and customer).
db::ResultSet spxshz(ReportDb& t, const char* bbdm) {
    // Both profit reports write to this table under the same DATABB, so BBDM has to be part of the
    // filter. The order by HH and SPCODE is that of the query, not of the run; tests of the run's
    // own order read by XH.
    return t.rows(
        "SELECT * FROM BB_SPXSHZ WHERE DATABB = '2024010120240131' AND BBDM = ? ORDER BY HH, SPCODE", {bbdm});
}

TEST_P(Profit, NetRevenueAndProductProfit) {
    QRN_OPEN_REPORT_DB(t);
    t.goods("101", "桶装水", 4);
    t.goods("301", "饮水机", 30);
    t.goods("302", "杯子", 5);
    // Customer 3 points to G0001, the code of customer 4, and has no bill of its own. Its
    // deliveries are priced from customer 4's bill D2, 50.00 / 5 = 10.00 a unit.
    t.customer(3, "C3", {{"BBGLHH", "G0001"}});
    t.customer(4, "G0001");
    // Bill D1: 100.00 for 10 units, 2 given with it, and a dispenser at cost 30 given away.
    t.line({.jylx = "预收", .day = kBefore, .spcode = "101", .sl = 10, .je = 100, .hh = 1, .djhm = "D1"});
    t.line({.jylx = "预赠", .day = kBefore, .spcode = "101", .sl = 2, .hh = 1, .djhm = "D1"});
    t.line({.jylx = "赠送", .day = kBefore, .spcode = "301", .sl = 1, .hh = 1, .djhm = "D1"});
    t.line({.jylx = "售票", .day = kBefore, .spcode = "101", .sl = 5, .je = 50, .hh = 4, .djhm = "D2"});
    // This bill is two days younger than customer 5's ticket below, so the ticket goes at cost.
    // The 5 prepaid units are no sale either and are missing from the 16 units of the report.
    t.line({.jylx = "预收", .day = kJan12, .spcode = "101", .sl = 5, .je = 100, .hh = 5, .djhm = "D4"});
    // Consumption lines carry no bill number; the bill is found through the customer.
    const double ticket = t.line({.jylx = "收票", .day = kJan10, .spcode = "101", .sl = 3, .hh = 1});
    const double atCost = t.line({.jylx = "收票", .day = kJan10, .spcode = "101", .sl = 2, .hh = 2});
    // Product 999 is not in the goods table, so there is no cost price to fall back on and the
    // line is worth 0.
    const double unknown = t.line({.jylx = "收票", .day = kJan10, .spcode = "999", .sl = 1, .hh = 2});
    const double group =
        t.line({.jylx = "送货", .day = kJan10, .spcode = "101", .sl = 2, .tc = 1.5, .hh = 3});
    const double later = t.line({.jylx = "收票", .day = kJan10, .spcode = "101", .sl = 1, .hh = 5});
    const double sale1 =
        t.line({.jylx = "销售", .day = kJan15, .spcode = "101", .sl = 5, .je = 50, .djhm = "D3"});
    const double sale2 =
        t.line({.jylx = "销售", .day = kJan15, .spcode = "101", .sl = 3, .je = 30, .djhm = "D3"});
    // Two cups at cost 5 make 10.00. Each sale line of D3 is lowered by that whole amount, 50 - 10
    // and 30 - 10, and the gift line itself is worth the 10.00.
    const double gift = t.line({.jylx = "赠送", .day = kJan15, .spcode = "302", .sl = 2, .djhm = "D3"});
    t.line({.jylx = "费用", .day = kJan15, .je = 6, .djlx = "Y"});
    t.line({.jylx = "水电", .day = kJan15, .je = 4, .djlx = "Y"});
    // A row of the customer report under the same period key, which the product report must leave
    // alone.
    t.insert("BB_SPXSHZ", {{"XH", 1}, {"DATABB", "2024010120240131"}, {"DH", "01"}, {"BBDM", "bb_spxshzkh"}});

    // The second run starts from lines that already hold a ZJE and must reach the same figures, so
    // the value has to come from JE and the bills, not from the old ZJE.
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(t.run("bb_spxshz", "20240101", "20240131"), "Y");
        // The dispenser at 30 comes off the bill's 100.00 and the 2 given units join the 10 paid
        // ones. 70 / 12 is rounded to 5.83 before it is multiplied by 3; rounding at the end would
        // give 17.50.
        EXPECT_DOUBLE_EQ(zje(t, ticket), 17.49) << "3 x cents(70 / 12)";
        EXPECT_DOUBLE_EQ(zje(t, atCost), 8) << "no bill: at cost";
        EXPECT_DOUBLE_EQ(zje(t, unknown), 0);
        EXPECT_DOUBLE_EQ(zje(t, group), 20) << "the group card's bill";
        EXPECT_DOUBLE_EQ(zje(t, later), 4) << "a bill dated after the line does not count";
        EXPECT_DOUBLE_EQ(zje(t, sale1), 40);
        EXPECT_DOUBLE_EQ(zje(t, sale2), 20);
        EXPECT_DOUBLE_EQ(zje(t, gift), 10);

        const db::ResultSet rs = spxshz(t, "bb_spxshz");
        // The dispenser 301 was given away in December and has no row here.
        ASSERT_EQ(rs.rows.size(), 3);
        // 101: 16 units, revenue 17.49 + 8 + 20 + 4 + 40 + 20, cost 64, delivery 1.50.
        EXPECT_EQ(rs.value(0, "SPCODE").toString(), "101");
        EXPECT_EQ(rs.value(0, "SPNAME").toString(), "桶装水");
        // 3 + 2 + 2 + 1 + 5 + 3 units; cost is 16 x 4 and the average price 109.49 / 16 = 6.84.
        EXPECT_EQ(rs.value(0, "SRSL").toInt(), 16);
        EXPECT_EQ(rs.value(0, "CBSL").toInt(), 16);
        EXPECT_DOUBLE_EQ(cents(rs.value(0, "SRJE")), 109.49);
        EXPECT_DOUBLE_EQ(cents(rs.value(0, "SRJJ")), 6.84);
        EXPECT_DOUBLE_EQ(cents(rs.value(0, "CBJE")), 64);
        EXPECT_DOUBLE_EQ(cents(rs.value(0, "SHFY")), 1.5);
        // Expenses 10.00 over 109.49 and 10.00 of revenue; the last product takes the rest.
        EXPECT_DOUBLE_EQ(cents(rs.value(0, "FY")), 9.16);
        // 109.49 - 64 - 1.50 - 9.16 = 34.83, and MLLL is that in percent of the revenue. FY comes
        // from 10.00 x 109.49 / 119.49 = 9.16.
        EXPECT_DOUBLE_EQ(cents(rs.value(0, "MLJE")), 34.83);
        EXPECT_DOUBLE_EQ(cents(rs.value(0, "MLLL")), 31.81);
        EXPECT_EQ(rs.value(1, "SPCODE").toString(), "302");
        EXPECT_DOUBLE_EQ(cents(rs.value(1, "FY")), 0.84);
        // The cups earn exactly their cost, 10 - 10, so the share of the expenses is the whole
        // loss: -0.84 of 10.00 is -8.4 percent.
        EXPECT_DOUBLE_EQ(cents(rs.value(1, "MLJE")), -0.84);
        EXPECT_DOUBLE_EQ(cents(rs.value(1, "MLLL")), -8.4);
        // A product missing from the goods table: no name, no cost, no cost quantity, no share.
        EXPECT_EQ(rs.value(2, "SPCODE").toString(), "999");
        EXPECT_EQ(rs.value(2, "SPNAME").toString(), "");
        EXPECT_EQ(rs.value(2, "CBSL").toInt(), 0);
        EXPECT_EQ(rs.value(2, "SRSL").toInt(), 1);
        // The share is null here, not 0, as the product has no revenue to carry any.
        EXPECT_TRUE(rs.value(2, "FY").isNull());
        // The row planted before the runs is still the single one of the other report.
        EXPECT_EQ(t.count("BB_SPXSHZ", "BBDM = 'bb_spxshzkh'"), 1);
    }
}

// The goods given on a sale's document count whatever their day or unit, the document matched
// as it stands (a number with a trailing blank is another document).
TEST_P(Profit, GiftsCountOnTheirSalesDocumentAsStored) {
    QRN_OPEN_REPORT_DB(t);
    t.goods("101", "桶装水", 4);
    t.goods("302", "杯子", 5);
    struct Case {
        const char* saleDoc;
        const char* giftDoc;
        QDate giftDay;
        const char* giftUnit;
        double zje;
    } cases[] = {
        {"D5", "D5 ", kJan15, "01", 20},   // not the sale's document
        {"D6 ", "D6 ", kJan15, "01", 15},  // the same text, blank and all
        {"D7", "D7", kBefore, "01", 15},   // given before the period
        {"D8", "D8", kJan15, "02", 15},    // given by another unit
    };
    std::vector<double> sales;
    // Each case has a document of its own, so a sale can be lowered by no gift but its own: 20 - 5
    // = 15 where the texts match, the full 20 where they do not.
    for (const Case& c : cases) {
        sales.push_back(
            t.line({.jylx = "销售", .day = kJan15, .spcode = "101", .sl = 1, .je = 20, .djhm = c.saleDoc}));
        t.line({.jylx = "赠送",
                .day = c.giftDay,
                .spcode = "302",
                .sl = 1,
                .dh = c.giftUnit,
                .djhm = c.giftDoc});
    }
    ASSERT_EQ(t.run("bb_spxshz", "20240101", "20240131"), "Y");
    for (size_t i = 0; i < sales.size(); ++i)
        EXPECT_DOUBLE_EQ(zje(t, sales[i]), cases[i].zje) << cases[i].saleDoc;
}

// More lines than one statement writes at a time: each gets its own value, none is left out.
TEST_P(Profit, EveryLineOfALargePeriodGetsItsOwnValue) {
    QRN_OPEN_REPORT_DB(t);
    t.goods("101", "桶装水", 4);
    // Quantities run from 1 to 7 in turn, so a value written to the wrong line mostly differs from
    // that line's own. There is no bill, and each line is worth SL x 4, from 4 to 28.
    for (int i = 0; i < 450; ++i)
        t.line({.jylx = "送货", .day = kJan10, .spcode = "101", .sl = double(i % 7 + 1)});
    ASSERT_EQ(t.run("bb_spxshz", "20240101", "20240131"), "Y");
    // Counts the lines left without a value as well as those with a wrong one; a null would slip
    // through the comparison alone.
    EXPECT_EQ(t.count("QRNLDZL", "JYLX = '送货' AND (ZJE IS NULL OR ZJE <> SL * 4)"), 0);
    EXPECT_EQ(t.count("QRNLDZL", "JYLX = '送货'"), 450);
}

// A bill's number is matched as it stands, whatever characters it holds (quotes, commas, braces
// and backslashes, which a list of numbers handed to the database must carry intact).
TEST_P(Profit, BillNumbersOfAnyTextPriceTheirConsumption) {
    QRN_OPEN_REPORT_DB(t);
    t.goods("101", "桶装水", 4);
    // The bill's number holds a double quote, a comma, braces and a backslash, the characters with
    // a meaning in a PostgreSQL array text. The next bill has a single quote and the word NULL.
    t.line(
        {.jylx = "预收", .day = kBefore, .spcode = "101", .sl = 10, .je = 50, .hh = 1, .djhm = "D\"1,{\\}"});
    t.line(
        {.jylx = "预收", .day = kBefore, .spcode = "101", .sl = 10, .je = 70, .hh = 2, .djhm = "D'2 NULL"});
    const double first = t.line({.jylx = "收票", .day = kJan10, .spcode = "101", .sl = 2, .hh = 1});
    const double second = t.line({.jylx = "送货", .day = kJan10, .spcode = "101", .sl = 1, .hh = 2});
    ASSERT_EQ(t.run("bb_spxshz", "20240101", "20240131"), "Y");
    // A number damaged on its way to the database would not find its bill, and the line would fall
    // back to cost: 8 instead of 10, and below 4 instead of 70 / 10 = 7.
    EXPECT_DOUBLE_EQ(zje(t, first), 10) << "2 x 5.00, not 2 x the cost price 4";
    EXPECT_DOUBLE_EQ(zje(t, second), 7);
}

TEST_P(Profit, ExpensesSpreadInCodeOrderAndHalfEvenPrices) {
    QRN_OPEN_REPORT_DB(t);
    // The codes go in out of order, so the order of the lines cannot decide which product takes
    // the rest of the expenses. Cost 0 and equal revenue give all three the same share.
    for (const char* sp : {"103", "101", "102"}) {
        t.goods(sp, "水", 0);
        t.line({.jylx = "销售", .day = kJan10, .spcode = sp, .sl = 8, .je = 1});
    }
    // 0.01 + 0.02 are three cents for three products, one each.
    t.line({.jylx = "工资", .day = kJan10, .je = 0.01, .djlx = "Y"});
    t.line({.jylx = "借支", .day = kJan10, .je = 0.02, .djlx = "Y"});
    ASSERT_EQ(t.run("bb_spxshz", "20240101", "20240131"), "Y");
    const db::ResultSet rs = spxshz(t, "bb_spxshz");
    ASSERT_EQ(rs.rows.size(), 3);
    // 0.125 has an exact binary form, so this is a true tie; rounding halves up would give 0.13.
    EXPECT_DOUBLE_EQ(cents(rs.value(0, "SRJJ")), 0.12) << "1.00 / 8 = 0.125, half to even";
    EXPECT_DOUBLE_EQ(cents(rs.value(0, "FY")), 0.01);
    EXPECT_DOUBLE_EQ(cents(rs.value(1, "FY")), 0.01);
    EXPECT_DOUBLE_EQ(cents(rs.value(2, "FY")), 0.01);
    EXPECT_EQ(rs.value(2, "SPCODE").toString(), "103");
    // With the 0.02 of the other line the expenses are now 10.00. Two shares of 3.33 leave 3.34
    // for code 103.
    t.exec("UPDATE QRNLDZL SET JE = 9.98 WHERE JYLX = ?", {"工资"});
    ASSERT_EQ(t.run("bb_spxshz", "20240101", "20240131"), "Y");
    const db::ResultSet again = spxshz(t, "bb_spxshz");
    EXPECT_DOUBLE_EQ(cents(again.value(0, "FY")), 3.33);
    EXPECT_DOUBLE_EQ(cents(again.value(1, "FY")), 3.33);
    EXPECT_DOUBLE_EQ(cents(again.value(2, "FY")), 3.34) << "10.00 in three; the highest code takes the rest";
}

TEST_P(Profit, CustomerProfitSpreadsEachCustomersExpenses) {
    QRN_OPEN_REPORT_DB(t);
    t.goods("101", "桶装水", 4);
    t.goods("102", "瓶装水", 3);
    t.goods("103", "滤芯", 0);
    t.line({.jylx = "销售",
            .day = kJan10,
            .spcode = "101",
            .sl = 4,
            .je = 40,
            .tc = 1,
            .hh = 1,
            .glhh = "C1",
            .mc = "甲"});
    // Class B: the 100.00 count as revenue of customer 1, the 10 units do not count in SRSL. The
    // line has neither a code nor a name for the customer.
    t.line({.jylx = "销售", .day = kJan10, .spcode = "101", .sl = 10, .je = 100, .hh = 1, .djlx = "B"});
    // No bill, so the 2 units are worth their cost, 2 x 3 = 6.
    t.line({.jylx = "送货", .day = kJan10, .spcode = "102", .sl = 2, .hh = 1, .glhh = "C1"});
    t.line({.jylx = "安装", .day = kJan10, .spcode = "103", .sl = 1, .je = 100, .hh = 1, .glhh = "C1"});
    t.line({.jylx = "费用", .day = kJan10, .je = 5, .hh = 1, .djlx = "Y"});
    t.line({.jylx = "销售", .day = kJan10, .spcode = "101", .sl = 1, .je = 10, .hh = 2, .glhh = "C2"});
    ASSERT_EQ(t.run("bb_spxshzkh", "20240101", "20240131"), "Y");
    const db::ResultSet rs = spxshz(t, "bb_spxshzkh");
    ASSERT_EQ(rs.rows.size(), 4);
    // Customer 1, 101: four units of class X, revenue of every class 140.00.
    EXPECT_EQ(rs.value(0, "GLHH").toString(), "C1");
    EXPECT_EQ(rs.value(0, "MC").toString(), "甲");
    EXPECT_EQ(rs.value(0, "SRSL").toInt(), 4);
    // 40 of class X and 100 of class B. The average price divides this by the class X units alone,
    // 140 / 4 = 35.
    EXPECT_DOUBLE_EQ(cents(rs.value(0, "SRJE")), 140);
    EXPECT_DOUBLE_EQ(cents(rs.value(0, "SRJJ")), 35);
    EXPECT_DOUBLE_EQ(cents(rs.value(0, "FY")), 4.79) << "5.00 x 140 / 146";
    // 140 less cost 16, delivery 1 and expenses 4.79; 118.21 / 140 is 84.44 percent.
    EXPECT_DOUBLE_EQ(cents(rs.value(0, "MLJE")), 118.21);
    EXPECT_DOUBLE_EQ(cents(rs.value(0, "MLLL")), 84.44);
    EXPECT_DOUBLE_EQ(cents(rs.value(1, "SRJE")), 6);
    // What is left of customer 1's 5.00 after 4.79. Revenue equals cost, so the share is the whole
    // loss.
    EXPECT_DOUBLE_EQ(cents(rs.value(1, "FY")), 0.21);
    EXPECT_DOUBLE_EQ(cents(rs.value(1, "MLJE")), -0.21);
    // Installation counts in the quantity, not in the revenue, and takes no share.
    EXPECT_EQ(rs.value(2, "SPCODE").toString(), "103");
    EXPECT_EQ(rs.value(2, "SRSL").toInt(), 1);
    // The line's JE of 100 is not taken; the report sums net revenue, which an installation does
    // not get.
    EXPECT_DOUBLE_EQ(cents(rs.value(2, "SRJE")), 0);
    EXPECT_DOUBLE_EQ(cents(rs.value(2, "FY")), 0);
    EXPECT_EQ(rs.value(2, "CBSL").toInt(), 0);
    // A customer without expense lines keeps FY 0.
    EXPECT_EQ(rs.value(3, "GLHH").toString(), "C2");
    // Customer 1's 5.00 must not reach customer 2: the spread runs within a customer, and 10 - 4 =
    // 6 stays as it is.
    EXPECT_DOUBLE_EQ(cents(rs.value(3, "FY")), 0);
    EXPECT_DOUBLE_EQ(cents(rs.value(3, "MLJE")), 6);
}

// Lines of other classes add revenue to a customer's product but neither make a row of their
// own nor lend it their names.
TEST_P(Profit, CustomerProfitRowsComeFromSalesLinesOnly) {
    QRN_OPEN_REPORT_DB(t);
    t.goods("101", "桶装水", 4);
    t.line({.jylx = "销售",
            .day = kJan10,
            .spcode = "101",
            .sl = 2,
            .je = 20,
            .hh = 1,
            .glhh = "C1",
            .mc = "甲"});
    // This line is later than the class X sale and has another customer code and name. Both would
    // show in the row if names were taken from any line of the customer and product.
    t.line({.jylx = "销售",
            .day = kJan12,
            .spcode = "101",
            .sl = 9,
            .je = 90,
            .hh = 1,
            .djlx = "B",
            .glhh = "Z9",
            .mc = "乙"});
    // A filter change is counted in the quantity, 2 + 1 = 3, while its 50 stay out of the revenue
    // of 20 + 90.
    t.line({.jylx = "换芯", .day = kJan12, .spcode = "101", .sl = 1, .je = 50, .hh = 1, .glhh = "C1"});
    t.line({.jylx = "销售",
            .day = kJan10,
            .spcode = "101",
            .sl = 3,
            .je = 30,
            .hh = 2,
            .djlx = "B",
            .glhh = "C2"});
    // Customer 3's one line is of the right kind and class but lies in December.
    t.line({.jylx = "销售", .day = kBefore, .spcode = "101", .sl = 5, .je = 50, .hh = 3, .glhh = "C3"});
    ASSERT_EQ(t.run("bb_spxshzkh", "20240101", "20240131"), "Y");
    const db::ResultSet rs = spxshz(t, "bb_spxshzkh");
    ASSERT_EQ(rs.rows.size(), 1) << "customer 2 has no sales line, customer 3 none in the period";
    EXPECT_EQ(rs.value(0, "GLHH").toString(), "C1");
    EXPECT_EQ(rs.value(0, "MC").toString(), "甲");
    EXPECT_EQ(rs.value(0, "SRSL").toInt(), 3);
    EXPECT_DOUBLE_EQ(cents(rs.value(0, "SRJE")), 110)
        << "the class B sale counts, the filter change does not";
}

// Customers by number (9 before 10), then codes as texts ("A10" before "A9"), on both engines.
TEST_P(Profit, CustomerProfitRowsInCustomerAndCodeOrder) {
    QRN_OPEN_REPORT_DB(t);
    for (const char* sp : {"A9", "A10"}) t.goods(sp, "水", 1);
    // Customer 10 and code A9 go in first, the reverse of what is expected. The quantity equals
    // the customer number, so SRSL below shows that a row has the figures of its own customer.
    for (double hh : {10.0, 9.0})
        for (const char* sp : {"A9", "A10"})
            t.line({.jylx = "销售", .day = kJan10, .spcode = sp, .sl = hh, .je = 2 * hh, .hh = hh});
    ASSERT_EQ(t.run("bb_spxshzkh", "20240101", "20240131"), "Y");
    // Row keys rise as rows are written, so ordering by XH shows the order in which the run wrote
    // them.
    const db::ResultSet rs = t.rows(
        "SELECT HH, SPCODE, SRSL FROM BB_SPXSHZ WHERE DATABB = '2024010120240131' AND BBDM = 'bb_spxshzkh' "
        "ORDER BY XH");
    ASSERT_EQ(rs.rows.size(), 4);
    // Compared as texts, customer 10 would come before 9; compared as numbers, there would be no
    // order for A10 and A9.
    const std::pair<int, const char*> order[] = {{9, "A10"}, {9, "A9"}, {10, "A10"}, {10, "A9"}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rs.value(i, "HH").toInt(), order[i].first) << i;
        EXPECT_EQ(rs.value(i, "SPCODE").toString(), order[i].second) << i;
        EXPECT_EQ(rs.value(i, "SRSL").toInt(), order[i].first) << i;
    }
}

// Both profit reports give their rows in the order of the engine's own ORDER BY, a customer or a
// code that is NULL where the engine puts it (first on SQLite, last on PostgreSQL).
TEST_P(Profit, ProfitRowsInTheEnginesOrderWithNulls) {
    QRN_OPEN_REPORT_DB(t);
    for (const char* sp : {"A9", "A10", "B"}) t.goods(sp, "水", 1);
    const double noCode = t.line({.jylx = "销售", .day = kJan10, .spcode = "B", .sl = 1, .je = 2, .hh = 9});
    const double noCustomer = t.line({.jylx = "销售", .day = kJan10, .spcode = "A9", .sl = 2, .je = 4, .hh = 10});
    t.line({.jylx = "销售", .day = kJan10, .spcode = "A10", .sl = 3, .je = 6, .hh = 9});
    t.line({.jylx = "销售", .day = kJan10, .spcode = "A9", .sl = 4, .je = 8, .hh = 10});
    // The null code belongs to customer 9, who also has code A10, and the null customer to code
    // A9, which customer 10 has too. A null must stay a group of its own and not join either.
    t.exec("UPDATE QRNLDZL SET SPCODE = NULL WHERE XH = ?", {noCode});
    t.exec("UPDATE QRNLDZL SET HH = NULL WHERE XH = ?", {noCustomer});
    const struct {
        const char* bbdm;
        const char* groups;
    } reports[] = {{"bb_spxshzkh", "HH, SPCODE"}, {"bb_spxshz", "SPCODE"}};
    for (const auto& r : reports) {
        ASSERT_EQ(t.run(r.bbdm, "20240101", "20240131"), "Y") << r.bbdm;
        const QString g = QString::fromUtf8(r.groups);
        // The lines here are all sales of the period, so a plain GROUP BY gives the same groups as
        // the report. By customer SQLite gives (null, A9), (9, null), (9, A10), (10, A9);
        // PostgreSQL gives (9, A10), (9, null), (10, A9), (null, A9).
        const db::ResultSet want = t.rows("SELECT " + g + " FROM QRNLDZL GROUP BY " + g + " ORDER BY " + g);
        const db::ResultSet got = t.rows(
            "SELECT " + g + " FROM BB_SPXSHZ WHERE DATABB = '2024010120240131' AND BBDM = ? ORDER BY XH", {r.bbdm});
        ASSERT_EQ(got.rows.size(), want.rows.size()) << r.bbdm;
        // A row without a customer has HH 0; one without a code an empty SPCODE.
        const auto shown = [](const QVariant& v, bool number) {
            // Brings a ledger null to the form in which the report stores it, so that both sides
            // can be compared as text.
            return v.isNull() && number ? QStringLiteral("0") : v.toString().trimmed();
        };
        for (qsizetype i = 0; i < want.rows.size(); ++i)
            for (qsizetype c = 0; c < want.rows[i].size(); ++c) {
                // Column 0 is the customer just where two columns were read; in the product report
                // it is the code, whose null becomes an empty text, not 0.
                const bool hh = c == 0 && want.rows[i].size() == 2;
                EXPECT_EQ(shown(got.rows[i][c], hh), shown(want.rows[i][c], hh))
                    << r.bbdm << " row " << i << " column " << c;
            }
    }
}

// The profit reports sum lines of kinds that the net revenue does not price (installation,
// goods out of the store, stored revenue of other kinds): those keep their ZJE, and their sums
// are those of the table.
TEST_P(Profit, LinesTheNetRevenueDoesNotPriceKeepTheirValue) {
    QRN_OPEN_REPORT_DB(t);
    t.goods("101", "桶装水", 4);
    const double install = t.line({.jylx = "安装", .day = kJan10, .spcode = "101", .sl = 1, .je = 30, .hh = 1});
    const double out = t.line({.jylx = "出仓", .day = kJan10, .spcode = "101", .sl = 2, .hh = 1, .djlx = "B"});
    const double wholesale = t.line({.jylx = "批发", .day = kJan10, .spcode = "101", .sl = 3, .je = 33, .hh = 1});
    // A value that the run would not work out itself. If it priced the line after all, the 7 would
    // be gone and the revenue sums below would change.
    t.exec("UPDATE QRNLDZL SET ZJE = 7 WHERE XH = ?", {wholesale});
    t.line({.jylx = "销售", .day = kJan10, .spcode = "101", .sl = 1, .je = 10, .hh = 1});
    ASSERT_EQ(t.run("bb_spxshzkh", "20240101", "20240131"), "Y");
    // Null and 0 are different here: an unpriced line must not be given a 0.
    EXPECT_TRUE(t.value("SELECT ZJE FROM QRNLDZL WHERE XH = ?", {install}).isNull());
    EXPECT_TRUE(t.value("SELECT ZJE FROM QRNLDZL WHERE XH = ?", {out}).isNull());
    EXPECT_DOUBLE_EQ(zje(t, wholesale), 7);
    const db::ResultSet kh = spxshz(t, "bb_spxshzkh");
    ASSERT_EQ(kh.rows.size(), 1);
    // 1 + 3 + 1. The 2 units out of the store are of class B and do not count per customer.
    EXPECT_EQ(kh.value(0, "SRSL").toInt(), 5) << "installation, wholesale and the sale";
    EXPECT_DOUBLE_EQ(cents(kh.value(0, "SRJE")), 17) << "the wholesale's stored 7 and the sale's 10";
    ASSERT_EQ(t.run("bb_spxshz", "20240101", "20240131"), "Y");
    const db::ResultSet pr = spxshz(t, "bb_spxshz");
    ASSERT_EQ(pr.rows.size(), 1);
    // 2 + 3 + 1: the product report takes the goods out of the store but not the installation, the
    // other way round from the customer report.
    EXPECT_EQ(pr.value(0, "SRSL").toInt(), 6) << "out of the store, wholesale and the sale";
    EXPECT_DOUBLE_EQ(cents(pr.value(0, "SRJE")), 17);
}

TEST_P(Profit, FailedRunKeepsTheOldNetRevenue) {
    QRN_OPEN_REPORT_DB(t);
    t.goods("101", "桶装水", 4);
    const double line = t.line({.jylx = "收票", .day = kJan10, .spcode = "101", .sl = 2});
    // No pricing would give 99: the ticket has no bill and would become 2 x 4 = 8. An 8 after the
    // failed run would mean that the new value outlived the rollback.
    t.exec("UPDATE QRNLDZL SET ZJE = 99");
    t.exec("CREATE UNIQUE INDEX BB_SPXSHZ_TESTXH ON BB_SPXSHZ (XH)");
    const double gid = t.value("SELECT GID FROM DUAL").toDouble();
    // The first row key the run will take is already used, so the INSERT of its report rows fails
    // on the unique index.
    t.insert("BB_SPXSHZ", {{"XH", gid + 1}, {"DATABB", "other"}, {"DH", "01"}});
    const QString r = t.run("bb_spxshz", "20240101", "20240131");
    // The answer carries the failing statement, which shows that the run broke at the report rows
    // and not earlier.
    EXPECT_TRUE(r.contains("INSERT INTO BB_SPXSHZ")) << r.toStdString();
    EXPECT_DOUBLE_EQ(zje(t, line), 99);
}

TEST_P(Profit, CashSalesSections) {
    QRN_OPEN_REPORT_DB(t);
    t.goods("101", "桶装水", 4);
    t.line({.jylx = "销售", .day = kJan10, .spcode = "101", .sl = 2, .je = 20, .ss = 20});
    // With rzbz 0 the sale must stay out: section 1 shows 2 units, not 7, and section 30 20.00,
    // not 70.
    t.line({.jylx = "销售", .day = kJan10, .spcode = "101", .sl = 5, .je = 50, .ss = 50, .rzbz = 0});
    t.line({.jylx = "月结", .day = kJan10, .spcode = "101", .sl = 1, .je = 12, .fkfs = "月结"});
    t.line({.jylx = "收票", .day = kJan10, .spcode = "101", .sl = 3});
    t.line({.jylx = "押桶", .day = kJan10, .spcode = "101", .sl = 1, .ss = 30, .djlx = "Y"});
    t.line({.jylx = "退桶", .day = kJan10, .spcode = "101", .sl = 1, .ss = 30});
    t.line({.jylx = "售票", .day = kJan10, .spcode = "101", .sl = 10, .je = 50, .ss = 50});
    t.line({.jylx = "收款", .day = kJan10, .ss = 100, .djlx = "Y", .glhh = "1234567", .mc = "王五"});
    ASSERT_EQ(t.run("bb_xjxslrb", "20240101", "20240131"), "Y");
    const db::ResultSet rs = t.rows("SELECT * FROM BB_XJXSLRB WHERE DATABB = '2024010120240131' ORDER BY BH");
    QStringList sections;
    for (int i = 0; i < rs.rows.size(); ++i) sections.append(rs.value(i, "BH").toString());
    // Sections come in the order of their numbers, and the row indexes below follow this list: 0
    // is section 1, 3 is section 6, 4 is section 30, 6 is section 32, 7 is section 33 and 8 is
    // section 35.
    EXPECT_EQ(sections.join(','), "1,2,5,6,30,31,32,33,35");
    EXPECT_DOUBLE_EQ(cents(rs.value(0, "SL")), 2);
    EXPECT_DOUBLE_EQ(cents(rs.value(0, "CBJE")), 8);
    // 20 received less 2 x 4 cost.
    EXPECT_DOUBLE_EQ(cents(rs.value(0, "LR")), 12);
    EXPECT_EQ(rs.value(0, "BZ").toString(), "销售");
    EXPECT_EQ(rs.value(0, "SPNAME").toString(), "桶装水");
    // Tickets and deliveries bring no money on the day, just the cost of 3 x 4 = 12.
    EXPECT_DOUBLE_EQ(cents(rs.value(3, "JE")), 0);
    EXPECT_DOUBLE_EQ(cents(rs.value(3, "CBJE")), 12);
    EXPECT_EQ(rs.value(3, "BZ").toString(), "收票/送货");
    EXPECT_DOUBLE_EQ(cents(rs.value(4, "SKJE")), 20);
    EXPECT_EQ(rs.value(4, "BZ").toString(), "销售现金款,数量:2");
    // The refunded deposit is stored as a negative receipt.
    EXPECT_DOUBLE_EQ(cents(rs.value(6, "SKJE")), -30);
    EXPECT_DOUBLE_EQ(cents(rs.value(7, "YSJE")), 50);
    EXPECT_EQ(rs.value(7, "BZ").toString(), "预收售票款,数量:10");
    // Y followed by the first six characters of the customer code 1234567; the customer's name
    // stands in the product name column.
    EXPECT_EQ(rs.value(8, "SPCODE").toString(), "Y123456");
    EXPECT_EQ(rs.value(8, "SPNAME").toString(), "王五");
    EXPECT_DOUBLE_EQ(cents(rs.value(8, "YJJE")), 100);
}

void dayBook(ReportDb& t, double xh, const char* day, const char* spcode, const QVariantMap& figures) {
    // The key columns are set last and replace entries of the same name in figures. Columns that
    // figures does not name are left out of the insert.
    QVariantMap v = figures;
    v.insert("XH", xh);
    v.insert("DH", "01");
    v.insert("PCDATA", day);
    v.insert("SPCODE", spcode);
    t.insert("QRNWZZDDATA", v);
}

TEST_P(Profit, StockAndProfitSummary) {
    QRN_OPEN_REPORT_DB(t);
    t.goods("101", "桶装水", 4, {{"UNIT", "桶"}, {"LB", "产成品"}});
    t.goods("102", "瓶装水", 3);
    // Code 0000 must not appear in the summary, which has two rows.
    t.goods("0000", "不列", 1);
    dayBook(t, 1, "20240101", "101", {{"QCS", 10}, {"J_GRS", 5}, {"X_LSS", 3}, {"X_SPS", 2}, {"DQKC", 10}});
    dayBook(t, 2, "20240102", "101", {{"QCS", 10}, {"X_LSS", 1}, {"X_ZSS", 1}, {"DQKC", 8}});
    dayBook(t, 3, "20240102", "102", {{"QCS", 6}, {"DQKC", 6}});
    // The day after the period; its 100 would show in J_HJS, which has to stay 5.
    dayBook(t, 4, "20240103", "101", {{"J_GRS", 100}});
    // The ledger lines match the day book: 4 units sold are X_LSS 3 + 1, and the 2 tickets are
    // X_SPS 2. Quantities come from the book, the sales amount from these lines.
    t.line({.jylx = "销售", .day = QDate(2024, 1, 2), .spcode = "101", .sl = 4, .je = 30});
    t.line({.jylx = "收票", .day = QDate(2024, 1, 2), .spcode = "101", .sl = 2});
    ASSERT_EQ(t.run("kccxhzlr", "20240101", "20240102"), "Y");
    const db::ResultSet rs =
        t.rows("SELECT * FROM QRNWZZDDATALR WHERE PCDATA = '2024010120240102' ORDER BY SPCODE");
    ASSERT_EQ(rs.rows.size(), 2);
    EXPECT_EQ(rs.value(0, "UNIT").toString(), "桶");
    // Stocks are not summed over the days: QCS is that of the first day and DQKC that of the last.
    EXPECT_EQ(rs.value(0, "QCS").toInt(), 10);
    EXPECT_EQ(rs.value(0, "DQKC").toInt(), 8);
    EXPECT_EQ(rs.value(0, "J_HJS").toInt(), 5);
    // 3 + 2 on the first day and 1 + 1 on the second.
    EXPECT_EQ(rs.value(0, "X_HJS").toInt(), 7);
    EXPECT_DOUBLE_EQ(rs.value(0, "QCS_JE").toDouble(), 40);
    EXPECT_DOUBLE_EQ(rs.value(0, "X_JE").toDouble(), 28);
    EXPECT_DOUBLE_EQ(rs.value(0, "X_XSJE").toDouble(), 30);
    // The tickets have no bill and are worth 2 x 4.
    EXPECT_DOUBLE_EQ(rs.value(0, "X_SPJE").toDouble(), 8);
    // 30 of sales, 8 of tickets and 4, which is the one X_ZSS unit at cost. ML is 42 - 28 = 14, a
    // third of the 42.
    EXPECT_DOUBLE_EQ(rs.value(0, "X_XSZJE").toDouble(), 42);
    EXPECT_DOUBLE_EQ(rs.value(0, "ML").toDouble(), 14);
    EXPECT_DOUBLE_EQ(rs.value(0, "LR").toDouble(), 33.33);
    EXPECT_DOUBLE_EQ(rs.value(0, "X_SPJJ").toDouble(), 4);
    // No day-book row on the first day: opening stock and its amount stay empty.
    EXPECT_TRUE(rs.value(1, "QCS").isNull());
    EXPECT_TRUE(rs.value(1, "QCS_JE").isNull());
    EXPECT_EQ(rs.value(1, "DQKC").toInt(), 6);
    // Product 102 sold nothing, so both the percentage and the average ticket price would divide
    // by zero; they have to be 0, not null.
    EXPECT_DOUBLE_EQ(rs.value(1, "LR").toDouble(), 0);
    EXPECT_DOUBLE_EQ(rs.value(1, "X_SPJJ").toDouble(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, Profit, ::testing::ValuesIn(engines()), engineParamName);

}  // namespace
}  // namespace qrn::test
