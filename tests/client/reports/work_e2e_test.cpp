// Schedule items, their reminder pop-up and the order notice against a running system on both
// engines.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "customerhooks.h"
#include "customerrun.h"
#include "dataaccess.h"
#include "definevar.h"
#include "deskcondition.h"
#include "formopeners.h"
#include "qrndm.h"
#include "qrnpopsms.h"
#include "qrnwork.h"
#include "qrnworkdo.h"
#include "settings.h"
#include "workforms.h"
#include "workitems.h"

using namespace qrn::client;
using namespace qrn::client::test;
using qrn::db::Engine;

namespace {

// Each test runs once per Engine value, supplied by the suite instantiation at the end.
class WorkTest : public ::testing::TestWithParam<Engine> {
  protected:
    // The hooks sit behind one shared accessor, and the lambdas a test installs capture its locals
    // by reference. Resetting them here keeps a later test from calling into a stack frame that is
    // gone.
    void TearDown() override { customerhooks() = CustomerHooks{}; }
};

// hh serves as both XH and HH, and GLHH is derived from it, so 102 is stored as "C102". The ASSERT
// leaves only this helper, which is why it returns void.
void customer(CustomerRun& run, double hh, const QString& mc) {
    ASSERT_EQ(run.db->exec("INSERT INTO QRNYHZL (XH, HH, DH, GLHH, MC, DZ, SMSHM, VIPBZ, SSY) VALUES "
                           "(?, ?, '01', ?, ?, '路一号', '1390000', 'V', '送水甲')",
                           {hh, hh, QString("C%1").arg(hh), mc}),
              "");
}

// The main window's search over the customer index, as the schedule form calls it.
void search(const DeskCondition& c) {
    frmqrndm->CdsQrnyhzlindex.setPacketRecords(-1);
    // The condition's text goes into the statement while its values travel separately as
    // parameters. The brackets hold an OR inside the condition together, and the sort by GLHH
    // fixes the row order that setRecNo relies on below.
    Openwithsql(frmqrndm->CdsQrnyhzlindex, "SELECT * FROM QRNYHZL WHERE (" + c.text + ") ORDER BY GLHH",
                c.params);
}

}  // namespace

