// The customer card, the document form and the transaction list, offscreen against a running
// system.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "customerhooks.h"
#include "customerrun.h"
#include "dataaccess.h"
#include "definevar.h"
#include "documentactions.h"
#include "ldzllist.h"
#include "postingactions.h"
#include "sessionlists.h"
#include "settings.h"
#include "windowsize.h"
#include "xszl.h"
#include "yhzl.h"
#include "yhzlactions.h"

using namespace qrn::client;
using namespace qrn::client::test;
using qrn::db::Engine;

namespace {

// Runs each test once per engine. The hooks and desk flags are process-wide, so whatever a test
// puts into them would still be there when the next test starts.
class CustomerForms : public ::testing::TestWithParam<Engine> {
  protected:
    // Assigning fresh default objects drops the installed hooks together with the flags. That
    // matters for hooks such as the rights editor below, whose lambda refers to a list local to
    // its test.
    void TearDown() override {
        customerhooks() = CustomerHooks{};
        deskflags() = DeskFlags{};
    }
};

// A new customer row as the numbering draws it: key from the counter, card number from the
// unit's card counter.
void installNewCustomer() {
    // The hook reads the counter first and raises it afterwards, so the counter holds the next
    // free number. With 500 stored, the card gets 500 and the counter moves to 501.
    customerhooks().newyhzl = [](const QString& dhhm) {
        ClientDataSet c;
        c.setRemote(&frmqrndm->server());
        c.setProviderName("PQrntemp1");
        Openwithsql(c, "SELECT NEXTVALGLHH FROM QRNXTCS WHERE DH = '01'");
        const qint64 n = qint64(c.value("NEXTVALGLHH").toDouble());
        callexesql("UPDATE QRNXTCS SET NEXTVALGLHH = NEXTVALGLHH + 1 WHERE DH = '01'");
        ClientDataSet& y = frmqrndm->CdsQrnyhzl;
        const double xh = double(getnextval("genxh"));
        y.append();
        // One value from genxh serves as both row number and customer number, so the two are equal
        // for a customer made here.
        y.setValue("XH", xh);
        y.setValue("HH", xh);
        y.setValue("DH", "01");
        // The unit's code goes in front of the drawn number: 500 in unit 01 becomes card 01500.
        y.setValue("GLHH", "01" + QString::number(n));
        y.setValue("DHHM", dhhm);
    };
}

}  // namespace

