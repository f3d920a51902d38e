/*
 * Drives the report dialog for the codes that gcpanels() serves, with one panel built per entry
 * and one opened on the first show. Most panels take the same path: generate() has the report
 * built for a single unit, and query() checks the dates, gets its SQL from gcquery(), fills the
 * dataset in frmqrndm and then hides or totals columns. The statement panel gc_jxsjxcmx stands
 * apart with two datasets, a customer list and the statement of its current row; opening, querying
 * and searching there all end in DBGgc_jxsjxcmxyhzlCellClick(). Closing shuts the datasets of
 * these reports whichever panel was open.
 */
#include "frmqrnreportgc.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include "dataaccess.h"
#include "definevar.h"
#include "exportxls.h"
#include "gridhelpers.h"
#include "messenger.h"
#include "qrndm.h"
#include "qrngrid.h"
#include "reportgen.h"
#include "reportpanel.h"
#include "reportperiod.h"
#include "reportprint.h"

namespace qrn::client {

namespace {
const QString kAskOne = QStringLiteral("真的生成吗?");
const QString kAskCaption = QStringLiteral("提示");

// Component names: the gc_ panels are pangc_..., DBGgc_...; the goods-in panel pan_yhssk.
QString gcName(const QString& prefix, const QString& key) {
    return key.startsWith(QLatin1String("gc_")) ? prefix + key : prefix + "_" + key;
}

// Refills a combo from a code table, using the field SM or, where there is none, the first field.
// A table that is not open leaves the box empty.
void fillCodes(QComboBox* box, ClientDataSet& codes) {
    box->clear();
    if (!codes.active()) return;
    const QString field = codes.hasField("SM") ? QStringLiteral("SM") : codes.field(0).name;
    for (int r = 0; r < codes.recordCount(); ++r) box->addItem(codes.value(r, field).toString());
}
}  // namespace

Tfrmqrnreportgc::Tfrmqrnreportgc(QWidget* parent) : QDialog(parent) {
    setObjectName("frmqrnreportgc");
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    for (const GcPanelDef& d : gcpanels()) {
        const QString& k = d.key;
        auto* p = new ReportPanel(
            k, {"cb_" + k + "selectcd", "DBL_" + k + "selectcd", "lab_" + k + "selectcd"}, {}, true, this);
        p->setObjectName(gcName("pan", k));
        p->grid->setObjectName(gcName("DBG", k));
        p->setColumns(gccolumns(k));
        if (k != "yhssk") {
            // unitBox and unitLookup must outlive this call: the connections below and
            // queryInput() use them on every panel.
            p->dropUnitChoice();
            // Only the goods-in panel guards 打印 and Excel with a right.
            p->btnprint->setProperty(kTagProperty, QVariant());
            p->btnexcel->setProperty(kTagProperty, QVariant());
        }
        p->hide();
        box->addWidget(p, 1);
        panels_.insert(k, p);
        connect(p->btnsc, &QPushButton::clicked, this, [this] { generate(); });
        connect(p->btncx, &QPushButton::clicked, this, [this] { query(); });
        connect(p->btnexcel, &QPushButton::clicked, this, [this] { excel(); });
        // This panel's print button opens a menu set up in buildExtras(). Connecting it here too
        // would print at the same click.
        if (k != "gc_khsjqpb") connect(p->btnprint, &QPushButton::clicked, this, [this] { printgrid(); });
        // clicked arrives after the box has changed, so a refused right puts back the opposite of
        // on. setChecked() does not emit clicked, so this cannot loop.
        connect(p->unitBox, &QCheckBox::clicked, this, [p](bool on) {
            if (rightshook(p->unitBox)) p->unitBox->setChecked(!on);
        });
        connect(p->unitLookup, qOverload<int>(&QComboBox::activated), this,
                [p] { rightshook(p->unitLookup); });
    }
    // Has to follow the loop, because it looks its panels up in panels_.
    buildExtras();
    setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* exitItem = new QAction(QStringLiteral("退出"), this);
    exitItem->setObjectName("N1");
    connect(exitItem, &QAction::triggered, this, &QDialog::close);
    addAction(exitItem);
}

Tfrmqrnreportgc::~Tfrmqrnreportgc() = default;

// Gives a panel a text filter and a kind filter, each with its check box, and starts with the text
// one ticked. The widgets are stored under the panel's key, which is how queryInput() later tells
// whether the open panel has filters.
void Tfrmqrnreportgc::addFilter(ReportPanel* p, const QString& textCaption) {
    const QString& k = p->key;
    Filter f;
    f.byname = p->addOption(new QCheckBox(textCaption), "cb_" + k + "mc");
    f.name = p->addOption(new QLineEdit, "edit_" + k + "mc");
    f.bykind = p->addOption(new QCheckBox(QStringLiteral("类型")), "cb_" + k + "lx");
    f.kind = p->addOption(new QComboBox, "dbl_" + k + "lx");
    f.byname->setChecked(true);
    // Both editors report to eventFilter(), which ticks the matching box when one gains the focus.
    f.name->installEventFilter(this);
    f.kind->installEventFilter(this);
    connect(f.name, &QLineEdit::returnPressed, this, [this] { query(); });
    filters_.insert(k, f);
}

void Tfrmqrnreportgc::buildExtras() {
    addFilter(panel("gc_khspccrbb"), QStringLiteral("名称"));
    addFilter(panel("gc_khktjcrbb"), QStringLiteral("名称"));
    addFilter(panel("gc_yhxsmx"), QStringLiteral("卡号"));

    ReportPanel* cj = panel("gc_cjrbb");
    // When ticked, query() shows every slot column instead of hiding the zero ones, so that
    // opening figures can be typed in.
    cb_lrqcs = cj->addOption(new QCheckBox(QStringLiteral("录入期初数")), "cb_lrqcs");
    cj->grid->installEventFilter(this);
    QPushButton* save = cj->addButton("btnwzzdmodelsave", QStringLiteral("保存"), kTagDisable);
    connect(save, &QPushButton::clicked, this, [this] { btnwzzdmodelsaveClick(); });

    ReportPanel* hb = panel("gc_yhxshbb");
    cb_yhxshbbdy = hb->addOption(new QCheckBox(QStringLiteral("区域")), "cb_yhxshbbdy");
    dbl_yhxshbbdy = hb->addOption(new QComboBox, "dbl_yhxshbbdy");

    // The statement: customer search and list beside the statement.
    ReportPanel* st = panel("gc_jxsjxcmx");
    // Replaces the name the constructor gave this panel by its general rule.
    st->setObjectName("pangc_jxsjxcmx1");
    // The statement reads the customer day book as it stands: nothing to generate.
    st->btnsc->setProperty(kTagProperty, QVariant());
    st->btnsc->hide();
    cb_search = st->addOption(new QComboBox, "cb_search");
    cb_search->addItems({QStringLiteral("卡号"), QStringLiteral("名称"), QStringLiteral("地址")});
    Edit1 = st->addOption(new QLineEdit, "Edit1");
    Edit1->installEventFilter(this);
    QPushButton* ok = st->addButton("btnsearchok", QStringLiteral("查找"), 0);
    connect(ok, &QPushButton::clicked, this, [this] { btnsearchokClick(); });
    DBGgc_jxsjxcmxyhzl = new grid::QrnGrid;
    DBGgc_jxsjxcmxyhzl->setObjectName("DBGgc_jxsjxcmxyhzl");
    DBGgc_jxsjxcmxyhzl->setReadOnly(true);
    DBGgc_jxsjxcmxyhzl->setSelectionBehavior(QAbstractItemView::SelectRows);
    designcolumns(*DBGgc_jxsjxcmxyhzl, gccustomercolumns());
    connect(DBGgc_jxsjxcmxyhzl, &QAbstractItemView::clicked, this, [this] { DBGgc_jxsjxcmxyhzlCellClick(); });
    // The cast relies on the panel's layout being a vertical box. The grid is taken out of it
    // first, then handed to the splitter, which becomes its parent and takes its place in the
    // layout.
    auto* layout = static_cast<QVBoxLayout*>(st->layout());
    layout->removeWidget(st->grid);
    auto* split = new QSplitter(st);
    split->addWidget(DBGgc_jxsjxcmxyhzl);
    split->addWidget(st->grid);
    // Index 1 is the statement grid, so it takes the extra width when the form grows.
    split->setStretchFactor(1, 3);
    layout->addWidget(split, 1);

    // The owed-bottle report's print menu.
    ReportPanel* qp = panel("gc_khsjqpb");
    auto* menu = new QMenu(this);
    menu->setObjectName("pop_khsjqpbprint");
    QAction* automatic = menu->addAction(QStringLiteral("自动格式"));
    automatic->setObjectName("pop_autogeshi");
    connect(automatic, &QAction::triggered, this, [this] { printgrid(); });
    QAction* own = menu->addAction(QStringLiteral("自定义格式"));
    own->setObjectName("pop_zidinggeshi");
    // Shift is read at the moment the entry is picked: held down, it passes design as true to the
    // template call.
    connect(own, &QAction::triggered, this,
            [this] { pop_zidinggeshiClick(QApplication::keyboardModifiers() & Qt::ShiftModifier); });
    // The right is checked when the menu opens, which is why printgrid() leaves this panel out of
    // its own check.
    connect(qp->btnprint, &QPushButton::clicked, this, [qp, menu] {
        if (!rightshook(qp->btnprint))
            menu->popup(qp->btnprint->mapToGlobal(QPoint(0, qp->btnprint->height())));
    });
}

// Focus events are only observed and travel on to the widget. The two Enter cases return true,
// which keeps the key from the dialog, where it could press a default button.
bool Tfrmqrnreportgc::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::FocusIn) {
        // Entering a filter editor picks its filter.
        for (const Filter& f : std::as_const(filters_)) {
            if (o == f.name || o == f.kind) {
                // Both boxes are set from the same comparison, so exactly one ends up ticked:
                // entering the kind list gives byname false and bykind true.
                f.byname->setChecked(o == f.name);
                f.bykind->setChecked(o == f.kind);
            }
        }
    }
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (enter && o == Edit1) {
            btnsearchokClick();
            return true;
        }
        // Enter in the workshop sheet moves to the next row.
        if (enter && o == panel("gc_cjrbb")->grid) {
            ClientDataSet& ds = frmqrndm->Cdsbbgc_cjrbb;
            // Record numbers start at 0. With five rows, row 4 fails 4 + 1 < 5 and the cursor
            // stays on the last row instead of running past it.
            if (ds.active() && ds.recNo() + 1 < ds.recordCount()) ds.next();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void Tfrmqrnreportgc::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!shown_) FormShow();
}

