#include "cbor.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborStreamReader>
#include <QCborStreamWriter>
#include <QDateTime>
#include <limits>

#include "values.h"

namespace qrn::wire {
namespace {

constexpr int kMaxDepth = 64;

class Parser {
  public:
    explicit Parser(const QByteArray& bytes) : r_(bytes) {}

    bool item(QCborValue* out, int depth) {
        if (depth > kMaxDepth) return fail(QStringLiteral("nesting deeper than %1 levels").arg(kMaxDepth));
        switch (r_.type()) {
            case QCborStreamReader::UnsignedInteger: {
                const quint64 u = r_.toUnsignedInteger();
                if (u > quint64(std::numeric_limits<qint64>::max())) return outOfRange();
                *out = QCborValue(qint64(u));
                return r_.next();
            }
            case QCborStreamReader::NegativeInteger: {
                // The reader gives the absolute value; 0 stands for 2^64.
                const quint64 n = quint64(r_.toNegativeInteger());
                if (n == 0 || n > quint64(std::numeric_limits<qint64>::max()) + 1) return outOfRange();
                *out = QCborValue(-qint64(n - 1) - 1);
                return r_.next();
            }
            case QCborStreamReader::ByteArray:
                return chunked(&QCborStreamReader::readByteArray, out);
            case QCborStreamReader::String:
                return chunked(&QCborStreamReader::readString, out);
            case QCborStreamReader::Array:
                return array(out, depth);
            case QCborStreamReader::Map:
                return map(out, depth);
            case QCborStreamReader::Tag: {
                const QCborTag tag = r_.toTag();
                if (!r_.next()) return readerFailed();
                QCborValue inner;
                if (!item(&inner, depth + 1)) return false;
                *out = QCborValue(tag, inner);
                return true;
            }
            case QCborStreamReader::SimpleType:
                *out = QCborValue(r_.toSimpleType());
                return r_.next();
            case QCborStreamReader::Float16:
                *out = QCborValue(double(r_.toFloat16()));
                return r_.next();
            case QCborStreamReader::Float:
                *out = QCborValue(double(r_.toFloat()));
                return r_.next();
            case QCborStreamReader::Double:
                *out = QCborValue(r_.toDouble());
                return r_.next();
            case QCborStreamReader::Invalid:
                break;
        }
        return readerFailed();
    }

    bool finish(qsizetype size) {
        if (r_.lastError() != QCborError::NoError) return readerFailed();
        if (r_.currentOffset() != size) return fail(QStringLiteral("bytes after the CBOR item"));
        return true;
    }

    const QString& error() const { return error_; }

  private:
    // A byte or text string, which may come in chunks.
    template <typename T>
    bool chunked(QCborStreamReader::StringResult<T> (QCborStreamReader::*read)(), QCborValue* out) {
        T data;
        auto chunk = (r_.*read)();
        for (; chunk.status == QCborStreamReader::Ok; chunk = (r_.*read)()) data += chunk.data;
        if (chunk.status == QCborStreamReader::Error) return readerFailed();
        *out = QCborValue(data);
        return true;
    }

    // Reads the elements of an array or map with element() until the container ends.
    template <typename Element>
    bool container(Element element) {
        if (!r_.enterContainer()) return readerFailed();
        while (r_.hasNext())
            if (!element()) return false;
        if (r_.lastError() != QCborError::NoError || !r_.leaveContainer()) return readerFailed();
        return true;
    }

    bool array(QCborValue* out, int depth) {
        QCborArray a;
        const bool ok = container([&] {
            QCborValue v;
            if (!item(&v, depth + 1)) return false;
            a.append(v);
            return true;
        });
        if (ok) *out = a;
        return ok;
    }

    bool map(QCborValue* out, int depth) {
        QCborMap m;
        const bool ok = container([&] {
            QCborValue k, v;
            if (!item(&k, depth + 1)) return false;
            if (!r_.hasNext()) return readerFailed();
            if (!item(&v, depth + 1)) return false;
            m.insert(k, v);
            return true;
        });
        if (ok) *out = m;
        return ok;
    }

    bool outOfRange() { return fail(QStringLiteral("integer outside the 64-bit range")); }
    bool readerFailed() {
        const QCborError e = r_.lastError();
        return fail(e == QCborError::NoError ? QStringLiteral("malformed data") : e.toString());
    }
    bool fail(const QString& text) {
        error_ = text;
        return false;
    }

    QCborStreamReader r_;
    QString error_;
};

void write(QCborStreamWriter& w, const QCborValue& v) {
    switch (v.type()) {
        case QCborValue::Integer:
            w.append(v.toInteger());
            return;
        case QCborValue::ByteArray:
            w.append(v.toByteArray());
            return;
        case QCborValue::String:
            w.append(QStringView(v.toString()));
            return;
        case QCborValue::Array: {
            const QCborArray a = v.toArray();
            w.startArray(quint64(a.size()));
            for (const QCborValue& e : a) write(w, e);
            w.endArray();
            return;
        }
        case QCborValue::Map: {
            const QCborMap m = v.toMap();
            w.startMap(quint64(m.size()));
            for (auto it = m.begin(); it != m.end(); ++it) {
                write(w, it.key());
                write(w, it.value());
            }
            w.endMap();
            return;
        }
        case QCborValue::False:
            w.append(false);
            return;
        case QCborValue::True:
            w.append(true);
            return;
        case QCborValue::Null:
            w.appendNull();
            return;
        case QCborValue::Double:
            w.append(v.toDouble());
            return;
        case QCborValue::DateTime:
            w.append(QCborKnownTags::DateTimeString);
            w.append(QStringView(formatTimestamp(v.toDateTime())));
            return;
        case QCborValue::Tag:
        case QCborValue::Url:
        case QCborValue::RegularExpression:
        case QCborValue::Uuid:
            w.append(v.tag());
            write(w, v.taggedValue());
            return;
        default:
            if (v.isSimpleType()) {
                w.append(v.toSimpleType());
                return;
            }
            w.appendUndefined();
            return;
    }
}

}  // namespace

bool parseCbor(const QByteArray& bytes, QCborValue* out, QString* error) {
    Parser p(bytes);
    if (p.item(out, 0) && p.finish(bytes.size())) return true;
    *error = p.error();
    return false;
}

QByteArray writeCbor(const QCborValue& value) {
    QByteArray out;
    QCborStreamWriter w(&out);
    write(w, value);
    return out;
}

}  // namespace qrn::wire
