// Documents against a running system: a sale priced by brackets and commissions, the
// duplicate-order refusal, a document saved, posted, listed and cancelled, day locks, and the
// list's actions on exactly the rows it shows.
#include <gtest/gtest.h>

#include "customerrun.h"
#include "dataaccess.h"
#include "definevar.h"
#include "documentactions.h"
#include "postingactions.h"
#include "pricerule.h"
#include "sessionlists.h"
#include "settings.h"

using namespace qrn::client;
using namespace qrn::client::test;
using qrn::db::Engine;

namespace {

// Runs pricing, duplicate checks, saving, posting, locking, cancelling, deleting and ticket
// numbering against a started client, once per database engine. A test starts the client, seeds
// rows directly, then opens them into the shared data sets of frmqrndm: CdsQrnldzl holds the
// document being edited, CdsQrnldzlcx the list. The client functions take no document argument, or
// take the list, so the right rows must be open before they are called. Results are read back from
// the database with run.one, and messages from run.ui.m.
class Documents : public ::testing::TestWithParam<Engine> {};

// Holds only unit 01, in XH order, so tests can tell which row a list action meets first. Tests
// open it again after a change to read fresh rows.
const QString kListSql = QStringLiteral("SELECT * FROM QRNLDZL A WHERE A.DH = '01' ORDER BY A.XH");

// Makes one document current in CdsQrnldzl, which savedocument, postdocument and
// duplicateorderallowed then work on. It returns void because gtest's fatal assertions need that;
// a failure here leaves the helper but does not by itself end the calling test.
void openDocument(const QString& djhm) {
    ASSERT_TRUE(Openwithsql(frmqrndm->CdsQrnldzl, "SELECT * FROM QRNLDZL WHERE DJHM = :d ORDER BY SPCODE",
                            {{"d", djhm}}));
}

}  // namespace

TEST_P(Documents, SaleWithBracketPricesAndCommission) {
    QRN_START_CLIENT(sys, run);
    ASSERT_EQ(run.db->exec("INSERT INTO QRNWZZDMODEL (XH, BH, SPCODE, SPNAME, UNIT, JJ, PFJJ, NQTCDC) "
                           "VALUES (1, 1, '1001', '纯净水', '桶', 10, 0, 0.5)"),
              "");
    // The two brackets share the bound 10, so the steps below can show which one owns it.
    for (auto [xh, from, to, price] :
         std::vector<std::tuple<int, int, int, const char*>>{{900091, 1, 10, "8"}, {900092, 10, 100, "7"}})
        ASSERT_EQ(
            run.db->exec("INSERT INTO QRNBZDM (XH, BM, DM, DJ, SSTC, SM) VALUES (?, 'LSDJ', '1001', ?, ?, ?)",
                         {xh, from, to, price}),
            "");
    ASSERT_EQ(run.db->exec("INSERT INTO QRNYHZL (XH, HH, DH, MC, SSTC) VALUES (7, 7, '01', '张三', 0.3)"),
              "");
    // Loaded after the inserts, so that the new product and brackets are there to be read.
    loadbzdm();
    loadwzzd();
    run.addRow(500, 7, "D1", "销售", 0, QDate::currentDate());
    openDocument("D1");
    // Fills pstr_yhzl from customer 7, whose rate of 0.3 is the one the commissions below use, not
    // the 0.5 on the product row.
    getyhdj("01", "7", "add");
    EXPECT_DOUBLE_EQ(pstr_yhzl.SSTC, 0.3);
    ClientDataSet& products = frmqrndm->cds_wzzdss;
    ClientDataSet& types = frmqrndm->cds_jylx;
    // calcprice is handed both data sets, so they must already stand on product 1001 and on the
    // sale type.
    ASSERT_TRUE(products.locate("SPCODE", {"1001"}));
    ASSERT_TRUE(types.locate("SM", {"销售"})) << "seeded transaction types";
    ClientDataSet& d = frmqrndm->CdsQrnldzl;
    struct Step {
        double sl;
        const char* reason;
        double dj, je, tc;
    };
    // The lower bound counts and the upper does not: 9 costs 8, 10 costs 7, and 100 lies outside
    // both brackets and falls back to the product's 10. The reason matters too: with spcodecloseup
    // the same quantity of 10 takes the product's price, not the bracket's. TC is quantity times
    // 0.3, so 9 gives 2.7.
    for (const Step& s : std::vector<Step>{{9, "slexit", 8, 72, 2.7},
                                           {10, "slexit", 7, 70, 3},
                                           {10, "spcodecloseup", 10, 100, 3},
                                           {100, "slexit", 10, 1000, 30}}) {
        d.setValue("SL", s.sl);
        calcprice(s.reason, products, types);
        EXPECT_DOUBLE_EQ(d.value("DJ").toDouble(), s.dj) << s.sl << s.reason;
        EXPECT_DOUBLE_EQ(d.value("JE").toDouble(), s.je) << s.sl << s.reason;
        EXPECT_NEAR(d.value("TC").toDouble(), s.tc, 1e-9) << s.sl << s.reason;
        EXPECT_DOUBLE_EQ(d.value("SSTC").toDouble(), 0.3);
    }
    // Saves what the last step left in the row, 100 at 10, hence 1000.
    ASSERT_TRUE(savecds(d));
    EXPECT_DOUBLE_EQ(run.one("SELECT JE FROM QRNLDZL WHERE XH = 500").toDouble(), 1000);
}

