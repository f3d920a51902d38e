#pragma once
// The one grid widget of the client. It shows a table model whose horizontal header gives each
// column's field name under kFieldNameRole, and keeps its columns by field: their order, titles
// (with "|" levels), widths, visibility, number formats, footer sums and counts, title colours and
// the column-rights denials. Columns may be declared (then only those show, in their order) or
// taken from the model. It also freezes leading columns, colours rows by a rule, and signals title
// clicks (sort) and Ctrl-clicks (the rights editor hook).
#include <QPixmap>
#include <QTableView>
#include <QVector>
#include <functional>

#include "gridcolumn.h"

namespace qrn::grid {

class GridHeader;
class GridFooter;

struct RowStyle {
    QColor font;
    QColor background;
};

class QrnGrid : public QTableView {
    Q_OBJECT
  public:
    explicit QrnGrid(QWidget* parent = nullptr);
    ~QrnGrid() override;

    void setModel(QAbstractItemModel* model) override;
    using QTableView::edit;

    // --- columns, in their visual order
    // Declares a column (appended); once one is declared, fields of the model without a column
    // are not shown. clearColumns goes back to the columns of the model.
    GridColumn& addColumn(const QString& field, const QString& title = {});
    void clearColumns();
    int columnCountByField() const { return int(columns_.size()); }
    // The attributes of the column showing field; nullptr when there is none.
    GridColumn* column(const QString& field);
    const GridColumn* column(const QString& field) const;
    // Field of column n (visual order), empty when n is out of range.
    QString fieldAt(int n) const;
    QStringList fieldOrder() const;
    // Makes the column of field the n-th; false when there is no such column or n is out of range.
    bool moveFieldTo(const QString& field, int n);
    bool setTitle(const QString& field, const QString& title);
    bool setColumnVisible(const QString& field, bool visible);
    bool columnVisible(const QString& field) const;
    // A form's width for the column: the least it shows; the column is as wide as its title and
    // the cells of the rows read need (the first 100 rows, text cells at most 300 pixels).
    bool setFieldWidth(const QString& field, int width);
    // The operator's width (a saved layout): shown exactly, until the form sets one again.
    bool chooseFieldWidth(const QString& field, int width);
    // The width shown (the default section size when none was set); -1 for no such column.
    int fieldWidth(const QString& field) const;
    bool setDisplayFormat(const QString& field, const QString& format);

    // --- footer
    void setFooterVisible(bool on);
    bool footerVisible() const { return footerOn_; }
    // Adds the column to the footer's sum list (or changes its kind).
    bool setFooter(const QString& field, FooterKind kind, const QString& format = {});
    // Fields of the sum list in the order they were added.
    const QStringList& footerFields() const { return footerList_; }
    // Sum (double) or count (integer) of the column over every row; null for none.
    QVariant footerValue(const QString& field) const;
    QString footerText(const QString& field) const;
    // A fixed footer text for a column without sum or count ("合计").
    bool setFooterLabel(const QString& field, const QString& text);
    // The colour of a column's footer text; an invalid colour restores the footer's own.
    bool setFooterColor(const QString& field, const QColor& color);
    QColor footerColor(const QString& field) const;

    // --- titles and rights
    QColor fixedColor() const;
    bool setTitleColor(const QString& field, const QColor& c);
    QColor titleColor(const QString& field) const;  // fixedColor() when none was set
    bool hasFixedTitleColor(const QString& field) const;
    // A denied column stays hidden whatever its visibility.
    bool setColumnDenied(const QString& field, bool denied);

    // --- frozen columns and row colours
    void setFrozenColumns(int n);
    int frozenColumns() const { return frozen_; }
    using RowStyler = std::function<RowStyle(int row)>;
    void setRowStyler(RowStyler s);
    RowStyle rowStyle(int row) const;
    // A picture that covers a cell in place of its text (a status mark); a null pixmap leaves
    // the cell as it is.
    using CellPicture = std::function<QPixmap(int row, const QString& field)>;
    void setCellPicture(CellPicture p);
    QPixmap cellPicture(int row, const QString& field) const;

    // --- cells
    void setReadOnly(bool on);
    // The text a cell shows (number formats applied).
    QString cellText(int row, const QString& field) const;
    // The model section of a field, -1 when the model has none.
    int sectionOf(const QString& field) const;
    GridHeader* gridHeader() const { return header_; }

  signals:
    void titleClicked(const QString& field);
    // A title clicked with Ctrl held: the rights editor's key, nothing else happens.
    void titleCtrlClicked(const QString& field);

  protected:
    // Enter in an open cell editor commits the value, closes the editor and then reaches the
    // grid as an Enter of its own, so the form's Enter rule runs on the stored value (the item
    // view would let the key pass on to the form while the value is still uncommitted).
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void updateGeometries() override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

  private:
    int indexOfField(const QString& field) const;
    // What the title and the cells of the column need, in pixels; its width as shown.
    int fitOf(const GridColumn& c, int section) const;
    int shownWidth(const GridColumn& c) const;
    QString textOf(int row, int section, const GridColumn* c) const;
    void syncFromModel();
    void applyColumns();
    void takeOrderFromHeader();
    void invalidateFooter();
    void placeFooter();
    void syncFrozen();
    void placeFrozen();
    QString fieldOfSection(int logical) const;
    const GridColumn* columnOfSection(int logical) const;

    CellPicture picture_;
    QVector<GridColumn> columns_;
    bool declared_ = false;
    bool applying_ = false;
    bool inGeometry_ = false;
    GridHeader* header_;
    GridFooter* footer_;
    bool footerOn_ = false;
    QStringList footerList_;
    mutable QHash<QString, QVariant> footerCache_;
    mutable bool footerValid_ = false;
    int frozen_ = 0;
    QTableView* frozenView_ = nullptr;
    RowStyler styler_;
};

}  // namespace qrn::grid
