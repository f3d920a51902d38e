// The reminder list against a running system on both engines: holdings, lost customers and their
// locks, the interval recompute, washing and filter lists, promotions, commissions and debts.
#include "jjtx.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "customerrun.h"
#include "definevar.h"
#include "jjtxquery.h"
#include "qrndm.h"
#include "qrngrid.h"
#include "reportprint.h"
#include "sessionlists.h"

using namespace qrn::client;
using namespace qrn::client::test;
using qrn::db::Engine;

namespace {

class JjtxTest : public ::testing::TestWithParam<Engine> {};

// Filled by position, so the order of the fields matters to the calls below. What a call leaves
// out describes a posted cash sale of unit 01 on document D1.
struct Line {
    double xh, hh;
    const char* jylx;
    const char* spcode;
    double sl;
    QDate day;
    const char* djlx = "X";
    const char* djhm = "D1";
    double je = 0, ss = 0;
    const char* fkfs = "现金";
    // 3 is the posted state. Rows that a list or a computation should pass over as unposted are
    // given 0 instead.
    int rzbz = 3;
    const char* dh = "01";
    const char* ssy = "";
};

// The values follow the order of the column list, with TC fixed at 1 and LOCKED at 0. A failed
// ASSERT leaves just this helper, so the calling test is marked failed but runs on.
void line(CustomerRun& run, const Line& l) {
    const QString e = run.db->exec(
        "INSERT INTO QRNLDZL (XH, HH, DH, GLHH, MC, DJHM, DJLX, JYLX, FKFS, SPCODE, SPNAME, SL, JE, SS, TC, "
        "JYDATA, "
        "RZBZ, LOCKED, SSY) VALUES (?, ?, ?, ?, '客户', ?, ?, ?, ?, ?, '品', ?, ?, ?, 1, ?, ?, 0, ?)",
        {l.xh, l.hh, l.dh, QString("C%1").arg(l.hh), l.djhm, l.djlx, l.jylx, l.fkfs, l.spcode, l.sl, l.je,
         l.ss, l.day, l.rzbz, l.ssy});
    ASSERT_EQ(e, "") << e.toStdString();
}

// The delivery date is a QVariant so that an empty one can store NULL, meaning no delivery yet. An
// empty xhbz is turned into NULL in the same way.
void customer(CustomerRun& run, double hh, const QVariant& ssdate, int sspd, int locked = 0,
              const QString& dh = "01", const QString& xhbz = {}) {
    const QString e = run.db->exec(
        "INSERT INTO QRNYHZL (XH, HH, DH, GLHH, MC, SSDATE, SSPD, LOCKED, XHBZ) VALUES (?, ?, ?, ?, ?, ?, ?, "
        "?, ?)",
        {hh, hh, dh, QString("C%1").arg(hh), QString("客户%1").arg(hh), ssdate, sspd, locked,
         xhbz.isEmpty() ? QVariant() : QVariant(xhbz)});
    ASSERT_EQ(e, "") << e.toStdString();
}

// Values are compared as text, so a number reads as "101" and a NULL as an empty string. An empty
// dataset gives an empty list.
QStringList column(ClientDataSet& ds, const QString& field) {
    QStringList out;
    for (int r = 0; r < ds.recordCount(); ++r) out << ds.value(r, field).toString();
    return out;
}

// The mode, title and kind are globals and must be set before the form is created. FormShow is
// called directly, without a window on screen. A later open() overwrites these globals even while
// an earlier form still exists.
std::unique_ptr<Tfrmjjtx> open(const QString& mode, const QString& kind = {}) {
    pstr_bbdm = {mode, "提醒"};
    txkind = kind;
    auto f = std::make_unique<Tfrmjjtx>();
    f->FormShow();
    return f;
}

}  // namespace

