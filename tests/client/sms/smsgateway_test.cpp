// The SMS senders: the HTTP gateway against the real gateway of the Debian package where it is
// installed and against the stand-in (slow, busy, garbage, down), the reply codes, the refusals
// made before anything goes out, and the settings that pick a sender and keep its password.
#include "smsgateway.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>

#include "definevar.h"
#include "gbktext.h"
#include "passwordstore.h"
#include "settings.h"
#include "smsgatewayfixture.h"
#include "testdb.h"

using namespace qrn::client;
using qrn::test::kSmsPassword;
using qrn::test::kSmsRefused;
using qrn::test::kSmsUser;
using qrn::test::SmsStandIn;

namespace {

// The short defaults keep failing cases quick. Tests against the real gateway pass 5000 ms
// instead, and the slow and down cases set both limits themselves.
SmsGatewayConfig config(const QString& url, int timeoutMs = 1000, int retries = 2) {
    SmsGatewayConfig c;
    c.url = QUrl(url);
    c.account = kSmsUser;
    c.password = kSmsPassword;
    c.timeoutMs = timeoutMs;
    c.retries = retries;
    return c;
}

// An accepted message is answered with exactly 16 digits. An error such as "-10 接收号码错误" has 10
// characters and already fails on its length.
bool isMessageNumber(const QString& reply) {
    if (reply.size() != 16) return false;
    for (QChar c : reply)
        if (!c.isDigit()) return false;
    return true;
}

}  // namespace

TEST(SmsGateway, RealGatewayDeliversAcceptsAndRefuses) {
    QRN_START_SMS_GATEWAY(gw);
    HttpSmsGateway sms(config(gw.sendUrl(), 5000));
    // The account arguments stay empty here, so the login that succeeds is the one from the
    // configuration.
    EXPECT_TRUE(sms.GetUserInfo("", "").startsWith("000"));
    const QString reply = sms.SendMessages("", "", "13911112222", "明天送水123", "");
    EXPECT_TRUE(isMessageNumber(reply)) << reply.toStdString();
    EXPECT_EQ(sms.SendMessages("", "", kSmsRefused, "明天送水", ""), "-10 接收号码错误");
    ASSERT_TRUE(gw.waitDelivered(1));
    // The list must hold exactly one entry: the refused number was never delivered, and the
    // Chinese text with its digits came through the encoding unchanged.
    EXPECT_EQ(gw.delivered(), QStringList{"13911112222 明天送水123"});

    // Only the password differs from the working configuration, so the -03 of both calls can come
    // from nothing else.
    SmsGatewayConfig wrong = config(gw.sendUrl(), 5000);
    wrong.password = "not-it";
    HttpSmsGateway bad(wrong);
    EXPECT_EQ(bad.GetUserInfo("", "").left(3), "-03");
    EXPECT_EQ(bad.SendMessages("", "", "13911112222", "x", "").left(3), "-03");
}

TEST(SmsGateway, StandInAnswersMapOntoReplyCodes) {
    SmsStandIn in;
    ASSERT_NE(in.port(), 0);
    struct Case {
        SmsStandIn::Mode mode;
        const char* number;
        // The loop tests the first character of this string to choose between an exact comparison
        // and the check for a message number.
        const char* reply;  // empty: a message number
    };
    const Case cases[] = {
        {SmsStandIn::Mode::Normal, "13911112222", ""},
        {SmsStandIn::Mode::Normal, "13900000000", "-10 接收号码错误"},
        {SmsStandIn::Mode::Busy, "13911112222", "-09 系统维护中"},
        {SmsStandIn::Mode::Garbage, "13911112222", "-12 其它错误"},
        {SmsStandIn::Mode::Silent, "13911112222", "-15 结果未知"},
    };
    HttpSmsGateway sms(config(in.sendUrl()));
    for (const Case& c : cases) {
        in.setMode(c.mode);
        const QString r = sms.SendMessages("", "", c.number, "你好", "");
        if (*c.reply)
            EXPECT_EQ(r, c.reply) << c.number;
        else
            EXPECT_TRUE(isMessageNumber(r)) << r.toStdString();
        // Replies are limited to 16 bytes in GBK, where a Chinese character takes two. "-10
        // 接收号码错误" reaches the limit exactly: 4 bytes for the code and space, plus 6 characters of
        // 2 bytes.
        EXPECT_LE(qrn::gbkLength(r), 16);
    }
    // Every send was one request: a refusal or an unanswered request is never repeated.
    EXPECT_EQ(in.sends(), 5);
    const QString q = in.queries().first();
    EXPECT_TRUE(q.contains("coding=2")) << q.toStdString();
    // The text travels as percent-encoded UTF-8, three bytes for each of the two characters.
    EXPECT_TRUE(q.contains("text=%E4%BD%A0%E5%A5%BD")) << q.toStdString();
}