TEST_P(Documents, DuplicateOrderRefused) {
    QRN_START_CLIENT(sys, run);
    const QDate today = QDate::currentDate();
    // Customer 7 has two documents today, D1 and D2, and D2 has two lines. Customer 8 has D3
    // alone.
    run.addRow(501, 7, "D1", "销售", 10, today);
    run.addRow(502, 7, "D2", "销售", 10, today);
    run.addRow(503, 7, "D2", "销售", 10, today);
    run.addRow(504, 8, "D3", "销售", 10, today);
    openDocument("D2");
    setSetting("允许重复下单提示", "1");
    EXPECT_TRUE(duplicateorderallowed(today));
    setSetting("允许重复下单提示", "0");
    EXPECT_FALSE(duplicateorderallowed(today));
    // Compared before the save and post attempts, as an exact list: the refusal gave one message
    // and the allowed call before it gave none.
    ASSERT_EQ(run.ui.m.texts(), QStringList{today.toString("MM/dd/yyyy") + "已下单,不允许重复下单"});
    EXPECT_FALSE(savedocument(today)) << "save refuses it too";
    EXPECT_EQ(postdocument(today), PostOutcome::NotPosted);
    EXPECT_TRUE(duplicateorderallowed(today.addDays(1))) << "another day";
    openDocument("D3");
    EXPECT_TRUE(duplicateorderallowed(today)) << "the lines of one document never count";
    EXPECT_EQ(countsameday("7", "D2", "J", today), 0) << "only class X";
}

