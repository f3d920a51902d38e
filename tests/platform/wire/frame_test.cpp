// Cutting a byte stream into frames, and every way a frame can break the rules.
#include "frame.h"

#include <gtest/gtest.h>

#include <QCborArray>
#include <QCborMap>
#include <QtEndian>

using namespace qrn::wire;

namespace {

// Builds a request-like map whose id tells the frames of one test apart. The 300 bytes under "b"
// push the body past 255 bytes, so more than the last byte of the length header is in use.
QCborMap sample(qint64 id) {
    QCborMap m;
    m.insert(QStringLiteral("id"), id);
    m.insert(QStringLiteral("op"), QStringLiteral("open"));
    m.insert(QStringLiteral("sql"), QStringLiteral("select * from KHZL where KHMC like '张%'"));
    m.insert(QStringLiteral("params"),
             QCborMap{{QStringLiteral("n"), 1.5}, {QStringLiteral("b"), QByteArray(300, 'x')}});
    return m;
}

// A frame whose header announces exactly body's size.
QByteArray framed(const QByteArray& body) {
    // The four bytes stay uninitialized only until the next line fills them. The body is not
    // looked at, so bytes that encodeFrame could not produce from a map, such as ffffff, still get
    // a matching length and reach the checks behind it.
    QByteArray header(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(body.size()), header.data());
    return header + body;
}

}  // namespace

TEST(WireFrame, FrameFedByteByByteComesOutOnceComplete) {
    const QByteArray bytes = encodeFrame(sample(7));
    FrameReader reader;
    QCborMap got;
    // The condition i + 1 < size leaves out the last byte, so no prefix of the frame, from 1 byte
    // up to size - 1, may give a message or an error.
    for (qsizetype i = 0; i + 1 < bytes.size(); ++i) {
        reader.feed(bytes.mid(i, 1));
        ASSERT_FALSE(reader.next(&got)) << "early frame at byte " << i;
        ASSERT_FALSE(reader.hasError());
    }
    reader.feed(bytes.right(1));
    ASSERT_TRUE(reader.next(&got));
    EXPECT_EQ(got, sample(7));
    EXPECT_EQ(reader.pending(), 0);
}

TEST(WireFrame, SeveralFramesInOneRead) {
    const QByteArray fourth = encodeFrame(sample(4));
    FrameReader reader;
    // Three whole frames and the first 10 bytes of a fourth: its 4-byte length and 6 bytes of
    // body.
    reader.feed(encodeFrame(sample(1)) + encodeFrame(sample(2)) + encodeFrame(sample(3)) + fourth.left(10));
    QCborMap got;
    for (qint64 id = 1; id <= 3; ++id) {
        ASSERT_TRUE(reader.next(&got));
        EXPECT_EQ(got.value(QStringLiteral("id")).toInteger(), id);
    }
    EXPECT_FALSE(reader.next(&got));
    // The length header counts as pending too, 4 + 6 = 10, so a failed next() must leave it in
    // place until the body is complete.
    EXPECT_EQ(reader.pending(), 10);
    reader.feed(fourth.mid(10));
    ASSERT_TRUE(reader.next(&got));
    EXPECT_EQ(got, sample(4));
    EXPECT_FALSE(reader.hasError());
}

TEST(WireFrame, LargestAllowedLengthWaitsForItsBody) {
    FrameReader reader;
    // 0x04000000 is 67108864, exactly 64 MiB and still allowed. BrokenFramesAreErrors announces
    // 04000001, one byte more, and expects an error.
    reader.feed(QByteArray::fromHex("04000000") + QByteArray(1000, '\0'));
    QCborMap got;
    EXPECT_FALSE(reader.next(&got));
    EXPECT_FALSE(reader.hasError());
}