void Tfrmqrnreportgc::FormShow() {
    shown_ = true;
    applyformrights(this);
    placereportform(this);
    cb_search->setCurrentText(QStringLiteral("名称"));
    // The combos are filled before openPanel(), because its query may already read their current
    // text.
    for (const Filter& f : std::as_const(filters_)) fillCodes(f.kind, frmqrndm->cds_khlx);
    fillCodes(dbl_yhxshbbdy, frmqrndm->cds_dy);
    code_ = pstr_bbdm.BBDM;
    def_ = gcpanelofcode(code_);
    // A code without a panel leaves current_ null, and the dialog opens with no panel shown.
    current_ = def_ ? panel(def_->key) : nullptr;
    if (current_) openPanel();
}

ClientDataSet* Tfrmqrnreportgc::dataset() const { return def_ ? frmqrndm->dataset(def_->dataset) : nullptr; }

// Starts each panel on the month in pstr_xtcs and then lets single codes override it, so a new
// code gets the month unless it is named below.
void Tfrmqrnreportgc::openPanel() {
    ReportPanel* p = current_;
    const QString& key = def_->key;
    p->fillUnits(pstr_user.DH);
    p->from->setDate(pstr_xtcs.MONTHFROM);
    p->to->setDate(pstr_xtcs.MONTHTO);
    if (code_ == "bbgc_khsjqpb") {
        p->from->setDate(pstr_xtcs.JYDATA);
        // This report has one date. printgrid() recognises that by the hidden end editor, and the
        // label between the two dates is found by its text.
        p->to->hide();
        for (QLabel* l : p->findChildren<QLabel*>())
            if (l->text() == QStringLiteral("到")) l->hide();
    } else if (code_ == "bbgc_khspccrbb" || code_ == "bbgc_cjrbb") {
        // Only the start moves to today; the end keeps the MONTHTO set above.
        p->from->setDate(QDate::currentDate());
    } else if (code_ == "bbgc_khktjcrbb") {
        p->from->setDate(pstr_xtcs.JYDATA);
        p->to->setDate(pstr_xtcs.JYDATA);
    }
    if (ClientDataSet* ds = dataset()) bindGrid(*p->grid, *ds);
    // A plain or Shift click on a title does nothing (no sorting); Ctrl still opens the
    // column-rights editor, which the grid signals apart.
    disconnect(p->grid, &grid::QrnGrid::titleClicked, nullptr, nullptr);
    p->applyChanges(gcheadings(code_, readslottitles(gcheadingsql(code_))));
    p->show();
    p->grid->show();
    if (key == "gc_jxsjxcmx") {
        bindGrid(*DBGgc_jxsjxcmxyhzl, frmqrndm->CdsQrnyhzlcx);
        disconnect(DBGgc_jxsjxcmxyhzl, &grid::QrnGrid::titleClicked, nullptr, nullptr);
        // Loads the statement for the customer list's current row, or closes it when the list has
        // none. The early return skips the general query and the column rights.
        DBGgc_jxsjxcmxyhzlCellClick();
        p->grid->setFooterVisible(true);
        return;
    }
    // gc_yhxsmx waits for the user to set a filter and query.
    if (key != "gc_yhxsmx") query();
    if (key == "gc_jxcqkb" || key == "gc_yhxsmx" || key == "yhssk" || key == "gc_ktfbqkb")
        applygridrights(p->grid, code_);
}