TEST_P(Documents, SavedPostedListedCancelled) {
    QRN_START_CLIENT(sys, run);
    const QDate day = QDate::currentDate().addDays(-2);
    run.addRow(510, 7, "D1", "销售", 20, day);
    openDocument("D1");
    ClientDataSet& d = frmqrndm->CdsQrnldzl;
    // Changed only in the data set; the query after savedocument shows that it reached the table.
    d.setValue("DZ", "新地址");
    ASSERT_TRUE(savedocument(day));
    EXPECT_EQ(run.one("SELECT DZ FROM QRNLDZL WHERE XH = 510").toString(), "新地址");
    ASSERT_EQ(postdocument(day), PostOutcome::Posted) << run.ui.m.texts().join("|").toStdString();
    EXPECT_EQ(run.one("SELECT RZBZ FROM QRNLDZL WHERE XH = 510").toInt(), 3);

    ClientDataSet& list = frmqrndm->CdsQrnldzlcx;
    ASSERT_TRUE(Openwithsql(list, kListSql));
    ASSERT_EQ(list.recordCount(), 1);
    // The row now has RZBZ 3, so deletion is refused until cancelcurrent brings it back to 0.
    EXPECT_FALSE(deletecurrent(list));
    EXPECT_EQ(run.ui.m.texts().last(), "已入帐的单据不能删除! ");
    ASSERT_TRUE(cancelcurrent(list));
    EXPECT_EQ(run.one("SELECT RZBZ FROM QRNLDZL WHERE XH = 510").toInt(), 0);
    ASSERT_TRUE(Openwithsql(list, kListSql));
    // Cleared so that the exact comparison below sees only the message of the second cancel.
    run.ui.m.shown.clear();
    EXPECT_FALSE(cancelcurrent(list));
    EXPECT_EQ(run.ui.m.texts(), QStringList{"未入帐的单据不能取消! "});
}

TEST_P(Documents, LockedDayRefusesPosting) {
    QRN_START_CLIENT(sys, run);
    const QDate day = QDate::currentDate().addDays(-3);
    // One row already posted (RZBZ 3) and one still open on the same day; the lock is checked on
    // the first, the refused posting on the second.
    run.addRow(520, 7, "D1", "销售", 20, day, 3);
    run.addRow(521, 7, "D2", "销售", 20, day);
    ASSERT_TRUE(lockunit("01", day, day, true, false));
    EXPECT_EQ(run.ui.m.texts().last(), "加锁成功! ");
    EXPECT_EQ(run.one("SELECT LOCKED FROM QRNLDZL WHERE XH = 520").toInt(), 1);
    openDocument("D2");
    // The outcome is Posted although row 521 stays at RZBZ 0, so the return value alone does not
    // prove a posting; the column has to be read.
    EXPECT_EQ(postdocument(day), PostOutcome::Posted);
    EXPECT_EQ(run.one("SELECT RZBZ FROM QRNLDZL WHERE XH = 521").toInt(), 0)
        << "the server refuses a locked day";
    ASSERT_TRUE(lockunit("01", day, day, false, true));
    EXPECT_EQ(run.ui.m.texts().last(), "01解锁成功! ");
}

TEST_P(Documents, PostAllTouchesOnlyTheListedRows) {
    QRN_START_CLIENT(sys, run);
    const QDate day = QDate::currentDate().addDays(-1);
    // Each of the other rows is left out for a different reason: 532 is older than the query's
    // date, 531 is hidden by the filter on HH, and 533 is listed but belongs to unit 02.
    run.addRow(530, 7, "D1", "销售", 20, day);
    run.addRow(531, 8, "D2", "销售", 20, day.addDays(-1));
    run.addRow(532, 7, "D3", "销售", 20, day.addDays(-4));
    run.addRow(533, 7, "D4", "销售", 20, day, 0, "管理员", "02");
    ClientDataSet& list = frmqrndm->CdsQrnldzlcx;
    ASSERT_TRUE(Openwithsql(list, "SELECT * FROM QRNLDZL A WHERE A.JYDATA >= :d ORDER BY A.XH",
                            {{"d", day.addDays(-2)}}));
    ASSERT_TRUE(list.setFilter("HH = 7"));
    list.setFiltered(true);
    list.first();
    QDate earliest;
    EXPECT_EQ(listedrowswhere(list, "01", 0, &earliest), "A.XH IN (530)")
        << "neither hidden rows nor other units";
    // Hidden row 531 is one day older, so a scan that ignored the filter would give day minus 1.
    EXPECT_EQ(earliest, day);
    ASSERT_TRUE(postlisted(list));
    // Counts over the whole table, so a posting of 531, 532 or 533 would show here.
    EXPECT_EQ(run.one("SELECT COUNT(*) FROM QRNLDZL WHERE RZBZ = 3").toInt(), 1);
    EXPECT_EQ(run.one("SELECT RZBZ FROM QRNLDZL WHERE XH = 530").toInt(), 3);
}

