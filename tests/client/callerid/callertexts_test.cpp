// The texts of a call and the number rules of the serial and modem paths.
#include <gtest/gtest.h>

#include "calltexts.h"
#include "gbkencode.h"
#include "gbktext.h"
#include "modempath.h"
#include "portname.h"
#include "qtprint.h"
#include "serialpath.h"

using namespace qrn::callerid;

TEST(CallTexts, CallLogRowNumberIsFifteenGbkBytes) {
    struct Case {
        const char* direction;
        const char* number;
        const char* dhhm;
    };
    const Case cases[] = {
        {"来", "13912345678", "来:13912345678 "},
        {"来", "1391234567890", "来:139123456789"},  // 13 digits keep 12
        {"去", "62345678", "去:62345678    "},
        {"去", "8613", "去:未收到号码  "},          // newcall takes 4 digits for no number
        {"来", "9123", "来:未收到号码  "},          // "9" dropped, 3 left: no number
        {"来", "075512345678", "来:75512345678 "},  // one "0" dropped
    };
    for (const Case& c : cases) {
        const QString dhhm =
            callLogNumber(QString::fromUtf8(c.direction), workingNumber(QString::fromUtf8(c.number)));
        EXPECT_EQ(dhhm, QString::fromUtf8(c.dhhm)) << c.number;
        EXPECT_EQ(qrn::gbkLength(dhhm), 15) << c.number;
    }
    // Only a number of zeros is "no number"; a real number may hold a run of zeros.
    for (const char* none : {"0000000", " 00000000000 "})
        EXPECT_TRUE(ignoredNumber(QString::fromLatin1(none))) << none;
    for (const char* real : {"13800000001", "13900000001", "1390000001", "", "000000", "0000000 1"})
        EXPECT_FALSE(ignoredNumber(QString::fromLatin1(real))) << real;
}

TEST(CallTexts, RowNumberDropsTheDirection) {
    EXPECT_EQ(rowNumber(QStringLiteral("来:13912345678 ")), QStringLiteral("13912345678"));
    EXPECT_EQ(rowNumber(QStringLiteral("去:62345678    ")), QStringLiteral("62345678"));
    EXPECT_EQ(rowNumber(QStringLiteral(" 8613 ")), QStringLiteral("8613"));
}

TEST(SerialNumberRule, TimcommHandsOverOnlyRealNumbers) {
    const std::pair<const char*, const char*> cases[] = {
        {"12", ""},      // fewer than 3 digits
        {"123456", ""},  // 3 to 6 digits do nothing
        {"1234567", "1234567"},
        {"13912345678", "13912345678"},  // 11 digits beginning with "1" pass whole
        {"075512345678", "512345678"},   // 9 or more not beginning with "1" lose 3
        {"987654321", ""},               // ... and then are too short
        {"13900000008", "13900000008"},  // a run of zeros in a real number
        {"00000000000", ""},             // zeros only: no number
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(serialCallNumber(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
}

TEST(ModemNumberRule, NumberAfterNmbrUpToItsLine) {
    struct Case {
        const char* text;
        bool complete;
        const char* number;
    };
    const Case cases[] = {
        {"RING\r\n", false, ""},
        {"DATE = 0101\r\nNMBR = 13912345678\r\n", true, "13912345678"},
        {"NMBR = 1391", false, "1391"},                           // still arriving
        {"NMBR = 13912345678\r\nRING", true, "13912345678"},      // the next line is not part of it
        {"NMBR = 1234567890123456789", true, "123456789012345"},  // cut to 15
    };
    for (const Case& c : cases) {
        const ModemNumber m = findModemNumber(QString::fromLatin1(c.text));
        EXPECT_EQ(m.complete, c.complete) << c.text;
        EXPECT_EQ(m.number, QString::fromLatin1(c.number)) << c.text;
    }
}

TEST(PortNames, CommSettingNamesTheDevice) {
    EXPECT_EQ(serialPortName(QStringLiteral("2")), QStringLiteral("/dev/ttyS1"));
    EXPECT_EQ(serialPortName(QStringLiteral("10")), QStringLiteral("/dev/ttyS9"));
    EXPECT_EQ(serialPortName(QStringLiteral("11")), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(serialPortName(QString()), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(serialPortName(QStringLiteral("/dev/ttyUSB0")), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(modemPortName(QStringLiteral("3")), QStringLiteral("/dev/ttyS2"));
    EXPECT_EQ(modemPortName(QStringLiteral("x")), QString());  // the modem stays closed
}

TEST(GbkEncode, PathsGoOutInGbk) {
    EXPECT_EQ(toGbk(QStringLiteral("/录音/wav1.wav")), QByteArray("/\xC2\xBC\xD2\xF4/wav1.wav"));
    EXPECT_EQ(qrn::fromGbk(toGbk(QStringLiteral("来电"))), QStringLiteral("来电"));
}