TEST(SmsGateway, ASlowReplyIsNeverSentTwiceAndADownGatewayIsTriedABoundedNumberOfTimes) {
    SmsStandIn in;
    in.setMode(SmsStandIn::Mode::Slow);
    // Three retries are allowed on purpose: they must not be used once a request has gone out,
    // because the gateway may have taken the message and a repeat could deliver it twice.
    HttpSmsGateway sms(config(in.sendUrl(), 500, 3));
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(sms.SendMessages("", "", "13911112222", "你好", ""), "-15 结果未知");
    // One wait of 500 ms fits well below this limit, while four tries of 500 ms would reach 2000
    // ms and fail.
    EXPECT_LT(t.elapsed(), 2000);
    EXPECT_EQ(in.sends(), 1);

    // Nothing listens: each try fails before anything went out, so it is tried again, 1 + 2 times.
    const qrn::test::RefusingLoopbackPort refusing;
    ASSERT_NE(refusing.port(), 0);
    HttpSmsGateway down(
        config(QStringLiteral("http://127.0.0.1:%1/cgi-bin/sendsms").arg(refusing.port()), 500, 2));
    t.restart();
    // The code is -14 and not -15 because the connection was never made, so it is certain that
    // nothing was sent.
    EXPECT_EQ(down.SendMessages("", "", "13911112222", "你好", ""), "-14 网关无法连接");
    // Three tries of at most 500 ms take 1.5 s, which leaves room for pauses between them.
    EXPECT_LT(t.elapsed(), 3000);
}

TEST(SmsGateway, BadInputIsRefusedBeforeAnythingGoesOut) {
    SmsStandIn in;
    HttpSmsGateway sms(config(in.sendUrl()));
    // The log sender gets a path that is not expected to exist, so its codes must come from the
    // input check and not from writing the file.
    SmsLogObject log(QString::fromLatin1("/nonexistent/sms.log"));
    const struct {
        const char* number;
        QString text;
        const char* code;
    } cases[] = {
        {"1391111222", "你好", "-05"},                                    // 10 digits
        {"139111122223", "你好", "-05"},                                  // 12 digits
        {"1391111222a", "你好", "-05"},  {"02166668888", "你好", "-05"},  // a fixed line of 11 digits
        {"13911112222", "  ", "-04"},    {"13911112222", QString(71, QChar(0x4F60)), "-11"},
    };
    // Both senders must give the same code for the same input. Only the first three characters are
    // compared, which leaves the wording free.
    for (const auto& c : cases) {
        EXPECT_EQ(sms.SendMessages("", "", c.number, c.text, "").left(3), c.code) << c.number;
        EXPECT_EQ(log.SendMessages("", "", c.number, c.text, "").left(3), c.code) << c.number;
    }
    EXPECT_EQ(in.sends(), 0);
    // Its 14 digits would break the eleven-digit rule for mobile numbers, so the prefix is what
    // lets it pass.
    EXPECT_EQ(smsrefusal("10657000012345", "你好"), "");  // a service number beginning with 106
    // 70 characters are the most a text may have; the table above refuses 71 with -11.
    EXPECT_EQ(smsrefusal("13911112222", QString(70, QChar(0x4F60))), "");
}

