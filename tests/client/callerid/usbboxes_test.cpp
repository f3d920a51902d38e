// The four USB telephone boxes, each driven through its stand-in library from ring to hang-up:
// the call-log rows (key and "来:"/"去:" number), the recording file, the digits, the device log.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "fakedesk.h"
#include "gxusbpath.h"
#include "qtprint.h"
#include "swindpath.h"
#include "tma4path.h"
#include "uboxpath.h"

using namespace qrn::callerid;
using namespace qrn::test;

namespace {

// Opening comes first, so a missing file yields false. A WAV header is commonly 44 bytes, hence a
// file of exactly that size holds no sound and does not count.
bool isWav(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(4) == "RIFF" && f.size() > 44;
}

// Holds the stand-in open for the whole test (declared before the desk, so it closes last).
// Start-up opens all four; the program folder of these tests holds only the library under test.
class UsbTest : public ::testing::Test {
  protected:
    // The device takes commands as soon as the fixture exists, before openPaths(). Tests use that
    // to set the model, the channel count or the channel types that must be in place when the path
    // opens.
    explicit UsbTest(const char* library) : device(library), library_(QString::fromLatin1(library)) {}
    void SetUp() override {
        settings = desk.settings(dir.path());
        const QString lib = dir.file(QStringLiteral("lib"));
        ASSERT_TRUE(QDir().mkpath(lib));
        ASSERT_TRUE(
            QFile::link(QDir(binFolder()).absoluteFilePath(library_), lib + QLatin1Char('/') + library_));
        settings.libraryFolders = {lib};
        settings.choice = QStringLiteral("2");
    }
    void openPaths() { desk.paths().open(settings); }
    // The recording's path follows from the call's key, so comparing it with a row's xh shows that
    // recording and row belong to the same call.
    QString wav(qint64 key) const { return settings.recordingFile(key); }
    // Pads with blanks to 14 characters: "来:13912345678" has 13 and gets one. The Chinese
    // character takes two bytes in GBK, so the padded text is 15 bytes there. leftJustified does
    // not cut, so a longer number would stay whole.
    QString in(const char* number) const {
        return QStringLiteral("来:%1").arg(QLatin1String(number)).leftJustified(15 - 1);
    }
    QString out(const char* number) const {
        return QStringLiteral("去:%1").arg(QLatin1String(number)).leftJustified(15 - 1);
    }

