/*
 * Runs one dialog that serves several stock report modes, with all panels and grids built up front
 * and hidden. The first show reads the mode code from pstr_bbdm, turns it into a view and a range
 * flag, and reveals the matching part; the later handlers depend on that state. A day-book query
 * collects the panel's filters, opens the result in the shared dataset CdsQrnwzzd and, for a
 * range, replaces the balances by those of the first and last day. Locking runs the same query
 * again to refresh the marker. Ending the dialog closes the shared datasets, which live in
 * frmqrndm and not in the form.
 */
#include "wzzdgc.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "dataaccess.h"
#include "daylocks.h"
#include "definevar.h"
#include "exportxls.h"
#include "formparts.h"
#include "gridhelpers.h"
#include "messenger.h"
#include "qrndm.h"
#include "qrngrid.h"
#include "reportpanel.h"
#include "reportperiod.h"
#include "reportprint.h"
#include "rights.h"

namespace qrn::client {

// The picker belongs to parent and starts at Qt's default date, so the caller has to set a date
// before it is read, as FormShow does here.
QDateEdit* stockpicker(QWidget* parent, const QString& name) {
    auto* d = new QDateEdit(parent);
    d->setObjectName(name);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return d;
}

// Each item shows MCMC and carries the trimmed DH as its data, which is what the unit filters read
// back. The user's own unit is preselected; both sides are trimmed because findData compares
// exactly and "01 " would not match "01". If it is not found, the first item stays current, and a
// closed cds_xtcs leaves the box empty.
void fillunitlookup(QComboBox* box) {
    box->clear();
    ClientDataSet& x = frmqrndm->cds_xtcs;
    if (x.active())
        for (int r = 0; r < x.recordCount(); ++r)
            box->addItem(x.value(r, "MCMC").toString(), x.value(r, "DH").toString().trimmed());
    const int at = box->findData(pstr_user.DH.trimmed());
    if (at >= 0) box->setCurrentIndex(at);
}

// Overwrites the given columns of ds with those of the row in day that has the same trimmed key.
// The columns must have the same names in both datasets. If a key occurs twice in day, the later
// row wins. A product without a partner is cleared when empty is true and left alone when it is
// false: with 01 and 02 in ds and only 01 in day, 02 either turns null or keeps its figures. The
// current record of ds is left on the last edited row.
void copydaybalances(ClientDataSet& ds, const ClientDataSet& day, const QString& key,
                     const QStringList& columns, bool empty) {
    QHash<QString, int> rowOf;
    for (int r = 0; r < day.recordCount(); ++r) rowOf.insert(day.value(r, key).toString().trimmed(), r);
    for (int r = 0; r < ds.recordCount(); ++r) {
        const int at = rowOf.value(ds.value(r, key).toString().trimmed(), -1);
        if (at < 0 && !empty) continue;
        // Edits act on the current record, so the row has to be made current before edit(). The
        // loop counts by position and relies on post() not moving rows.
        ds.setRecNo(r);
        ds.edit();
        for (const QString& c : columns) ds.setValue(c, at >= 0 ? day.value(at, c) : QVariant());
        ds.post();
    }
}

namespace {

// Hidden at first because the form builds a grid for every view and FormShow reveals the one that
// the mode needs. The frozen count is taken from the left, so the product columns have to lead the
// list.
grid::QrnGrid* makeGrid(QWidget* parent, const QString& name, const QVector<ColDef>& cols, int frozen) {
    auto* g = named(new grid::QrnGrid(parent), name);
    g->setReadOnly(true);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    designcolumns(*g, cols);
    g->setFrozenColumns(frozen);
    g->hide();
    return g;
}

// The date print of the grid prints: "2024年03月05日".
QString printday(const QDate& d) { return reportdate(d); }
}  // namespace

// Builds the widgets for all modes, since the mode is not read until the first show. The panel
// builders come first because they create the panels that are then added to the layout.
Tfrmwzzdgc::Tfrmwzzdgc(QWidget* parent) : QDialog(parent) {
    setObjectName("frmwzzdgc");
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    buildDaybookPanel();
    buildLedgerPanel();
    buildMonthlyPanel();
    box->addWidget(pan_wzzd);
    box->addWidget(pan_khktjcb);
    box->addWidget(pan_khxsnian);
    DBG_kccxgc_cl = makeGrid(this, "DBG_kccxgc_cl", gcmaterialcolumns(), 2);
    DBG_kccxgc_cp = makeGrid(this, "DBG_kccxgc_cp", gcfinishedcolumns(), 2);
    DBG_kccxgc_kt = makeGrid(this, "DBG_kccxgc_kt", gcbucketcolumns(), 2);
    // The bucket grid's two amounts: whole numbers in the cells, cents in the footer.
    for (const char* f : {"GC_KTXSJE", "GC_KTSSJE"})
        DBG_kccxgc_kt->setFooter(f, grid::FooterKind::Sum, QStringLiteral("0.00"));
    // All three grids show the same dataset, so one query serves whichever grid is visible. Only
    // one of them can be meaningful at a time.
    for (grid::QrnGrid* g : {DBG_kccxgc_cl, DBG_kccxgc_cp, DBG_kccxgc_kt}) {
        g->setFooterLabel("SPCODE", QStringLiteral("合计"));
        bindGrid(*g, frmqrndm->CdsQrnwzzd);
    }
    DBG_khktjcb = makeGrid(this, "DBG_khktjcb", gcbucketledgercolumns(), 3);
    DBG_khktjcb_sp = makeGrid(this, "DBG_khktjcb_sp", gcprepaidledgercolumns(), 1);
    DBG_khxsnian = makeGrid(this, "DBG_khxsnian", gcmonthlycolumns(), 1);
    bindGrid(*DBG_khktjcb, frmqrndm->Cdsbbgc_khktjcb);
    bindGrid(*DBG_khktjcb_sp, frmqrndm->Cdsbbgc_khktjcb);
    bindGrid(*DBG_khxsnian, frmqrndm->Cdsbbgc_khxsnian);
    // Hidden widgets take no room in a layout, so with equal stretch the visible grid gets all the
    // space below the panel.
    for (grid::QrnGrid* g :
         {DBG_kccxgc_cl, DBG_kccxgc_cp, DBG_kccxgc_kt, DBG_khktjcb, DBG_khktjcb_sp, DBG_khxsnian})
        box->addWidget(g, 1);

    // With this policy Qt builds the context menu from the widget's own actions, so addAction is
    // all that the menu needs.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* exitItem = new QAction(QStringLiteral("退出"), this);
    exitItem->setObjectName("N3");
    connect(exitItem, &QAction::triggered, this, &QDialog::close);
    addAction(exitItem);
}

Tfrmwzzdgc::~Tfrmwzzdgc() = default;

// Creates the filter row hidden and wires its signals. Which controls finally appear is decided in
// FormShow, by the rights and by whether the mode covers a range.
void Tfrmwzzdgc::buildDaybookPanel() {
    pan_wzzd = named(new QWidget(this), "pan_wzzd");
    auto* row = new QHBoxLayout(pan_wzzd);
    row->setContentsMargins(2, 2, 2, 2);
    DTP_gckccx_from = stockpicker(pan_wzzd, "DTP_gckccx_from");
    lab_gckccx_to = new QLabel(QStringLiteral("到"), pan_wzzd);
    DTP_gckccx_to = stockpicker(pan_wzzd, "DTP_gckccx_to");
    rb_wzzd_spcode = named(new QRadioButton(QStringLiteral("代码"), pan_wzzd), "rb_wzzd_spcode");
    // Radio buttons with the same parent exclude each other, so exactly one of the code and class
    // filters is active in a query.
    rb_wzzd_spcode->setChecked(true);
    cb_wzzd_spcode_edit = named(new QLineEdit(pan_wzzd), "cb_wzzd_spcode_edit");
    rb_wzzd_lb = named(new QRadioButton(QStringLiteral("类别"), pan_wzzd), "rb_wzzd_lb");
    cb_wzzd_lb_edit = named(new QComboBox(pan_wzzd), "cb_wzzd_lb_edit");
    // Editable, so a class that is not in the list can be typed; the query takes the text and not
    // the index.
    cb_wzzd_lb_edit->setEditable(true);
    cb_dyzero = named(new QCheckBox(QStringLiteral("不等于零"), pan_wzzd), "cb_dyzero");
    cb_wzzddwselected = named(new QCheckBox(QStringLiteral("单位(不选表所有)"), pan_wzzd),
                              "cb_wzzddwselected", kTagHiddenUnlessGranted);
    cb_wzzddwselected->setChecked(true);
    DBL_rzxtcscd = named(new QComboBox(pan_wzzd), "DBL_rzxtcscd", kTagHiddenUnlessGranted);
    DBL_rzxtcscd->setMinimumWidth(140);
    btnwzzdrefresh = named(new QPushButton(QStringLiteral("查询"), pan_wzzd), "btnwzzdrefresh");
    btnwzzdlocked =
        named(new QPushButton(QStringLiteral("加锁"), pan_wzzd), "btnwzzdlocked", kTagDisabledUnlessGranted);
    btnwzzddatachange = named(new QPushButton(QStringLiteral("调整"), pan_wzzd), "btnwzzddatachange",
                              kTagHiddenUnlessGranted);
    btnwzzdunlocked = named(new QPushButton(QStringLiteral("解锁"), pan_wzzd), "btnwzzdunlocked",
                            kTagDisabledUnlessGranted);
    btnwzpdprint = named(new QPushButton(QStringLiteral("打印"), pan_wzzd), "btnwzpdprint");
    btnwzzdxls =
        named(new QPushButton(QStringLiteral("Excel"), pan_wzzd), "btnwzzdxls", kTagDisabledUnlessGranted);
    img_locked = named(new QLabel(QStringLiteral("已加锁"), pan_wzzd), "img_locked");
    img_locked->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    img_locked->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{
             DTP_gckccx_from, lab_gckccx_to, DTP_gckccx_to, rb_wzzd_spcode, cb_wzzd_spcode_edit, rb_wzzd_lb,
             cb_wzzd_lb_edit, cb_dyzero, cb_wzzddwselected, DBL_rzxtcscd, btnwzzdrefresh, btnwzzdlocked,
             btnwzzdunlocked, btnwzzddatachange, btnwzpdprint, btnwzzdxls, img_locked})
        row->addWidget(w);
    row->addStretch();
    pan_wzzd->hide();

