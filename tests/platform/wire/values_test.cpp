// Values across the wire: every type the database hands over, and refused tag contents.
#include "values.h"

#include <gtest/gtest.h>

#include <QCborMap>
#include <limits>

#include "cbor.h"
#include "frame.h"

using namespace qrn::wire;

namespace {

// Encodes v, sends it inside a frame through a FrameReader and decodes it again.
QVariant throughWire(const QVariant& v) {
    // A frame body has to be a map, so the value travels under a key of its own.
    QCborMap m;
    m.insert(QStringLiteral("v"), encodeValue(v));
    FrameReader reader;
    reader.feed(encodeFrame(m));
    QCborMap got;
    EXPECT_TRUE(reader.next(&got)) << reader.error().toStdString();
    // If decoding fails, the EXPECT reports it and the function goes on.
    QVariant out;
    QString error;
    EXPECT_TRUE(decodeValue(got.value(QStringLiteral("v")), &out, &error)) << error.toStdString();
    return out;
}

// The expected value is kept apart from the input because some types change on the way.
struct RoundTrip {
    const char* name;
    QVariant in;
    QVariant expected;
};

const QDateTime kStamp(QDate(2024, 1, 2), QTime(3, 4, 5));

}  // namespace

TEST(WireValues, RoundTripKeepsTypeAndValue) {
    // Integers come back as qint64 whatever their width was, and a null loses its type. A whole
    // double must not turn into an integer, although 1.0 and 1 are equal as numbers. The byte
    // arrays are given their length 3, because the literal contains a zero that would otherwise
    // end it.
    const RoundTrip cases[] = {
        {"null", QVariant(), QVariant()},
        {"typed null from Qt Sql", QVariant(QMetaType::fromType<QString>()), QVariant()},
        {"null date", QVariant(QMetaType::fromType<QDate>()), QVariant()},
        {"int", QVariant(42), QVariant(qint64(42))},
        {"negative int", QVariant(-1), QVariant(qint64(-1))},
        {"int64 max", QVariant(std::numeric_limits<qint64>::max()),
         QVariant(std::numeric_limits<qint64>::max())},
        {"int64 min", QVariant(std::numeric_limits<qint64>::min()),
         QVariant(std::numeric_limits<qint64>::min())},
        {"whole double stays double", QVariant(1.0), QVariant(1.0)},
        {"double", QVariant(-1234.25), QVariant(-1234.25)},
        {"chinese text", QVariant(QStringLiteral("张三 桶装水 18.5元")),
         QVariant(QStringLiteral("张三 桶装水 18.5元"))},
        {"empty text", QVariant(QString("")), QVariant(QString(""))},
        {"bytes with zeros", QVariant(QByteArray("\x00\xff\x01", 3)),
         QVariant(QByteArray("\x00\xff\x01", 3))},
        {"true", QVariant(true), QVariant(true)},
        {"false", QVariant(false), QVariant(false)},
        {"date", QVariant(QDate(2024, 2, 29)), QVariant(QDate(2024, 2, 29))},
        {"timestamp", QVariant(kStamp), QVariant(kStamp)},
        {"timestamp drops milliseconds", QVariant(kStamp.addMSecs(789)), QVariant(kStamp)},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.name);
        const QVariant out = throughWire(c.in);
        // The type needs its own check: QVariant(42) and QVariant(qint64(42)) compare as equal, so
        // the next line alone would not notice a wrong integer type.
        EXPECT_EQ(out.metaType(), c.expected.metaType());
        EXPECT_EQ(out, c.expected);
        EXPECT_EQ(out.isNull(), c.expected.isNull());
    }
}

TEST(WireValues, DatesAndTimestampsCrossAsTaggedText) {
    QCborMap m;
    m.insert(QStringLiteral("d"), encodeValue(QDate(2024, 2, 29)));
    // The 5 milliseconds would show up as ".005" if they were written, which the last check of
    // this test looks for.
    m.insert(QStringLiteral("t"), encodeValue(kStamp.addMSecs(5)));
    const QByteArray frame = encodeFrame(m);
    // d9 03ec is the tag 1004 and 6a the head of a text of 10 bytes. In the next line c0 is the
    // tag 0 and 73 the head of a text of 19 bytes, the length up to the seconds.
    EXPECT_TRUE(frame.contains(QByteArray::fromHex("d903ec6a") + "2024-02-29"));
    EXPECT_TRUE(frame.contains(QByteArray::fromHex("c073") + "2024-01-02T03:04:05"));
    EXPECT_FALSE(frame.contains(".00"));
}

