/*
 * Decodes CBOR through a cursor that moves forward over bytes it does not own. A caller takes a
 * head, then fetches a string's content with string(), or asks atBreak() before each element of an
 * indefinite container. Malformed input sets error_ and returns false, after which reading cannot
 * sensibly go on.
 */
#include "cborreader.h"

#include <QFloat16>
#include <QtEndian>
#include <cstring>

namespace qrn::wire {

bool CborReader::fail(const QString& text) {
    error_ = text;
    return false;
}

// Checks the length before moving the pointer, so one near 2^64 cannot wrap it. The view shares
// the caller's data.
bool CborReader::take(quint64 n, QByteArrayView* out) {
    if (n > quint64(end_ - p_)) return fail(QStringLiteral("item longer than the data"));
    *out = QByteArrayView(p_, qsizetype(n));
    p_ += n;
    return true;
}

bool CborReader::argument(quint8 info, quint64* out) {
    if (info < 24) {
        *out = info;
        return true;
    }
    if (info > 27) return fail(QStringLiteral("malformed item"));
    QByteArrayView b;
    // Info 24, 25, 26 and 27 mean 1, 2, 4 and 8 following bytes.
    if (!take(quint64(1) << (info - 24), &b)) return false;
    switch (info) {
        case 24:
            *out = quint8(b[0]);
            break;
        case 25:
            *out = qFromBigEndian<quint16>(b.data());
            break;
        case 26:
            *out = qFromBigEndian<quint32>(b.data());
            break;
        default:
            *out = qFromBigEndian<quint64>(b.data());
            break;
    }
    return true;
}

bool CborReader::head(CborHead* h) {
    if (p_ >= end_) return fail(QStringLiteral("unexpected end of data"));
    const quint8 initial = quint8(*p_++);
    // The bytes 0x19 0x01 0x00 give major 0 and info 25, hence Unsigned with argument 256.
    const quint8 major = initial >> 5, info = initial & 31;
    *h = CborHead();
    if (major == 7) {
        // Permitted breaks are consumed by atBreak(), so one met here is misplaced, for instance
        // between a map's key and its value.
        if (info == 31) return fail(QStringLiteral("unexpected break"));
        if (!argument(info, &h->argument)) return false;
        switch (info) {
            case 25: {
                // The argument holds the float's bit pattern, so the bits are copied, not
                // converted: 0x3c00 becomes 1.0.
                const quint16 bits = quint16(h->argument);
                qfloat16 f;
                std::memcpy(static_cast<void*>(&f), &bits, sizeof bits);
                h->floating = double(f);
                break;
            }
            case 26: {
                const quint32 bits = quint32(h->argument);
                float f;
                std::memcpy(&f, &bits, sizeof bits);
                h->floating = double(f);
                break;
            }
            case 27:
                std::memcpy(&h->floating, &h->argument, sizeof h->floating);
                break;
            default:
                // A simple value below 32 has only the one-byte form.
                if (info == 24 && h->argument < 32) return fail(QStringLiteral("malformed simple value"));
                h->kind = CborHead::Simple;
                return true;
        }
        h->kind = CborHead::Float;
        h->argument = 0;
        return true;
    }
    static constexpr CborHead::Kind kinds[] = {CborHead::Unsigned, CborHead::Negative, CborHead::Bytes,
                                               CborHead::Text,     CborHead::Array,    CborHead::Map,
                                               CborHead::Tag};
    h->kind = kinds[major];
    if (info == 31) {
        // Integers and tags have no indefinite form.
        if (major < 2 || major > 5) return fail(QStringLiteral("malformed item"));
        h->indefinite = true;
        return true;
    }
    return argument(info, &h->argument);
}

// Also false at the end of the data; the head() that follows then reports the missing bytes.
bool CborReader::atBreak() {
    if (p_ < end_ && quint8(*p_) == 0xff) {
        ++p_;
        return true;
    }
    return false;
}

bool CborReader::string(const CborHead& h, QByteArray* storage, QByteArrayView* out) {
    auto valid = [&](QByteArrayView chunk) {
        return h.kind != CborHead::Text || chunk.isValidUtf8() ||
               fail(QStringLiteral("invalid UTF-8 in a text"));
    };
    if (!h.indefinite) return take(h.argument, out) && valid(*out);
    storage->clear();
    while (!atBreak()) {
        CborHead chunk;
        QByteArrayView part;
        if (!head(&chunk)) return false;
        if (chunk.kind != h.kind || chunk.indefinite) return fail(QStringLiteral("malformed string chunk"));
        // Each chunk is validated alone, so a character split across two chunks is refused.
        if (!take(chunk.argument, &part) || !valid(part)) return false;
        storage->append(part.data(), part.size());
    }
    *out = *storage;
    return true;
}

}  // namespace qrn::wire
