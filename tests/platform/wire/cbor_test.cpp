// The CBOR codec of our own against Qt's: the same bytes for the same tree, and nothing read that Qt
// would not read the same way, malformed and mutated input included.
#include "cbor.h"

#include <gtest/gtest.h>

#include <QCborArray>
#include <QCborMap>
#include <QRandomGenerator>
#include <limits>

using namespace qrn::wire;

namespace {

QCborValue tag(quint64 t, const QCborValue& v) { return QCborValue(QCborTag(t), v); }

// Values of every kind and every length form; no DateTime (Qt writes it with milliseconds).
QVector<QCborValue> corpus() {
    QVector<QCborValue> out;
    for (qint64 i :
         {qint64(0), qint64(23), qint64(24), qint64(255), qint64(256), qint64(65535), qint64(65536),
          qint64(0xffffffff), qint64(0x100000000), std::numeric_limits<qint64>::max(), qint64(-1),
          qint64(-24), qint64(-25), qint64(-256), qint64(-257), std::numeric_limits<qint64>::min()})
        out.append(i);
    for (double d : {0.0, -0.0, 1.5, -1234.25, 1e300, std::numeric_limits<double>::infinity()}) out.append(d);
    out += {QString(),
            QStringLiteral("x"),
            QStringLiteral("桶装纯净水 18.5元"),
            QString(300, QLatin1Char('a')),
            QByteArray(),
            QByteArray("\x00\xff", 2),
            QByteArray(70000, 'b'),
            true,
            false,
            nullptr,
            QCborValue(QCborSimpleType::Undefined),
            QCborValue(QCborSimpleType(99)),
            tag(1004, QStringLiteral("2024-02-29")),
            tag(99, 5)};
    QCborArray nested{1, QCborArray{QStringLiteral("a"), QCborMap{{QStringLiteral("k"), 2.5}}}, QCborArray()};
    QCborArray big;
    for (int i = 0; i < 300; ++i) big.append(i);
    out += {nested, big,
            QCborMap{{QStringLiteral("id"), 7},
                     {QStringLiteral("ok"), true},
                     {3, nullptr},
                     {QStringLiteral("z"), big}}};
    return out;
}

}  // namespace

TEST(WireCbor, WriterWritesWhatQtWrites) {
    for (const QCborValue& v : corpus()) {
        SCOPED_TRACE(v.toDiagnosticNotation().toStdString().substr(0, 80));
        EXPECT_EQ(writeCbor(v).toHex().toStdString(), v.toCbor().toHex().toStdString());
        QCborValue back;
        QString error;
        ASSERT_TRUE(parseCbor(writeCbor(v), &back, &error)) << error.toStdString();
        EXPECT_EQ(back, v);
    }
}

TEST(WireCbor, OtherFormsReadAsQtReadsThem) {
    const char* hex[] = {
        "9f0102ff",              // list of unknown length
        "bf61610161629f02ffff",  // map of unknown length holding a list of unknown length
        "7f6161626263ff",        // text in chunks
        "5f41004101ff",          // bytes in chunks
        "f93c00",                // half float
        "fa3fc00000",            // single float
        "1800",                  // 0 in the one-byte form
        "3800",                  // -1 in the one-byte form
        "f820",                  // simple value 32
        "c073323032342d30312d30325430333a30343a3035",  // timestamp tag
    };
    for (const char* h : hex) {
        SCOPED_TRACE(h);
        const QByteArray bytes = QByteArray::fromHex(h);
        QCborValue ours;
        QString error;
        ASSERT_TRUE(parseCbor(bytes, &ours, &error)) << error.toStdString();
        EXPECT_EQ(ours, QCborValue::fromCbor(bytes));
    }
}

TEST(WireCbor, MalformedItemsAreErrors) {
    for (const char* h : {"", "ff", "1c", "5f01ff", "7f4161ff", "7f7f6161ffff", "9f01", "a16161", "bf61610ff",
                          "f818", "62c328", "1b00000000000000", "5a40000000616263", "c1", "a1ff"}) {
        SCOPED_TRACE(h);
        QCborValue v;
        QString error;
        EXPECT_FALSE(parseCbor(QByteArray::fromHex(h), &v, &error));
        EXPECT_FALSE(error.isEmpty());
    }
}

// Random damage to good bytes: whatever our parser still takes, Qt takes too, as the same value.
TEST(WireCbor, DamagedBytesAreReadAsQtReadsThemOrRefused) {
    QRandomGenerator random(20261221);
    const QVector<QCborValue> values = corpus();
    int accepted = 0;
    for (int round = 0; round < 20000; ++round) {
        QByteArray bytes = writeCbor(values[random.bounded(int(values.size()))]);
        if (bytes.size() > 2000) bytes.truncate(2000);
        const int changes = 1 + random.bounded(3);
        for (int k = 0; k < changes; ++k) {
            const int at = random.bounded(int(bytes.size()) + 1);
            switch (random.bounded(3)) {
                case 0:
                    if (at < bytes.size()) bytes[at] = char(random.bounded(256));
                    break;
                case 1:
                    bytes.insert(at, char(random.bounded(256)));
                    break;
                default:
                    bytes.truncate(at);
                    break;
            }
        }
        QCborValue ours;
        QString error;
        if (!parseCbor(bytes, &ours, &error)) continue;
        ++accepted;
        QCborParserError qtError;
        const QCborValue qt = QCborValue::fromCbor(bytes, &qtError);
        ASSERT_EQ(qtError.error, QCborError::NoError) << bytes.toHex().toStdString();
        ASSERT_EQ(ours, qt) << bytes.toHex().toStdString();
    }
    EXPECT_GT(accepted, 1000) << "the damage should leave many inputs readable";
}
