// The schedule form.
#include "qrnwork.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "clientdataset.h"
#include "dataaccess.h"
#include "definevar.h"
#include "deskcondition.h"
#include "fieldbinder.h"
#include "formparts.h"
#include "gridhelpers.h"
#include "messenger.h"
#include "qrndm.h"
#include "qrngrid.h"
#include "qrnworkdo.h"
#include "rights.h"
#include "workitems.h"

namespace qrn::client {

namespace {
// Builds a dialog that picks customers on the left and keeps schedule items on the right. Both
// grids work on datasets reached through frmqrndm, items() for the schedule rows and index() for
// the customers, so frmqrndm must exist before the form is shown. The constructor only makes
// widgets and connections; FormShow binds the datasets and creates the field binder, so it has to
// run before a save. A customer search leaves as a condition through the callback given to the
// constructor, while item queries, adds, saves and deletes act on items() directly.
ClientDataSet& items() { return frmqrndm->CdsQrnldzlcx; }
ClientDataSet& index() { return frmqrndm->CdsQrnyhzlindex; }

}  // namespace

// The callback may be empty; btnyhzlcxClick tests it before the call. Widgets get this dialog as
// parent, directly or through the layouts, so Qt deletes them with it.
Tfrmqrnwork::Tfrmqrnwork(std::function<void(const DeskCondition&)> cxyhzl, QWidget* parent)
    : QDialog(parent), cxyhzl_(std::move(cxyhzl)) {
    setObjectName(QStringLiteral("frmqrnwork"));
    setWindowTitle(QStringLiteral("日常业务"));
    auto* top = new QHBoxLayout(this);

    // The customer panel.
    auto* left = new QVBoxLayout;
    auto* search = new QGridLayout;
    cb_glhh = named(new QCheckBox(QStringLiteral("卡号"), this), "cb_glhh");
    cb_mc = named(new QCheckBox(QStringLiteral("名称"), this), "cb_mc");
    cb_dz = named(new QCheckBox(QStringLiteral("地址"), this), "cb_dz");
    ed_glhh = named(new QLineEdit(this), "ed_glhh");
    ed_mc = named(new QLineEdit(this), "ed_mc");
    ed_dz = named(new QLineEdit(this), "ed_dz");
    int r = 0;
    // Each pair takes one grid row, and r moves on only after its second widget is placed. The
    // pairs fill rows 0 to 2 and leave r at 3, where the search button goes. Enter in a box runs
    // the same search as the button.
    for (auto [cb, ed] : {std::pair{cb_glhh, ed_glhh}, std::pair{cb_mc, ed_mc}, std::pair{cb_dz, ed_dz}}) {
        search->addWidget(cb, r, 0);
        search->addWidget(ed, r++, 1);
        connect(ed, &QLineEdit::returnPressed, this, &Tfrmqrnwork::btnyhzlcxClick);
    }
    btnyhzlcx = named(new QPushButton(QStringLiteral("查询"), this), "btnyhzlcx");
    search->addWidget(btnyhzlcx, r, 1);
    left->addLayout(search);
    DBG_Yhzl = named(new grid::QrnGrid(this), "DBG_Yhzl");
    DBG_Yhzl->addColumn(QStringLiteral("GLHH"), QStringLiteral("卡号"));
    DBG_Yhzl->addColumn(QStringLiteral("MC"), QStringLiteral("名称"));
    DBG_Yhzl->addColumn(QStringLiteral("DZ"), QStringLiteral("地址"));
    DBG_Yhzl->setFooter(QStringLiteral("GLHH"), grid::FooterKind::Count);
    DBG_Yhzl->setFooterVisible(true);
    // Customers are only picked here, so a double-click can mean "add" instead of starting an
    // edit.
    DBG_Yhzl->setReadOnly(true);
    DBG_Yhzl->setSelectionBehavior(QAbstractItemView::SelectRows);
    left->addWidget(DBG_Yhzl, 1);
    auto* pick = new QHBoxLayout;
    btnoasingal = named(new QPushButton(QStringLiteral("选择"), this), "btnoasingal");
    btnoacancelsingal = named(new QPushButton(QStringLiteral("撤消"), this), "btnoacancelsingal");
    btnoacancelsingal->setToolTip(QStringLiteral("单条删除"));
    pick->addWidget(btnoasingal);
    pick->addWidget(btnoacancelsingal);
    left->addLayout(pick);
    top->addLayout(left, 2);

    // The item panel.
    auto* right = new QVBoxLayout;
    auto* when = new QGridLayout;
    // This box has two effects: it is passed to the item query along with its date, and while
    // ticked it makes btnoasingalClick refuse to add.
    cb_jydata = named(new QCheckBox(QStringLiteral("安排日期:"), this), "cb_jydata");
    DTP_jydata = named(new QDateEdit(this), "DTP_jydata");
    DTP_xddata = named(new QDateEdit(this), "DTP_xddata");
    for (QDateEdit* d : {DTP_jydata, DTP_xddata}) d->setCalendarPopup(true);
    DTP_tim = named(new QTimeEdit(this), "DTP_tim");
    DTP_tim->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    when->addWidget(cb_jydata, 0, 0);
    when->addWidget(DTP_jydata, 0, 1);
    when->addWidget(new QLabel(QStringLiteral("要求处理日期："), this), 1, 0);
    when->addWidget(DTP_xddata, 1, 1);
    when->addWidget(DTP_tim, 1, 2);
    cb_done = named(new QCheckBox(QStringLiteral("已处理"), this), "cb_done");
    cb_open = named(new QCheckBox(QStringLiteral("未处理"), this), "cb_open");
    cb_done->setChecked(true);
    cb_open->setChecked(true);
    when->addWidget(cb_done, 0, 2);
    when->addWidget(cb_open, 0, 3);
    btnldzlcxrzcx = named(new QPushButton(QStringLiteral("查询"), this), "btnldzlcxrzcx");
    btnsmssave = named(new QPushButton(QStringLiteral("保存"), this), "btnsmssave");
    when->addWidget(btnldzlcxrzcx, 0, 4);
    when->addWidget(btnsmssave, 1, 4);
    auto* gap = new QHBoxLayout;
    gap->addWidget(new QLabel(QStringLiteral("提示间隔："), this));
    edit_interval = named(new QLineEdit(QStringLiteral("10"), this), "edit_interval");
    edit_interval->setMaximumWidth(60);
    gap->addWidget(edit_interval);
    gap->addWidget(new QLabel(QStringLiteral("分钟。"), this));
    gap->addStretch();
    right->addLayout(when);
    right->addLayout(gap);
    DBG_Ldzl = named(new grid::QrnGrid(this), "DBG_Ldzl");
    right->addWidget(DBG_Ldzl, 1);
    memo_bz = named(new QPlainTextEdit(this), "memo_bz");
    memo_bz->setMaximumHeight(90);
    right->addWidget(memo_bz);
    top->addLayout(right, 3);

    connect(btnyhzlcx, &QPushButton::clicked, this, &Tfrmqrnwork::btnyhzlcxClick);
    connect(btnoasingal, &QPushButton::clicked, this, &Tfrmqrnwork::btnoasingalClick);
    connect(DBG_Yhzl, &QAbstractItemView::doubleClicked, this, &Tfrmqrnwork::btnoasingalClick);
    connect(btnoacancelsingal, &QPushButton::clicked, this, &Tfrmqrnwork::btnoacancelsingalClick);
    // A double-click on an item deletes it at once, through the same handler as the button.
    connect(DBG_Ldzl, &QAbstractItemView::doubleClicked, this, &Tfrmqrnwork::btnoacancelsingalClick);
    connect(btnsmssave, &QPushButton::clicked, this, &Tfrmqrnwork::btnsmssaveClick);
    connect(btnldzlcxrzcx, &QPushButton::clicked, this, &Tfrmqrnwork::btnldzlcxrzcxClick);
}

Tfrmqrnwork::~Tfrmqrnwork() = default;

// Runs from every show event, but the setup must happen once: a second pass would create another
// binder and reset the dates.
void Tfrmqrnwork::FormShow() {
    if (shown_) return;
    shown_ = true;
    applyrights(this);
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The form spans the primary screen's width; 800 stands in when no screen is reported.
    const int width = screen ? screen->geometry().width() : 800;
    setGeometry(0, 100, width == 800 ? 800 : width, 635);
    // The system date from the parameters is preferred, with the computer's date as fallback. The
    // required date starts one day later, so 31 January gives 1 February.
    const QDate day = pstr_xtcs.SYSDATA.isValid() ? pstr_xtcs.SYSDATA : QDate::currentDate();
    DTP_jydata->setDate(day);
    DTP_xddata->setDate(day.addDays(1));
    DTP_tim->setTime(QTime::currentTime());
    // The condition 1=2 returns no rows but still opens the dataset with its columns, which the
    // grid, the binder and the active() test before an add rely on. A dataset that is already open
    // keeps its rows.
    if (!items().active()) Openwithsql(items(), QStringLiteral("SELECT * FROM QRNLDZL WHERE 1=2"));
    bindGrid(*DBG_Yhzl, index());
    buildworkgrid(*DBG_Ldzl, items(), QStringLiteral("提示日期"), QStringLiteral("提示内容"));
    binder_ = new FieldBinder(items(), this);
    binder_->bind(memo_bz, QStringLiteral("BZ"));
    binder_->load();
    btnyhzlcxClick();
}

void Tfrmqrnwork::showEvent(QShowEvent* e) {
    FormShow();
    QDialog::showEvent(e);
}

// Builds one LIKE clause for each ticked box and hands the result to the callback. With 卡号 ticked
// and " 12 " typed, the clause is "GLHH LIKE :workglhh" with the value "%12%". A ticked but empty
// box gives "%%", which still leaves out rows where the column is null.
void Tfrmqrnwork::btnyhzlcxClick() {
    DeskCondition c;
    const std::pair<QCheckBox*, QLineEdit*> fields[] = {{cb_glhh, ed_glhh}, {cb_mc, ed_mc}, {cb_dz, ed_dz}};
    const char* columns[] = {"GLHH", "MC", "DZ"};
    for (int i = 0; i < 3; ++i) {
        if (!fields[i].first->isChecked()) continue;
        const QString name = QStringLiteral("work") + QLatin1String(columns[i]).toString().toLower();
        c = c &&
            DeskCondition{QLatin1String(columns[i]) + QStringLiteral(" LIKE :") + name,
                          {{name, QLatin1Char('%') + fields[i].second->text().trimmed() + QLatin1Char('%')}}};
    }
    // With nothing ticked the condition would be empty; 1=1 keeps it a valid one that accepts
    // every row.
    if (c.text.isEmpty()) c.text = QStringLiteral("1=1");
    if (cxyhzl_) cxyhzl_(c);
    DBG_Yhzl->setFocus();
}

void Tfrmqrnwork::btnoasingalClick() {
    if (cb_jydata->isChecked()) {
        showmsg(kQueryState, 2, kMsgNo);
        return;
    }
    if (!index().active() || index().isEmpty() || !items().active()) return;
    // An empty reply means the row was added; other text is the reason to show.
    const QString r = addworkrow(items(), index(), DTP_jydata->date(), DTP_xddata->date(), DTP_tim->time());
    if (!r.isEmpty()) showmsg(r, 2, kMsgNo);
}

void Tfrmqrnwork::btnoacancelsingalClick() {
    ClientDataSet& l = items();
    if (!l.active() || l.isEmpty()) return;
    // Items are stored as posted rows, which the provider keeps when asked to delete them: the
    // item is deleted by its key here, limited to schedule rows.
    const QString xh = keytext(l.text(QStringLiteral("XH")));
    l.deleteRecord();
    savecds(l);
    callexesql(QStringLiteral("DELETE FROM QRNLDZL WHERE XH = ") + xh +
               QStringLiteral(" AND DJLX = 'Y' AND JYLX = '日程'"));
}

void Tfrmqrnwork::btnsmssaveClick() {
    ClientDataSet& l = items();
    if (!l.active()) return;
    if (!l.isEmpty()) {
        // The memo's text has to reach the BZ field before post, or the posted row would lack the
        // latest note. An empty list has no row to take it, so only savecds runs.
        binder_->store(memo_bz);
        l.post();
    }
    savecds(l);
}

void Tfrmqrnwork::btnldzlcxrzcxClick() {
    const WorkQuery q = workitemsquery(cb_jydata->isChecked(), DTP_jydata->date(), cb_done->isChecked(),
                                       cb_open->isChecked());
    // Set before the open so that it already applies to this query's fetch.
    items().setPacketRecords(10);
    Openwithsql(items(), q.sql, q.params);
}

// Minutes as typed: "10" gives 10, while empty or non-numeric text, or "1.5", gives 0, so callers
// must be ready for 0.
int Tfrmqrnwork::interval() const { return edit_interval->text().trimmed().toInt(); }

void Tfrmqrnwork::closeEvent(QCloseEvent* e) {
    // The datasets are shared through frmqrndm, so a repeated close event does not close them
    // again.
    if (!closed_) {
        closed_ = true;
        items().close();
        index().close();
    }
    QDialog::closeEvent(e);
}

}  // namespace qrn::client