    // The filter boxes report their focus to eventFilter, which ties each box to its radio button.
    cb_wzzd_spcode_edit->installEventFilter(this);
    cb_wzzd_lb_edit->installEventFilter(this);
    connect(cb_wzzd_spcode_edit, &QLineEdit::returnPressed, this, [this] { btnwzzdrefreshClick(); });
    connect(btnwzzdrefresh, &QPushButton::clicked, this, [this] { btnwzzdrefreshClick(); });
    connect(btnwzzdlocked, &QPushButton::clicked, this, [this] { btnwzzdlockedClick(); });
    connect(btnwzzdunlocked, &QPushButton::clicked, this, [this] { btnwzzdunlockedClick(); });
    connect(btnwzzddatachange, &QPushButton::clicked, this, [this] { btnwzzddatachangeClick(); });
    connect(btnwzpdprint, &QPushButton::clicked, this, [this] { btnkccxprintClick(); });
    connect(btnwzzdxls, &QPushButton::clicked, this, [this] { btnwzzdxlsClick(); });
}

// Focus changes are only observed and still reach the widget. Return or keypad Enter in edit_glhh
// is consumed when cb_glhh is ticked, so the key starts that one query and does not also trigger a
// default button of the dialog. Without the tick it takes its normal course.
bool Tfrmwzzdgc::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::FocusIn) {
        // Entering a filter box picks its radio.
        if (o == cb_wzzd_spcode_edit) rb_wzzd_spcode->setChecked(true);
        if (o == cb_wzzd_lb_edit) rb_wzzd_lb->setChecked(true);
    }
    if (e->type() == QEvent::KeyPress && o == edit_glhh) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && cb_glhh->isChecked()) {
            btnbbgc_khktjcbcxglhhClick();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// Qt sends a show event each time the window appears again, for example after being minimised. The
// flag keeps such a later show from resetting the dates and filters the operator has entered.
void Tfrmwzzdgc::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!shown_) FormShow();
}

