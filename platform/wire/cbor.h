#pragma once
// Reading and writing one CBOR data item. Qt's own QCborValue::fromCbor/toCbor are not used on the
// wire because they change values: integers beyond 64 bits become doubles or wrap, and timestamps
// are written with milliseconds. These two functions keep every value as the protocol fixes it.
#include <QByteArray>
#include <QCborValue>
#include <QString>

namespace qrn::wire {

// Parses bytes that must hold exactly one CBOR item (nothing before or after it).
// False with *error on invalid CBOR, trailing bytes, nesting deeper than 64 levels or an integer
// outside the signed 64-bit range.
bool parseCbor(const QByteArray& bytes, QCborValue* out, QString* error);

// The CBOR encoding of a value. A QCborValue::DateTime goes out as tag 0 with local
// "YYYY-MM-DDTHH:MM:SS" text (no zone, no milliseconds).
QByteArray writeCbor(const QCborValue& value);

}  // namespace qrn::wire