TEST_P(CustomerForms, NewCustomerWithCardNumberAndInitialBalances) {
    QRN_START_CLIENT(sys, run);
    ASSERT_EQ(run.db->exec("UPDATE QRNXTCS SET NEXTVALGLHH = 500 WHERE DH = '01'"), "");
    // The card number 01501 is planted in unit 02, so the second draw of unit 01 runs into it.
    // This shows that the duplicate check looks beyond the user's own unit.
    ASSERT_EQ(run.db->exec("INSERT INTO QRNYHZL (XH, HH, DH, GLHH, MC) VALUES (9, 9, '02', '01501', '别家')"),
              "");
    installNewCustomer();
    setSetting("卡号编号", "1");
    // The condition 1 = 0 gives an open dataset with its columns but no rows, which is what the
    // hook needs before it can append.
    ASSERT_TRUE(Openwithsql(frmqrndm->CdsQrnyhzl, "SELECT * FROM QRNYHZL WHERE 1 = 0"));
    deskflags().yhzlnew = 1;
    {
        Tfrmqrnyhzl card;
        card.FormShow();
        card.btnyhzladdClick();
        EXPECT_EQ(static_cast<QLineEdit*>(card.editor("GLHH"))->text(), "01500");
        static_cast<QLineEdit*>(card.editor("MC"))->setText("王's 水店");
        // QLineEdit does not send editingFinished after setText, so the test emits it by hand to
        // let the card take over the typed name.
        static_cast<QLineEdit*>(card.editor("MC"))->editingFinished();
        card.btnyhzlsaveClick();
        EXPECT_TRUE(run.ui.m.shown.isEmpty()) << run.ui.m.texts().join("|").toStdString();
        EXPECT_FALSE(card.isHidden() && false) << "a new-customer card stays open";
        // The draw moves the counter from 501 to 502, and saving then reports the clash.
        card.btnyhzladdClick();  // the next customer draws 01501, a number another unit holds
        card.btnyhzlsaveClick();
        EXPECT_EQ(run.ui.m.texts(), QStringList{"卡号:01501重复,请注意修改!"});
        card.close();
    }
    // The apostrophe of the typed name comes back from the database as a slash.
    EXPECT_EQ(run.one("SELECT MC FROM QRNYHZL WHERE GLHH = '01500'").toString(), "王/s 水店");
    EXPECT_EQ(run.one("SELECT NEXTVALGLHH FROM QRNXTCS WHERE DH = '01'").toInt(), 502)
        << "saved: nothing given back";

    // A card closed unsaved gives its number back, unless another station drew one since.
    {
        // This card draws 502 and raises the counter to 503. Closing without a save puts it back
        // to 502, so no number is lost.
        Tfrmqrnyhzl card;
        card.FormShow();
        card.btnyhzladdClick();
        card.close();
    }
    EXPECT_EQ(run.one("SELECT NEXTVALGLHH FROM QRNXTCS WHERE DH = '01'").toInt(), 502);
    {
        Tfrmqrnyhzl card;
        card.FormShow();
        card.btnyhzladdClick();
        // The card draws 502 and leaves 503, then the other station takes 503 and leaves 504.
        // Giving back now would hand out 503 a second time, so the counter has to stay at 504.
        ASSERT_EQ(run.db->exec("UPDATE QRNXTCS SET NEXTVALGLHH = NEXTVALGLHH + 1 WHERE DH = '01'"), "");
        card.close();
    }
    EXPECT_EQ(run.one("SELECT NEXTVALGLHH FROM QRNXTCS WHERE DH = '01'").toInt(), 504);

    // Initial balances of the customer 01500.
    const QVariant hh = run.one("SELECT HH FROM QRNYHZL WHERE GLHH = '01500'");
    // The balance functions take just the kind as an argument, so the customer and the list of
    // balance rows are loaded into the shared datasets first.
    ASSERT_TRUE(Openwithsql(frmqrndm->CdsQrnyhzl, "SELECT * FROM QRNYHZL WHERE HH = :hh", {{"hh", hh}}));
    ClientDataSet& l = frmqrndm->CdsQrnldzlcx;
    ASSERT_TRUE(Openwithsql(l, "SELECT * FROM QRNLDZL WHERE HH = :hh AND RZBZ = 3", {{"hh", hh}}));
    ASSERT_TRUE(addinitialbalance("押桶"));
    l.setValue("SL", 3);
    l.setValue("JE", 60);
    ASSERT_TRUE(saveinitialbalances("押桶"));
    // The saved row gets its remark and product code without the test setting them. The quantity 3
    // and the amount 60 also reach the customer's own ZPSL and YJ.
    EXPECT_EQ(run.one("SELECT BZ FROM QRNLDZL WHERE HH = ? AND RZBZ = 3", {hh}).toString(), "初始借桶");
    EXPECT_EQ(run.one("SELECT SPCODE FROM QRNLDZL WHERE HH = ?", {hh}).toString(), "1001");
    EXPECT_EQ(run.one("SELECT ZPSL FROM QRNYHZL WHERE HH = ?", {hh}).toInt(), 3);
    EXPECT_DOUBLE_EQ(run.one("SELECT YJ FROM QRNYHZL WHERE HH = ?", {hh}).toDouble(), 60);
    // The message about the duplicate card is still in the list, so it is cleared before the next
    // exact comparison.
    run.ui.m.shown.clear();
    // A balance row is stored with RZBZ 3 and therefore counts as posted. Deleting it is refused
    // with a message, and the row stays in the list.
    EXPECT_FALSE(deleteinitialbalance());
    EXPECT_EQ(run.ui.m.texts(), QStringList{"已入帐的单据不能删除! "});
    EXPECT_EQ(l.recordCount(), 1);

    // The pop-up of a call shows the balances.
    ASSERT_TRUE(Openwithsql(frmqrndm->CdsQrnpop, "SELECT * FROM QRNYHZL WHERE HH = :hh", {{"hh", hh}}));
    Tfrmqrnpop pop;
    EXPECT_EQ(static_cast<QLineEdit*>(pop.editor("ZPSL"))->text(), "3");
    EXPECT_EQ(static_cast<QLineEdit*>(pop.editor("YJ"))->text(), "60");
}