GcQueryInput Tfrmqrnreportgc::queryInput() const {
    GcQueryInput in;
    const ReportPanel* p = current_;
    in.code = code_;
    in.from = p->from->date();
    in.to = p->to->date();
    in.user = pstr_user.DH.trimmed();
    // A panel without filters gets a default Filter, and the test on byname then leaves the filter
    // fields at their defaults.
    const Filter f = filters_.value(def_->key);
    if (f.byname) {
        in.byname = f.byname->isChecked();
        in.name = f.name->text().trimmed();
        in.bykind = f.bykind->isChecked();
        in.kind = f.kind->currentText().trimmed();
    }
    // The region widgets belong to gc_yhxshbb but exist whichever panel is open, so they can be
    // read without a check.
    in.byregion = cb_yhxshbbdy->isChecked();
    in.region = dbl_yhxshbbdy->currentText().trimmed();
    in.oneunit = p->unitBox->isChecked();
    in.units = !frmqrndm->CdsQrnxtcs.isEmpty();
    in.unit = p->chosenUnit().trimmed();
    return in;
}

// Brings back slot columns that an earlier query hid for a zero sum. Slot 3 of block QC, for
// example, is QC_SL3; slot numbers outside 1 to 20 are passed over.
void Tfrmqrnreportgc::cjrbbColumns() {
    // 录入期初数: every slot's four columns and the block totals, nothing hidden.
    grid::QrnGrid& g = *current_->grid;
    const QVector<SlotTitle> rows = readslottitles(gcheadingsql(code_));
    for (const char* b : {"QC", "JC", "CC", "KC"}) {
        g.setColumnVisible(QString(b) + "_HJ", true);
        for (const SlotTitle& r : rows)
            if (r.n >= 1 && r.n <= 20) g.setColumnVisible(QStringLiteral("%1_SL%2").arg(b).arg(r.n), true);
    }
}

