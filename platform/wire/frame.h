#pragma once
// Frames: a 4-byte unsigned big-endian length N (1 <= N <= 64 MiB), then N bytes holding exactly
// one CBOR item, a map with text keys.
#include <QByteArray>
#include <QByteArrayView>
#include <QCborMap>
#include <QString>

#include "cbor.h"

namespace qrn::wire {

inline constexpr qint64 kMaxFrameSize = 64 * 1024 * 1024;
inline constexpr int kFrameHeaderSize = 4;

// The frame of a map (header included). The caller checks the size against kMaxFrameSize when
// the map can be large.
QByteArray encodeFrame(const QCborMap& map);

// A frame around a body already encoded (header added).
QByteArray frameOf(const QByteArray& body);
// Writes the header of a frame whose body follows the kFrameHeaderSize bytes kept for it.
void setFrameHeader(QByteArray* frame);

// The map of a frame's body (the N bytes after the header); false with *error when it breaks the rules.
// With field, that top-level field is read by field->read instead (see parseCbor).
bool decodeFrameBody(QByteArrayView body, QCborMap* out, QString* error, const FieldReader* field = nullptr);

// Cuts a byte stream into frames. Feed it what the socket delivers, then take frames with next()
// until it returns false. After a framing error it stays failed and ignores further bytes.
class FrameReader {
  public:
    void feed(const QByteArray& bytes);
    // The next complete frame; false when more bytes are needed or the stream is broken (hasError()).
    bool next(QCborMap* frame);
    // The body of the next complete frame, not yet decoded; false as next().
    bool nextBody(QByteArray* body);
    bool hasError() const { return !error_.isEmpty(); }
    const QString& error() const { return error_; }
    // Bytes held that do not yet make a complete frame.
    qsizetype pending() const { return buffer_.size() - pos_; }
    // The largest frame body accepted (at most kMaxFrameSize); a larger one breaks the stream.
    void setMaxSize(qint64 n) { max_ = qMin(n, kMaxFrameSize); }

  private:
    bool fail(const QString& error);

    QByteArray buffer_;
    qsizetype pos_ = 0;
    QString error_;
    qint64 max_ = kMaxFrameSize;
};

}  // namespace qrn::wire
