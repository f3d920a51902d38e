// The web SMS console against a running system on both engines and an SMS gateway: the real one
// of the Debian package where it is installed, else the stand-in that speaks its interface.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "customerrun.h"
#include "dataaccess.h"
#include "definevar.h"
#include "formopeners.h"
#include "qrndm.h"
#include "qrngrid.h"
#include "qrnsmsweb.h"
#include "settings.h"
#include "smsgateway.h"
#include "smsgatewayfixture.h"
#include "smsweb.h"

using namespace qrn::client;
using namespace qrn::client::test;
using qrn::db::Engine;
using qrn::test::kSmsRefused;
using qrn::test::SmsStandIn;

namespace {

class SmsWebTest : public ::testing::TestWithParam<Engine> {
  protected:
    void TearDown() override { smsobj.reset(); }
};

// The gateway of a test: the real one where it is installed, else the stand-in.
struct Gateway {
    std::unique_ptr<qrn::test::SmsGatewayFixture> real;
    SmsStandIn standIn;
    Gateway() {
        if (qrn::test::SmsGatewayFixture::installed())
            real = std::make_unique<qrn::test::SmsGatewayFixture>();
        else
            std::puts("NOTE: the SMS gateway (kannel, kannel-extras) is not installed: using the stand-in");
    }
    QString problem() const { return real ? real->problem() : QString(); }
    QString url() const { return real ? real->sendUrl() : standIn.sendUrl(); }
    // What went out so far: messages the fake SMS centre got, or sends the stand-in took.
    int sent() { return real ? int(real->delivered().size()) : standIn.sends(); }
    // The account is left to the caller (the console's fields, the unit's account of the desk).
    // With a listener for the delivery reports. The time-out is long: the gateway answers slowly
    // when the machine runs the whole suite at once, and a late answer would count as unknown.
    std::shared_ptr<HttpSmsGateway> sender(int timeoutMs = 30000) const {
        SmsGatewayConfig c;
        c.url = QUrl(url());
        c.timeoutMs = timeoutMs;
        auto g = std::make_shared<HttpSmsGateway>(c);
        auto* l = new SmsReceiptListener(QHostAddress::LocalHost, 0, "test-key", appdir + kSmsReceiptFile);
        g->setReceipts(l, QStringLiteral("http://127.0.0.1:%1/dlr").arg(l->port()));
        return g;
    }
};

void customer(CustomerRun& run, double hh, const QString& mc, const QString& smshm,
              const QString& srrq = {}) {
    ASSERT_EQ(run.db->exec("INSERT INTO QRNYHZL (XH, HH, DH, GLHH, MC, DZ, SMSHM, SRRQ, VIPBZ, SSY) VALUES "
                           "(?, ?, '01', ?, ?, '路一号', ?, ?, '一般客户', '送水甲')",
                           {hh, hh, QString("C%1").arg(hh), mc, smshm, srrq}),
              "");
}

// Types text into a box key by key (Chinese included).
void type(QWidget* w, const QString& text) {
    for (QChar c : text) QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Clicks a check box on its box (a click far right of the text would miss it).
void tick(QAbstractButton* c) { QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(6, c->height() / 2)); }

QStringList column(ClientDataSet& ds, const QString& field) {
    QStringList v;
    for (int r = 0; r < ds.recordCount(); ++r) v << ds.value(r, field).toString().trimmed();
    return v;
}

// The gateway settings that reach the stand-in with the test account.
SmsGatewayConfig standInGateway(const SmsStandIn& in) {
    SmsGatewayConfig c;
    c.url = QUrl(in.sendUrl());
    c.account = qrn::test::kSmsUser;
    c.password = qrn::test::kSmsPassword;
    return c;
}

}  // namespace

