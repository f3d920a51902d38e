/*
 * Builds the common panel of the report forms: a row of dates, unit choice and buttons, a hidden
 * row for extra options, and a read-only grid. Object names are derived from the panel's key or
 * passed in, and tag properties mark the widgets to be hidden or disabled by rights. A form
 * creates the panel, then sets its columns, fills the units and adds options. The free functions
 * serve the forms around it: rights, slot titles, size and position.
 */
#include "reportpanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "dataaccess.h"
#include "definevar.h"
#include "qrndm.h"
#include "qrngrid.h"

namespace qrn::client {

namespace {
// Tag 0 leaves the property unset.
QPushButton* button(QWidget* parent, QHBoxLayout* row, const QString& name, const QString& caption, int tag) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    if (tag) b->setProperty(kTagProperty, tag);
    row->addWidget(b);
    return b;
}

QDateEdit* picker(QWidget* parent, const QString& name) {
    auto* d = new QDateEdit(parent);
    d->setObjectName(name);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy年MM月dd日"));
    return d;
}
}  // namespace

// True whenever Ctrl is held, even if the widget has no key and no editor opens.
bool rightshook(QWidget* w) {
    if (!(QApplication::keyboardModifiers() & Qt::ControlModifier)) return false;
    // A mouse click with Ctrl never gets here (the rights model's event filter takes it); this
    // is the keyboard's way to the same editor.
    if (const QString key = ctrlname(w); !key.isEmpty()) defmenuright(key);
    return true;
}

// Uses the shared CdsQrntemp1, so whatever it held is replaced; the rows are copied out before
// returning. An empty statement or a failed open gives an empty list.
QVector<SlotTitle> readslottitles(const QString& sql) {
    QVector<SlotTitle> rows;
    ClientDataSet& t = frmqrndm->CdsQrntemp1;
    if (sql.isEmpty() || !Openwithsql(t, sql)) return rows;
    // With a BH field, the number and text are read by name. Otherwise the order is text first,
    // number second: a row (Water, 3) becomes slot 3 titled Water.
    const bool codes = t.hasField("BH");
    for (int r = 0; r < t.recordCount(); ++r) {
        if (codes)
            rows.append({t.value(r, "BH").toInt(), t.value(r, "SM").toString()});
        else
            rows.append({t.valueAt(r, 1).toInt(), t.valueAt(r, 0).toString()});
    }
    return rows;
}

void placereportform(QWidget* form) {
    const QRect screen =
        QApplication::primaryScreen() ? QApplication::primaryScreen()->geometry() : QRect(0, 0, 1024, 768);
    // A screen 800 wide gets 800 by 510; any other gets its full width and 700, so 1920 gives 1920
    // by 700.
    if (screen.width() == 800)
        form->resize(800, 510);
    else
        form->resize(screen.width(), 700);
    form->move(0, 38);
}

void applyformrights(QWidget* form) { applyrights(form); }

void applygridrights(grid::QrnGrid* grid, const QString& code) {
    if (grid) applycolright(*grid, code);
}

