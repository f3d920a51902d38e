// The main window's call-list commands (the pop-up menu of both call grids, the paste shortcut),
// the captions of the balance panel, the map item of the customer grid, the customer tabs'
// change, and the filter rows and queries of the today tabs 本日下单, 本日统计 and 本日收支.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "balances.h"
#include "calleridpaths.h"
#include "fgscolumns.h"
#include "formparts.h"
#include "gridhelpers.h"
#include "iclass_qrn.h"
#include "messenger.h"
#include "qrndm.h"
#include "qrngrid.h"
#include "qrnmain.h"
#include "settings.h"

namespace qrn::client {

namespace {

// Runs a handler on a plain left click of a widget that has no click signal (a caption label).
// A Ctrl-click never gets here: the rights hook takes it first.
class ClickFilter : public QObject {
  public:
    ClickFilter(QObject* parent, std::function<void(QObject*)> onClick)
        : QObject(parent), onClick_(std::move(onClick)) {}
    // The callback runs on the release of the button, not on the press. False is returned in both
    // cases, so the label still gets the event after the handler has run.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
            onClick_(watched);
        return false;
    }

  private:
    std::function<void(QObject*)> onClick_;
};

// The value columns of a day-book row, in the order of their footer sums.
constexpr const char* kStockColumns[] = {
    "DQKC",      "DQKC_SPS",   "DQKC_KTS",   "DQKC_JTS",   "DQKC_YTS",   "DQKC_QSS", "DQKC_QTS",
    "DQKC_CPS",  "DQKC_SCQTS", "DQKC_GSQTS", "DQKC_SCYTS", "DQKC_SCJTS", "QCS",      "QCS_SPS",
    "QCS_KTS",   "QCS_JTS",    "QCS_YTS",    "QCS_QSS",    "QCS_QTS",    "QCS_CPS",  "QCS_SCQTS",
    "QCS_GSQTS", "QCS_SCYTS",  "QCS_SCJTS",  "J_JHJE",     "J_SFJE",     "X_XSJE",   "X_TJSL",
    "X_YJSL",    "X_SSJE",     "S_SSS",      "FY"};

// Fills a list box from a session list: shown text and key of each row.
void fillBox(QComboBox* box, const ClientDataSet& ds, const QString& shown, const QString& key) {
    // The chosen key is kept before clear() drops it, so that a refill does not change the user's
    // choice. With key 02 chosen and a new list 01, 02, 03, findData gives 1 and 02 stays current;
    // if 02 is gone, the first row is taken, and an empty list gives -1. The keys are stored
    // trimmed, so the remembered key compares equal to the new one.
    const QString was = box->currentData().toString();
    box->clear();
    // A closed list leaves the box empty, and its currentData() then reads as an empty string.
    if (!ds.active()) return;
    for (int i = 0; i < ds.recordCount(); ++i)
        box->addItem(ds.value(i, shown).toString(), ds.value(i, key).toString().trimmed());
    const int at = box->findData(was);
    box->setCurrentIndex(at >= 0 ? at : (box->count() ? 0 : -1));
}

}  // namespace

