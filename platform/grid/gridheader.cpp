/*
 * Paints column titles as stacked levels split at "|". titleParts gives the texts, levels the
 * depth among the visible sections, and sizeHint the height for that depth. The base class asks
 * for one section at a time, so paintSection works out the whole span of each group and paints
 * only its own slice of it through paintCell.
 */
#include "gridheader.h"

#include <QPainter>
#include <QStyleOptionHeader>

namespace qrn::grid {

GridHeader::GridHeader(ColumnOf columnOf, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), columnOf_(std::move(columnOf)) {
    // A header made outside QTableView is not clickable by default; without this no sectionClicked
    // would come.
    setSectionsClickable(true);
    setSectionsMovable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
}

QStringList GridHeader::titleParts(int logical) const {
    const GridColumn* c = columnOf_(logical);
    QString t = c && !c->title.isEmpty() ? c->title
                : model()                ? model()->headerData(logical, orientation()).toString()
                                         : QString();
    // split gives one part even for an empty text, so paintSection can take parts.last().
    return t.split(QLatin1Char('|'));
}

int GridHeader::levels() const {
    int n = 1;
    if (!model()) return n;
    for (int s = 0; s < count(); ++s)
        if (!isSectionHidden(s)) n = std::max(n, int(titleParts(s).size()));
    return n;
}

QSize GridHeader::sizeHint() const {
    QSize s = QHeaderView::sizeHint();
    const int line = fontMetrics().height() + 6;
    // Two pixels are saved per extra level: a 25 pixel line with 2 levels gives 50 - 2 = 48.
    s.setHeight(std::max(s.height(), line) * levels() - (levels() > 1 ? 2 * (levels() - 1) : 0));
    return s;
}

QColor GridHeader::colorOf(int logical) const {
    const GridColumn* c = columnOf_(logical);
    return c ? c->titleColor : QColor();
}

void GridHeader::paintCell(QPainter* p, const QRect& cell, const QRect& clip, const QString& text,
                           const QColor& color) const {
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = cell;
    opt.text = text;
    opt.textAlignment = Qt::AlignCenter;
    opt.position = QStyleOptionHeader::Middle;
    opt.section = 0;
    p->save();
    p->setClipRect(clip);
    if (color.isValid()) {
        opt.palette.setColor(QPalette::Button, color);
        opt.palette.setColor(QPalette::Window, color);
        style()->drawControl(QStyle::CE_HeaderSection, &opt, p, this);
        // The fill stays one pixel inside so the style's border shows, and the label is drawn
        // after it or the fill would cover the text.
        p->fillRect(cell.adjusted(1, 1, -1, -1), color);
        style()->drawControl(QStyle::CE_HeaderLabel, &opt, p, this);
    } else {
        style()->drawControl(QStyle::CE_Header, &opt, p, this);
    }
    p->restore();
}

void GridHeader::paintSection(QPainter* painter, const QRect& rect, int logical) const {
    const QStringList parts = titleParts(logical);
    const int depth = levels();
    const int rowH = rect.height() / depth;
    const int visual = visualIndex(logical);
    int top = rect.top();
    // Group levels: the cell spans the visible neighbours with the same titles above and at this level.
    for (int level = 0; level + 1 < parts.size(); ++level) {
        const QStringList key = parts.mid(0, level + 1);
        int left = sectionViewportPosition(logical), right = left + sectionSize(logical);
        for (int v = visual - 1; v >= 0; --v) {
            const int s = logicalIndex(v);
            if (isSectionHidden(s)) continue;
            // A neighbour joins only with equal titles from the top down to this level and a
            // further level below: a plain "A" does not join the group of "A|X".
            if (titleParts(s).mid(0, level + 1) != key || titleParts(s).size() <= level + 1) break;
            left = sectionViewportPosition(s);
        }
        for (int v = visual + 1; v < count(); ++v) {
            const int s = logicalIndex(v);
            if (isSectionHidden(s)) continue;
            if (titleParts(s).mid(0, level + 1) != key || titleParts(s).size() <= level + 1) break;
            right = sectionViewportPosition(s) + sectionSize(s);
        }
        const QRect cell(left, top, right - left, rowH);
        paintCell(painter, cell, QRect(rect.left(), top, rect.width(), rowH), parts[level], QColor());
        top += rowH;
    }
    // The last title takes the height left: 49 pixels in 2 levels give 24 and 25, and a title
    // without group fills all 49.
    const QRect leaf(rect.left(), top, rect.width(), rect.bottom() - top + 1);
    paintCell(painter, leaf, leaf, parts.last(), colorOf(logical));
}

}  // namespace qrn::grid