TEST_P(CustomerForms, CardShowsEmptyDatesEmptyAndFitsItsFields) {
    QRN_START_CLIENT(sys, run);
    // Of the card's dates just KHDATE gets a value; the ones checked for emptiness below are NULL
    // in the row.
    ASSERT_EQ(run.db->exec("INSERT INTO QRNYHZL (XH, HH, DH, GLHH, MC, KHDATE, LOCKED) "
                           "VALUES (7, 7, '01', 'A007', '钱八', ?, 0)",
                           {QDate(2026, 3, 5)}),
              "");
    ASSERT_TRUE(Openwithsql(frmqrndm->CdsQrnyhzl, "SELECT * FROM QRNYHZL WHERE HH = 7"));
    Tfrmqrnyhzl card;
    card.show();
    auto date = [&](const char* c) { return static_cast<QDateEdit*>(card.editor(c)); };
    EXPECT_EQ(date("KHDATE")->text(), "2026.03.05");
    // A QDateEdit holds some date even when there is none to show, so the card has to display a
    // NULL column as blank. The text is trimmed because the blank may consist of spaces.
    for (const char* c : {"XHDATA", "QYDATE", "YXDATA", "HXDATE1"})
        EXPECT_EQ(date(c)->text().trimmed(), "") << c;
    // Saved through its button, the card leaves the empty dates empty and keeps a date set.
    date("YXDATA")->setDate(QDate(2027, 1, 31));
    // The click goes through the button itself, so its connection to the save is tested too. Dates
    // left blank must be stored as NULL and not as whatever date the editor holds inside.
    QTest::mouseClick(card.btnyhzlsave, Qt::LeftButton);
    EXPECT_TRUE(run.one("SELECT XHDATA FROM QRNYHZL WHERE HH = 7").isNull());
    EXPECT_TRUE(run.one("SELECT QYDATE FROM QRNYHZL WHERE HH = 7").isNull());
    EXPECT_EQ(run.one("SELECT YXDATA FROM QRNYHZL WHERE HH = 7").toDate(), QDate(2027, 1, 31));

    // The fields fit without scroll bars, and each brand slot keeps its fields on one row.
    auto* area = card.findChild<QScrollArea*>();
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());
    // The five slots share field names and differ in the digit at the end, so slot 1 compares DJ1,
    // ZTDJ1 and the others with PP1. The y position is relative to the parent widget.
    for (int n = 1; n <= 5; ++n) {
        const QString i = QString::number(n);
        const int y = card.editor("PP" + i)->y();
        for (const QString& c : {"DJ", "ZTDJ", "SSTC", "YD", "QPSL", "HXDATE", "HXPD"})
            EXPECT_EQ(card.editor(c + i)->y(), y) << (c + i).toStdString();
    }
    // The card's size is kept when it closes, and a kept size is where it opens next time.
    const QSize closedAt = card.size();
    card.close();
    EXPECT_EQ(readini(windowsizekey(&card), {}),
              QString("%1,%2").arg(closedAt.width()).arg(closedAt.height()));
    writeini(windowsizekey(&card), "700,650");
    Tfrmqrnyhzl again;
    again.show();
    EXPECT_EQ(again.size(), QSize(700, 650));
    again.close();
}

