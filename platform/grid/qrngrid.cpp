/*
 * Shows a model as a table whose columns are kept by field name in columns_, apart from the
 * model's own sections. Model signals and setters lead to syncFromModel or applyColumns, which
 * push order, visibility and widths to the header; the header's resize and move signals write the
 * operator's changes back, and applying_ keeps the two directions apart. Cell texts and footer
 * values are worked out from the same columns when they are painted. updateGeometries puts the
 * footer into the bottom margin, and syncFrozen mirrors the header into a second view laid over
 * the left edge.
 */
#include "qrngrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QDateTimeEdit>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>

#include "gridfooter.h"
#include "gridheader.h"
#include "numberformat.h"
#include "numtext.h"
#include "qrndates.h"
#include "valuetypes.h"

namespace qrn::grid {

namespace {

bool isNumber(const QVariant& v) { return isNumberValue(v); }

// Draws the cells of both the main and the frozen view, so it finds a cell's field through the
// model's header and not through a view's column order.
class GridDelegate : public QStyledItemDelegate {
  public:
    explicit GridDelegate(QrnGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    // Date editors show the desk's one date form, as the cells do.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* d = qobject_cast<QDateTimeEdit*>(w))
            d->setDisplayFormat(index.data(Qt::EditRole).typeId() == QMetaType::QDateTime
                                    ? kShownDateFormat + QLatin1Char(' ') + kShownTimeFormat
                                    : kShownDateFormat);
        return w;
    }

  protected:
    // The base call fills the option from the model and the rest overrides it, so it must come
    // first. Alignment is judged by the edit value, since the shown text of a number may carry
    // literals. RowStyle's font is a text colour, and an invalid colour leaves the default in
    // place.
    void initStyleOption(QStyleOptionViewItem* opt, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(opt, index);
        const QString field =
            index.model()->headerData(index.column(), Qt::Horizontal, kFieldNameRole).toString();
        opt->text = grid_->cellText(index.row(), field);
        if (isNumber(index.data(Qt::EditRole))) opt->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
        const RowStyle s = grid_->rowStyle(index.row());
        if (s.background.isValid()) opt->backgroundBrush = s.background;
        if (s.font.isValid()) opt->palette.setColor(QPalette::Text, s.font);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QString field =
            index.model()->headerData(index.column(), Qt::Horizontal, kFieldNameRole).toString();
        const QPixmap picture = grid_->cellPicture(index.row(), field);
        if (picture.isNull()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // With the text cleared the style still draws background and selection, and the picture
        // goes on top of them.
        opt.text.clear();
        QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        // The picture keeps its proportions, centred in the cell.
        const QSize fit = picture.size().scaled(option.rect.size(), Qt::KeepAspectRatio);
        // A 200x100 picture in an 80x20 cell is drawn 40x20; one smaller than the cell is enlarged
        // in the same way.
        QRect at(QPoint(), fit);
        at.moveCenter(option.rect.center());
        painter->drawPixmap(at, picture);
    }

  private:
    QrnGrid* grid_;
};

}  // namespace

QrnGrid::QrnGrid(QWidget* parent) : QTableView(parent) {
    // The header and the footer ask back through these functions at each paint, so a changed
    // attribute needs only a repaint, not a copy passed on to them.
    header_ = new GridHeader([this](int s) { return columnOfSection(s); }, this);
    setHorizontalHeader(header_);
    footer_ = new GridFooter(
        header_, [this](int s) { return footerText(fieldOfSection(s)); },
        [this](int s) { return footerColor(fieldOfSection(s)); }, this);
    footer_->hide();
    setItemDelegate(new GridDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // Clicks on the frozen view's titles arrive here too, because syncFrozen emits them again as
    // this header's signal.
    connect(header_, &QHeaderView::sectionClicked, this, [this](int s) {
        const QString f = fieldOfSection(s);
        if (QApplication::keyboardModifiers() & Qt::ControlModifier)
            emit titleCtrlClicked(f);
        else
            emit titleClicked(f);
    });
    // A resize that comes while applying_ is off counts as the operator's, and chosen then keeps
    // shownWidth from widening it. Hiding a section also reports a resize, to 0, which would be
    // stored as a chosen width if applyColumns did not set the flag.
    connect(header_, &QHeaderView::sectionResized, this, [this](int s, int, int size) {
        if (!applying_)
            if (const int i = indexOfField(fieldOfSection(s)); i >= 0) {
                columns_[i].width = size;
                columns_[i].chosen = true;
            }
        footer_->update();
        syncFrozen();
    });
    connect(header_, &QHeaderView::sectionMoved, this, [this] {
        if (!applying_) takeOrderFromHeader();
        footer_->update();
        syncFrozen();
    });
    // The footer lies outside the viewport, so scrolling the table does not move it; it is
    // repainted at the new offset.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, footer_, [this] { footer_->update(); });
}

QrnGrid::~QrnGrid() = default;

bool QrnGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (!QTableView::edit(index, trigger, event)) return false;
    // The editor the delegate just made: watched after the delegate's own filter, so ours sees
    // its keys first.
    static const char kWatched[] = "qrnEnterWatched";
    // Open editors are direct children of the viewport; the property keeps one from being hooked
    // twice.
    for (QWidget* w : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!w->property(kWatched).toBool()) {
            w->setProperty(kWatched, true);
            w->installEventFilter(this);
        }
    return true;
}

// Enter in a cell editor stores the value, closes the editor and then reaches the grid as a key
// press of its own, so whoever handles Enter on the grid sees it whether or not a cell was being
// edited. With Shift, Ctrl or Alt the key goes the usual way.
bool QrnGrid::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress && o->parent() == viewport() && o->isWidgetType()) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        // The keypad's Enter carries KeypadModifier, so that one is masked out before the test for
        // no modifiers.
        if (enter && (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && state() == EditingState) {
            auto* editor = static_cast<QWidget*>(o);
            // Committing has to come first: once the editor is closed its contents are gone.
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
            setFocus();
            QKeyEvent again(QEvent::KeyPress, k->key(), k->modifiers(), k->text());
            QCoreApplication::sendEvent(this, &again);
            // The original event ends here; passed on, it would reach the delegate for an editor
            // already closed.
            return true;
        }
    }
    return QTableView::eventFilter(o, e);
}

