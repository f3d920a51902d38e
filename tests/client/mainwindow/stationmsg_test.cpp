// Station messages against a running system: a chat message from one user's station reaching the
// other's and marked read, the refusals of the send command, the order and confirmation notices
// of the poll, forwarded numbers, a day's list and deletion, the dispatch states of setshzt; and
// the SMS layer with the texts the desk gives it.
#include "stationmsg.h"

#include <gtest/gtest.h>

#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include "dataaccess.h"
#include "definevar.h"
#include "deskrun.h"
#include "formopeners.h"
#include "gbktext.h"
#include "inifile.h"
#include "login.h"
#include "password.h"
#include "qrngrid.h"
#include "qrnsmsdhhm.h"
#include "qtwait.h"
#include "settings.h"
#include "smsobject.h"
#include "soundplayer.h"

using namespace qrn::client;
using namespace qrn::client::test;
using qrn::db::Engine;

namespace {

// Parameterised by database engine, so each TEST_P here runs once per engine. The chat text and
// SMS tests are plain TESTs because they start no server.
class StationMsgTest : public ::testing::TestWithParam<Engine> {};

// A file that can't be opened gives an empty string, so a missing log fails the contains() checks
// instead of stopping the test.
QString fileText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The password is stored hashed, while the test later logs in with the plain text. LB, GX and the
// unit '01' are the same for every row added here.
void addStaff(DeskRun& run, int xh, const QString& dm, const QString& sm, const QString& pw) {
    run.sql("INSERT INTO YGZL (XH, DM, SM, MM, DH, LB, GX, DMONLINE) VALUES (?, ?, ?, ?, '01', 0, '1', 0)",
            {xh, dm, sm, qrn::hashPassword(pw)});
}

// newbz is the state the poll acts on: 1 is an unread chat message, 2 a dispatched order, 3 to 5
// confirmations, 6 a forwarded number, and 0 what the poll leaves once it has dealt with a
// confirmation or number. The date is fixed, so these rows fall outside the list of the current
// system day.
void message(DeskRun& run, int xh, int newbz, const QString& dm, const QString& fromdm, const QString& text,
             int hh = 0, const QString& dhhm = {}) {
    run.sql(
        "INSERT INTO YGZLMSG (XH, DH, DM, FROMDM, FROMSM, FROMDATE, FROMTIME, NEWBZ, SENDMSG, GLHH, DJHM, "
        "DHHM, HH) VALUES (?, '01', ?, ?, '调度', '2026-01-02', '08:00:00', ?, ?, 'A001', 'D1', ?, ?)",
        {xh, dm, fromdm, newbz, text, dhhm, hh});
}

}  // namespace

TEST(StationMsgText, CutToThreeHundredBytesAndTheColumn) {
    EXPECT_EQ(chatText("  你好  "), "你好");
    // U+4E2D takes two bytes in GBK, so 200 of them are 400 bytes and the cut leaves 150
    // characters.
    EXPECT_EQ(qrn::gbkLength(chatText(QString(200, QChar(0x4e2d)))), 300);  // 400 bytes
    // 400 ASCII letters would still be 300 after the byte limit; the column limit of 200
    // characters is the tighter one here.
    EXPECT_EQ(chatText(QString(400, 'a')).size(), 200);
}

