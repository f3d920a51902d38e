// The branch report form against a running system with posted transaction lines: a daily report
// generated, queried and printed to PDF; the cash journal of every unit with one unit's day
// locked; the journal's print rule and its lock.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include "cashjournal.h"
#include "dataaccess.h"
#include "definevar.h"
#include "fakes.h"
#include "frmlogin.h"
#include "frmqrnreportfgs.h"
#include "login.h"
#include "passwordstore.h"
#include "qrndm.h"
#include "reportclient.h"
#include "reportpanel.h"
#include "reportperiod.h"
#include "reportprint.h"
#include "serverfixture.h"
#include "settings.h"

using namespace qrn::client;
using namespace qrn::client::test;
using qrn::db::Engine;
using qrn::test::ServerFixture;

namespace {

// Each test seeds its rows straight into the server's database and only then builds ClientRun,
// whose login must leave loginbz at "Y". The form is opened by report code and title, and its
// results are read back from the data sets of the shared frmqrndm, from the recorded messages and
// questions, and from the text of the printed PDF. The recorded messages pile up until a test
// clears them, so an exact comparison covers everything since the last clear. The whole suite runs
// on SQLite and on PostgreSQL.
const QDate kDay(2024, 3, 1);
// Writes one cash line dated kDay with quantity 1 and the same figure in JE and SS, so passing 100
// stores 100 in both. The caller picks XH, and SPCODE is not written. An ASSERT that fails in here
// returns from this helper only, and the calling test carries on.
void line(qrn::db::Database& db, double xh, const QString& dh, const QString& jylx, double ss,
          const QString& djlx = "X") {
    ASSERT_EQ(db.exec("INSERT INTO QRNLDZL (XH, DH, JYDATA, JYLX, SL, JE, SS, FKFS, DJLX, RZBZ, SPNAME) "
                      "VALUES (?, ?, ?, ?, 1, ?, ?, ?, ?, 3, ?)",
                      {xh, dh, kDay, jylx, ss, ss, "现金", djlx, "桶装水"}),
              "");
}

class ReportsE2E : public ::testing::TestWithParam<Engine> {};

}  // namespace

TEST_P(ReportsE2E, DailyIncomeGeneratedQueriedAndPrinted) {
    QRN_START_SERVER(sys);
    auto db = sys.database();
    ASSERT_TRUE(db);
    line(*db, 9001, "01", "销售", 100);
    // The expense line carries DJLX "Y" instead of the default "X". It has to come out as 20 in
    // ZC1 and leave the 100 in SR1 untouched.
    line(*db, 9002, "01", "费用", 20, "Y");
    ClientRun run(sys);
    ASSERT_EQ(loginbz, "Y") << run.ui.m.texts().join("|").toStdString();
    auto f = run.open("bb_yysrrbb", "营业收入明细表");
    ASSERT_TRUE(f->current());
    ASSERT_TRUE(run.generate(*f, kDay, kDay)) << run.ui.m.texts().join("|").toStdString();
    // Generating for a single unit asks this short question; the run over every unit asks a
    // different one.
    EXPECT_EQ(run.ui.m.questions, QStringList{"提示: 真的生成吗?"});
    EXPECT_TRUE(run.ui.m.shown.isEmpty()) << run.ui.m.texts().join("|").toStdString();
    ClientDataSet& ds = frmqrndm->Cdsbb_yysrrbb;
    ASSERT_EQ(ds.recordCount(), 1);
    EXPECT_DOUBLE_EQ(ds.value("SR1").toDouble(), 100);
    EXPECT_DOUBLE_EQ(ds.value("ZC1").toDouble(), 20);

    f->printgrid();
    // The count is asserted first, so the PDF text is only read once a print has really happened.
    ASSERT_EQ(run.prints, 1);
    const QString text = run.pdfText();
    EXPECT_TRUE(text.contains("营业收入明细表")) << text.toStdString();
    // A period of one day still prints both ends, so the same date appears twice.
    EXPECT_TRUE(text.contains("统计周期:2024年03月01日至2024年03月01日")) << text.toStdString();
    EXPECT_TRUE(text.contains("打印日期:" + reportdate(QDate::currentDate()))) << text.toStdString();
    EXPECT_TRUE(text.contains("制表人:管理员")) << text.toStdString();
    EXPECT_TRUE(text.contains("共1页,第1页")) << text.toStdString();

    // Esc closes the form with the steps of 退出: the report's rows are let go.
    f->show();
    // The rows must still be loaded here, otherwise the inactive data set after Esc would prove
    // nothing.
    ASSERT_TRUE(ds.active());
    QTest::keyClick(f.get(), Qt::Key_Escape);
    EXPECT_FALSE(f->isVisible());
    EXPECT_FALSE(ds.active());
}

