// The document form driven through its widgets against a running system: picks from the type,
// product, commission-standard and return-brand lists, the quantity typed, the buttons clicked.
#include "xszl.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "customerhooks.h"
#include "customerrun.h"
#include "dataaccess.h"
#include "definevar.h"
#include "documentactions.h"
#include "qrngrid.h"
#include "reportqrn.h"
#include "sessionlists.h"
#include "settings.h"
#include "widgetpick.h"

using namespace qrn::client;
using namespace qrn::client::test;
using qrn::db::Engine;

namespace {

// Drives the document form with real key, mouse and focus events and checks what reaches the
// dataset and the database. A test seeds products and the customer, adds a document line, loads it
// with openDocument into the shared CdsQrnldzl and only then builds the form, which must be the
// active window for focus to work. Picks and typing change the loaded line, the save button writes
// it, and saved reads it back. Hooks, desk flags and the mode in pstr_bbdm are global and are
// reset after each test.
class DocumentForm : public ::testing::TestWithParam<Engine> {
  protected:
    // The hooks installed by the tests capture local variables by reference, so they must not
    // outlive the test. TearDown also runs after a failed ASSERT_, where code at the end of a test
    // body would be skipped.
    void TearDown() override {
        customerhooks() = CustomerHooks{};
        deskflags() = DeskFlags{};
        pstr_bbdm = {};
    }
};

// Two bottled waters, a commission standard and customer 7 of unit 01.
void seed(CustomerRun& run) {
    ASSERT_EQ(run.db->exec("INSERT INTO QRNWZZDMODEL (XH, BH, SPCODE, SPNAME, UNIT, MODEL, JJ, PFJJ, NQTCDC) "
                           "VALUES (1, 1, '1001', '纯净水', '桶', '18L', 10, 0, 0), "
                           "(2, 1, '1002', '矿泉水', '桶', '18L', 12, 0, 0)"),
              "");
    ASSERT_EQ(run.db->exec("INSERT INTO QRNBZDM (XH, BM, DM, SM) VALUES (900081, 'SSTC', '01', '0.25')"), "");
    ASSERT_EQ(run.db->exec("INSERT INTO QRNYHZL (XH, HH, DH, MC, VIPBZ) VALUES (7, 7, '01', '张三', '')"),
              "");
    // The lists are copies held by the client, so the rows just inserted are seen only after this
    // reload; a test that adds more list rows has to reload again.
    loadbzdm();
    loadwzzd();
}

void openDocument(const QString& djhm) {
    // Runs before the form is built, and again after a direct UPDATE, because the dataset keeps
    // the rows as it read them.
    ASSERT_TRUE(Openwithsql(frmqrndm->CdsQrnldzl, "SELECT * FROM QRNLDZL WHERE DJHM = :d ORDER BY SPCODE",
                            {{"d", djhm}}));
}

// The saved line's columns.
QStringList saved(CustomerRun& run, double xh, const QString& cols) {
    QStringList out;
    for (const QString& c : cols.split(','))
        out << run.one("SELECT " + c + " FROM QRNLDZL WHERE XH = ?", {xh}).toString().trimmed();
    return out;
}

// What the desktop was asked to open.
class UrlsOpened : public QObject {
    Q_OBJECT
  public:
    QList<QUrl> urls;
    // The URL handler is found by its name through Qt's meta-object system, which is why this
    // needs Q_INVOKABLE and the class needs Q_OBJECT and the moc file included at the end.
    Q_INVOKABLE void open(const QUrl& u) { urls << u; }
};

}  // namespace