TEST_P(StationMsgTest, AChatMessageReachesTheOtherStationAndIsMarkedRead) {
    QRN_START_SERVER(sys);
    DeskRun run(sys, false);
    addStaff(run, 900, "B001", "李四", "b1-pw");
    run.customer(101, "A001", "111", "甲");
    setSetting("内部信息", "1");
    run.start();
    Tfrmqrnmain& w = *run.win;
    ASSERT_TRUE(w.btnsendmsg->isEnabled());

    // "发送到短信" on the customer grid's menu only while 内部信息 is the active tab.
    const auto menuOffers = [&] {
        // The signal is emitted by hand in place of a right click. The action keeps its visibility
        // after the menu closes, so it can be read afterwards.
        emit w.DBG_Yhzl->customContextMenuRequested(QPoint(1, 1));
        w.pop_minmax->close();
        return w.pop_minmaxmsg->isVisible();
    };
    EXPECT_FALSE(menuOffers());
    w.bsSkinPageControl1->setCurrentWidget(w.tab_nbxx);
    EXPECT_TRUE(menuOffers());
    w.pop_minmaxmsg->trigger();
    EXPECT_EQ(w.sendmsg->toPlainText(), "名称:甲地址:东街1号");
    // LB_ygzl is still empty, so the recipient is the staff row the set stands on; locate() must
    // come before the send.
    ASSERT_TRUE(run.dm->CdsQrnygzlmsg.locate("DM", {"B001"}));
    // Kept now because the login as B001 further down changes the current user, and the received
    // text is checked against this sender name.
    const QString admin = pstr_user.SM;
    w.sendmsg->setPlainText("  明天送十桶  ");
    w.btnsendmsgClick();
    EXPECT_TRUE(w.sendmsg->toPlainText().isEmpty());
    // One message is three lines of history: the header with sender and recipient, the trimmed
    // text indented by three blanks, and the rule.
    const QStringList sent = w.frommsg->toPlainText().split('\n');
    ASSERT_EQ(sent.size(), 3);
    EXPECT_TRUE(sent[0].startsWith(admin + "->李四  ")) << sent[0].toStdString();
    EXPECT_EQ(sent[1], "   明天送十桶");
    EXPECT_EQ(sent[2], kHistoryRule);
    EXPECT_EQ(run.one("SELECT COUNT(*) FROM YGZLMSG WHERE NEWBZ = 1 AND DM = 'B001' AND DH = '01' AND "
                      "FROMDM = 'ADMIN' AND SENDMSG = '明天送十桶'")
                  .toInt(),
              1);

    // Several recipients: the ones before one's own code are sent, then the sending stops.
    w.sendmsg->setPlainText("第二条");
    // B001 gets its row, ADMIN is the sender's own code and stops the loop, and C001 is not
    // reached. That makes one row for three recipients, with text and list left in place for
    // another try.
    w.LB_ygzl->addItems({"B001", "ADMIN", "C001"});
    w.btnsendmsgClick();
    EXPECT_EQ(run.ui.m.texts(), QStringList{kNoSelfMessage});
    EXPECT_EQ(w.LB_ygzl->count(), 3);
    EXPECT_EQ(w.sendmsg->toPlainText(), "第二条");
    EXPECT_EQ(run.one("SELECT COUNT(*) FROM YGZLMSG WHERE SENDMSG = '第二条'").toInt(), 1);
    w.LB_ygzl->clear();

    // A row addressed by name arrives too.
    message(run, 9001, 1, "李四", "C001", "按名字");

    // The other station: the same desk logged in as B001.
    RecordingPlayer player;
    // The player is a local object behind a global pointer, so it is taken out again right after
    // the poll, before it can go out of scope.
    setSoundPlayer(&player);
    ASSERT_EQ(loginuser("B001", "b1-pw"), "Y");
    w.frommsg->clear();
    // The poll is called directly rather than awaited, so the three waiting rows are handled at a
    // known point: two addressed by code, one by name, each with one sound.
    w.stationMessages().timemsgTimer();
    setSoundPlayer(nullptr);
    const QString got = w.frommsg->toPlainText();
    EXPECT_TRUE(got.contains("   明天送十桶")) << got.toStdString();
    EXPECT_TRUE(got.contains("   第二条")) << got.toStdString();
    EXPECT_TRUE(got.contains("   按名字")) << got.toStdString();
    EXPECT_TRUE(got.startsWith(admin + "  ")) << got.toStdString();
    EXPECT_EQ(player.played.size(), 3);
    EXPECT_EQ(run.one("SELECT COUNT(*) FROM YGZLMSG WHERE NEWBZ = 1").toInt(), 0);
    EXPECT_TRUE(w.timemsg->isActive());

    // The day's list shows both directions; 清除 deletes the rows addressed to this user.
    w.DTP_msg_from->setDate(pstr_xtcs.SYSDATA);
    w.bsSkinButton2Click();
    EXPECT_TRUE(w.frommsg->toPlainText().contains("1:" + kHistoryRule));
    w.bsSkinButton3Click();
    EXPECT_TRUE(w.frommsg->toPlainText().isEmpty());
    EXPECT_EQ(run.one("SELECT COUNT(*) FROM YGZLMSG WHERE DM = 'B001'").toInt(), 0);
    EXPECT_EQ(run.one("SELECT COUNT(*) FROM YGZLMSG WHERE DM = '李四'").toInt(), 1);  // another day
}

