/*
 * Turns bytes into a QCborValue tree and a tree back into bytes. On the way in, CborReader
 * supplies one head at a time and Parser recurses through arrays, maps and tags, with one reader
 * position, one item budget and one error text shared by all levels. A large frame without a field
 * reader is first walked by countItems, so the budget is enforced before a tree exists. On the way
 * out, write() recurses over the tree and hands each value to a CborWriter.
 */
#include "cbor.h"

#include <QCborArray>
#include <QCborMap>
#include <QDateTime>
#include <limits>

#include "cborwriter.h"
#include "values.h"

namespace qrn::wire {
namespace {

// Also the limit for negatives: argument 2^63-1 stands for -1 - (2^63-1) = -2^63, the smallest
// qint64, so neither conversion in item() overflows.
constexpr quint64 kInt64Max = quint64(std::numeric_limits<qint64>::max());

class Parser {
  public:
    Parser(QByteArrayView bytes, const FieldReader* field)
        : r_(bytes), field_(field), itemsLeft_(maxCborItems(bytes.size())) {}

    // Reads one item with everything nested in it. After false, error() has the reason and the
    // reader may stand inside the item, so parsing cannot be resumed.
    bool item(QCborValue* out, int depth) {
        // Bounds the recursion, and so the stack: the outermost item has depth 0, depth 64 still
        // passes and 65 fails.
        if (depth > kMaxCborDepth)
            return fail(QStringLiteral("nesting deeper than %1 levels").arg(kMaxCborDepth));
        // Containers, keys, values and tags cost one each: a tagged integer takes two, a map of
        // one integer pair three.
        if (--itemsLeft_ < 0)
            return fail(QStringLiteral("more than %1 items in %2 bytes")
                            .arg(maxCborItems(r_.offset() + r_.remaining()))
                            .arg(r_.offset() + r_.remaining()));
        CborHead h;
        if (!r_.head(&h)) return readerFailed();
        switch (h.kind) {
            case CborHead::Unsigned:
                if (h.argument > kInt64Max) return outOfRange();
                *out = QCborValue(qint64(h.argument));
                return true;
            case CborHead::Negative:
                if (h.argument > kInt64Max) return outOfRange();
                *out = QCborValue(-1 - qint64(h.argument));
                return true;
            case CborHead::Bytes:
            case CborHead::Text: {
                QByteArray storage;
                QByteArrayView s;
                // The view may point into storage, which dies with this block, so the value is
                // built as a copy.
                if (!r_.string(h, &storage, &s)) return readerFailed();
                *out =
                    h.kind == CborHead::Text ? QCborValue(QString::fromUtf8(s)) : QCborValue(s.toByteArray());
                return true;
            }
            case CborHead::Array:
                return array(h, out, depth);
            case CborHead::Map:
                return map(h, out, depth);
            case CborHead::Tag: {
                QCborValue inner;
                if (!item(&inner, depth + 1)) return false;
                *out = QCborValue(QCborTag(h.argument), inner);
                return true;
            }
            case CborHead::Simple:
                *out = QCborValue(QCborSimpleType(h.argument));
                return true;
            case CborHead::Float:
                *out = QCborValue(h.floating);
                return true;
        }
        return fail(QStringLiteral("malformed data"));
    }

    bool finish(qsizetype size) {
        if (r_.offset() != size) return fail(QStringLiteral("bytes after the CBOR item"));
        return true;
    }

    const QString& error() const { return error_; }

  private:
    // Calls element() for each element of the array or map with head h, until its count or its break.
    template <typename Element>
    bool elements(const CborHead& h, Element element) {
        // An overstated count or a missing break ends the loop through element(), which fails once
        // the data runs out.
        for (quint64 i = 0; h.indefinite ? !r_.atBreak() : i < h.argument; ++i)
            if (!element()) return false;
        return true;
    }

    bool array(const CborHead& h, QCborValue* out, int depth) {
        QCborArray a;
        const bool ok = elements(h, [&] {
            QCborValue v;
            if (!item(&v, depth + 1)) return false;
            a.append(v);
            return true;
        });
        if (ok) *out = a;
        return ok;
    }

    bool map(const CborHead& h, QCborValue* out, int depth) {
        QCborMap m;
        const bool ok = elements(h, [&] {
            QCborValue k, v;
            if (!item(&k, depth + 1)) return false;
            // Depth 0 confines the match to the outermost map. The field's reader must consume
            // exactly the value, since the next key is read from where it stops; the pair is not
            // inserted into m.
            if (depth == 0 && field_ && k.isString() && k.toString() == field_->key) {
                QString e;
                return field_->read(r_, &e) || fail(e);
            }
            if (!item(&v, depth + 1)) return false;
            // A repeated key overwrites the earlier value, so the last one counts.
            m.insert(k, v);
            return true;
        });
        if (ok) *out = m;
        return ok;
    }

