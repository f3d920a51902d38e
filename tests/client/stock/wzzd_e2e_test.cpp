// The station day-book form against a running system on both engines: the range summary's
// openings, movements and closings; the initial stock entry with its initial day, saving and
// deleting rows; the daily view's lock, print and the deletion of a day.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "definevar.h"
#include "qrndm.h"
#include "qrngrid.h"
#include "reportclient.h"
#include "reportperiod.h"
#include "serverfixture.h"
#include "wzzd.h"

using namespace qrn::client;
using namespace qrn::client::test;
using qrn::db::Engine;
using qrn::test::ServerFixture;

namespace {

// The fixture is empty; the parameter is the engine. Each test starts its own server and puts its
// rows straight into the database before the client logs in, then drives the form and checks both
// the client's data set and the stored rows.
class WzzdE2E : public ::testing::TestWithParam<Engine> {};

// A day-book row of unit 01 with some figures ("QCS=10,J_GRS=5").
void dayrow(qrn::db::Database& db, double xh, const QString& day, const QString& sp, const QString& figures) {
    // cols and vals run in parallel: nine fixed entries each, then one more for each figure. An
    // entry added to one list needs its partner at the same place in the other.
    QStringList cols{"XH", "DH", "PCDATA", "SPCODE", "SPNAME", "UNIT", "LB", "INITBZ", "LOCKED"};
    QVariantList vals{xh, "01", day, sp, "水" + sp, "桶", "产成品", 0, 0};
    for (const QString& f : figures.split(',', Qt::SkipEmptyParts)) {
        // "QCS=10" splits at the equals sign into column QCS and the whole number 10. Column names
        // go into the statement as text, while the values are bound.
        cols << f.section('=', 0, 0);
        vals << f.section('=', 1).toInt();
    }
    // One placeholder for each column: "QCS=7,X_LSS=1,DQKC=6" gives 9 + 3 = 12. Figures not named
    // are left out of the insert, so they take the table's own default.
    QStringList marks;
    for (int i = 0; i < cols.size(); ++i) marks << "?";
    ASSERT_EQ(
        db.exec("INSERT INTO QRNWZZDDATA (" + cols.join(", ") + ") VALUES (" + marks.join(", ") + ")", vals),
        "");
}

// First column of the first row. A failing select and an empty result both give an invalid
// QVariant, which toInt() turns into 0.
QVariant one(qrn::db::Database& db, const QString& sql, const QVariantList& params = {}) {
    qrn::db::ResultSet rs;
    if (!db.select(sql, params, &rs).isEmpty() || rs.rows.isEmpty()) return {};
    return rs.rows[0][0];
}

}  // namespace

