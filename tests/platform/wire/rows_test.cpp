// Result rows that skip the CBOR tree: the frames the server writes are byte for byte the frames of
// the tree (makeResponse of the result fields), and the rows the client reads are the values the
// tree decoder gives, whatever encoding of them comes in.
#include <gtest/gtest.h>

#include <QCborArray>
#include <QCborMap>
#include <QCborStreamWriter>
#include <limits>

#include "cbor.h"
#include "frame.h"
#include "messages.h"
#include "results.h"
#include "values.h"

using namespace qrn::wire;

namespace {

// The 678 milliseconds are there on purpose: the wire text ends at the seconds, so both ways of
// encoding have to drop them alike.
const QDateTime kStamp(QDate(2024, 1, 2), QTime(3, 4, 5, 678));

// One value of every kind the database hands over, the awkward ones included.
OpenResult sample(bool more) {
    OpenResult r;
    r.columns = {{QStringLiteral("XH"), QStringLiteral("float"), 0},
                 {QStringLiteral("MC"), QStringLiteral("text"), 60},
                 {QStringLiteral("JYDATA"), QStringLiteral("date"), 0},
                 {QStringLiteral("T"), QStringLiteral("timestamp"), 0}};
    // The values do not follow the columns above, since encoding goes by the type that each value
    // holds. Among them are whole and negative zero doubles, both ends of the integer range, typed
    // and untyped nulls, an empty and a null text, and a text of 300 letters whose length no
    // longer fits in one byte.
    r.rows = {
        {1000001.0, QStringLiteral("桶装纯净水"), QDate(2026, 12, 1), kStamp},
        {qint64(-1), QString(), QDate(), QDateTime()},
        {std::numeric_limits<qint64>::min(), QStringLiteral(""), QVariant(QMetaType::fromType<QDate>()),
         QVariant()},
        {QVariant(std::numeric_limits<qulonglong>::max()), QByteArray("\x00\x01", 2), true, 42},
        {QVariant(-0.0), QByteArray(), false, QVariant(QMetaType::fromType<QString>())},
        {QDate(999, 1, 1), QString(300, QLatin1Char('x')), QVariant(uint(7)), QVariant(1.5f)},
    };
    r.more = more;
    // Without more rows the cursor is 0, and tree() leaves the key out in that case.
    r.cursor = more ? 12 : 0;
    return r;
}

// The same response built as a tree, the way the server built it before.
QCborMap tree(const OpenResult& r) {
    QCborArray rows;
    for (const QVariantList& row : r.rows) rows.append(encodeList(row));
    QCborMap m;
    // QCborMap keeps the order of insertion, and the frames are compared byte by byte. Reordering
    // these inserts would make FramesAreTheFramesOfTheTree fail although the content is the same.
    m.insert(QStringLiteral("columns"), encodeColumns(r.columns));
    m.insert(QStringLiteral("rows"), rows);
    m.insert(QStringLiteral("more"), r.more);
    if (r.more) m.insert(QStringLiteral("cursor"), r.cursor);
    return m;
}

// The result points into frame and owns nothing. A caller that passes a temporary has to copy the
// bytes within the same statement, as ClientReadsTheValuesOfTheTree does with toByteArray().
QByteArrayView bodyOf(const QByteArray& frame) { return QByteArrayView(frame).sliced(kFrameHeaderSize); }

// The rows of a body as the tree decoder reads them.
QVector<QVariantList> treeRows(QByteArrayView body) {
    QCborMap m;
    QString error;
    // EXPECT is used here because ASSERT returns without a value and so does not compile in a
    // function that returns one.
    EXPECT_TRUE(decodeFrameBody(body, &m, &error)) << error.toStdString();
    QVector<QVariantList> rows;
    for (const QCborValue& row : m.value(QStringLiteral("rows")).toArray()) {
        QVariantList values;
        EXPECT_TRUE(decodeList(row.toArray(), &values, &error)) << error.toStdString();
        rows.append(values);
    }
    return rows;
}

void expectSameRows(const QVector<QVariantList>& got, const QVector<QVariantList>& expected) {
    // The sizes are asserted first, here and for each row, because the loops index both sides by
    // the size of got.
    ASSERT_EQ(got.size(), expected.size());
    for (qsizetype i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i].size(), expected[i].size()) << "row " << i;
        for (qsizetype k = 0; k < got[i].size(); ++k) {
            SCOPED_TRACE(testing::Message() << "row " << i << " value " << k);
            // QVariant compares numbers of different types by value, so 1 and 1.0 would count as
            // equal. The type is therefore checked on its own.
            EXPECT_EQ(got[i][k].metaType(), expected[i][k].metaType());
            EXPECT_EQ(got[i][k], expected[i][k]);
            EXPECT_EQ(got[i][k].isNull(), expected[i][k].isNull());
        }
    }
}

}  // namespace