TEST_P(ReportsE2E, CashJournalOfEveryUnitWithOneDayLocked) {
    QRN_START_SERVER(sys);
    auto db = sys.database();
    ASSERT_TRUE(db);
    // The second unit goes in before the client starts, because the client's own unit list is
    // checked for two records right after login.
    ASSERT_EQ(db->exec("INSERT INTO QRNXTCS (XH, DH, MC) VALUES (2, '02', '二店')"), "");
    line(*db, 9001, "01", "销售", 100);
    line(*db, 9002, "02", "销售", 50);
    ClientRun run(sys);
    ASSERT_EQ(loginbz, "Y") << run.ui.m.texts().join("|").toStdString();
    ASSERT_EQ(frmqrndm->CdsQrnxtcs.recordCount(), 2);
    auto f = run.open("bb_xjrbb", "现金流水账明细");
    ASSERT_TRUE(f->current());
    // The last argument false makes the run cover every unit instead of one, as the question
    // checked next confirms.
    ASSERT_TRUE(run.generate(*f, kDay, kDay, false)) << run.ui.m.texts().join("|").toStdString();
    EXPECT_EQ(run.ui.m.questions.last(), "提示: 真的生成所有店的报表吗?");
    EXPECT_TRUE(run.ui.m.shown.isEmpty()) << run.ui.m.texts().join("|").toStdString();
    const QString count = "SELECT COUNT(*) FROM BB_XJRBB WHERE DH = ? AND DATABB = '20240301'";
    qrn::db::ResultSet rs;
    ASSERT_EQ(db->select(count, {"02"}, &rs), "");
    const int rows02 = rs.rows[0][0].toInt();
    // An empty journal would also pass the later check for an unchanged count, so unit 02 must
    // have rows before its day is locked.
    EXPECT_GT(rows02, 0);

    // Unit 02's day is locked; new lines come in for both units; the next run of every unit
    // shows 02's refusal alone and rebuilds 01's journal.
    ASSERT_TRUE(lockjournalday("02", "20240301", true));
    // Both units get a new line, so an unchanged count for 02 can only come from the lock and not
    // from a lack of new data.
    line(*db, 9003, "01", "收款", 30);
    line(*db, 9004, "02", "收款", 30);
    ASSERT_EQ(db->select(count, {"01"}, &rs), "");
    const int before01 = rs.rows[0][0].toInt();
    // The result of this run is not asserted; the messages and the two row counts below decide the
    // test.
    run.generate(*f, kDay, kDay, false);
    // No message was recorded before this run, so the exact list also shows that unit 01 raised
    // none.
    EXPECT_EQ(run.ui.m.texts(), QStringList{"20240301已经加锁,不能生成..."});
    ASSERT_EQ(db->select(count, {"01"}, &rs), "");
    EXPECT_GT(rs.rows[0][0].toInt(), before01);
    ASSERT_EQ(db->select(count, {"02"}, &rs), "");
    EXPECT_EQ(rs.rows[0][0].toInt(), rows02);
}

TEST_P(ReportsE2E, CashJournalPrintsOnlyALockedDay) {
    QRN_START_SERVER(sys);
    auto db = sys.database();
    ASSERT_TRUE(db);
    line(*db, 9001, "01", "销售", 100);
    line(*db, 9002, "01", "费用", 15, "Y");
    ClientRun run(sys);
    ASSERT_EQ(loginbz, "Y") << run.ui.m.texts().join("|").toStdString();
    auto f = run.open("bb_xjrbb", "现金流水账明细");
    ASSERT_TRUE(run.generate(*f, kDay, kDay)) << run.ui.m.texts().join("|").toStdString();
    ClientDataSet& ds = frmqrndm->Cdsbb_xjrbb;
    // At least two rows are needed for the numbering check to say anything about order.
    ASSERT_GT(ds.recordCount(), 1);
    for (int r = 0; r < ds.recordCount(); ++r) EXPECT_EQ(ds.value(r, "XHXH").toInt(), r + 1);
    // isHidden reads the label's own flag. isVisible would also be false whenever the form around
    // it is not on screen.
    EXPECT_TRUE(f->img_locked->isHidden());

    run.ui.m.shown.clear();
    f->printgrid();
    EXPECT_EQ(run.ui.m.texts(), QStringList{kJournalNotLocked});
    // The refused attempt must not count as a print, so that the count of 1 further down belongs
    // to the attempt after locking.
    EXPECT_EQ(run.prints, 0);

    run.ui.m.shown.clear();
    f->btnwzzdlockedClick();
    EXPECT_EQ(run.ui.m.texts(), QStringList{"加锁成功! "});
    EXPECT_FALSE(f->img_locked->isHidden());
    f->printgrid();
    ASSERT_EQ(run.prints, 1);
    const QString text = run.pdfText();
    EXPECT_TRUE(text.contains("现金流水账明细")) << text.toStdString();
    EXPECT_TRUE(text.contains("2024年03月01日")) << text.toStdString();
    // The journal is headed by its single day, without the period label that the income report
    // prints.
    EXPECT_FALSE(text.contains("统计周期")) << text.toStdString();
    EXPECT_TRUE(text.contains("制表人:管理员")) << text.toStdString();

    // Saved row numbers reach the table; unlocking hides the padlock again.
    f->btnxjrbbsaveClick();
    qrn::db::ResultSet rs;
    ASSERT_EQ(db->select("SELECT MAX(XHXH) FROM BB_XJRBB WHERE DH = '01' AND DATABB = '20240301'", {}, &rs),
              "");
    // Rows are numbered from 1 without gaps, so the highest stored number equals the row count.
    // The save was made while the day was still locked.
    EXPECT_EQ(rs.rows[0][0].toInt(), ds.recordCount());
    run.ui.m.shown.clear();
    f->btnwzzdunlockedClick();
    EXPECT_EQ(run.ui.m.texts(), QStringList{"解锁成功! "});
    EXPECT_TRUE(f->img_locked->isHidden());
}

