// The balance panel and the today tabs against a running system: a caption's detail list with its
// reversed signs and title, the location picture, today's orders with their unit and staff
// filters and the double-click that opens an order, today's stock and today's cash journal.
#include "balances.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>

#include "dataaccess.h"
#include "definevar.h"
#include "deskflags.h"
#include "deskrun.h"
#include "formopeners.h"
#include "qrngrid.h"
#include "sessionlists.h"
#include "settings.h"

using namespace qrn::client;
using namespace qrn::client::test;
using qrn::db::Engine;

namespace {

// Works the desk's main window through its own widgets over rows the tests put in the tables
// beforehand, on both engines. Forms that the desk would open are replaced by hooks in
// formOpeners(), which note what they were called with and what the shared datasets and globals
// held at that moment. Several views share CdsQrnldzlcx, so the tests also check when it is closed
// or left where it was. One test needs no server, as it asks balanceList alone.
class BalancesTest : public ::testing::TestWithParam<Engine> {};

// Clicks a caption of the balance panel by its object name. The assertion on a missing label
// leaves only this function, not the calling test, which then fails on its own checks.
void clickLabel(DeskRun& run, const char* name) {
    auto* l = run.win->pal_pop->findChild<QLabel*>(name);
    ASSERT_TRUE(l) << name;
    // Both halves of the click are sent straight to the label, at a point inside it, so neither
    // the mouse nor the window's place on the screen matters.
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(t, QPointF(2, 2), l->mapToGlobal(QPointF(2, 2)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(l, &e);
    }
}

}  // namespace

TEST_P(BalancesTest, CaptionOpensTheCountersListWithReversedSignsAndTitle) {
    QRN_START_SERVER(sys);
    DeskRun run(sys, false);
    run.customer(101, "A001", "13912345678", "张三", "PP1 = ?, PP2 = ?", {"1001", "9999"});
    run.sql("INSERT INTO QRNWZZDMODEL (XH, BH, SPCODE, SPNAME) VALUES (1, 1, '1001', '纯净水')");
    run.line(1, 101, "D1", "借桶", QDate::currentDate().addDays(-3), 3);
    run.line(2, 101, "D2", "还桶", QDate::currentDate().addDays(-1), 3);
    run.line(3, 101, "D3", "借桶", QDate::currentDate(), 0);  // not posted
    // The list is to show 5 borrowed and 2 returned as 5 and -2, which gives the total of 3
    // checked below. The third row is not posted and is left out, so two rows remain.
    run.sql("UPDATE QRNLDZL SET SL = 5 WHERE XH = 1");
    run.sql("UPDATE QRNLDZL SET SL = 2 WHERE XH = 2");
    loadwzzd();
    run.start();
    run.select("A001");
    // 品种 shows the brands by name (none for an unknown code).
    EXPECT_EQ(run.win->dbl_pp1->text(), "纯净水");
    EXPECT_EQ(run.win->dbl_pp2->text(), "");
    struct Seen {
        QString caption, title;
        double total = 0;
        int rows = 0;
    };
    QList<Seen> seen;
    // Stands in for the list form and reads the dataset during the call, because the list is
    // closed again once the opener returns.
    formOpeners().openTransactionList = [&](const QString& caption) {
        Seen s{caption, pstr_bbdm.BBMC};
        ClientDataSet& l = run.dm->CdsQrnldzlcx;
        s.rows = l.recordCount();
        for (int i = 0; i < l.recordCount(); ++i) s.total += l.value(i, "SL").toDouble();
        seen << s;
    };
    // Closed on purpose, so that finding it open after the click proves it was loaded again.
    run.dm->CdsQrnldzl.close();
    clickLabel(run, "Label9");
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].caption, "借桶/还桶交易");
    EXPECT_EQ(seen[0].title, "借桶");
    EXPECT_EQ(seen[0].rows, 2);
    EXPECT_EQ(seen[0].total, 3);
    EXPECT_EQ(pstr_bbdm.BBDM, "yhzlpop");
    EXPECT_FALSE(run.dm->CdsQrnldzlcx.active());
    EXPECT_EQ(run.one("SELECT SL FROM QRNLDZL WHERE XH = 2").toDouble(), 2) << "the stored row keeps +2";
    // The customer's history is loaded again after the list, but not after 余水, whose title is 欠水.
    EXPECT_TRUE(run.dm->CdsQrnldzl.active());
    run.dm->CdsQrnldzl.close();
    clickLabel(run, "Label24");
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[1].title, "欠水");
    EXPECT_FALSE(run.dm->CdsQrnldzl.active());
    // 存桶 of an ordinary customer opens nothing.
    clickLabel(run, "Label13");
    EXPECT_EQ(seen.size(), 2);
}

