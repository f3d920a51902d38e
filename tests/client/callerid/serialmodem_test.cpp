// The serial caller-ID box and the voice modem, each over a pseudo-terminal pair: the test writes
// what the device would send on the master side, the path reads the slave side.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <QElapsedTimer>

#include "fakedesk.h"
#include "modempath.h"
#include "qtprint.h"
#include "serialpath.h"

using namespace qrn::callerid;
using namespace qrn::test;

namespace {

// A terminal pair with the test on the master side. The slave descriptor stays open here as well,
// because on Linux reading the master fails once the last slave descriptor is closed.
class PtyPair {
  public:
    PtyPair() {
        char name[256] = {};
        if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
            ADD_FAILURE() << "openpty failed";
            return;
        }
        slaveName_ = QString::fromLocal8Bit(name);
        // A new terminal echoes input, translates carriage returns and holds text back until a
        // line ends. Raw mode turns this off; otherwise "L1234139123", which has no line end,
        // would not reach the path and echoes would show up in received().
        termios raw{};
        tcgetattr(slave_, &raw);
        cfmakeraw(&raw);
        tcsetattr(slave_, TCSANOW, &raw);
        // Without O_NONBLOCK the loop in received() would hang once all waiting bytes were read.
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    }
    ~PtyPair() {
        if (slave_ >= 0) close(slave_);
        if (master_ >= 0) close(master_);
    }
    const QString& slave() const { return slaveName_; }
    void send(const QByteArray& bytes) const {
        // A short write counts as a failure, so a test does not go on with half a message.
        ASSERT_EQ(write(master_, bytes.constData(), static_cast<size_t>(bytes.size())), bytes.size());
    }
    // What the path wrote to the device.
    QByteArray received() const {
        // Takes what has arrived so far, which may be part of a command or nothing; callers
        // collect the pieces.
        QByteArray out;
        char buf[256];
        for (ssize_t n; (n = read(master_, buf, sizeof buf)) > 0;) out.append(buf, n);
        return out;
    }

  private:
    int master_ = -1;
    int slave_ = -1;
    QString slaveName_;
};

class PortPathTest : public ::testing::Test {
  protected:
    void openPath(const QString& choice, const QString& comm) {
        CallerIdSettings s = desk.settings(dir.path());
        s.choice = choice;
        s.comm = comm;
        desk.paths().open(s);
    }
    // Closes the paths while the terminal pair still exists, as members are destroyed after
    // TearDown().
    void TearDown() override { desk.paths().close(); }

    TempDir dir;
    FakeDesk desk;
    PtyPair pty;
};

class SerialPathTest : public PortPathTest {
  protected:
    void SetUp() override {
        openPath(QStringLiteral("0"), pty.slave());
        ASSERT_TRUE(desk.paths().serial().isOpen()) << desk.messages.join(QLatin1Char(';')).toStdString();
    }
    SerialPath& serial() { return desk.paths().serial(); }
};

// The header "L1234" is cut off, leaving "139123", and the second burst makes it "13912345678".
// The wait between the two sends makes sure that they are read separately.
TEST_F(SerialPathTest, BurstsLessThanTwoSecondsApartGiveOneNumber) {
    QElapsedTimer sinceLast;
    pty.send("L1234139123");
    ASSERT_TRUE(waitFor([&] { return serial().display() == QStringLiteral("139123"); }));
    pty.send("45678");
    sinceLast.start();
    ASSERT_TRUE(waitFor([&] { return serial().commtext() == QStringLiteral("13912345678"); }));
    EXPECT_TRUE(desk.logHas(QStringLiteral("L1234139123")));  // the raw text goes to the device log
    EXPECT_GE(desk.raised, 2);

    ASSERT_TRUE(waitFor([&] { return !desk.rows.empty(); }, 4000));
    // The clock starts after the second burst, so this also shows that the burst restarted the
    // wait. The 100 ms below 2 s allow for timer tolerance.
    EXPECT_GE(sinceLast.elapsed(), 1900);  // only after 2 s of quiet
    ASSERT_EQ(desk.rows.size(), 1u);
    EXPECT_EQ(desk.rows[0].dhhm, QStringLiteral("来:13912345678 "));
    EXPECT_EQ(desk.rows[0].xh, desk.lastKey);
    EXPECT_FALSE(serial().timer().isActive());

    // A burst without the "L" header is added to the number shown.
    pty.send("99");
    ASSERT_TRUE(waitFor([&] { return serial().display() == QStringLiteral("1391234567899"); }));
}

TEST_F(SerialPathTest, LongBurstIsReadInPiecesWithoutLosingDigits) {
    // One "1" and 1499 "5" make 1500 digits, 1505 bytes with the header. The leading "1" would
    // reveal a lost or reordered start.
    const QByteArray digits = QByteArray("1") + QByteArray(1499, '5');
    pty.send("L1234" + digits);
    ASSERT_TRUE(waitFor([&] { return serial().commtext().size() == digits.size(); }));
    EXPECT_EQ(serial().commtext(), QString::fromLatin1(digits));
}

