#pragma once
// The title row of the grid: titles with "|" levels (a group title spans the neighbouring columns
// that share it), each title cell in its column's title colour.
#include <QHeaderView>
#include <functional>

#include "gridcolumn.h"

namespace qrn::grid {

class GridHeader : public QHeaderView {
    Q_OBJECT
  public:
    // column: the attributes of the field of a logical section (nullptr for none).
    using ColumnOf = std::function<const GridColumn*(int logical)>;
    GridHeader(ColumnOf columnOf, QWidget* parent = nullptr);

    // Number of title levels shown (at least 1).
    int levels() const;
    QSize sizeHint() const override;
    // The title texts of a section: levels from the top.
    QStringList titleParts(int logical) const;

  protected:
    void paintSection(QPainter* painter, const QRect& rect, int logical) const override;

  private:
    void paintCell(QPainter* p, const QRect& cell, const QRect& clip, const QString& text,
                   const QColor& color) const;
    QColor colorOf(int logical) const;
    ColumnOf columnOf_;
};

}  // namespace qrn::grid