namespace {
// Runs the event loop until the record of number is there (or 5 s passed).
QString awaitRecord(HttpSmsGateway& sms, const QString& number) {
    QElapsedTimer t;
    t.start();
    QString r;
    // "NULL" means that no record exists yet. The listener was created in this thread, so its
    // sockets are served only while events are processed; a plain sleep would hold back the report
    // being waited for.
    while ((r = sms.GetMessageRecord("", "", number, "", "")) == "NULL" && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return r;
}

// A raw request to the listener: its status line.
QByteArray ask(quint16 port, const QByteArray& target) {
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    // Without a connection the result is empty, which the callers' search for 403 then reports as
    // a failure.
    if (!s.waitForConnected(2000)) return {};
    s.write("GET " + target + " HTTP/1.0\r\n\r\n");
    QByteArray a;
    QElapsedTimer t;
    t.start();
    // The test is client and server in one thread. Events must run between the reads, or the
    // listener could not write the answer this loop waits for.
    while (!a.contains("\r\n") && t.elapsed() < 3000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        s.waitForReadyRead(20);
        a += s.readAll();
    }
    return a.left(a.indexOf("\r\n"));
}
}  // namespace

TEST(SmsGateway, DeliveryReportsFillTheReceiptRecordsAndForgedOnesAreRefused) {
    qrn::test::TempDir dir;
    SmsStandIn in;
    HttpSmsGateway sms(config(in.sendUrl()));
    // Port 0 lets the system choose a free port, which is read back below to build the receipt
    // address.
    auto* l = new SmsReceiptListener(QHostAddress::LocalHost, 0, "desk-key", dir.file("smsreceipt.ini"));
    ASSERT_TRUE(l->listening());
    const quint16 port = l->port();
    // The receipt address has to be set before the send, because the request itself tells the
    // gateway where to report.
    sms.setReceipts(l, QStringLiteral("http://127.0.0.1:%1/dlr").arg(port));
    const QString number = sms.SendMessages("", "", "13911112222", "你好", "");
    ASSERT_TRUE(isMessageNumber(number)) << number.toStdString();
    // 31 is 1 + 2 + 4 + 8 + 16, so the five lowest report bits are all requested.
    EXPECT_TRUE(in.queries().last().contains("dlr-mask=31"));
    const QStringList f = awaitRecord(sms, number).split(',');
    // A wait that ran out returns "NULL", which splits into one field. Stopping here keeps the
    // indexing below in range.
    ASSERT_EQ(f.size(), 6) << f.join(",").toStdString();
    EXPECT_EQ(f[0], number);
    EXPECT_EQ(f[1], "13911112222");
    EXPECT_EQ(f[4], "OK");
    EXPECT_EQ(f[5], "DELIVRD");
    EXPECT_EQ(sms.GetMessageRecord("", "", "2612010000000000", "", ""), "NULL");

    // A report without the message's token writes nothing.
    EXPECT_TRUE(ask(port, "/dlr?id=2612010000000000&k=0000&s=1").contains("403"));
    EXPECT_TRUE(ask(port, "/dlr?id=../x&k=&s=1").contains("403"));
    // Still no record for the number after the refused requests: the answer was 403 and nothing
    // was stored either.
    EXPECT_EQ(sms.GetMessageRecord("", "", "2612010000000000", "", ""), "NULL");
}

TEST(SmsGateway, RealGatewayReportsBackToTheListener) {
    QRN_START_SMS_GATEWAY(gw);
    qrn::test::TempDir dir;
    HttpSmsGateway sms(config(gw.sendUrl(), 5000));
    auto* l = new SmsReceiptListener(QHostAddress::LocalHost, 0, "desk-key", dir.file("smsreceipt.ini"));
    sms.setReceipts(l, QStringLiteral("http://127.0.0.1:%1/dlr").arg(l->port()));
    const QString number = sms.SendMessages("", "", "13911112222", "你好", "");
    ASSERT_TRUE(isMessageNumber(number));
    // The fake SMS centre reports the message delivered.
    const QStringList f = awaitRecord(sms, number).split(',');
    ASSERT_EQ(f.size(), 6) << f.join(",").toStdString();
    EXPECT_EQ(f[1], "13911112222");
    EXPECT_EQ(f[3], "1");
    EXPECT_EQ(f[4], "OK");
    // The third field is the time of the report; its value varies from run to run, so only the
    // format is checked.
    EXPECT_TRUE(QDateTime::fromString(f[2], "yyyy-MM-dd hh:mm:ss").isValid()) << f[2].toStdString();
}

TEST(SmsGateway, SettingsPickTheSenderAndKeepThePasswordOutOfPcIni) {
    qrn::test::TempDir dir;
    // The settings and the configuration directory both move into the temporary directory, so the
    // test neither reads nor changes the user's own files. The names are appended without a
    // separator, so the path has to end in a slash.
    appdir = dir.path();
    qputenv("XDG_CONFIG_HOME", (dir.path() + "config").toUtf8());
    // With the secret store off, the protected password must work from files alone and the test
    // needs no desktop service.
    setSecretStoreEnabled(false);
    SmsStandIn in;

    // Without the setting: the log file.
    auto obj = makeSmsObject();
    EXPECT_NE(qobject_cast<SmsLogObject*>(obj.get()), nullptr);

    ASSERT_TRUE(writeini("短信网关", "1"));
    ASSERT_TRUE(writeini("短信网关地址", in.sendUrl()));
    ASSERT_TRUE(writeini("短信网关账号", kSmsUser));
    ASSERT_TRUE(writeini("短信网关密码", kSmsPassword));  // typed into PC.INI by hand
    obj = makeSmsObject();
    // This pointer belongs to obj. Every new assignment to obj destroys the sender it pointed to,
    // so the cast is repeated after each makeSmsObject.
    auto* gw = qobject_cast<HttpSmsGateway*>(obj.get());
    ASSERT_NE(gw, nullptr);
    EXPECT_EQ(gw->config().password, kSmsPassword);
    // Neither the timeout nor the retries were written to the settings, so these are the defaults.
    EXPECT_EQ(gw->config().timeoutMs, 10000);
    EXPECT_EQ(gw->config().retries, 2);
    QFile ini(appdir + "PC.INI");
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    // The raw bytes of the file are searched, not the value from readini, so a readable copy left
    // anywhere in the file would be found.
    EXPECT_FALSE(text.contains(kSmsPassword.toUtf8()));
    EXPECT_TRUE(isProtectedPassword(readini("短信网关密码", "")));
    // Read again from its protected form; the caller's account does not replace the set one.
    obj = makeSmsObject();
    gw = qobject_cast<HttpSmsGateway*>(obj.get());
    ASSERT_NE(gw, nullptr);
    EXPECT_EQ(gw->config().password, kSmsPassword);
    EXPECT_TRUE(isMessageNumber(gw->SendMessages("desk", "desk-pw", "13911112222", "你好(完)", "")));
    // The caller passed "desk" and "desk-pw", yet the request carries the configured account and
    // password.
    EXPECT_TRUE(in.queries().last().contains("username=shop&password=shop-pw"));

    // Delivery reports: a listener at the receipt address, signed with a key kept protected.
    ASSERT_TRUE(writeini("短信回执地址",
                         QStringLiteral("http://127.0.0.1:%1/dlr").arg(qrn::test::freeLoopbackPort())));
    obj = makeSmsObject();
    gw = qobject_cast<HttpSmsGateway*>(obj.get());
    ASSERT_NE(gw, nullptr);
    ASSERT_NE(gw->receipts(), nullptr);
    EXPECT_TRUE(gw->receipts()->listening());
    // The test never wrote this key, so it was created and stored while the sender was being made.
    EXPECT_TRUE(isProtectedPassword(readini("短信回执密钥", "")));

    // A password change takes a new password only once the gateway accepts it.
    EXPECT_EQ(gw->EditUserPwd("", "", "wrong-new").left(3), "-03");
    // After the refusal the old password must still be in use, or the following sends would fail
    // to log in.
    EXPECT_EQ(gw->config().password, kSmsPassword);

    // These values are global to the process and would otherwise point later tests at a directory
    // that has been removed.
    appdir.clear();
    qunsetenv("XDG_CONFIG_HOME");
    clearSettings();
}

// The senders and the receipt listener need Qt's event loop, so the application object is created
// before the tests run and lives until they have ended.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