// Adds the filter rows to tabs that already exist. Each tab must have a QVBoxLayout holding its
// day picker, because the layout is cast without a check.
void Tfrmqrnmain::buildTodayTabs() {
    // Takes the day picker out of the tab's vertical layout and puts it at the head of a new
    // horizontal row at index 0, above the grids. The caller appends its own widgets to the
    // returned row.
    const auto row = [](QWidget* tab, QDateEdit* day) {
        auto* v = static_cast<QVBoxLayout*>(tab->layout());
        v->removeWidget(day);
        auto* h = new QHBoxLayout;
        h->addWidget(day);
        v->insertLayout(0, h);
        return h;
    };
    QHBoxLayout* orders = row(tab_brxd, DTP_jrxd_from);
    CB_ldzlrzcxxtcs = named(new QCheckBox(QStringLiteral("单位(不选表所有)"), tab_brxd), "CB_ldzlrzcxxtcs");
    bsSkinDBLookupComboBox1 = named(new QComboBox(tab_brxd), "bsSkinDBLookupComboBox1");
    cb_ldzlcxrz_jsr = named(new QCheckBox(QStringLiteral("下单员"), tab_brxd), "cb_ldzlcxrz_jsr");
    wwDBLookupCombo2 = named(new QComboBox(tab_brxd), "wwDBLookupCombo2");
    for (QWidget* w : std::initializer_list<QWidget*>{CB_ldzlrzcxxtcs, bsSkinDBLookupComboBox1,
                                                      cb_ldzlcxrz_jsr, wwDBLookupCombo2}) {
        w->setProperty("tag", 5);
        orders->addWidget(w);
    }
    bsSkinButton1 = named(new QPushButton(QStringLiteral("查询"), tab_brxd), "bsSkinButton1");
    orders->addWidget(bsSkinButton1);
    orders->addStretch(1);

    QHBoxLayout* stock = row(tab_brtj, DTP_kccx_from);
    // While this box is unticked, btnwzzdrefreshClick passes an empty code whatever the edit
    // holds. The edit is wired through textEdited, which fires for the user's typing but not for
    // setText(), so filling the edit from code does not tick the box.
    rb_wzzd_spcode = named(new QCheckBox(QStringLiteral("代码"), tab_brtj), "rb_wzzd_spcode");
    cb_wzzd_spcode_edit = named(new QLineEdit(tab_brtj), "cb_wzzd_spcode_edit");
    btnwzzdrefresh = named(new QPushButton(QStringLiteral("查询"), tab_brtj), "btnwzzdrefresh");
    for (QWidget* w : std::initializer_list<QWidget*>{rb_wzzd_spcode, cb_wzzd_spcode_edit, btnwzzdrefresh})
        stock->addWidget(w);
    stock->addStretch(1);

    QHBoxLayout* cash = row(tab_brsz, DTP_xjrbb_from);
    btnxjrbbcx = named(new QPushButton(QStringLiteral("查询"), tab_brsz), "btnxjrbbcx");
    cash->addWidget(btnxjrbbcx);
    cash->addStretch(1);
    designcolumns(*DBG_xjrbb, fgscolumns(QStringLiteral("xjrbb")));

    connect(bsSkinButton1, &QPushButton::clicked, this, &Tfrmqrnmain::bsSkinButton1Click);
    connect(btnwzzdrefresh, &QPushButton::clicked, this, &Tfrmqrnmain::btnwzzdrefreshClick);
    connect(btnxjrbbcx, &QPushButton::clicked, this, &Tfrmqrnmain::btnxjrbbcxClick);
    // Entering the code box ticks its check box.
    connect(cb_wzzd_spcode_edit, &QLineEdit::textEdited, rb_wzzd_spcode,
            [this] { rb_wzzd_spcode->setChecked(true); });
    // A click in the summary grid loads the rows of that group, and a double click in the group's
    // list goes to a routine that takes the data module. dm_ is read when the double click comes,
    // not when the connection is made.
    connect(DBG_ldzlhz, &QAbstractItemView::clicked, this, &Tfrmqrnmain::DBG_ldzlhzCellClick);
    connect(DBG_ldzlhzlist, &QAbstractItemView::doubleClicked, this,
            [this] { DBG_ldzlhzlistDblClick(*dm_); });
}