TEST(BalanceLists, StoredBucketsOnlyForSuppliersAndWorksCustomers) {
    // The same LX means different things by unit: "2" gives a list in unit @01 but none in unit
    // 01, while "1" gives one in both, under different captions. An empty caption stands for no
    // list.
    const struct {
        const char *dh, *lx, *caption;
    } cases[] = {
        {"@01", "2", "水厂：出仓/回桶交易"},
        {"@01", "1", "水厂：出仓/回桶交易"},
        {"@01", "0", ""},  // a works unit's ordinary customer: the click does nothing
        {"01", "1", "供应商：购入.调入.补水.赠送/回桶.退回.押桶.买桶交易"},
        {"01", "2", ""},
        {"01", "0", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(balanceList("popct", c.dh, c.lx).caption, QString::fromUtf8(c.caption)) << c.dh << c.lx;
}

TEST_P(BalancesTest, MapShowsTheCustomersPictureOrSaysThereIsNone) {
    QRN_START_SERVER(sys);
    DeskRun run(sys, false);
    run.customer(101, "A001", "13912345678");
    run.customer(102, "B002", "13900001111");
    // A code that climbs out of the picture folder. With the copy saved outside gis/ below, the
    // path it would form does lead to a real file, so the refusal cannot be put down to a missing
    // picture.
    run.customer(103, "../A001", "13900002222");
    run.start();
    ASSERT_TRUE(QDir().mkpath(appdir + "gis"));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(appdir + "gis/A001.jpg"));
    ASSERT_TRUE(picture.save(appdir + "A001.jpg"));  // outside gis/
    QStringList opened;
    formOpeners().openLocationPicture = [&](const QString& file) { opened << file; };
    const struct {
        const char* glhh;
        bool shown;
    } cases[] = {{"A001", true}, {"B002", false}, {"../A001", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.glhh);
        opened.clear();
        run.ui.m.shown.clear();
        // The menu action takes its customer from the current row of the index, so the row is
        // found first.
        ASSERT_TRUE(run.dm->CdsQrnyhzlindex.locate("GLHH", {c.glhh}));
        run.win->pop_minmaxmap->trigger();
        EXPECT_EQ(opened, c.shown ? QStringList{appdir + "gis/A001.jpg"} : QStringList{});
        EXPECT_EQ(run.ui.m.texts(), c.shown ? QStringList{} : QStringList{kNoLocationPicture});
    }
}

TEST_P(BalancesTest, TodaysOrdersShowTheDaysRowsOfTheChosenUnitAndStaff) {
    QRN_START_SERVER(sys);
    DeskRun run(sys, false);
    run.customer(101, "A001", "13912345678");
    const QDate today = QDate::currentDate();
    // Orders name their operator either by code or by name. This person is Z01 and 王五, so rows 1
    // and 2 are both his, while row 3 belongs to someone else.
    run.sql("INSERT INTO YGZL (XH, DM, SM, LX, DH) VALUES (900, 'Z01', '王五', '接线员', '01')");
    run.line(1, 101, "D1", "送货", today, 0, "王五");
    run.line(2, 101, "D2", "送货", today, 0, "Z01");
    run.line(3, 101, "D3", "送货", today, 0, "李四");
    run.line(4, 101, "D4", "送货", today.addDays(-1));
    run.line(5, 101, "D5", "送货", today);
    // Moves one of today's orders to another unit, which gives the second group of the first
    // query.
    run.sql("UPDATE QRNLDZL SET DH = '02' WHERE XH = 5");
    run.start();
    loadygzl();
    auto& w = *run.win;
    w.bsSkinPageControl1->setCurrentWidget(w.tab_brxd);
    EXPECT_FALSE(w.pal_pop->isVisibleTo(&w));
    ASSERT_GE(w.bsSkinDBLookupComboBox1->findData("01"), 0);
    w.bsSkinDBLookupComboBox1->setCurrentIndex(w.bsSkinDBLookupComboBox1->findData("01"));
    ClientDataSet& groups = run.dm->CdsQrnldzlcx1;
    ClientDataSet& rows = run.dm->CdsQrnldzlcx;
    // The numbers come in the order of the dataset, so the comparisons below check the sorting as
    // well as the choice of rows.
    const auto xhs = [&rows] {
        QList<int> x;
        for (int i = 0; i < rows.recordCount(); ++i) x << rows.value(i, "XH").toInt();
        return x;
    };

    // Every unit: two groups; a click on a group shows its rows.
    w.DTP_jrxd_from->setDate(today);
    w.bsSkinButton1->click();
    EXPECT_EQ(groups.recordCount(), 2);
    ASSERT_TRUE(groups.locate("DH", {"02"}));
    // The handler works on the current group, which the locate above has set to unit 02; its only
    // order is row 5.
    w.DBG_ldzlhzCellClick();
    EXPECT_EQ(xhs(), QList<int>({5}));
    // The unit's own rows of the day, newest first.
    w.CB_ldzlrzcxxtcs->setChecked(true);
    // Row 4 is from yesterday and row 5 from unit 02, so one group with a count of 3 is left, and
    // its rows are shown without a click on the group.
    w.bsSkinButton1->click();
    ASSERT_EQ(groups.recordCount(), 1);
    EXPECT_EQ(groups.text("DH"), "01");
    EXPECT_EQ(groups.value("BS").toInt(), 3);
    EXPECT_EQ(xhs(), QList<int>({3, 2, 1}));
    // The operator's rows by code or by name.
    w.cb_ldzlcxrz_jsr->setChecked(true);
    w.wwDBLookupCombo2->setCurrentIndex(w.wwDBLookupCombo2->findData("Z01"));
    ASSERT_EQ(w.wwDBLookupCombo2->currentText(), "王五");
    w.bsSkinButton1->click();
    EXPECT_EQ(xhs(), QList<int>({2, 1}));
    // Another day.
    w.cb_ldzlcxrz_jsr->setChecked(false);
    // With the operator's filter off again but the unit's still on, only row 4 falls on this day.
    w.DTP_jrxd_from->setDate(today.addDays(-1));
    w.bsSkinButton1->click();
    EXPECT_EQ(xhs(), QList<int>({4}));

    // Going back to the customer tab brings the balance panel back and closes the day's list.
    w.bsSkinPageControl1->setCurrentWidget(w.tab_ldzl);
    EXPECT_TRUE(w.pal_pop->isVisibleTo(&w));
    EXPECT_FALSE(rows.active());
}

TEST_P(BalancesTest, DoubleClickOnTodaysOrderOpensItForPostingOrRefuses) {
    QRN_START_SERVER(sys);
    DeskRun run(sys, false);
    run.customer(101, "A001", "13912345678");
    const QDate today = QDate::currentDate();
    run.line(1, 101, "D1", "送货", today);
    // Shares its document number with row 1. Opening row 1 must therefore load two rows, which
    // docRows checks at the end.
    run.line(2, 101, "D1", "送货", today);
    run.line(3, 101, "D3", "送货", today, 3);
    run.line(4, 101, "D4", "收款", today);
    run.line(5, 101, "D5", "调度", today);
    // The type Q, not the caption of the order, is what sends this row to the dispatch form.
    run.sql("UPDATE QRNLDZL SET DJLX = 'Q' WHERE XH = 5");
    run.start();
    QStringList opened;
    QString seenDjlx;
    int docRows = 0;
    formOpeners().openDocumentForm = [&](const QString&) {
        opened << "xszl";
        // Noted inside the opener, since the type is changed only for the time of the call: it is
        // "X" here and "A" again afterwards.
        seenDjlx = curdjlx;
        docRows = run.dm->CdsQrnldzl.recordCount();
    };
    formOpeners().openDispatchForm = [&] { opened << "xszldd"; };
    // Answers the administrator's question with no, so the documents that open below do so without
    // that approval.
    formOpeners().checkmodipass = [] { return 0; };
    curdjlx = "A";
    curdjlxsm = "进仓";
    ClientDataSet& rows = run.dm->CdsQrnldzlcx;
    // A packet size of -1 fetches the whole result at once, so the locate and the row position
    // below work on all rows.
    rows.setPacketRecords(-1);
    ASSERT_TRUE(Openwithsql(rows, "SELECT * FROM QRNLDZL ORDER BY XH DESC"));
    const struct {
        int xh;
        const char* form;
        const char* message;
    } cases[] = {
        {1, "xszl", nullptr},
        {3, nullptr, "已入帐的单据不能修改! "},
        {4, nullptr, "收款纪录不能修改! "},  // and no administrator password
        {5, "xszldd", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xh);
        opened.clear();
        run.ui.m.shown.clear();
        ASSERT_TRUE(rows.locate("XH", {c.xh}));
        // The double-click must leave the list on the row it was made on, whether a form opened or
        // a message was shown.
        const int at = rows.recNo();
        DBG_ldzlhzlistDblClick(*run.dm);
        EXPECT_EQ(opened, c.form ? QStringList{c.form} : QStringList{});
        EXPECT_EQ(run.ui.m.texts(), c.message ? QStringList{c.message} : QStringList{});
        EXPECT_EQ(curdjlx, "A");
        EXPECT_EQ(curdjlxsm, "进仓");
        EXPECT_EQ(pstr_bbdm.BBDM, "ldzlrz");
        EXPECT_EQ(rows.recNo(), at);
    }
    EXPECT_EQ(seenDjlx, "X");
    EXPECT_EQ(docRows, 2) << "the whole document D1";
}

TEST_P(BalancesTest, TodaysStockListsTheUnitsDayByCodeAndHidesZeroSums) {
    QRN_START_SERVER(sys);
    DeskRun run(sys, false);
    const QString day = QDate::currentDate().toString("yyyyMMdd");
    // Only the stock DQKC and the figure FY vary; the other two are always 0, so a row with both
    // at 0 has nothing to show.
    const auto stock = [&](int xh, const QString& dh, const QString& pc, const QString& code, int dqkc,
                           int fy) {
        run.sql(
            "INSERT INTO QRNWZZDDATA (XH, DH, PCDATA, SPCODE, DQKC, DQKC_SPS, QCS, FY) "
            "VALUES (?, ?, ?, ?, ?, 0, 0, ?)",
            {xh, dh, pc, code, dqkc, fy});
    };
    stock(1, "01", day, "1001", 5, 0);
    stock(2, "01", day, "1002", 7, 0);
    // No stock but an FY of 4, which is enough to keep the row in the list.
    stock(3, "01", day, "2001", 0, 4);
    stock(4, "01", day, "1003", 0, 0);  // nothing to show
    stock(5, "02", day, "1004", 9, 0);
    stock(6, "01", "20000101", "1005", 9, 0);
    run.start();
    auto& w = *run.win;
    w.DTP_kccx_from->setDate(QDate::currentDate());
    const auto codes = [&run] {
        QStringList c;
        ClientDataSet& ds = run.dm->CdsQrnwzzd;
        for (int i = 0; i < ds.recordCount(); ++i) c << ds.value(i, "SPCODE").toString();
        return c;
    };
    w.btnwzzdrefresh->click();
    // 1003 is all zeros, 1004 belongs to another unit and 1005 to another day, so three codes are
    // left, in rising order.
    EXPECT_EQ(codes(), QStringList({"1001", "1002", "2001"}));
    EXPECT_TRUE(w.DBG_kccx->footerVisible());
    // A column is shown only if its sum over the listed rows is not zero: FY adds up to 4, QCS to
    // 0.
    EXPECT_TRUE(w.DBG_kccx->columnVisible("FY"));
    EXPECT_FALSE(w.DBG_kccx->columnVisible("QCS"));
    // The code box restricts to codes beginning with its text.
    w.rb_wzzd_spcode->setChecked(true);
    w.cb_wzzd_spcode_edit->setText("10");
    w.btnwzzdrefresh->click();
    EXPECT_EQ(codes(), QStringList({"1001", "1002"}));
    // The prefix "10" drops 2001, the one row with an FY, so that sum falls to 0 and the column
    // goes. Column visibility thus has to be worked out again at each refresh.
    EXPECT_FALSE(w.DBG_kccx->columnVisible("FY"));
    // An empty box sets no limit even though its option is still chosen, so all three codes
    // return.
    w.cb_wzzd_spcode_edit->clear();
    w.btnwzzdrefresh->click();
    EXPECT_EQ(codes().size(), 3);
}

TEST_P(BalancesTest, TodaysCashShowsTheDaysJournalEvenWhenTheServerRefuses) {
    QRN_START_SERVER(sys);
    DeskRun run(sys, false);
    const QString day = QDate::currentDate().toString("yyyyMMdd");
    // The rows are written as locked and with a line number XHXH of 0, so any other number seen
    // later was given after reading.
    const auto journal = [&](int xh, const QString& dh, const QString& databb, int bh) {
        run.sql(
            "INSERT INTO BB_XJRBB (XH, DH, BH, XHXH, DATABB, SPNAME, SR, LOCKED) VALUES (?, ?, ?, 0, ?, "
            "'桶装水', 10, 1)",
            {xh, dh, bh, databb});
    };
    // The order numbers run against the keys, 7 before 3, so a list sorted by key instead of BH
    // would fail.
    journal(1, "01", day, 7);
    journal(2, "01", day, 3);
    journal(3, "02", day, 1);
    journal(4, "01", "20000101", 1);
    run.start();
    auto& w = *run.win;
    w.DTP_xjrbb_from->setDate(QDate::currentDate());
    w.btnxjrbbcx->click();
    // The day is locked: the server's answer is shown and the table read all the same.
    ASSERT_EQ(run.ui.m.shown.size(), 1);
    EXPECT_EQ(run.ui.m.shown[0].kind, "no");
    EXPECT_TRUE(run.ui.m.shown[0].text.contains("已经加锁")) << run.ui.m.shown[0].text.toStdString();
    ClientDataSet& cash = run.dm->Cdsbb_xjrbb;
    ASSERT_EQ(cash.recordCount(), 2);
    EXPECT_EQ(cash.value(0, "BH").toInt(), 3);
    EXPECT_EQ(cash.value(0, "XHXH").toInt(), 1);
    EXPECT_EQ(cash.value(1, "XHXH").toInt(), 2);
    EXPECT_EQ(run.one("SELECT XHXH FROM BB_XJRBB WHERE XH = 2").toInt(), 0) << "line numbers are not stored";
    EXPECT_TRUE(w.DBG_xjrbb->footerVisible());
}

INSTANTIATE_TEST_SUITE_P(Engines, BalancesTest, ::testing::Values(Engine::SQLite, Engine::PostgreSQL));
