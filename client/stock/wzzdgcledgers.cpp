// The customer-ledger modes of Tfrmwzzdgc: the bucket and prepaid day books of works customers
// (one day, a day range, one card over days) and the customer sales by month of one year.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "dataaccess.h"
#include "daylocks.h"
#include "definevar.h"
#include "exportxls.h"
#include "gridhelpers.h"
#include "messenger.h"
#include "qrndm.h"
#include "qrngrid.h"
#include "reportpanel.h"
#include "reportperiod.h"
#include "reportprint.h"
#include "rights.h"
#include "wzzdgc.h"

namespace qrn::client {

namespace {
const QString kHint = QStringLiteral(
    "进仓包括的交易：回桶,退水,换桶,修桶,卖桶,押桶,借桶,送桶-----出仓包括的交易：出仓,赠送,补水,还桶,退桶");

// Sets the object name, stores the rights tag and appends the widget, then hands the same typed
// pointer back so creation and member assignment fit in one statement. A tag of 0 sets no rights
// property at all.
template <class W>
W* add(QHBoxLayout* row, W* w, const QString& name, int tag = 0) {
    w->setObjectName(name);
    if (tag) w->setProperty(kRightsTagProperty, tag);
    row->addWidget(w);
    return w;
}

QDateEdit* addPicker(QHBoxLayout* row, QWidget* parent, const QString& name) {
    return add(row, stockpicker(parent, name), name);
}

// Refills the list from the rows by index, without moving the dataset's current record. A closed
// dataset leaves the list empty. Without a data field the entries carry an invalid QVariant, so
// such a list, like yhzl_dy, has to be read by its text and not by currentData().
void fillCodes(QComboBox* box, ClientDataSet& ds, const QString& text, const QString& data) {
    box->clear();
    if (!ds.active()) return;
    for (int r = 0; r < ds.recordCount(); ++r)
        box->addItem(ds.value(r, text).toString(), data.isEmpty() ? QVariant() : ds.value(r, data));
}

// Tells the two modes shown in DBG_khktjcb_sp from those shown in DBG_khktjcb. Grid choice,
// printing, export and the zero-sum hiding all go through this test, so a new prepaid mode has to
// be added here.
bool isPrepaid(const QString& code) { return code == "khqssjcb" || code == "khqssjcbhz"; }
}  // namespace

// Creates the controls of all day-book modes once, in their left-to-right order. Nothing here
// looks at mode_: layoutLedger later shows what the mode needs, and cb_glhhClick swaps controls
// between the day view and the card view.
void Tfrmwzzdgc::buildLedgerPanel() {
    pan_khktjcb = new QWidget(this);
    pan_khktjcb->setObjectName("pan_khktjcb");
    pan_khktjcb->setToolTip(kHint);
    auto* row = new QHBoxLayout(pan_khktjcb);
    row->setContentsMargins(2, 2, 2, 2);
    QWidget* p = pan_khktjcb;
    DTP_khktjcb_from = addPicker(row, p, "DTP_khktjcb_from");
    lab_khktjcb_to = add(row, new QLabel(QStringLiteral("到"), p), "lab_khktjcb_to");
    DTP_khktjcb_to = addPicker(row, p, "DTP_khktjcb_to");
    cb_khktjcbdwselected = add(row, new QCheckBox(QStringLiteral("单位选择"), p), "cb_khktjcbdwselected",
                               kTagHiddenUnlessGranted);
    cb_khktjcbdwselected->setChecked(true);
    DBL_khktjcbdwselected = add(row, new QComboBox(p), "DBL_khktjcbdwselected", kTagHiddenUnlessGranted);
    DBL_khktjcbdwselected->setMinimumWidth(140);
    cb_glhh = add(row, new QCheckBox(QStringLiteral("卡号"), p), "cb_glhh");
    edit_glhh = add(row, new QLineEdit(QStringLiteral("0"), p), "edit_glhh");
    cb_gcldzlcxrz_ssy = add(row, new QCheckBox(QStringLiteral("送货员"), p), "cb_gcldzlcxrz_ssy");
    edit_gcldzlcxrz_ssy = add(row, new QComboBox(p), "edit_gcldzlcxrz_ssy");
    cb_ldzlcxrz_dy = add(row, new QCheckBox(QStringLiteral("区域"), p), "cb_ldzlcxrz_dy");
    yhzl_dy = add(row, new QComboBox(p), "yhzl_dy");
    cb_dyzero_khktjcb = add(row, new QCheckBox(QStringLiteral("不等于零"), p), "cb_dyzero_khktjcb");
    btnbbgc_khktjcbcx = add(row, new QPushButton(QStringLiteral("查询"), p), "btnbbgc_khktjcbcx");
    btnbbgc_khktjcbcxglhh = add(row, new QPushButton(QStringLiteral("查询"), p), "btnbbgc_khktjcbcxglhh");
    btnkhktjcblocked =
        add(row, new QPushButton(QStringLiteral("加锁"), p), "btnkhktjcblocked", kTagDisabledUnlessGranted);
    btnkhktjcbunlocked =
        add(row, new QPushButton(QStringLiteral("解锁"), p), "btnkhktjcbunlocked", kTagDisabledUnlessGranted);
    btnwzzdmodeldele = add(row, new QPushButton(QStringLiteral("删除本日日报"), p), "btnwzzdmodeldele",
                           kTagDisabledUnlessGranted);
    btnbbgc_khktjcbprint = add(row, new QPushButton(QStringLiteral("打印"), p), "btnbbgc_khktjcbprint");
    btnbbgc_khktjcbexcel = add(row, new QPushButton(QStringLiteral("Excel"), p), "btnbbgc_khktjcbexcel");
    Image1 = add(row, new QLabel(QStringLiteral("已加锁"), p), "Image1");
    Image1->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    Image1->hide();
    row->addStretch();
    // These depend on the mode or on the card box, so they start hidden. A control added for one
    // mode only belongs in this list and in layoutLedger. btnbbgc_khktjcbcxglhh is shown by
    // cb_glhhClick alone.
    for (QWidget* w : std::initializer_list<QWidget*>{
             lab_khktjcb_to, DTP_khktjcb_to, cb_glhh, edit_glhh, cb_gcldzlcxrz_ssy, edit_gcldzlcxrz_ssy,
             cb_ldzlcxrz_dy, yhzl_dy, cb_dyzero_khktjcb, btnbbgc_khktjcbcxglhh, btnwzzdmodeldele})
        w->hide();
    pan_khktjcb->hide();

    pop_khktjcbprint = new QMenu(this);
    pop_khktjcbprint->setObjectName("pop_khktjcbprint");
    QAction* own = pop_khktjcbprint->addAction(QStringLiteral("自定义格式"));
    own->setObjectName("pop_zidinggeshi");
    QAction* automatic = pop_khktjcbprint->addAction(QStringLiteral("自动格式"));
    automatic->setObjectName("pop_autogeshi");
    // With a menu attached, pressing the button opens the menu, which is why the print button has
    // no clicked connection below; the two actions do the work.
    btnbbgc_khktjcbprint->setMenu(pop_khktjcbprint);
    // The modifier keys are read when the entry is triggered, so holding Shift while choosing it
    // passes design as true to pop_zidinggeshiClick.
    connect(own, &QAction::triggered, this,
            [this] { pop_zidinggeshiClick(QApplication::keyboardModifiers() & Qt::ShiftModifier); });
    connect(automatic, &QAction::triggered, this, [this] { pop_autogeshiClick(); });

    edit_glhh->installEventFilter(this);
    connect(btnbbgc_khktjcbcx, &QPushButton::clicked, this, [this] { btnbbgc_khktjcbcxClick(); });
    connect(btnbbgc_khktjcbcxglhh, &QPushButton::clicked, this, [this] { btnbbgc_khktjcbcxglhhClick(); });
    connect(cb_glhh, &QCheckBox::clicked, this, [this] { cb_glhhClick(); });
    connect(btnkhktjcblocked, &QPushButton::clicked, this, [this] { btnkhktjcblockedClick(); });
    connect(btnkhktjcbunlocked, &QPushButton::clicked, this, [this] { btnkhktjcbunlockedClick(); });
    connect(btnwzzdmodeldele, &QPushButton::clicked, this, [this] { btnwzzdmodeldeleClick(); });
    connect(btnbbgc_khktjcbexcel, &QPushButton::clicked, this, [this] { btnbbgc_khktjcbexcelClick(); });
}

// Builds the separate panel of the yearly mode with its own unit box, unit list and nonzero box.
// The year is the only period control, and the date pickers of the ledger panel play no visible
// part in this mode.
void Tfrmwzzdgc::buildMonthlyPanel() {
    pan_khxsnian = new QWidget(this);
    pan_khxsnian->setObjectName("pan_khxsnian");
    auto* row = new QHBoxLayout(pan_khxsnian);
    row->setContentsMargins(2, 2, 2, 2);
    QWidget* p = pan_khxsnian;
    add(row, new QLabel(QStringLiteral("年份"), p), "lab_khxsnian");
    cb_khxsnian = add(row, new QComboBox(p), "cb_khxsnian");
    // Editable, so a year outside the listed 2010 to 2020 can be typed; ledgerInput passes the
    // trimmed text on as it stands.
    cb_khxsnian->setEditable(true);
    for (int y = 2010; y <= 2020; ++y) cb_khxsnian->addItem(QString::number(y));
    cb_khxsnian->setCurrentText(QStringLiteral("2010"));
    cb_khxsniandwselected = add(row, new QCheckBox(QStringLiteral("单位选择"), p), "cb_khxsniandwselected",
                                kTagHiddenUnlessGranted);
    cb_khxsniandwselected->setChecked(true);
    DBL_khxsniandwselected = add(row, new QComboBox(p), "DBL_khxsniandwselected", kTagHiddenUnlessGranted);
    DBL_khxsniandwselected->setMinimumWidth(140);
    cb_dyzero_khxsnian = add(row, new QCheckBox(QStringLiteral("不等于零"), p), "cb_dyzero_khxsnian");
    btnbbgc_khxsniancx = add(row, new QPushButton(QStringLiteral("查询"), p), "btnbbgc_khxsniancx");
    btnbbgc_khxsnianprint = add(row, new QPushButton(QStringLiteral("打印"), p), "btnbbgc_khxsnianprint");
    btnbbgc_khxsnianexcel = add(row, new QPushButton(QStringLiteral("Excel"), p), "btnbbgc_khxsnianexcel");
    row->addStretch();
    pan_khxsnian->hide();
    connect(btnbbgc_khxsniancx, &QPushButton::clicked, this, [this] { btnbbgc_khxsniancxClick(); });
    connect(btnbbgc_khxsnianprint, &QPushButton::clicked, this, [this] { btnbbgc_khxsnianprintClick(); });
    connect(btnbbgc_khxsnianexcel, &QPushButton::clicked, this, [this] { btnbbgc_khxsnianexcelClick(); });
}

// Fits grid and panel to mode_, which must be set and both panels built before this runs. The
// headings come first, then the grid and the one panel that belongs to the mode are shown.
void Tfrmwzzdgc::layoutLedger() {
    fillCodes(edit_gcldzlcxrz_ssy, frmqrndm->cds_ssy, "SM", "DM");
    fillCodes(yhzl_dy, frmqrndm->cds_dy, "SM", {});
    grid::QrnGrid* g = ledgerGrid();
    // For a mode without a ledger grid only the two lists have been filled; no panel is shown.
    if (!g) return;
    for (const ColChange& c : gcledgerheadings(mode_, readslottitles(gcslottitlesql()))) {
        g->setTitle(c.field, c.title);
        // A negative visible value leaves the column as it is, 1 shows it and 0 hides it, so a
        // heading can change a title without touching visibility.
        if (c.visible >= 0) g->setColumnVisible(c.field, c.visible == 1);
    }
    g->show();
    if (mode_ == "khxsnian") {
        applycolright(*g, mode_);
        pan_khxsnian->show();
        return;
    }
    pan_khktjcb->show();
    // The end date is shown for range modes only. lockLedger relies on this: it takes a hidden end
    // picker as the sign that a single day is meant.
    const bool range = view_.range;
    lab_khktjcb_to->setVisible(range);
    DTP_khktjcb_to->setVisible(range);
    cb_ldzlcxrz_dy->setVisible(mode_ == "khktjcbhz");
    yhzl_dy->setVisible(mode_ == "khktjcbhz");
    // Card search, delivery filter, nonzero filter and deletion are opened for the single-day
    // bucket book. The second query button stays hidden here until the card box is ticked.
    if (mode_ == "khktjcb")
        for (QWidget* w : std::initializer_list<QWidget*>{
                 cb_glhh, edit_glhh, cb_gcldzlcxrz_ssy, edit_gcldzlcxrz_ssy, cb_dyzero_khktjcb,
                 btnkhktjcblocked, btnkhktjcbunlocked, btnwzzdmodeldele})
            w->show();
}

// Maps the mode to its grid and returns null for a mode that is no ledger, so callers whose mode
// is not certain have to test the result.
grid::QrnGrid* Tfrmwzzdgc::ledgerGrid() const {
    if (mode_ == "khxsnian") return DBG_khxsnian;
    if (isPrepaid(mode_)) return DBG_khktjcb_sp;
    if (mode_ == "khktjcb" || mode_ == "khktjcbhz" || mode_ == "khtjccrb") return DBG_khktjcb;
    return nullptr;
}

// Collects the filters of both panels whatever the mode, hidden controls included; the code field
// tells the query builder which report is wanted. The unit box and list are parameters because
// each panel has its own pair. The customer number hh is not set here, the card query adds it.
GcLedgerInput Tfrmwzzdgc::ledgerInput(QCheckBox* unitBox, QComboBox* lookup) const {
    GcLedgerInput in;
    in.code = mode_;
    in.from = DTP_khktjcb_from->date();
    in.to = DTP_khktjcb_to->date();
    // A ticked unit box counts only while CdsQrnxtcs has rows. With that dataset empty, oneunit is
    // false and the query is built as if the box were not ticked.
    in.oneunit = unitBox->isChecked() && !frmqrndm->CdsQrnxtcs.isEmpty();
    in.unit = lookup->currentData().toString().trimmed();
    in.nonzero = cb_dyzero_khktjcb->isChecked();
    in.byssy = cb_gcldzlcxrz_ssy->isChecked();
    // The delivery filter carries both the code and the shown name. With nothing selected
    // currentData() is invalid and the code becomes an empty string.
    in.ssydm = edit_gcldzlcxrz_ssy->currentData().toString().trimmed();
    in.ssysm = edit_gcldzlcxrz_ssy->currentText().trimmed();
    in.bydy = cb_ldzlcxrz_dy->isChecked();
    in.dy = yhzl_dy->currentText().trimmed();
    in.year = cb_khxsnian->currentText().trimmed();
    return in;
}

// Colours the footer cells of the balance columns only. The card query sets white, and the day
// query passes an invalid QColor to take that setting back.
void Tfrmwzzdgc::setbalfootcolor(const QColor& color) {
    for (const QString& f : gcbalancecolumns()) DBG_khktjcb->setFooterColor(f, color);
}

// Runs the day and range books. The range is checked before anything is read, the balances are
// filled in only after the main rows are there, and footer and column rights are set last, even
// when the read failed.
void Tfrmwzzdgc::btnbbgc_khktjcbcxClick() {
    grid::QrnGrid* g = ledgerGrid();
    if (!g || mode_ == "khxsnian") return;
    // Hidden before the range check and the read, so a refused or failed query does not leave the
    // lock sign of an earlier day standing.
    Image1->hide();
    GcLedgerInput in = ledgerInput(cb_khktjcbdwselected, DBL_khktjcbdwselected);
    if (view_.range) {
        const QString refusal = gcrangecheck(in.from, in.to);
        if (!refusal.isEmpty()) {
            showmsg(refusal, 2, kMsgNo);
            return;
        }
    }
    // Undoes the white footer left by a card query, since both views share this grid.
    if (mode_ == "khktjcb") setbalfootcolor(QColor());
    ClientDataSet& ds = frmqrndm->Cdsbbgc_khktjcb;
    ds.setPacketRecords(-1);
    const FgsQuery q = gcledgerquery(in);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool read = Openwithsql(ds, q.sql, q.params);
    if (read && view_.range) ledgerRangeBalances(in);
    QApplication::restoreOverrideCursor();
    // The first row's LOCKED value decides for the whole result. An empty result shows no lock
    // sign, because there is no row to read it from.
    if (mode_ == "khktjcb" && read && !ds.isEmpty() && ds.value(0, "LOCKED").toInt() == 1) Image1->show();
    g->setFooterVisible(true);
    hidezerosum(*g, isPrepaid(mode_) ? 3 : 0);
    applycolright(*g, mode_);
}

// Fills the opening columns from the first day and the closing columns from the last day reported
// by the days query. If a range is typed as the 1st to the 31st and MINDAY is the 3rd and MAXDAY
// the 28th, the opening balances come from the 3rd and the closing ones from the 28th. Needs the
// main rows already open in Cdsbbgc_khktjcb.
void Tfrmwzzdgc::ledgerRangeBalances(const GcLedgerInput& in) {
    ClientDataSet& t = frmqrndm->CdsQrntemp1;
    const FgsQuery days = gcledgerdays(in);
    // Without a days row the balance columns stay as the main query delivered them.
    if (!Openwithsql(t, days.sql, days.params) || t.isEmpty()) return;
    // Both days are copied out now because the loop below reopens the same temporary dataset for
    // each of its reads.
    const QString first = t.value(0, "MINDAY").toString().trimmed();
    const QString last = t.value(0, "MAXDAY").toString().trimmed();
    // The pickers keep the range the operator typed; only the balances come from these days.
    ClientDataSet& ds = frmqrndm->Cdsbbgc_khktjcb;
    // One pass for the opening and one for the closing columns. Rows are matched on HH, and a
    // failed read skips only its own pass.
    for (const bool opening : {true, false}) {
        const FgsQuery q = gcledgerbalances(in, opening ? first : last, opening);
        // A customer without a row on that day gets the columns emptied.
        if (Openwithsql(t, q.sql, q.params))
            copydaybalances(ds, t, "HH",
                            opening ? gcledgeropeningcolumns(in.code) : gcledgerclosingcolumns(in.code),
                            true);
    }
    t.close();
    // Client copies only: nothing of this is ever applied.
    ds.mergeChangeLog();
    ds.first();
}

// Works in two steps: the typed card number is turned into the customer number HH, then that
// customer's rows are read. The second step also runs when the lookup finds nothing, so the
// previous card's rows are not simply left standing.
void Tfrmwzzdgc::btnbbgc_khktjcbcxglhhClick() {
    if (!cb_glhh->isChecked()) return;
    GcLedgerInput in = ledgerInput(cb_khktjcbdwselected, DBL_khktjcbdwselected);
    ClientDataSet& t = frmqrndm->CdsQrntemp1;
    const FgsQuery who = gccardcustomer(in, edit_glhh->text().trimmed());
    in.hh = 0.0;  // no such card: customer 0
    if (Openwithsql(t, who.sql, who.params) && !t.isEmpty()) in.hh = t.value(0, "HH");
    // The temporary dataset is shared with the range balances and the deletion check, so it is
    // released as soon as HH has been taken out.
    t.close();
    ClientDataSet& ds = frmqrndm->Cdsbbgc_khktjcb;
    ds.setPacketRecords(-1);
    const FgsQuery q = gccardrows(in);
    Openwithsql(ds, q.sql, q.params);
    DBG_khktjcb->setFooterVisible(true);
    hidezerosum(*DBG_khktjcb, 2);
    setbalfootcolor(Qt::white);
}

// Ticked, the panel shows the end date, the nonzero box and the card query button; unticked, it
// goes back to the day query with locking, deletion and the delivery filter.
void Tfrmwzzdgc::cb_glhhClick() {
    const bool on = cb_glhh->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{lab_khktjcb_to, DTP_khktjcb_to, cb_dyzero_khktjcb,
                                                      btnbbgc_khktjcbcxglhh})
        w->setVisible(on);
    // The card view can span several days, so its rows need the day column; in the day view the
    // picker already names the day.
    DBG_khktjcb->setColumnVisible("PCDATA", on);
    for (QWidget* w :
         std::initializer_list<QWidget*>{btnbbgc_khktjcbcx, btnkhktjcblocked, btnkhktjcbunlocked,
                                         btnwzzdmodeldele, cb_gcldzlcxrz_ssy, edit_gcldzlcxrz_ssy})
        w->setVisible(!on);
    // The rows of one view do not fit the other, so the grid is emptied and the operator has to
    // query again.
    frmqrndm->Cdsbbgc_khktjcb.close();
}

