// The master-data rules that need no server: goods searches, the default rights set and its
// statements, and when a lent machine's filter change is due.
#include <gtest/gtest.h>

#include "masterdata.h"

using namespace qrn::client;

// One map serves all the calls, so each check on "v" also shows that a call replaces the earlier
// binding. Code and name match as a prefix ("纯%"), the class matches inside ("%原材料%").
TEST(MasterData, GoodsSearchesBindTheTypedText) {
    QVariantMap p;
    EXPECT_EQ(goodsSearchSql(GoodsSearch::ByCode, "  ", &p), "SELECT * FROM QRNWZZDMODEL ORDER BY SPCODE");
    EXPECT_TRUE(p.isEmpty());
    // The quote arrives as bound data: the text is trimmed, gets its trailing % and never enters
    // the statement.
    EXPECT_EQ(goodsSearchSql(GoodsSearch::ByCode, " 1' OR 1=1 ", &p),
              "SELECT * FROM QRNWZZDMODEL WHERE SPCODE LIKE :v ORDER BY SPCODE");
    EXPECT_EQ(p.value("v").toString(), "1' OR 1=1%");
    goodsSearchSql(GoodsSearch::ByClass, "原材料", &p);
    EXPECT_EQ(p.value("v").toString(), "%原材料%");
    goodsSearchSql(GoodsSearch::ByName, "纯", &p);
    EXPECT_EQ(p.value("v").toString(), "纯%");
    EXPECT_EQ(goodsClassBox(false), QStringList({"产成品", "其它类", "费用类"}));
    EXPECT_EQ(goodsClassBox(true).size(), 12);
    EXPECT_EQ(goodsClassPickList(true).size(), 9);
    EXPECT_FALSE(goodsClassPickList(true).contains("------"));
}

TEST(MasterData, UnitFollowsTheCode) {
    EXPECT_EQ(unitOfCode("1001"), "桶");
    EXPECT_EQ(unitOfCode("2001"), "箱");
    EXPECT_EQ(unitOfCode("3001"), "台");
    EXPECT_EQ(unitOfCode("9001"), "");
}

TEST(MasterData, StaffSearchesOverEveryUnit) {
    QVariantMap p;
    EXPECT_EQ(staffSearchSql("SM", " 王 ", &p),
              "SELECT * FROM YGZL WHERE LB = 0 AND DM <> 'EDITOR' AND DM <> 'ADMIN' AND SM LIKE :v");
    EXPECT_EQ(p.value("v").toString(), "%王%");
    staffSearchSql("DM", " 01 ", &p);
    EXPECT_EQ(p.value("v").toString(), "01%");
    EXPECT_TRUE(staffSearchSql("DH", "02", &p).endsWith("DH = :v"));
    // A field without a search gives an empty statement; the streamed name tells which field
    // failed.
    for (const char* none : {"CSRQ", "SFZ", "GLFW", "BZ", "MM"}) EXPECT_EQ(staffSearchSql(none, "x", &p), "") << none;
}

TEST(MasterData, DefaultRightsSet) {
    const auto& rows = defaultusermenu();
    int grants = 0;
    // A dbgname of "0" marks a menu grant, other rows name a grid column. The index checks below
    // rely on all grants coming first: rows[grants - 1] is the last grant and rows[grants] the
    // first column row.
    for (const auto& r : rows) grants += r.dbgname == "0" ? 1 : 0;
    EXPECT_EQ(grants, 202);
    EXPECT_EQ(rows.size() - grants, 71);
    EXPECT_EQ(rows.front().menuid, "xszlxddj");
    EXPECT_EQ(rows[grants - 1].menuid, "qrnmain_zw3");
    EXPECT_EQ(rows[grants].dbgcolname, "HPSL1");
    EXPECT_EQ(rows.back().menuid, "kccx");
    EXPECT_EQ(rows.back().dbgcolname, "QCS_SPS");
    EXPECT_EQ(rows.back().dbgcol, 4);

    // Values are trimmed and quoted, a quote inside doubled; the column number stays a number.
    EXPECT_EQ(usermenuInsertSql(77, " 0101 ", "O'Neil", "01", {"yhzlcx", "DBG_Yhzl", 15, "YDSL"}),
              "INSERT INTO USERMENU (XH, CODE, NAME, DH, MENUID, DBGNAME, DBGCOL, DBGCOLNAME) VALUES "
              "(77,'0101','O''Neil','01','yhzlcx','DBG_Yhzl',15,'YDSL')");
}

TEST(MasterData, FilterChangeDue) {
    const QDate today(2024, 3, 31);
    struct Case {
        QVariant hxdate, hxpd;
        bool due;
    };
    // The change is due only once more than hxpd days have passed. From 29 February to 31 March is
    // 31 days, over 30, so due; from 1 March it is exactly 30, so not yet. A period of 0 or 1 is
    // not due even after 90 days. A missing date counts as due when there is a real period.
    const Case cases[] = {
        {QDate(2024, 1, 1), 1, false},  {QDate(2024, 1, 1), 0, false},
        {QDate(2024, 2, 29), 30, true}, {QDate(2024, 3, 1), 30, false},
        {QVariant(), 30, true},         {QVariant(), QVariant(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(filterdue(c.hxdate, c.hxpd, today), c.due) << c.hxdate.toString().toStdString() << " "
                                                            << c.hxpd.toString().toStdString();
}
