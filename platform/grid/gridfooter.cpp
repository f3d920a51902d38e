/*
 * Paints one line of footer cells whose edges are read from the grid's header at each paint, so
 * the cells line up with the titles. Text and colour come from the two callbacks and nothing is
 * cached here, so whoever scrolls, resizes or moves the header's sections must also ask for a
 * repaint.
 */
#include "gridfooter.h"

#include <QPainter>

namespace qrn::grid {

GridFooter::GridFooter(QHeaderView* header, std::function<QString(int logical)> text,
                       std::function<QColor(int logical)> color, QWidget* parent)
    : QWidget(parent), header_(header), text_(std::move(text)), color_(std::move(color)) {
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
}

QSize GridFooter::sizeHint() const { return {0, fontMetrics().height() + 6}; }

void GridFooter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(0, 0, width(), 0);
    for (int v = 0; v < header_->count(); ++v) {
        const int s = header_->logicalIndex(v);
        if (header_->isSectionHidden(s)) continue;
        const QRect cell(header_->sectionViewportPosition(s), 0, header_->sectionSize(s), height());
        // Sections scrolled out on either side are skipped before their text callback runs.
        if (cell.right() < 0 || cell.left() > width()) continue;
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(cell.right(), 0, cell.right(), height());
        const QString t = text_(s);
        if (t.isEmpty()) continue;
        const QColor c = color_ ? color_(s) : QColor();
        p.setPen(c.isValid() ? c : palette().color(QPalette::ButtonText));
        p.drawText(cell.adjusted(3, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, t);
    }
}

}  // namespace qrn::grid