// Sets the form up for its mode. pstr_bbdm.BBDM must hold the mode code before the dialog is
// shown, because it is read here once, and daybookGrid and the queries go by the view derived from
// it. The rights are applied before the mode's own showing and hiding.
void Tfrmwzzdgc::FormShow() {
    shown_ = true;
    closed_ = false;
    mode_ = pstr_bbdm.BBDM;
    view_ = gcmode(mode_);
    applyrights(this);
    placereportform(this);
    for (QPushButton* b : {btnkhktjcblocked, btnkhktjcbunlocked}) b->hide();
    cb_dyzero->show();
    DTP_gckccx_from->setDate(pstr_xtcs.JYDATA);
    DTP_gckccx_to->setDate(QDate::currentDate());
    DTP_khktjcb_from->setDate(pstr_xtcs.JYDATA);
    DTP_khktjcb_to->setDate(pstr_xtcs.JYDATA);
    fillunitlookup(DBL_rzxtcscd);
    fillunitlookup(DBL_khktjcbdwselected);
    fillunitlookup(DBL_khxsniandwselected);

    // The class list depends on the view, so it can only be filled after gcmode. Without classes
    // the box stays blank.
    const QStringList classes = gcclasslist(view_.view);
    cb_wzzd_lb_edit->clear();
    cb_wzzd_lb_edit->addItems(classes);
    if (!classes.isEmpty()) cb_wzzd_lb_edit->setCurrentText(classes.first());

    // The ledger view has no day-book grid, so this block is skipped for it and layoutLedger does
    // the rest.
    if (grid::QrnGrid* g = daybookGrid()) {
        g->setFooterVisible(true);
        g->show();
        // The bucket grid gets its column rights already at this point; the other day-book grids
        // get theirs after the first query.
        if (view_.view == GcView::Buckets) applycolright(*g, mode_);
    }
    if (view_.view == GcView::Ledger) {
        layoutLedger();
        return;
    }
    pan_wzzd->show();
    lab_gckccx_to->setVisible(view_.range);
    DTP_gckccx_to->setVisible(view_.range);
    // Hidden, the box cannot be ticked by the operator, so a range query is not limited to
    // non-zero rows through it.
    if (view_.range) cb_dyzero->hide();
    // The one-day bucket view opens with a code already filled in; the other views start with an
    // empty code box.
    if (view_.view == GcView::Buckets && !view_.range) {
        rb_wzzd_spcode->setChecked(true);
        cb_wzzd_spcode_edit->setText(QStringLiteral("1"));
    }
}