void QrnGrid::setModel(QAbstractItemModel* m) {
    if (model()) disconnect(model(), nullptr, this, nullptr);
    QTableView::setModel(m);
    if (m) {
        // Changes of structure rebuild the columns and measure them again. Changes of rows or data
        // only drop the footer values, so the fitted widths stay as the last resync measured them.
        const auto resync = [this] { syncFromModel(); };
        const auto data = [this] { invalidateFooter(); };
        connect(m, &QAbstractItemModel::modelReset, this, resync);
        connect(m, &QAbstractItemModel::layoutChanged, this, resync);
        connect(m, &QAbstractItemModel::columnsInserted, this, resync);
        connect(m, &QAbstractItemModel::columnsRemoved, this, resync);
        connect(m, &QAbstractItemModel::headerDataChanged, this, resync);
        connect(m, &QAbstractItemModel::rowsInserted, this, data);
        connect(m, &QAbstractItemModel::rowsRemoved, this, data);
        connect(m, &QAbstractItemModel::dataChanged, this, data);
    }
    if (frozenView_) {
        frozenView_->setModel(m);
        // The base setModel gives each view a selection model of its own, so the shared one must
        // be handed over again, after the frozen view has its model.
        frozenView_->setSelectionModel(selectionModel());
    }
    syncFromModel();
}

// --- columns