// One form goes through adding, saving, deleting and listing, and each stage works on the rows the
// previous one left, so the order of the blocks matters.
TEST_P(WorkTest, ItemsAddedInOneGoShareANumberAndAreListedByDay) {
    QRN_START_CLIENT(sys, run);
    customer(run, 101, "张三");
    customer(run, 102, "李四");
    customer(run, 103, "王五");
    // A fixed system date makes the proposed date predictable: 4 May yields 5 May in DTP_xddata,
    // which is also the XDDATA value expected in the stored row.
    pstr_xtcs.SYSDATA = QDate(2026, 5, 4);
    QString condition;
    // The form receives its search as a callback. The lambda keeps the latest condition text so
    // that the test can look for typed text inside it.
    Tfrmqrnwork f([&](const DeskCondition& c) {
        condition = c.text;
        search(c);
    });
    f.FormShow();
    EXPECT_EQ(f.DTP_xddata->date(), QDate(2026, 5, 5));
    ClientDataSet& idx = frmqrndm->CdsQrnyhzlindex;
    ClientDataSet& items = frmqrndm->CdsQrnldzlcx;
    ASSERT_EQ(idx.recordCount(), 3);
    ASSERT_TRUE(items.active());
    EXPECT_EQ(items.recordCount(), 0);

    // A typed text is a bound value of the search.
    f.cb_mc->setChecked(true);
    // Pasted into the statement, the quote would end the literal and the OR would match every
    // customer. Zero records, together with a condition free of the typed text, show that it was
    // bound.
    f.ed_mc->setText("李' OR '1'='1");
    f.btnyhzlcxClick();
    EXPECT_EQ(idx.recordCount(), 0);
    EXPECT_FALSE(condition.contains("OR '1'"));
    f.ed_mc->setText("");
    f.cb_mc->setChecked(false);
    f.btnyhzlcxClick();

    // This value is the lower bound for the shared DJHM. If it is 500, the items must carry 501 or
    // 502, so a number drawn only after the later items would fail.
    const qint64 before = run.one("SELECT GID FROM DUAL").toLongLong();
    // Record numbers start at 0, so rows 0 to 2 are customers 101, 102 and 103.
    for (int r = 0; r < 3; ++r) {
        idx.setRecNo(r);
        f.btnoasingalClick();
    }
    // Choosing customer 101 a second time must bring only the message; the count below stays at 3.
    // The message list is emptied first so that it holds nothing but this click's answer.
    idx.setRecNo(0);
    run.ui.m.shown.clear();
    f.btnoasingalClick();
    EXPECT_EQ(run.ui.m.texts(), QStringList{kAlreadyChosen});
    ASSERT_EQ(run.one("SELECT COUNT(*) FROM QRNLDZL").toInt(), 3);
    EXPECT_EQ(run.one("SELECT COUNT(DISTINCT DJHM) FROM QRNLDZL").toInt(), 1);
    const qint64 djhm = run.one("SELECT DJHM FROM QRNLDZL WHERE HH = 101").toString().toLongLong();
    EXPECT_GT(djhm, before);
    EXPECT_LE(djhm, before + 2) << "the first item's number is drawn first";
    qrn::db::ResultSet rs;
    ASSERT_EQ(run.db->select(
                  "SELECT DJLX, JYLX, DJLXSM, FKFS, RZBZ, JSBZ, DHHM, GLHH, VIPBZ, SSY, JSR, XDDATA, TIM "
                  "FROM QRNLDZL WHERE HH = 102",
                  {}, &rs),
              "");
    const QVariantList& row = rs.rows[0];
    EXPECT_EQ(QStringList({row[0].toString(), row[1].toString(), row[2].toString(), row[3].toString()}),
              (QStringList{"Y", "日程", "未处理", "收款"}));
    EXPECT_EQ(row[4].toInt(), 3);
    EXPECT_EQ(row[5].toInt(), 0);
    EXPECT_EQ(row[6].toString(), "1390000");
    EXPECT_EQ(row[7].toString(), "C102");
    EXPECT_EQ(row[10].toString(), pstr_user.SM);
    // The date column may come back as a date or as ISO text depending on the engine, so text is
    // parsed when the direct conversion gives no valid date.
    EXPECT_EQ(
        row[11].toDate().isValid() ? row[11].toDate() : QDate::fromString(row[11].toString(), Qt::ISODate),
        QDate(2026, 5, 5));
    EXPECT_EQ(row[12].toString().size(), 8);

    // The note typed into the memo is saved with 保存.
    items.setRecNo(1);
    // The current record is the second item, customer 102, because items follow the order of
    // adding. Both the save and the delete below act on that record.
    f.memo_bz->setPlainText("回访");
    f.btnsmssaveClick();
    EXPECT_EQ(run.one("SELECT BZ FROM QRNLDZL WHERE HH = 102").toString(), "回访");
    // 撤消 deletes the stored item.
    f.btnoacancelsingalClick();
    EXPECT_EQ(run.one("SELECT COUNT(*) FROM QRNLDZL WHERE HH = 102").toInt(), 0);
    EXPECT_EQ(items.recordCount(), 2);

    // Listing: the arrangement day's items; unticked, none; adding while a query shows is refused.
    f.cb_jydata->setChecked(true);
    // Two items remain after the delete, 101 and 103, and the date picker still has the value the
    // form gave it.
    f.btnldzlcxrzcxClick();
    EXPECT_EQ(items.recordCount(), 2);
    f.cb_open->setChecked(false);
    f.btnldzlcxrzcxClick();
    EXPECT_EQ(items.recordCount(), 0);
    f.cb_open->setChecked(true);
    // The day before the system date has no items, so an empty list here comes from the date
    // filter and not from cb_open, which is ticked again.
    f.DTP_jydata->setDate(QDate(2026, 5, 3));
    f.btnldzlcxrzcxClick();
    EXPECT_EQ(items.recordCount(), 0);
    run.ui.m.shown.clear();
    f.btnoasingalClick();
    EXPECT_EQ(run.ui.m.texts(), QStringList{kQueryState});
    // The two items are still stored, so zero records shows that without the date tick the button
    // does not list the whole table.
    f.cb_jydata->setChecked(false);
    f.btnldzlcxrzcxClick();
    EXPECT_EQ(items.recordCount(), 0);

    f.edit_interval->setText("25");
    EXPECT_EQ(f.interval(), 25);
    f.close();
    // Both datasets belong to frmqrndm and outlive the form, so closing the form has to close
    // them.
    EXPECT_FALSE(items.active());
    EXPECT_FALSE(idx.active());
}

