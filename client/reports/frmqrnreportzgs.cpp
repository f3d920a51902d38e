/*
 * Builds a dialog with one hidden panel per entry of zgspanels and works with a single one of
 * them. The first show reads the report code from pstr_bbdm, sets def_ and current_ from it and
 * opens that panel with its dates, headings and a first query. Button clicks lead to form methods
 * that act on current_ and def_, not on a panel passed to them. Generating runs for a list of
 * units and then queries again, so the grid shows the table as it now stands. A code that no panel
 * serves leaves both pointers null, and the actions then return at once.
 */
#include "frmqrnreportzgs.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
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
const QString kAskAll = QStringLiteral("真的生成所有店的报表吗?");
const QString kAskCaption = QStringLiteral("提示");
const QString kDayNotLocked = QStringLiteral("本日业务没有加锁,不能打印!");

// The panels that keep the unit box and lookup. generate() branches on the same two keys, so a key
// added here needs a branch there too, or it would run for the user's own unit whatever is picked.
bool hasUnitChoice(const QString& key) { return key == "lhtjb" || key == "xjxslrb"; }
}  // namespace

Tfrmqrnreportzgs::Tfrmqrnreportzgs(QWidget* parent) : QDialog(parent) {
    setObjectName("frmqrnreportzgs");
    setWindowTitle(QStringLiteral("盈亏情况统计"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    for (const ZgsPanelDef& d : zgspanels()) {
        const QString& k = d.key;
        auto* p = new ReportPanel(
            k, {"cb_" + k + "selectcd", "DBL_" + k + "selectcd", "lab_" + k + "selectcd"}, {}, true, this);
        p->setColumns(zgscolumns(k));
        // Titles do nothing on this form: no sorting, and the rights model's column hook is
        // kept off the grids (it hooks each grid once, by this mark).
        p->grid->setSortingEnabled(false);
        p->grid->setProperty("qrnRightsHooked", true);
        // The connects below and queryInput() use unitBox and unitLookup on panels without a
        // choice as well, so dropUnitChoice must leave both widgets alive.
        if (!hasUnitChoice(k)) p->dropUnitChoice();
        // An invalid QVariant removes a dynamic property, so the hint has no tag left when
        // applyformrights runs in FormShow.
        p->hint->setProperty(kTagProperty, QVariant());
        p->hint->hide();
        p->hide();
        box->addWidget(p, 1);
        panels_.insert(k, p);
        connect(p->btnsc, &QPushButton::clicked, this, [this] { generate(); });
        connect(p->btncx, &QPushButton::clicked, this, [this] { query(); });
        connect(p->btnprint, &QPushButton::clicked, this, [this] { printgrid(); });
        connect(p->btnexcel, &QPushButton::clicked, this, [this] { excel(); });
        // Ctrl on the unit choice opens the rights editor and leaves the choice as it was.
        connect(p->unitBox, &QCheckBox::clicked, this, [p](bool on) {
            // setChecked does not emit clicked, so putting the tick back does not call this
            // handler again.
            if (rightshook(p->unitBox)) p->unitBox->setChecked(!on);
        });
        connect(p->unitLookup, qOverload<int>(&QComboBox::activated), this,
                [p] { rightshook(p->unitLookup); });
        if (d.deletes) {
            QPushButton* del = p->addButton("btn" + k + "delete", QStringLiteral("删除"), kTagDisable);
            connect(del, &QPushButton::clicked, this, [this] { deleterow(); });
        }
    }
    // The options are added after the loop because panel() finds the panels only then; zgspanels
    // must hold both keys, as the results are used without a null check.
    cb_lhtjbnb = panel("lhtjb")->addOption(new QCheckBox(QStringLiteral("年报汇总")), "cb_lhtjbnb");
    ReportPanel* lr = panel("xjxslrb");
    cb_xjxslrbspcode = lr->addOption(new QCheckBox(QStringLiteral("代码")), "cb_xjxslrbspcode");
    edit_xjxslrbspcode = lr->addOption(new QLineEdit, "edit_xjxslrbspcode");
    setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* exitItem = new QAction(QStringLiteral("退出"), this);
    exitItem->setObjectName("N1");
    connect(exitItem, &QAction::triggered, this, &QDialog::close);
    addAction(exitItem);
}

Tfrmqrnreportzgs::~Tfrmqrnreportzgs() = default;

void Tfrmqrnreportzgs::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A dialog can be shown again after being hidden; without the flag that would reset the dates
    // the user picked and query again.
    if (!shown_) FormShow();
}

void Tfrmqrnreportzgs::FormShow() {
    shown_ = true;
    applyformrights(this);
    placereportform(this);
    // The code is copied once here, so the opener has to fill pstr_bbdm before the form is shown.
    code_ = pstr_bbdm.BBDM;
    def_ = zgspanelofcode(code_);
    current_ = def_ ? panel(def_->key) : nullptr;
    if (current_) openPanel();
}

ClientDataSet* Tfrmqrnreportzgs::dataset() const { return def_ ? frmqrndm->dataset(def_->dataset) : nullptr; }

void Tfrmqrnreportzgs::openPanel() {
    ReportPanel* p = current_;
    const QString& key = def_->key;
    grid::QrnGrid& g = *p->grid;
    p->fillUnits(pstr_user.DH);
    // This report starts on the single business day; the other panels start on the month range of
    // pstr_xtcs.
    if (key == "xjxslrb") {
        p->from->setDate(pstr_xtcs.JYDATA);
        p->to->setDate(pstr_xtcs.JYDATA);
    } else {
        p->from->setDate(pstr_xtcs.MONTHFROM);
        p->to->setDate(pstr_xtcs.MONTHTO);
    }
    // Binding comes before the disconnect below, which has no receiver given and so drops whatever
    // is connected to titleClicked by then.
    if (ClientDataSet* ds = dataset()) bindGrid(g, *ds);
    // A title click does nothing here: no sorting, no column-rights hook.
    disconnect(&g, &grid::QrnGrid::titleClicked, nullptr, nullptr);
    if (key == "skmx") g.setFieldWidth("MC", 60);
    cb_lhtjbnb->setVisible(code_ == "bb_lhtjbnb");
    if (code_ == "bb_lhtjbmx") {
        g.setTitle("MC", QStringLiteral("日期"));
        g.setFieldWidth("MC", 60);
    } else if (code_ == "bb_lhtjbnb") {
        g.setTitle("MC", QStringLiteral("年月"));
        g.setFieldWidth("MC", 45);
    } else if (code_ == "bb_lhtjbhz") {
        // Unticked as well as hidden, because generate() and queryInput() read the box even when
        // it can't be seen; left ticked, it would hold the summary to one unit with no way to
        // change it.
        p->unitBox->setChecked(false);
        p->unitBox->hide();
        p->unitLookup->hide();
    }
    p->applyChanges(zgsheadings(code_, readslottitles(zgsheadingsql(code_))));
    p->show();
    g.show();
    query();
}

// Falls back on the user's own unit when the unit table has no rows and the lookup therefore has
// nothing to offer.
QString Tfrmqrnreportzgs::oneUnit() const {
    return frmqrndm->CdsQrnxtcs.isEmpty() ? pstr_user.DH.trimmed() : current_->chosenUnit().trimmed();
}

ZgsQueryInput Tfrmqrnreportzgs::queryInput() const {
    ZgsQueryInput in;
    in.code = code_;
    in.from = current_->from->date();
    in.to = current_->to->date();
    in.oneunit = current_->unitBox->isChecked();
    // Passed on so that zgsquery can tell an empty unit list from a picked unit; in.unit has no
    // fallback here, unlike oneUnit().
    in.units = !frmqrndm->CdsQrnxtcs.isEmpty();
    in.unit = current_->chosenUnit().trimmed();
    in.yearly = cb_lhtjbnb->isChecked();
    in.byspcode = cb_xjxslrbspcode->isChecked();
    in.spcode = edit_xjxslrbspcode->text().trimmed();
    return in;
}

void Tfrmqrnreportzgs::query() {
    ReportPanel* p = current_;
    ClientDataSet* ds = dataset();
    if (!p || !ds) return;
    const QString& key = def_->key;
    grid::QrnGrid& g = *p->grid;
    g.setFooterVisible(true);
    // The yearly code keeps the width of 45 from openPanel; the other codes of this panel get 60
    // on each query.
    if (key == "lhtjb" && code_ != "bb_lhtjbnb") g.setFieldWidth("MC", 60);
    const FgsQuery q = zgsquery(key, queryInput());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool read = Openwithsql(*ds, q.sql, q.params);
    // Restored before the result is tested, since the early return on a failed read would
    // otherwise leave the wait cursor on.
    QApplication::restoreOverrideCursor();
    if (!read) return;
    if (key == "skmx") hidezerosum(g, 2);
    if (key == "fytjb") hidezerosum(g, 3);
    if (key == "xjxslrb") g.setFieldWidth("BZ", 160);
}

// Every call goes through the connection, which comes up again first when it was lost.
void Tfrmqrnreportzgs::runUnits(const QStringList& units, const QString& bz) {
    const QString from = daytext(current_->from->date());
    const QString to = daytext(current_->to->date());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // All units of the list get the same four arguments; bz is empty except for the lhtjb panel.
    generateunits(units, {from, to, code_, bz});
    QApplication::restoreOverrideCursor();
}

// For all units, lhtjb asks twice and xjxslrb once, with the all-units question; the panels
// without a unit choice ask once and use the user's own unit. Any "no" returns before a call is
// made and before the query.
void Tfrmqrnreportzgs::generate() {
    ReportPanel* p = current_;
    if (!p || rightshook(p->btnsc)) return;
    const QString& key = def_->key;
    const bool one = p->unitBox->isChecked();
    if (key == "lhtjb") {
        if (!askyesno(kAskOne, kAskCaption)) return;
        // The check box decides this, not the report code: bb_lhtjbnb with the box unticked still
        // sends yearyue.
        const QString bz = cb_lhtjbnb->isChecked() ? QStringLiteral("yearyear") : QStringLiteral("yearyue");
        if (one) {
            runUnits({oneUnit()}, bz);
        } else {
            if (!askyesno(kAskAll, kAskCaption)) return;
            runUnits(unitlist(), bz);
        }
    } else if (key == "xjxslrb") {
        if (one) {
            if (!askyesno(kAskOne, kAskCaption)) return;
            runUnits({oneUnit()}, {});
        } else {
            if (!askyesno(kAskAll, kAskCaption)) return;
            runUnits(unitlist(), {});
        }
    } else {
        if (!askyesno(kAskOne, kAskCaption)) return;
        runUnits({pstr_user.DH.trimmed()}, {});
    }
    query();
}

void Tfrmqrnreportzgs::printgrid() {
    ReportPanel* p = current_;
    if (!p || rightshook(p->btnprint)) return;
    if (def_->key == "xjxslrb") {
        // The day lock belongs to a unit, so the unit tested is the picked one when the box is
        // ticked and the user's own otherwise.
        const QString dh = p->unitBox->isChecked() ? oneUnit() : pstr_user.DH.trimmed();
        ClientDataSet& t = frmqrndm->CdsQrntemp1;
        const bool read =
            Openwithsql(t, "SELECT LOCKED FROM QRNWZZDDATA WHERE PCDATA = :day AND DH = :dh AND LOCKED = 1",
                        {{"day", daytext(p->from->date())}, {"dh", dh}});
        // A failed read refuses the print just as a missing lock row does.
        if (!read || t.isEmpty()) {
            showmsg(kDayNotLocked, 5, kMsgNo);
            return;
        }
    }
    printgridreport(*p->grid, windowTitle(),
                    periodline(p->from->date(), p->to->date(), QDate::currentDate(), def_->spaces),
                    def_->landscape);
}

void Tfrmqrnreportzgs::excel() {
    if (!current_ || rightshook(current_->btnexcel)) return;
    exportxls(*current_->grid);
}

void Tfrmqrnreportzgs::deleterow() {
    if (!current_ || !def_->deletes) return;
    // The button is found by object name, so this text must match the name given in the
    // constructor.
    if (rightshook(current_->findChild<QPushButton*>("btn" + def_->key + "delete"))) return;
    ClientDataSet* ds = dataset();
    if (!ds || ds->isEmpty()) return;
    // Saved only when the row was really removed from the dataset.
    if (ds->deleteRecord()) savecds(*ds);
}

// Must stand being run twice: for a visible dialog QDialog::closeEvent calls reject(), which ends
// in done(), so closing the window comes here from both.
void Tfrmqrnreportzgs::FormClose() {
    for (ReportPanel* p : panels_)
        if (p->key != "xjxslrb") p->grid->setFooterVisible(false);
    // The dataset stays open for xjxslrb and for the codes bb_lhtjbmx and bb_lhtjbnb.
    if (def_ && def_->key != "xjxslrb" && code_ != "bb_lhtjbmx" && code_ != "bb_lhtjbnb")
        if (ClientDataSet* ds = dataset()) ds->close();
}

// Esc and the window's close both end here.
void Tfrmqrnreportzgs::done(int r) {
    FormClose();
    QDialog::done(r);
}

void Tfrmqrnreportzgs::closeEvent(QCloseEvent* e) {
    FormClose();
    QDialog::closeEvent(e);
}

void openreportzgs(const QString& code, const QString& title, QWidget* parent) {
    execreportform<Tfrmqrnreportzgs>(code, title, parent);
}

}  // namespace qrn::client
