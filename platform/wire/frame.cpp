#include "frame.h"

#include <QtEndian>

#include "cbor.h"

namespace qrn::wire {

QByteArray encodeFrame(const QCborMap& map) {
    const QByteArray body = writeCbor(map);
    QByteArray frame(kFrameHeaderSize, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(body.size()), frame.data());
    return frame + body;
}

bool decodeFrameBody(const QByteArray& body, QCborMap* out, QString* error) {
    QCborValue item;
    QString e;
    if (!parseCbor(body, &item, &e)) {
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

bool FrameReader::next(QCborMap* frame) {
    if (hasError() || pending() < kFrameHeaderSize) return false;
    const quint32 n = qFromBigEndian<quint32>(buffer_.constData() + pos_);
    if (n == 0) return fail(QStringLiteral("frame of length 0"));
    if (n > kMaxFrameSize) return fail(QStringLiteral("frame of %1 bytes is larger than 64 MiB").arg(n));
    if (pending() < kFrameHeaderSize + qsizetype(n)) return false;
    const QByteArray body = buffer_.mid(pos_ + kFrameHeaderSize, n);
    pos_ += kFrameHeaderSize + n;
    QString e;
    return decodeFrameBody(body, frame, &e) || fail(e);
}

bool FrameReader::fail(const QString& error) {
    error_ = error;
    buffer_.clear();
    pos_ = 0;
    return false;
}

}  // namespace qrn::wire
