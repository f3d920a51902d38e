#pragma once
// The envelope of requests and responses: {"id", "op", ...} and {"id", "ok": true, ...} or
// {"id", "ok": false, "error": text}.
#include <QCborMap>
#include <QString>

namespace qrn::wire {

namespace op {
inline const QString kHello = QStringLiteral("hello");
inline const QString kOpen = QStringLiteral("open");
inline const QString kFetch = QStringLiteral("fetch");
inline const QString kClose = QStringLiteral("close");
inline const QString kApply = QStringLiteral("apply");
inline const QString kCall = QStringLiteral("call");
inline const QString kNextval = QStringLiteral("nextval");
inline const QString kPassword = QStringLiteral("password");
}  // namespace op

class CborWriter;

// A success response: "id", "ok" true and the result fields (an "id" or "ok" among them is ignored).
QCborMap makeResponse(qint64 id, const QCborMap& fields = {});
// The start of the same response written straight into CBOR: the map head, "id" and "ok"; the
// caller writes the fieldCount result fields after it.
void writeResponseHead(CborWriter& w, qint64 id, int fieldCount);
QCborMap makeError(qint64 id, const QString& text);

// Checks "id" (unsigned integer) and "op" (text) of a request. On failure *id holds the request's id
// when it could be read and 0 otherwise, so the error response can still carry it.
bool parseEnvelope(const QCborMap& request, qint64* id, QString* op, QString* error);

}  // namespace qrn::wire