int QrnGrid::indexOfField(const QString& field) const {
    // An empty name stands for a section without a field, so it matches no column. Other names are
    // compared without regard to case.
    if (field.isEmpty()) return -1;
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].field.compare(field, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QString QrnGrid::fieldOfSection(int logical) const {
    return model() ? model()->headerData(logical, Qt::Horizontal, kFieldNameRole).toString() : QString();
}

// The pointer leads into columns_ and holds only until columns are added, moved or rebuilt; the
// same goes for column().
const GridColumn* QrnGrid::columnOfSection(int logical) const {
    const int i = indexOfField(fieldOfSection(logical));
    return i >= 0 ? &columns_[i] : nullptr;
}

// Searches the model's sections, not columns_: a declared column whose field the model lacks gives
// -1. When two sections share a name the first one wins.
int QrnGrid::sectionOf(const QString& field) const {
    if (!model() || field.isEmpty()) return -1;
    for (int s = 0; s < model()->columnCount(); ++s)
        if (fieldOfSection(s).compare(field, Qt::CaseInsensitive) == 0) return s;
    return -1;
}

// Until the first call the columns mirror the model; from then on only declared ones show, and
// applyColumns hides the model's other sections. A field declared again keeps its place and takes
// the new title unless that is empty. The header is already updated when the reference is
// returned, so a width or visibility set through it shows only at the next applyColumns.
GridColumn& QrnGrid::addColumn(const QString& field, const QString& title) {
    if (!declared_) {  // the first declared column ends the columns taken from the model
        columns_.clear();
        footerList_.clear();
        declared_ = true;
    }
    int i = indexOfField(field);
    if (i < 0) {
        GridColumn c;
        c.field = field;
        columns_.append(c);
        i = int(columns_.size()) - 1;
    }
    if (!title.isEmpty()) columns_[i].title = title;
    applyColumns();
    return columns_[i];
}

void QrnGrid::clearColumns() {
    columns_.clear();
    footerList_.clear();
    // Must be off before the resync, which takes columns from the model only while none are
    // declared.
    declared_ = false;
    syncFromModel();
}

GridColumn* QrnGrid::column(const QString& field) {
    const int i = indexOfField(field);
    return i >= 0 ? &columns_[i] : nullptr;
}

const GridColumn* QrnGrid::column(const QString& field) const {
    const int i = indexOfField(field);
    return i >= 0 ? &columns_[i] : nullptr;
}

QString QrnGrid::fieldAt(int n) const {
    return n >= 0 && n < columns_.size() ? columns_[n].field : QString();
}

QStringList QrnGrid::fieldOrder() const {
    QStringList out;
    for (const auto& c : columns_) out << c.field;
    return out;
}

// Position n counts all columns, hidden ones included. Moving D to 1 in A,B,C,D gives A,D,B,C; an
// unknown field or a position out of range changes nothing.
bool QrnGrid::moveFieldTo(const QString& field, int n) {
    const int i = indexOfField(field);
    if (i < 0 || n < 0 || n >= columns_.size()) return false;
    columns_.move(i, n);
    applyColumns();
    return true;
}

bool QrnGrid::setTitle(const QString& field, const QString& title) {
    GridColumn* c = column(field);
    if (!c) return false;
    c->title = title;
    if (const int s = sectionOf(field); s >= 0) {
        // A longer title may need more room, so the fit is measured again; a width the operator
        // chose is left alone.
        c->fit = fitOf(*c, s);
        if (!c->chosen && !header_->isSectionHidden(s)) {
            applying_ = true;
            header_->resizeSection(s, shownWidth(*c));
            applying_ = false;
        }
    }
    // A "|" more or less in the title can change the number of title levels, and with it the
    // header's height and the table's top margin.
    header_->updateGeometry();
    updateGeometries();
    header_->viewport()->update();
    return true;
}

bool QrnGrid::setColumnVisible(const QString& field, bool visible) {
    GridColumn* c = column(field);
    if (!c) return false;
    c->visible = visible;
    applyColumns();
    return true;
}

bool QrnGrid::columnVisible(const QString& field) const {
    const GridColumn* c = column(field);
    // Both flags must agree: making a column visible does not lift the column rights.
    return c && c->visible && !c->denied;
}

// Sets the form's least width and gives up an earlier choice of the operator's. applying_ is on
// during the resize, or the header's signal would mark the column as chosen again.
bool QrnGrid::setFieldWidth(const QString& field, int width) {
    GridColumn* c = column(field);
    if (!c || width < 0) return false;
    c->width = width;
    c->chosen = false;
    if (const int s = sectionOf(field); s >= 0) {
        c->fit = fitOf(*c, s);
        applying_ = true;
        header_->resizeSection(s, shownWidth(*c));
        applying_ = false;
    }
    return true;
}

// The width counts as the operator's and is shown exactly, even where title or cells need more; no
// fit is measured.
bool QrnGrid::chooseFieldWidth(const QString& field, int width) {
    GridColumn* c = column(field);
    if (!c || width < 0) return false;
    c->width = width;
    c->chosen = true;
    if (const int s = sectionOf(field); s >= 0) {
        applying_ = true;
        header_->resizeSection(s, width);
        applying_ = false;
    }
    return true;
}

int QrnGrid::fieldWidth(const QString& field) const {
    const GridColumn* c = column(field);
    if (!c) return -1;
    // A hidden section reports size 0, so a hidden column gives the width it would have when
    // shown. saveGridLayout relies on this to keep hidden columns' widths.
    if (const int s = sectionOf(field); s >= 0 && !header_->isSectionHidden(s))
        return header_->sectionSize(s);
    return shownWidth(*c);
}

// With width 60 and fit 85 the column shows 85, or 60 once it is chosen. Width 0 puts the header's
// default size in place of the 60.
int QrnGrid::shownWidth(const GridColumn& c) const {
    const int set = c.width > 0 ? c.width : header_->defaultSectionSize();
    return c.chosen ? c.width : std::max(set, c.fit);
}

int QrnGrid::fitOf(const GridColumn& c, int section) const {
    if (!model()) return 0;
    // The title's last level (the levels above span their group), with the header's margins.
    const QString title =
        (c.title.isEmpty() ? model()->headerData(section, Qt::Horizontal).toString() : c.title)
            .section(QLatin1Char('|'), -1);
    int need = header_->fontMetrics().horizontalAdvance(title) +
               3 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header_) + 4;
    // The cells as drawn, with the item's text margins and the grid line.
    const int margin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 4;
    const QFontMetrics cells = fontMetrics();
    // Only the first 100 rows are measured, which bounds the cost on long tables; a wider cell
    // further down does not count.
    const int rows = std::min(model()->rowCount(), 100);
    for (int r = 0; r < rows; ++r) {
        const QModelIndex i = model()->index(r, section);
        const QVariant v = i.data(Qt::EditRole);
        const int w = cells.horizontalAdvance(textOf(r, section, &c)) + margin;
        // A long text (a remark) does not take the whole grid: it keeps what it was given.
        const bool text = v.typeId() == QMetaType::QString;
        // A text that needs 900 pixels counts as 300, or as 400 when the column was given 400.
        // Numbers, dates and other values count in full.
        need = std::max(need, text ? std::min(w, std::max(300, c.width)) : w);
    }
    return need;
}