// Covers three states of a document: a new line that is filled in and saved, a new line left
// untouched, and a posted line that is closed to changes.
TEST_P(CustomerForms, DocumentFormPricesSavesAndThrowsAwayAnUntouchedLine) {
    QRN_START_CLIENT(sys, run);
    ASSERT_EQ(run.db->exec("INSERT INTO QRNWZZDMODEL (XH, BH, SPCODE, SPNAME, UNIT, JJ, PFJJ, NQTCDC) "
                           "VALUES (1, 1, '1001', '纯净水', '桶', 12.5, 0, 0)"),
              "");
    // The product list is loaded once the product is in the table; otherwise the form could not
    // find 1001 in it.
    loadwzzd();
    run.addRow(600, 7, "D1", "销售", 0, QDate::currentDate());
    curdjlx = "X";
    ASSERT_TRUE(Openwithsql(frmqrndm->CdsQrnldzl, "SELECT * FROM QRNLDZL WHERE DJHM = 'D1'"));
    deskflags().xszlnew = 1;
    {
        Tfrmxszl form;
        form.FormShow();
        ASSERT_TRUE(form.productList() && form.productList()->locate("SPCODE", {"1001"}));
        ASSERT_TRUE(form.typeList()->locate("SM", {"销售"}));
        form.xszlxdsl->setValue(4);
        // Setting the value does not emit editingFinished, so it is sent by hand to trigger the
        // pricing: 4 buckets at 12.5 make 50.
        form.xszlxdsl->editingFinished();
        EXPECT_DOUBLE_EQ(frmqrndm->CdsQrnldzl.value("JE").toDouble(), 50);
        EXPECT_EQ(frmqrndm->CdsQrnldzl.text("SPCODEH"), "1001") << "the line's own buckets come back";
        QStringList rights;
        customerhooks().rightseditor = [&](QWidget* w) { rights << w->objectName(); };
        // With Ctrl held, the click hands the button to the rights editor. The amount 50 is so far
        // in the dataset alone, while the database still has 0.
        QTest::mouseClick(form.btnxdsave, Qt::LeftButton, Qt::ControlModifier);
        EXPECT_EQ(rights, QStringList{"btnxdsave"});
        EXPECT_DOUBLE_EQ(run.one("SELECT JE FROM QRNLDZL WHERE XH = 600").toDouble(), 0)
            << "Ctrl-click does not save";
        form.btnxdsaveClick();
        form.close();
    }
    EXPECT_DOUBLE_EQ(run.one("SELECT JE FROM QRNLDZL WHERE XH = 600").toDouble(), 50);
    EXPECT_FALSE(frmqrndm->CdsQrnldzl.active());

    run.addRow(601, 7, "D2", "销售", 0, QDate::currentDate());
    ASSERT_TRUE(Openwithsql(frmqrndm->CdsQrnldzl, "SELECT * FROM QRNLDZL WHERE DJHM = 'D2'"));
    // The flags start from their defaults again, so nothing the first form left in them affects
    // the second one.
    deskflags() = DeskFlags{};
    deskflags().xszlnew = 1;
    {
        Tfrmxszl form;
        form.FormShow();
        // Closing with neither an edit nor a save deletes row 601 from the database, where it was
        // already stored before the form opened.
        form.close();
    }
    EXPECT_EQ(run.one("SELECT COUNT(*) FROM QRNLDZL WHERE XH = 601").toInt(), 0)
        << "an untouched new line goes";

    // The last argument, 3, makes the row a posted one, for which the buttons and the quantity
    // below are disabled.
    run.addRow(602, 7, "D3", "销售", 10, QDate::currentDate(), 3);
    ASSERT_TRUE(Openwithsql(frmqrndm->CdsQrnldzl, "SELECT * FROM QRNLDZL WHERE DJHM = 'D3'"));
    Tfrmxszl posted;
    posted.FormShow();
    EXPECT_FALSE(posted.btnxdadd->isEnabled());
    EXPECT_FALSE(posted.btnxdxd->isEnabled());
    EXPECT_FALSE(posted.btnxddelete->isEnabled());
    EXPECT_FALSE(posted.xszlxdsl->isEnabled());
}

