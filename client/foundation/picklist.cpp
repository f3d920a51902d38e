/*
 * Wraps a grid's item delegate in one that changes only how chosen fields are edited. Painting,
 * sizes and the remaining editors pass through to the wrapped delegate. Fields are recognised by
 * the name the model gives in its column header, without regard to case, so moving columns does
 * not matter.
 */
#include "picklist.h"

#include <QComboBox>
#include <QPointer>
#include <QStyledItemDelegate>

#include "datasetmodel.h"
#include "qrngrid.h"

namespace qrn::client {

namespace {

// Paints and edits as the grid's own delegate, but edits the pick-list fields in a combo box and
// gives the read-only fields no editor.
class PickLists : public QStyledItemDelegate {
  public:
    // inner is neither owned nor reparented; it stays with whoever made it.
    PickLists(QAbstractItemDelegate* inner, QHash<QString, QStringList> lists, QStringList readOnly,
              QObject* parent)
        : QStyledItemDelegate(parent), inner_(inner), lists_(std::move(lists)), readOnly_(std::move(readOnly)) {}

    QAbstractItemDelegate* inner() const { return inner_; }

    void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override {
        inner_->paint(p, opt, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& opt, const QModelIndex& index) const override {
        return inner_->sizeHint(opt, index);
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& opt,
                          const QModelIndex& index) const override {
        // Tested before the lists, so a field named in both gets no editor.
        if (readOnly_.contains(fieldOf(index), Qt::CaseInsensitive)) return nullptr;
        const QStringList* items = listOf(index);
        if (!items) return inner_->createEditor(parent, opt, index);
        auto* c = new QComboBox(parent);
        c->setEditable(true);
        c->addItems(*items);
        return c;
    }
    void setEditorData(QWidget* e, const QModelIndex& index) const override {
        // Both tests are needed: the wrapped delegate may use a combo box of its own for a field
        // without a list, and that one must go back to it.
        if (auto* c = qobject_cast<QComboBox*>(e); c && listOf(index)) {
            // The box is editable, so a stored value that is not among the items is still shown.
            c->setCurrentText(index.data(Qt::EditRole).toString());
            return;
        }
        inner_->setEditorData(e, index);
    }
    void setModelData(QWidget* e, QAbstractItemModel* m, const QModelIndex& index) const override {
        if (auto* c = qobject_cast<QComboBox*>(e); c && listOf(index)) {
            m->setData(index, c->currentText(), Qt::EditRole);
            return;
        }
        inner_->setModelData(e, m, index);
    }

  private:
    static QString fieldOf(const QModelIndex& index) {
        return index.model()->headerData(index.column(), Qt::Horizontal, kFieldNameRole).toString();
    }
    const QStringList* listOf(const QModelIndex& index) const {
        const QString field = fieldOf(index);
        // A linear search, because the hash's own lookup would be case-sensitive.
        for (auto it = lists_.begin(); it != lists_.end(); ++it)
            if (it.key().compare(field, Qt::CaseInsensitive) == 0) return &it.value();
        return nullptr;
    }
    QPointer<QAbstractItemDelegate> inner_;
    QHash<QString, QStringList> lists_;
    QStringList readOnly_;
};

}  // namespace

void setgridpicklists(grid::QrnGrid& grid, const QHash<QString, QStringList>& lists,
                      const QStringList& readOnlyFields) {
    QAbstractItemDelegate* inner = grid.itemDelegate();
    // Takes the delegate out of an earlier wrapper, so repeated calls do not nest and old lists
    // stop applying. PickLists has no Q_OBJECT, hence dynamic_cast.
    if (auto* old = dynamic_cast<PickLists*>(inner)) inner = old->inner();
    grid.setItemDelegate(new PickLists(inner, lists, readOnlyFields, &grid));
}

}  // namespace qrn::client