TEST_P(JjtxTest, EachModeShowsItsPanelAndGrid) {
    QRN_START_CLIENT(sys, run);
    const struct {
        const char* mode;
        const char* panel;
        const char* grid;
    } modes[] = {{"tx", "pan_tx", "DBG_Ldzl"},
                 {"lstx", "pan_lstx", "DBG_lsxjtx"},
                 {"mjss", "pan_mssj", "DBG_ldzlmssj"},
                 {"sstcmx", "pan_sstcmx", "DBG_Ldzl"},
                 {"qkcx", "pan_qkcx", "DBG_Ldzl"}};
    for (const auto& m : modes) {
        auto f = open(m.mode, "借机");
        QStringList shown;
        // Only direct children are compared, since the contents of a panel would otherwise be
        // listed too. isHidden tells whether a widget itself was hidden, whereas isVisible would
        // also be false when the form is not on screen.
        for (QWidget* w : f->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (!w->isHidden() && !w->objectName().isEmpty()) shown << w->objectName();
        // Capital letters sort before small ones, so the DBG_ grid comes before the pan_ panel, as
        // in the expected list.
        shown.sort();
        EXPECT_EQ(shown, (QStringList{m.grid, m.panel})) << m.mode;
    }
}

TEST_P(JjtxTest, HoldingsListCustomersWhoseReturnsDoNotMatch) {
    QRN_START_CLIENT(sys, run);
    const QDate d = QDate::currentDate();
    // 101 returned all three machines, 102 two of three, 103 none; a water line does not count.
    line(run, {1, 101, "借出", "3001", 3, d});
    line(run, {2, 101, "还回", "3001", 3, d});
    line(run, {3, 102, "借出", "3001", 2, d});
    line(run, {4, 102, "借出", "3002", 1, d});
    line(run, {5, 102, "还回", "3001", 2, d});
    line(run, {6, 102, "借出", "1001", 5, d});
    line(run, {7, 103, "借出", "3001", 1, d});
    // Customer 104 has owed-bottle lines and no machines, so he is missing from the first list and
    // is the one result of the "欠瓶" list further down.
    line(run, {8, 104, "少回", "1001", 4, d});
    line(run, {9, 104, "多回", "1001", 1, d});
    auto f = open("tx", "借机");
    f->jjtxcx_txClick();
    ClientDataSet& l = frmqrndm->CdsQrnldzlcx;
    // Sorting by customer fixes the row order, so that row 0 is 102 and row 1 is 103.
    l.setIndexFieldNames("HH");
    ASSERT_EQ(column(l, "HH"), (QStringList{"102", "103"}));
    // For 102 the lent machines add up over two products, 2 + 1 = 3, against 2 returned. The 5 of
    // product 1001 are left out. In this list JE carries the returned quantity and not an amount.
    EXPECT_DOUBLE_EQ(l.value(0, "SL").toDouble(), 3);
    EXPECT_DOUBLE_EQ(l.value(0, "JE").toDouble(), 2);
    // Without a return line the sum is NULL and not 0, yet 103 must still count as not matching.
    EXPECT_TRUE(l.value(1, "JE").isNull());
    EXPECT_EQ(f->DBG_Ldzl->column("SL")->title, "借机");
    EXPECT_FALSE(f->DBG_Ldzl->columnVisible("TC"));

    // Another day's range finds nothing; the owed-bottle kind titles its sums.
    f->tx.dtp_from->setDate(d.addDays(-5));
    f->tx.dtp_to->setDate(d.addDays(-1));
    f->jjtxcx_txClick();
    EXPECT_EQ(l.recordCount(), 0);
    f->close();
    EXPECT_FALSE(l.active());
    auto q = open("tx", "欠瓶");
    q->jjtxcx_txClick();
    ASSERT_EQ(column(l, "HH"), QStringList{"104"});
    EXPECT_DOUBLE_EQ(l.value(0, "SL").toDouble(), 4);
    EXPECT_EQ(q->DBG_Ldzl->column("SL")->title, "少回");
    EXPECT_EQ(q->DBG_Ldzl->column("JE")->title, "多回");
    // "买瓶提醒" has no list.
    auto own = open("tx", "自");
    // The dataset is closed first, so that finding it inactive after the click proves that no
    // query was opened.
    l.close();
    own->jjtxcx_txClick();
    EXPECT_FALSE(l.active());
}

TEST_P(JjtxTest, LostCustomersByOverdueAndLocksThenLockAndNotify) {
    QRN_START_CLIENT(sys, run);
    const QDate d = QDate::currentDate();
    customer(run, 201, d.addDays(-50), 10);     // 40 days over
    customer(run, 202, d.addDays(-20), 10);     // 10 over
    customer(run, 203, d.addDays(-50), 10, 1);  // locked, 40 over
    customer(run, 204, d.addDays(-50), 0);      // no period
    customer(run, 205, QVariant(), 10);         // never delivered
    customer(run, 206, d.addDays(-50), 10, 0, "02");
    customer(run, 207, d.addDays(-60), 10, 2, "01", "2");  // closed account, notified
    auto f = open("lstx");
    ClientDataSet& c = frmqrndm->CdsQrnyhzlcx;
    f->btn_lsxjcxClick();
    // 202 is just 10 days over, 204 has no period, 205 has no delivery date and 206 belongs to
    // unit 02. Locked and notified customers are listed from the start.
    EXPECT_EQ(column(c, "HH"), (QStringList{"201", "203", "207"}));
    // SJ counts the days since the last delivery, and CS is what remains after the period: 50 - 10
    // = 40.
    EXPECT_EQ(c.value(0, "SJ").toInt(), 50);
    EXPECT_EQ(c.value(0, "CS").toInt(), 40);
    EXPECT_EQ(f->DBG_lsxjtx->column("SJ")->title, "未送水天数");

    // The three check boxes stand for LOCKED 2, 1 and 0 in this order, and a customer is listed
    // when the box of his state is ticked. With none ticked the list is empty, whatever the
    // overdue days. The first case asks for fewer than 15 days over, which fits 202 with his 10.
    const struct {
        const char* radio;
        const char* days;
        bool tz, locked, unlocked;
        QStringList hh;
    } cases[] = {
        {"rb_csxy", "15", true, true, true, {"202"}},
        {"rb_yxxy", "", true, true, true, {"201", "202", "203", "207"}},  // empty edit: 0
        {"rb_csdy", "30", false, false, false, {}},
        {"rb_csdy", "30", false, true, false, {"203"}},
        {"rb_csdy", "30", true, false, true, {"201", "207"}},
    };
    for (const auto& k : cases) {
        f->findChild<QRadioButton*>(k.radio)->setChecked(true);
        f->ed_days->setText(k.days);
        f->cb_tz->setChecked(k.tz);
        f->cb_locked->setChecked(k.locked);
        f->cb_unlocked->setChecked(k.unlocked);
        f->btn_lsxjcxClick();
        EXPECT_EQ(column(c, "HH"), k.hh) << k.radio << k.days;
    }
    EXPECT_EQ(f->ed_days->text(), "30");
    // This choice lists the closed account. The boxes of the last case still apply, and 207 passes
    // because notified customers are ticked.
    f->rb_xh->setChecked(true);
    f->btn_lsxjcxClick();
    EXPECT_EQ(column(c, "HH"), QStringList{"207"});

    // Every listed customer of the whole unit list is locked; "通知" marks the current one only.
    f->rb_all->setChecked(true);
    // The last case left this box off. Ticking it lets all three lock states through, and dropping
    // the unit filter adds 206. 202 stays out, being 10 days over.
    f->cb_locked->setChecked(true);
    f->lstx.cb_dw->setChecked(false);
    f->btn_lsxjcxClick();
    ASSERT_EQ(column(c, "HH"), (QStringList{"201", "203", "206", "207"}));
    // Each listed customer gets LOCKED 1, including 207, whose notified state 2 is overwritten.
    // Customers outside the list keep their 0, so the count is 4.
    f->btn_lslockedClick();
    EXPECT_EQ(run.one("SELECT COUNT(*) FROM QRNYHZL WHERE LOCKED = 1").toInt(), 4);
    // Records count from 0, so 1 is the second row, customer 203.
    c.setRecNo(1);
    f->btn_tzClick();
    EXPECT_EQ(c.value(1, "LOCKED").toInt(), 2);
    // The mark is in the dataset and in the database, with no change left waiting to be saved.
    EXPECT_EQ(c.changeCount(), 0);
    EXPECT_EQ(run.one("SELECT HH FROM QRNYHZL WHERE LOCKED = 2").toInt(), 203);
    // Taking the mark back sets 0 and not the earlier 1, so 203 ends up unlocked. The next button
    // then clears the remaining three.
    f->btn_untzClick();
    EXPECT_EQ(run.one("SELECT LOCKED FROM QRNYHZL WHERE HH = 203").toInt(), 0);
    f->btn_lsunlockedClick();
    EXPECT_EQ(run.one("SELECT COUNT(*) FROM QRNYHZL WHERE LOCKED = 1").toInt(), 0);
}

TEST_P(JjtxTest, TitleClickSortsOnceAndASecondClickUnsorts) {
    QRN_START_CLIENT(sys, run);
    const QDate d = QDate::currentDate();
    // The days 100, 300 and 200 are out of step with the customer numbers, so the sorted order
    // differs from the original one.
    customer(run, 301, d.addDays(-100), 1);
    customer(run, 302, d.addDays(-300), 1);
    customer(run, 303, d.addDays(-200), 1);
    pstr_bbdm = {"lstx", "流失提醒"};
    // A real window is shown here instead of using open(), because the clicks have to reach a
    // button and the grid's titles.
    Tfrmjjtx w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTest::mouseClick(w.lstx.btncx, Qt::LeftButton);
    ClientDataSet& c = frmqrndm->CdsQrnyhzlcx;
    ASSERT_EQ(column(c, "HH"), (QStringList{"301", "302", "303"}));
    clickTitle(*w.DBG_lsxjtx, "SJ");
    EXPECT_EQ(column(c, "HH"), (QStringList{"301", "303", "302"})) << "sorted by the days since delivery";
    EXPECT_EQ(w.DBG_lsxjtx->titleColor("SJ"), QColor(Qt::red));
    // The second click brings back the order of the query, not a descending sort, which would have
    // given 302, 303, 301.
    clickTitle(*w.DBG_lsxjtx, "SJ");
    EXPECT_EQ(column(c, "HH"), (QStringList{"301", "302", "303"})) << "unsorted again";
    EXPECT_TRUE(w.DBG_lsxjtx->hasFixedTitleColor("SJ"));
}

TEST_P(JjtxTest, IntervalRecomputeFromTheCustomersRows) {
    QRN_START_CLIENT(sys, run);
    // Days are divided by deliveries and rounded: 20 / 3 = 6.67 gives 7. A half goes to the even
    // neighbour, and no deliveries give 0 instead of a division by zero.
    EXPECT_EQ(deliveryinterval(20, 3), 7);
    EXPECT_EQ(deliveryinterval(5, 2), 2);  // 2.5 to even
    EXPECT_EQ(deliveryinterval(5, 0), 0);
    const QDate old(2026, 1, 5);
    customer(run, 301, old, 4);
    customer(run, 302, old, 9);
    // Sales on 1, 11 and 21 March: a span of 20 days with three deliveries, which gives the period
    // of 7 and the last delivery of 21 March.
    for (int i = 0; i < 3; ++i)
        line(run, {double(10 + i), 301, "销售", "1001", 1, QDate(2026, 3, 1 + 10 * i)});
    // An unposted commission row that must not count as a delivery. As a fourth one it would make
    // the period 20 / 4 = 5.
    line(run, {13, 301, "提成", "1001", 1, QDate(2026, 3, 11), "X", "D2", 0, 0, "现金", 0});
    auto f = open("lstx");
    f->btnyhzlcxqssjs1Click();
    EXPECT_EQ(run.one("SELECT SSPD FROM QRNYHZL WHERE HH = 301").toInt(), 7);
    EXPECT_EQ(dayvalue(run.one("SELECT SSDATE FROM QRNYHZL WHERE HH = 301")), QDate(2026, 3, 21));
    // A customer without rows loses his period, 9 becoming 0, but keeps his last delivery date.
    EXPECT_EQ(run.one("SELECT SSPD FROM QRNYHZL WHERE HH = 302").toInt(), 0);
    EXPECT_EQ(dayvalue(run.one("SELECT SSDATE FROM QRNYHZL WHERE HH = 302")), old);
}

TEST_P(JjtxTest, WashAndFilterReminders) {
    QRN_START_CLIENT(sys, run);
    const QDate d = QDate::currentDate();
    ASSERT_EQ(run.db->exec(
                  "INSERT INTO QRNYHZL (XH, HH, DH, GLHH, MC, XJDATE, XJPD, HXDATE1, HXPD1, HXDATE2, HXPD2, "
                  "DY, BZ) VALUES (401, 401, '01', 'C401', 'A', ?, 30, ?, 20, ?, 100, '东区一', '备')",
                  {d.addDays(-31), d.addDays(-60), d.addDays(-101)}),
              "");
    // 402 was washed exactly 30 days ago with a period of 30. That is not yet overdue, so the wash
    // list leaves him out, while 401 with 31 days is in it.
    ASSERT_EQ(
        run.db->exec("INSERT INTO QRNYHZL (XH, HH, DH, GLHH, MC, XJDATE, XJPD, HXDATE1, HXPD1, DY) VALUES "
                     "(402, 402, '01', 'C402', 'B', ?, 30, ?, 20, '西区')",
                     {d.addDays(-30), d.addDays(-25)}),
        "");
    auto w = open("xjtx");  // queried on showing
    ClientDataSet& c = frmqrndm->CdsQrnyhzlcx;
    EXPECT_EQ(column(c, "HH"), QStringList{"401"});
    EXPECT_EQ(c.value(0, "SJ").toInt(), 31);
    EXPECT_TRUE(w->rb_csdy->isHidden());
    EXPECT_TRUE(w->btn_lslocked->isHidden());
    EXPECT_EQ(w->DBG_lsxjtx->column("SJ")->title, "未洗机天数");
    w->close();

    auto h = open("hxtx");
    // Slot 1 of 401 is 40 days over (>= 30); its slot 2 is one day over; 402 is 5 over.
    c.setIndexFieldNames("HH;HXBH");
    EXPECT_EQ(column(c, "HH"), (QStringList{"401", "401"}));
    EXPECT_EQ(column(c, "CS"), (QStringList{"40", "1"}));
    EXPECT_EQ(c.value(0, "BZ1").toString(), "备");
    // Below 10 days over, 402 comes in with his 25 - 20 = 5. 401 keeps a single row; of his slots
    // it is the second, 1 day over, that lies under the limit.
    h->rb_csxy->setChecked(true);
    h->ed_days->setText("10");
    h->btn_lsxjcxClick();
    c.setIndexFieldNames("HH;HXBH");
    EXPECT_EQ(column(c, "HH"), (QStringList{"401", "402"}));
    h->cb_dy->setChecked(true);
    // The choices are replaced by one made up here, and an item added to an empty combo box
    // becomes the current one. "东区" finds the district "东区一", so the filter does not ask for an
    // equal name.
    h->dbl_dy->clear();
    h->dbl_dy->addItem("东区");
    h->btn_lsxjcxClick();
    EXPECT_EQ(column(c, "HH"), QStringList{"401"});
    EXPECT_EQ(h->DBG_lsxjtx->column("SJ")->title, "未换芯天数");
}

TEST_P(JjtxTest, PromotionsCommissionsAndDebts) {
    QRN_START_CLIENT(sys, run);
    const QDate d = QDate::currentDate();
    // A machine given with a water sale of the same document; a second gift without a sale.
    line(run, {1, 501, "赠送", "3001", 1, d, "X", "P1"});
    // The sale shares document P1 with the gift, which is what pairs them into one row of the
    // list.
    line(run, {2, 501, "销售", "1001", 10, d, "X", "P1", 100, 100});
    line(run, {3, 502, "预赠", "3001", 1, d, "X", "P2"});
    auto m = open("mssj");
    m->btn_mssjcxClick();
    ClientDataSet& l = frmqrndm->CdsQrnldzlcx;
    ASSERT_EQ(column(l, "HH"), (QStringList{"501", "502"}));
    // SPCODE1 is the product given away and SPCODE the one sold, with the amount of the sale. The
    // gift on P2 has no sale and is still listed, with an empty SPCODE.
    EXPECT_EQ(l.value(0, "SPCODE1").toString(), "3001");
    EXPECT_EQ(l.value(0, "SPCODE").toString(), "1001");
    EXPECT_DOUBLE_EQ(l.value(0, "JE").toDouble(), 100);
    EXPECT_EQ(l.value(1, "SPCODE").toString(), "");
    EXPECT_EQ(l.changeCount(), 0);
    m->close();

    // Commissions of the user's unit when the unit choice is off.
    line(run, {11, 601, "销售", "1001", 2, d, "X", "S1", 20, 20, "现金", 3, "01", "送水甲"});
    // This row and the next two each break one condition: another unit, a product other than
    // water, and not posted. Only 601 is left.
    line(run, {12, 602, "销售", "1001", 2, d, "X", "S2", 20, 20, "现金", 3, "02", "送水甲"});
    line(run, {13, 603, "销售", "2001", 2, d, "X", "S3", 20, 20, "现金", 3, "01", "送水甲"});
    line(run, {14, 604, "销售", "1001", 2, d, "X", "S4", 20, 20, "现金", 0, "01", "送水甲"});
    ASSERT_EQ(
        run.db->exec("INSERT INTO YGZL (XH, DM, SM, DH, LX) VALUES (7001, 'S01', '送水甲', '01', '送水员')"),
        "");
    // The employees are loaded after the insert, so that the form's combo box can offer the new
    // name.
    loadygzl();
    auto s = open("sstcmx");
    s->sstcmx.cb_dw->setChecked(false);
    const int at = s->dbl_ssy->findText("送水甲");
    ASSERT_GE(at, 0);
    s->dbl_ssy->setCurrentIndex(at);
    s->btnsstcmxcxClick();
    EXPECT_EQ(column(l, "HH"), QStringList{"601"});
    s->close();

    // Debts: sales, or with "进仓欠款" purchases only; the overdue variant by credit days.
    line(run, {21, 701, "销售", "1001", 1, d.addDays(-40), "X", "Q1", 50, 10, "欠款"});
    line(run, {22, 701, "进货", "1001", 1, d.addDays(-5), "J", "Q2", 30, 0, "欠款"});
    // Sold on credit but paid in full, 50 of 50, so nothing is owed and the row stays out of the
    // debt lists.
    line(run, {23, 702, "销售", "1001", 1, d.addDays(-3), "X", "Q3", 50, 50, "欠款"});
    ASSERT_EQ(
        run.db->exec(
            "INSERT INTO QRNYHZL (XH, HH, DH, GLHH, MC, YJRQ) VALUES (701, 701, '01', 'C701', 'A', 30)"),
        "");
    auto q = open("qkcx");
    q->btn_qkcxClick();
    EXPECT_EQ(column(l, "XH"), QStringList{"21"});
    q->cb_jcqk->setChecked(true);
    q->btn_qkcxClick();
    EXPECT_EQ(column(l, "XH"), QStringList{"22"});
    q->cb_jcqk->setChecked(false);
    // The sale is 40 days old and the customer has 30 credit days, so it is 10 days over. The list
    // shows these numbers in SPHMFROM and BZ, columns borrowed for the purpose.
    q->cb_qkcs->setChecked(true);
    q->btn_qkcxClick();
    ASSERT_EQ(column(l, "XH"), QStringList{"21"});
    EXPECT_EQ(l.value(0, "SPHMFROM").toString(), "40");
    EXPECT_EQ(l.value(0, "BZ").toString(), "10");
    EXPECT_EQ(q->DBG_Ldzl->column("JSR")->title, "月结天数");
    // The print goes to the grid print under the mode's title, with the unit's name in TXtcs.
    QStringList printed;
    // The output function collects the captions in place of a printout. It refers to a local list,
    // so it is removed again right after the print.
    setReportOutput([&](qrn::report::Report&, const QString& caption) { printed << caption; });
    // Emptied first, so that the name found afterwards must have been filled in by the print.
    pstr_xtcs.MC.clear();
    q->btn_qkprintClick();
    setReportOutput(nullptr);
    EXPECT_EQ(printed, QStringList{"提醒"});
    EXPECT_EQ(pstr_xtcs.MC, frmqrndm->CdsQrnxtcs.text("MC").trimmed());
    EXPECT_FALSE(pstr_xtcs.MC.isEmpty());
    q->cb_glhh->setChecked(true);
    // The text is compared as a card number, quotes included. Read as part of the SQL, its second
    // half would be true for each row and the list would not be empty.
    q->ed_glhh->setText("nobody' OR '1'='1");
    q->btn_qkcxClick();
    EXPECT_EQ(l.recordCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, JjtxTest, ::testing::ValuesIn(qrn::test::engines()),
                         qrn::test::engineParamName);