TEST_P(DocumentForm, PicksOnAnExistingLineAreSaved) {
    QRN_START_CLIENT(sys, run);
    seed(run);
    run.addRow(700, 7, "D1", "销售", 10, QDate::currentDate());
    curdjlx = "X";
    openDocument("D1");
    Tfrmxszl form;
    ASSERT_TRUE(showActive(&form));
    ASSERT_TRUE(pickFromList(form.xszlxdspcode, "1002"));
    EXPECT_EQ(frmqrndm->CdsQrnldzl.text("SPCODE"), "1002") << "the pick stands after the price rule";
    ASSERT_TRUE(pickFromList(form.xszlxdjylx, "月结"));
    EXPECT_EQ(form.xszlxdjylx->currentText(), "月结");
    ASSERT_TRUE(pickFromList(form.xszlxdsmsnum, "0.25"));
    QTest::mouseClick(form.btnxdsave, Qt::LeftButton);
    EXPECT_EQ(saved(run, 700, "SPCODE,JYLX,SPNAME,SMSNUM"), (QStringList{"1002", "月结", "矿泉水", "0.25"}));
    EXPECT_DOUBLE_EQ(run.one("SELECT TC FROM QRNLDZL WHERE XH = 700").toDouble(), 0.25)
        << "quantity 1 at the standard's rate";
    QTest::mouseClick(form.btnxszlxdexit, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
}

TEST_P(DocumentForm, EmptyLineTakesTypeProductNameAndAmount) {
    QRN_START_CLIENT(sys, run);
    seed(run);
    // Type, product, quantity and price start out blank or 0, so the saved values can only come
    // from the picks and the typing.
    ASSERT_EQ(run.db->exec("INSERT INTO QRNLDZL (XH, HH, DH, DJHM, DJLX, JYLX, FKFS, SPCODE, SPNAME, SL, DJ, "
                           "JE, SS, JYDATA, RZBZ, LOCKED, JSR, SHFS) VALUES (701, 7, '01', 'D2', 'X', '', "
                           "'现金', '', '', 0, 0, 0, 0, ?, 0, 0, '管理员', '送货')",
                           {QDate::currentDate()}),
              "");
    curdjlx = "X";
    deskflags().xszlnew = 1;
    openDocument("D2");
    Tfrmxszl form;
    ASSERT_TRUE(showActive(&form));
    ASSERT_TRUE(pickFromList(form.xszlxdjylx, "销售"));
    ASSERT_TRUE(pickFromList(form.xszlxdspcode, "1002"));
    EXPECT_TRUE(form.xszlxdsl->hasFocus()) << "the product's close-up moves on to the quantity";
    // The selection makes the typed 3 replace the box's content; Tab then leaves the box, as an
    // operator would.
    form.xszlxdsl->selectAll();
    QTest::keyClicks(form.xszlxdsl, "3");
    QTest::keyClick(form.xszlxdsl, Qt::Key_Tab);
    EXPECT_TRUE(run.ui.m.shown.isEmpty()) << run.ui.m.shown.value(0).text.toStdString();
    QTest::mouseClick(form.btnxdsave, Qt::LeftButton);
    EXPECT_EQ(saved(run, 701, "JYLX,SPCODE,SPNAME"), (QStringList{"销售", "1002", "矿泉水"}));
    // Quantity 3 at the product's price of 12 from seed.
    EXPECT_DOUBLE_EQ(run.one("SELECT JE FROM QRNLDZL WHERE XH = 701").toDouble(), 36);
    EXPECT_DOUBLE_EQ(run.one("SELECT SL FROM QRNLDZL WHERE XH = 701").toDouble(), 3);
}

// The first return brand takes the line's quantity unless the class's setting keeps returns
// off; the second takes the brand's name.
TEST_P(DocumentForm, ReturnBrandsFollowTheAutomaticReturnSetting) {
    QRN_START_CLIENT(sys, run);
    seed(run);
    for (const char* on : {"1", "0"}) {
        SCOPED_TRACE(on);
        setSetting("出仓自动回桶", on);
        const double xh = on[0] == '1' ? 702 : 703;
        const QString djhm = on[0] == '1' ? "D3" : "D4";
        run.addRow(xh, 7, djhm, "销售", 10, QDate::currentDate());
        ASSERT_EQ(run.db->exec("UPDATE QRNLDZL SET SL = 4 WHERE XH = ?", {xh}), "");
        curdjlx = "X";
        // In this mode the form shows its return-brand boxes, which gb_hd1 confirms below.
        pstr_bbdm.BBDM = "ldzlhd";
        openDocument(djhm);
        Tfrmxszl form;
        ASSERT_TRUE(showActive(&form));
        ASSERT_TRUE(form.gb_hd1->isVisible());
        ASSERT_TRUE(pickFromList(form.xszlxdspcodeh, "1002"));
        EXPECT_TRUE(form.xszlxdhts->hasFocus())
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "-");
        ASSERT_TRUE(pickFromList(form.xszlxdspcode1, "1001"));
        EXPECT_TRUE(form.xszlxdsl1->hasFocus());
        QTest::mouseClick(form.btnxdsave, Qt::LeftButton);
        // With the setting on, the first brand is stored and HTS takes the line's quantity of 4.
        // With it off, the same pick leaves the brand blank and HTS at 0, although the focus moved
        // on as before.
        if (on[0] == '1')
            EXPECT_EQ(saved(run, xh, "SPCODEH,SPNAMEH,SPNAME1"), (QStringList{"1002", "矿泉水", "纯净水"}));
        else
            EXPECT_EQ(saved(run, xh, "SPCODEH,SPNAMEH"), (QStringList{"", ""}));
        EXPECT_DOUBLE_EQ(run.one("SELECT HTS FROM QRNLDZL WHERE XH = ?", {xh}).toDouble(),
                         on[0] == '1' ? 4 : 0);
        form.close();
    }
}

