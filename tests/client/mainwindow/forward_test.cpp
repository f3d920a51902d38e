// Forwarding an order from the document form to another unit against a running system on both
// engines: the message row with the order's text, the rows marked and moved, the receiving
// station's notice, the questions on a second forward, the refusals, and the optional SMS.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include "dataaccess.h"
#include "definevar.h"
#include "deskrun.h"
#include "formopeners.h"
#include "qrnmain.h"
#include "screenshot.h"
#include "sessionlists.h"
#include "settings.h"
#include "smsobject.h"
#include "stationmsg.h"
#include "xszl.h"
#include "xszlsend.h"

using namespace qrn::client;
using namespace qrn::client::test;

namespace {

class Forwarding : public ::testing::TestWithParam<qrn::db::Engine> {};

// Opens the unit picker's list and activates the entry with text.
void pickUnit(QComboBox* box, const QString& text) {
    // The choice is made with the Return key in the open list, because a combo box emits activated
    // only for a user's choice and not for setCurrentIndex on the box.
    box->showPopup();
    QAbstractItemView* v = box->view();
    const int row = box->findText(text);
    ASSERT_GE(row, 0) << text.toStdString();
    const QModelIndex at = v->model()->index(row, 0);
    v->setCurrentIndex(at);
    QTest::keyClick(v, Qt::Key_Return);
}

// Gives a run two further units and order F1 of customer 7 with three unsent rows. Unit 02 has
// NEWBZ 2 and is accepted as a receiver below, unit 03 has 0 and is refused. Two of the amounts
// and one product name are wider than their cells in the order text.
void setUp(DeskRun& run) {
    run.sql("INSERT INTO QRNXTCS (XH, DH, MC, NEWBZ) VALUES (902, '02', '二店', 2)");
    run.sql("INSERT INTO QRNXTCS (XH, DH, MC, NEWBZ) VALUES (903, '03', '三店', 0)");
    run.customer(7, "K7", "13900000007", "张三", "DZ = ?", {"东街1号"});
    const QString ins =
        "INSERT INTO QRNLDZL (XH, HH, DH, DJHM, DJLX, JYLX, FKFS, SPCODE, SPNAME, SL, DJ, JE, SS, JYDATA, "
        "RZBZ, "
        "LOCKED, JSR, GLHH, MC, DZ, DHHM, BZ, JSBZ, SHFS) VALUES (?, 7, '01', 'F1', 'X', ?, '现金', ?, ?, ?, "
        "0, ?, 0, ?, "
        "0, 0, '管理员', 'K7', '张三', '东街1号', '13900000007', ?, 0, '送货')";
    const QDate today = QDate::currentDate();
    run.sql(ins, {701, "销售", "1001", "纯净水", 12, 123456.5, today, "快"});
    run.sql(ins, {702, "赠送", "2001", "饮水机饮水机饮水机饮水机X", 1, 0, today, ""});
    run.sql(ins, {703, "销售", "2002", "杯", 2, 1234567, today, ""});
}

// Loads the order into the global data module and sets the globals that go with the document form,
// so a DeskRun must exist first; the tests build the form afterwards. The order by SPCODE fixes
// the row numbers 1 to 3 in the forwarded text.
void openOrder() {
    loadxtcs();
    curdjlx = "X";
    curdjlxsm = "销售";
    pstr_bbdm.BBDM = "ldzljd";
    ASSERT_TRUE(Openwithsql(frmqrndm->CdsQrnldzl, "SELECT * FROM QRNLDZL WHERE DJHM = 'F1' ORDER BY SPCODE"));
}

}  // namespace

