/*
 * Converts between QVariant values and CBOR in two ways: through a QCborValue tree, or directly on
 * a CborWriter or CborReader. Both encoders run through emitValue(), which picks the wire form and
 * leaves the output to TreeOut or StreamOut, so a type's mapping is changed in one place. The
 * decoders, decodeValue() and readValue(), are separate and have to be kept in step by hand; they
 * share parseDate(), parseTimestamp() and the error helpers. Failures come back as false with a
 * text in *error, to which the list and map decoders add the position or key.
 */
#include "values.h"

#include <QMetaType>
#include <limits>

#include "cborreader.h"
#include "cborwriter.h"

namespace qrn::wire {
namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

// True when text has digits everywhere the pattern has '9' and the same character elsewhere.
bool matchesShape(QStringView text, QStringView pattern) {
    // Equal length is required, so "2024-3-05" fails as a date for its missing zero.
    if (text.size() != pattern.size()) return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar p = pattern[i], c = text[i];
        // Only ASCII digits pass, not those of other scripts, because digits() subtracts '0' from
        // each character.
        if (p == u'9' ? !(c >= u'0' && c <= u'9') : c != p) return false;
    }
    return true;
}

// The number written by the n digits at text[at].
int digits(QStringView text, qsizetype at, int n) {
    int v = 0;
    // Expects matchesShape() to have passed: the range is not checked here. For "2024-03-15", at 5
    // and n 2 read '0' and '3' and give 3.
    for (qsizetype i = at; i < at + n; ++i) v = v * 10 + (text[i].unicode() - u'0');
    return v;
}

// v in width digits, zeros in front.
void putDigits(char* out, int v, int width) {
    // Fills from the right, so 7 in width 2 becomes "07". No terminator is written, and digits
    // beyond the width would be lost, so callers keep v within it.
    for (int i = width - 1; i >= 0; --i, v /= 10) out[i] = char('0' + v % 10);
}

// "YYYY-MM-DD" of a date of the years 1 to 9999 into out[0..9]; false for other years, which Qt
// writes in a form of its own (more digits, a sign).
bool dateChars(const QDate& d, char* out) {
    // Four digits hold just these years. An invalid QDate has year 0 and is turned away here too.
    if (d.year() < 1 || d.year() > 9999) return false;
    putDigits(out, d.year(), 4);
    out[4] = '-';
    putDigits(out + 5, d.month(), 2);
    out[7] = '-';
    putDigits(out + 8, d.day(), 2);
    return true;
}

bool parseDate(QStringView text, QDate* out) {
    if (!matchesShape(text, u"9999-99-99")) return false;
    *out = QDate(digits(text, 0, 4), digits(text, 5, 2), digits(text, 8, 2));
    // The shape lets "2023-02-30" and month 13 through; QDate makes an invalid date of them, which
    // is caught here. *out has been overwritten by then.
    return out->isValid();
}

bool parseTimestamp(QStringView text, QDateTime* out) {
    if (!matchesShape(text, u"9999-99-99T99:99:99")) return false;
    QDate d;
    // The offsets follow "YYYY-MM-DDTHH:MM:SS": hour at 11, minute at 14, second at 17. QTime
    // refuses hour 24 and second 60.
    const QTime t(digits(text, 11, 2), digits(text, 14, 2), digits(text, 17, 2));
    if (!parseDate(text.first(10), &d) || !t.isValid()) return false;
    *out = QDateTime(d, t, Qt::LocalTime);
    return out->isValid();
}

// Returns false so that a caller can set the message and leave in one statement.
bool fail(QString* error, const QString& text) {
    *error = text;
    return false;
}

QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }
const QString kWrongType = QStringLiteral("of a wrong type");
const QString kUnsupportedValue = QStringLiteral("unsupported value");
const QString kOutOfRange = QStringLiteral("integer outside the 64-bit range");

bool malformedDate(QString* error, const QString& shown) {
    return fail(error, QStringLiteral("malformed date %1 (\"YYYY-MM-DD\" expected)").arg(shown));
}

bool malformedTimestamp(QString* error, const QString& shown) {
    return fail(error,
                QStringLiteral("malformed timestamp %1 (\"YYYY-MM-DDTHH:MM:SS\" expected)").arg(shown));
}

QString shown(const QCborValue& c) { return c.isString() ? quoted(c.toString()) : kWrongType; }

bool unsupportedTag(QString* error, quint64 tag) {
    return fail(error, QStringLiteral("unsupported tag %1").arg(tag));
}