void Tfrmqrnreportgc::query() {
    ReportPanel* p = current_;
    ClientDataSet* ds = dataset();
    if (!p || !ds) return;
    const QString& key = def_->key;
    // The statement is read per customer, so a query here only reloads the one selected in the
    // list.
    if (key == "gc_jxsjxcmx") {
        DBGgc_jxsjxcmxyhzlCellClick();
        return;
    }
    // gc_khsjqpb shows no end date, so the range check would compare against a value the user
    // cannot see; yhssk is read without the check as well.
    if (key != "yhssk" && key != "gc_khsjqpb") {
        const QString refusal = gcdatecheck(p->from->date(), p->to->date());
        if (!refusal.isEmpty()) {
            showmsg(refusal, 2, kMsgNo);
            return;
        }
    }
    grid::QrnGrid& g = *p->grid;
    g.setFooterVisible(true);
    const FgsQuery q = gcquery(key, queryInput());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The result is kept so that the cursor is restored before a failed read returns.
    const bool read = Openwithsql(*ds, q.sql, q.params);
    QApplication::restoreOverrideCursor();
    if (!read) return;
    if (code_ == "bbgc_ktjxcqkb") hidezerosum(g, 3);
    if (key == "gc_khspccrbb" || key == "gc_khktjcrbb") hidezerosum(g, 1);
    if (key == "gc_yhxsmx") hidezerosum(g, 2);
    if (key == "gc_yhxshbb") gcsubtotals(*ds);
    if (key == "gc_cjrbb") {
        // The two branches oppose each other: entering opening figures needs the empty columns
        // that the normal view hides.
        if (cb_lrqcs->isChecked())
            cjrbbColumns();
        else
            hidezerosum(g, 1);
    }
}

