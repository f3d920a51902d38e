// Requests and results: what the client builds the server reads back, and a bad field gets a clear text.
#include "requests.h"

#include <gtest/gtest.h>

#include <QCborArray>
#include <QCborMap>
#include <functional>

#include "frame.h"
#include "messages.h"
#include "results.h"
#include "values.h"

using namespace qrn::wire;

namespace {

// Works on a copy, so the good request can serve as the base of many cases. An existing key gets
// the new value in place, and a missing one is added.
QCborMap withField(QCborMap m, const char* key, const QCborValue& v) {
    m.insert(QLatin1String(key), v);
    return m;
}

// Also works on a copy. Removing a key that is not there does nothing, so a misspelled key would
// leave the request good and the case expecting an error would fail.
QCborMap without(QCborMap m, const char* key) {
    m.remove(QLatin1String(key));
    return m;
}

// One change of each kind, in the order insert, update, delete. Other tests rely on these
// positions: index 1 is the update and index 2 the delete, which has no values.
ApplyRequest sampleApply() {
    ApplyRequest a;
    a.provider = QStringLiteral("PQrnldzl");
    a.sql = QStringLiteral("select * from LDZL");
    a.maxerrors = 2;
    a.changes = {
        {ChangeKind::Insert,
         qint64(101),
         {{QStringLiteral("XH"), qint64(101)}, {QStringLiteral("RQ"), QDate(2024, 5, 1)}}},
        {ChangeKind::Update, qint64(7), {{QStringLiteral("BZ"), QStringLiteral("改")}}},
        {ChangeKind::Delete, qint64(8), {}},
    };
    return a;
}

}  // namespace

TEST(WireRequests, BuiltRequestsParseBack) {
    OpenRequest o;
    o.provider = QStringLiteral("PQrnldzl");
    o.sql = QStringLiteral("select * from LDZL where RQ >= :d");
    o.hasSql = true;
    // The parameter without a value has to survive as an entry of the map, because the whole maps
    // are compared below.
    o.params = {{QStringLiteral("d"), QDate(2024, 1, 31)}, {QStringLiteral("n"), QVariant()}};
    o.packet = 50;
    OpenRequest o2;
    QString error;
    ASSERT_TRUE(parseOpen(buildOpen(o), &o2, &error)) << error.toStdString();
    EXPECT_EQ(o2.provider, o.provider);
    EXPECT_EQ(o2.sql, o.sql);
    EXPECT_TRUE(o2.hasSql);
    EXPECT_EQ(o2.params, o.params);
    EXPECT_EQ(o2.packet, 50);

    OpenRequest login;
    // Only the provider is set, and the packet is taken out of the built map, so the parser has to
    // supply the defaults: no sql, empty params and packet -1.
    login.provider = QStringLiteral("PQrnLogin");
    // o2 still holds the first request, with hasSql true, two params and packet 50. The checks
    // below therefore also show that parseOpen resets fields that the new request lacks.
    ASSERT_TRUE(parseOpen(without(buildOpen(login), "packet"), &o2, &error));
    EXPECT_FALSE(o2.hasSql);
    EXPECT_TRUE(o2.params.isEmpty());
    EXPECT_EQ(o2.packet, -1);

    const ApplyRequest a = sampleApply();
    ApplyRequest a2;
    ASSERT_TRUE(parseApply(buildApply(a), &a2, &error)) << error.toStdString();
    EXPECT_EQ(a2.provider, a.provider);
    EXPECT_EQ(a2.maxerrors, 2);
    // The size must be asserted before the loop, which indexes both lists up to 2.
    ASSERT_EQ(a2.changes.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(a2.changes[i].kind, a.changes[i].kind);
        EXPECT_EQ(a2.changes[i].xh, a.changes[i].xh);
        // For the delete this compares two empty maps, although its message has no "values" at
        // all, as the check after the loop shows. A delete may lack the field; an update may not,
        // see BadFieldsGetClearTexts.
        EXPECT_EQ(a2.changes[i].values, a.changes[i].values);
    }
    EXPECT_FALSE(buildApply(a)
                     .value(QStringLiteral("changes"))
                     .toArray()
                     .at(2)
                     .toMap()
                     .contains(QStringLiteral("values")));

    CallRequest c2;
    ASSERT_TRUE(parseCall(
        buildCall({QStringLiteral("changekc"), {QStringLiteral("01"), QString(), QStringLiteral("张")}}), &c2,
        &error));
    EXPECT_EQ(c2.method, QStringLiteral("changekc"));
    // The empty argument in the middle must keep its place, or the third would move up. QString
    // treats null and empty as equal, so the comparison does not tell which of the two comes back.
    EXPECT_EQ(c2.args, QStringList({QStringLiteral("01"), QString(), QStringLiteral("张")}));

    FetchRequest f2;
    // The braces fill the fields in order, cursor 9 and packet 20; two different numbers show a
    // swap.
    ASSERT_TRUE(parseFetch(buildFetch({9, 20}), &f2, &error));
    EXPECT_EQ(f2.cursor, 9);
    EXPECT_EQ(f2.packet, 20);
    CloseRequest cl2;
    ASSERT_TRUE(parseClose(buildClose({9}), &cl2, &error));
    EXPECT_EQ(cl2.cursor, 9);
    NextvalRequest n2;
    ASSERT_TRUE(parseNextval(buildNextval({QStringLiteral("genxh")}), &n2, &error));
    EXPECT_EQ(n2.name, QStringLiteral("genxh"));
    HelloRequest h2;
    ASSERT_TRUE(parseHello(buildHello({QStringLiteral("qrncmain")}), &h2, &error));
    EXPECT_EQ(h2.client, QStringLiteral("qrncmain"));
    // The builder sets the op itself, even for a request whose own fields were left at their
    // defaults.
    EXPECT_EQ(buildHello({}).value(QStringLiteral("op")).toString(), op::kHello);
}