    StandIn device;
    QString library_;
    TempDir dir;
    FakeDesk desk;
    CallerIdSettings settings;
};

// ---- phonic_ubox: events through a callback on the library's thread ----

class UboxTest : public UsbTest {
  protected:
    UboxTest() : UsbTest("libphonic_ubox.so") {}
    // The device is reported found separately from the state, so commands wait for that log line.
    // A failed ASSERT leaves only this helper, and the calling test goes on.
    void open() {
        openPaths();
        ASSERT_EQ(ubox().state(), 0);
        ASSERT_TRUE(waitFor([&] { return desk.logHas(QStringLiteral("设备找到")); }));
    }
    // Sends the commands and waits until the library delivered them and the main thread took them.
    void run(std::initializer_list<const char*> commands) {
        for (const char* c : commands) device(QString::fromLatin1(c));
        // The sync goes last, behind the commands it has to wait for. Without it the checks after
        // run() would race the library's thread.
        device(QStringLiteral("sync"));
        settle(50);
    }
    UboxPath& ubox() { return desk.paths().ubox(); }
};

TEST_F(UboxTest, IncomingCallIsLoggedRecordedAndReleased) {
    open();
    // 0x5A5A00001234 needs more than 32 bits; held in a 32-bit integer it would shrink to 0x1234
    // and be logged as 4660.
    EXPECT_TRUE(desk.logHas(QStringLiteral("UboxH:%1").arg(0x5A5A00001234LL)));  // the handle passes whole
    run({"ring", "number 13912345678", "offhook", "onhook"});
    ASSERT_EQ(desk.rows.size(), 1u);
    EXPECT_EQ(desk.rows[0].dhhm, in("13912345678"));
    const qint64 k = desk.rows[0].xh;
    EXPECT_EQ(desk.rings, 1);
    EXPECT_TRUE(desk.shown.contains(QStringLiteral("13912345678")));
    EXPECT_TRUE(desk.logHas(QStringLiteral("来电号码:13912345678")));
    EXPECT_TRUE(desk.logHas(QStringLiteral("摘机pi_recxh:%1").arg(k)));
    ASSERT_EQ(desk.ended.size(), 1u);
    EXPECT_EQ(desk.ended[0].key, k);
    EXPECT_EQ(desk.ended[0].recording, wav(k));
    EXPECT_TRUE(isWav(wav(k)));
    // A line's key of 0 means no call is in progress. If it stayed at k, the next lift could carry
    // on under the old call's row.
    EXPECT_EQ(ubox().line(0).callrecxh, 0);

    // The next call, dialled out, gets a key of its own.
    run({"offhook", "keys 62345678", "onhook"});
    ASSERT_EQ(desk.rows.size(), 2u);
    EXPECT_EQ(desk.rows[1].dhhm, out("62345678"));
    EXPECT_NE(desk.rows[1].xh, k);
    EXPECT_TRUE(isWav(wav(desk.rows[1].xh)));
    EXPECT_EQ(desk.keys.last(), QStringLiteral("62345678"));
    EXPECT_TRUE(desk.logHas(QStringLiteral("用户按了:62345678")));
    EXPECT_TRUE(desk.logHas(QStringLiteral("outpi_recxh:%1").arg(desk.rows[1].xh)));
}

// The digit 5 comes on an answered call and so adds no "去" row; the two rows are the two callers.
// A client that kept only the latest number would lose the first.
TEST_F(UboxTest, HangUpRightAfterTheNumberLosesNothing) {
    open();
    // All of it reaches the client well within one 200 ms tick.
    run({"number 13911112222", "offhook", "keys 5", "onhook", "number 13933334444"});
    ASSERT_EQ(desk.rows.size(), 2u);
    EXPECT_EQ(desk.rows[0].dhhm, in("13911112222"));
    EXPECT_EQ(desk.rows[1].dhhm, in("13933334444"));
    EXPECT_NE(desk.rows[0].xh, desk.rows[1].xh);
}

// While the desk is busy, calls queue up instead of being dropped, and the order they came in is
// kept.
TEST_F(UboxTest, NumbersWaitWhileTheCallHandlerIsBusy) {
    open();
    desk.busy = true;
    run({"number 13911112222", "cancel", "offhook", "keys 62345678", "onhook"});
    // run() has already waited for delivery, so an empty list means held back rather than not yet
    // arrived.
    EXPECT_TRUE(desk.rows.empty());
    desk.busy = false;
    ASSERT_TRUE(waitFor([&] { return desk.rows.size() == 2; }, 1000));
    EXPECT_EQ(desk.rows[0].dhhm, in("13911112222"));
    EXPECT_EQ(desk.rows[1].dhhm, out("62345678"));
}

// "cancel" ends the ringing without a lift. The line has to drop the missed call's key then, or
// the lift that follows would record under it and the caller's row would seem to own the dialled
// call's recording.
TEST_F(UboxTest, OutgoingCallAfterAMissedCallDoesNotInheritItsKey) {
    open();
    run({"ring", "number 13911112222", "cancel"});  // nobody answers
    const qint64 missed = desk.rows.at(0).xh;
    run({"offhook", "keys 62345678", "onhook"});
    ASSERT_EQ(desk.rows.size(), 2u);
    const qint64 dialled = desk.rows[1].xh;
    EXPECT_NE(dialled, missed);
    EXPECT_TRUE(isWav(wav(dialled)));  // the recording follows the call it holds
    EXPECT_FALSE(QFile::exists(wav(missed)));
}

// Keys alone do not make a call outgoing. Pressed after a lift that answered a number they leave
// the call as it is, while a lift without a number before it turns them into a "去" row.
TEST_F(UboxTest, KeysPressedOnAnAnsweredCallKeepItIncomingWithItsRecording) {
    open();
    run({"ring", "number 13911112222", "offhook", "keys 123", "onhook"});
    ASSERT_EQ(desk.rows.size(), 1u) << "a phone menu's keys are no outgoing call";
    EXPECT_EQ(desk.rows[0].dhhm, in("13911112222"));
    const qint64 k = desk.rows[0].xh;
    ASSERT_EQ(desk.ended.size(), 1u);
    EXPECT_EQ(desk.ended[0].key, k);
    EXPECT_EQ(desk.ended[0].recording, wav(k));
    EXPECT_TRUE(isWav(wav(k))) << "the recording keeps the key of its call-log row";
    // The next lift dials out under a key of its own.
    run({"offhook", "keys 62345678", "onhook"});
    ASSERT_EQ(desk.rows.size(), 2u);
    EXPECT_EQ(desk.rows[1].dhhm, out("62345678"));
    EXPECT_NE(desk.rows[1].xh, k);
}

// The setting only suppresses the call-log row; the call is still recorded and still reported as
// ended. It is set ahead of open(), which passes it on.
TEST_F(UboxTest, DialledDigitsAreNotHandedOverWhenOutgoingDisplayIsOff) {
    settings.showOutgoing = QStringLiteral("0");
    open();
    run({"offhook", "keys 62345678", "onhook"});
    EXPECT_TRUE(desk.rows.empty());
    ASSERT_EQ(desk.ended.size(), 1u);
    EXPECT_TRUE(isWav(desk.ended[0].recording));
}

// dialback() takes the text of a call-log row as it stands. The prefix and the padding have to
// come off, so "来:13912345678 " is dialled as 13912345678.
TEST_F(UboxTest, DialBackNeedsTheLiftedHandset) {
    open();
    ubox().dialback(QStringLiteral("来:13912345678 "));
    EXPECT_EQ(desk.messages, QStringList{QStringLiteral("caution|请先摘机,才能回拨!")});
    EXPECT_EQ(device.query(QStringLiteral("dialled?")), QString());

    run({"offhook"});
    ubox().dialback(QStringLiteral("来:13912345678 "));
    EXPECT_EQ(device.query(QStringLiteral("dialled?")), QStringLiteral("13912345678"));
    EXPECT_TRUE(desk.logHas(QStringLiteral("13912345678返回值:0")));
    EXPECT_EQ(device.query(QStringLiteral("softhookoff?")), QStringLiteral("0"));
}

// The two queries right after dialback() pin the order: the soft hook-off is done at once, the
// number is still undialled, and it follows by itself within two seconds.
TEST_F(UboxTest, ModelsOneAndFourHookOffSoftlyAndWaitBeforeDialling) {
    device(QStringLiteral("product 4"));
    open();
    run({"offhook"});
    ubox().dialback(QStringLiteral("去:62345678    "));
    EXPECT_EQ(device.query(QStringLiteral("softhookoff?")), QStringLiteral("1"));
    EXPECT_EQ(device.query(QStringLiteral("dialled?")), QString());
    ASSERT_TRUE(waitFor(
        [&] { return device.query(QStringLiteral("dialled?")) == QStringLiteral("62345678"); }, 2000));
}

TEST_F(UboxTest, LogFileIsAskedForBySharedSetting) {
    settings.deviceLogFile = QStringLiteral("1");
    open();
    EXPECT_EQ(device.query(QStringLiteral("logfile?")), QStringLiteral("1"));
}

// ---- swind: polled every tick; channel states sized from the device's count ----

class SwindTest : public UsbTest {
  protected:
    SwindTest() : UsbTest("libswind.so") {}
    void open() {
        // Set before opening so that the quick polling already holds for the start. With 20 ms,
        // tick() at 80 ms spans about four polls.
        swind().timer().setInterval(20);
        openPaths();
        // The active timer is the sign that the device came up; polling starts only then, and this
        // may take a while after openPaths() returns.
        ASSERT_TRUE(waitFor([&] { return swind().timer().isActive(); }, 3000));
    }
    SwindPath& swind() { return desk.paths().swind(); }
    void tick() { settle(80); }
};

TEST_F(SwindTest, IncomingCallFromNumberToHangUp) {
    open();
    EXPECT_TRUE(desk.logHas(QStringLiteral("0swind初始化设备成功")));
    device(QStringLiteral("number 13912345678"));
    ASSERT_TRUE(waitFor([&] { return desk.rows.size() == 1; }));
    const qint64 k = desk.rows[0].xh;
    EXPECT_EQ(desk.rows[0].dhhm, in("13912345678"));
    EXPECT_TRUE(desk.logHas(QStringLiteral("11:收到号码13912345678")));

    device(QStringLiteral("offhook"));
    ASSERT_TRUE(waitFor([&] { return desk.logHas(QStringLiteral("1:摘机处理,开始录音")); }));
    EXPECT_TRUE(isWav(wav(k)));
    device(QStringLiteral("onhook"));
    ASSERT_TRUE(waitFor([&] { return desk.ended.size() == 1; }));
    EXPECT_EQ(desk.ended[0].key, k);
    EXPECT_EQ(desk.ended[0].recording, wav(k));
    EXPECT_TRUE(desk.logHas(QStringLiteral("0:挂机处理,停止录音")));
    EXPECT_EQ(desk.rows.size(), 1u);  // no digits: no "去" row
    EXPECT_EQ(swind().line(0).callrecxh, 0);
    // Each entry is path, channel and hook, with 1 for lifted. The poll sees the same hook state
    // on many ticks, yet just one entry per change may appear.
    EXPECT_EQ(desk.hooks, (QStringList{QStringLiteral("swind:0:1"), QStringLiteral("swind:0:0")}));
}

// The digits come in two pieces with polls between them and must be joined in order: "0551" and
// "2345678" give "05512345678" for the key display, while the row has "5512345678" with two blanks
// after it.
TEST_F(SwindTest, DialledCallIsHandedOverWithItsDigits) {
    open();
    device(QStringLiteral("offhook"));
    tick();
    device(QStringLiteral("keys 0551"));
    tick();
    device(QStringLiteral("keys 2345678"));
    tick();
    device(QStringLiteral("onhook"));
    ASSERT_TRUE(waitFor([&] { return desk.rows.size() == 1; }));
    EXPECT_EQ(desk.rows[0].dhhm, out("5512345678"));  // newcall drops the leading "0"
    EXPECT_EQ(desk.keys.last(), QStringLiteral("05512345678"));
    EXPECT_TRUE(isWav(wav(desk.rows[0].xh)));
    EXPECT_EQ(desk.ended.at(0).key, desk.rows[0].xh);
}

// Two digits, or zeros throughout, start no call. Three digits such as "123" do, but the row shows
// a fixed text in place of the number.
TEST_F(SwindTest, NumbersThatAreNoNumbersStartNoCall) {
    open();
    for (const char* n : {"12", "00000000000"}) {
        device(QStringLiteral("number %1").arg(QLatin1String(n)));
        tick();
    }
    EXPECT_TRUE(desk.rows.empty());
    device(QStringLiteral("number 123"));
    ASSERT_TRUE(waitFor([&] { return desk.rows.size() == 1; }));
    // Written out because in() would pad to 14 characters; here two blanks fill the text to 15
    // bytes in GBK, since six of its characters take two bytes each.
    EXPECT_EQ(desk.rows[0].dhhm, QStringLiteral("来:未收到号码  "));
}

// The last number in a command is the channel, and channel 0 is meant when it is left out. Channel
// 35 exists only because 40 were announced before opening.
TEST_F(SwindTest, MoreChannelsThanTheOldTableHeldAreServed) {
    device(QStringLiteral("channels 40"));
    open();
    EXPECT_EQ(swind().channelCount(), 40);
    device(QStringLiteral("number 13912345678 35"));
    device(QStringLiteral("offhook 35"));
    ASSERT_TRUE(waitFor([&] { return desk.hooks.contains(QStringLiteral("swind:35:1")); }));
    device(QStringLiteral("onhook 35"));
    ASSERT_TRUE(waitFor([&] { return desk.ended.size() == 1; }));
    EXPECT_EQ(desk.ended[0].channel, 35);
    EXPECT_EQ(desk.ended[0].key, desk.rows.at(0).xh);
    EXPECT_TRUE(isWav(wav(desk.ended[0].key)));
}

// A failing device must not stop the timer: the number sent during the failure is picked up once
// the calls work again.
TEST_F(SwindTest, DeviceFailureEndsATickOnlyAndAFailedStopStillEndsTheCall) {
    open();
    device(QStringLiteral("fail all"));
    device(QStringLiteral("number 13912345678"));
    tick();
    EXPECT_TRUE(desk.rows.empty());
    device(QStringLiteral("fail off"));
    ASSERT_TRUE(waitFor([&] { return desk.rows.size() == 1; }));
    device(QStringLiteral("offhook"));
    tick();
    device(QStringLiteral("onhook"));
    ASSERT_TRUE(waitFor([&] { return desk.ended.size() == 1; }));

    // A call dialled out whose recording fails to stop.
    device(QStringLiteral("offhook"));
    tick();
    device(QStringLiteral("keys 62345678"));
    // Only the stop call fails, and it is armed before the hang-up that triggers it. The log then
    // shows -1 instead of 0, but the row is still written.
    device(QStringLiteral("fail SW_StopFileRecord"));
    device(QStringLiteral("onhook"));
    ASSERT_TRUE(waitFor([&] { return desk.rows.size() == 2; }));
    EXPECT_TRUE(desk.logHas(QStringLiteral("-1:挂机处理,停止录音")));
    EXPECT_EQ(desk.rows[1].dhhm, out("62345678"));
    EXPECT_TRUE(swind().line(0).outnumber.isEmpty());
}

TEST_F(SwindTest, TerminalThatIsNotThereSaysSoAndStaysClosed) {
    device(QStringLiteral("absent"));
    openPaths();
    EXPECT_EQ(desk.messages, QStringList{QStringLiteral("信息|发生错误，检查USB电话答录终端是否安装!")});
    ASSERT_TRUE(waitFor([&] { return swind().state() == -1; }, 3000));
    EXPECT_FALSE(swind().timer().isActive());
}

// ---- TmA4DrvM: two channels polled for events; every call recorded ----

class Tma4Test : public UsbTest {
  protected:
    Tma4Test() : UsbTest("libTmA4DrvM.so") {}
    void open() {
        openPaths();
        ASSERT_EQ(tma4().state(), 0);
        ASSERT_TRUE(desk.logHas(QStringLiteral("quanova初始化设备成功")));
    }
    Tma4Path& tma4() { return desk.paths().tma4(); }
};

// The calls on the two channels overlap: 1 is answered, 0 dials out and hangs up, then 1 ends.
// Keys, digits and recordings must be kept per channel.
TEST_F(Tma4Test, CallFromNumberToHangUpOnBothChannels) {
    open();
    device(QStringLiteral("number 13912345678 1"));
    device(QStringLiteral("offhook 1"));
    device(QStringLiteral("offhook 0"));
    ASSERT_TRUE(waitFor([&] {
        return desk.logHas(QStringLiteral("0开始录音")) && desk.logHas(QStringLiteral("1开始录音"));
    }));
    ASSERT_EQ(desk.rows.size(), 1u);
    const qint64 k = desk.rows[0].xh;
    EXPECT_TRUE(desk.logHas(QStringLiteral("通道二有事件")));
    EXPECT_TRUE(isWav(wav(k)));

    device(QStringLiteral("keys 62345678 0"));
    device(QStringLiteral("onhook 0"));
    ASSERT_TRUE(waitFor([&] { return desk.rows.size() == 2; }));
    EXPECT_EQ(desk.rows[1].dhhm, out("62345678"));
    EXPECT_TRUE(desk.logHas(QStringLiteral("取得电话机按键 : 62345678")));
    // Channel 0's hang-up did not stop channel 1's recording.
    EXPECT_NE(device.query(QStringLiteral("recording? 1")), QStringLiteral("-1"));

    device(QStringLiteral("remotehangup 1"));
    device(QStringLiteral("onhook 1"));
    ASSERT_TRUE(waitFor([&] { return desk.ended.size() == 2; }));
    EXPECT_TRUE(desk.logHas(QStringLiteral("1:对方挂机")));
    EXPECT_EQ(device.query(QStringLiteral("recording? 1")), QStringLiteral("-1"));
    EXPECT_EQ(desk.ended[1].key, k);
    EXPECT_EQ(desk.ended[1].recording, wav(k));
    EXPECT_EQ(desk.rows.size(), 2u);
}

TEST_F(Tma4Test, UnansweredCallReleasesItsKey) {
    open();
    device(QStringLiteral("number 13912345678"));
    device(QStringLiteral("cancel"));
    ASSERT_TRUE(waitFor([&] { return desk.logHas(QStringLiteral("无人接听")); }));
    EXPECT_EQ(tma4().line(0).callrecxh, 0);
    device(QStringLiteral("offhook"));
    ASSERT_TRUE(waitFor([&] { return desk.logHas(QStringLiteral("0开始录音")); }));
    EXPECT_NE(tma4().line(0).callrecxh, desk.rows.at(0).xh);
}

TEST_F(Tma4Test, FailedRecordingIsLoggedAndTheCallStillHandled) {
    open();
    device(QStringLiteral("fail TV_StartRecordFile"));
    device(QStringLiteral("offhook"));
    device(QStringLiteral("keys 62345678"));
    device(QStringLiteral("onhook"));
    ASSERT_TRUE(waitFor([&] { return desk.rows.size() == 1; }));
    // The failure is logged under the key that the row gets later, so the key is fixed at the
    // lift, before any digit is known.
    EXPECT_TRUE(desk.logHas(QStringLiteral("0录音失败:") + wav(desk.rows[0].xh)));
    EXPECT_EQ(desk.rows[0].dhhm, out("62345678"));
}

// ---- GxUsb: one message per tick, at most 32 channels, at most 100 digits ----

class GxusbTest : public UsbTest {
  protected:
    GxusbTest() : UsbTest("libGxUsb.so") {}
    void open() {
        openPaths();
        ASSERT_EQ(gxusb().state(), 0);
    }
    GxusbPath& gxusb() { return desk.paths().gxusb(); }
};

// The list gives the types of channels 0 to 3. Channel 1 has type 0 and stays closed; type 2 and
// type 4 both carry calls.
TEST_F(GxusbTest, CallsOnTrunkChannelsFromNumberToHangUp) {
    device(QStringLiteral("types 2,0,4,2"));
    open();
    EXPECT_EQ(device.query(QStringLiteral("open? 0")), QStringLiteral("1"));
    EXPECT_EQ(device.query(QStringLiteral("open? 1")), QStringLiteral("0"));  // type "未置" stays closed
    device(QStringLiteral("number 13912345678 2"));
    device(QStringLiteral("offhook 2"));
    device(QStringLiteral("onhook 2"));
    ASSERT_TRUE(waitFor([&] { return desk.ended.size() == 1; }));
    ASSERT_EQ(desk.rows.size(), 1u);
    EXPECT_EQ(desk.rows[0].dhhm, in("13912345678"));
    EXPECT_EQ(desk.ended[0].key, desk.rows[0].xh);
    EXPECT_TRUE(isWav(wav(desk.rows[0].xh)));

    // The caller on channel 3 is never answered and still gets a row, which comes before the one
    // dialled on channel 0.
    device(QStringLiteral("dtmfcid 13800001111 3"));
    device(QStringLiteral("offhook 0"));
    device(QStringLiteral("keys 62345678 0"));
    device(QStringLiteral("onhook 0"));
    ASSERT_TRUE(waitFor([&] { return desk.rows.size() == 3; }));
    EXPECT_EQ(desk.rows[1].dhhm, in("13800001111"));
    EXPECT_EQ(desk.rows[2].dhhm, out("62345678"));
    EXPECT_NE(desk.rows[2].xh, desk.rows[1].xh);
}

// With 32 channels served the numbers run from 0 to 31, so 31 is the last that works and 35 is
// ignored without disturbing it.
TEST_F(GxusbTest, ChannelsAndDigitsAreCapped) {
    device(QStringLiteral("channels 40"));
    open();
    EXPECT_EQ(gxusb().channelCount(), GxusbPath::maxChannels);
    device(QStringLiteral("number 13912345678 35"));  // beyond the channels served
    device(QStringLiteral("offhook 31"));
    // 120 digits in two halves, so that the cut is visible: the first 100 are 60 ones and 40 twos.
    device(QStringLiteral("keys %1 31").arg(QString(60, QLatin1Char('1')) + QString(60, QLatin1Char('2'))));
    ASSERT_TRUE(waitFor([&] { return !desk.keys.isEmpty(); }));
    EXPECT_EQ(desk.keys.last(), QString(60, QLatin1Char('1')) + QString(40, QLatin1Char('2')));
    device(QStringLiteral("onhook 31"));
    ASSERT_TRUE(waitFor([&] { return desk.ended.size() == 1; }));
    ASSERT_EQ(desk.rows.size(), 1u);  // only the dialled call of channel 31
    EXPECT_TRUE(desk.rows[0].dhhm.startsWith(QStringLiteral("去:111111111111")));
}

TEST_F(GxusbTest, DigitsBeginningWithDAreNoNumber) {
    open();
    device(QStringLiteral("reset 0"));
    device(QStringLiteral("offhook 0"));
    device(QStringLiteral("keys D123 0"));
    device(QStringLiteral("onhook 0"));
    // The end of the call is awaited first, because the rows would also be empty before anything
    // was handled.
    ASSERT_TRUE(waitFor([&] { return desk.ended.size() == 1; }));
    EXPECT_TRUE(desk.rows.empty());
}

// ---- the four together, as start-up opens them ----

TEST(UsbBoxes, StartUpOpensEachLibraryOnItsOwnAndShutdownClosesThem) {
    StandIn swind("libswind.so");
    TempDir dir;
    // A program folder with only the swind library: the other three are skipped without a word.
    ASSERT_TRUE(QFile::link(QDir(binFolder()).absoluteFilePath(QStringLiteral("libswind.so")),
                            dir.file(QStringLiteral("libswind.so"))));
    FakeDesk desk;
    CallerIdSettings s = desk.settings(dir.path());
    s.libraryFolders = {dir.path()};
    s.choice = QStringLiteral("2");
    desk.paths().open(s);
    EXPECT_EQ(desk.paths().ubox().state(), -1);
    EXPECT_EQ(desk.paths().tma4().state(), -1);
    EXPECT_EQ(desk.paths().gxusb().state(), -1);
    ASSERT_TRUE(waitFor([&] { return desk.paths().swind().timer().isActive(); }, 3000));
    EXPECT_TRUE(desk.messages.isEmpty());
    swind(QStringLiteral("number 13912345678"));
    ASSERT_TRUE(waitFor([&] { return desk.rows.size() == 1; }, 3000));
    desk.paths().close();
    EXPECT_EQ(desk.paths().swind().state(), -1);

    // With every library beside the program, all four open.
    StandIn ubox("libphonic_ubox.so"), tma4("libTmA4DrvM.so"), gx("libGxUsb.so");
    s.libraryFolders = {binFolder()};
    // The same paths are opened again after close(), so closing has to leave them fit for another
    // start.
    desk.paths().open(s);
    EXPECT_EQ(desk.paths().ubox().state(), 0);
    EXPECT_EQ(desk.paths().tma4().state(), 0);
    EXPECT_EQ(desk.paths().gxusb().state(), 0);
    EXPECT_EQ(desk.paths().swind().state(), 0);
    desk.paths().close();
    for (int state : {desk.paths().ubox().state(), desk.paths().swind().state(), desk.paths().tma4().state(),
                      desk.paths().gxusb().state()})
        EXPECT_EQ(state, -1);
}

}  // namespace