// Entering the quantity copies the product's name; entering the price of a 销售 line of bottled
// water with quantity brackets locks price and amount.
TEST_P(DocumentForm, EnteringQuantityAndPrice) {
    QRN_START_CLIENT(sys, run);
    seed(run);
    run.addRow(704, 7, "D5", "销售", 10, QDate::currentDate());
    ASSERT_EQ(run.db->exec("UPDATE QRNLDZL SET SPCODE = '1002', SPNAME = '' WHERE XH = 704"), "");
    curdjlx = "X";
    openDocument("D5");
    {
        Tfrmxszl form;
        ASSERT_TRUE(showActive(&form));
        // Entering the box is enough: the name blanked above is filled from the product list
        // without a key being typed.
        form.xszlxdsl->setFocus();
        EXPECT_EQ(frmqrndm->CdsQrnldzl.text("SPNAME"), "矿泉水");
        form.xszlxddj->setFocus();
        EXPECT_FALSE(form.xszlxddj->isReadOnly()) << "no brackets: the price is typed";
        form.close();
    }
    // A line of a product the list does not hold keeps its own name.
    ASSERT_EQ(run.db->exec("UPDATE QRNLDZL SET SPCODE = '9999', SPNAME = '旧品' WHERE XH = 704"), "");
    openDocument("D5");
    {
        Tfrmxszl form;
        ASSERT_TRUE(showActive(&form));
        // The focus goes to the price first so that the quantity box really gains it; setFocus on
        // a box that already has the focus sends no focus event.
        form.xszlxddj->setFocus();
        form.xszlxdsl->setFocus();
        EXPECT_EQ(frmqrndm->CdsQrnldzl.text("SPNAME"), "旧品");
        form.close();
    }
    ASSERT_EQ(run.db->exec("UPDATE QRNLDZL SET SPCODE = '1002' WHERE XH = 704"), "");
    // This LSDJ row for product 1002 is what gives the line its quantity brackets. Both the list
    // and the document are loaded again below, or the form would still work without it.
    ASSERT_EQ(
        run.db->exec("INSERT INTO QRNBZDM (XH, BM, DM, DJ, SSTC, SM) VALUES (900082, 'LSDJ', '1002', 1, "
                     "10, '8')"),
        "");
    loadbzdm();
    openDocument("D5");
    Tfrmxszl form;
    ASSERT_TRUE(showActive(&form));
    form.xszlxddj->setFocus();
    EXPECT_TRUE(form.xszlxddj->isReadOnly());
    EXPECT_TRUE(form.xszlxdje->isReadOnly());
    form.close();
}