// Both the drawing and fitOf take their text from here, so a column is measured with the same text
// it shows. Only numbers go through the display format; the rest shows the model's own text. The
// caller makes sure there is a model.
QString QrnGrid::textOf(int row, int section, const GridColumn* c) const {
    const QModelIndex i = model()->index(row, section);
    const QVariant v = i.data(Qt::EditRole);
    if (c && !c->displayFormat.isEmpty() && isNumber(v)) return formatNumber(v.toDouble(), c->displayFormat);
    return i.data(Qt::DisplayRole).toString();
}

bool QrnGrid::setDisplayFormat(const QString& field, const QString& format) {
    GridColumn* c = column(field);
    if (!c) return false;
    c->displayFormat = format;
    viewport()->update();
    // footerText falls back to the display format when the column has no footer format.
    footer_->update();
    return true;
}

// Brings columns_ into line with the model, measures the fits and hands the result to
// applyColumns. Declared columns are not replaced, so one stays in the list even when the model
// lacks its field.
void QrnGrid::syncFromModel() {
    if (!declared_ && model()) {
        QVector<GridColumn> next;
        for (int s = 0; s < model()->columnCount(); ++s) {
            const QString f = fieldOfSection(s);
            if (f.isEmpty()) continue;
            const int i = indexOfField(f);
            // A known field keeps its attributes, such as title, formats and width, across a model
            // reset.
            GridColumn c = i >= 0 ? columns_[i] : GridColumn{};
            c.field = f;
            next.append(c);
        }
        // Keep the order the columns had; new fields come after.
        QVector<GridColumn> ordered;
        for (const auto& old : columns_)
            for (const auto& c : next)
                if (c.field.compare(old.field, Qt::CaseInsensitive) == 0) ordered.append(c);
        // indexOfField still searches the old columns_ here, so the assignment has to wait until
        // after this loop. Old order C,A and a model with A,B,C give C,A,B; fields gone from the
        // model drop out.
        for (const auto& c : next)
            if (indexOfField(c.field) < 0) ordered.append(c);
        columns_ = ordered;
    }
    // The rows were read anew: what the titles and cells need.
    if (model())
        for (auto& c : columns_)
            if (const int s = sectionOf(c.field); s >= 0) c.fit = fitOf(c, s);
    applyColumns();
    invalidateFooter();
}

