#pragma once
// Appends CBOR items to a byte array, every head in its shortest form and every string and
// container with its length (the bytes Qt's QCborStreamWriter writes for the same calls). Used for
// whole messages (writeCbor) and for result rows written straight from the database.
#include <QByteArray>
#include <QByteArrayView>
#include <QLatin1String>
#include <QStringView>

namespace qrn::wire {

class CborWriter {
  public:
    explicit CborWriter(QByteArray* out) : out_(out) {}

    void integer(qint64 v);
    void text(QStringView s);
    void text(QLatin1String s);
    // A text string whose content already is UTF-8.
    void utf8(QByteArrayView s);
    void bytes(QByteArrayView b);
    // Always the 8-byte form.
    void floating(double d);
    void boolean(bool b) { byte(char(b ? 0xf5 : 0xf4)); }
    void null() { byte(char(0xf6)); }
    void undefined() { byte(char(0xf7)); }
    void simple(quint8 v);
    void tag(quint64 t) { head(6, t); }
    void startArray(quint64 count) { head(4, count); }
    void startMap(quint64 pairs) { head(5, pairs); }

  private:
    void head(quint8 major, quint64 argument);
    // Room for n more bytes at the end.
    char* grow(qsizetype n);
    void put(const char* p, qsizetype n);
    void byte(char c) { put(&c, 1); }

    QByteArray* out_;
};

}  // namespace qrn::wire