TEST_P(WorkTest, PopupMarksTheCurrentItemDoneOrOpen) {
    QRN_START_CLIENT(sys, run);
    const QDate d = QDate::currentDate();
    // Both items share DJHM 'W1' and differ in XH, so a mark written by DJHM alone would show up
    // on the wrong row.
    for (int i = 1; i <= 2; ++i)
        ASSERT_EQ(
            run.db->exec(
                "INSERT INTO QRNLDZL (XH, HH, DH, DJHM, DJLX, JYLX, DJLXSM, JSBZ, RZBZ, XDDATA, JYDATA, "
                "BZ) VALUES (?, ?, '01', 'W1', 'Y', '日程', '未处理', 0, 3, ?, ?, ?)",
                {i, 100 + i, d, d, QString("事%1").arg(i)}),
            "");
    ClientDataSet& due = frmqrndm->CdsQrnldzlcx1;
    due.setPacketRecords(-1);
    // The dataset is opened before the form is built, since the memo is expected to show the first
    // item straight after construction.
    ASSERT_TRUE(Openwithsql(due, "SELECT * FROM QRNLDZL WHERE JSBZ = 0 ORDER BY XH"));
    Tfrmqrnworkdo w;
    EXPECT_EQ(w.memo_bz->toPlainText(), "事1");
    w.pop_knowClick();
    EXPECT_EQ(run.one("SELECT JSBZ FROM QRNLDZL WHERE XH = 1").toInt(), 1);
    // The item no longer meets the JSBZ = 0 condition once marked, yet it stays current in the
    // open dataset, so the second button can set it back to 0.
    w.pop_notknowClick();
    EXPECT_EQ(run.one("SELECT JSBZ FROM QRNLDZL WHERE XH = 1").toInt(), 0);
    due.setRecNo(1);
    w.pop_knowClick();
    EXPECT_EQ(run.one("SELECT JSBZ FROM QRNLDZL WHERE XH = 2").toInt(), 1);
    w.close();
    EXPECT_FALSE(due.active());
}