// Pushes visibility, widths and order from columns_ to the header. applying_ is on throughout, so
// that the signals this causes are not taken for the operator's drags.
void QrnGrid::applyColumns() {
    if (!model()) return;
    applying_ = true;
    const int count = model()->columnCount();
    for (int s = 0; s < count; ++s) {
        const int i = indexOfField(fieldOfSection(s));
        if (i < 0) {
            header_->setSectionHidden(s, true);
            continue;
        }
        const GridColumn& c = columns_[i];
        header_->setSectionHidden(s, !c.visible || c.denied);
        // With neither a width nor a fit known, the section keeps the size it has.
        if (c.width > 0 || c.fit > 0) header_->resizeSection(s, shownWidth(c));
    }
    // v counts only the columns the model has. Each move fills place v and leaves those before it
    // alone: header A,B,C with columns C,A,B needs just one move, C to 0. Sections without a
    // column end up behind.
    int v = 0;
    for (const auto& c : columns_) {
        const int s = sectionOf(c.field);
        if (s < 0) continue;
        const int from = header_->visualIndex(s);
        if (from != v) header_->moveSection(from, v);
        ++v;
    }
    applying_ = false;
    header_->updateGeometry();
    updateGeometries();
    header_->viewport()->update();
    footer_->update();
    // Comes last because the frozen view copies order, sizes and hidden state from the finished
    // header.
    syncFrozen();
}