TEST_P(StationMsgTest, PollAnnouncesOrdersConfirmationsAndForwardedNumbers) {
    QRN_START_SERVER(sys);
    DeskRun run(sys, false);
    run.customer(101, "A001", "13912345678");
    setSetting("内部信息", "1");
    setSetting("接收服务器端发送号码", "1");
    setSetting("呼叫中心", "客户端");
    run.start();
    Tfrmqrnmain& w = *run.win;
    QStringList notices;
    // The recorder replaces the notice window and flattens each notice to nine fields. In mode "3"
    // the end reads "P|-||show": print offered, no received button, an empty field because nothing
    // is printed, and the notice shown.
    formOpeners().openOrderNotice = [&](const OrderNotice& n) {
        notices << QStringList{n.caption,
                               n.text,
                               n.xh,
                               n.hh,
                               n.djhm,
                               n.printShown ? "P" : "-",
                               n.receivedShown ? "R" : "-",
                               n.print ? "print" : "",
                               n.show ? "show" : "unseen"}
                       .join("|");
    };
    // A dispatched order by notice mode: announced at every tick while it stays 2.
    message(run, 9101, 2, "", "ZX01", "送十桶", 101);
    // Modes "1" and "2" print at once, and "2" to "4" show the notice. "9" stands for a value
    // outside the four: nothing is printed or shown, yet the notice is still raised.
    const struct {
        const char* mode;
        const char* notice;
    } modes[] = {
        {"1", "P|-|print|unseen"}, {"2", "-|R|print|show"}, {"3", "P|-||show"},
        {"4", "P|R||show"},        {"9", "P|-||unseen"},
    };
    for (const auto& m : modes) {
        setSetting("接单后自动打印", m.mode);
        notices.clear();
        w.stationMessages().timemsgTimer();
        ASSERT_EQ(notices.size(), 1) << m.mode;
        EXPECT_EQ(notices[0], QString("接单信息提示|信息来自:调度\n送十桶|9101|101|D1|") + m.notice);
    }
    // The poll must not consume an order. Because the row stays at 2, the same message serves all
    // five modes.
    EXPECT_EQ(run.one("SELECT NEWBZ FROM YGZLMSG WHERE XH = 9101").toInt(), 2);

    // A forwarded number is taken as a call; one of 4 bytes only marked read.
    run.sql("DELETE FROM YGZLMSG");
    message(run, 9201, 6, "", "ZX01", "", 101, "13912345678");
    message(run, 9202, 6, "", "ZX01", "", 101, "1234");
    w.stationMessages().timemsgTimer();
    EXPECT_EQ(w.lab_dhhm->text(), "13912345678");
    EXPECT_EQ(run.one("SELECT COUNT(*) FROM YGZLMSG WHERE NEWBZ = 6").toInt(), 0);
    // Taking the forwarded number as a call shows it on the desk but writes no row to QRNLDLS.
    EXPECT_EQ(run.one("SELECT COUNT(*) FROM QRNLDLS").toInt(), 0);

    // The call centre sees the confirmations of its own dispatches once.
    setSetting("呼叫中心", "服务器");
    // The first three rows have the current user ADMIN as FROMDM; 9304 comes from another
    // dispatcher and must raise no notice.
    message(run, 9301, 3, "", "ADMIN", "已收到", 101);
    message(run, 9302, 4, "", "ADMIN", "已送达", 101);
    message(run, 9303, 5, "", "ADMIN", "没人", 101);
    message(run, 9304, 3, "", "OTHER", "别人的", 101);
    notices.clear();
    w.stationMessages().timemsgTimer();
    ASSERT_EQ(notices.size(), 3);
    EXPECT_TRUE(notices[0].startsWith("接单信息确认|信息来自:调度\n已收到|"));
    EXPECT_TRUE(notices[1].startsWith("送货确认信息|已送达|"));
    EXPECT_TRUE(notices[2].startsWith("送货无人信息|没人|"));
    for (const QString& n : notices) EXPECT_TRUE(n.endsWith("|-|-||show")) << n.toStdString();
    // Three confirmations just announced plus the two forwarded numbers from before; 9304 keeps
    // its 3.
    EXPECT_EQ(run.one("SELECT COUNT(*) FROM YGZLMSG WHERE NEWBZ = 0").toInt(), 3 + 2);
    w.stationMessages().timemsgTimer();
    EXPECT_EQ(notices.size(), 3);
}