    bool outOfRange() { return fail(QStringLiteral("integer outside the 64-bit range")); }
    bool readerFailed() { return fail(r_.error()); }
    bool fail(const QString& text) {
        error_ = text;
        return false;
    }

    CborReader r_;
    const FieldReader* field_;
    qint64 itemsLeft_;
    QString error_;
};

// Counts the items of one CBOR item without building anything, so that a frame with too many is
// refused before its tree takes memory. False when there are more than *left (or the bytes are
// malformed: the parse that follows says how).
bool countItems(CborReader& r, int depth, qint64* left) {
    // Applies the same limits as Parser::item. Too much depth leaves *left at zero or more, which
    // lets the caller tell it from an exhausted budget.
    if (--*left < 0 || depth > kMaxCborDepth) return false;
    CborHead h;
    if (!r.head(&h)) return false;
    switch (h.kind) {
        case CborHead::Bytes:
        case CborHead::Text: {
            QByteArray storage;
            QByteArrayView s;
            return r.string(h, &storage, &s);
        }
        case CborHead::Array:
        case CborHead::Map: {
            const quint64 per = h.kind == CborHead::Map ? 2 : 1;
            // Dividing the budget instead of doubling the count keeps a huge count from wrapping:
            // 2^63 pairs times 2 would give 0. With 100 left, 50 pairs pass and 51 fail.
            if (!h.indefinite && h.argument > quint64(*left) / per) {
                *left = -1;  // announced more than may come
                return false;
            }
            for (quint64 i = 0; h.indefinite ? !r.atBreak() : i < h.argument * per; ++i)
                if (!countItems(r, depth + 1, left)) return false;
            return true;
        }
        case CborHead::Tag:
            return countItems(r, depth + 1, left);
        default:
            // Integers, simple values and floats end with their head; the integer range is left to
            // Parser.
            return true;
    }
}

void write(CborWriter& w, const QCborValue& v) {
    switch (v.type()) {
        case QCborValue::Integer:
            w.integer(v.toInteger());
            return;
        case QCborValue::ByteArray:
            w.bytes(v.toByteArray());
            return;
        case QCborValue::String:
            w.text(v.toString());
            return;
        case QCborValue::Array: {
            const QCborArray a = v.toArray();
            w.startArray(quint64(a.size()));
            for (const QCborValue& e : a) write(w, e);
            return;
        }
        case QCborValue::Map: {
            const QCborMap m = v.toMap();
            w.startMap(quint64(m.size()));
            for (auto it = m.begin(); it != m.end(); ++it) {
                write(w, it.key());
                write(w, it.value());
            }
            return;
        }
        case QCborValue::False:
        case QCborValue::True:
            w.boolean(v.isTrue());
            return;
        case QCborValue::Null:
            w.null();
            return;
        case QCborValue::Double:
            w.floating(v.toDouble());
            return;
        // Qt reports this as a type of its own, not as Tag; the generic tag branch would send Qt's
        // text instead of formatTimestamp's.
        case QCborValue::DateTime:
            w.tag(quint64(QCborKnownTags::DateTimeString));
            w.text(formatTimestamp(v.toDateTime()));
            return;
        case QCborValue::Tag:
        case QCborValue::Url:
        case QCborValue::RegularExpression:
        case QCborValue::Uuid:
            w.tag(quint64(v.tag()));
            write(w, v.taggedValue());
            return;
        default:
            // Qt counts Undefined as a simple type, so it leaves here as simple value 23; an
            // Invalid value goes on to undefined() below.
            if (v.isSimpleType()) {
                w.simple(quint8(v.toSimpleType()));
                return;
            }
            w.undefined();
            return;
    }
}

}  // namespace

// The division rounds down: 10001 bytes allow 4096 + 5000 = 9096 items.
qint64 maxCborItems(qint64 bytes) { return kCborItemsAllowance + bytes / kCborBytesPerItem; }

bool parseCbor(QByteArrayView bytes, QCborValue* out, QString* error, const FieldReader* field) {
    // Large frames are counted first (small ones cannot hold enough items to matter). Rows read by
    // a field reader are not the tree's, so those frames are left to it.
    if (!field && bytes.size() > 64 * 1024) {
        CborReader r(bytes);
        qint64 left = maxCborItems(bytes.size());
        // Only an overrun budget is final here. Malformed or too deeply nested data goes on to
        // Parser, which words the error.
        if (!countItems(r, 0, &left) && left < 0) {
            *error = QStringLiteral("more than %1 items in %2 bytes").arg(maxCborItems(bytes.size())).arg(bytes.size());
            return false;
        }
    }
    Parser p(bytes, field);
    // When trailing bytes make finish() fail, *out is already filled, so callers may use it only
    // after true.
    if (p.item(out, 0) && p.finish(bytes.size())) return true;
    *error = p.error();
    return false;
}

QByteArray writeCbor(const QCborValue& value) {
    QByteArray out;
    CborWriter w(&out);
    write(w, value);
    return out;
}

}  // namespace qrn::wire