TEST(WireRequests, BadFieldsGetClearTexts) {
    using Parse = std::function<bool(const QCborMap&, QString*)>;
    // These wrappers hide the request type behind one signature, so a single table can hold cases
    // for different parsers. The parsed request is thrown away, since only the result and the text
    // matter here.
    const Parse open = [](const QCborMap& m, QString* e) {
        OpenRequest r;
        return parseOpen(m, &r, e);
    };
    const Parse apply = [](const QCborMap& m, QString* e) {
        ApplyRequest r;
        return parseApply(m, &r, e);
    };
    const Parse call = [](const QCborMap& m, QString* e) {
        CallRequest r;
        return parseCall(m, &r, e);
    };
    const Parse fetch = [](const QCborMap& m, QString* e) {
        FetchRequest r;
        return parseFetch(m, &r, e);
    };
    const Parse nextval = [](const QCborMap& m, QString* e) {
        NextvalRequest r;
        return parseNextval(m, &r, e);
    };

    OpenRequest o;
    o.provider = QStringLiteral("PQrnldzl");
    // Each case below breaks one thing in a request that is otherwise good, so the error can only
    // come from that one thing.
    const QCborMap goodOpen = buildOpen(o);
    const QCborMap goodApply = buildApply(sampleApply());
    const QCborArray changes = goodApply.value(QStringLiteral("changes")).toArray();
    // Replaces one change and leaves the other two good, so the number in the error text has to be
    // the index i. The list is copied first; changes itself stays as it was for the next case.
    auto changesWith = [&](qsizetype i, const QCborValue& change) {
        QCborArray a = changes;
        a[i] = change;
        return withField(goodApply, "changes", a);
    };
    // The update is taken because it needs its values: the same case built on the delete at index
    // 2 would not be an error.
    const QCborMap update = changes.at(1).toMap();

    struct Bad {
        const char* name;
        Parse parse;
        QCborMap request;
        const char* error;
    };
    // The cases keep apart errors that look alike. A null provider is present but of the wrong
    // type, so it is not "missing". A packet of 10.0 is refused although it is whole, because the
    // type counts and not the value. 1 << 40 is 1099511627776, a proper integer that is too large
    // for the field. Errors inside a list or map get the place put in front, as in "change 1: " or
    // "value of \"d\": ".
    const Bad cases[] = {
        {"no provider", open, without(goodOpen, "provider"), "missing field \"provider\""},
        {"null provider", open, withField(goodOpen, "provider", nullptr),
         "field \"provider\" must be a text"},
        {"packet as text", open, withField(goodOpen, "packet", QStringLiteral("10")),
         "field \"packet\" must be an integer"},
        {"packet as double", open, withField(goodOpen, "packet", 10.0),
         "field \"packet\" must be an integer"},
        {"packet too big", open, withField(goodOpen, "packet", qint64(1) << 40),
         "field \"packet\" is out of range"},
        {"sql as integer", open, withField(goodOpen, "sql", 1), "field \"sql\" must be a text"},
        {"params as list", open, withField(goodOpen, "params", QCborArray{1}),
         "field \"params\" must be a map"},
        {"params with integer key", open, withField(goodOpen, "params", QCborMap{{1, 2}}),
         "field \"params\": a key is not a text"},
        {"params with bad date", open,
         withField(
             goodOpen, "params",
             QCborMap{{QStringLiteral("d"), QCborValue(QCborTag(kDateTag), QStringLiteral("2024-02-30"))}}),
         "field \"params\": value of \"d\": malformed date \"2024-02-30\" (\"YYYY-MM-DD\" expected)"},
        {"no sql in apply", apply, without(goodApply, "sql"), "missing field \"sql\""},
        {"changes as map", apply, withField(goodApply, "changes", QCborMap()),
         "field \"changes\" must be a list"},
        {"change as text", apply, changesWith(0, QStringLiteral("x")), "change 0: must be a map"},
        {"empty change", apply, changesWith(0, QCborMap()), "change 0: missing field \"kind\""},
        {"unknown kind", apply, changesWith(1, withField(update, "kind", QStringLiteral("upsert"))),
         "change 1: field \"kind\" must be \"insert\", \"update\" or \"delete\""},
        {"update without values", apply, changesWith(1, without(update, "values")),
         "change 1: missing field \"values\""},
        {"change without xh", apply, changesWith(1, without(update, "xh")), "change 1: missing field \"xh\""},
        {"maxerrors as text", apply, withField(goodApply, "maxerrors", QStringLiteral("1")),
         "field \"maxerrors\" must be an integer"},
        {"args with integer", call,
         withField(buildCall({QStringLiteral("exesql"), {}}), "args", QCborArray{1}),
         "field \"args\" must be a list of texts"},
        {"no args", call, without(buildCall({QStringLiteral("exesql"), {}}), "args"),
         "missing field \"args\""},
        {"no cursor", fetch, without(buildFetch({1, 1}), "cursor"), "missing field \"cursor\""},
        {"name as bytes", nextval, withField(buildNextval({}), "name", QByteArray("genxh")),
         "field \"name\" must be a text"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(c.parse(c.request, &error));
        // The whole text is compared, not a part of it, so changing the wording of a parser's
        // message means changing this table too.
        EXPECT_EQ(error.toStdString(), c.error);
    }
}

// The id is read before the op, and a good id is handed out even if the op is bad: without "op"
// the case still expects 5. An id that is missing, negative or not an integer comes out as 0.
TEST(WireRequests, EnvelopeNeedsUnsignedIdAndTextOp) {
    struct Case {
        QCborMap request;
        qint64 id;
        const char* error;
    };
    const QCborMap good{{QStringLiteral("id"), 5}, {QStringLiteral("op"), QStringLiteral("hello")}};
    const Case cases[] = {
        {good, 5, ""},
        {without(good, "id"), 0, "missing field \"id\""},
        {withField(good, "id", -5), 0, "field \"id\" must be an unsigned integer"},
        {withField(good, "id", QStringLiteral("5")), 0, "field \"id\" must be an integer"},
        {without(good, "op"), 5, "missing field \"op\""},
        {withField(good, "op", 3), 5, "field \"op\" must be a text"},
    };
    for (const Case& c : cases) {
        // The preset of -1 matches no expected id, so the 0 in the failing cases must have been
        // written by parseEnvelope and cannot be left over.
        qint64 id = -1;
        QString op, error;
        // An empty error text in the table stands for success, so the same column gives the
        // expected return value and the expected text.
        EXPECT_EQ(parseEnvelope(c.request, &id, &op, &error), *c.error == '\0');
        EXPECT_EQ(id, c.id);
        EXPECT_EQ(error.toStdString(), c.error);
    }
}

TEST(WireResults, ResponsesCarryIdOkAndFields) {
    // The fields passed in carry their own "id" 99 and "ok" false. The response must show 4 and
    // true instead, so a result cannot override the envelope.
    const QCborMap r = makeResponse(
        4, {{QStringLiteral("id"), 99}, {QStringLiteral("ok"), false}, {QStringLiteral("value"), 3}});
    EXPECT_EQ(
        r, (QCborMap{{QStringLiteral("id"), 4}, {QStringLiteral("ok"), true}, {QStringLiteral("value"), 3}}));
    // The id 0 is also what parseEnvelope gives when a request has no usable id.
    EXPECT_EQ(makeError(0, QStringLiteral("坏")),
              (QCborMap{{QStringLiteral("id"), 0},
                        {QStringLiteral("ok"), false},
                        {QStringLiteral("error"), QStringLiteral("坏")}}));
}

namespace {

// The response frame's body decoded as the client does it.
bool decodeOpen(const QByteArray& frame, OpenResult* out, QString* error) {
    RowsResponse m;
    // The header is cut off first, because the decoder takes a bare body. The && stops at the
    // first step that fails, so error holds the text of that step, and a half-decoded message
    // never reaches parseOpenResult.
    return decodeRowsResponse(QByteArrayView(frame).sliced(kFrameHeaderSize), &m, error) &&
           parseOpenResult(&m, out, error);
}

}  // namespace

TEST(WireResults, OpenAndApplyResultsParseBack) {
    OpenResult o;
    o.columns = {{QStringLiteral("XH"), QStringLiteral("integer"), 0},
                 {QStringLiteral("KHMC"), QStringLiteral("text"), 40},
                 {QStringLiteral("RQ"), QStringLiteral("date"), 0}};
    // The second row has nulls under the text and date columns; they must come back as values in
    // their places, or the row would be too short for its columns.
    o.rows = {{qint64(1), QStringLiteral("王五"), QDate(2024, 3, 1)}, {qint64(2), QVariant(), QVariant()}};
    o.more = true;
    o.cursor = 3;
    OpenResult o2;
    QString error;
    ASSERT_TRUE(decodeOpen(encodeOpenResponse(7, o), &o2, &error)) << error.toStdString();
    EXPECT_EQ(o2.columns, o.columns);
    EXPECT_EQ(o2.rows, o.rows);
    EXPECT_TRUE(o2.more);
    EXPECT_EQ(o2.cursor, 3);

    // The cursor in o is still 3. That "cursor" is absent from the message below shows that the
    // encoder leaves it out when there are no more rows, whatever the field holds.
    o.more = false;
    QCborMap sent;
    ASSERT_TRUE(
        decodeFrameBody(QByteArrayView(encodeOpenResponse(7, o)).sliced(kFrameHeaderSize), &sent, &error));
    EXPECT_FALSE(sent.contains(QStringLiteral("cursor")));
    ASSERT_TRUE(decodeOpen(encodeOpenResponse(7, o), &o2, &error));
    EXPECT_FALSE(o2.more);

    // The decoded message has no cursor, so setting "more" to true makes it contradict itself:
    // more rows are promised, but there is nothing to fetch them with. The parser has to refuse
    // this.
    sent.insert(QStringLiteral("more"), true);
    EXPECT_FALSE(decodeOpen(encodeFrame(sent), &o2, &error));
    EXPECT_EQ(error.toStdString(), "missing field \"cursor\"");
    // Now both "rows" and "cursor" are missing, and the text names "rows", so that check comes
    // first.
    sent.remove(QStringLiteral("rows"));
    EXPECT_FALSE(decodeOpen(encodeFrame(sent), &o2, &error));
    EXPECT_EQ(error.toStdString(), "missing field \"rows\"");

    // The encoder writes the short row without complaint; the width is checked on the reading
    // side. Rows are counted from 0, so the third one is row 2.
    o.rows.append(QVariantList{qint64(3)});
    EXPECT_FALSE(decodeOpen(encodeOpenResponse(7, o), &o2, &error));
    EXPECT_EQ(error.toStdString(), "row 2 has 1 values for 3 columns");

    // Two errors with different numbers, 0 and 2, show that the numbers and their order are kept
    // and not made up from the position in the list.
    ApplyResult a{1, {{0, QStringLiteral("违反唯一约束")}, {2, QStringLiteral("x")}}};
    ApplyResult a2;
    ASSERT_TRUE(parseApplyResult(encodeApplyResult(a), &a2, &error)) << error.toStdString();
    EXPECT_EQ(a2.applied, 1);
    EXPECT_EQ(a2.errors, a.errors);

    RowsResponse m;
    FetchResult f2;
    // One row with one value, and more set to true. Unlike an open result, a fetch result is
    // accepted with more rows to come and no cursor in it.
    const QByteArray fetch = encodeFetchResponse(8, FetchResult{{{1.5}}, true});
    ASSERT_TRUE(decodeRowsResponse(QByteArrayView(fetch).sliced(kFrameHeaderSize), &m, &error));
    ASSERT_TRUE(parseFetchResult(&m, &f2, &error));
    EXPECT_EQ(f2.rows, (QVector<QVariantList>{{1.5}}));
    EXPECT_TRUE(f2.more);
}