TEST(WireRows, FramesAreTheFramesOfTheTree) {
    for (bool more : {false, true}) {
        SCOPED_TRACE(more ? "more" : "all");
        const OpenResult r = sample(more);
        // Comparing hex text instead of raw bytes makes a failure show where the two frames
        // differ.
        EXPECT_EQ(encodeOpenResponse(5, r).toHex().toStdString(),
                  encodeFrame(makeResponse(5, tree(r))).toHex().toStdString());
        // A fetch response has only rows and more, so the other two fields are taken out of the
        // tree. If more is false there is no cursor, and removing it does nothing.
        QCborMap fetch = tree(r);
        fetch.remove(QStringLiteral("columns"));
        fetch.remove(QStringLiteral("cursor"));
        // The id 300 needs three bytes in CBOR, 19 01 2c, where the 5 above needs one, so the
        // longer form of the envelope's integer is covered too.
        EXPECT_EQ(encodeFetchResponse(300, FetchResult{r.rows, more}).toHex().toStdString(),
                  encodeFrame(makeResponse(300, fetch)).toHex().toStdString());
    }
    // With no columns and no rows, the lists must still be written, as empty ones.
    EXPECT_EQ(encodeOpenResponse(1, OpenResult()), encodeFrame(makeResponse(1, tree(OpenResult()))));
}

TEST(WireRows, ShortcutsWriteWhatValueWrites) {
    RowsWriter shortcuts, values;
    const QDate day(2026, 12, 1);
    // The 7 announces how many values follow, and exactly seven calls come after it. One call more
    // or less would make the list head disagree with its content.
    shortcuts.beginRow(7);
    shortcuts.null();
    shortcuts.integer(-5);
    shortcuts.floating(2.5);
    shortcuts.utf8(QByteArrayView("张三"));
    shortcuts.date(day);
    shortcuts.date(QDate());
    // The year 10000 has five digits and does not fit YYYY-MM-DD. Whatever append() writes for
    // such a date, the shortcut has to write the same.
    shortcuts.date(QDate(10000, 1, 1));
    values.append({QVariant(), qint64(-5), 2.5, QStringLiteral("张三"), day, QDate(), QDate(10000, 1, 1)});
    EXPECT_EQ(shortcuts.bytes().toHex().toStdString(), values.bytes().toHex().toStdString());
    // The writer counts rows, not values: seven values, one row.
    EXPECT_EQ(shortcuts.count(), 1);
}

