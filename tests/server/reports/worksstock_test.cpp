// Works stock reports: goods received by counterpart, daily in/out sheets, the filling workshop
// with openings from the previous report, and the empty-barrel distribution.
#include <gtest/gtest.h>

#include "reportdb.h"

namespace qrn::test {
namespace {

class WorksStock : public ::testing::TestWithParam<db::Engine> {};

// The reports run from 1 to 3 March. kMar5 lies outside and is for lines that must not count.
const QDate kMar1(2024, 3, 1), kMar2(2024, 3, 2), kMar3(2024, 3, 3), kMar5(2024, 3, 5);
const char* const kFrom = "20240301";
const char* const kTo = "20240303";
// The first and last day joined, as the reports store their period in DATABB. It has to change
// together with kFrom and kTo.
const QString kKey = QStringLiteral("2024030120240303");
const char* const kWorks = "@1";

// 101: barrels of slot 1, barrelled water of slot 2, workshop slot 1; 102: barrels of slot 25,
// bottled water of slot 1, workshop slot 25.
void products(ReportDb& t) {
    t.goods("101", "桶装水", 5, {{"BBCOL13", 1}, {"BBCOL9", 2}, {"BBCOL11", 0}, {"BBCOL12", 1}});
    t.goods("102", "瓶装水", 1, {{"BBCOL13", 25}, {"BBCOL9", 0}, {"BBCOL11", 1}, {"BBCOL12", 25}});
    t.goods("201", "配件", 1, {{"BBCOL13", 2}});
}

// Reads a NULL as 0, so it cannot tell the two apart. Where the difference matters, the test
// checks isNull itself.
void expectInts(const db::ResultSet& rs, int row, std::initializer_list<std::pair<const char*, int>> cols) {
    for (const auto& [c, v] : cols) EXPECT_EQ(rs.value(row, c).toInt(), v) << c << " of row " << row;
}

// Lines of the unit itself and transfers sent to it by another unit end up in one row per
// counterpart and product. Three lines of 9 each break one condition (posted, product, period), so
// J_GRS must be exactly the 10 of the first purchase.
TEST_P(WorksStock, GoodsReceivedByCounterpart) {
    QRN_OPEN_REPORT_DB(t);
    products(t);
    // The defaults describe a line that counts: inside the period and posted, with RZBZ 3. A test
    // line then names only what makes it different.
    auto in = [&](const char* jylx, const char* spcode, double sl, double hh, QDate day = kMar1,
                  double rzbz = 3) {
        return t.line({.jylx = jylx,
                       .day = day,
                       .spcode = spcode,
                       .sl = sl,
                       .hh = hh,
                       .djlx = "J",
                       .rzbz = rzbz,
                       .dh = kWorks,
                       .mc = "甲"});
    };
    const double bought = in("购入", "101", 10, 5);
    t.exec("UPDATE QRNLDZL SET HTS = 1, SL1 = 1, GLHH = 'G5', DZ = '东路' WHERE XH = ?", {bought});
    in("调入", "101", 3, 5);
    in("押桶", "101", 3, 5, kMar2);
    in("退桶", "101", 1, 5, kMar2);
    in("新桶", "101", 5, 5, kMar3);
    in("回桶", "101", 2, 5, kMar3);
    in("赠送", "102", 2, 7);
    in("购入", "101", 9, 6, kMar1, 0);  // unposted
    in("购入", "201", 9, 5);            // not a barrelled product
    in("购入", "101", 9, 5, kMar5);     // outside the period
    // Booked in unit 02 as going out, but DRDH names the works as receiver, so it belongs in this
    // report. It also brings a second name for customer 5: 乙 (U+4E59) sorts below 甲 (U+7532) by
    // code point, so 甲 stays.
    const double transfer =
        t.line({.jylx = "调出", .day = kMar2, .spcode = "101", .sl = 4, .hh = 5, .dh = "02", .mc = "乙"});
    t.exec("UPDATE QRNLDZL SET DRDH = ?, HTS = 1 WHERE XH = ?", {kWorks, transfer});
    // The same kind of transfer, but to unit 03. Customer 8 must not get a row, which keeps the
    // count at two.
    const double elsewhere =
        t.line({.jylx = "调出", .day = kMar2, .spcode = "101", .sl = 4, .hh = 8, .dh = "02"});
    t.exec("UPDATE QRNLDZL SET DRDH = '03' WHERE XH = ?", {elsewhere});

    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(t.run("bb_yhssk", kFrom, kTo, "", kWorks), "Y");
        const db::ResultSet rs =
            t.rows("SELECT * FROM BB_YHSSK WHERE DATABB = ? AND DH = ? ORDER BY HH, SPCODE", {kKey, kWorks});
        ASSERT_EQ(rs.rows.size(), 2);
        EXPECT_EQ(rs.value(0, "HH").toInt(), 5);
        EXPECT_EQ(rs.value(0, "MC").toString(), "甲") << "the greatest name over both kinds of lines";
        EXPECT_EQ(rs.value(0, "GLHH").toString(), "G5");
        EXPECT_EQ(rs.value(0, "DZ").toString(), "东路");
        EXPECT_EQ(rs.value(0, "SPNAME").toString(), "");
        expectInts(rs, 0, {{"J_GRS", 10}, {"J_DRS", 4}, {"J_TTS", 5}, {"J_YTS", 2}, {"J_GTS", 5}});
        EXPECT_TRUE(rs.value(0, "J_ZSS").isNull());
        EXPECT_EQ(rs.value(1, "HH").toInt(), 7);
        expectInts(rs, 1, {{"J_ZSS", 2}, {"J_TTS", 0}, {"J_YTS", 0}});
        // Figures without any line are NULL here and not 0, while J_TTS and J_YTS above are 0.
        // Reading them with toInt would hide that.
        for (const char* c : {"J_GRS", "J_DRS", "J_BSS", "J_GTS"}) EXPECT_TRUE(rs.value(1, c).isNull()) << c;
    }
}

// Four reports split the same lines by DJLX and by the slot column of the product. They share the
// table BBGC_JXCQKB and are told apart by BBDM, so every query has to name the code.
TEST_P(WorksStock, DailyInAndOutOfFourStockKinds) {
    QRN_OPEN_REPORT_DB(t);
    products(t);
    auto line = [&](const char* djlx, const char* jylx, const char* spcode, double sl, QDate day,
                    double je = 0) {
        // RZBZ is 0 on purpose for the checks: unlike the goods received, these sheets count
        // unposted lines. SS and TC are derived from the amount, so 60 gives 30 and 6.
        t.line({.jylx = jylx,
                .day = day,
                .spcode = spcode,
                .sl = sl,
                .je = je,
                .ss = je / 2,
                .tc = je / 10,
                .djlx = djlx,
                .rzbz = 0,
                .dh = kWorks});
    };
    line("X", "回桶", "101", 4, kMar1);
    line("B", "出仓", "101", 6, kMar1, 60);
    // Product 102 has barrel slot 25, which the barrel sheet leaves out even of its totals: CC is
    // 6 and JE is 60, not 15 and 150. The bottled water sheet has it in slot 1 and shows the 9 and
    // the 90.
    line("B", "出仓", "102", 9, kMar1, 90);
    line("D", "烂桶", "101", 2, kMar1);
    line("D", "报废", "101", 1, kMar1);
    line("B", "进仓", "101", 8, kMar1);
    line("D", "调入", "101", 3, kMar2);
    line("D", "回桶", "201", 1, kMar2);
    line("D", "调出", "101", 2, kMar2);
    line("X", "回桶", "101", 1, kMar2);
    line("X", "回桶", "101", 7, kMar5);
    t.line({.jylx = "回桶", .day = kMar1, .spcode = "101", .sl = 50, .dh = "02"});

    struct Case {
        const char* code;
        const char* day;
        std::initializer_list<std::pair<const char*, int>> cols;
    };
    // QM is in minus out for that day alone and is not carried on: 4 - 6 = -2 on 1 March, then 1 -
    // 0 = 1 on 2 March. 烂桶 and 报废 have their own group, BFJC 2 less BFCC 1 giving BFQM 1. A day
    // without lines still has a row of zeros.
    const Case cases[] = {
        {"bbgc_ktjxcqkb",
         "20240301",
         {{"JC1", 4},
          {"CC1", 6},
          {"QM1", -2},
          {"JC", 4},
          {"CC", 6},
          {"QM", -2},
          {"JE", 60},
          {"SS", 30},
          {"TC", 6},
          {"BFJC", 2},
          {"BFCC", 1},
          {"BFQM", 1}}},
        {"bbgc_ktjxcqkb", "20240302", {{"JC1", 1}, {"CC1", 0}, {"QM1", 1}, {"BFJC", 0}}},
        {"bbgc_ktjxcqkb", "20240303", {{"JC", 0}, {"JE", 0}, {"SS", 0}, {"TC", 0}}},
        {"bbgc_xtjxcqkb", "20240301", {{"JC1", 0}, {"CC1", 0}, {"BFJC", 0}}},
        {"bbgc_xtjxcqkb", "20240302", {{"JC1", 3}, {"JC2", 1}, {"CC1", 2}, {"QM1", 1}, {"QM", 2}}},
        {"bbgc_tzsjxcqkb",
         "20240301",
         {{"JC2", 8}, {"CC2", 6}, {"QM2", 2}, {"JC1", 0}, {"CC1", 0}, {"JE", 60}}},
        {"bbgc_zzsjxcqkb", "20240301", {{"JC2", 0}, {"CC1", 9}, {"QM1", -9}, {"JE", 90}}},
    };
    // All four run before any is repeated, so a rerun that cleared the period without looking at
    // BBDM would delete the rows of the others.
    for (int run = 0; run < 2; ++run)
        for (const char* code : {"bbgc_ktjxcqkb", "bbgc_xtjxcqkb", "bbgc_tzsjxcqkb", "bbgc_zzsjxcqkb"})
            ASSERT_EQ(t.run(code, kFrom, kTo, "", kWorks), "Y") << code;
    for (const char* code : {"bbgc_ktjxcqkb", "bbgc_xtjxcqkb", "bbgc_tzsjxcqkb", "bbgc_zzsjxcqkb"})
        EXPECT_EQ(t.count("BBGC_JXCQKB", "DATABB = ? AND DH = ? AND BBDM = ?", {kKey, kWorks, code}), 3)
            << code;
    for (const Case& c : cases) {
        const db::ResultSet rs = t.rows(
            "SELECT * FROM BBGC_JXCQKB WHERE DATABB = ? AND DH = ? AND BBDM = ?"
            " AND JYDATA = ?",
            {kKey, kWorks, c.code, c.day});
        ASSERT_EQ(rs.rows.size(), 1) << c.code << " " << c.day;
        for (const auto& [col, v] : c.cols)
            EXPECT_EQ(rs.value(0, col).toInt(), v) << c.code << " " << c.day << " " << col;
    }
}

// The opening QC is the closing KC of an earlier report, not a sum over old lines, so the order of
// the runs below matters. KC is QC + JC - CC.
TEST_P(WorksStock, WorkshopCarriesTheOpeningsOfThePreviousReport) {
    QRN_OPEN_REPORT_DB(t);
    products(t);
    t.customer(11, "W1", {{"KHLX", "专用客户"}, {"MC", "车间一 "}}, kWorks);
    t.customer(12, "W2", {{"KHLX", "本厂"}, {"MC", "车间二"}}, kWorks);
    t.customer(13, "W3", {{"KHLX", "家庭"}}, kWorks);
    auto line = [&](const char* djlx, const char* jylx, const char* spcode, double sl, double hh, QDate day) {
        t.line({.jylx = jylx, .day = day, .spcode = spcode, .sl = sl, .hh = hh, .djlx = djlx, .dh = kWorks});
    };
    line("D", "调出", "101", 4, 11, QDate(2024, 2, 10));
    line("D", "调出", "101", 10, 11, kMar1);
    line("B", "进仓", "101", 7, 11, kMar2);
    line("D", "调出", "102", 5, 11, kMar2);  // slot 25: no column
    // Customer 13 is of type 家庭 and no workshop customer, so this line must not bring a row.
    line("D", "调出", "101", 3, 13, kMar2);

    // Closes at 4. The next run covers the same line of 10 February but ends later, so it takes
    // these 4 as its opening and adds the line again: 4 + 4 = 8. Overlapping periods are not
    // detected.
    ASSERT_EQ(t.run("bbgc_cjrbb", "20240201", "20240215", "", kWorks), "Y");
    ASSERT_EQ(t.run("bbgc_cjrbb", "20240201", "20240228", "", kWorks), "Y");
    const QString sql = QStringLiteral("SELECT * FROM BBGC_CJRBB WHERE DATABB = ? AND DH = ? ORDER BY HH");
    const db::ResultSet feb = t.rows(sql, {"2024020120240228", kWorks});
    ASSERT_EQ(feb.rows.size(), 2);
    expectInts(feb, 0, {{"QC_SL1", 4}, {"JC_SL1", 4}, {"KC_SL1", 8}});
    // The March report opens with the 8 of the report ending on 28 February, although 29 February
    // lies between them, and closes at 8 + 10 - 7 = 11. On the second run it must not take its own
    // 11 as the opening.
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(t.run("bbgc_cjrbb", kFrom, kTo, "", kWorks), "Y");
        const db::ResultSet rs = t.rows(sql, {kKey, kWorks});
        ASSERT_EQ(rs.rows.size(), 2) << "workshop customers only";
        EXPECT_EQ(rs.value(0, "DZ").toString(), "车间一 ") << "names are copied as read";
        EXPECT_EQ(rs.value(0, "KHLX").toString(), "专用客户");
        expectInts(rs, 0,
                   {{"QC_SL1", 8},
                    {"JC_SL1", 10},
                    {"CC_SL1", 7},
                    {"KC_SL1", 11},
                    {"QC_HJ", 8},
                    {"JC_HJ", 10},
                    {"CC_HJ", 7},
                    {"KC_HJ", 11}});
        expectInts(rs, 1, {{"QC_SL1", 0}, {"KC_HJ", 0}});
    }
}