// The station-message timer is off while the form is open and on again at close where the
// station polls; 送出 confirms the delivery of a dispatched order and closes.
TEST_P(DocumentForm, MessageTimerAndDeliveredOrder) {
    QRN_START_CLIENT(sys, run);
    seed(run);
    run.addRow(705, 7, "D6", "销售", 10, QDate::currentDate());
    QList<bool> timer;
    QStringList states;
    customerhooks().messagetimer = [&](bool on) { timer << on; };
    customerhooks().setshzt = [&](ClientDataSet& set, const QString& djlxsm, const QString& status, int code) {
        states << djlxsm + "|" + status + "|" + QString::number(code) + "|" + set.text("DJHM");
    };
    curdjlx = "X";
    for (const char* role : {"0", "客户端"}) {
        SCOPED_TRACE(role);
        timer.clear();
        setSetting("呼叫中心", role);
        openDocument("D6");
        Tfrmxszl form;
        ASSERT_TRUE(showActive(&form));
        EXPECT_EQ(timer, QList<bool>{false});
        const bool client = QString(role) == "客户端";
        EXPECT_EQ(form.btnsendcar->isVisible(), client);
        if (client)
            QTest::mouseClick(form.btnsendcar, Qt::LeftButton);
        else
            QTest::keyClick(&form, Qt::Key_Escape);
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(timer, client ? (QList<bool>{false, true}) : QList<bool>{false});
    }
    // states collects over both roles while timer is cleared for each, so a single entry shows
    // that closing with Esc confirmed no delivery.
    EXPECT_EQ(states, QStringList{"已送出|送出|4|D6"});
}

// Shift+打印 opens the document template in the designer and prints nothing.
TEST_P(DocumentForm, ShiftPrintOpensTheDesigner) {
    QRN_START_CLIENT(sys, run);
    seed(run);
    ASSERT_TRUE(
        QFile::copy(qEnvironmentVariable("QRN_SOURCE_DIR") + "/fr3/ldzldj.fr3", appdir + "ldzldj.fr3"));
    run.addRow(706, 7, "D7", "销售", 10, QDate::currentDate());
    QWidget host;
    createReportHost(&host);
    int printed = 0;
    customerhooks().printdj = [&] {
        ++printed;
        return true;
    };
    UrlsOpened opened;
    // Catches the request to open a local file, so that no program is started on the test machine.
    QDesktopServices::setUrlHandler("file", &opened, "open");
    curdjlx = "X";
    openDocument("D7");
    Tfrmxszl form;
    ASSERT_TRUE(showActive(&form));
    QTest::mouseClick(form.btnxdprint, Qt::LeftButton, Qt::ShiftModifier);
    QDesktopServices::unsetUrlHandler("file");
    ASSERT_EQ(opened.urls.size(), 1);
    EXPECT_TRUE(opened.urls[0].toLocalFile().endsWith("ldzldj.fr3"));
    EXPECT_EQ(printed, 0);
    EXPECT_TRUE(form.btnxdprint->isEnabled());
    form.close();
    // Deleted while host still exists and then cleared, so that a later test does not find a
    // report form left over.
    delete frmreportqrn;
    frmreportqrn = nullptr;
}

// An important customer's amounts show as "*" to an operator without every right.
TEST_P(DocumentForm, ImportantCustomersAmountsAreMasked) {
    QRN_START_CLIENT(sys, run);
    seed(run);
    ASSERT_EQ(run.db->exec("UPDATE QRNYHZL SET VIPBZ = '重要客户' WHERE HH = 7"), "");
    run.addRow(707, 7, "D8", "销售", 10, QDate::currentDate());
    ASSERT_EQ(run.db->exec("UPDATE QRNLDZL SET VIPBZ = '重要客户' WHERE XH = 707"), "");
    const QString admin = pstr_user.DM;
    // Any operator without every right will do. TearDown does not restore pstr_user, so the old
    // code is put back at the end of the test.
    pstr_user.DM = "0001";
    curdjlx = "X";
    openDocument("D8");
    Tfrmxszl form;
    ASSERT_TRUE(showActive(&form));
    EXPECT_EQ(form.xszlxdje->echoMode(), QLineEdit::Password);
    // Only the display is masked: text() still returns the amount, and the box shows one star per
    // character. The grid footer shows a single star whatever the amount's length.
    EXPECT_EQ(form.xszlxdje->displayText(), QString(form.xszlxdje->text().size(), '*'));
    EXPECT_EQ(form.DBG_ldzl->footerText("JE"), "*");
    form.close();
    pstr_user.DM = admin;
}

// The engine becomes part of each test's name, so a failure tells which database it happened on.
INSTANTIATE_TEST_SUITE_P(Engines, DocumentForm, ::testing::ValuesIn(qrn::test::engines()),
                         qrn::test::engineParamName);

#include "xszl_test.moc"