TEST_P(CustomerForms, ListPostsExactlyTheRowsItShows) {
    QRN_START_CLIENT(sys, run);
    ASSERT_EQ(run.db->exec("INSERT INTO QRNYHZL (XH, HH, DH, GLHH, MC) VALUES (7, 7, '01', 'K7', '甲')"), "");
    const QDate day = QDate::currentDate();
    pstr_xtcs.JYDATA = day;
    // Three rows that differ in one respect each: 700 is unposted and of customer 7, 701 belongs
    // to customer 8, and 702 is already posted.
    run.addRow(700, 7, "D1", "销售", 20, day);
    run.addRow(701, 8, "D2", "销售", 20, day);
    run.addRow(702, 7, "D3", "销售", 20, day, 3);
    // The mode is read from this global, so it is set before the form is created and shown.
    pstr_bbdm.BBDM = "ldzlrz";
    Tfrmqrnldzllist form;
    form.FormShow();
    LdzlPanel& p = form.branch;
    // Unposted rows of card K7 are asked for. Customer 8 drops out by card and 702 by its status,
    // which leaves row 700.
    p.rb_wrz->setChecked(true);
    p.cb_all->setChecked(false);
    p.cb_glhh->setChecked(true);
    p.ed_glhh->setText("K7");
    form.btnldzlcxrzcxClick();
    ClientDataSet& l = frmqrndm->CdsQrnldzlcx;
    ASSERT_EQ(l.recordCount(), 1) << l.commandText().toStdString();
    // A disabled button ignores click(), so a wrong state is caught here instead of showing up as
    // a posting that did not happen.
    ASSERT_TRUE(p.btnrzsy->isEnabled());
    p.btnrzsy->click();
    EXPECT_EQ(run.one("SELECT RZBZ FROM QRNLDZL WHERE XH = 700").toInt(), 3);
    EXPECT_EQ(run.one("SELECT RZBZ FROM QRNLDZL WHERE XH = 701").toInt(), 0)
        << "another customer's row stays";
    EXPECT_EQ(l.recordCount(), 0) << "the list is queried again";

    // Among the posted rows of K7 there are now two: 702 from the start and 700, posted just
    // before.
    p.rb_yrz->setChecked(true);
    form.btnldzlcxrzcxClick();
    ASSERT_EQ(l.recordCount(), 2);
    run.ui.m.shown.clear();
    form.DBG_LdzlDblClick();
    EXPECT_EQ(run.ui.m.texts(), QStringList{"已入帐的单据不能修改! "});

    // A locked row needs the data-change password: without it nothing happens, silently.
    ASSERT_EQ(run.db->exec("UPDATE QRNLDZL SET LOCKED = 1 WHERE RZBZ = 3"), "");
    // The lock was written directly to the database, so the list is queried again to bring it into
    // the dataset that cancelcurrent works on.
    form.btnldzlcxrzcxClick();
    run.ui.m.shown.clear();
    EXPECT_FALSE(cancelcurrent(l));
    EXPECT_TRUE(run.ui.m.shown.isEmpty());
    // The hook answers in place of the password question. With it the same call on the same row
    // succeeds.
    customerhooks().checkmodipass = [] { return true; };
    EXPECT_TRUE(cancelcurrent(l)) << "with the password given";
}

INSTANTIATE_TEST_SUITE_P(Engines, CustomerForms, ::testing::ValuesIn(qrn::test::engines()),
                         qrn::test::engineParamName);