TEST_P(SmsWebTest, TheQueueSendsRecordsEachReplyAndARerunSendsOnlyWhatFailed) {
    QRN_START_CLIENT(sys, run);
    Gateway gw;
    ASSERT_EQ(gw.problem(), "");
    smsobj = gw.sender();
    customer(run, 201, "张三", "13911112222");
    customer(run, 202, "李四", kSmsRefused);
    customer(run, 203, "王五", "1391111222");  // ten digits: not a mobile number
    pstr_xtcs.SYSDATA = QDate(2026, 5, 4);

    Tfrmqrnsmsweb f;
    f.show();
    ClientDataSet& yhzl = frmqrndm->CdsQrnyhzlcx;
    ClientDataSet& queue = frmqrndm->CdsQrnldzlcx;
    ASSERT_EQ(yhzl.recordCount(), 3);
    ASSERT_TRUE(queue.active());
    EXPECT_EQ(f.lab_device->text(), "移动短信");

    QTest::mouseClick(f.btnoaall, Qt::LeftButton);
    EXPECT_EQ(run.ui.m.texts(), QStringList{kSmsBadNumber});
    ASSERT_EQ(queue.recordCount(), 2);
    EXPECT_EQ(run.one("SELECT COUNT(*) FROM QRNLDZL WHERE DJLX = 'Y' AND JYLX = '短信' AND DJLXSM = '待发' "
                      "AND RZBZ = 0 AND SMSNUM = '0' AND FKFS = '文字'")
                  .toInt(),
              2);
    // Both rows of one go share a document number.
    EXPECT_EQ(run.one("SELECT COUNT(DISTINCT DJHM) FROM QRNLDZL WHERE JYLX = '短信'").toInt(), 1);

    // A batch without a text is refused like a single send.
    run.ui.m.shown.clear();
    QTest::mouseClick(f.btnsendsms, Qt::LeftButton);
    EXPECT_EQ(run.ui.m.texts(), QStringList{"信息内容为空! "});
    EXPECT_TRUE(f.btnsendsms->isEnabled());

    type(f.mem_sms, "明天送水123");
    EXPECT_EQ(f.lab_zs->text(), "字数：11");
    // A wrong account password stops before anything goes out.
    type(f.ed_uid, qrn::test::kSmsUser);
    type(f.ed_pwd, "wrong");
    run.ui.m.shown.clear();
    QTest::mouseClick(f.btnsendsms, Qt::LeftButton);
    EXPECT_EQ(run.ui.m.texts(), QStringList{"当前密码错误!"});
    f.ed_pwd->clear();
    type(f.ed_pwd, qrn::test::kSmsPassword);

    QTest::mouseClick(f.btnsendsms, Qt::LeftButton);
    EXPECT_TRUE(f.btnsendsms->isEnabled());
    EXPECT_TRUE(f.DBG_Ldzl->isEnabled());
    const auto row = [&](double hh, const char* field) {
        return run.one(QString("SELECT %1 FROM QRNLDZL WHERE JYLX = '短信' AND HH = ?").arg(field), {hh});
    };
    EXPECT_EQ(row(201, "DJLXSM").toString(), "成功");
    EXPECT_EQ(row(201, "RZBZ").toInt(), 3);
    EXPECT_EQ(row(201, "SMSNUM").toString().size(), 16);
    EXPECT_EQ(row(202, "DJLXSM").toString(), "错误");
    EXPECT_EQ(row(202, "RZBZ").toInt(), 0);
    EXPECT_EQ(row(202, "SMSNUM").toString(), "-10 接收号码错误");
    if (gw.real) {
        ASSERT_TRUE(gw.real->waitDelivered(1, 30000));
        EXPECT_EQ(gw.real->delivered(), QStringList{"13911112222 明天送水123"});
    }
    const int afterFirst = gw.sent();

    // The receipt check asks for the sent row's record once the gateway reported it.
    auto* sender = static_cast<HttpSmsGateway*>(smsobj.get());
    const QString sentNumber = row(201, "SMSNUM").toString();
    for (int i = 0; i < 1500 && sender->GetMessageRecord("", "", sentNumber, "", "") == "NULL"; ++i)
        QTest::qWait(20);
    QTest::mouseClick(f.BitBtn4, Qt::LeftButton);
    EXPECT_EQ(row(201, "SHFS").toString(), "成功");
    EXPECT_EQ(row(202, "SHFS").toString(), "");

    // The rerun sends the refused row again and leaves the sent one alone.
    const QString number = row(201, "SMSNUM").toString();
    QTest::mouseClick(f.btnsendsms, Qt::LeftButton);
    EXPECT_EQ(row(201, "SMSNUM").toString(), number);
    EXPECT_EQ(row(202, "DJLXSM").toString(), "错误");
    if (gw.real) {
        QTest::qWait(1500);
        EXPECT_EQ(gw.sent(), afterFirst);  // the refused row never reaches the SMS centre
    } else {
        EXPECT_EQ(gw.sent(), afterFirst + 1);
        EXPECT_TRUE(gw.standIn.queries().last().contains("to=" + kSmsRefused));
    }

    // The queue query shows the states ticked; removing all refuses the rows that are not pending.
    f.cb_cg->setChecked(true);
    QTest::mouseClick(f.btnldzlcxrzcx, Qt::LeftButton);
    EXPECT_EQ(column(queue, "DJLXSM").size(), 2);
    run.ui.m.shown.clear();
    QTest::mouseClick(f.btnoacancelaoo, Qt::LeftButton);
    EXPECT_EQ(run.ui.m.texts(), QStringList(2, "只能删除待发状态信息! "));
    EXPECT_EQ(run.one("SELECT COUNT(*) FROM QRNLDZL WHERE JYLX = '短信'").toInt(), 2);

    // History mode: the buttons that change the queue are off, a customer's click lists his rows.
    tick(f.cb_smsdate);
    EXPECT_FALSE(f.btnoasingal->isEnabled());
    EXPECT_FALSE(f.btnoacancelaoo->isEnabled());
    yhzl.setRecNo(0);
    f.DBG_YhzlCellClick();
    EXPECT_EQ(column(queue, "MC"), QStringList{"张三"});

    if (const QByteArray dir = qgetenv("QRN_SCREENS"); !dir.isEmpty()) {
        tick(f.cb_smsdate);
        f.cb_cg->setChecked(true);
        QTest::mouseClick(f.btnldzlcxrzcx, Qt::LeftButton);
        f.resize(1100, 700);
        QTest::qWait(200);
        f.grab().save(QString::fromLocal8Bit(dir) + "/smsweb.png");
        f.cxPageControl1->setCurrentIndex(1);
        QTest::qWait(200);
        f.grab().save(QString::fromLocal8Bit(dir) + "/smsweb-fax.png");
    }
    f.close();
}

