#pragma once
// The result fields of the operations: encoders for the server (the map goes into makeResponse)
// and parsers for the client (false with a text when the server's answer breaks the protocol).
// The rows of "open" and "fetch" never become a CBOR tree: the server writes them straight into
// the response frame (RowsWriter) and the client reads them straight into QVariant values.
#include <QByteArray>
#include <QByteArrayView>
#include <QCborArray>
#include <QCborMap>
#include <QDate>
#include <QString>
#include <QVariantList>
#include <QVector>

#include "cborwriter.h"

namespace qrn::wire {

// A result column: name as the database gives it, type "text", "integer", "float", "date",
// "timestamp", "bytes" or "bool", size 0 when unknown.
struct Column {
    QString name;
    QString type;
    int size = 0;
    bool operator==(const Column&) const = default;
};

struct HelloResult {
    QString server;
    QString classId;  // "class"
    QString dialect;
    QString engine;  // "SQLite" or "PostgreSQL": the database behind the server (empty when unknown)
};

struct OpenResult {
    QVector<Column> columns;
    QVector<QVariantList> rows;
    bool more = false;
    qint64 cursor = 0;  // sent only when more is true
};

struct FetchResult {
    QVector<QVariantList> rows;
    bool more = false;
};

// The answer to a fetch as it came, its rows not yet decoded (they are decoded where they are used,
// on any thread). Its fields have been checked, and its rows to be well-formed CBOR.
struct FetchPage {
    QByteArray body;
    // False with *error when the rows break the protocol.
    bool decode(FetchResult* out, QString* error) const;
};

struct ApplyError {
    int index = 0;  // position in "changes"
    QString message;
    bool operator==(const ApplyError&) const = default;
};

struct ApplyResult {
    int applied = 0;
    QVector<ApplyError> errors;
};

// Result rows written straight into CBOR, as the "rows" of an open or fetch response. Each row is
// beginRow() and then one call per value; the shortcuts write what value() writes for a QVariant
// of that type.
class RowsWriter {
  public:
    RowsWriter() : w_(&bytes_) {}
    RowsWriter(const RowsWriter&) = delete;
    RowsWriter& operator=(const RowsWriter&) = delete;

    void beginRow(int values);
    void value(const QVariant& v);
    void null() { w_.null(); }
    void integer(qint64 v) { w_.integer(v); }
    void floating(double v) { w_.floating(v); }
    // Text that is valid UTF-8.
    void utf8(QByteArrayView text) { w_.utf8(text); }
    void date(const QDate& d);
    // A whole row.
    void append(const QVariantList& row);

    qsizetype count() const { return count_; }
    // The rows one after the other, without the list head.
    const QByteArray& bytes() const { return bytes_; }

  private:
    QByteArray bytes_;
    CborWriter w_;
    qsizetype count_ = 0;
};

QCborArray encodeColumns(const QVector<Column>& columns);
bool decodeColumns(const QCborArray& a, QVector<Column>* out, QString* error);

// The frames of ok responses to "open" (cursor sent when more is true) and "fetch": the bytes
// encodeFrame(makeResponse(id, fields)) gives for the fields of OpenResult and FetchResult.
QByteArray encodeOpenResponse(qint64 id, const QVector<Column>& columns, const RowsWriter& rows, bool more,
                              qint64 cursor);
QByteArray encodeFetchResponse(qint64 id, const RowsWriter& rows, bool more);
// The same for results whose rows are QVariant lists.
QByteArray encodeOpenResponse(qint64 id, const OpenResult& r);
QByteArray encodeFetchResponse(qint64 id, const FetchResult& r);

QCborMap encodeHelloResult(const HelloResult& r);
QCborMap encodeApplyResult(const ApplyResult& r);
QCborMap encodeCallResult(const QString& result);
QCborMap encodeNextvalResult(qint64 value);

// A response to "open" or "fetch" read from its frame body: "rows" straight into QVariant values,
// every other field into fields.
struct RowsResponse {
    QCborMap fields;
    QVector<QVariantList> rows;
    bool hasRows = false;
};
bool decodeRowsResponse(QByteArrayView body, RowsResponse* out, QString* error);
// The fields of such a response without its rows, which are checked to be well-formed CBOR only.
bool decodeRowsResponseHead(QByteArrayView body, QCborMap* fields, QString* error);

bool parseHelloResult(const QCborMap& m, HelloResult* r, QString* error);
// Checks too that every row has one value per column. The rows are moved out of m.
bool parseOpenResult(RowsResponse* m, OpenResult* r, QString* error);
bool parseFetchResult(RowsResponse* m, FetchResult* r, QString* error);
bool parseApplyResult(const QCborMap& m, ApplyResult* r, QString* error);
bool parseCallResult(const QCborMap& m, QString* result, QString* error);
bool parseNextvalResult(const QCborMap& m, qint64* value, QString* error);

}  // namespace qrn::wire