// Widths count a Chinese character as two columns. A figure too long for its cell is kept whole
// and gets one space, so 123456.5 in 6 becomes 9 characters, while 123456 fits exactly and gets
// none. Text is cut at a whole character and padded: A赠送赠 needs 7 columns and its last character
// would pass 6, so A赠送 takes 5 and one space fills the cell.
TEST(ForwardText, CellsNeverChangeAFigureNorSplitACharacter) {
    struct C {
        const char* text;
        int width;
        bool number;
        const char* cell;
    } cases[] = {
        {"12", 5, true, "12   "},
        {"123456.5", 6, true, "123456.5 "},
        {"1234567", 6, true, "1234567 "},
        {"123456", 6, true, "123456"},
        {"纯净水", 20, false, "纯净水              "},
        {"饮水机饮水机饮水机饮水机X", 20, false, "饮水机饮水机饮水机饮"},
        {"销售A", 6, false, "销售A "},
        {"赠送赠送", 6, false, "赠送赠"},
        {"A赠送赠", 6, false, "A赠送 "},
    };
    for (const C& c : cases)
        EXPECT_EQ(ordercell(QString::fromUtf8(c.text), c.width, c.number), QString::fromUtf8(c.cell))
            << c.text;
}

TEST_P(Forwarding, ThreeRowOrderReachesTheReceivingUnit) {
    QRN_START_SERVER(sys);
    DeskRun run(sys, false);
    setUp(run);
    setSetting("内部信息", "1");
    setSetting("呼叫中心", "客户端");
    run.start();
    openOrder();
    {
        Tfrmxszl f;
        f.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
        ASSERT_TRUE(f.btnsendmsg->isVisible()) << "mode ldzljd offers forwarding";
        EXPECT_TRUE(f.cb_xszlxtcs->isChecked());
        EXPECT_FALSE(f.cb_smstodw->isChecked());
        pickUnit(f.DBL_xtcs, "03:三店");
        QTest::mouseClick(f.btnsendmsg, Qt::LeftButton);
        EXPECT_TRUE(run.ui.m.texts().contains(kNotToThisUnit));
        EXPECT_TRUE(f.isVisible()) << "refused: the form stays open";
        EXPECT_EQ(run.one("SELECT COUNT(*) FROM YGZLMSG").toInt(), 0);
        pickUnit(f.DBL_xtcs, "02:二店");
        qrn::test::shotIfAsked(&f, "order-forwarding.png");
        QTest::mouseClick(f.btnsendmsg, Qt::LeftButton);
        EXPECT_FALSE(f.isVisible()) << "forwarded: the form closes";
    }
    qrn::db::ResultSet rs;
    ASSERT_EQ(
        run.db->select("SELECT NEWBZ, DH, DM, FROMDM, FROMSM, HH, GLHH, DJHM, SENDMSG FROM YGZLMSG", {}, &rs),
        "");
    ASSERT_EQ(rs.rows.size(), 1) << run.ui.m.texts().join("|").toStdString();
    const auto& m = rs.rows[0];
    EXPECT_EQ(m[0].toInt(), 2);
    EXPECT_EQ(m[1].toString(), "02");
    EXPECT_EQ(m[2].toString(), "ADMIN");
    EXPECT_EQ(m[3].toString(), "ADMIN");
    EXPECT_EQ(m[5].toInt(), 7);
    EXPECT_EQ(m[6].toString(), "K7");
    EXPECT_EQ(m[7].toString(), "F1");
    // Column widths are 4, 20, 6, 5 and 6, with the remark unpadded. The long name is cut to ten
    // characters, the two long amounts run past their cell with one space after them, and the
    // totals are 12 + 1 + 2 = 15 and 123456.5 + 0 + 1234567 = 1358023.5.
    const QString text = QStringLiteral(
        "客户卡号:K7\n客户地址:东街1号\n本次来电:13900000007\n业务信息:\n"
        "序号品名                业务  数量  金额  备注\n"
        "1   纯净水              销售  12   123456.5 快\n"
        "2   饮水机饮水机饮水机饮赠送  1    0     \n"
        "3   杯                  销售  2    1234567 \n"
        " 总数量:15 总金额:1358023.5");
    EXPECT_EQ(m[8].toString(), text);
    // All three rows must carry the mark, the new unit and the new label together; a partly moved
    // order gives a smaller count.
    EXPECT_EQ(
        run.one("SELECT COUNT(*) FROM QRNLDZL WHERE DJHM = 'F1' AND JSBZ = 2 AND DH = '02' AND DJLXSM = "
                "'已发单'")
            .toInt(),
        3);

    // The receiving station's poll raises the order notice.
    pstr_user.DH = "02";
    QStringList notices;
    formOpeners().openOrderNotice = [&](const OrderNotice& n) { notices << n.djhm + "|" + n.text; };
    // With the user's unit switched to 02 this same session plays the receiver, and the poll is
    // called directly instead of waiting for its timer.
    run.win->stationMessages().timemsgTimer();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].startsWith("F1|信息来自:")) << notices[0].toStdString();
    EXPECT_TRUE(notices[0].endsWith(text));
    // The lambda refers to locals of this test, so it must not stay in the global openers after
    // they are gone.
    formOpeners().openOrderNotice = nullptr;
}