// Materials and Other share one grid. Callers take nullptr to mean that there is nothing to query,
// print or export. A new GcView value would also end at nullptr until it gets a case here.
grid::QrnGrid* Tfrmwzzdgc::daybookGrid() const {
    switch (view_.view) {
        case GcView::Materials:
        case GcView::Other:
            return DBG_kccxgc_cl;
        case GcView::Finished:
            return DBG_kccxgc_cp;
        case GcView::Buckets:
            return DBG_kccxgc_kt;
        case GcView::Ledger:
            break;
    }
    return nullptr;
}

// The unit whose day book is read. The box counts only when it is ticked and CdsQrnxtcs holds
// rows; otherwise the user's own DH is used. The range balances call this too, so they are read
// for the same unit as the main query.
QString Tfrmwzzdgc::daybookUnit() const {
    if (cb_wzzddwselected->isChecked() && !frmqrndm->CdsQrnxtcs.isEmpty())
        return DBL_rzxtcscd->currentData().toString().trimmed();
    return pstr_user.DH;
}

void Tfrmwzzdgc::btnwzzdrefreshClick() {
    grid::QrnGrid* g = daybookGrid();
    if (!g) return;
    // Only a range is checked, since the second picker is hidden in the one-day modes. A refusal
    // leaves the rows already on screen untouched.
    if (view_.range) {
        const QString refusal = gcrangecheck(DTP_gckccx_from->date(), DTP_gckccx_to->date());
        if (!refusal.isEmpty()) {
            showmsg(refusal, 2, kMsgNo);
            return;
        }
    }
    GcDaybookInput in;
    in.code = mode_;
    in.from = DTP_gckccx_from->date();
    in.to = DTP_gckccx_to->date();
    in.byclass = rb_wzzd_lb->isChecked();
    in.lb = cb_wzzd_lb_edit->currentText();
    in.bycode = rb_wzzd_spcode->isChecked();
    in.spcode = cb_wzzd_spcode_edit->text();
    in.unit = daybookUnit();
    in.nonzero = cb_dyzero->isChecked();
    ClientDataSet& ds = frmqrndm->CdsQrnwzzd;
    // Asks for all rows at once, because the balance copy afterwards walks through the complete
    // result by row number.
    ds.setPacketRecords(-1);
    const FgsQuery q = gcdaybookquery(in);
    // There must be no return between setting and restoring the cursor; Qt stacks override
    // cursors, and one left behind would keep the wait cursor on the whole application.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool read = Openwithsql(ds, q.sql, q.params);
    if (read && view_.range) daybookRangeBalances();
    QApplication::restoreOverrideCursor();
    // The first row speaks for the whole result. A failed or empty query counts as not locked, so
    // the marker from an earlier query disappears.
    const bool locked = read && !ds.isEmpty() && ds.value(0, "LOCKED").toInt() == 1;
    img_locked->setVisible(locked);
    // These run after the range balances are in place, so they see the final figures and not the
    // sums.
    hidezerosum(*g, 2);
    applycolright(*g, mode_);
}