TEST_P(StationMsgTest, PollAnnouncesEveryPendingOrderBeyondOnePacket) {
    QRN_START_SERVER(sys);
    DeskRun run(sys, false);
    run.customer(101, "A001", "13912345678");
    setSetting("内部信息", "1");
    setSetting("呼叫中心", "客户端");
    setSetting("接单后自动打印", "3");
    run.start();
    Tfrmqrnmain& w = *run.win;
    QStringList announced;
    formOpeners().openOrderNotice = [&](const OrderNotice& n) { announced << n.xh; };
    // XH 9400 to 9420 is 21 orders, one more than a packet of 20 rows holds.
    for (int i = 0; i < 21; ++i) message(run, 9400 + i, 2, "", "ZX01", "送水", 101);
    // The day's list of the messages tab leaves the scratch set at packets of 20 rows.
    QTest::mouseClick(w.bsSkinButton2, Qt::LeftButton);
    w.timemsg->setInterval(1);
    w.timemsg->start();
    // Orders stay pending and are announced again on later ticks, so the count can pass 21. With
    // just the first 20 rows read, the 21st announcement would repeat an earlier order instead of
    // being 9420.
    QRN_WAIT_FOR_MS(announced.size() >= 21, 5000);
    w.timemsg->stop();
    EXPECT_EQ(announced.mid(0, 21).last(), "9420") << "the 21st pending order is announced";
}

TEST_P(StationMsgTest, DispatchStatesReachTheThreeTables) {
    QRN_START_SERVER(sys);
    DeskRun run(sys);
    const QDate day = QDate::currentDate();
    run.customer(101, "A001", "13912345678");
    run.line(601, 101, "D1", "送货", day);
    message(run, 9401, 2, "", "ZX01", "送十桶", 101);
    run.sql(
        "INSERT INTO QRNLDLS (XH, LDDATA, TIM, DHHM, DH, HH) VALUES (701, ?, '09:00:00', '13912345678', "
        "'01', "
        "101)",
        {day});
    ClientDataSet& set = run.dm->CdsQrnldzl;
    ASSERT_TRUE(Openwithsql(set, "SELECT * FROM QRNLDZL WHERE HH = 101 AND DJHM = 'D1'"));
    run.sql("UPDATE QRNLDZL SET SSY = '小王', DHHM = '13912345678' WHERE XH = 601");
    // The set holds the rows of its last read, so it is opened again to pick up SSY and DHHM
    // before setshzt gets it. The order, the message and the call row share HH 101.
    ASSERT_TRUE(Openwithsql(set, "SELECT * FROM QRNLDZL WHERE HH = 101 AND DJHM = 'D1'"));
    // The untimed state stands between two timed ones on purpose: 取消 has to empty the SCTIM that
    // 送出 filled, and 收到 has to fill it again.
    const struct {
        const char* djlxsm;
        const char* status;
        int code;
        bool timed;
    } states[] = {{"已送出", "送出", 4, true}, {"正下单", "取消", 2, false}, {"已接收", "收到", 3, true}};
    for (const auto& s : states) {
        SCOPED_TRACE(s.status);
        run.win->setshzt(set, s.djlxsm, s.status, s.code);
        EXPECT_EQ(run.one("SELECT DJLXSM FROM QRNLDZL WHERE XH = 601").toString(), s.djlxsm);
        EXPECT_EQ(run.one("SELECT JSBZ FROM QRNLDZL WHERE XH = 601").toInt(), s.code);
        EXPECT_EQ(run.one("SELECT NEWBZ FROM YGZLMSG WHERE XH = 9401").toInt(), s.code);
        EXPECT_EQ(run.one("SELECT STATUS FROM QRNLDLS WHERE XH = 701").toString(), s.status);
        EXPECT_EQ(run.one("SELECT SSY FROM QRNLDLS WHERE XH = 701").toString(), "小王");
        EXPECT_EQ(!run.one("SELECT SCTIM FROM QRNLDLS WHERE XH = 701").toString().isEmpty(), s.timed);
    }
}