TEST_P(WzzdE2E, RangeSummaryTakesOpeningsFromTheFirstDayAndClosingsFromTheLast) {
    QRN_START_SERVER(sys);
    auto db = sys.database();
    ASSERT_TRUE(db);
    // Product 1001 has rows on both days, 1002 on the second only. That separates the first day
    // with rows in the range, 2 March, from the first row of each product.
    dayrow(*db, 9001, "20240302", "1001", "QCS=10,J_GRS=5,X_LSS=3,DQKC=12,QCS_JTS=4,DQKC_JTS=4");
    dayrow(*db, 9002, "20240303", "1001", "QCS=12,J_GRS=2,DQKC=14,QCS_JTS=4,DQKC_JTS=6");
    dayrow(*db, 9003, "20240303", "1002", "QCS=7,X_LSS=1,DQKC=6");
    ClientRun run(sys);
    ASSERT_EQ(loginbz, "Y") << run.ui.m.texts().join("|").toStdString();
    auto f = run.open<Tfrmwzzd>("kccxhz", "进销存日报汇总表");
    // The form is really shown here because the test compares a laid-out width and sends a true
    // mouse click.
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    EXPECT_EQ(f->cb_dyzero->text(), "不等于零");
    EXPECT_GE(f->cb_dyzero->width(), f->cb_dyzero->sizeHint().width()) << "its caption has room on one line";
    f->DTP_kccx_from->setDate(QDate(2024, 3, 1));
    f->DTP_kccx_to->setDate(QDate(2024, 3, 31));
    QTest::mouseClick(f->btnwzzdrefresh, Qt::LeftButton);
    EXPECT_TRUE(run.ui.m.shown.isEmpty()) << run.ui.m.texts().join("|").toStdString();
    EXPECT_EQ(f->DTP_kccx_from->date(), QDate(2024, 3, 1)) << "the typed range stays";
    EXPECT_EQ(f->DTP_kccx_to->date(), QDate(2024, 3, 31));
    ClientDataSet& ds = frmqrndm->CdsQrnwzzd;
    ASSERT_EQ(ds.recordCount(), 2);
    EXPECT_EQ(ds.value(0, "SPCODE").toString(), "1001");
    EXPECT_EQ(ds.value(0, "MAXSPNAME").toString(), "水1001");
    EXPECT_EQ(ds.value(0, "SUMQCS").toInt(), 10);
    // Movements add up over the days: 5 + 2 = 7.
    EXPECT_EQ(ds.value(0, "SUMJ_GRS").toInt(), 7);
    EXPECT_EQ(ds.value(0, "SUMX_LSS").toInt(), 3);
    // The closing is the last day's 14, not the sum 12 + 14; likewise the opening above is the
    // first day's 10, not 22.
    EXPECT_EQ(ds.value(0, "SUMDQKC").toInt(), 14);
    EXPECT_EQ(ds.value(0, "SUMDQKC_JTS").toInt(), 6);
    EXPECT_TRUE(ds.value(1, "SUMQCS").isNull()) << "no row of 1002 on the first day";
    // 1002 has its closing from 3 March, although its opening stays null: its QCS of 7 belongs to
    // the second day and is not taken as the range's opening.
    EXPECT_EQ(ds.value(1, "SUMDQKC").toInt(), 6);
    EXPECT_FALSE(ds.hasChanges()) << "the range's balances are never saved";
    qrn::grid::QrnGrid& g = *f->DBG_kccx;
    // A movement column shows only when it has a total: J_GRS adds up to 7, while no row has a
    // J_DRS.
    EXPECT_TRUE(g.columnVisible("SUMJ_GRS"));
    EXPECT_FALSE(g.columnVisible("SUMJ_DRS"));
    EXPECT_TRUE(g.columnVisible("SUMQCS_JTS"));
    EXPECT_FALSE(g.columnVisible("SUMQCS_SPS")) << "日报水票 is 0 by default";
    // The footer adds the closings of both products, 14 + 6.
    EXPECT_EQ(g.footerText("SUMDQKC"), "20");

    f->btnkccxprintClick();
    ASSERT_EQ(run.prints, 1);
    const QString text = run.pdfText();
    EXPECT_TRUE(text.contains("进销存日报汇总表")) << text.toStdString();
    EXPECT_TRUE(text.contains("统计周期:2024年03月01日至2024年03月31日")) << "the typed range" << text.toStdString();
    EXPECT_TRUE(text.contains("制表人:")) << text.toStdString();

    // The bucket summary reads the same range under its own grid.
    auto k = run.open<Tfrmwzzd>("kccxhzkt", "空桶进出存汇总表");
    // Both forms fill the same CdsQrnwzzd, so ds holds this form's rows after the refresh. With a
    // range of one day, that day is both first and last, and the opening is its own QCS_JTS of 4.
    k->DTP_kccx_from->setDate(QDate(2024, 3, 3));
    k->DTP_kccx_to->setDate(QDate(2024, 3, 3));
    k->btnwzzdrefreshClick();
    ASSERT_EQ(ds.recordCount(), 2);
    EXPECT_EQ(ds.value(0, "SUMQCS_JTS").toInt(), 4);
    EXPECT_TRUE(k->DBG_kccxhzkt->columnVisible("SUMQCS_JTS"));
}