// Builds one menu for both call grids and wires its items to calls_ and paths_. pop_mp, N26, the
// grids and pal_pop must exist by now, and buildMsgTab appends its own item to this menu, so it
// has to run later.
void Tfrmqrnmain::buildCallCommands() {
    pop_dhhmrefresh = named(new QMenu(this), "pop_dhhmrefresh");
    const auto item = [this](const char* name, const QString& caption) {
        QAction* a = pop_dhhmrefresh->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    pop_refresh = item("pop_refresh", QStringLiteral("刷新"));
    // The key shows in the menu; the window's F5 is N15's (a key held by two actions runs neither).
    pop_refresh->setShortcut(Qt::Key_F5);
    pop_pastedhhm = item("pop_pastedhhm", QStringLiteral("关联电话到客户..."));
    pop_play = item("pop_play", QStringLiteral("放音"));
    pop_stop = item("pop_stop", QStringLiteral("停止放音"));
    setsc = item("setsc", QStringLiteral("送出"));
    setwr = item("setwr", QStringLiteral("无人"));
    setqx = item("setqx", QStringLiteral("取消"));
    // The separator is kept in a variable because it is shown and hidden together with pop_dial;
    // otherwise a stray line would stand in the menu without the item.
    QAction* dialSep = pop_dhhmrefresh->addSeparator();
    pop_dial = item("pop_dial", QStringLiteral("拨号"));
    pop_dhhmrefresh->addAction(pop_mp);
    for (grid::QrnGrid* g : {DBG_ldls, DBG_ldlscs}) {
        g->setContextMenuPolicy(Qt::CustomContextMenu);
        // Visibility is worked out at each opening, so the menu follows the setting and the opened
        // choice of that moment. With paths_ null, the dial item stays hidden.
        connect(g, &QWidget::customContextMenuRequested, this, [this, g, dialSep](const QPoint& at) {
            // The playback items show only where calls are recorded.
            const bool recorded = setting(QStringLiteral("电话录音")) == QLatin1String("1");
            pop_play->setVisible(recorded);
            pop_stop->setVisible(recorded);
            // Dialling back needs the USB boxes.
            const bool usb = paths_ && paths_->openedChoice() == QLatin1String("2");
            pop_dial->setVisible(usb);
            dialSep->setVisible(usb);
            // For a scroll area the requested position is in viewport coordinates, so the viewport
            // has to map it; mapping through the grid would shift the menu by the header's size.
            pop_dhhmrefresh->popup(g->viewport()->mapToGlobal(at));
        });
    }
    // calls_ decides whether play and stop are allowed and keeps that in two flags. The menu items
    // do not watch the flags, so every command that can change them has to copy them over
    // afterwards.
    const auto syncPlayback = [this] {
        pop_play->setEnabled(calls_->playItemEnabled);
        pop_stop->setEnabled(calls_->stopItemEnabled);
    };
    connect(pop_refresh, &QAction::triggered, this, [this] { calls_->pop_refreshClick(); });
    // The second argument says whether the number belongs to no known customer, which is read from
    // the caption in lab_wait. Changing that caption's text elsewhere would therefore change what
    // this command does.
    connect(pop_pastedhhm, &QAction::triggered, this,
            [this] { calls_->pop_pastedhhmClick(lab_dhhm->text(), lab_wait->text() == kUnknownCaller); });
    connect(pop_play, &QAction::triggered, this, [this, syncPlayback] {
        calls_->pop_playClick();
        syncPlayback();
    });
    connect(pop_stop, &QAction::triggered, this, [this, syncPlayback] {
        calls_->pop_stopClick();
        syncPlayback();
    });
    connect(setsc, &QAction::triggered, this, [this] { calls_->setStatus(QStringLiteral("送出")); });
    connect(setwr, &QAction::triggered, this, [this] { calls_->setStatus(QStringLiteral("无人")); });
    // 取消 passes an empty status, where the two items above pass their own caption.
    connect(setqx, &QAction::triggered, this, [this] { calls_->setStatus({}); });
    connect(pop_dial, &QAction::triggered, this, [this] {
        const ClientDataSet& log = dm_->CdsQrnldls;
        // The conditions are checked again here because the log can be closed or emptied after the
        // menu was opened; then nothing is dialled.
        if (paths_ && log.active() && !log.isEmpty()) paths_->dialback(log.text(QStringLiteral("DHHM")));
    });

    F8pastedhhm = named(new QAction(QStringLiteral("粘贴电话"), this), "F8pastedhhm");
    F8pastedhhm->setShortcut(Qt::Key_F8);
    // The action sits in no menu, so it must be added to the window itself for F8 to work.
    addAction(F8pastedhhm);
    connect(F8pastedhhm, &QAction::triggered, this, [this] {
        const bool unknown = lab_wait->text() == kUnknownCaller;
        // With no customer to attach the number to, the desk searches anew from an empty box.
        const ClientDataSet& idx = dm_->CdsQrnyhzlindex;
        // All three conditions are needed: an unknown caller, a number of at least five characters
        // after trimming, and no customer in the index. A number such as 12345 with an empty index
        // clears the box, while 1234 leaves it. The search box is cleared before calls_ handles
        // the paste.
        if (unknown && lab_dhhm->text().trimmed().length() >= 5 && (!idx.active() || idx.isEmpty()))
            Edit1->clear();
        calls_->F8pastedhhmClick(lab_dhhm->text(), unknown);
    });
    connect(N26, &QAction::triggered, this, [this] { calls_->N26Click(); });

    // The clicked column is turned into its field name through the header's kFieldNameRole, so the
    // handler does not depend on the order of the columns.
    connect(DBG_ldls, &QAbstractItemView::clicked, this, [this](const QModelIndex& at) {
        const QString field =
            DBG_ldls->model()->headerData(at.column(), Qt::Horizontal, grid::kFieldNameRole).toString();
        calls_->DBG_ldlsCellClick(field);
    });
    connect(DBG_ldls, &QAbstractItemView::doubleClicked, this, &Tfrmqrnmain::DBG_ldlsDblClick);

    // The customer grid opens the tray's menu with its own items: the map, and "发送到短信" while
    // the tab 内部信息 is the active one.
    DBG_Yhzl->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBG_Yhzl, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The menu is shared and its items keep the visibility of their last use, so each opening
        // sets the hidden items as well as the shown ones. A new item in this menu needs a
        // decision here too.
        for (QAction* a : {pop_exit, pop_about, pop_minmaxsep2, pop_min, pop_max}) a->setVisible(false);
        for (QAction* a : {pop_minmaxsep1, pop_minmaxmap}) a->setVisible(true);
        pop_minmaxmsg->setVisible(bsSkinPageControl1->currentWidget() == tab_nbxx);
        pop_minmax->popup(DBG_Yhzl->viewport()->mapToGlobal(at));
    });
    connect(pop_minmaxmap, &QAction::triggered, this, [this] { pop_minmaxmapClick(*dm_); });

    // The captions of the balance panel.
    auto* clicks = new ClickFilter(
        this, [this](QObject* label) { balanceLabelClick(*dm_, *desk_, label->objectName()); });
    // One filter serves all the labels, and the clicked label's object name selects the routine.
    // Labels without a routine get neither the filter nor the hand cursor. The 品种 labels are
    // created after this loop, so they stay plain.
    for (QLabel* l : pal_pop->findChildren<QLabel*>())
        if (!balanceLabelRoutine(l->objectName()).isEmpty()) {
            l->installEventFilter(clicks);
            l->setCursor(Qt::PointingHandCursor);
        }
    // 品种: the customer's brands PP1 and PP2 by product name, following the index's current row.
    auto* panel = static_cast<QGridLayout*>(pal_pop->layout());
    // The column count is read before anything is added, so the new block lands to the right of
    // the existing columns. With 6 columns, numbered 0 to 5, col is 6: the caption spans 6 and 7,
    // PP1 goes into 6 and PP2 into 7.
    const int col = panel->columnCount();
    lab_dccsmx = named(new QLabel(QStringLiteral("品种"), pal_pop), "lab_dccsmx");
    panel->addWidget(lab_dccsmx, 0, col, 1, 2);
    dbl_pp1 = named(new QLabel(pal_pop), "dbl_pp1");
    dbl_pp2 = named(new QLabel(pal_pop), "dbl_pp2");
    for (QLabel* box : {dbl_pp1, dbl_pp2}) {
        box->setFrameShape(QFrame::StyledPanel);
        box->setMinimumWidth(60);
    }
    panel->addWidget(dbl_pp1, 1, col);
    panel->addWidget(dbl_pp2, 1, col + 1);
    connect(bsSkinPageControl1, &QTabWidget::currentChanged, this, &Tfrmqrnmain::bsSkinPageControl1Change);
}

