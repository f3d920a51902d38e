#pragma once
// Reads CBOR items (RFC 8949) one head at a time from bytes in memory, checking that they are well
// formed as it goes: reserved or misplaced lengths, breaks outside an indefinite item, chunks of the
// wrong type, invalid UTF-8 in text strings and items cut short are errors. What the items mean and
// how deep they nest is for the caller.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace qrn::wire {

struct CborHead {
    enum Kind { Unsigned, Negative, Bytes, Text, Array, Map, Tag, Simple, Float };
    Kind kind = Unsigned;
    // Unsigned: the value; Negative: n of the value -1 - n; Bytes, Text: the length; Array: the
    // element count; Map: the pair count; Tag: the tag; Simple: the simple value.
    quint64 argument = 0;
    bool indefinite = false;  // Bytes, Text, Array, Map whose length is not given
    double floating = 0;      // Float
};

class CborReader {
  public:
    explicit CborReader(QByteArrayView data) : p_(data.data()), end_(data.data() + data.size()), begin_(p_) {}

    qsizetype offset() const { return p_ - begin_; }
    qsizetype remaining() const { return end_ - p_; }

    // Reads the head of the next item; false with error() when it is malformed or missing.
    bool head(CborHead* h);
    // Reads the content of the string whose head was just read. A definite string is a view into
    // the data; the chunks of an indefinite one are joined in *storage.
    bool string(const CborHead& h, QByteArray* storage, QByteArrayView* out);
    // Inside an indefinite array or map: true, and the break taken, when the break byte is next.
    bool atBreak();

    const QString& error() const { return error_; }

  private:
    bool argument(quint8 info, quint64* out);
    bool take(quint64 n, QByteArrayView* out);
    bool fail(const QString& text);

    const char* p_;
    const char* end_;
    const char* begin_;
    QString error_;
};

}  // namespace qrn::wire
