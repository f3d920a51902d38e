// The station day-book form: layout, the day-book views, printing and export.
#include "wzzd.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "clientdataset.h"
#include "dataaccess.h"
#include "definevar.h"
#include "exportxls.h"
#include "formopeners.h"
#include "formparts.h"
#include "gridhelpers.h"
#include "messenger.h"
#include "picklist.h"
#include "qrndm.h"
#include "qrngrid.h"
#include "reportpanel.h"
#include "reportperiod.h"
#include "reportprint.h"
#include "wzzdcolumns.h"
#include "wzzdlrpanel.h"
#include "wzzdsql.h"

namespace qrn::client {

namespace {

// The set belongs to the data module and not to this form. FormShow closes it to start empty and
// FormClose closes it again, so rows do not carry over from one opening to the next.
ClientDataSet& daybook() { return frmqrndm->CdsQrnwzzd; }

// The order here is the order of the class box; FormShow then selects its entry by text, so moving
// entries does not change the preset.
const QStringList kClasses = {QStringLiteral("产成品"), QStringLiteral("其它类"), QStringLiteral("原材料"),
                              QStringLiteral("配件类"), QStringLiteral("辅助料"), QStringLiteral("废料类"),
                              QStringLiteral("工具类"), QStringLiteral("设备类")};
const QStringList kUnits = {QStringLiteral("个"), QStringLiteral("箱"), QStringLiteral("瓶"),
                            QStringLiteral("支"), QStringLiteral("台"), QStringLiteral("张"),
                            QStringLiteral("桶"), QStringLiteral("条"), QStringLiteral("件")};

// The grid's columns; bound: the range statement's names. Footer: "合计", the row count, the sums.
void designgrid(grid::QrnGrid& g, const QVector<WzzdColumn>& cols, bool bound) {
    // A range statement returns its columns under the names sumname makes, so columns and footers
    // must use those names too. The tests further down use the plain field name, since the name
    // lists are compared in that form.
    auto name = [bound](const QString& f) { return bound ? sumname(f) : f; };
    for (const WzzdColumn& c : cols) g.addColumn(name(c.field), c.title);
    g.setFooterLabel(name(QStringLiteral("SPCODE")), QStringLiteral("合计"));
    g.setFooter(name(QStringLiteral("SPNAME")), grid::FooterKind::Count);
    for (const WzzdColumn& c : cols) {
        // Head columns and the class get no sum. Without this test the loop could also put a sum
        // over a label or count set just above.
        if (kWzzdHeads.contains(c.field) || c.field == QLatin1String("LB")) continue;
        g.setFooter(name(c.field), grid::FooterKind::Sum,
                    wzzdmoney(c.field) ? QStringLiteral("0.00") : QString());
    }
    // Every grid starts locked; FormShow unlocks DBG_kccx for administrators in mode "kccx".
    g.setReadOnly(true);
    g.setSelectionBehavior(QAbstractItemView::SelectRows);
}

// The run of 23 blanks sets the print date apart on the same heading line.
QString dayline(const QString& label, const QDate& day) {
    return label + reportdate(day) + QString(23, QLatin1Char(' ')) + QStringLiteral("打印日期:") +
           reportdate(QDate::currentDate());
}

}  // namespace

// The mode is copied from pstr_bbdm once, here. The grids take their column names from it, so the
// global must be set before construction and the mode must not change afterwards.
Tfrmwzzd::Tfrmwzzd(QWidget* parent) : QDialog(parent), mode(pstr_bbdm.BBDM) {
    setObjectName(QStringLiteral("frmwzzd"));
    auto* top = new QVBoxLayout(this);
    buildPanel();
    buildGrids();
    top->addWidget(pan_wzzd);
    // All three grids share the space below the panel and start hidden; FormShow shows the one
    // that modegrid names.
    for (grid::QrnGrid* g : {DBG_kccx, DBG_kccxhzkt, DBG_wzzd}) {
        g->hide();
        top->addWidget(g, 1);
    }
    // The panel exists in this mode only, so its pointer is tested wherever it is used.
    if (mode == QLatin1String("kccxhzlr")) {
        pan_wzzdlr = new WzzdlrPanel(this);
        top->addWidget(pan_wzzdlr, 1);
    }
    pop_wzzd = new QMenu(this);
    QAction* n3 = pop_wzzd->addAction(QStringLiteral("退出"));
    n3->setObjectName(QStringLiteral("N3"));
    connect(n3, &QAction::triggered, this, &Tfrmwzzd::N3Click);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in the dialog's own coordinates, while popup wants screen coordinates.
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pop_wzzd->popup(mapToGlobal(p)); });
    // However the form closes (退出, Esc, the window's close), the day book is closed with it.
    connect(this, &QDialog::finished, this, &Tfrmwzzd::FormClose);
    // Totals stay off until a query.
    DBG_kccx->setFooterVisible(false);
    DBG_kccxhzkt->setFooterVisible(false);
}