TEST(WireValues, MalformedTagContentsAreRefused) {
    struct Bad {
        const char* name;
        QByteArray cbor;
        const char* error;
    };
    // Gives the text as a complete CBOR item with its length head, so it can be put directly
    // behind the tag bytes below.
    auto text = [](const char* s) { return QCborValue(QString::fromLatin1(s)).toCbor(); };
    const QByteArray date = QByteArray::fromHex("d903ec"), stamp = QByteArray::fromHex("c0");
    // The form is strict: "2024-1-02" fails for its missing digit, and zones, offsets and
    // milliseconds are refused, not dropped. February 30 has the right form but is no day of the
    // calendar. The tag c1 is refused with the text for timestamps, while the tag 99 is reported
    // as unsupported.
    const Bad cases[] = {
        {"month 13", date + text("2024-13-01"), "malformed date \"2024-13-01\""},
        {"one-digit month", date + text("2024-1-02"), "malformed date"},
        {"date with time", date + text("2024-01-02T00:00:00"), "malformed date"},
        {"date as integer", date + QByteArray::fromHex("05"), "malformed date of a wrong type"},
        {"february 30", stamp + text("2024-02-30T00:00:00"), "malformed timestamp"},
        {"hour 25", stamp + text("2024-02-01T25:00:00"), "malformed timestamp"},
        {"with zone", stamp + text("2024-01-02T03:04:05Z"), "malformed timestamp"},
        {"with offset", stamp + text("2024-01-02T03:04:05+08:00"), "malformed timestamp"},
        {"with milliseconds", stamp + text("2024-01-02T03:04:05.123"), "malformed timestamp"},
        {"timestamp as integer", stamp + QByteArray::fromHex("1a65930000"), "malformed timestamp"},
        {"epoch tag", QByteArray::fromHex("c11a65930000"), "malformed timestamp"},
        {"unknown tag", QByteArray::fromHex("d86305"), "unsupported tag 99"},
        {"undefined", QByteArray::fromHex("f7"), "unsupported value"},
        {"list", QByteArray::fromHex("8101"), "a list is not a value"},
        {"map", QByteArray::fromHex("a0"), "a map is not a value"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        QCborValue v;
        QString error;
        // The bytes must parse as CBOR, so that the refusal below comes from decodeValue and not
        // from the parser.
        ASSERT_TRUE(parseCbor(c.cbor, &v, &error)) << error.toStdString();
        QVariant out;
        EXPECT_FALSE(decodeValue(v, &out, &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.error))) << error.toStdString();
    }
}

TEST(WireValues, IntegersBeyond64BitsAreRefusedNotWrapped) {
    QCborValue v;
    QString error;
    // A negative integer is stored as -1 - n. With n = 0x7fffffffffffffff this is
    // -9223372036854775808, the lowest qint64, and has to be accepted.
    ASSERT_TRUE(parseCbor(QByteArray::fromHex("3b7fffffffffffffff"), &v, &error));
    EXPECT_EQ(v.toInteger(), std::numeric_limits<qint64>::min());
    // The first and the third value lie just outside the range: 2^63 is one above the highest
    // qint64, and -1 - 2^63 is one below the lowest. The other two are the farthest that CBOR
    // integers reach.
    for (const char* hex :
         {"1b8000000000000000", "1bffffffffffffffff", "3b8000000000000000", "3bffffffffffffffff"}) {
        SCOPED_TRACE(hex);
        // Here parseCbor itself fails, unlike in MalformedTagContentsAreRefused, so a wrapped
        // number never gets as far as decodeValue.
        EXPECT_FALSE(parseCbor(QByteArray::fromHex(hex), &v, &error));
        EXPECT_TRUE(error.contains(QLatin1String("64-bit range"))) << error.toStdString();
    }
}

TEST(WireValues, MapsAndListsNameTheFailingValue) {
    QCborMap m;
    m.insert(QStringLiteral("as_dm"), QCborValue(QCborTag(kDateTag), QStringLiteral("x")));
    QVariantMap out;
    QString error;
    EXPECT_FALSE(decodeMap(m, &out, &error));
    // startsWith is used because the key has to stand in front of the reason, which tells the
    // reader of the message which parameter was bad.
    EXPECT_TRUE(error.startsWith(QLatin1String("value of \"as_dm\": malformed date"))) << error.toStdString();

    QVariantList list;
    // The 1 in front is a good value, so the undefined one has to be reported as value 1, counted
    // from 0.
    EXPECT_FALSE(decodeList(QCborArray{1, QCborValue(QCborSimpleType::Undefined)}, &list, &error));
    EXPECT_TRUE(error.startsWith(QLatin1String("value 1: "))) << error.toStdString();
}