// Every case rebuilds the same order, sets the mode and then opens a notice, so no case depends on
// the outcome of another.
TEST_P(WorkTest, OrderNoticePrintsAndRecordsTheReceiptByMode) {
    QRN_START_CLIENT(sys, run);
    int prints = 0;
    // The hook stands in for the printer: it counts the calls and returns true so that the code
    // after printing goes on.
    customerhooks().printdj = [&] {
        ++prints;
        return true;
    };
    customerhooks().setprintbz = [] {};
    // Customer 101 gets two lines and customer 102 one, all under DJHM 'D1'. A receipt that picked
    // its rows by DJHM alone would also change row 9.
    auto order = [&] {
        run.db->exec("DELETE FROM QRNLDZL");
        run.db->exec("DELETE FROM YGZLMSG");
        for (int i = 1; i <= 2; ++i)
            ASSERT_EQ(
                run.db->exec("INSERT INTO QRNLDZL (XH, HH, DH, DJHM, DJLX, JYLX, SPCODE, RZBZ, JSBZ) VALUES "
                             "(?, 101, '01', 'D1', 'X', '销售', ?, 0, 0)",
                             {i, QString("100%1").arg(i)}),
                "");
        ASSERT_EQ(run.db->exec("INSERT INTO QRNLDZL (XH, HH, DH, DJHM, DJLX, JYLX, RZBZ, JSBZ) VALUES "
                               "(9, 102, '01', 'D1', 'X', '销售', 0, 0)"),
                  "");
        ASSERT_EQ(
            run.db->exec(
                "INSERT INTO YGZLMSG (XH, DH, NEWBZ, HH, DJHM, FROMSM) VALUES (9101, '01', 2, 101, 'D1', "
                "'调度')"),
            "");
        // Counting restarts with each order, so the expected print counts are per case and not
        // running totals.
        prints = 0;
    };
    auto notice = [](const QString& hh) {
        auto f = std::make_unique<Tfrmqrnpopsms>();
        f->edit_xh->setText("9101");
        f->edit_hh->setText(hh);
        f->edit_djhm->setText("D1");
        return f;
    };
    // Receipt means that both lines of customer 101 are marked, the message's NEWBZ has gone from
    // 2 to 3, and FROMSM has changed from '调度' to the current user.
    auto received = [&] {
        return run.one("SELECT COUNT(*) FROM QRNLDZL WHERE HH = 101 AND JSBZ = 3 AND DJLXSM = '已接收'")
                       .toInt() == 2 &&
               run.one("SELECT NEWBZ FROM YGZLMSG WHERE XH = 9101").toInt() == 3 &&
               run.one("SELECT FROMSM FROM YGZLMSG WHERE XH = 9101").toString() == pstr_user.SM;
    };

    // "3": printing marks the order received and closes the notice.
    order();
    setSetting("接单后自动打印", "3");
    auto a = notice("101");
    a->btnpopmsgprintClick();
    EXPECT_EQ(prints, 1);
    EXPECT_TRUE(received());
    EXPECT_TRUE(a->closing());
    EXPECT_EQ(run.one("SELECT JSBZ FROM QRNLDZL WHERE XH = 9").toInt(), 0) << "another customer's order";
    EXPECT_FALSE(run.one("SELECT SPHMFROM FROM QRNLDZL WHERE XH = 1").toString().isEmpty());

    // "2": the order prints first; only "收到" marks it received.
    order();
    setSetting("接单后自动打印", "2");
    auto b = notice("101");
    b->btnpopmsgprintClick();
    EXPECT_EQ(prints, 1);
    EXPECT_FALSE(received());
    b->btnsdClick();
    EXPECT_TRUE(received());
    // "3": "收到" does nothing.
    order();
    setSetting("接单后自动打印", "3");
    auto c = notice("101");
    c->btnsdClick();
    EXPECT_FALSE(received());
    EXPECT_FALSE(c->closing());

    // An order posted before the notice is handled: the message is read and nothing prints.
    order();
    // With RZBZ at 3 the print button sets NEWBZ to 0, not to the 3 of a receipt, and the notice
    // stays open.
    run.db->exec("UPDATE QRNLDZL SET RZBZ = 3");
    auto p = notice("101");
    p->btnpopmsgprintClick();
    EXPECT_EQ(prints, 0);
    EXPECT_EQ(run.one("SELECT NEWBZ FROM YGZLMSG WHERE XH = 9101").toInt(), 0);
    EXPECT_FALSE(p->closing());

    // A key that is no number names no order.
    order();
    setSetting("接单后自动打印", "4");
    // Spliced into a statement, this text would match every row; the count over the whole table
    // must therefore stay at 0.
    auto x = notice("101 OR 1=1");
    x->btnsdClick();
    EXPECT_EQ(run.one("SELECT COUNT(*) FROM QRNLDZL WHERE JSBZ = 3").toInt(), 0);

    // Mode "1" through the message poll's hook: printed and received without a window.
    order();
    setSetting("接单后自动打印", "1");
    OrderNotice n;
    n.caption = "接单信息提示";
    n.xh = "9101";
    n.hh = "101";
    n.djhm = "D1";
    n.print = true;
    n.show = false;
    // The checks follow directly, so printing and receipt must be finished when the call returns.
    formOpeners().openOrderNotice(n);
    EXPECT_EQ(prints, 1);
    EXPECT_TRUE(received());
}

INSTANTIATE_TEST_SUITE_P(Engines, WorkTest, ::testing::ValuesIn(qrn::test::engines()),
                         qrn::test::engineParamName);