QDateTime wholeSecondsLocal(const QDateTime& t) {
    QDateTime local = t.toLocalTime();
    const QTime time = local.time();
    // Cuts the milliseconds off without rounding: 10:20:30.987 becomes 10:20:30. decodeValue()
    // refuses a timestamp with milliseconds, so they must not reach the tree.
    local.setTime(QTime(time.hour(), time.minute(), time.second()));
    return local;
}

// Hands the wire form of v to out: one mapping for the tree and the stream encoders.
template <typename Out>
auto emitValue(const QVariant& v, Out& out) {
    // Comes first so that a null variant of a known type goes out as null and not as that type's
    // default, such as 0 or an empty text. All methods of one Out return the same type, which the
    // auto return type depends on.
    if (v.isNull()) return out.null();
    switch (v.metaType().id()) {
        case QMetaType::Bool:
            return out.boolean(v.toBool());
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::Char:
            return out.integer(v.toLongLong());
        case QMetaType::ULong:
        case QMetaType::ULongLong: {
            const qulonglong u = v.toULongLong();
            // readValue() takes integers only within the range of qint64, so larger values go out
            // as doubles and are rounded: 2^63 + 1 arrives as 2^63.
            if (u <= qulonglong(std::numeric_limits<qint64>::max())) return out.integer(qint64(u));
            return out.floating(double(u));
        }
        case QMetaType::Double:
        case QMetaType::Float:
            return out.floating(v.toDouble());
        case QMetaType::QString:
            // The type id has just matched, so the cast is valid and the string is read in place.
            return out.text(*static_cast<const QString*>(v.constData()));
        case QMetaType::QByteArray:
            return out.bytes(*static_cast<const QByteArray*>(v.constData()));
        case QMetaType::QDate: {
            const QDate d = v.toDate();
            // A variant can hold an invalid date without being null itself, so validity is tested
            // separately from isNull().
            return d.isValid() ? out.date(d) : out.null();
        }
        case QMetaType::QDateTime: {
            const QDateTime t = v.toDateTime();
            return t.isValid() ? out.timestamp(t) : out.null();
        }
        default:
            return out.text(v.toString());
    }
}

struct TreeOut {
    QCborValue null() { return QCborValue(nullptr); }
    QCborValue boolean(bool b) { return QCborValue(b); }
    QCborValue integer(qint64 i) { return QCborValue(i); }
    QCborValue floating(double d) { return QCborValue(d); }
    QCborValue text(const QString& s) { return QCborValue(s); }
    QCborValue bytes(const QByteArray& b) { return QCborValue(b); }
    QCborValue date(const QDate& d) { return QCborValue(QCborTag(kDateTag), formatDate(d)); }
    QCborValue timestamp(const QDateTime& t) { return QCborValue(wholeSecondsLocal(t)); }
};

// Holds only a reference, so the writer must outlive it. Nothing is returned; the output is the
// effect on w.
struct StreamOut {
    CborWriter& w;
    void null() { w.null(); }
    void boolean(bool b) { w.boolean(b); }
    void integer(qint64 i) { w.integer(i); }
    void floating(double d) { w.floating(d); }
    void text(const QString& s) { w.text(s); }
    void bytes(const QByteArray& b) { w.bytes(b); }
    void date(const QDate& d) {
        // In CBOR a tag stands before the item it describes, so it has to be written ahead of the
        // text.
        w.tag(kDateTag);
        // For the years 1 to 9999 the ten characters are built on the stack, without a QString.
        // They are ASCII and so valid UTF-8 as they stand.
        char b[10];
        if (dateChars(d, b))
            w.utf8(QByteArrayView(b, 10));
        else
            w.text(formatDate(d));
    }
    void timestamp(const QDateTime& t) {
        w.tag(quint64(QCborKnownTags::DateTimeString));
        w.text(formatTimestamp(t));
    }
};

// Reads the text after a date or timestamp tag. False with *error: the reader's, or malformed()
// of an item that is no text.
bool taggedText(CborReader& r, QString* text, QString* error, bool (*malformed)(QString*, const QString&)) {
    // Call this right after the tag's head has been read: the next head is then the tagged item's.
    // malformed supplies the message that fits the tag.
    CborHead h;
    QByteArray storage;
    QByteArrayView s;
    if (!r.head(&h)) return fail(error, r.error());
    if (h.kind != CborHead::Text) return malformed(error, kWrongType);
    // s is only a view, so the text is copied out before storage goes out of scope.
    if (!r.string(h, &storage, &s)) return fail(error, r.error());
    *text = QString::fromUtf8(s);
    return true;
}

}  // namespace