TEST_P(SmsWebTest, AnUnansweredSendIsNotSentAgainAndPendingRowsAreRemoved) {
    QRN_START_CLIENT(sys, run);
    SmsStandIn in;
    SmsGatewayConfig c = standInGateway(in);
    c.timeoutMs = 500;
    smsobj = std::make_shared<HttpSmsGateway>(c);
    customer(run, 301, "赵六", "13911113333");
    customer(run, 302, "钱七", "10657000012345");  // a number beginning with 106 of any length

    Tfrmqrnsmsweb f;
    f.show();
    ClientDataSet& queue = frmqrndm->CdsQrnldzlcx;
    QTest::mouseClick(f.btnoaall, Qt::LeftButton);
    ASSERT_EQ(queue.recordCount(), 2);
    EXPECT_EQ(run.ui.m.texts(), QStringList{});
    // Adding the same customer again is refused.
    QTest::mouseClick(f.btnoasingal, Qt::LeftButton);
    EXPECT_EQ(run.ui.m.texts().value(0), kSmsChosen);

    // One pending row is removed; the other is sent and gets no answer.
    queue.setRecNo(1);
    QTest::mouseClick(f.btnoacancelsingal, Qt::LeftButton);
    ASSERT_EQ(queue.recordCount(), 1);
    in.setMode(SmsStandIn::Mode::Slow);
    f.mem_sms->setPlainText("你好");
    QTest::mouseClick(f.btnsendsms, Qt::LeftButton);
    const QString hh = queue.text("HH");
    EXPECT_EQ(run.ui.m.texts(), QStringList{kSmsChosen});
    EXPECT_EQ(run.one("SELECT DJLXSM FROM QRNLDZL WHERE JYLX = '短信' AND HH = " + hh).toString(), "未知");
    EXPECT_EQ(run.one("SELECT SMSNUM FROM QRNLDZL WHERE JYLX = '短信' AND HH = " + hh).toString(),
              "-15 结果未知");
    const int sends = in.sends();
    in.setMode(SmsStandIn::Mode::Normal);
    QTest::mouseClick(f.btnsendsms, Qt::LeftButton);
    EXPECT_EQ(in.sends(), sends);
    f.close();
}