TEST_P(ReportsE2E, SummariesOverEveryUnit) {
    QRN_START_SERVER(sys);
    auto db = sys.database();
    ASSERT_TRUE(db);
    ASSERT_EQ(db->exec("INSERT INTO QRNXTCS (XH, DH, MC) VALUES (2, '02', '二店')"), "");
    ASSERT_EQ(db->exec("INSERT INTO QRNWZZDMODEL (XH, SPCODE, SPNAME, UNIT, DJ) VALUES (8001, '0101', "
                       "'桶装水', '桶', 4)"),
              "");
    line(*db, 9001, "01", "销售", 100);
    line(*db, 9002, "02", "销售", 50);
    // The line helper leaves SPCODE unset, so both lines are tied to product 0101 here, before the
    // client starts.
    ASSERT_EQ(db->exec("UPDATE QRNLDZL SET SPCODE = '0101'"), "");
    ClientRun run(sys);
    ASSERT_EQ(loginbz, "Y") << run.ui.m.texts().join("|").toStdString();

    // Product profit, every unit: one row per unit, its code and name, the margin rate computed.
    auto f = run.open("bb_spxshz", "商品销售利润表");
    ASSERT_TRUE(run.generate(*f, kDay, kDay, false)) << run.ui.m.texts().join("|").toStdString();
    EXPECT_TRUE(run.ui.m.shown.isEmpty()) << run.ui.m.texts().join("|").toStdString();
    ClientDataSet& sp = frmqrndm->Cdsbb_spxshz;
    ASSERT_EQ(sp.recordCount(), 2);
    // In the run over every unit the product columns carry the unit instead: SPCODE holds "01",
    // not the product's "0101". Trimming keeps trailing blanks from an engine out of the
    // comparison.
    EXPECT_EQ(sp.value(0, "SPCODE").toString().trimmed(), "01");
    EXPECT_EQ(sp.value(1, "SPNAME").toString(), "二店");
    for (int r = 0; r < 2; ++r)
        EXPECT_DOUBLE_EQ(sp.value(r, "MLLL").toDouble(),
                         marginrate(sp.value(r, "MLJE").toDouble(), sp.value(r, "SRJE").toDouble()));

    // Income summary: the sums of the days, the closing figures of the last day.
    ASSERT_EQ(callgenreport("01", "20240301", "20240302", "", "", "bb_yysrrbb", ""), "Y");
    auto h = run.open("bb_yysrrbbhz", "营业收入汇总表");
    h->current()->from->setDate(kDay);
    h->current()->to->setDate(kDay.addDays(1));
    h->query();
    ClientDataSet& ys = frmqrndm->Cdsbb_yysrrbb;
    ASSERT_EQ(ys.recordCount(), 1);
    // A summary row covers several days, so JYDATA shows the unit's name in place of a date.
    EXPECT_EQ(ys.value("JYDATA").toString(), "本店");
    qrn::db::ResultSet rs;
    // The expected balance is read from the stored row of 2 March alone, which tells a closing
    // figure apart from a sum over days.
    ASSERT_EQ(db->select("SELECT CZYE FROM BB_YYSRRBB WHERE DH = '01' AND JYDATA = '20240302'", {}, &rs), "");
    ASSERT_EQ(rs.rows.size(), 1);
    EXPECT_DOUBLE_EQ(ys.value("CZYE").toDouble(), rs.rows[0][0].toDouble());
    // The first day brings 100 and the second has no lines, so the sum stays 100.
    EXPECT_DOUBLE_EQ(ys.value("SR1").toDouble(), 100);
    EXPECT_FALSE(h->current()->btnsc->isEnabled());

    // The other summaries read without error on the engine.
    auto c = run.open("bb_sstc", "送货提成统计表");
    c->cb_sstchz->setChecked(true);
    c->query();
    EXPECT_TRUE(frmqrndm->Cdsbb_sstc.active());
    auto d = run.open("bb_spxsmx", "商品销售明细表");
    d->cb_spxsmxcxhz->setChecked(true);
    d->query();
    EXPECT_TRUE(frmqrndm->Cdsbb_spxsmx.active());
    // This test never clears the recorded messages, so the check covers each report opened above.
    EXPECT_TRUE(run.ui.m.shown.isEmpty()) << run.ui.m.texts().join("|").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, ReportsE2E, ::testing::Values(Engine::SQLite, Engine::PostgreSQL));