// Movements may be added up over days, but balances may not. With openings of 10, 12 and 9 and
// closings of 12, 9 and 15, the sums would be 31 and 36, while the range really opens with 10 and
// closes with 15.
void Tfrmwzzdgc::daybookRangeBalances() {
    // The first and last day that hold data replace the summed balances.
    const QString unit = daybookUnit();
    ClientDataSet& t = frmqrndm->CdsQrntemp1;
    const FgsQuery days = gcdaybookdays(unit, DTP_gckccx_from->date(), DTP_gckccx_to->date());
    if (!Openwithsql(t, days.sql, days.params) || t.isEmpty()) return;
    // Both days are copied into strings because t is reused for the balance queries, which
    // overwrites this result.
    const QString first = t.value(0, "MINDAY").toString().trimmed();
    const QString last = t.value(0, "MAXDAY").toString().trimmed();
    // The pickers keep the range the operator typed; only the balances come from these days.
    if (first.size() <= 4) return;
    ClientDataSet& ds = frmqrndm->CdsQrnwzzd;
    // The opening figures come from the first day and the closing ones from the last. The two
    // passes are independent: if one query fails, the other side is still replaced.
    for (const bool opening : {true, false}) {
        const FgsQuery q = gcdaybookbalances(unit, opening ? first : last, opening);
        // A product without a row on that day keeps the range sum.
        if (Openwithsql(t, q.sql, q.params))
            copydaybalances(ds, t, "SPCODE", opening ? gcdaybookopeningcolumns() : gcdaybookclosingcolumns(),
                            false);
    }
    t.close();
    // Client copies only: nothing of this is ever applied.
    ds.mergeChangeLog();
    // The copying left the current record on the last edited row, so the grid is taken back to the
    // top.
    ds.first();
}

