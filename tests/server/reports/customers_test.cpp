// Branch customer reports: receivables and payables, pair lists, sales by kind, big customers
// and customer daily sales.
#include <gtest/gtest.h>

#include "reportdb.h"
#include "reports/reportframe.h"

namespace qrn::test {
namespace {

using server::dateOf;

// Checks the customer reports of a branch on each engine: receivables and payables, pair lists,
// sales by kind, big customers and daily sales. Each test writes customers and ledger lines, runs
// a report by name and compares its table with sums worked out from those lines. Many lines are
// there to be left out, because they fall outside the period, belong to another unit or have no
// customer row. Report tables are shared between codes, periods or units, so several tests run a
// report twice or plant foreign rows to prove that a run replaces just its own.
class Customers : public ::testing::TestWithParam<db::Engine> {};

// The year comes last so that it can default to 2024; the big customer test passes 2023 for a
// period across the year end.
QDate d(int m, int day, int y = 2024) { return QDate(y, m, day); }

TEST_P(Customers, ReceivablesAndPayables) {
    QRN_OPEN_REPORT_DB(t);
    t.customer(1, "C1", {{"MC", " 甲 "}, {"CPSL", 3}, {"FKFS", "月结"}, {"KHLX", "家庭"}});
    t.customer(2, "C2", {{"MC", "乙"}, {"LX", 1}});
    t.customer(3, "C3", {{"MC", "丙"}});
    // Customer 1: 10.00 still open from January after a receipt of 70.00 in February settled
    // part of the January line; 60.00 arisen in February.
    t.line({.jylx = "送货", .day = d(1, 15), .je = 100, .ss = 90, .hh = 1, .fkfs = "月结"});
    t.line({.jylx = "送货", .day = d(1, 20), .je = 50, .ss = 50, .hh = 1, .fkfs = "月结"});
    t.line({.jylx = "送货", .day = d(2, 10), .sl = 5, .je = 60, .hh = 1, .fkfs = "月结"});
    t.line({.jylx = "销售", .day = d(2, 12), .sl = 2, .je = 30, .ss = 30, .hh = 1, .rzbz = 0});
    // xddata names the day of the settled line, 15 January. That lets the report tell that the 70
    // was still open when February began, although the line itself now shows 90 paid.
    t.line({.jylx = "收款", .day = d(2, 15), .ss = 70, .tc = 70, .hh = 1, .djlx = "Y", .xddata = d(1, 15)});
    // A supplier's rebate, on credit; a customer whose credit sale was paid at once; a party
    // without a customer row.
    t.line({.jylx = "返利", .day = d(2, 5), .je = 15, .hh = 2, .djlx = "J", .fkfs = "欠款"});
    t.line({.jylx = "销售", .day = d(2, 3), .sl = 1, .je = 10, .ss = 10, .hh = 3, .fkfs = "欠款"});
    t.line({.jylx = "收款", .day = d(2, 3), .ss = 5, .hh = 9, .djlx = "Y"});

    // A second run must replace the rows of the first, or the counts below would double. Both
    // reports write to one table, told apart by BBDM, so the payables run must also leave the
    // receivables alone.
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(t.run("bb_yjkhmxb", "20240201", "20240229"), "Y");
        ASSERT_EQ(t.run("bb_yjkhmxbyf", "20240201", "20240229"), "Y");
    }
    const db::ResultSet r = t.rows("SELECT * FROM BB_YJKHMXB WHERE BBDM = 'bb_yjkhmxb' ORDER BY HH");
    // Customer 3 owes nothing and party 9 has no customer row, so just customers 1 and 2 remain.
    ASSERT_EQ(r.rows.size(), 2);
    EXPECT_EQ(r.value(0, "MC").toString(), "甲");
    EXPECT_EQ(r.value(0, "CPSL").toInt(), 3);
    EXPECT_EQ(r.value(0, "LOCKED").toInt(), 0);
    // Quantity 5 + 2 and amount 60 + 30 take in the sale paid at once, although its rzbz is 0;
    // BYXSJE leaves it out because it never was on credit.
    EXPECT_EQ(r.value(0, "XSSL").toInt(), 7);
    EXPECT_DOUBLE_EQ(cents(r.value(0, "XSJE")), 90);
    EXPECT_DOUBLE_EQ(cents(r.value(0, "SYWSJE")), 80) << "10 open + 70 settled later";
    EXPECT_DOUBLE_EQ(cents(r.value(0, "BYXSJE")), 60);
    EXPECT_DOUBLE_EQ(cents(r.value(0, "BYYSJE")), 70);
    // 80 open at the start + 60 new - 70 received = 70, which agrees with the lines themselves: 10
    // left in January and 60 in February.
    EXPECT_DOUBLE_EQ(cents(r.value(0, "LJWSJE")), 70);
    // The supplier's rebate of 15 is owed to the branch and so appears among the receivables, with
    // the kind added to the name; the payables list the same party under the plain name.
    EXPECT_EQ(r.value(1, "MC").toString(), "乙(返利)");
    EXPECT_DOUBLE_EQ(cents(r.value(1, "BYXSJE")), 15);
    const db::ResultSet p = t.rows("SELECT * FROM BB_YJKHMXB WHERE BBDM = 'bb_yjkhmxbyf' ORDER BY HH");
    ASSERT_EQ(p.rows.size(), 1);
    EXPECT_EQ(p.value(0, "MC").toString(), "乙");
    EXPECT_DOUBLE_EQ(cents(p.value(0, "LJWSJE")), 15);
}

TEST_P(Customers, PairListsBesideTheirPartners) {
    QRN_OPEN_REPORT_DB(t);
    t.insert("QRNXTCS", {{"XH", 5}, {"DH", "02"}, {"MC", "二店"}});
    // Transfers find their partner by DJHM, here T1 in both units, while card lines pair by GLHH:
    // K1 and K2 differ but share card C100. T2 and C200 have no partner.
    t.line({.jylx = "调出", .day = d(3, 5), .sl = 5, .dh = "01", .glhh = " C1 ", .djhm = "T1"});
    t.line({.jylx = "调入", .day = d(3, 6), .sl = 5, .dh = "02", .glhh = "C9", .djhm = "T1"});
    t.line({.jylx = "调出", .day = d(3, 7), .sl = 3, .dh = "02", .glhh = "C2", .djhm = "T2"});
    t.line({.jylx = "收卡", .day = d(3, 2), .sl = 1, .dh = "01", .glhh = "C100", .djhm = "K1"});
    t.line({.jylx = "发卡", .day = d(3, 3), .sl = 1, .dh = "02", .glhh = "C100", .djhm = "K2"});
    t.line({.jylx = "收卡", .day = d(3, 4), .sl = 1, .dh = "01", .glhh = "C200", .djhm = "K3"});
    // Two rows a run must not touch: one has the same period key but another code, the other the
    // same code but another key. The key is the start and end day joined.
    t.insert("BB_SKFKMX", {{"XH", 1}, {"DATABB", "2024030120240331"}, {"BBDM", "bb_zczrmx"}});
    t.insert("BB_SKFKMX", {{"XH", 2}, {"DATABB", "other"}, {"BBDM", "bb_dcdrmx"}});

    for (int run = 0; run < 2; ++run) ASSERT_EQ(t.run("bb_dcdrmx", "20240301", "20240331"), "Y");
    const db::ResultSet rs = t.rows(
        "SELECT * FROM BB_SKFKMX WHERE DATABB = '2024030120240331' AND BBDM = 'bb_dcdrmx' ORDER BY JYDATA");
    ASSERT_EQ(rs.rows.size(), 2);
    // Unit 01 shows as 本店, whereas 02 takes its name from the QRNXTCS row inserted above.
    EXPECT_EQ(rs.value(0, "DH").toString(), "本店");
    EXPECT_EQ(rs.value(0, "GLHH").toString(), "C1");
    EXPECT_EQ(rs.value(0, "DJHM").toString(), "T1");
    EXPECT_EQ(dateOf(rs.value(0, "JYDATA")), d(3, 5));
    EXPECT_EQ(rs.value(0, "FKSL").toInt(), 5);
    EXPECT_EQ(rs.value(0, "FKGLHH").toString(), "C9");
    EXPECT_EQ(dateOf(rs.value(0, "FKJYDATA")), d(3, 6));
    EXPECT_EQ(rs.value(0, "FKDH").toString(), "二店");
    // Without a partner: the start values.
    EXPECT_EQ(rs.value(1, "DH").toString(), "二店");
    // The pair row is kept even when the other side is absent: quantity 0, code "0", and null for
    // day and unit.
    EXPECT_EQ(rs.value(1, "FKSL").toInt(), 0);
    EXPECT_EQ(rs.value(1, "FKGLHH").toString(), "0");
    EXPECT_TRUE(rs.value(1, "FKJYDATA").isNull());
    EXPECT_TRUE(rs.value(1, "FKDH").isNull());
    // The 2 planted rows plus the 2 of the second run; without the replacement there would be 6.
    EXPECT_EQ(t.count("BB_SKFKMX"), 4) << "the other codes' and keys' rows stay";

    // The fourth argument narrows the list to one card, so C200 stays out although its day lies in
    // the period.
    ASSERT_EQ(t.run("bb_skfkmx", "20240301", "20240331", "C100"), "Y");
    const db::ResultSet card = t.rows("SELECT * FROM BB_SKFKMX WHERE BBDM = 'bb_skfkmx' ORDER BY JYDATA");
    ASSERT_EQ(card.rows.size(), 2) << "both lines of the card, no other card";
    EXPECT_EQ(card.value(0, "GLHH").toString(), "C100");
    EXPECT_EQ(card.value(0, "FKDH").toString(), "二店");
    EXPECT_EQ(dateOf(card.value(0, "FKJYDATA")), d(3, 3));
}

TEST_P(Customers, SalesByKindKeepTheLastRunOfTheUnit) {
    QRN_OPEN_REPORT_DB(t);
    t.customer(1, "C1", {{"MC", "甲"}, {"DZ", "一路"}, {"KHLX", "家庭"}, {"DHHM", "123"}});
    t.customer(3, "C3", {{"MC", "丙"}}, "02");
    // The planted row of unit 01 must vanish with the run and the one of unit 02 must stay, since
    // the table is kept per unit and not per period.
    t.insert("BB_YHXSHZ", {{"XH", 1}, {"DH", "01"}, {"HH", 7}});
    t.insert("BB_YHXSHZ", {{"XH", 2}, {"DH", "02"}, {"HH", 7}});
    t.line({.jylx = "预收", .day = d(3, 1), .spcode = "101", .sl = 10, .hh = 1, .spname = "桶装水"});
    t.line({.jylx = "售票", .day = d(3, 2), .spcode = "101", .sl = 5, .hh = 1, .spname = "桶装水"});
    t.line({.jylx = "送货", .day = d(3, 2), .spcode = "101", .sl = 2.6, .hh = 1, .spname = "桶装水"});
    t.line({.jylx = "发卡", .day = d(3, 2), .spcode = "101", .sl = 1, .hh = 1, .spname = "桶装水"});
    t.line({.jylx = "借桶", .day = d(3, 3), .spcode = "102", .sl = 1, .hh = 1, .spname = "空桶"});
    // Neither of these two sales gives a row: customer 2 has no customer row and customer 3
    // belongs to unit 02.
    t.line({.jylx = "销售", .day = d(3, 3), .spcode = "101", .sl = 1, .hh = 2});
    t.line({.jylx = "销售", .day = d(3, 3), .spcode = "101", .sl = 1, .hh = 3});
    t.line({.jylx = "销售", .day = d(4, 1), .spcode = "101", .sl = 9, .hh = 1});
    ASSERT_EQ(t.run("bb_yhxshz", "20240301", "20240331"), "Y");
    const db::ResultSet rs = t.rows("SELECT * FROM BB_YHXSHZ WHERE DH = '01' ORDER BY XH");
    // A customer takes one heading row with his own data, followed by one row per product. In
    // product rows DHHM holds the product name and GLHH is null, so the order by XH is what ties
    // them to their customer.
    ASSERT_EQ(rs.rows.size(), 3);
    EXPECT_EQ(rs.value(0, "GLHH").toString(), "C1");
    EXPECT_EQ(rs.value(0, "DHHM").toString(), "123");
    EXPECT_EQ(rs.value(0, "X_MKS").toInt(), 0);
    EXPECT_EQ(rs.value(1, "DHHM").toString(), "桶装水");
    EXPECT_TRUE(rs.value(1, "GLHH").isNull());
    EXPECT_EQ(rs.value(1, "X_MKS").toInt(), 15) << "预收 and 售票";
    EXPECT_EQ(rs.value(1, "X_SKS").toInt(), 3) << "2.6 as a whole number";
    EXPECT_EQ(rs.value(1, "X_XSS").toInt(), 0) << "April is outside the period";
    EXPECT_EQ(rs.value(2, "DHHM").toString(), "空桶");
    EXPECT_EQ(rs.value(2, "X_JTS").toInt(), 1);
    EXPECT_EQ(t.count("BB_YHXSHZ", "DH = '02'"), 1) << "another unit's rows stay";
}

// Each group of lines as stored (a code with a trailing blank is a group of its own) counts as a
// whole number, and the groups of one product row add up.
TEST_P(Customers, SalesByKindCountEachStoredGroupAsAWhole) {
    QRN_OPEN_REPORT_DB(t);
    t.customer(1, "C1", {{"MC", "甲"}});
    t.line({.jylx = "送货", .day = d(3, 1), .spcode = "101", .sl = 2.4, .hh = 1});
    t.line({.jylx = "送货", .day = d(3, 2), .spcode = "101", .sl = 1.2, .hh = 1});
    t.line({.jylx = "送货", .day = d(3, 2), .spcode = "101 ", .sl = 0.6, .hh = 1});
    t.line({.jylx = "收票", .day = d(3, 3), .spcode = "101", .sl = 0.4, .hh = 1});
    ASSERT_EQ(t.run("bb_yhxshz", "20240301", "20240331"), "Y");
    const db::ResultSet rs = t.rows("SELECT * FROM BB_YHXSHZ WHERE DH = '01' ORDER BY XH");
    ASSERT_EQ(rs.rows.size(), 2);
    // Rounding each line alone would give 2 + 1 + 1 + 0 = 4, and joining "101" with "101 " would
    // give 4.2 as 4, again 4 in all. Rounding happens per stored group, before the groups are
    // added.
    EXPECT_EQ(rs.value(1, "X_SKS").toInt(), 5) << "3.6 as 4, 0.6 as 1, 0.4 as 0";
}

TEST_P(Customers, BigCustomersByMonthlyAverage) {
    QRN_OPEN_REPORT_DB(t);
    t.customer(1, "C1", {{"MC", "甲"}});
    t.customer(2, "C2", {{"MC", "乙"}});
    t.customer(3, "C3", {{"MC", "丙"}});
    // The first and last of these days are the very ends of the period, so both ends must count
    // for the total to reach 200.
    for (const QDate& day : {d(11, 5, 2023), d(12, 1, 2023), d(1, 31), d(2, 10)})
        t.line({.jylx = "送货", .day = day, .sl = 50, .glhh = "C1"});
    t.line({.jylx = "送货", .day = d(11, 20, 2023), .sl = 100, .glhh = "C2"});
    // 100 + 96 = 196 over 4 months is 49, just under the 50 that C1 and C3 reach.
    t.line({.jylx = "送货", .day = d(1, 2), .sl = 96, .glhh = "C2"});
    t.line({.jylx = "预收", .day = d(12, 3, 2023), .sl = 200, .glhh = "C3"});
    // Large enough to be listed, but C9 has no customer row.
    t.line({.jylx = "送货", .day = d(12, 3, 2023), .sl = 400, .glhh = "C9"});
    // One day after the period: if it counted, C2 would average 149 and be listed.
    t.line({.jylx = "送货", .day = d(2, 11), .sl = 400, .glhh = "C2"});
    ASSERT_EQ(t.run("bb_dkhtjb", "20231105", "20240210"), "Y");
    // The key holds the two months and not the days. A month begun counts in full, so 5 November
    // to 10 February is 4 months.
    const db::ResultSet rs = t.rows("SELECT * FROM BB_DKHTJB WHERE DATABB = '202311202402' ORDER BY GLHH");
    ASSERT_EQ(rs.rows.size(), 2);
    EXPECT_EQ(rs.value(0, "GLHH").toString(), "C1");
    EXPECT_EQ(rs.value(0, "MC").toString(), "甲");
    EXPECT_EQ(rs.value(0, "X_SKS11").toInt(), 50);
    EXPECT_EQ(rs.value(0, "X_SKS2").toInt(), 50);
    EXPECT_EQ(rs.value(0, "X_SKS5").toInt(), 0);
    EXPECT_DOUBLE_EQ(rs.value(0, "X_SKS").toDouble(), 50) << "200 in 4 months";
    EXPECT_EQ(rs.value(1, "GLHH").toString(), "C3") << "196 deliveries average 49: dropped";
    // Prepaid quantities have their own average, 200 / 4, and it is enough by itself to list a
    // customer without deliveries.
    EXPECT_DOUBLE_EQ(rs.value(1, "X_MKS").toDouble(), 50);
    EXPECT_EQ(rs.value(1, "X_MKS12").toInt(), 200);

    // Refused are a start after the end, and January 2023 to January 2024, which is 13 months.
    const std::pair<const char*, const char*> refused[] = {{"20240401", "20240301"},
                                                           {"20230101", "20240131"}};
    for (const auto& [from, to] : refused) {
        const QString r = t.run("bb_dkhtjb", from, to);
        EXPECT_NE(r, "Y");
        EXPECT_TRUE(r.contains("12个月")) << r.toStdString();
    }
}

TEST_P(Customers, CustomerDailySalesOfOneMonth) {
    QRN_OPEN_REPORT_DB(t);
    // BBCOL9 decides whether a product's quantities count: 101 has it set, 102 does not.
    t.goods("101", "桶装水", 4, {{"BBCOL9", 1}});
    t.goods("102", "瓶装水", 1, {{"BBCOL9", 0}});
    t.customer(1, "C1", {{"MC", "甲"}, {"DZ", "一路"}, {"DY", "东区"}});
    t.line(
        {.jylx = "出仓", .day = d(3, 1), .spcode = "101", .sl = 3, .hh = 1, .djlx = "B", .spname = "桶装水"});
    t.line({.jylx = "赠送", .day = d(3, 1), .spcode = "101", .sl = 2, .hh = 1, .djlx = "B"});
    t.line({.jylx = "送货", .day = d(3, 31), .spcode = "101", .sl = 4, .hh = 1, .djlx = "B"});
    t.line(
        {.jylx = "出仓", .day = d(3, 2), .spcode = "102", .sl = 7, .hh = 1, .djlx = "B", .spname = "瓶装水"});
    // Without djlx B the 100 must not reach DAY2 or the total.
    t.line({.jylx = "销售", .day = d(3, 2), .spcode = "101", .sl = 100, .hh = 1});
    t.line({.jylx = "出仓", .day = d(3, 5), .spcode = "101", .sl = 1, .hh = 2, .djlx = "B"});

    ASSERT_EQ(t.run("bb_khxsrmxhz", "20240301", "20240331"), "Y");
    // KHLX holds the product code in this table, so the order is by customer and then product.
    db::ResultSet rs = t.rows("SELECT * FROM BB_KHXSRMXHZ ORDER BY HH, KHLX");
    ASSERT_EQ(rs.rows.size(), 3);
    EXPECT_EQ(rs.value(0, "KHLX").toString(), "101");
    EXPECT_EQ(rs.value(0, "DHHM").toString(), "桶装水");
    EXPECT_EQ(rs.value(0, "DY").toString(), "东区");
    EXPECT_EQ(rs.value(0, "MC").toString(), "甲");
    // Day 1 adds both kinds, 3 + 2 = 5, and with the 4 on the 31st the row total is 9.
    EXPECT_EQ(rs.value(0, "DAY1").toInt(), 5);
    EXPECT_EQ(rs.value(0, "DAY31").toInt(), 4);
    EXPECT_EQ(rs.value(0, "HJ").toInt(), 9);
    EXPECT_EQ(rs.value(1, "KHLX").toString(), "102");
    EXPECT_EQ(rs.value(1, "MC").toString(), "") << "name only on the customer's first row";
    EXPECT_EQ(rs.value(1, "GLHH").toString(), "C1");
    // The row for 102 is still written, but its 7 pieces are left out.
    EXPECT_EQ(rs.value(1, "HJ").toInt(), 0) << "not a barrelled-water product";
    // Unlike in the reports above, a party without a customer row is kept here, with a blank code.
    EXPECT_EQ(rs.value(2, "GLHH").toString(), "") << "no customer row";
    EXPECT_EQ(rs.value(2, "DAY5").toInt(), 1);

    // This mode joins a customer's products into one row with a blank product code; the total
    // stays 9, as 102 adds nothing.
    ASSERT_EQ(t.run("bb_khxsrmxhz", "20240301", "20240331", "汇总"), "Y");
    rs = t.rows("SELECT * FROM BB_KHXSRMXHZ WHERE HH = 1");
    ASSERT_EQ(rs.rows.size(), 1);
    EXPECT_EQ(rs.value(0, "KHLX").toString(), "");
    EXPECT_EQ(rs.value(0, "HJ").toInt(), 9);

    const QString r = t.run("bb_khxsrmxhz", "20240301", "20240401");
    EXPECT_TRUE(r.contains("同一个月")) << r.toStdString();
    // One summary row each for customers 1 and 2: the summary replaced the three detail rows, and
    // the refused period across two months left it in place.
    EXPECT_EQ(t.count("BB_KHXSRMXHZ"), 2);
}

// Runs every Customers test once per engine, so sums, rounding and trimming have to agree on all
// of them.
INSTANTIATE_TEST_SUITE_P(Engines, Customers, ::testing::ValuesIn(engines()), engineParamName);

}  // namespace
}  // namespace qrn::test