TEST_P(SmsWebTest, TheBirthdayPromptAndTheCriteriaPickTheRecipients) {
    QRN_START_CLIENT(sys, run);
    customer(run, 401, "寿星", "13911114444", "05.04");
    customer(run, 402, "路人", "13911115555", "06.01");
    Tfrmqrnsmsweb f;
    preparesmsweb(f, "生日祝福", "05.04");
    f.show();
    EXPECT_EQ(f.windowTitle(), "生日祝福");
    EXPECT_FALSE(f.cb_all->isChecked());
    EXPECT_EQ(column(frmqrndm->CdsQrnyhzlcx, "MC"), QStringList{"寿星"});
    // Ticking "所有" clears the birthday choice and lists everyone.
    tick(f.cb_all);
    EXPECT_FALSE(f.cb_srrq->isChecked());
    QTest::keyClick(f.ed_glhh, Qt::Key_Return);
    EXPECT_EQ(frmqrndm->CdsQrnyhzlcx.recordCount(), 2);

    // Churn: days since the last delivery less the delivery period, against the database's date.
    const QDate today = QDate::currentDate();
    ASSERT_EQ(run.db->exec("UPDATE QRNYHZL SET SSDATE = ?, SSPD = 5 WHERE HH = 401", {today.addDays(-40)}),
              "");
    ASSERT_EQ(run.db->exec("UPDATE QRNYHZL SET SSDATE = ?, SSPD = 5 WHERE HH = 402", {today.addDays(-10)}),
              "");
    tick(f.cb_ls);
    QTest::mouseClick(f.btnyhzlcx, Qt::LeftButton);
    EXPECT_EQ(column(frmqrndm->CdsQrnyhzlcx, "MC"), QStringList{"寿星"});  // 35 >= 30
    f.ed_lsts->setText("");                                                // an empty number is 0
    f.cb_lsfs->setCurrentIndex(0);                                         // "超时<="
    QTest::mouseClick(f.btnyhzlcx, Qt::LeftButton);
    EXPECT_EQ(column(frmqrndm->CdsQrnyhzlcx, "MC"), QStringList{});
    tick(f.cb_ls);
    // A typed value is a bound value of the query.
    tick(f.cb_glhh);
    type(f.ed_glhh, "C4' OR '1'='1");
    QTest::keyClick(f.ed_glhh, Qt::Key_Return);
    EXPECT_EQ(frmqrndm->CdsQrnyhzlcx.recordCount(), 0);
    EXPECT_FALSE(f.cb_all->isChecked());
    f.ed_glhh->setText("C40");
    QTest::keyClick(f.ed_glhh, Qt::Key_Return);
    EXPECT_EQ(frmqrndm->CdsQrnyhzlcx.recordCount(), 2);

    // Esc closes the console; the local settings are written back.
    f.ed_hostcall->setText("02188886666");
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(frmqrndm->CdsQrnyhzlcx.active());
    EXPECT_EQ(readini("hostcall", ""), "02188886666");
    EXPECT_TRUE(bool(formOpeners().openSmsWeb));
}

