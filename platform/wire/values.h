#pragma once
// Values on the wire and the QVariant values of Qt Sql.
//   null <-> QVariant() (any null QVariant, typed or not, goes out as null)
//   integer <-> qint64, floating <-> double, text <-> QString, bytes <-> QByteArray, boolean <-> bool
//   tag 1004 "YYYY-MM-DD" <-> QDate
//   tag 0 "YYYY-MM-DDTHH:MM:SS" (local time, no zone) <-> QDateTime in local time, whole seconds
#include <QByteArrayView>
#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

namespace qrn::wire {

class CborReader;
class CborWriter;

inline constexpr quint64 kDateTag = 1004;

// "YYYY-MM-DD" and "YYYY-MM-DDTHH:MM:SS" (the timestamp in local time, milliseconds dropped).
QString formatDate(const QDate& d);
QString formatTimestamp(const QDateTime& t);

// A QVariant as a wire value. Invalid dates and timestamps go out as null, other integral types as
// integers, float as double; a type outside the list above goes out as its text.
QCborValue encodeValue(const QVariant& v);
// The same value written straight into CBOR: the bytes writeCbor(encodeValue(v)) gives.
void writeValue(CborWriter& w, const QVariant& v);
// writeValue of a QDate, without the QVariant.
void writeDate(CborWriter& w, const QDate& d);

// A wire value as a QVariant. False with *error for a value the protocol does not carry (arrays, maps,
// undefined, unknown tags) and for a date or timestamp tag whose content is malformed. A timestamp
// may come as a tag or as Qt's QCborValue::DateTime (which Qt makes of tag 0 when it can read the
// text); a timestamp with a zone or milliseconds is refused.
bool decodeValue(const QCborValue& c, QVariant* out, QString* error);
// The last text read in a column of rows. A column often repeats a text from row to row; the rows
// then share one QString instead of each decoding its own.
struct RecentText {
    QByteArrayView bytes;
    QString text;
};

// Reads one wire value straight from CBOR bytes and appends it to *row. What decodeValue gives for
// the same item, except that a timestamp must have exactly the "YYYY-MM-DDTHH:MM:SS" form. recent,
// when given, is the column's last text; it must stay with the same bytes for all its calls.
bool readValue(CborReader& r, QVariantList* row, QString* error, RecentText* recent = nullptr);

QCborArray encodeList(const QVariantList& values);
QCborMap encodeMap(const QVariantMap& values);
// Errors name the failing position ("value 3: ...") or key ("value of \"as_dm\": ...").
bool decodeList(const QCborArray& a, QVariantList* out, QString* error);
bool decodeMap(const QCborMap& m, QVariantMap* out, QString* error);

}  // namespace qrn::wire
