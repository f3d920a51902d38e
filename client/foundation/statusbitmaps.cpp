/*
 * Draws the round status marks in code, without image files, and maps a call's trimmed status word
 * to a mark and a tooltip.
 */
#include "statusbitmaps.h"

#include <QPainter>

namespace qrn::client {

namespace {

QPixmap mark(const QColor& fill, const QColor& edge) {
    QPixmap p(16, 16);
    // A new pixmap's content is undefined, so it is cleared before drawing.
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(edge, 1.5));
    g.setBrush(fill);
    // The 1.5 wide pen reaches 0.75 beyond the circle, from 1.75 to 14.25, so nothing is cut off
    // at 16.
    g.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    return p;
}

}  // namespace

StatusBitmaps makeStatusBitmaps() {
    // The order follows the struct's fields: image0, image1, image2, image4.
    return {mark(QColor(0x2e, 0xa0, 0x43), QColor(0x1b, 0x6b, 0x2b)),
            mark(QColor(0xc8, 0xc8, 0xc8), QColor(0x80, 0x80, 0x80)),
            mark(QColor(0xe0, 0x4a, 0x3a), QColor(0x9c, 0x2a, 0x1e)),
            mark(Qt::transparent, QColor(0x3a, 0x6e, 0xc8))};
}

QPixmap callStatusPicture(const StatusBitmaps& b, const QString& status) {
    const QString s = status.trimmed();
    if (s == QStringLiteral("送出")) return b.image0;
    if (s == QStringLiteral("无人")) return b.image2;
    return b.image4;
}

QString callStatusTip(const QString& status) {
    const QString s = status.trimmed();
    return s.isEmpty() ? QStringLiteral("未标记") : s;
}

}  // namespace qrn::client