Tfrmwzzd::~Tfrmwzzd() = default;

// Widgets are created in any order; what the operator sees from left to right is the order of the
// list and of the button calls below. The tag given to named() matters in FormShow, which looks
// for kTagHide widgets that the rights have hidden.
void Tfrmwzzd::buildPanel() {
    pan_wzzd = named(new QWidget(this), QStringLiteral("pan_wzzd"));
    auto* lay = new QGridLayout(pan_wzzd);
    lay->setContentsMargins(2, 2, 2, 2);
    auto picker = [this](const char* name) {
        auto* d = named(new QDateEdit(pan_wzzd), QLatin1String(name));
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy年MM月dd日"));
        return d;
    };
    lbl_kccx_from = named(new QLabel(QStringLiteral("查询日期"), pan_wzzd), QStringLiteral("lbl_kccx_from"));
    DTP_kccx_from = picker("DTP_kccx_from");
    lbl_kccx_to = named(new QLabel(QStringLiteral("到"), pan_wzzd), QStringLiteral("lbl_kccx_to"));
    DTP_kccx_to = picker("DTP_kccx_to");
    img_locked = named(new QLabel(QStringLiteral("🔒"), pan_wzzd), QStringLiteral("img_locked"));
    img_locked->hide();
    lab_initpcdata = named(new QLabel(pan_wzzd), QStringLiteral("lab_initpcdata"));
    rb_wzzd_spcode =
        named(new QRadioButton(QStringLiteral("代码"), pan_wzzd), QStringLiteral("rb_wzzd_spcode"));
    rb_wzzd_spcode->setChecked(true);
    cb_wzzd_spcode_edit = named(new QLineEdit(pan_wzzd), QStringLiteral("cb_wzzd_spcode_edit"));
    rb_wzzd_lb = named(new QRadioButton(QStringLiteral("类别"), pan_wzzd), QStringLiteral("rb_wzzd_lb"));
    cb_wzzd_lb_edit = named(new QComboBox(pan_wzzd), QStringLiteral("cb_wzzd_lb_edit"));
    cb_dyzero = named(new QCheckBox(QStringLiteral("不等于零"), pan_wzzd), QStringLiteral("cb_dyzero"));
    cb_dyzero->setMinimumWidth(cb_dyzero->sizeHint().width());  // one line, never squeezed
    cb_jylx = named(new QCheckBox(QStringLiteral("本日业务"), pan_wzzd), QStringLiteral("cb_jylx"));
    cb_rzdwselectcd = named(new QCheckBox(QStringLiteral("单位选择"), pan_wzzd),
                            QStringLiteral("cb_rzdwselectcd"), kTagHide);
    cb_rzdwselectcd->setChecked(true);
    DBL_rzxtcscd = named(new QComboBox(pan_wzzd), QStringLiteral("DBL_rzxtcscd"), kTagHide);
    DBL_rzxtcscd->setMinimumWidth(140);

    auto* row = new QHBoxLayout;
    for (QWidget* w :
         std::initializer_list<QWidget*>{lbl_kccx_from, DTP_kccx_from, lbl_kccx_to, DTP_kccx_to, img_locked,
                                         rb_wzzd_spcode, cb_wzzd_spcode_edit, rb_wzzd_lb, cb_wzzd_lb_edit,
                                         cb_dyzero, cb_jylx, cb_rzdwselectcd, DBL_rzxtcscd, lab_initpcdata})
        row->addWidget(w);
    row->addStretch();
    lay->addLayout(row, 0, 0);

    auto* buttons = new QHBoxLayout;
    auto button = [&](const char* name, const char* caption, int tag) {
        auto* b = named(new QPushButton(QString::fromUtf8(caption), pan_wzzd), QLatin1String(name), tag);
        // Push buttons in a QDialog are auto-default. Left so, Enter in the code box could press
        // one of them in addition to running the query through returnPressed.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    btnwzzdrefresh = button("btnwzzdrefresh", "查询", 0);
    btnwzzdmodelsave = button("btnwzzdmodelsave", "保存", kTagDisable);
    btnwzzdlocked = button("btnwzzdlocked", "加锁", kTagDisable);
    btnwzzdunlocked = button("btnwzzdunlocked", "解锁", kTagDisable);
    btnwzpdprint = button("btnwzpdprint", "打印", 0);
    btnwzzdxls = button("btnwzzdxls", "Excel", kTagDisable);
    btnjylx = button("btnjylx", "交易", 0);
    btnwzzdmodelinit = button("btnwzzdmodelinit", "设置本日为初始日", kTagDisable);
    btnwzzdmodeldele = button("btnwzzdmodeldele", "删除本日日报", kTagDisable);
    btnwzzddeleteinit = button("btnwzzddeleteinit", "删除", kTagDisable);
    btnwzzddatachange = button("btnwzzddatachange", "调整", kTagHide);
    btnwzzddatachange->setToolTip(QStringLiteral("调整每日结存,使本日接到上日。"));
    buttons->addStretch();
    lay->addLayout(buttons, 1, 0);

    connect(btnwzzdrefresh, &QPushButton::clicked, this, &Tfrmwzzd::btnwzzdrefreshClick);
    // Enter in the code box takes the same path as the query button.
    connect(cb_wzzd_spcode_edit, &QLineEdit::returnPressed, this, &Tfrmwzzd::btnwzzdrefreshClick);
    connect(btnwzzdmodelsave, &QPushButton::clicked, this, &Tfrmwzzd::btnwzzdsaveClick);
    connect(btnwzpdprint, &QPushButton::clicked, this, &Tfrmwzzd::btnkccxprintClick);
    connect(btnwzzdxls, &QPushButton::clicked, this, &Tfrmwzzd::btnwzzdxlsClick);
    connect(btnwzzdlocked, &QPushButton::clicked, this, &Tfrmwzzd::btnwzzdlockedClick);
    connect(btnwzzdunlocked, &QPushButton::clicked, this, &Tfrmwzzd::btnwzzdunlockedClick);
    connect(btnwzzdmodelinit, &QPushButton::clicked, this, &Tfrmwzzd::btnwzzdmodelinitClick);
    connect(btnwzzdmodeldele, &QPushButton::clicked, this, &Tfrmwzzd::btnwzzdmodeldeleClick);
    connect(btnwzzddeleteinit, &QPushButton::clicked, this, &Tfrmwzzd::btnwzzddeleteinitClick);
    connect(btnwzzddatachange, &QPushButton::clicked, this, &Tfrmwzzd::btnwzzddatachangeClick);
    connect(btnjylx, &QPushButton::clicked, this, &Tfrmwzzd::btnjylxClick);
    // clicked comes from the operator only, so the setChecked above does not run the handler.
    connect(cb_rzdwselectcd, &QCheckBox::clicked, this, &Tfrmwzzd::cb_rzdwselectcdClick);
    // The lookup moves the unit list's current row: that row is the chosen unit.
    connect(DBL_rzxtcscd, &QComboBox::currentIndexChanged, this, [](int i) {
        // The combo index is used directly as the record number. That holds because FormShow adds
        // the items in record order starting from 0; sorting the combo would break it. Index -1,
        // sent when the combo is emptied, is left out by the test.
        ClientDataSet& u = frmqrndm->cds_xtcs;
        if (i >= 0 && u.active() && i < u.recordCount()) u.setRecNo(i);
    });
    // These two filters let the focus choose the search kind, see eventFilter.
    cb_wzzd_spcode_edit->installEventFilter(this);
    cb_wzzd_lb_edit->installEventFilter(this);
}

void Tfrmwzzd::buildGrids() {
    DBG_kccx = named(new grid::QrnGrid(this), QStringLiteral("DBG_kccx"));
    // DBG_kccx serves both "kccx" and "kccxhz", under plain names in the first and sumname names
    // in the second.
    designgrid(*DBG_kccx, kccxcolumns(), mode == QLatin1String("kccxhz"));
    DBG_kccx->setFrozenColumns(3);
    DBG_kccxhzkt = named(new grid::QrnGrid(this), QStringLiteral("DBG_kccxhzkt"));
    designgrid(*DBG_kccxhzkt, kccxhzktcolumns(), mode == QLatin1String("kccxhzkt"));
    DBG_kccxhzkt->setFrozenColumns(3);
    DBG_wzzd = named(new grid::QrnGrid(this), QStringLiteral("DBG_wzzd"));
    designgrid(*DBG_wzzd, wzzdcolumns(), false);
    DBG_wzzd->setFrozenColumns(2);
    // The initial-entry grid: the code is read-only, the unit is picked from its list.
    setgridpicklists(*DBG_wzzd, {{QStringLiteral("UNIT"), kUnits}}, {QStringLiteral("SPCODE")});
    // The styler reads the live set whenever the grid asks for a row. The set may be closed or
    // shorter by then, so the row is checked before it is read. Rows with INITBZ 1 stand out in
    // colours of their own.
    DBG_wzzd->setRowStyler([](int row) {
        ClientDataSet& ds = daybook();
        if (ds.active() && row < ds.recordCount() && ds.value(row, QStringLiteral("INITBZ")).toInt() == 1)
            return grid::RowStyle{Qt::white, Qt::green};
        return grid::RowStyle{};
    });
    // Needed so that eventFilter sees Enter in this grid.
    DBG_wzzd->installEventFilter(this);
}

// Null means the mode has no day-book grid. FormShow and daybookquery use the result untested for
// "pclr", "kccx" and the range modes, so a mode added to isrange needs a branch here as well.
grid::QrnGrid* Tfrmwzzd::modegrid() const {
    if (mode == QLatin1String("pclr")) return DBG_wzzd;
    if (mode == QLatin1String("kccx") || mode == QLatin1String("kccxhz")) return DBG_kccx;
    if (mode == QLatin1String("kccxhzkt")) return DBG_kccxhzkt;
    return nullptr;
}

// Rights win over the mode: a widget in rightsHidden_ stays hidden even when the mode asks for it.
// The set is filled in FormShow before the first call.
void Tfrmwzzd::setshown(QWidget* w, bool shown) { w->setVisible(shown && !rightsHidden_.contains(w)); }

// Cell selection does not unlock the grid: with cells true the read-only state is left as FormShow
// set it. Only the other case changes it, to locked.
void Tfrmwzzd::editable(grid::QrnGrid& g, bool cells) {
    g.setSelectionBehavior(cells ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    if (!cells) g.setReadOnly(true);
}

// Runs once per form, since showEvent comes again whenever the window is shown anew. Rights are
// applied first, then the controls get their presets, and last the grid of the mode is bound to
// the still empty day book.
void Tfrmwzzd::FormShow() {
    if (shown_) return;
    shown_ = true;
    applyformrights(this);
    // This must follow applyformrights and come before any setshown, or buttons hidden by rights
    // would be missed or mixed up with those hidden by mode. isHidden() tells of the widget
    // itself, not of an ancestor that is off screen.
    for (QWidget* w : findChildren<QWidget*>())
        if (w->property(kTagProperty).toInt() == kTagHide && w->isHidden()) rightsHidden_.insert(w);
    placereportform(this);
    DBG_kccx->setFooterVisible(false);
    DBG_kccxhzkt->setFooterVisible(false);
    daybook().close();
    // The business day is the preset; without a valid one it is today.
    DTP_kccx_from->setDate(pstr_xtcs.JYDATA.isValid() ? pstr_xtcs.JYDATA : QDate::currentDate());
    DTP_kccx_to->setDate(DTP_kccx_from->date());
    cb_wzzd_lb_edit->clear();
    cb_wzzd_lb_edit->addItems(kClasses);
    cb_wzzd_lb_edit->setCurrentText(QStringLiteral("产成品"));
    DBG_kccx->setReadOnly(true);
    {
        // The unit lookup stands on the unit list's current row (the user's unit after login).
        ClientDataSet& u = frmqrndm->cds_xtcs;
        // Filling an empty combo selects its first item. Unblocked, that signal would move the
        // unit list to row 0, and the user's unit would be lost before recNo() is read below.
        const QSignalBlocker block(DBL_rzxtcscd);
        DBL_rzxtcscd->clear();
        if (u.active())
            for (int r = 0; r < u.recordCount(); ++r)
                DBL_rzxtcscd->addItem(u.value(r, QStringLiteral("MCMC")).toString());
        DBL_rzxtcscd->setCurrentIndex(u.active() ? u.recNo() : -1);
    }

    const bool pclr = mode == QLatin1String("pclr");
    const bool kccx = mode == QLatin1String("kccx");
    const bool range = isrange(mode);
    if (!pclr && !kccx && !range) {
        // The stock and profit summary shows its own panel in place of the day-book panel.
        pan_wzzd->hide();
        if (pan_wzzdlr) pan_wzzdlr->FormShow();
        // Nothing below applies to this mode: modegrid would give null.
        return;
    }
    QSet<QPushButton*> shownButtons{btnwzzdrefresh, btnwzpdprint, btnwzzdxls};
    if (pclr) shownButtons.unite({btnwzzdmodelinit, btnwzzddeleteinit, btnwzzddatachange, btnwzzdmodelsave});
    if (kccx)
        shownButtons.unite({btnwzzdlocked, btnwzzdunlocked, btnwzzdmodelsave, btnjylx, btnwzzdmodeldele});
    if (range) shownButtons.unite({btnwzzdlocked, btnwzzdunlocked});
    // Buttons not in the set are hidden, so a new button must be added to the set of each mode
    // that uses it.
    for (QPushButton* b : findChildren<QPushButton*>()) setshown(b, shownButtons.contains(b));
    lbl_kccx_to->setVisible(range);
    DTP_kccx_to->setVisible(range);
    lab_initpcdata->setVisible(pclr);
    cb_dyzero->setVisible(!pclr);
    cb_jylx->setVisible(!pclr);
    // Rows of zero are left out by default for a single day; in a range the box starts unticked.
    cb_dyzero->setChecked(kccx);
    cb_jylx->setChecked(false);
    // The range modes replace the single day set above with the month's first and last day from
    // pstr_xtcs.
    if (range) {
        DTP_kccx_from->setDate(pstr_xtcs.MONTHFROM);
        DTP_kccx_to->setDate(pstr_xtcs.MONTHTO);
    }
    grid::QrnGrid* g = modegrid();
    g->show();
    bindGrid(*g, daybook());
    applygridrights(g, mode);
    // Comes last, because the grid was locked earlier in this method; other users keep it
    // read-only.
    if (kccx && isAdminCode(pstr_user.DM)) DBG_kccx->setReadOnly(false);
}

void Tfrmwzzd::showEvent(QShowEvent* e) {
    // The controls are set up before the base class handles the event.
    FormShow();
    QDialog::showEvent(e);
}

// Reached through the finished signal. CdsQrnwzzdlr is closed in every mode, whether or not the
// panel was created.
void Tfrmwzzd::FormClose() {
    if (pan_wzzdlr) pan_wzzdlr->FormClose();
    DBG_kccx->setFooterVisible(false);
    DBG_kccxhzkt->setFooterVisible(false);
    daybook().close();
    frmqrndm->CdsQrnwzzdlr.close();
}

bool Tfrmwzzd::eventFilter(QObject* o, QEvent* e) {
    // Entering a search field ticks its radio button, so the next query uses the field last
    // entered. The event is passed on, since the field still needs its focus.
    if (e->type() == QEvent::FocusIn) {
        if (o == cb_wzzd_spcode_edit) rb_wzzd_spcode->setChecked(true);
        if (o == cb_wzzd_lb_edit) rb_wzzd_lb->setChecked(true);
    }
    if (o == DBG_wzzd && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Return is the main key and Enter the one on the number pad. The press is consumed here,
        // so neither the grid nor the dialog acts on it again.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            DBG_wzzdKeyPress();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

bool Tfrmwzzd::unitlisted() const {
    const ClientDataSet& u = frmqrndm->cds_xtcs;
    return u.active() && u.recordCount() > 0;
}

// The unit comes from the current row of the unit list, which the combo's handler moves, and not
// from the combo's text. Empty when the box is unticked or the list has no rows.
QString Tfrmwzzd::chosenunit() const {
    if (!cb_rzdwselectcd->isChecked() || !unitlisted()) return {};
    return frmqrndm->cds_xtcs.value(QStringLiteral("DH")).toString().trimmed();
}

// Takes the state of the controls at one moment, so that the statement and the later range sums
// work on the same values.
WzzdFilter Tfrmwzzd::filter() const {
    WzzdFilter f;
    f.mode = mode;
    f.from = DTP_kccx_from->date();
    f.to = DTP_kccx_to->date();
    f.unit = chosenunit();
    f.byClass = rb_wzzd_lb->isChecked();
    f.lb = cb_wzzd_lb_edit->currentText();
    f.code = cb_wzzd_spcode_edit->text();
    f.nonZero = cb_dyzero->isChecked();
    f.business = cb_jylx->isChecked();
    return f;
}

void Tfrmwzzd::btnwzzdrefreshClick() {
    if (mode == QLatin1String("pclr"))
        pclrquery();
    else if (mode == QLatin1String("kccx") || isrange(mode))
        daybookquery();
    // Another form may have changed the global mode since this one opened, so it is set back to
    // this form's mode.
    pstr_bbdm.BBDM = mode;
}

void Tfrmwzzd::daybookquery() {
    const WzzdFilter f = filter();
    // The days are compared in their text form; a range of one day, with both equal, passes.
    if (isrange(mode) && daytext(f.from) > daytext(f.to)) {
        showmsg(QStringLiteral("从:") + daytext(f.from) + QStringLiteral("到:") + daytext(f.to) +
                    QStringLiteral("日期无效!"),
                2, kMsgNo);
        return;
    }
    // Stays in force until the method returns, so it also covers the many small queries of
    // rangesums.
    BusyCursor busy;
    grid::QrnGrid& g = *modegrid();
    ClientDataSet& ds = daybook();
    const WzzdStatement s = wzzdstatement(f);
    ds.setPacketRecords(-1);
    // The result is not tested here; rangesums and afterquery check for themselves whether the set
    // is open.
    Openwithsql(ds, s.sql, s.params);
    if (isrange(mode)) {
        g.setFooterVisible(true);
        // The openings and closings must be filled in before afterquery works on the columns.
        rangesums(f);
    }
    afterquery(g);
}

// Fills the opening and closing columns of a range, which takes two queries for each listed row:
// 50 rows cost 100 queries plus the one for the days. False when the day book is not open.
bool Tfrmwzzd::rangesums(const WzzdFilter& f) {
    ClientDataSet& t = frmqrndm->CdsQrntemp1;
    const WzzdStatement days = wzzdrangedays(f.unit, daytext(f.from), daytext(f.to));
    // The balances come from the first and last day of the range that hold rows; the pickers
    // keep the range the operator typed.
    QString firstDay = daytext(f.from), lastDay = daytext(f.to);
    if (Openwithsql(t, days.sql, days.params) && !t.isEmpty()) {
        const QString first = t.value(QStringLiteral("MINPCDATA")).toString().trimmed();
        const QString last = t.value(QStringLiteral("MAXPCDATA")).toString().trimmed();
        // A null or very short answer keeps the day that was typed.
        if (first.size() > 4) firstDay = first;
        if (last.size() > 4) lastDay = last;
    }
    ClientDataSet& ds = daybook();
    if (!ds.active()) return false;
    // Keeps the grid from following each of the row moves and posts below. The loop leaves only by
    // continue, so enableControls is reached.
    ds.disableControls();
    for (int r = 0; r < ds.recordCount(); ++r) {
        const QString sp = ds.value(r, QStringLiteral("SPCODE")).toString();
        // The first pass takes the openings at the first day, the second the closings at the last
        // day. If one query fails, its columns keep what they had and the other pass still runs.
        for (const bool opening : {true, false}) {
            const WzzdStatement e = wzzdedgesums(f.unit, sp, opening ? firstDay : lastDay, opening);
            if (!Openwithsql(t, e.sql, e.params)) continue;
            ds.setRecNo(r);
            // An empty result writes null into the columns, not 0.
            for (const QString& c : opening ? wzzdopenings() : wzzdclosings())
                ds.setValue(sumname(c), t.isEmpty() ? QVariant() : t.value(sumname(c)));
            ds.post();
        }
    }
    // The range's openings and closings live in the client only: nothing of them is ever saved.
    ds.mergeChangeLog();
    ds.first();
    ds.enableControls();
    return true;
}

// Settles the look of the grid after a query. It also runs when the query failed, hence the checks
// on active().
void Tfrmwzzd::afterquery(grid::QrnGrid& g) {
    ClientDataSet& ds = daybook();
    const bool kccx = mode == QLatin1String("kccx");
    // The lock sign follows the first row's LOCKED and appears in mode "kccx" only.
    img_locked->setVisible(kccx && ds.active() && !ds.isEmpty() &&
                           ds.value(0, QStringLiteral("LOCKED")).toInt() == 1);
    // Must come before the loop over the pairs, which decides anew for those columns and would
    // otherwise be overruled.
    hidezerosum(g, 1);
    // Every opening and closing pair shows again, except those its setting hides.
    const bool bound = isrange(mode);
    for (const WzzdPair& p : wzzdpairs())
        for (const char* f : {p.opening, p.closing}) {
            const QString name = bound ? sumname(QLatin1String(f)) : QString::fromLatin1(f);
            // A pair may have no column in the grid shown, so its presence is checked first.
            if (g.column(name)) g.setColumnVisible(name, !pairhidden(p));
        }
    // Whoever may not save gets whole-row selection and a locked grid.
    if (kccx) editable(g, btnwzzdmodelsave->isEnabled());
    g.setFooterVisible(true);
}

void Tfrmwzzd::btnkccxprintClick() {
    if (rightshook(btnwzpdprint)) return;
    const QString caption = windowTitle();
    const QDate from = DTP_kccx_from->date();
    if (mode == QLatin1String("pclr")) {
        printgridreport(*DBG_wzzd, caption, dayline(QStringLiteral("盘存日期:"), from), true);
    } else if (mode == QLatin1String("kccx")) {
        ClientDataSet& ds = daybook();
        // A single day prints only once it is locked. A closed or empty day book counts as not
        // locked and gets the same message.
        if (!ds.active() || ds.isEmpty() || ds.value(QStringLiteral("LOCKED")).toInt() != 1) {
            showmsg(QStringLiteral("本日业务没有加锁,不能打印!"), 5, kMsgNo);
            return;
        }
        printgridreport(*DBG_kccx, caption, dayline(QStringLiteral("查询日期:"), from), true);
    } else if (isrange(mode)) {
        // Two grids serve the range modes, so the one to print is asked of modegrid.
        printgridreport(*modegrid(), caption, periodline(from, DTP_kccx_to->date(), QDate::currentDate(), 60),
                        true);
    }
}

void Tfrmwzzd::btnwzzdxlsClick() {
    if (rightshook(btnwzzdxls)) return;
    // A mode without a day-book grid exports nothing.
    if (grid::QrnGrid* g = modegrid()) exportxls(*g);
}

void Tfrmwzzd::btnjylxClick() {
    if (rightshook(btnjylx)) return;
    // The opener is a registered callback; when none is set the click opens nothing. The mode is
    // put back afterwards in either case, since the list may have changed it.
    if (const auto& open = formOpeners().openTransactionListIn)
        open(QStringLiteral("ldzlrz"), QStringLiteral("交易入帐"), {}, this);
    pstr_bbdm.BBDM = mode;
}

void Tfrmwzzd::cb_rzdwselectcdClick() {
    if (rightshook(cb_rzdwselectcd)) return;
    // Only the combo is switched. The rows shown stay as they are until the next query reads the
    // box through chosenunit.
    DBL_rzxtcscd->setEnabled(cb_rzdwselectcd->isChecked());
}

// Closing a QDialog emits finished, which brings FormClose.
void Tfrmwzzd::N3Click() { close(); }

// The globals are set first because the constructor reads its mode from them. exec() blocks until
// the form closes, and FormClose has run by the time the local form is destroyed. With fromList
// the 交易 button is off, so no further transaction list can be opened from here.
void showwzzd(const QString& mode, const QString& caption, QWidget* parent, bool fromList) {
    pstr_bbdm.BBDM = mode;
    pstr_bbdm.BBMC = caption;
    Tfrmwzzd f(parent);
    f.setWindowTitle(caption);
    if (fromList) f.btnjylx->setEnabled(false);
    f.exec();
}

}  // namespace qrn::client