// A double click stands for the change button and obeys its enabled state, so disabling the button
// blocks this way in as well.
void Tfrmqrnmain::DBG_ldlsDblClick() {
    if (btnqrnmainchangeyhzl->isEnabled()) desk_->btnqrnmainchangeyhzlClick();
}

// Runs on every change of tab. The balance panel and the history buttons show only on tab_ldzl,
// and the data is then prepared for the tab just entered.
void Tfrmqrnmain::bsSkinPageControl1Change() {
    const bool history = bsSkinPageControl1->currentWidget() == tab_ldzl;
    pal_pop->setVisible(history);
    pan_ldzladddelechange->setVisible(history);
    // The timers in Reminders fetch their rows into these same two sets, so code on either side
    // must run its own query and not count on rows left there earlier.
    dm_->CdsQrnldzlcx.close();
    dm_->CdsQrnldzlcx1.close();
    QWidget* now = bsSkinPageControl1->currentWidget();
    // Both of these tabs show data of the current customer, so the customer click is repeated to
    // load it. It comes after the two closes, which would otherwise drop rows it had just loaded
    // into those sets.
    if (now == tab_ldzl || now == tab_lshz) desk_->DBG_YhzlCellClick();
    // The two boxes are refilled on each entry, so they follow the current unit and staff lists;
    // fillBox keeps the earlier choice if it is still there.
    if (now == tab_brxd) {
        fillBox(bsSkinDBLookupComboBox1, dm_->cds_xtcs, QStringLiteral("MCMC"), QStringLiteral("DH"));
        fillBox(wwDBLookupCombo2, dm_->cds_jsr, QStringLiteral("SM"), QStringLiteral("DM"));
    }
}

