/*
 * Hides the amounts of important customers in a grid from users without an admin code.
 * maskvipamounts wraps the delegate the grid already has in a VipMask, which passes painting,
 * sizing and editing on to it and covers the masked cells. The data set keeps the real amounts;
 * just their display and cell editing change. A delegate set on the grid after the call replaces
 * the mask, so the grid's own must be in place before.
 */
#include "vipmask.h"

#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>

#include "clientdataset.h"
#include "datasetmodel.h"
#include "definevar.h"
#include "qrngrid.h"

namespace qrn::client {

namespace {

// Paints as the grid's own delegate, then covers masked cells.
class VipMask : public QStyledItemDelegate {
  public:
    VipMask(QAbstractItemDelegate* inner, ClientDataSet& ds, grid::QrnGrid* grid)
        : QStyledItemDelegate(grid), inner_(inner), ds_(&ds), grid_(grid) {}

    void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override {
        inner_->paint(p, opt, index);
        if (!masked(index)) return;
        p->save();
        // The cover takes the row's own background, so a masked cell matches its neighbours; the
        // painter state is saved because the pen may change.
        const grid::RowStyle st = grid_ ? grid_->rowStyle(index.row()) : grid::RowStyle{};
        p->fillRect(opt.rect, st.background.isValid() ? QBrush(st.background) : opt.palette.base());
        if (st.font.isValid()) p->setPen(st.font);
        p->drawText(opt.rect, Qt::AlignCenter, QStringLiteral("*"));
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& opt, const QModelIndex& index) const override {
        return inner_->sizeHint(opt, index);
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& opt,
                          const QModelIndex& index) const override {
        // Without an editor the view cannot open the cell, which would otherwise show the amount.
        return masked(index) ? nullptr : inner_->createEditor(parent, opt, index);
    }
    void setEditorData(QWidget* e, const QModelIndex& index) const override {
        inner_->setEditorData(e, index);
    }
    void setModelData(QWidget* e, QAbstractItemModel* m, const QModelIndex& index) const override {
        inner_->setModelData(e, m, index);
    }

  private:
    bool masked(const QModelIndex& index) const {
        if (!ds_ || !ds_->active()) return false;
        // The column is recognised by its field name, not its position, so reordered columns stay
        // masked.
        const QString field =
            index.model()->headerData(index.column(), Qt::Horizontal, kFieldNameRole).toString();
        if (field.compare(QLatin1String("JE"), Qt::CaseInsensitive) != 0 &&
            field.compare(QLatin1String("SS"), Qt::CaseInsensitive) != 0)
            return false;
        // The model's row number is used as the data set's row, so the two must run in the same
        // order.
        return ds_->value(index.row(), QStringLiteral("VIPBZ")).toString().trimmed() ==
               QStringLiteral("重要客户");
    }
    // Not owned: setItemDelegate does not delete the previous delegate, and it has to outlive this
    // one.
    QAbstractItemDelegate* inner_;
    QPointer<ClientDataSet> ds_;
    QPointer<grid::QrnGrid> grid_;
};

}  // namespace

void maskvipamounts(grid::QrnGrid& grid, ClientDataSet& ds) {
    // Decided once, for the user known at the time of the call.
    if (isAdminCode(pstr_user.DM)) return;
    grid.setItemDelegate(new VipMask(grid.itemDelegate(), ds, &grid));
}

}  // namespace qrn::client
