#pragma once
// Reading and writing one CBOR data item as a tree. Qt's own QCborValue::fromCbor/toCbor are not
// used on the wire because they change values: integers beyond 64 bits become doubles or wrap, and
// timestamps are written with milliseconds. These functions keep every value as the protocol fixes it.
#include <QByteArray>
#include <QByteArrayView>
#include <QCborValue>
#include <QLatin1String>
#include <QString>
#include <functional>

#include "cborreader.h"

namespace qrn::wire {

inline constexpr int kMaxCborDepth = 64;

// A tree of values takes 16 bytes or more per item, whatever the item's size on the wire, so a
// frame of one-byte items would grow twenty-fold in memory. parseCbor takes at most one item per
// kCborBytesPerItem bytes (and kCborItemsAllowance more for small frames): denser than any request
// of the protocol (a column name of two letters and a null is two items in four bytes), while a
// frame's tree stays within a few times its size.
inline constexpr qint64 kCborBytesPerItem = 2;
inline constexpr qint64 kCborItemsAllowance = 4096;
qint64 maxCborItems(qint64 bytes);

// Reads the value of one field of the top-level map straight from the bytes, in place of the tree
// (e.g. result rows into QVariant values). read gets the reader at the value.
struct FieldReader {
    QLatin1String key;
    std::function<bool(CborReader& r, QString* error)> read;
};

// Parses bytes that must hold exactly one CBOR item (nothing before or after it).
// False with *error on invalid CBOR, trailing bytes, nesting deeper than 64 levels, more items than
// maxCborItems(bytes.size()) or an integer outside the signed 64-bit range. Items read by field
// are not counted here. With field, a top-level map has field.key's value read by
// field.read and left out of *out.
bool parseCbor(QByteArrayView bytes, QCborValue* out, QString* error, const FieldReader* field = nullptr);

// The CBOR encoding of a value. A QCborValue::DateTime goes out as tag 0 with local
// "YYYY-MM-DDTHH:MM:SS" text (no zone, no milliseconds).
QByteArray writeCbor(const QCborValue& value);

}  // namespace qrn::wire
