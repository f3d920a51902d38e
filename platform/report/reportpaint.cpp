// Painting of laid-out pages: each placed band (or slice of one) with its texts, frames and lines.
#include <algorithm>

#include "reportlayout.h"
#include "reporttext.h"

namespace qrn::report {

void ReportLayout::paintPage(QPainter& painter, int index) const {
    if (index < 0 || index >= pages_.size()) return;
    const double sx = pxPerMmX(device_);
    const double sy = pxPerMmY(device_);
    const double left = tmpl_->page.margins.left();
    for (const Placed& p : pages_[index]) {
        painter.save();
        painter.setClipRect(QRectF(0, p.y * sy, tmpl_->page.size.width() * sx, (p.to - p.from) * sy));
        painter.translate(left * sx, (p.y - p.from) * sy);
        for (int i = 0; i < p.band->objects.size(); ++i) {
            const ReportObject& o = p.band->objects[i];
            QPen pen(Qt::black);
            pen.setWidthF(std::max(1.0, o.lineWidth * sx));
            painter.setPen(pen);
            const QRectF r(o.rect.x() * sx, o.rect.y() * sy, o.rect.width() * sx, o.rect.height() * sy);
            if (o.kind == ReportObject::Kind::Line) {
                painter.drawLine(r.topLeft(), r.bottomRight());
                continue;
            }
            QTextLayout tl;
            const double textHeight = layoutText(&tl, o, p.texts.value(i), device_);
            QRectF box = r;
            if (o.stretch) box.setHeight(std::max(r.height(), textHeight));
            // Only what lies in this slice of the band is drawn.
            const double sliceTop = p.from * sy;
            const double sliceBottom = p.to * sy;
            if (box.bottom() <= sliceTop || box.top() >= sliceBottom) continue;
            if (o.frames & FrameLeft) painter.drawLine(box.topLeft(), box.bottomLeft());
            if (o.frames & FrameTop) painter.drawLine(box.topLeft(), box.topRight());
            if (o.frames & FrameRight) painter.drawLine(box.topRight(), box.bottomRight());
            if (o.frames & FrameBottom) painter.drawLine(box.bottomLeft(), box.bottomRight());
            double dy = 0;
            if (o.align & Qt::AlignVCenter) dy = (box.height() - textHeight) / 2;
            if (o.align & Qt::AlignBottom) dy = box.height() - textHeight;
            const QPointF origin(box.x() + kTextPadding * sx, box.y() + std::max(0.0, dy));
            // Lines are drawn whole or not at all: a line cut off by its box or by the slice
            // would still be in the printed file as text. The first line of a box too low for
            // it is drawn clipped.
            const double top = std::max(sliceTop, box.top());
            const double bottom = std::min(sliceBottom, box.bottom());
            painter.save();
            painter.setClipRect(box, Qt::IntersectClip);
            painter.setPen(Qt::black);
            for (int l = 0; l < tl.lineCount(); ++l) {
                const QTextLine line = tl.lineAt(l);
                const double lineTop = origin.y() + line.y();
                const double lineBottom = lineTop + line.height();
                const bool inside = lineTop >= top - 0.5 && lineBottom <= bottom + 0.5;
                const bool firstOfLowBox = l == 0 && !o.stretch && box.top() >= sliceTop - 0.5;
                if (inside || firstOfLowBox) line.draw(&painter, origin);
            }
            painter.restore();
        }
        painter.restore();
    }
}

}  // namespace qrn::report