TEST_F(SerialPathTest, NumberIsDroppedWhileTheCallHandlerIsBusy) {
    desk.busy = true;
    pty.send("L123413912345678");
    ASSERT_TRUE(waitFor([&] { return serial().commtext() == QStringLiteral("13912345678"); }));
    // Rows are checked after the timer has stopped; before that an empty list would prove nothing.
    ASSERT_TRUE(waitFor([&] { return !serial().timer().isActive(); }, 4000));
    EXPECT_TRUE(desk.rows.empty());
}

TEST_F(SerialPathTest, CloseShowsStopWaiting) {
    desk.paths().close();
    EXPECT_FALSE(serial().isOpen());
    EXPECT_EQ(desk.shown.last(), QStringLiteral("停止等待"));
}

// The path lies in the test's own folder, so no such device exists. commopen() is 1 even after the
// failure, and this keeps debugOpen() from trying again and adding a second message.
TEST_F(PortPathTest, SerialPortThatCannotOpenSaysSo) {
    openPath(QStringLiteral("0"), dir.file(QStringLiteral("no-such-tty")));
    EXPECT_EQ(desk.messages, QStringList{QStringLiteral("Notice|打开COM端口错误!")});
    EXPECT_FALSE(desk.paths().serial().isOpen());
    EXPECT_EQ(desk.paths().serial().commopen(), 1);
    // "来电调试" does not retry a path that was opened once.
    desk.paths().debugOpen(QStringLiteral("0"));
    EXPECT_EQ(desk.messages.size(), 1);
}

class ModemPathTest : public PortPathTest {
  protected:
    void SetUp() override {
        openPath(QStringLiteral("1"), pty.slave());
        ASSERT_TRUE(modem().isOpen());
        QByteArray sent;
        // The commands may arrive in several reads, so they are added up until the last one is
        // complete. The exact comparison then fixes their order and the bare "\r" endings.
        ASSERT_TRUE(waitFor([&] { return (sent += pty.received()).endsWith("ATS0=0\r"); }, 2000));
        EXPECT_EQ(sent, QByteArray("AT\rAT+VCID=1\rATS0=0\r"));
    }
    ModemPath& modem() { return desk.paths().modem(); }
};

// The tag is in lower case here and must still be found. An empty modemtext() afterwards shows
// that the handled text was removed and cannot start the call twice.
TEST_F(ModemPathTest, NmbrLineStartsACall) {
    pty.send("\r\nRING\r\n\r\nDATE = 0101\r\nTIME = 1200\r\nnmbr = 13912345678\r\n");
    ASSERT_TRUE(waitFor([&] { return !desk.rows.empty(); }));
    EXPECT_EQ(desk.rows[0].dhhm, QStringLiteral("来:13912345678 "));
    EXPECT_TRUE(desk.logHas(QStringLiteral("13912345678")));
    EXPECT_TRUE(modem().modemtext().isEmpty());
}

TEST_F(ModemPathTest, NumberSplitOverTwoReadsIsTakenWhole) {
    pty.send("NMBR = 1391");
    // Gives the path time to read "1391" by itself. With no line end the number is incomplete and
    // must wait for the rest.
    settle(150);
    pty.send("2345678\r\n");
    ASSERT_TRUE(waitFor([&] { return !desk.rows.empty(); }));
    // A second, wrong row would get time to appear before the count is checked.
    settle(100);
    ASSERT_EQ(desk.rows.size(), 1u);
    EXPECT_EQ(desk.rows[0].dhhm, QStringLiteral("来:13912345678 "));
}

// Five digits are too few for a call. The second number is found only if the rejected line does
// not stay in front of it.
TEST_F(ModemPathTest, ShortNumberIsDroppedAndTheNextCallerFound) {
    pty.send("NMBR = 12345\r\n");
    settle(150);
    EXPECT_TRUE(desk.rows.empty());
    pty.send("NMBR = 13800001111\r\n");
    ASSERT_TRUE(waitFor([&] { return !desk.rows.empty(); }));
    EXPECT_EQ(desk.rows[0].dhhm, QStringLiteral("来:13800001111 "));
}

// While busy, the number stays in modemtext() and is not lost, unlike on the serial path. Clearing
// the flag starts nothing by itself in this test; the "RING" sent next makes the path search its
// text again and find the earlier number.
TEST_F(ModemPathTest, BusyHandlerLeavesTheLineForTheNextModemEvent) {
    desk.busy = true;
    pty.send("NMBR = 13912345678\r\n");
    ASSERT_TRUE(waitFor([&] { return modem().modemtext().contains(QStringLiteral("NMBR")); }));
    settle(100);
    EXPECT_TRUE(desk.rows.empty());
    desk.busy = false;
    pty.send("RING\r\n");
    ASSERT_TRUE(waitFor([&] { return !desk.rows.empty(); }));
    EXPECT_EQ(desk.rows[0].dhhm, QStringLiteral("来:13912345678 "));
}

}  // namespace
