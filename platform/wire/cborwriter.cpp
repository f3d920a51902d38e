/*
 * Appends CBOR items to the byte array behind out_. An item is a head with its major type and its
 * value or length, followed by any payload. Heads take the shortest form that holds the argument;
 * doubles keep their full eight bytes.
 */
#include "cborwriter.h"

#include <QtEndian>
#include <cstring>

namespace qrn::wire {

// Returns the start of n new, uninitialized bytes that the caller must fill. The pointer lasts
// until the next grow(), which may move the buffer.
char* CborWriter::grow(qsizetype n) {
    const qsizetype at = out_->size();
    // Doubles the room when it runs out; QByteArray::append takes a slower general path per item.
    if (out_->capacity() - at < n) out_->reserve(qMax(2 * out_->capacity(), at + n + 256));
    out_->resize(at + n);
    return out_->data() + at;
}

void CborWriter::put(const char* p, qsizetype n) {
    // An empty view may have a null pointer, which memcpy must not be given.
    if (n > 0) std::memcpy(grow(n), p, size_t(n));
}

// For major 0, argument 500 becomes 0x19 0x01 0xf4.
void CborWriter::head(quint8 major, quint64 argument) {
    char b[9];
    const char m = char(major << 5);
    qsizetype n = 1;
    if (argument < 24) {
        b[0] = char(m | char(argument));
    } else if (argument <= 0xff) {
        b[0] = char(m | 24);
        b[1] = char(argument);
        n = 2;
    } else if (argument <= 0xffff) {
        b[0] = char(m | 25);
        qToBigEndian<quint16>(quint16(argument), b + 1);
        n = 3;
    } else if (argument <= 0xffffffffu) {
        b[0] = char(m | 26);
        qToBigEndian<quint32>(quint32(argument), b + 1);
        n = 5;
    } else {
        b[0] = char(m | 27);
        qToBigEndian<quint64>(argument, b + 1);
        n = 9;
    }
    put(b, n);
}

// The complement equals -1 - v without overflow: -5 gives 4.
void CborWriter::integer(qint64 v) {
    // A negative integer n is carried as -1 - n.
    if (v >= 0)
        head(0, quint64(v));
    else
        head(1, ~quint64(v));
}

void CborWriter::text(QStringView s) {
    const char16_t* p = s.utf16();
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n && p[i] < 0x80) ++i;
    // The head needs the length in UTF-8 bytes, which differs from n here, so the text is
    // converted first.
    if (i < n) {
        utf8(s.toUtf8());
        return;
    }
    // ASCII: one byte per character, no conversion buffer.
    head(3, quint64(n));
    // Taken after head(), whose own growth could move the buffer.
    char* d = grow(n);
    for (i = 0; i < n; ++i) d[i] = char(p[i]);
}

void CborWriter::text(QLatin1String s) {
    for (const char c : s)
        if (uchar(c) >= 0x80) return text(QString(s));
    utf8(QByteArrayView(s.data(), s.size()));
}

// The caller must pass valid UTF-8; it is not checked here.
void CborWriter::utf8(QByteArrayView s) {
    head(3, quint64(s.size()));
    put(s.data(), s.size());
}

void CborWriter::bytes(QByteArrayView b) {
    head(2, quint64(b.size()));
    put(b.data(), b.size());
}

void CborWriter::floating(double d) {
    char b[9];
    b[0] = char(0xfb);
    quint64 bits;
    std::memcpy(&bits, &d, sizeof bits);
    qToBigEndian<quint64>(bits, b + 1);
    put(b, 9);
}

// Value 22 fits in one byte, 0xf6; 32 becomes 0xf8 0x20.
void CborWriter::simple(quint8 v) {
    const char b[2] = {char(0xf8), char(v)};
    if (v < 24)
        byte(char(0xe0 | v));
    else
        put(b, 2);
}

}  // namespace qrn::wire