void Tfrmqrnreportgc::generate() {
    ReportPanel* p = current_;
    // The statement leaves before the right is checked, since nothing is generated for it.
    if (!p || def_->key == "gc_jxsjxcmx" || rightshook(p->btnsc)) return;
    const QString& key = def_->key;
    if ((key == "gc_jxcqkb" || key == "gc_khspccrbb" || key == "gc_khktjcrbb") &&
        !askyesno(kAskOne, kAskCaption))
        return;
    // Only yhssk can generate for a chosen unit, and only with its box ticked and a unit list
    // loaded; the rest use the user's own.
    QString unit = pstr_user.DH.trimmed();
    if (key == "yhssk" && p->unitBox->isChecked() && !frmqrndm->CdsQrnxtcs.isEmpty())
        unit = p->chosenUnit().trimmed();
    // The report with a single date passes an empty end instead of the hidden editor's value.
    const QString to = key == "gc_khsjqpb" ? QString() : daytext(p->to->date());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    generateunits({unit}, {daytext(p->from->date()), to, code_, {}});
    QApplication::restoreOverrideCursor();
    // yhssk keeps its present rows until the user queries.
    if (key != "yhssk") query();
}

void Tfrmqrnreportgc::printgrid() {
    ReportPanel* p = current_;
    if (!p || (def_->key != "gc_khsjqpb" && rightshook(p->btnprint))) return;
    QString caption = windowTitle();
    // The caption names the region when it is ticked, and otherwise says that all customers are
    // included.
    if (def_->key == "gc_yhxshbb")
        caption +=
            cb_yhxshbbdy->isChecked() ? "___" + dbl_yhxshbbdy->currentText() : QStringLiteral(" 所有客户 ");
    // With the end editor hidden, the start date stands for both ends of the printed period.
    const QDate to = p->to->isHidden() ? p->from->date() : p->to->date();
    printgridreport(*p->grid, caption, periodline(p->from->date(), to, QDate::currentDate(), 5), false);
}

void Tfrmqrnreportgc::pop_zidinggeshiClick(bool design) {
    ReportPanel* p = panel("gc_khsjqpb");
    // printtemplate() returns the reason when it could not print, and an empty text otherwise.
    const QString why =
        printtemplate("bbgc_khsjqpb.fr3", QStringLiteral("客户司机欠瓶表"), frmqrndm->Cdsbbgc_khsjqpb,
                      reportdate(p->from->date()), pstr_user.SM, QStringLiteral("打印"), design);
    if (!why.isEmpty()) showmsg(why, 2, kMsgNo);
}

void Tfrmqrnreportgc::excel() {
    if (!current_ || rightshook(current_->btnexcel)) return;
    exportxls(*current_->grid);
}