QString formatDate(const QDate& d) {
    char b[10];
    if (!d.isValid()) return {};
    // Other years fall back to Qt's formatting, whose result parseDate() does not accept unless it
    // has the ten-character shape.
    return dateChars(d, b) ? QString::fromLatin1(b, 10) : d.toString(kDateFormat);
}

QString formatTimestamp(const QDateTime& t) {
    if (!t.isValid()) return {};
    // Converted before the date is taken, since the day can change: 23:30 UTC on 31 December is
    // 00:30 on 1 January in a zone one hour ahead.
    const QDateTime local = t.toLocalTime();
    const QTime time = local.time();
    char b[19];
    // dateChars() fills b[0] to b[9]; the lines after this one add the 'T' at 10 and the time up
    // to b[18].
    if (!dateChars(local.date(), b)) return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    b[10] = 'T';
    putDigits(b + 11, time.hour(), 2);
    b[13] = ':';
    putDigits(b + 14, time.minute(), 2);
    b[16] = ':';
    putDigits(b + 17, time.second(), 2);
    return QString::fromLatin1(b, 19);
}

QCborValue encodeValue(const QVariant& v) {
    TreeOut out;
    return emitValue(v, out);
}

void writeValue(CborWriter& w, const QVariant& v) {
    StreamOut out{w};
    emitValue(v, out);
}

void writeDate(CborWriter& w, const QDate& d) {
    StreamOut out{w};
    // An invalid date becomes null here as well, as emitValue() does it for a QDate in a variant.
    d.isValid() ? out.date(d) : out.null();
}

bool decodeValue(const QCborValue& c, QVariant* out, QString* error) {
    switch (c.type()) {
        case QCborValue::Null:
            *out = QVariant();
            return true;
        case QCborValue::Integer:
            *out = QVariant(qint64(c.toInteger()));
            return true;
        case QCborValue::Double:
            *out = QVariant(c.toDouble());
            return true;
        case QCborValue::String:
            *out = QVariant(c.toString());
            return true;
        case QCborValue::ByteArray:
            *out = QVariant(c.toByteArray());
            return true;
        case QCborValue::False:
            *out = QVariant(false);
            return true;
        case QCborValue::True:
            *out = QVariant(true);
            return true;
        case QCborValue::DateTime: {
            const QDateTime t = c.toDateTime();
            // Qt sets a time spec other than LocalTime when the text had a zone:
            // "2024-03-05T10:20:30Z" comes as UTC and is refused, not converted.
            if (t.timeSpec() != Qt::LocalTime || t.time().msec() != 0)
                return fail(error, QStringLiteral("malformed timestamp %1 (local time without zone and "
                                                  "milliseconds expected)")
                                       .arg(shown(c.taggedValue())));
            *out = QVariant(t);
            return true;
        }
        case QCborValue::Tag: {
            const quint64 tag = quint64(c.tag());
            const QCborValue inner = c.taggedValue();
            if (tag == kDateTag) {
                QDate d;
                if (!inner.isString() || !parseDate(inner.toString(), &d))
                    return malformedDate(error, shown(inner));
                *out = QVariant(d);
                return true;
            }
            // Covers tag 0 items that are still a plain tag in the tree and not a
            // QCborValue::DateTime. They are held to the strict text form.
            if (tag == quint64(QCborKnownTags::DateTimeString)) {
                QDateTime t;
                if (!inner.isString() || !parseTimestamp(inner.toString(), &t))
                    return malformedTimestamp(error, shown(inner));
                *out = QVariant(t);
                return true;
            }
            return unsupportedTag(error, tag);
        }
        case QCborValue::Array:
            return fail(error, QStringLiteral("a list is not a value"));
        case QCborValue::Map:
            return fail(error, QStringLiteral("a map is not a value"));
        default:
            break;
    }
    // Qt gives these tagged items types of their own, so they don't reach the Tag case. They are
    // still reported by tag number, e.g. 32 for a URL.
    if (c.isUrl() || c.isRegularExpression() || c.isUuid()) return unsupportedTag(error, quint64(c.tag()));
    return fail(error, kUnsupportedValue);
}