ReportPanel::ReportPanel(const QString& k, const PanelNames& names, const QString& hintText, bool withTo,
                         QWidget* parent)
    : QWidget(parent), key(k) {
    // The key goes into the names: abc gives pan_abc, DTP_abc_from and btnabcsc.
    setObjectName("pan_" + key);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(2, 2, 2, 2);
    auto* row = new QHBoxLayout;
    box->addLayout(row);
    row->addWidget(new QLabel(QStringLiteral("交易日期:从"), this));
    from = picker(this, "DTP_" + key + "_from");
    row->addWidget(from);
    if (withTo) {
        row->addWidget(new QLabel(QStringLiteral("到"), this));
        to = picker(this, "DTP_" + key + "_to");
        row->addWidget(to);
    }
    unitBox = new QCheckBox(QStringLiteral("单位选择"), this);
    unitBox->setObjectName(names.unitBox);
    unitBox->setChecked(true);
    unitBox->setProperty(kTagProperty, kTagHide);
    row->addWidget(unitBox);
    unitLookup = new QComboBox(this);
    unitLookup->setObjectName(names.lookup);
    unitLookup->setProperty(kTagProperty, kTagHide);
    unitLookup->setMinimumWidth(140);
    row->addWidget(unitLookup);
    hint = new QLabel(hintText, this);
    hint->setObjectName(names.hint);
    hint->setProperty(kTagProperty, kTagHide);
    row->addWidget(hint);
    btnsc = button(this, row, "btn" + key + "sc", QStringLiteral("生成"), kTagDisable);
    // The query button is the one of the four without a tag.
    btncx = button(this, row, "btn" + key + "cx", QStringLiteral("查询"), 0);
    btnprint = button(this, row, "btn" + key + "print", QStringLiteral("打印"), kTagDisable);
    btnexcel = button(this, row, "btn" + key + "excel", QStringLiteral("Excel"), kTagDisable);
    row->addStretch();
    options = new QWidget(this);
    optionRow_ = new QHBoxLayout(options);
    optionRow_->setContentsMargins(0, 0, 0, 0);
    // This stretch must stay the last item; addOptionWidget inserts in front of it.
    optionRow_->addStretch();
    box->addWidget(options);
    options->hide();
    grid = new grid::QrnGrid(this);
    grid->setObjectName("DBG_" + key);
    grid->setReadOnly(true);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Stretch 1 gives the grid the height the rows above leave over.
    box->addWidget(grid, 1);
}

void ReportPanel::addOptionWidget(QWidget* w) {
    w->setParent(options);
    // Inserting before the closing stretch keeps options at the left in the order added: the first
    // goes to index 0, the second to index 1. The row stays hidden until there is one.
    optionRow_->insertWidget(optionRow_->count() - 1, w);
    options->show();
}

QPushButton* ReportPanel::addButton(const QString& name, const QString& caption, int tag) {
    auto* b = new QPushButton(caption);
    if (tag) b->setProperty(kTagProperty, tag);
    return addOption(b, name);
}

void designcolumns(grid::QrnGrid& grid, const QVector<ColDef>& cols) {
    // Starts from no columns, so a second call replaces the layout. A column has to be added
    // before its format, footer and visibility can be set by field name.
    grid.clearColumns();
    for (const ColDef& c : cols) {
        grid.addColumn(c.field, c.title);
        if (!c.format.isEmpty()) grid.setDisplayFormat(c.field, c.format);
        if (c.footer != ColFooter::None)
            grid.setFooter(c.field,
                           c.footer == ColFooter::Sum ? grid::FooterKind::Sum : grid::FooterKind::Count);
        grid.setColumnVisible(c.field, c.visible);
    }
}

void ReportPanel::setColumns(const QVector<ColDef>& cols) { designcolumns(*grid, cols); }

void ReportPanel::applyChanges(const QVector<ColChange>& changes) {
    for (const ColChange& c : changes) {
        grid->setTitle(c.field, c.title);
        // A negative visible leaves the column as it is, 1 shows it, and other values hide it. The
        // title is set in each case.
        if (c.visible >= 0) grid->setColumnVisible(c.field, c.visible == 1);
    }
}

// Entries show MCMC and carry the trimmed DH as data, which chosenUnit returns. Both sides are
// trimmed, so a code padded with blanks still matches.
void ReportPanel::fillUnits(const QString& dh) {
    unitLookup->clear();
    ClientDataSet& x = frmqrndm->cds_xtcs;
    if (x.active())
        for (int row = 0; row < x.recordCount(); ++row)
            unitLookup->addItem(x.value(row, "MCMC").toString(), x.value(row, "DH").toString().trimmed());
    const int at = unitLookup->findData(dh.trimmed());
    // Without a match the box stays on its first entry; if cds_xtcs is closed it is empty.
    if (at >= 0) unitLookup->setCurrentIndex(at);
}

void ReportPanel::dropUnitChoice() {
    for (QWidget* w :
         {static_cast<QWidget*>(unitBox), static_cast<QWidget*>(unitLookup), static_cast<QWidget*>(hint)}) {
        // Clears the tag given in the constructor, so these widgets are no longer marked for
        // rights, and then hides them.
        w->setProperty(kTagProperty, QVariant());
        w->hide();
    }
}

// The code of the current entry, or empty text when the box has none.
QString ReportPanel::chosenUnit() const { return unitLookup->currentData().toString(); }

}  // namespace qrn::client