// Reloads the customer list. When the search yields no statement the list is closed, and the call
// below then closes the customer statement too, so none stays on screen without its customer.
void Tfrmqrnreportgc::btnsearchokClick() {
    ClientDataSet& c = frmqrndm->CdsQrnyhzlcx;
    const FgsQuery q =
        gccustomersearch(cb_search->currentText(), Edit1->text().trimmed(), pstr_user.DH.trimmed());
    if (q.sql.isEmpty())
        c.close();
    else if (Openwithsql(c, q.sql, q.params))
        c.first();
    // The first customer's statement, or none when no customer came back.
    DBGgc_jxsjxcmxyhzlCellClick();
    Edit1->setFocus();
}

// Shows the statement of the list's current customer. It is also called directly after opening,
// querying and searching, so it cannot assume that a row was clicked or that the list is open.
void Tfrmqrnreportgc::DBGgc_jxsjxcmxyhzlCellClick() {
    ClientDataSet& c = frmqrndm->CdsQrnyhzlcx;
    ClientDataSet& st = frmqrndm->Cdsbbgc_khktjcb;
    ReportPanel* p = panel("gc_jxsjxcmx");
    if (!c.active() || c.isEmpty()) {
        st.close();
        return;
    }
    const FgsQuery q = gcstatement(c.value("HH"), pstr_user.DH.trimmed(), p->from->date(), p->to->date());
    if (!Openwithsql(st, q.sql, q.params)) return;
    // Only the last day's owed water stays, so that the footer shows the owed water at the end.
    for (int r = 0; r + 1 < st.recordCount(); ++r) {
        st.setRecNo(r);
        st.setValue("DQKC_QSS", 0);
        st.post();
    }
    // Folds the zeros into the data, so they do not remain as pending changes.
    st.mergeChangeLog();
    st.first();
    hidezerosum(*p->grid, 1);
}

void Tfrmqrnreportgc::btnwzzdmodelsaveClick() {
    ReportPanel* p = panel("gc_cjrbb");
    if (rightshook(p->findChild<QPushButton*>("btnwzzdmodelsave"))) return;
    ClientDataSet& ds = frmqrndm->Cdsbbgc_cjrbb;
    if (!ds.active()) return;
    // Posting the current row takes a value still being entered there into the save. An empty
    // sheet has no row to post.
    if (!ds.isEmpty()) {
        ds.edit();
        ds.post();
    }
    savecds(ds);
}

void Tfrmqrnreportgc::FormClose() {
    for (const char* k :
         {"gc_jxsjxcmx", "gc_jxcqkb", "gc_khspccrbb", "gc_khktjcrbb", "gc_cjrbb", "gc_yhxsmx"})
        panel(k)->grid->setFooterVisible(false);
    // Closes every dataset listed, not just the current panel's. The active() test makes a second
    // run do nothing.
    for (ClientDataSet* ds :
         {&frmqrndm->Cdsbbgc_yhxsmx, &frmqrndm->Cdsbbgc_jxcqkb, &frmqrndm->Cdsbbgc_khktjcrbb,
          &frmqrndm->Cdsbbgc_khspccrbb, &frmqrndm->Cdsbbgc_jxsjxcmx, &frmqrndm->Cdsbbgc_cjrbb,
          &frmqrndm->Cdsbbgc_khktjcb, &frmqrndm->CdsQrnyhzlcx})
        if (ds->active()) ds->close();
}

// Esc and the window's close both end here.
void Tfrmqrnreportgc::done(int r) {
    FormClose();
    QDialog::done(r);
}

void Tfrmqrnreportgc::closeEvent(QCloseEvent* e) {
    // QDialog::closeEvent() rejects a visible dialog and so reaches done(), where the closing
    // steps run again.
    FormClose();
    QDialog::closeEvent(e);
}

// The form takes no code as an argument: FormShow() reads it from pstr_bbdm, so code and title go
// through execreportform().
void openreportgc(const QString& code, const QString& title, QWidget* parent) {
    execreportform<Tfrmqrnreportgc>(code, title, parent);
}

}  // namespace qrn::client