namespace {

// Joins the five arguments with bars, so an empty extra leaves a trailing bar, and returns the
// reply the test has set. "0" means sent.
class RecordingSms : public SmsObject {
  public:
    QStringList calls;
    QString reply = "0";
    QString SendMessages(const QString& account, const QString& password, const QString& number,
                         const QString& text, const QString& extra) override {
        calls << QStringList{account, password, number, text, extra}.join("|");
        return reply;
    }
};

}  // namespace

TEST(StationSms, TheFormSendsTheComposedTextAndReportsFailures) {
    qrn::test::TempDir dir;
    // Both log files are written under appdir, so it points to the temporary directory until the
    // end of the test.
    appdir = dir.path();
    MessengerScope ui;
    auto sms = std::make_shared<RecordingSms>();
    // smsobj shares ownership with the local pointer, which the test keeps to read the calls and
    // change the reply.
    smsobj = sms;
    struct Case {
        const char* account;
        const char* reply;
        const char* call;  // empty: nothing sent
        const char* shown;
    };
    // An account of two characters counts as no SMS centre and stops before the send; three
    // characters are enough. The sent text is trimmed and gets "(完)" added.
    const Case cases[] = {
        {"ab", "0", "", "短信中心没有设置! "},
        {"abc", "0", "abc|secret|13900001111|明天送水(完)|", ""},
        {"abc", "-3", "abc|secret|13900001111|明天送水(完)|", "-3:发送失败! "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account + std::string(" ") + c.reply);
        pstr_xtcs.fetionhostid = c.account;
        pstr_xtcs.fetionpass = "secret";
        sms->calls.clear();
        sms->reply = c.reply;
        ui.m.shown.clear();
        Tfrmqrnsmsdhhm f;
        f.edit_phone->setText(" 13900001111 ");
        f.RecvEdit1->setPlainText(" 明天送水 ");
        f.btnsendmsgClick();
        // The first character is tested so that an empty text becomes an empty list, not a list
        // holding one empty string.
        EXPECT_EQ(sms->calls, *c.call ? QStringList{c.call} : QStringList{});
        EXPECT_EQ(ui.m.texts(), *c.shown ? QStringList{c.shown} : QStringList{});
    }
    const QString log = fileText(appdir + "PCERRORLOG.INI");
    EXPECT_TRUE(log.contains("-3:发送短信失败! ")) << log.toStdString();

    // The log sender writes what it would send, never the password.
    smsobj = makeSmsLogObject();
    // This call goes past the form and uses the account "abc" and the password left by the last
    // case.
    EXPECT_EQ(callSendMessages("13900001111", "你好(完)"), "0");
    const QString sent = fileText(appdir + "sms.log");
    EXPECT_TRUE(sent.contains("abc  13900001111  你好(完)")) << sent.toStdString();
    // An unreadable file would pass this check too; the contains() check before it proves that the
    // log was read.
    EXPECT_FALSE(sent.contains("secret"));
    smsobj.reset();
    EXPECT_EQ(callSendMessages("13900001111", "x"), kNoSmsObject);
    pstr_xtcs = {};
    appdir.clear();
}

INSTANTIATE_TEST_SUITE_P(Engines, StationMsgTest, ::testing::ValuesIn(qrn::test::engines()),
                         qrn::test::engineParamName);