TEST(WireFrame, ColumnsOfTwoLettersAndNullsAreNotTooDense) {
    // The densest request of the protocol: many rows of short column names without values.
    QCborArray changes;
    for (int i = 0; i < 2000; ++i) {
        QCborMap values;
        // A two-letter key takes 3 bytes and a null 1, so a column is two items in 4 bytes. The
        // limit on items must let this density through and still stop the one-byte items in
        // BrokenFramesAreErrors.
        for (const char* c : {"XH", "DM", "DH", "LB", "QQ", "GX", "FF", "BZ"}) values.insert(QLatin1String(c), nullptr);
        changes.append(QCborMap{{QStringLiteral("kind"), QStringLiteral("insert")},
                                {QStringLiteral("xh"), i},
                                {QStringLiteral("values"), values}});
    }
    QCborMap m = sample(1);
    m.insert(QStringLiteral("changes"), changes);
    FrameReader reader;
    reader.feed(encodeFrame(m));
    QCborMap got;
    ASSERT_TRUE(reader.next(&got)) << reader.error().toStdString();
    EXPECT_EQ(got.value(QStringLiteral("changes")).toArray().size(), 2000);
}

TEST(WireFrame, BrokenFramesAreErrors) {
    struct Bad {
        const char* name;
        QByteArray bytes;
        const char* error;
    };
    // a16161 opens {"a": ...}. The 100 bytes 81 that follow are lists of one element inside each
    // other, closed by the integer 1, so the bytes are well formed and only their depth is a
    // reason to refuse them.
    QByteArray deep = QByteArray::fromHex("a16161");
    deep += QByteArray(100, '\x81') + QByteArray::fromHex("01");
    // {"a": [0, 0, ...]}: one item per byte, which would take sixteen times the frame in memory.
    QByteArray dense = QByteArray::fromHex("a161619a00030000");
    // 0x30000 is the count announced by 9a00030000, so the list is complete and cannot fail as cut
    // short.
    dense += QByteArray(0x30000, '\0');
    // The error column is a part of the expected text. In the cases, a26161 announces two pairs
    // and ends after the first key, and 5a40000000 announces 1 GiB of bytes where 3 follow. The
    // lengths above 64 MiB have no body at all, so they must be refused from the header alone.
    const Bad cases[] = {
        {"length 0", QByteArray::fromHex("00000000"), "length 0"},
        {"more than 64 MiB announced, no body yet", QByteArray::fromHex("04000001"), "larger than 64 MiB"},
        {"largest length", QByteArray::fromHex("ffffffff"), "larger than 64 MiB"},
        {"garbage", framed(QByteArray::fromHex("ffffff")), "not valid CBOR"},
        {"map cut short", framed(QByteArray::fromHex("a26161")), "not valid CBOR"},
        {"invalid UTF-8 key", framed(QByteArray::fromHex("a162ff6101")), "not valid CBOR"},
        {"byte string longer than the frame", framed(QByteArray::fromHex("a161615a40000000616263")),
         "not valid CBOR"},
        {"nesting too deep", framed(deep), "not valid CBOR"},
        {"one-byte items", framed(dense), "items in"},
        {"array instead of map", framed(QByteArray::fromHex("820102")), "not a map"},
        {"text instead of map", framed(QByteArray::fromHex("6161")), "not a map"},
        {"trailing bytes", framed(QCborValue(sample(1)).toCbor() + "\x01"), "bytes after"},
        {"two items", framed(QByteArray::fromHex("a0a0")), "bytes after"},
        {"integer key", framed(QByteArray::fromHex("a10102")), "not a text"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        // The reader has to be new for each case, because an error is not cleared by feeding more
        // bytes.
        FrameReader reader;
        reader.feed(c.bytes);
        QCborMap got;
        EXPECT_FALSE(reader.next(&got));
        ASSERT_TRUE(reader.hasError());
        EXPECT_TRUE(reader.error().contains(QLatin1String(c.error))) << reader.error().toStdString();
        // A broken stream stays broken: later good frames are not read.
        reader.feed(encodeFrame(sample(2)));
        EXPECT_FALSE(reader.next(&got));
        // Nothing is left waiting after an error, neither the broken frame nor the good one fed
        // after it.
        EXPECT_EQ(reader.pending(), 0);
    }
}