void Tfrmqrnmain::bsSkinButton1Click() {
    // The unit filter counts only when it is ticked and the unit list has rows. Otherwise an empty
    // key is passed, which by the check box's caption means all units.
    const bool unit = CB_ldzlrzcxxtcs->isChecked() && dm_->cds_xtcs.active() && !dm_->cds_xtcs.isEmpty();
    const bool staff = cb_ldzlcxrz_jsr->isChecked();
    loadTodayOrders(*dm_, DTP_jrxd_from->date(),
                    unit ? bsSkinDBLookupComboBox1->currentData().toString() : QString(),
                    staff ? wwDBLookupCombo2->currentData().toString() : QString(),
                    staff ? wwDBLookupCombo2->currentText() : QString());
}

// Day and staff are read from the controls as they stand at the click, so a change made there
// since the last query already applies to the group's rows.
void Tfrmqrnmain::DBG_ldzlhzCellClick() {
    const bool staff = cb_ldzlcxrz_jsr->isChecked();
    loadTodayGroup(*dm_, DTP_jrxd_from->date(),
                   staff ? wwDBLookupCombo2->currentData().toString() : QString(),
                   staff ? wwDBLookupCombo2->currentText() : QString());
}

void Tfrmqrnmain::btnwzzdrefreshClick() {
    loadTodayStock(*dm_, DTP_kccx_from->date(),
                   rb_wzzd_spcode->isChecked() ? cb_wzzd_spcode_edit->text().trimmed() : QString());
    // The sums are set on the grid after the load and again at each query. A field missing from
    // kStockColumns gets no sum from this loop.
    for (const char* f : kStockColumns) DBG_kccx->setFooter(QString::fromLatin1(f), grid::FooterKind::Sum);
    DBG_kccx->setFooterVisible(true);
    hidezerosum(*DBG_kccx, 2);
}

void Tfrmqrnmain::btnxjrbbcxClick() {
    const QString answer = loadTodayCash(*dm_, DTP_xjrbb_from->date());
    // The load returns its outcome as text: any answer other than kResultYes is shown to the user
    // as it is. The footer is switched on in either case.
    if (answer != kResultYes) showmsg(answer, 2, kMsgNo);
    DBG_xjrbb->setFooterVisible(true);
}

}  // namespace qrn::client