TEST_P(WzzdE2E, InitialEntryInitialDaySaveAndDelete) {
    QRN_START_SERVER(sys);
    auto db = sys.database();
    ASSERT_TRUE(db);
    // The two products are the source of the day's rows: no day-book row is inserted here, yet the
    // refresh below finds two.
    for (const auto& [xh, sp] : {std::pair{8001, "1001"}, std::pair{8002, "1002"}})
        ASSERT_EQ(
            db->exec(
                "INSERT INTO QRNWZZDMODEL (XH, SPCODE, SPNAME, UNIT, LB) VALUES (?, ?, ?, '桶', '产成品')",
                {xh, sp, QString("水") + sp}),
            "");
    // The bucket day book starts with its flag on another day, 20 February, and none on 1 March,
    // so setting the initial day has to move the flag and not merely add one.
    for (const auto& [xh, day, init] : {std::tuple{7001, "20240301", 0}, std::tuple{7002, "20240220", 1}})
        ASSERT_EQ(db->exec("INSERT INTO BBGC_KHKTJCB (XH, HH, DH, PCDATA, INITBZ) VALUES (?, 1, '01', ?, ?)",
                           {xh, day, init}),
                  "");
    ClientRun run(sys);
    ASSERT_EQ(loginbz, "Y") << run.ui.m.texts().join("|").toStdString();
    auto f = run.open<Tfrmwzzd>("pclr", "初始库存录入");
    f->DTP_kccx_from->setDate(QDate(2024, 3, 1));
    f->btnwzzdrefreshClick();
    EXPECT_TRUE(run.ui.m.shown.isEmpty()) << run.ui.m.texts().join("|").toStdString();
    ClientDataSet& ds = frmqrndm->CdsQrnwzzd;
    ASSERT_EQ(ds.recordCount(), 2) << "the initialisation gave the day its rows";
    // Row 7002 is flagged in BBGC_KHKTJCB, yet the label reports no initial day: it goes by the
    // stock day book alone.
    EXPECT_EQ(f->lab_initpcdata->text(), "初始日是:未设初始日");
    EXPECT_EQ(f->btnwzzdmodelinit->text(), "设置本日为初始日");

    // A typed closing balance is saved by Enter in the grid.
    ds.first();
    ds.setValue("DQKC", 50);
    ds.post();
    f->DBG_wzzdKeyPress();
    EXPECT_EQ(
        one(*db, "SELECT DQKC FROM QRNWZZDDATA WHERE DH = '01' AND PCDATA = '20240301' AND SPCODE = '1001'")
            .toInt(),
        50);

    // The day becomes the unit's only initial day in both day books, and back.
    f->btnwzzdmodelinitClick();
    EXPECT_EQ(f->lab_initpcdata->text(), "初始日是:20240301");
    EXPECT_EQ(f->btnwzzdmodelinit->text(), "取消本日初始日");
    // The flag is set on every product row of the day, here two.
    EXPECT_EQ(one(*db, "SELECT COUNT(*) FROM QRNWZZDDATA WHERE INITBZ = 1 AND PCDATA = '20240301'").toInt(),
              2);
    EXPECT_EQ(one(*db, "SELECT INITBZ FROM BBGC_KHKTJCB WHERE XH = 7001").toInt(), 1);
    // Row 7002 lies on another day and still loses its flag, which keeps the unit at one initial
    // day.
    EXPECT_EQ(one(*db, "SELECT INITBZ FROM BBGC_KHKTJCB WHERE XH = 7002").toInt(), 0);
    // Rows of an initial day are drawn with a green background.
    EXPECT_EQ(f->DBG_wzzd->rowStyle(0).background, QColor(Qt::green));
    f->btnwzzdmodelinitClick();
    EXPECT_EQ(one(*db, "SELECT COUNT(*) FROM QRNWZZDDATA WHERE INITBZ = 1").toInt(), 0);
    EXPECT_EQ(one(*db, "SELECT INITBZ FROM BBGC_KHKTJCB WHERE XH = 7001").toInt(), 0);
    EXPECT_EQ(f->btnwzzdmodelinit->text(), "设置本日为初始日");

    // Deleting both rows reaches the database once saved, the last one too.
    f->btnwzzddeleteinitClick();
    // Deleting takes the current row out of the client's set, and saving carries that to the
    // database. Each click removes one row, so the stored count goes from 2 to 1, then to 0.
    f->btnwzzdsaveClick();
    EXPECT_EQ(one(*db, "SELECT COUNT(*) FROM QRNWZZDDATA WHERE PCDATA = '20240301'").toInt(), 1);
    f->btnwzzddeleteinitClick();
    EXPECT_TRUE(ds.isEmpty());
    f->btnwzzdsaveClick();
    EXPECT_EQ(one(*db, "SELECT COUNT(*) FROM QRNWZZDDATA WHERE PCDATA = '20240301'").toInt(), 0);

    // The day has no rows left by now; re-chaining the balances must still end without a message.
    f->btnwzzddatachangeClick();
    EXPECT_TRUE(run.ui.m.shown.isEmpty()) << run.ui.m.texts().join("|").toStdString();
}

