/*
 * Encodes the results of operations on the server and parses them on the client. Small results
 * pass through a QCborMap, but rows take a direct path. RowsWriter collects encoded rows and their
 * count, and the response encoders splice those bytes into a frame behind a list head. On the way
 * back a FieldReader for "rows" decodes them while the frame body is parsed, and parseOpenResult()
 * or parseFetchResult() then checks the other fields and moves the rows out.
 */
#include "results.h"

#include "cbor.h"
#include "fields.h"
#include "frame.h"
#include "messages.h"
#include "values.h"

namespace qrn::wire {
namespace {

const QLatin1String kName("name"), kType("type"), kSize("size"), kServer("server"), kClass("class"),
    kDialect("dialect"), kColumns("columns"), kRows("rows"), kMore("more"), kCursor("cursor"),
    kApplied("applied"), kErrors("errors"), kIndex("index"), kMessage("message"), kResult("result"),
    kValue("value"), kEngine("engine");

// Returns false so that callers can write "return check || fail(...)" and set the text in the same
// step.
bool fail(QString* error, const QString& text) {
    *error = text;
    return false;
}

bool missingRows(QString* error) { return fail(error, QStringLiteral("missing field \"rows\"")); }

// Reads the value of "rows" (a list of lists of values) into *out.
bool readRows(CborReader& r, QVector<QVariantList>* out, QString* error) {
    // Puts the field's name before each text, as in: field "rows": row 2 is not a list.
    auto failed = [&](const QString& text) { return fail(error, QStringLiteral("field \"rows\"") + text); };
    CborHead list;
    if (!r.head(&list)) return failed(QStringLiteral(": ") + r.error());
    if (list.kind != CborHead::Array) return failed(QStringLiteral(" must be a list"));
    out->clear();
    // One entry per value position, kept across rows, so that value k of each row is read with the
    // same entry.
    QVector<RecentText> recent;
    // Every row takes at least one byte, which bounds what a count can make us reserve.
    if (!list.indefinite) out->reserve(qsizetype(qMin(list.argument, quint64(r.remaining()))));
    // A list of indefinite length ends at its break mark, a counted one after its count. The index
    // runs in both cases because the error texts need it.
    for (quint64 i = 0; list.indefinite ? !r.atBreak() : i < list.argument; ++i) {
        CborHead row;
        if (!r.head(&row)) return failed(QStringLiteral(": ") + r.error());
        if (row.kind != CborHead::Array) return failed(QStringLiteral(": row %1 is not a list").arg(i));
        QVariantList values;
        // Bounded like the outer list: a row claiming 1000000 values with 500 bytes left reserves
        // 500.
        if (!row.indefinite) values.reserve(qsizetype(qMin(row.argument, quint64(r.remaining()))));
        for (quint64 k = 0; row.indefinite ? !r.atBreak() : k < row.argument; ++k) {
            // k rises by one at a time, so at most one entry is missing here. The list ends up as
            // long as the widest row, and rows of different lengths are accepted at this stage.
            if (k == quint64(recent.size())) recent.append(RecentText());
            QString e;
            if (!readValue(r, &values, &e, &recent[qsizetype(k)]))
                return failed(QStringLiteral(": row %1: value %2: %3").arg(i).arg(k).arg(e));
        }
        out->append(std::move(values));
    }
    return true;
}

}  // namespace

QCborArray encodeColumns(const QVector<Column>& columns) {
    QCborArray a;
    for (const Column& c : columns) {
        QCborMap m;
        m.insert(kName, c.name);
        m.insert(kType, c.type);
        m.insert(kSize, c.size);
        a.append(m);
    }
    return a;
}

bool decodeColumns(const QCborArray& a, QVector<Column>* out, QString* error) {
    out->clear();
    for (qsizetype i = 0; i < a.size(); ++i) {
        QCborMap m;
        QString context;
        // Columns before a bad one stay in *out, so its content counts only when true is returned.
        if (!mapElement(a, i, "column", &m, &context, error)) return false;
        Fields f(m, context);
        Column c;
        if (!f.done(f.text(kName, &c.name) && f.text(kType, &c.type) && f.optionalInteger(kSize, &c.size, 0),
                    error))
            return false;
        out->append(c);
    }
    return true;
}

void RowsWriter::beginRow(int values) {
    // The array head fixes the number of values. Exactly that many must follow, or the reader
    // takes the start of the next row for a value of this one.
    w_.startArray(quint64(values));
    ++count_;
}

void RowsWriter::value(const QVariant& v) { writeValue(w_, v); }

void RowsWriter::date(const QDate& d) { writeDate(w_, d); }

void RowsWriter::append(const QVariantList& row) {
    beginRow(int(row.size()));
    for (const QVariant& v : row) value(v);
}

namespace {

// "rows" and "more" of an open or fetch response.
void writeRowsAndMore(CborWriter& w, QByteArray* body, const RowsWriter& rows, bool more) {
    // w must write into *body itself, since its output and the raw append below have to land in
    // this order.
    w.text(kRows);
    // The count is known only now that the rows are written, which is why RowsWriter keeps its
    // bytes without a list head.
    w.startArray(quint64(rows.count()));
    body->append(rows.bytes());
    w.text(kMore);
    w.boolean(more);
}

}  // namespace

QByteArray encodeOpenResponse(qint64 id, const QVector<Column>& columns, const RowsWriter& rows, bool more,
                              qint64 cursor) {
    // The header bytes hold no meaningful value until setFrameHeader() runs at the end.
    QByteArray frame(kFrameHeaderSize, Qt::Uninitialized);
    // An estimate to avoid regrowing: 64 bytes per column and 64 for the rest. Longer names only
    // cost another allocation.
    frame.reserve(kFrameHeaderSize + rows.bytes().size() + 64 * columns.size() + 64);
    CborWriter w(&frame);
    // Must equal the number of fields written below: columns, rows and more, plus cursor when more
    // is true. With id and ok the map then has 6 entries, otherwise 5.
    writeResponseHead(w, id, more ? 4 : 3);
    w.text(kColumns);
    frame.append(writeCbor(encodeColumns(columns)));
    writeRowsAndMore(w, &frame, rows, more);
    if (more) {
        w.text(kCursor);
        w.integer(cursor);
    }
    // Has to come last, because the length is taken from the finished array.
    setFrameHeader(&frame);
    return frame;
}

QByteArray encodeFetchResponse(qint64 id, const RowsWriter& rows, bool more) {
    QByteArray frame(kFrameHeaderSize, Qt::Uninitialized);
    frame.reserve(kFrameHeaderSize + rows.bytes().size() + 64);
    CborWriter w(&frame);
    // The two fields are rows and more. A fetch response repeats neither the columns nor the
    // cursor.
    writeResponseHead(w, id, 2);
    writeRowsAndMore(w, &frame, rows, more);
    setFrameHeader(&frame);
    return frame;
}

QByteArray encodeOpenResponse(qint64 id, const OpenResult& r) {
    RowsWriter rows;
    for (const QVariantList& row : r.rows) rows.append(row);
    return encodeOpenResponse(id, r.columns, rows, r.more, r.cursor);
}

QByteArray encodeFetchResponse(qint64 id, const FetchResult& r) {
    RowsWriter rows;
    for (const QVariantList& row : r.rows) rows.append(row);
    return encodeFetchResponse(id, rows, r.more);
}

QCborMap encodeHelloResult(const HelloResult& r) {
    QCborMap m;
    m.insert(kServer, r.server);
    m.insert(kClass, r.classId);
    m.insert(kDialect, r.dialect);
    // Left out when unknown; parseHelloResult() accepts its absence.
    if (!r.engine.isEmpty()) m.insert(kEngine, r.engine);
    return m;
}

QCborMap encodeApplyResult(const ApplyResult& r) {
    QCborArray errors;
    for (const ApplyError& e : r.errors) {
        QCborMap em;
        em.insert(kIndex, e.index);
        em.insert(kMessage, e.message);
        errors.append(em);
    }
    QCborMap m;
    m.insert(kApplied, r.applied);
    m.insert(kErrors, errors);
    return m;
}

QCborMap encodeCallResult(const QString& result) {
    QCborMap m;
    m.insert(kResult, result);
    return m;
}

QCborMap encodeNextvalResult(qint64 value) {
    QCborMap m;
    m.insert(kValue, value);
    return m;
}

bool parseHelloResult(const QCborMap& m, HelloResult* r, QString* error) {
    Fields f(m);
    return f.done(f.text(kServer, &r->server) && f.text(kClass, &r->classId) &&
                      f.text(kDialect, &r->dialect) && f.optionalText(kEngine, &r->engine),
                  error);
}

bool decodeRowsResponse(QByteArrayView body, RowsResponse* out, QString* error) {
    // Holds the text of a rows failure by itself, because decodeFrameBody() puts its own words
    // about invalid CBOR before whatever the field reader reports.
    QString rowsError;
    const FieldReader rows{kRows, [&](CborReader& r, QString* e) {
                               // Set before reading, so that it tells whether the field was there,
                               // not whether it was good. It is not reset in this function, so
                               // *out should be a fresh RowsResponse.
                               out->hasRows = true;
                               return readRows(r, &out->rows, &rowsError) || fail(e, rowsError);
                           }};
    if (decodeFrameBody(body, &out->fields, error, &rows)) return true;
    // A wrong row is a protocol error rather than bad CBOR, so its own text replaces the wrapped
    // one.
    if (!rowsError.isEmpty()) *error = rowsError;
    return false;
}

namespace {

// Steps over one item and whatever it holds.
bool skipItem(CborReader& r, int depth, QString* error) {
    // Bounds the recursion, so that deeply nested input ends in an error instead of using up the
    // stack.
    if (depth > kMaxCborDepth)
        return fail(error, QStringLiteral("nesting deeper than %1 levels").arg(kMaxCborDepth));
    CborHead h;
    if (!r.head(&h)) return fail(error, r.error());
    switch (h.kind) {
        case CborHead::Bytes:
        case CborHead::Text: {
            // The content is thrown away; the string is read only to move the reader past it and
            // to have it checked.
            QByteArray storage;
            QByteArrayView s;
            return r.string(h, &storage, &s) || fail(error, r.error());
        }
        case CborHead::Array:
        case CborHead::Map: {
            const quint64 items = h.kind == CborHead::Map ? 2 * h.argument : h.argument;
            for (quint64 i = 0; h.indefinite ? !r.atBreak() : i < items; ++i)
                if (!skipItem(r, depth + 1, error)) return false;
            return true;
        }
        case CborHead::Tag:
            // A tag is followed by the one item it applies to. It counts as a level, so a long
            // chain of tags meets the depth limit too.
            return skipItem(r, depth + 1, error);
        default:
            // For the other kinds nothing follows the head that would have to be stepped over.
            return true;
    }
}

}  // namespace

bool decodeRowsResponseHead(QByteArrayView body, QCborMap* fields, QString* error) {
    // Starts at depth 1 because the rows already lie inside the frame's map. Nothing is stored, so
    // *fields comes back without "rows", and a response that lacks them passes.
    const FieldReader rows{kRows, [](CborReader& r, QString* e) { return skipItem(r, 1, e); }};
    return decodeFrameBody(body, fields, error, &rows);
}

bool parseOpenResult(RowsResponse* m, OpenResult* r, QString* error) {
    Fields f(m->fields);
    QCborArray columns;
    // The cursor is not read yet, since whether it is required depends on "more".
    if (!f.done(f.list(kColumns, &columns) && f.boolean(kMore, &r->more), error)) return false;
    QString e;
    if (!decodeColumns(columns, &r->columns, &e))
        return fail(error, QStringLiteral("field \"columns\": ") + e);
    if (!m->hasRows) return missingRows(error);
    // m loses its rows here, even when a check below fails, so the same response cannot be parsed
    // a second time.
    r->rows = std::move(m->rows);
    for (qsizetype i = 0; i < r->rows.size(); ++i) {
        // readRows() knows nothing of the columns, so the widths are compared here: a row of 3
        // values under 4 columns is refused.
        if (r->rows[i].size() != r->columns.size())
            return fail(error, QStringLiteral("row %1 has %2 values for %3 columns")
                                   .arg(i)
                                   .arg(r->rows[i].size())
                                   .arg(r->columns.size()));
    }
    // With more false the cursor stays 0, even if the response carries one or *r held one from
    // earlier use.
    r->cursor = 0;
    return !r->more || f.done(f.integer(kCursor, &r->cursor), error);
}

bool parseFetchResult(RowsResponse* m, FetchResult* r, QString* error) {
    Fields f(m->fields);
    if (!m->hasRows) return missingRows(error);
    r->rows = std::move(m->rows);
    // The row widths are not checked, because a fetch response has no columns to compare with.
    return f.done(f.boolean(kMore, &r->more), error);
}

bool FetchPage::decode(FetchResult* out, QString* error) const {
    // A local response keeps the page unchanged: body can be decoded again, and each call works on
    // its own rows.
    RowsResponse rows;
    return decodeRowsResponse(body, &rows, error) && parseFetchResult(&rows, out, error);
}

bool parseApplyResult(const QCborMap& m, ApplyResult* r, QString* error) {
    Fields f(m);
    QCborArray errors;
    if (!f.done(f.integer(kApplied, &r->applied) && f.list(kErrors, &errors), error)) return false;
    // Errors left from an earlier use of *r must not mix with the new ones.
    r->errors.clear();
    for (qsizetype i = 0; i < errors.size(); ++i) {
        QCborMap em;
        QString context;
        if (!mapElement(errors, i, "error", &em, &context, error)) return false;
        // A second Fields with the element's context, so that a bad field is reported for its
        // entry and not for the whole result.
        Fields ef(em, context);
        ApplyError ae;
        if (!ef.done(ef.integer(kIndex, &ae.index) && ef.text(kMessage, &ae.message), error)) return false;
        r->errors.append(ae);
    }
    return true;
}

bool parseCallResult(const QCborMap& m, QString* result, QString* error) {
    Fields f(m);
    return f.done(f.text(kResult, result), error);
}

bool parseNextvalResult(const QCborMap& m, qint64* value, QString* error) {
    Fields f(m);
    return f.done(f.integer(kValue, value), error);
}

}  // namespace qrn::wire