TEST_P(Documents, DeleteAllStopsAtAPostedRow) {
    QRN_START_CLIENT(sys, run);
    const QDate day = QDate::currentDate();
    run.addRow(540, 7, "D1", "销售", 20, day);
    run.addRow(541, 7, "D1", "销售", 20, day, 0, "别人");
    run.addRow(542, 7, "D2", "销售", 20, day);
    run.addRow(543, 7, "D3", "销售", 20, day, 3);
    run.addRow(544, 7, "D4", "销售", 20, day);
    pstr_user.DM = "Z01";  // an ordinary operator named 管理员
    pstr_user.QQ = "";
    ClientDataSet& list = frmqrndm->CdsQrnldzlcx;
    ASSERT_TRUE(Openwithsql(list, kListSql));
    run.ui.m.answers = {true};
    // Walks the rows by XH: 540 is deleted, 541 belongs to someone else and is skipped with a
    // message, 542 is deleted, and posted row 543 ends the run, so 544 is not reached. That makes
    // 2.
    EXPECT_EQ(deletelistedall(list, false), 2);
    EXPECT_EQ(run.ui.m.texts(),
              QStringList({"不是你下的单,你不能删除,请联系管理员! ", "已入帐的单据不能删除! "}));
    EXPECT_EQ(run.one("SELECT COUNT(*) FROM QRNLDZL").toInt(), 3);
    EXPECT_EQ(run.one("SELECT COUNT(*) FROM QRNLDZL WHERE XH IN (541, 543, 544)").toInt(), 3);
}

TEST_P(Documents, DeletingAPostedRowUndoesItsPostingFirst) {
    QRN_START_CLIENT(sys, run);
    const QDate day = QDate::currentDate().addDays(-1);
    run.addRow(550, 7, "D1", "销售", 20, day);
    run.addRow(551, 7, "D1", "押桶", 30, day);
    // Posts both lines of D1 through the client, so 550 and 551 start out posted together.
    openDocument("D1");
    ASSERT_EQ(postdocument(day), PostOutcome::Posted);
    ClientDataSet& list = frmqrndm->CdsQrnldzlcx;
    ASSERT_TRUE(Openwithsql(list, kListSql));
    run.ui.m.answers = {true};
    // The list is sorted by XH and stands on 550, so that line goes while 551 of the same document
    // must keep its RZBZ of 3.
    ASSERT_TRUE(deletelistedrow(list, true));
    EXPECT_EQ(run.one("SELECT COUNT(*) FROM QRNLDZL WHERE XH = 550").toInt(), 0);
    EXPECT_EQ(run.one("SELECT RZBZ FROM QRNLDZL WHERE XH = 551").toInt(), 3) << "the other line stays posted";
}

TEST_P(Documents, TicketNumbersFollowTheHighestAsANumber) {
    QRN_START_CLIENT(sys, run);
    // As text "99" sorts after "100", and the next number would come out as 100, already in use.
    // As numbers the highest for 1001 is 100, so three tickets run from 101 to 103; the 500
    // belongs to another product and does not count.
    for (auto [xh, sphm, sp] : std::vector<std::tuple<int, const char*, const char*>>{
             {1, "99", "1001"}, {2, "100", "1001"}, {3, "500", "1002"}})
        ASSERT_EQ(run.db->exec("INSERT INTO QRNSP (XH, SPHM, SPCODE) VALUES (?, ?, ?)", {xh, sphm, sp}), "");
    const TicketRange r = proposetickets("1001", 3);
    EXPECT_EQ(r.from, 101);
    EXPECT_EQ(r.to, 103);
    EXPECT_EQ(proposetickets("1003", 2).from, 1) << "no tickets yet";
}

INSTANTIATE_TEST_SUITE_P(Engines, Documents, ::testing::ValuesIn(qrn::test::engines()),
                         qrn::test::engineParamName);
