/*
 * Builds frames for sending and cuts received bytes back into them. Writing keeps room for the
 * header first and fills it in once the body's length is known. Reading goes from feed() into one
 * buffer, from which nextBody() takes a body by its length and next() also decodes it; fail() ends
 * the stream for good.
 */
#include "frame.h"

#include <QtEndian>

#include "cbor.h"

namespace qrn::wire {

QByteArray frameOf(const QByteArray& body) {
    QByteArray frame(kFrameHeaderSize, Qt::Uninitialized);
    frame += body;
    setFrameHeader(&frame);
    return frame;
}

void setFrameHeader(QByteArray* frame) {
    // The size counts the header too: a frame of 10 bytes stores a length of 6.
    qToBigEndian<quint32>(quint32(frame->size() - kFrameHeaderSize), frame->data());
}

QByteArray encodeFrame(const QCborMap& map) { return frameOf(writeCbor(map)); }

bool decodeFrameBody(QByteArrayView body, QCborMap* out, QString* error, const FieldReader* field) {
    QCborValue item;
    QString e;
    if (!parseCbor(body, &item, &e, field)) {
        *error = QStringLiteral("frame is not valid CBOR: %1").arg(e);
        return false;
    }
    if (!item.isMap()) {
        *error = QStringLiteral("frame is not a map");
        return false;
    }
    const QCborMap map = item.toMap();
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (!it.key().isString()) {
            *error = QStringLiteral("frame has a key that is not a text");
            return false;
        }
    }
    *out = map;
    return true;
}

void FrameReader::feed(const QByteArray& bytes) {
    if (hasError()) return;
    // Drop consumed bytes once they are the larger part, so that long streams stay linear.
    if (pos_ > 0 && pos_ >= buffer_.size() / 2) {
        buffer_.remove(0, pos_);
        pos_ = 0;
    }
    buffer_.append(bytes);
}

bool FrameReader::nextBody(QByteArray* body) {
    if (hasError() || pending() < kFrameHeaderSize) return false;
    const quint32 n = qFromBigEndian<quint32>(buffer_.constData() + pos_);
    if (n == 0) return fail(QStringLiteral("frame of length 0"));
    // Judged from the header alone, so an oversized body is refused before it is waited for.
    if (n > max_)
        return fail(max_ == kMaxFrameSize
                        ? QStringLiteral("frame of %1 bytes is larger than 64 MiB").arg(n)
                        : QStringLiteral("frame of %1 bytes is larger than %2 bytes allowed before login")
                              .arg(n)
                              .arg(max_));
    // Nothing is consumed yet, so the next call reads the same header again.
    if (pending() < kFrameHeaderSize + qsizetype(n)) return false;
    *body = buffer_.mid(pos_ + kFrameHeaderSize, n);
    pos_ += kFrameHeaderSize + n;
    return true;
}

bool FrameReader::next(QCborMap* frame) {
    QByteArray body;
    if (!nextBody(&body)) return false;
    QString e;
    // The body is already consumed here; one that does not decode breaks the stream just like a
    // bad length.
    return decodeFrameBody(body, frame, &e) || fail(e);
}

bool FrameReader::fail(const QString& error) {
    // hasError() tests this text, so it must not be empty.
    error_ = error;
    buffer_.clear();
    pos_ = 0;
    return false;
}

}  // namespace qrn::wire
