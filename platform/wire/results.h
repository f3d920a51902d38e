#pragma once
// The result fields of the operations: encoders for the server (the map goes into makeResponse)
// and parsers for the client (false with a text when the server's answer breaks the protocol).
#include <QCborArray>
#include <QCborMap>
#include <QString>
#include <QVariantList>
#include <QVector>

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

struct ApplyError {
    int index = 0;  // position in "changes"
    QString message;
    bool operator==(const ApplyError&) const = default;
};

struct ApplyResult {
    int applied = 0;
    QVector<ApplyError> errors;
};

QCborArray encodeColumns(const QVector<Column>& columns);
bool decodeColumns(const QCborArray& a, QVector<Column>* out, QString* error);
QCborArray encodeRows(const QVector<QVariantList>& rows);
bool decodeRows(const QCborArray& a, QVector<QVariantList>* out, QString* error);

QCborMap encodeHelloResult(const HelloResult& r);
QCborMap encodeOpenResult(const OpenResult& r);
QCborMap encodeFetchResult(const FetchResult& r);
QCborMap encodeApplyResult(const ApplyResult& r);
QCborMap encodeCallResult(const QString& result);
QCborMap encodeNextvalResult(qint64 value);

bool parseHelloResult(const QCborMap& m, HelloResult* r, QString* error);
// Checks too that every row has one value per column.
bool parseOpenResult(const QCborMap& m, OpenResult* r, QString* error);
bool parseFetchResult(const QCborMap& m, FetchResult* r, QString* error);
bool parseApplyResult(const QCborMap& m, ApplyResult* r, QString* error);
bool parseCallResult(const QCborMap& m, QString* result, QString* error);
bool parseNextvalResult(const QCborMap& m, qint64* value, QString* error);

}  // namespace qrn::wire