// Combines the stock entered for a day in QRNWZZDDATA with the lines of that day, one row per day.
// The 99 of unit 02 and the 9 with DJLX X must not appear in any figure.
TEST_P(WorksStock, EmptyBarrelDistribution) {
    QRN_OPEN_REPORT_DB(t);
    products(t);
    t.insert("QRNWZZDDATA", {{"XH", 1},
                             {"PCDATA", "20240301"},
                             {"DH", kWorks},
                             {"SPCODE", "101"},
                             {"DQKC", 10},
                             {"DQKC_KTS", 3}});
    t.insert(
        "QRNWZZDDATA",
        {{"XH", 2}, {"PCDATA", "20240301"}, {"DH", kWorks}, {"SPCODE", "102"}, {"DQKC", 5}, {"DQKC_KTS", 2}});
    t.insert("QRNWZZDDATA",
             {{"XH", 3}, {"PCDATA", "20240301"}, {"DH", "02"}, {"SPCODE", "101"}, {"DQKC", 99}});
    auto line = [&](const char* djlx, const char* jylx, double sl, QDate day) {
        t.line({.jylx = jylx, .day = day, .spcode = "101", .sl = sl, .djlx = djlx, .rzbz = 0, .dh = kWorks});
    };
    line("D", "回桶", 4, kMar1);
    line("D", "调出", 3, kMar1);
    line("D", "报废", 1, kMar1);
    line("B", "进仓", 6, kMar1);
    line("B", "出仓", 2, kMar1);
    line("B", "补水", 1, kMar1);
    line("X", "回桶", 9, kMar1);
    line("D", "回桶", 1.5, kMar2);
    line("D", "调出", 0.5, kMar2);
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(t.run("bbgc_ktfbqkb", kFrom, kTo, "", kWorks), "Y");
        const db::ResultSet rs =
            t.rows("SELECT * FROM BBGC_KTFBQKB WHERE DATABB = ? AND DH = ? ORDER BY JYDATA", {kKey, kWorks});
        ASSERT_EQ(rs.rows.size(), 3);
        expectInts(rs, 0, {{"CJ", -2}, {"KTC", 5}, {"CPC", 18}, {"KHJ", 0}, {"QT", 0}, {"BRJC", 0}});
        // Each figure is a whole number first: 1.5 returned gives 2, 0.5 issued gives 0.
        expectInts(rs, 1, {{"CJ", 0}, {"KTC", 2}, {"CPC", 0}});
        EXPECT_EQ(rs.value(2, "JYDATA").toString(), "20240303");
        expectInts(rs, 2, {{"CJ", 0}, {"KTC", 0}, {"CPC", 0}});
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, WorksStock, ::testing::ValuesIn(engines()), engineParamName);

}  // namespace
}  // namespace qrn::test