TEST_P(WzzdE2E, DailyViewLockPrintAndDeletingTheDay) {
    QRN_START_SERVER(sys);
    auto db = sys.database();
    ASSERT_TRUE(db);
    dayrow(*db, 9001, "20240301", "1001", "X_LSS=2,DQKC=8");
    // The row of the following day is the control: neither locking nor deleting 1 March may touch
    // it.
    dayrow(*db, 9002, "20240302", "1001", "QCS=8,DQKC=8");
    // A transaction on the day with RZBZ 3 counts as posted; setting it to 0 below cancels it.
    // JYDATA is bound as a date, while PCDATA in the day book is text such as 20240301.
    ASSERT_EQ(
        db->exec(
            "INSERT INTO QRNLDZL (XH, DH, JYDATA, JYLX, SL, DJLX, RZBZ) VALUES (6001, '01', ?, '销售', 2, "
            "'X', 3)",
            {QDate(2024, 3, 1)}),
        "");
    ClientRun run(sys);
    ASSERT_EQ(loginbz, "Y") << run.ui.m.texts().join("|").toStdString();
    auto f = run.open<Tfrmwzzd>("kccx", "进销存日报表");
    f->DTP_kccx_from->setDate(QDate(2024, 3, 1));
    f->btnwzzdrefreshClick();
    ClientDataSet& ds = frmqrndm->CdsQrnwzzd;
    ASSERT_EQ(ds.recordCount(), 1);
    EXPECT_TRUE(f->img_locked->isHidden());

    f->btnwzzdlockedClick();
    EXPECT_EQ(run.ui.m.texts(), QStringList{"01加锁成功! "});
    EXPECT_FALSE(f->img_locked->isHidden());
    EXPECT_EQ(one(*db, "SELECT LOCKED FROM QRNWZZDDATA WHERE XH = 9001").toInt(), 1);
    // The lock covers only the chosen day, so the row of 2 March stays open.
    EXPECT_EQ(one(*db, "SELECT LOCKED FROM QRNWZZDDATA WHERE XH = 9002").toInt(), 0);
    // The daily view prints only a locked day, so this step has to follow the lock.
    f->btnkccxprintClick();
    ASSERT_EQ(run.prints, 1);
    const QString text = run.pdfText();
    EXPECT_TRUE(text.contains("查询日期:2024年03月01日")) << text.toStdString();
    EXPECT_TRUE(text.contains("打印日期:" + reportdate(QDate::currentDate()))) << text.toStdString();

    // A day with posted rows is not deleted; once they are cancelled it is.
    run.ui.m.shown.clear();
    f->btnwzzdmodeldeleClick();
    EXPECT_EQ(run.ui.m.texts(), QStringList{"不能删除,本日有入账记录,请取消本日所有入账记录! "});
    // The refusal comes before any delete, so both day-book rows are still there.
    EXPECT_EQ(one(*db, "SELECT COUNT(*) FROM QRNWZZDDATA").toInt(), 2);
    ASSERT_EQ(db->exec("UPDATE QRNLDZL SET RZBZ = 0 WHERE XH = 6001"), "");
    run.ui.m.shown.clear();
    f->btnwzzdmodeldeleClick();
    EXPECT_EQ(run.ui.m.texts(), QStringList{"删除成功! "});
    // Only the row of 2 March is left. The lock set above does not hold the deletion back; the
    // posted transaction was what did.
    EXPECT_EQ(one(*db, "SELECT COUNT(*) FROM QRNWZZDDATA").toInt(), 1);
    EXPECT_TRUE(ds.isEmpty());
    // The lock mark follows the rows shown, so it goes once the day is empty.
    EXPECT_TRUE(f->img_locked->isHidden());
}

// Without a name generator the tests are numbered: /0 is SQLite and /1 is PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Engines, WzzdE2E, ::testing::Values(Engine::SQLite, Engine::PostgreSQL));