// Shared by the lock and unlock buttons, and the rights hook is asked for the one that was
// pressed. A true result from rightshook ends the action.
void Tfrmwzzdgc::lockLedger(bool lock) {
    if (rightshook(lock ? btnkhktjcblocked : btnkhktjcbunlocked)) return;
    const QDate from = DTP_khktjcb_from->date();
    // isHidden() looks at the picker's own flag, whereas isVisible() would also be false whenever
    // a parent is not shown. In a single-day mode the hidden picker may hold some other date, so
    // the start day serves as the end too.
    const QDate to = DTP_khktjcb_to->isHidden() ? from : DTP_khktjcb_to->date();
    // An unticked unit box means the operator's own unit here, not all units as in the queries.
    const QString unit = cb_khktjcbdwselected->isChecked()
                             ? DBL_khktjcbdwselected->currentData().toString().trimmed()
                             : pstr_user.DH;
    lockunit(unit, from, to, lock, false);
}

// Deletes the report of the day in the start picker, in the single-day mode only. It first counts
// the posted entries: a count of 2 refuses with a message, a count of 0 goes on to the delete
// statements.
void Tfrmwzzdgc::btnwzzdmodeldeleClick() {
    if (mode_ != "khktjcb") return;
    const GcLedgerInput in = ledgerInput(cb_khktjcbdwselected, DBL_khktjcbdwselected);
    ClientDataSet& t = frmqrndm->CdsQrntemp1;
    const FgsQuery count = gcpostedcount(in);
    // A count that could not be read refuses the deletion as well.
    const bool read = Openwithsql(t, count.sql, count.params) && !t.isEmpty();
    const int posted = read ? t.value(0, "N").toInt() : 1;
    t.close();
    if (posted > 0) {
        showmsg(QStringLiteral("不能删除,本日有入账记录! "), 2, kMsgNo);
        return;
    }
    for (const QString& sql : gcdeleteday(in.unit, in.oneunit, in.from)) callexesql(sql);
    // Reads the day again so the grid shows what is left after the deletion.
    btnbbgc_khktjcbcxClick();
}