// Locks or unlocks the chosen unit's days and then queries again, which sets the marker from the
// LOCKED value just stored. If lockunit returns false, nothing on screen changes.
void Tfrmwzzdgc::lockDaybook(bool lock) {
    if (rightshook(lock ? btnwzzdlocked : btnwzzdunlocked)) return;
    const QDate from = DTP_gckccx_from->date();
    // In a one-day mode the hidden second picker still holds today's date. Using it would turn a
    // lock of 2024-03-05 into a lock of every day from then until today.
    const QDate to = view_.range ? DTP_gckccx_to->date() : from;
    const QString unit =
        cb_wzzddwselected->isChecked() ? DBL_rzxtcscd->currentData().toString().trimmed() : pstr_user.DH;
    if (!lockunit(unit, from, to, lock, false)) return;
    img_locked->hide();
    btnwzzdrefreshClick();
}

void Tfrmwzzdgc::btnwzzddatachangeClick() {
    if (rightshook(btnwzzddatachange)) return;
    QString r;
    // A failed call puts the server's error text into r, so a broken call and a refusal both end
    // in the one comparison below. Success gives no message and does not query again.
    if (!frmqrndm->server().call(QStringLiteral("ifchange"), {pstr_user.DH, daytext(DTP_gckccx_from->date())},
                                 &r))
        r = frmqrndm->server().error();
    if (r != kResultYes) showmsg(kSaveError, 2, kMsgNo);
}

void Tfrmwzzdgc::btnkccxprintClick() {
    if (rightshook(btnwzpdprint)) return;
    grid::QrnGrid* g = daybookGrid();
    if (!g) return;
    // The materials title is the default and so also covers the Other view, which uses the same
    // grid.
    QString title = QStringLiteral("材料进销存日报");
    if (view_.view == GcView::Finished) title = QStringLiteral("产品进销存日报");
    if (view_.view == GcView::Buckets) title = QStringLiteral("空桶进销存日报");
    const QString today = QStringLiteral("统计周期:") + printday(DTP_gckccx_from->date()) + QString(14, ' ') +
                          QStringLiteral("打印日期:") + printday(QDate::currentDate());
    printgridreport(*g, title, today, true);
}

void Tfrmwzzdgc::btnwzzdxlsClick() {
    if (rightshook(btnwzzdxls)) return;
    if (grid::QrnGrid* g = daybookGrid()) exportxls(*g);
}

// Safe to call repeatedly: closed_ turns a second call into a no-op, and FormShow clears it. The
// datasets outlive the form, so rows left open would still be there for the next user of them.
void Tfrmwzzdgc::FormClose() {
    if (closed_) return;
    closed_ = true;
    for (ClientDataSet* ds : {&frmqrndm->CdsQrnwzzd, &frmqrndm->Cdsbbgc_khktjcb, &frmqrndm->Cdsbbgc_khxsnian})
        if (ds->active()) ds->close();
    for (grid::QrnGrid* g :
         {DBG_kccxgc_cl, DBG_kccxgc_cp, DBG_kccxgc_kt, DBG_khktjcb, DBG_khktjcb_sp, DBG_khxsnian})
        g->setFooterVisible(false);
}

// Esc, 退出 and the window's close all end here.
void Tfrmwzzdgc::done(int r) {
    // Comes before the base call, which hides the dialog and ends its modal loop; the opener
    // therefore finds the datasets closed when it carries on.
    FormClose();
    QDialog::done(r);
}

// The form takes no mode argument. FormShow reads pstr_bbdm.BBDM, so the code has to be there
// before the dialog appears.
void showwzzdgc(const QString& code, const QString& caption, QWidget* parent) {
    execreportform<Tfrmwzzdgc>(code, caption, parent);
}

}  // namespace qrn::client