void QrnGrid::takeOrderFromHeader() {
    QVector<std::pair<int, GridColumn>> keyed;
    for (int i = 0; i < columns_.size(); ++i) {
        const int s = sectionOf(columns_[i].field);
        // A column the model lacks has no place in the header; the large key puts it behind all
        // others, in its old order.
        keyed.append({s >= 0 ? header_->visualIndex(s) : 1000000 + i, columns_[i]});
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    columns_.clear();
    for (const auto& k : keyed) columns_.append(k.second);
}

// --- footer

void QrnGrid::setFooterVisible(bool on) {
    // Set before updateGeometries, which reads it to reserve or release the bottom margin.
    footerOn_ = on;
    footer_->setVisible(on);
    updateGeometries();
}

bool QrnGrid::setFooter(const QString& field, FooterKind kind, const QString& format) {
    GridColumn* c = column(field);
    if (!c) return false;
    c->footer = kind;
    c->footerFormat = format;
    footerList_.removeAll(c->field);
    if (kind != FooterKind::None) footerList_.append(c->field);
    // The cache is kept by field, not by kind, so a count left in it would otherwise be shown as
    // the new sum.
    invalidateFooter();
    return true;
}

// Only drops the values; they are worked out again when next asked for, so a run of data changes
// does not go through the rows each time.
void QrnGrid::invalidateFooter() {
    footerValid_ = false;
    footerCache_.clear();
    footer_->update();
}

QVariant QrnGrid::footerValue(const QString& field) const {
    const GridColumn* c = column(field);
    if (!c || c->footer == FooterKind::None || !model()) return {};
    // Upper case makes the cache key ignore case, as the field lookup does.
    const QString key = c->field.toUpper();
    if (footerCache_.contains(key)) return footerCache_.value(key);
    QVariant v;
    if (c->footer == FooterKind::Count) {
        // Counts the model's rows, including any hidden in the view.
        v = model()->rowCount();
    } else {
        const int s = sectionOf(field);
        double sum = 0;
        if (s >= 0)
            for (int r = 0; r < model()->rowCount(); ++r) {
                const QVariant x = model()->index(r, s).data(Qt::EditRole);
                bool ok = false;
                const double d = x.toDouble(&ok);
                // Nulls and values that are not numbers are passed over, while a text such as "12"
                // is added. Without rows the sum is 0, not null, so the footer still shows a
                // figure.
                if (!x.isNull() && ok) sum += d;
            }
        v = sum;
    }
    footerCache_.insert(key, v);
    return v;
}

QString QrnGrid::footerText(const QString& field) const {
    const QVariant v = footerValue(field);
    const GridColumn* c = column(field);
    // A null value means an unknown field, no sum or count, or no model; the fixed label shows
    // only in the second case. Past this line the column is known to exist.
    if (v.isNull()) return c && c->footer == FooterKind::None ? c->footerLabel : QString();
    if (c->footer == FooterKind::Count) return QString::number(v.toLongLong());
    const QString f = c->footerFormat.isEmpty() ? c->displayFormat : c->footerFormat;
    return formatNumber(v.toDouble(), f);
}

bool QrnGrid::setFooterLabel(const QString& field, const QString& text) {
    GridColumn* c = column(field);
    if (!c) return false;
    c->footerLabel = text;
    footer_->update();
    return true;
}

bool QrnGrid::setFooterColor(const QString& field, const QColor& color) {
    GridColumn* c = column(field);
    if (!c) return false;
    c->footerColor = color;
    footer_->update();
    return true;
}

QColor QrnGrid::footerColor(const QString& field) const {
    const GridColumn* c = column(field);
    return c ? c->footerColor : QColor();
}

// --- titles and rights

QColor QrnGrid::fixedColor() const { return palette().color(QPalette::Button); }

bool QrnGrid::setTitleColor(const QString& field, const QColor& color) {
    GridColumn* c = column(field);
    if (!c) return false;
    // The fixed colour is stored as invalid, so the title keeps following the palette and
    // hasFixedTitleColor holds for it.
    c->titleColor = color == fixedColor() ? QColor() : color;
    header_->viewport()->update();
    // The frozen view has a header of its own, which the update above does not reach.
    if (frozenView_) frozenView_->horizontalHeader()->viewport()->update();
    return true;
}

QColor QrnGrid::titleColor(const QString& field) const {
    const GridColumn* c = column(field);
    return c && c->titleColor.isValid() ? c->titleColor : fixedColor();
}

bool QrnGrid::hasFixedTitleColor(const QString& field) const {
    const GridColumn* c = column(field);
    // An unknown field gives false, as a column with its own colour does.
    return c && !c->titleColor.isValid();
}

bool QrnGrid::setColumnDenied(const QString& field, bool denied) {
    GridColumn* c = column(field);
    if (!c) return false;
    // Kept apart from visible, so that lifting the denial brings back the state the form had set.
    c->denied = denied;
    applyColumns();
    return true;
}

// --- rows and cells

void QrnGrid::setRowStyler(RowStyler s) {
    styler_ = std::move(s);
    viewport()->update();
}

// Runs for each cell drawn, not once per row, so the styler should be quick.
RowStyle QrnGrid::rowStyle(int row) const { return styler_ ? styler_(row) : RowStyle{}; }

void QrnGrid::setCellPicture(CellPicture p) {
    picture_ = std::move(p);
    viewport()->update();
}

QPixmap QrnGrid::cellPicture(int row, const QString& field) const {
    // A null pixmap tells the delegate to draw the cell's text.
    return picture_ ? picture_(row, field) : QPixmap();
}

// Sets which mouse and key actions open an editor; with read-only off, the model's item flags
// still decide which cells can be edited.
void QrnGrid::setReadOnly(bool on) {
    setEditTriggers(on ? QAbstractItemView::NoEditTriggers
                       : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
}

QString QrnGrid::cellText(int row, const QString& field) const {
    const int s = sectionOf(field);
    if (s < 0) return {};
    // A section whose field has no column passes nullptr here and shows the model's text
    // unformatted.
    return textOf(row, s, column(field));
}

// --- geometry: footer and frozen columns

void QrnGrid::updateGeometries() {
    // Setting the margins resizes the viewport, which leads back into this method. The inner call
    // returns at once, and the outer one places footer and frozen view when the geometry has
    // settled.
    if (inGeometry_) return;
    inGeometry_ = true;
    QTableView::updateGeometries();
    // The table sets its margins for the headers; the footer takes the bottom one.
    QMargins m = viewportMargins();
    m.setBottom(footerOn_ ? footer_->sizeHint().height() : 0);
    if (m != viewportMargins()) setViewportMargins(m);
    inGeometry_ = false;
    placeFooter();
    placeFrozen();
}

void QrnGrid::resizeEvent(QResizeEvent* e) {
    QTableView::resizeEvent(e);
    placeFooter();
    placeFrozen();
}

void QrnGrid::placeFooter() {
    if (!footerOn_) return;
    const QRect vp = viewport()->geometry();
    // The footer starts on the first pixel row below the viewport, in the margin kept free for it:
    // a viewport at y 24 with height 200 ends at 223, so the footer begins at 224.
    footer_->setGeometry(vp.left(), vp.bottom() + 1, vp.width(), footer_->sizeHint().height());
    footer_->raise();
}

void QrnGrid::setFrozenColumns(int n) {
    frozen_ = std::max(0, n);
    syncFrozen();
}

// Makes the frozen view when first needed and brings it into line with the main header: same order
// and sizes, with only the first frozen_ visible columns shown. It must run after each change of
// the header, which is why the resize and move handlers and applyColumns call it.
void QrnGrid::syncFrozen() {
    if (frozen_ <= 0 || !model()) {
        if (frozenView_) frozenView_->hide();
        return;
    }
    if (!frozenView_) {
        frozenView_ = new QTableView(this);
        auto* h = new GridHeader([this](int s) { return columnOfSection(s); }, frozenView_);
        frozenView_->setHorizontalHeader(h);
        h->setSectionsMovable(false);
        connect(h, &QHeaderView::sectionClicked, this, [this](int s) { emit header_->sectionClicked(s); });
        frozenView_->setFocusPolicy(Qt::NoFocus);
        frozenView_->verticalHeader()->hide();
        frozenView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        frozenView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Sharing delegate, model and selection makes a row look and select as one across both
        // views.
        frozenView_->setItemDelegate(itemDelegate());
        frozenView_->setSelectionBehavior(selectionBehavior());
        frozenView_->setEditTriggers(editTriggers());
        frozenView_->setModel(model());
        frozenView_->setSelectionModel(selectionModel());
        viewport()->stackUnder(frozenView_);
        // The two scroll bars drive each other. This ends by itself, because setValue emits
        // nothing when the value is unchanged.
        connect(frozenView_->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(),
                &QScrollBar::setValue);
        connect(verticalScrollBar(), &QScrollBar::valueChanged, frozenView_->verticalScrollBar(),
                &QScrollBar::setValue);
    }
    QHeaderView* fh = frozenView_->horizontalHeader();
    int shown = 0;
    for (int v = 0; v < header_->count(); ++v) {
        const int s = header_->logicalIndex(v);
        const int from = fh->visualIndex(s);
        if (from != v) fh->moveSection(from, v);
        const bool visible = !header_->isSectionHidden(s);
        // Hidden columns do not use up the count: with frozen_ 2 and A, hidden B, C, D, the frozen
        // ones are A and C.
        fh->setSectionHidden(s, !(visible && shown < frozen_));
        if (visible) {
            ++shown;
            fh->resizeSection(s, header_->sectionSize(s));
        }
    }
    // Row heights must be equal in both views, or the frozen cells drift away from their rows.
    frozenView_->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    // The frozen header counts title levels among its own few columns and could come out lower
    // than the main one, so it is given the main header's height.
    fh->setFixedHeight(header_->sizeHint().height());
    frozenView_->show();
    placeFrozen();
}

void QrnGrid::placeFrozen() {
    if (!frozenView_ || !frozenView_->isVisible()) return;
    QHeaderView* fh = frozenView_->horizontalHeader();
    int width = 0;
    for (int s = 0; s < fh->count(); ++s)
        if (!fh->isSectionHidden(s)) width += fh->sectionSize(s);
    // The view brings its own titles, so it starts at the frame, on top of the main header, and
    // covers header plus viewport, ending where the footer begins. The row header stays uncovered
    // on the left.
    const int left = (verticalHeader()->isVisible() ? verticalHeader()->width() : 0) + frameWidth();
    frozenView_->setGeometry(left, frameWidth(), width + 1,
                             viewport()->height() + header_->sizeHint().height());
}

void QrnGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
    // A frozen column is always in sight: scroll only along the rows for it.
    if (frozenView_ && frozenView_->isVisible() && index.isValid() &&
        !frozenView_->horizontalHeader()->isSectionHidden(index.column())) {
        // In the main view the same column may be scrolled out of sight, and the base call would
        // scroll sideways to reach it; putting the old value back undoes that.
        const int h = horizontalScrollBar()->value();
        QTableView::scrollTo(index, hint);
        horizontalScrollBar()->setValue(h);
        return;
    }
    QTableView::scrollTo(index, hint);
}

}  // namespace qrn::grid