// Prints the current rows through a report template. printtemplate answers with a reason when
// something stood in the way, and an empty answer needs no message.
void Tfrmwzzdgc::pop_zidinggeshiClick(bool design) {
    const QString why = printtemplate(QStringLiteral("bbgc_khktjcb.fr3"), QStringLiteral("客户空桶结存表"),
                                      frmqrndm->Cdsbbgc_khktjcb,
                                      QStringLiteral("查询日期:") + reportdate(DTP_khktjcb_from->date()),
                                      pstr_user.SM, QStringLiteral("打印"), design);
    if (!why.isEmpty()) showmsg(why, 2, kMsgNo);
}

// Prints the grid as it stands on the screen, under the form's window title. The 37 blanks only
// push the print date away from the query date within the same heading line.
void Tfrmwzzdgc::pop_autogeshiClick() {
    if (rightshook(btnbbgc_khktjcbprint)) return;
    grid::QrnGrid* g = isPrepaid(mode_) ? DBG_khktjcb_sp : DBG_khktjcb;
    const QString today = QStringLiteral("查询日期:") + reportdate(DTP_khktjcb_from->date()) +
                          QString(37, ' ') + QStringLiteral("打印日期:") + reportdate(QDate::currentDate());
    printgridreport(*g, windowTitle(), today, true);
}