TEST_P(Forwarding, ASecondForwardAsksAndNoChangesNothing) {
    QRN_START_SERVER(sys);
    DeskRun run(sys, false);
    setUp(run);
    run.sql("UPDATE QRNLDZL SET JSBZ = 2, DJLXSM = '已发单'");
    run.start();
    openOrder();
    ASSERT_TRUE(frmqrndm->cds_xtcs.locate("DH", {"02"}));
    run.ui.m.answers = {false};
    Tfrmxszl f;
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    pickUnit(f.DBL_xtcs, "02:二店");
    QTest::mouseClick(f.btnsendmsg, Qt::LeftButton);
    ASSERT_EQ(run.ui.m.questions, QStringList{"提示: " + kAlreadySent});
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.btnsendmsg->isEnabled());
    EXPECT_EQ(run.one("SELECT COUNT(*) FROM YGZLMSG").toInt(), 0);
    EXPECT_EQ(run.one("SELECT COUNT(*) FROM QRNLDZL WHERE DH = '01'").toInt(), 3);

    // Yes, with only the SMS ticked: the text goes to the unit's number, no message is written.
    pstr_xtcs.fetionhostid = "acct";
    pstr_xtcs.fetionpass = "secret";
    pstr_xtcs.fetionsendid = "13800000000";
    // A sender that keeps every text: the order text is longer than one message, which the
    // log sender, like the provider, would refuse with -11.
    struct KeepingSms : SmsObject {
        QString kept;
        QString SendMessages(const QString&, const QString& pwd, const QString&, const QString& text,
                             const QString&) override {
            kept += text + "|" + pwd;
            return "12345";
        }
    };
    // The test keeps its own share of the sender, so the text can be read after the form has
    // closed.
    auto keeping = std::make_shared<KeepingSms>();
    smsobj = keeping;
    run.ui.m.answers = {true};
    run.ui.m.inputs = {"0"};
    // The clicks reverse the defaults: the message box starts ticked and the SMS box unticked, as
    // the test above checks.
    QTest::mouseClick(f.cb_xszlxtcs, Qt::LeftButton);
    QTest::mouseClick(f.cb_smstodw, Qt::LeftButton);
    QTest::mouseClick(f.btnsendmsg, Qt::LeftButton);
    // The list keeps the question answered with No, so 2 means that the second click asked once
    // more.
    EXPECT_EQ(run.ui.m.questions.size(), 2);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(run.one("SELECT COUNT(*) FROM YGZLMSG").toInt(), 0);
    const QString sent = keeping->kept;
    // The SMS form has no padding: row number, product, business, quantity and amount are
    // separated by a colon and slashes and closed by a semicolon.
    EXPECT_TRUE(sent.contains("0:K7/东街1号/1:纯净水/销售/12/123456.5;")) << sent.toStdString();
    EXPECT_TRUE(sent.contains("(完)"));
    EXPECT_TRUE(sent.endsWith("|secret")) << "the unit's password goes to the sender";
    smsobj.reset();
}

INSTANTIATE_TEST_SUITE_P(Engines, Forwarding, ::testing::ValuesIn(qrn::test::engines()),
                         qrn::test::engineParamName);