TEST(WireRows, ClientReadsTheValuesOfTheTree) {
    // Our frames, and rows in the encodings another writer may choose: lists of unknown length,
    // texts in chunks, short floats, the one-byte form of small integers.
    QByteArray other;
    QCborStreamWriter w(&other);
    // The map has three pairs, rows, more and id, and the rows come first here, so the reader may
    // not count on the envelope standing in front of them.
    w.startMap(3);
    w.append(QLatin1String("rows"));
    // Without a size, startArray() writes a list of unknown length that is closed by a break byte.
    // The first list holds the rows, the second is the only row.
    w.startArray();
    w.startArray();
    // A tag applies to the item written right after it, so nothing may come between this line and
    // the text.
    w.append(QCborKnownTags::DateTimeString);
    w.append(QLatin1String("2024-01-02T03:04:05"));
    w.append(float(1.5));
    w.append(qfloat16(2.0f));
    w.appendNull();
    w.endArray();
    w.endArray();
    w.append(QLatin1String("more"));
    w.append(false);
    w.append(QLatin1String("id"));
    w.append(3);
    w.endMap();
    // {"id": 3, "rows": [...], "more": false} with a single row of unknown length, 9f to ff. 7f 61
    // 61 62 62 63 ff is "abc" in the chunks "a" and "bc", 5f 41 00 ff is one zero byte in a chunk,
    // and 18 00 is the integer 0 in two bytes where one would do. c0 73 starts a timestamp of 19
    // characters.
    const QByteArray handMade = QByteArray::fromHex("a3626964036472") + "ows" +
                                QByteArray::fromHex("819f7f6161626263ff5f4100ff1800c073") +
                                "2024-01-02T03:04:05" + QByteArray::fromHex("ff646d6f7265f4");
    // The frames are temporaries, so their bodies are copied out here; views kept in the array
    // would point to freed memory.
    const QByteArray bodies[] = {
        bodyOf(encodeOpenResponse(1, sample(false))).toByteArray(),
        bodyOf(encodeFetchResponse(2, FetchResult{sample(true).rows, true})).toByteArray(), other, handMade};
    for (const QByteArray& body : bodies) {
        SCOPED_TRACE(body.left(40).toHex().toStdString());
        RowsResponse got;
        QString error;
        ASSERT_TRUE(decodeRowsResponse(body, &got, &error)) << error.toStdString();
        EXPECT_TRUE(got.hasRows);
        // The rows are delivered only in got.rows, while the other fields stay in the map.
        EXPECT_FALSE(got.fields.contains(QStringLiteral("rows")));
        EXPECT_TRUE(got.fields.contains(QStringLiteral("more")));
        expectSameRows(got.rows, treeRows(body));
    }
}

TEST(WireRows, BrokenRowsAreRefusedWithTheirPlace) {
    // Wraps the given item as {"more": false, "rows": item}. The key "rows" is split because
    // fromHex gives its head and first letter, and the rest is appended as text.
    auto body = [](const QByteArray& rowsItem) {
        return QByteArray::fromHex("a2646d6f7265f46472") + "ows" + rowsItem;
    };
    // Rows and values are counted from 0. In 8182f6a0 the first value, a null, is fine, so the map
    // is value 1. In 828201 the first row announces two values and ends after one. 9b with eight
    // bytes ff announces 18446744073709551615 rows with none behind it, so the count must not be
    // believed before the data is there.
    const struct {
        const char* name;
        QByteArray body;
        const char* error;
    } cases[] = {
        {"rows not a list", body(QByteArray::fromHex("a0")), "field \"rows\" must be a list"},
        {"rows null", body(QByteArray::fromHex("f6")), "field \"rows\" must be a list"},
        {"row not a list", body(QByteArray::fromHex("820180")), "row 0 is not a list"},
        {"list as value", body(QByteArray::fromHex("81818100")), "row 0: value 0: a list is not a value"},
        {"map as value", body(QByteArray::fromHex("8182f6a0")), "row 0: value 1: a map is not a value"},
        {"bad date", body(QByteArray::fromHex("8181d903ec6a") + "2024-13-01"),
         "value 0: malformed date \"2024-13-01\""},
        {"date of a wrong type", body(QByteArray::fromHex("8181d903ec01")), "malformed date of a wrong type"},
        {"timestamp with zone", body(QByteArray::fromHex("8181c074") + "2024-01-02T03:04:05Z"),
         "malformed timestamp \"2024-01-02T03:04:05Z\""},
        {"unknown tag", body(QByteArray::fromHex("8181d86305")), "unsupported tag 99"},
        {"undefined", body(QByteArray::fromHex("8181f7")), "unsupported value"},
        {"integer beyond 64 bits", body(QByteArray::fromHex("81811bffffffffffffffff")), "64-bit range"},
        {"cut short", body(QByteArray::fromHex("828201")), "row 0: value 1: unexpected end of data"},
        {"count beyond the data", body(QByteArray::fromHex("9bffffffffffffffff")), "unexpected end of data"},
        {"not a map", QByteArray::fromHex("80"), "not a map"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RowsResponse got;
        QString error;
        EXPECT_FALSE(decodeRowsResponse(c.body, &got, &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.error))) << error.toStdString();
    }
}