namespace {
// A provider that keeps records: the record of a text message, "NULL" for an unknown number.
class RecordingProvider : public SmsLogObject {
  public:
    using SmsLogObject::SmsLogObject;
    QStringList asked;
    QString GetMessageRecord(const QString&, const QString&, const QString& num, const QString&,
                             const QString&) override {
        asked << "text " + num;
        return num == "2605041200000001" ? "2605041200000001,13911117777,2026-05-04 12:00:01,DELIVRD,OK"
                                         : "NULL";
    }
    QString GetVoiceRecord(const QString&, const QString&, const QString& num, const QString&,
                           const QString&) override {
        asked << "voice " + num;
        return "2605041200000003;13911118888;2026-05-04;35;x;成功";
    }
};
}  // namespace

TEST_P(SmsWebTest, TheReceiptCheckFillsTheReceiveStateOfNumberedRows) {
    QRN_START_CLIENT(sys, run);
    auto provider = std::make_shared<RecordingProvider>(appdir + "sms.log");
    smsobj = provider;
    pstr_xtcs.SYSDATA = QDate(2026, 5, 4);
    const struct {
        double xh;
        const char* smsnum;
        const char* fkfs;
    } rows[] = {{901, "2605041200000001", "文字"},
                {902, "2605041200000002", "文字"},
                {903, "2605041200000003", "语音"},
                {904, "-10 接收号码错误", "文字"}};
    for (const auto& r : rows)
        ASSERT_EQ(
            run.db->exec("INSERT INTO QRNLDZL (XH, HH, DH, DJHM, DJLX, JYLX, DJLXSM, FKFS, SMSNUM, DHHM, "
                         "JYDATA, RZBZ, LOCKED) VALUES (?, 1, '01', '1', 'Y', '短信', '成功', ?, ?, "
                         "'13911117777', ?, 3, 0)",
                         {r.xh, r.fkfs, r.smsnum, QDate(2026, 5, 4)}),
            "");
    Tfrmqrnsmsweb f;
    f.show();
    f.cb_cg->setChecked(true);
    QTest::mouseClick(f.btnldzlcxrzcx, Qt::LeftButton);
    ASSERT_EQ(frmqrndm->CdsQrnldzlcx.recordCount(), 4);
    QTest::mouseClick(f.BitBtn4, Qt::LeftButton);
    // A failure reply is no message number: only the three numbered rows are asked.
    provider->asked.sort();
    EXPECT_EQ(provider->asked,
              (QStringList{"text 2605041200000001", "text 2605041200000002", "voice 2605041200000003"}));
    EXPECT_EQ(run.ui.m.texts(), QStringList{});
    const auto field = [&](double xh, const char* name) {
        return run.one(QString("SELECT %1 FROM QRNLDZL WHERE XH = ?").arg(name), {xh}).toString();
    };
    EXPECT_EQ(field(901, "SHFS"), "成功");
    EXPECT_EQ(field(901, "BZ1"), "4 12:00:01,DELIVRD,OK");  // the last 21 characters
    EXPECT_EQ(field(902, "SHFS"), "");
    EXPECT_EQ(field(903, "SHFS"), "成功");
    EXPECT_EQ(field(903, "VIPBZ"), "35");
    EXPECT_TRUE(f.mem_record->toPlainText().contains("DELIVRD"));

    // The voice batch sends each row's own text again where the receive state is "失败", even
    // when the row was sent; the text batch leaves sent rows alone.
    ASSERT_EQ(run.db->exec("UPDATE QRNLDZL SET BZ = '明天送水', SHFS = '失败' WHERE XH = 902"), "");
    ASSERT_EQ(run.db->exec("UPDATE QRNLDZL SET BZ = '明天送水' WHERE XH <> 902"), "");
    QTest::mouseClick(f.btnldzlcxrzcx, Qt::LeftButton);
    QTest::mouseClick(f.btnsendvoice, Qt::LeftButton);
    EXPECT_EQ(field(902, "FKFS"), "语音");
    EXPECT_EQ(field(902, "SMSNUM"), "0");
    EXPECT_EQ(field(901, "SMSNUM"), "2605041200000001");
    EXPECT_EQ(field(904, "FKFS"), "文字");  // "成功" with no receive state: not resent
    f.close();
}

