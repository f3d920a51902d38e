#pragma once
// Whether a grid shows a cell's text and a column's title whole: the room the style leaves for
// the text in the cell (or header section), against the width of the text as the grid draws it.
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionViewItem>

#include "qrngrid.h"

namespace qrn::test {

inline bool cellTextWhole(const grid::QrnGrid& g, int row, const QString& field) {
    QStyleOptionViewItem opt;
    opt.initFrom(g.viewport());
    opt.rect = g.visualRect(g.model()->index(row, g.sectionOf(field)));
    opt.text = g.cellText(row, field);
    opt.features |= QStyleOptionViewItem::HasDisplay;
    opt.font = g.font();
    opt.fontMetrics = g.fontMetrics();
    const int margin = g.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &g) + 1;
    const QRect text = g.style()->subElementRect(QStyle::SE_ItemViewItemText, &opt, &g);
    return !opt.rect.isEmpty() && g.fontMetrics().horizontalAdvance(opt.text) <= text.width() - 2 * margin;
}

inline bool titleWhole(const grid::QrnGrid& g, const QString& field) {
    const QString leaf = g.column(field)->title.section(QLatin1Char('|'), -1);
    const QHeaderView* h = g.horizontalHeader();
    const int margin = 2 * g.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    return h->fontMetrics().horizontalAdvance(leaf) + margin <= g.fieldWidth(field);
}

}  // namespace qrn::test