bool readValue(CborReader& r, QVariantList* row, QString* error, RecentText* recent) {
    CborHead h;
    // The head gives the item's kind and argument; strings and tags need further reads. *row grows
    // by one value on success and stays unchanged on failure, though the reader has moved on by
    // then.
    if (!r.head(&h)) return fail(error, r.error());
    switch (h.kind) {
        case CborHead::Unsigned:
            if (h.argument > quint64(std::numeric_limits<qint64>::max())) return fail(error, kOutOfRange);
            row->emplaceBack(qint64(h.argument));
            return true;
        case CborHead::Negative:
            if (h.argument > quint64(std::numeric_limits<qint64>::max())) return fail(error, kOutOfRange);
            // CBOR stores a negative number as n with the value -1 - n, so n = 499 means -500. The
            // limit on n makes -2^63 the lowest result, which still fits without overflow.
            row->emplaceBack(-1 - qint64(h.argument));
            return true;
        case CborHead::Float:
            row->emplaceBack(h.floating);
            return true;
        case CborHead::Text:
        case CborHead::Bytes: {
            QByteArray storage;
            QByteArrayView s;
            if (!r.string(h, &storage, &s)) return fail(error, r.error());
            if (h.kind == CborHead::Bytes) {
                row->emplaceBack(s.toByteArray());
            } else if (recent && !h.indefinite) {
                // A definite string is a view into the bytes read, which stay for later rows.
                if (s != recent->bytes) *recent = {s, QString::fromUtf8(s)};
                // The comparison above is by content, so a text repeated in the next row is not
                // decoded again. The appended QString shares its data with recent->text.
                row->emplaceBack(recent->text);
            } else {
                // An indefinite string is kept out of recent, because recent->bytes is used again
                // in later calls while storage ends with this one.
                row->emplaceBack(QString::fromUtf8(s));
            }
            return true;
        }
        case CborHead::Simple:
            // Only false, true and null are carried. Other simple values, undefined among them,
            // are refused.
            switch (h.argument) {
                case quint64(QCborSimpleType::False):
                    row->emplaceBack(false);
                    return true;
                case quint64(QCborSimpleType::True):
                    row->emplaceBack(true);
                    return true;
                case quint64(QCborSimpleType::Null):
                    row->emplaceBack();
                    return true;
                default:
                    return fail(error, kUnsupportedValue);
            }
        // The reader has taken only the tag number so far; taggedText() reads the item behind it.
        case CborHead::Tag: {
            QString text;
            if (h.argument == kDateTag) {
                QDate d;
                if (!taggedText(r, &text, error, malformedDate)) return false;
                if (!parseDate(text, &d)) return malformedDate(error, quoted(text));
                row->emplaceBack(d);
                return true;
            }
            if (h.argument == quint64(QCborKnownTags::DateTimeString)) {
                QDateTime t;
                if (!taggedText(r, &text, error, malformedTimestamp)) return false;
                // No QCborValue is involved, so Qt's more lenient reading does not apply:
                // "2024-03-05T10:20:30.000" is refused here, while decodeValue() accepts it as a
                // DateTime with zero milliseconds.
                if (!parseTimestamp(text, &t)) return malformedTimestamp(error, quoted(text));
                row->emplaceBack(t);
                return true;
            }
            return unsupportedTag(error, h.argument);
        }
        case CborHead::Array:
            return fail(error, QStringLiteral("a list is not a value"));
        case CborHead::Map:
            return fail(error, QStringLiteral("a map is not a value"));
    }
    return fail(error, kUnsupportedValue);
}

QCborArray encodeList(const QVariantList& values) {
    QCborArray a;
    for (const QVariant& v : values) a.append(encodeValue(v));
    return a;
}

QCborMap encodeMap(const QVariantMap& values) {
    QCborMap m;
    for (auto it = values.begin(); it != values.end(); ++it) m.insert(it.key(), encodeValue(it.value()));
    return m;
}

bool decodeList(const QCborArray& a, QVariantList* out, QString* error) {
    // *out is emptied even if decoding fails later; it then holds the values before the failing
    // one.
    out->clear();
    out->reserve(a.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
        QVariant v;
        QString e;
        // The inner message goes into e first so that the position can be put in front of it.
        // Positions count from 0, so "value 3" is the fourth.
        if (!decodeValue(a.at(i), &v, &e)) return fail(error, QStringLiteral("value %1: %2").arg(i).arg(e));
        out->append(v);
    }
    return true;
}

bool decodeMap(const QCborMap& m, QVariantMap* out, QString* error) {
    out->clear();
    for (auto it = m.begin(); it != m.end(); ++it) {
        if (!it.key().isString()) return fail(error, QStringLiteral("a key is not a text"));
        QVariant v;
        QString e;
        // In the message both parts go into one arg() call, so a key that contains "%2" is not
        // itself taken for a placeholder.
        if (!decodeValue(it.value(), &v, &e))
            return fail(error, QStringLiteral("value of \"%1\": %2").arg(it.key().toString(), e));
        // insert() replaces an existing entry, so of two equal keys the later value stays.
        out->insert(it.key().toString(), v);
    }
    return true;
}

}  // namespace qrn::wire