TEST_P(SmsWebTest, VoiceFaxAndNetPhoneCheckTheirInputAndTheTabsSwitchThePanels) {
    QRN_START_CLIENT(sys, run);
    smsobj = makeSmsLogObject();
    Tfrmqrnsmsweb f;
    f.show();
    // The sound file belongs to mode "录音文件" only.
    EXPECT_FALSE(f.ed_wavfile->isEnabled());
    tick(f.RadioButton3);
    EXPECT_EQ(f.voicemode(), "3");
    EXPECT_TRUE(f.ed_wavfile->isEnabled());
    EXPECT_FALSE(f.mem_sms->isEnabled());
    QTest::mouseClick(f.btnsendvoice, Qt::LeftButton);
    EXPECT_EQ(run.ui.m.texts(), QStringList{"没有选择声音文件!"});
    tick(f.RadioButton2);
    EXPECT_EQ(f.voicemode(), "2");
    EXPECT_TRUE(f.mem_sms->isEnabled());

    // A single voice message goes to each number field longer than 7 characters.
    tick(f.cb_single);
    type(f.mem_sms, "明天送水");
    type(f.ed_phone1, "13911112222");
    type(f.ed_phone2, "1391");
    run.ui.m.shown.clear();
    QTest::mouseClick(f.btnsendvoice, Qt::LeftButton);
    EXPECT_EQ(run.ui.m.texts(), QStringList{});
    EXPECT_EQ(f.ed_state->text(), "0");

    // The other tabs hide the queue's panels.
    f.cxPageControl1->setCurrentIndex(1);
    EXPECT_FALSE(f.cb_smsdate->isVisible());
    EXPECT_FALSE(f.btnoasingal->isVisible());
    EXPECT_FALSE(f.DBG_Ldzl->isEnabled());
    run.ui.m.shown.clear();
    QTest::mouseClick(f.btnsendfax, Qt::LeftButton);
    EXPECT_EQ(run.ui.m.texts(), QStringList{"没有选择文件。支持Word、excel、PDF、图片、PPT"});
    f.cxPageControl1->setCurrentIndex(2);
    f.ed_hostcall->setText("0086");
    run.ui.m.shown.clear();
    QTest::mouseClick(f.btntel, Qt::LeftButton);
    EXPECT_EQ(run.ui.m.texts(), QStringList{"主叫被叫不能为空! "});
    EXPECT_TRUE(f.btntel->isEnabled());
    f.cxPageControl1->setCurrentIndex(0);
    EXPECT_TRUE(f.cb_smsdate->isVisible());
    EXPECT_TRUE(f.btnoasingal->isEnabled());

    // A double click on the state group shows or hides the state panel and the column 状态.
    const bool shown = f.pan_state->isVisible();
    QTest::mouseDClick(f.GroupBox5, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_NE(f.pan_state->isVisible(), shown);
    EXPECT_EQ(f.DBG_Ldzl->columnVisible("BZ1"), !shown);

    // The account query shows the state and its code.
    QTest::mouseClick(f.Button1, Qt::LeftButton);
    EXPECT_EQ(f.ed_state->text(), "000 日志发送");
    f.close();
}

TEST_P(SmsWebTest, TheDesksGreetingLeavesThroughTheGateway) {
    QRN_START_CLIENT(sys, run);
    Gateway gw;
    ASSERT_EQ(gw.problem(), "");
    // One setting switches every sender of the desk.
    ASSERT_TRUE(writeini("短信网关", "1"));
    ASSERT_TRUE(writeini("短信网关地址", gw.url()));
    ASSERT_TRUE(writeini("短信网关账号", qrn::test::kSmsUser));
    ASSERT_TRUE(writeini("短信网关密码", qrn::test::kSmsPassword));
    smsobj = makeSmsObject();
    ASSERT_NE(qobject_cast<HttpSmsGateway*>(smsobj.get()), nullptr);
    pstr_xtcs.fetionhostid = "desk";
    pstr_xtcs.fetionpass = "desk-pw";
    const int before = gw.sent();
    const QString reply = formOpeners().sendSms("13911116666", "欢迎来电(完)");
    EXPECT_FALSE(reply.startsWith('-')) << reply.toStdString();
    if (gw.real) {
        ASSERT_TRUE(gw.real->waitDelivered(before + 1, 30000));
        EXPECT_EQ(gw.real->delivered().last(), "13911116666 欢迎来电(完)");
    } else {
        EXPECT_EQ(gw.sent(), before + 1);
    }
    EXPECT_TRUE(sendonesms("13911116666", "明天到"));
}

INSTANTIATE_TEST_SUITE_P(Engines, SmsWebTest, ::testing::ValuesIn(qrn::test::engines()),
                         qrn::test::engineParamName);

namespace {

class SmsQueueTest : public ::testing::TestWithParam<Engine> {
  protected:
    void TearDown() override { smsobj.reset(); }
};

}  // namespace

// A number is checked against the queue's column when it is added; a refused save is taken back,
// so the next one goes through; a row that cannot be saved on its way is never sent.
TEST_P(SmsQueueTest, NumbersFitTheColumnRefusedSavesAreUndoneAndNoSendGoesUnrecorded) {
    QRN_START_CLIENT(sys, run);
    SmsStandIn in;
    SmsGatewayConfig c = standInGateway(in);
    smsobj = std::make_shared<HttpSmsGateway>(c);
    customer(run, 401, "甲", "1065700001234567");  // 16 digits: QRNLDZL.DHHM holds 15
    customer(run, 402, "乙", "13911114444");
    customer(run, 403, "丙", "13911115555");

    Tfrmqrnsmsweb f;
    f.show();
    ClientDataSet& yhzl = frmqrndm->CdsQrnyhzlcx;
    ClientDataSet& queue = frmqrndm->CdsQrnldzlcx;
    ASSERT_EQ(yhzl.recordCount(), 3);
    yhzl.setRecNo(0);
    QTest::mouseClick(f.btnoasingal, Qt::LeftButton);
    EXPECT_EQ(run.ui.m.texts(), QStringList{"号码1065700001234567超过15位,不能加入! "});
    EXPECT_EQ(queue.recordCount(), 0);

    // The server refuses the row (the user's name is wider than JSR): taken back, shown with why.
    const QString name = pstr_user.SM;
    pstr_user.SM = QString(8, u'长');
    yhzl.setRecNo(1);
    run.ui.m.shown.clear();
    QTest::mouseClick(f.btnoasingal, Qt::LeftButton);
    ASSERT_EQ(run.ui.m.texts().size(), 1);
    EXPECT_TRUE(run.ui.m.texts()[0].startsWith(kSaveError)) << run.ui.m.texts()[0].toStdString();
    EXPECT_EQ(queue.recordCount(), 0);
    EXPECT_FALSE(queue.hasChanges());
    pstr_user.SM = name;
    run.ui.m.shown.clear();
    QTest::mouseClick(f.btnoasingal, Qt::LeftButton);
    yhzl.setRecNo(2);
    QTest::mouseClick(f.btnoasingal, Qt::LeftButton);
    EXPECT_EQ(run.ui.m.texts(), QStringList{});
    ASSERT_EQ(queue.recordCount(), 2);
    EXPECT_EQ(run.one("SELECT COUNT(*) FROM QRNLDZL WHERE JYLX = '短信' AND DJLXSM = '待发'").toInt(), 2);

    // One queued row is gone from the database behind the console's back: it is not sent.
    ASSERT_EQ(run.db->exec("DELETE FROM QRNLDZL WHERE JYLX = '短信' AND HH = 402"), "");
    f.mem_sms->setPlainText("你好");
    QTest::mouseClick(f.btnsendsms, Qt::LeftButton);
    EXPECT_EQ(in.sends(), 1);
    EXPECT_TRUE(in.queries().last().contains("to=13911115555"));
    ASSERT_EQ(run.ui.m.texts().size(), 1);
    EXPECT_TRUE(run.ui.m.texts()[0].startsWith(kSaveError + "1 条未能记录: 13911114444: "))
        << run.ui.m.texts()[0].toStdString();
    EXPECT_EQ(run.one("SELECT DJLXSM FROM QRNLDZL WHERE JYLX = '短信' AND HH = 403").toString(), "成功");
    EXPECT_EQ(run.one("SELECT COUNT(*) FROM QRNLDZL WHERE JYLX = '短信'").toInt(), 1);
    f.close();
}

// A gateway that takes the message and never answers: the batch waits on its own thread, the
// window goes on answering, 停止 ends it after the row under way, and the rows not reached stay
// pending.
TEST_P(SmsQueueTest, ASlowGatewayLeavesTheConsoleAnsweringAndStopEndsTheBatch) {
    QRN_START_CLIENT(sys, run);
    SmsStandIn in;
    SmsGatewayConfig c = standInGateway(in);
    c.timeoutMs = 1000;
    c.retries = 0;
    smsobj = std::make_shared<HttpSmsGateway>(c);
    for (int i = 0; i < 3; ++i) customer(run, 501 + i, QString("户%1").arg(i), QString("1391111600%1").arg(i));

    Tfrmqrnsmsweb f;
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    ClientDataSet& queue = frmqrndm->CdsQrnldzlcx;
    QTest::mouseClick(f.btnoaall, Qt::LeftButton);
    ASSERT_EQ(queue.recordCount(), 3);
    in.setMode(SmsStandIn::Mode::Slow);
    f.mem_sms->setPlainText("你好");

    bool answered = false, stopShown = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        answered = true;
        if (queue.value(0, "DJLXSM").toString() != kSmsUnknown) return;
        // The first message is on its way and unanswered: the console still takes a click.
        stopShown = f.btnsendstop->isEnabled() && !f.btnsendsms->isEnabled();
        QTest::mouseClick(f.btnsendstop, Qt::LeftButton);
        poll.stop();
    });
    poll.start(20);
    QTest::mouseClick(f.btnsendsms, Qt::LeftButton);
    EXPECT_TRUE(answered);
    EXPECT_TRUE(stopShown);
    EXPECT_TRUE(QTest::qWaitFor([&] { return in.sends() >= 1; }, 5000));
    EXPECT_EQ(in.sends(), 1);
    EXPECT_FALSE(f.btnsendstop->isEnabled());
    EXPECT_TRUE(f.btnsendsms->isEnabled());
    EXPECT_EQ(run.ui.m.texts().value(0), "已停止发送");
    const auto state = [&](int hh) {
        return run.one("SELECT DJLXSM FROM QRNLDZL WHERE JYLX = '短信' AND HH = ?", {hh}).toString();
    };
    EXPECT_EQ(state(501), "未知");  // taken, never answered: not sent again
    EXPECT_EQ(state(502), "待发");
    EXPECT_EQ(state(503), "待发");
    f.close();
    EXPECT_FALSE(f.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Engines, SmsQueueTest, ::testing::ValuesIn(qrn::test::engines()),
                         qrn::test::engineParamName);