void Tfrmwzzdgc::btnbbgc_khktjcbexcelClick() {
    if (rightshook(btnbbgc_khktjcbexcel)) return;
    exportxls(isPrepaid(mode_) ? *DBG_khktjcb_sp : *DBG_khktjcb);
}

// Reads the yearly sales into a dataset of their own, so the day-book rows are not disturbed.
void Tfrmwzzdgc::btnbbgc_khxsniancxClick() {
    DBG_khxsnian->setFooterVisible(true);
    GcLedgerInput in = ledgerInput(cb_khxsniandwselected, DBL_khxsniandwselected);
    in.code = QStringLiteral("khxsnian");
    // ledgerInput took this flag from the box on the ledger panel, so it must be replaced by the
    // one on this panel.
    in.nonzero = cb_dyzero_khxsnian->isChecked();
    ClientDataSet& ds = frmqrndm->Cdsbbgc_khxsnian;
    ds.setPacketRecords(-1);
    const FgsQuery q = gcledgerquery(in);
    Openwithsql(ds, q.sql, q.params);
    hidezerosum(*DBG_khxsnian, 0);
    applycolright(*DBG_khxsnian, mode_);
}

void Tfrmwzzdgc::btnbbgc_khxsnianprintClick() {
    if (rightshook(btnbbgc_khxsnianprint)) return;
    // The heading takes the year from the box, since this report has no pair of dates to print.
    printgridreport(*DBG_khxsnian, QStringLiteral("客户销售月明细表"),
                    QStringLiteral("统计周期:") + cb_khxsnian->currentText(), true);
}

void Tfrmwzzdgc::btnbbgc_khxsnianexcelClick() {
    if (rightshook(btnbbgc_khxsnianexcel)) return;
    exportxls(*DBG_khxsnian);
}

}  // namespace qrn::client
