// The main window's tab 内部信息 (staff grid with the online mark, recipient list, send box and
// history), its commands, the one-SMS and send-to-message items, and the wiring of the reminder
// timers and the message poll.
#include <QAction>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "assistant.h"
#include "formparts.h"
#include "gridhelpers.h"
#include "qrndm.h"
#include "qrngrid.h"
#include "qrnmain.h"
#include "qrnsmsdhhm.h"
#include "reminders.h"
#include "settings.h"
#include "stationmsg.h"

namespace qrn::client {

namespace {

// The setting is looked up at each call. The online mark asks here for every cell it draws, while
// the send box and button are set once, in startMessages.
bool messagesOn() { return setting(QStringLiteral("内部信息")) == QLatin1String("1"); }

}  // namespace

// The value is read as text and then as a number, so 1 and " 1 " both give image0. Null, 0 or text
// that is no number converts to 0 and gives image1.
QPixmap onlinePicture(const StatusBitmaps& b, const QVariant& dmonline) {
    return dmonline.toString().trimmed().toInt() == 1 ? b.image0 : b.image1;
}

// Creates the widgets and their connections but loads no data. Several of the slots use msgs_,
// which wireMessages creates, so that call must come before the user can reach the tab.
void Tfrmqrnmain::buildMsgTab() {
    tab_nbxx = named(new QWidget(bsSkinPageControl1), "tab_nbxx");
    bsSkinPageControl1->addTab(tab_nbxx, QStringLiteral("内部信息"));
    auto* h = new QHBoxLayout(tab_nbxx);
    DBG_ygzl = named(new grid::QrnGrid(tab_nbxx), "DBG_ygzl");
    const struct {
        const char* field;
        const char* title;
        bool shown;
    } cols[] = {{"DMONLINE", "状态", true}, {"DM", "代码", true}, {"SM", "姓名", true},  {"LX", "职务", true},
                {"ZW", "部门", false},      {"SJ", "手机", true}, {"TEL", "电话", false}};
    // 部门 and 电话 are added as columns and then hidden, so showing one of them takes only a change
    // of its flag in the table.
    for (const auto& c : cols) {
        DBG_ygzl->addColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.title));
        DBG_ygzl->setColumnVisible(QString::fromLatin1(c.field), c.shown);
    }
    // The stretch factors 2, 1 and 3 share the width: of 1200 pixels, about 400 go to the staff
    // grid, 200 to the recipients and 600 to the history side.
    h->addWidget(DBG_ygzl, 2);
    LB_ygzl = named(new QListWidget(tab_nbxx), "LB_ygzl");
    h->addWidget(LB_ygzl, 1);
    auto* v = new QVBoxLayout;
    frommsg = named(new QTextEdit(tab_nbxx), "frommsg");
    frommsg->setReadOnly(true);
    v->addWidget(frommsg, 3);
    auto* day = new QHBoxLayout;
    DTP_msg_from = named(new QDateEdit(tab_nbxx), "DTP_msg_from");
    bsSkinButton2 = named(new QPushButton(QStringLiteral("查询"), tab_nbxx), "bsSkinButton2");
    bsSkinButton3 = named(new QPushButton(QStringLiteral("清除"), tab_nbxx), "bsSkinButton3");
    for (QWidget* w : std::initializer_list<QWidget*>{DTP_msg_from, bsSkinButton2, bsSkinButton3})
        day->addWidget(w);
    day->addStretch(1);
    v->addLayout(day);
    sendmsg = named(new QTextEdit(tab_nbxx), "sendmsg");
    v->addWidget(sendmsg, 1);
    btnsendmsg = named(new QPushButton(QStringLiteral("发送"), tab_nbxx), "btnsendmsg");
    v->addWidget(btnsendmsg, 0, Qt::AlignRight);
    h->addLayout(v, 3);
    // The window itself is the filter, so that Enter in the send box can be caught before the text
    // edit turns it into a line break; see sendKeyFilter.
    sendmsg->installEventFilter(this);

    pop_frommsg = named(new QMenu(this), "pop_frommsg");
    MenuItem1 = pop_frommsg->addAction(QStringLiteral("清除信息"));
    MenuItem1->setObjectName(QStringLiteral("MenuItem1"));
    frommsg->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(frommsg, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pop_frommsg->popup(frommsg->viewport()->mapToGlobal(at)); });
    connect(MenuItem1, &QAction::triggered, this, &Tfrmqrnmain::MenuItem1Click);
    connect(btnsendmsg, &QPushButton::clicked, this, &Tfrmqrnmain::btnsendmsgClick);
    connect(bsSkinButton2, &QPushButton::clicked, this, &Tfrmqrnmain::bsSkinButton2Click);
    connect(bsSkinButton3, &QPushButton::clicked, this, &Tfrmqrnmain::bsSkinButton3Click);
    connect(DBG_ygzl, &QAbstractItemView::doubleClicked, this, &Tfrmqrnmain::DBG_ygzlDblClick);
    connect(LB_ygzl, &QListWidget::itemDoubleClicked, this, &Tfrmqrnmain::LB_ygzlDblClick);
    connect(pop_minmaxmsg, &QAction::triggered, this, &Tfrmqrnmain::pop_minmaxmsgClick);
    // This item goes into the call grids' menu, so buildCallCommands must already have created
    // pop_dhhmrefresh.
    pop_sendsms = pop_dhhmrefresh->addAction(QStringLiteral("发送短信"));
    pop_sendsms->setObjectName(QStringLiteral("pop_sendsms"));
    connect(pop_sendsms, &QAction::triggered, this, &Tfrmqrnmain::pop_sendsmsClick);
}

// Joins the widgets to the data and creates the two workers. dm_, desk_, calls_ and the timers
// must exist, and each worker is created before its timers are connected, because the timer slots
// use it without a check.
void Tfrmqrnmain::wireMessages() {
    bindGrid(*DBG_ygzl, dm_->CdsQrnygzlmsg);
    reminders_ = std::make_unique<Reminders>(
        *dm_, ReminderTimers{timeworkdo, timeworkxj, timeworkls, timeworkqk, timerzbz0});
    // assistant_ is tested at each call, not here, so reminders still work without an assistant
    // and one created later is picked up.
    reminders_->speak = [this](const QString& line, const QString& sound) {
        if (assistant_) assistant_->speak(line, sound);
    };
    connect(timeworkdo, &QTimer::timeout, this, [this] { reminders_->timeworkdoTimer(); });
    connect(timeworkxj, &QTimer::timeout, this, [this] { reminders_->timeworkxjTimer(); });
    connect(timeworkls, &QTimer::timeout, this, [this] { reminders_->timeworklsTimer(); });
    connect(timeworkqk, &QTimer::timeout, this, [this] { reminders_->timeworkqkTimer(); });
    connect(timerzbz0, &QTimer::timeout, this, [this] { reminders_->timerzbz0Timer(); });
    msgs_ = std::make_unique<StationMessages>(*dm_, *desk_, *calls_, *this, *timemsg);
    // StationMessages gets the history box only as these two callbacks, so the box can be replaced
    // by changing them alone.
    msgs_->appendHistory = [this](const QString& line) { frommsg->append(line); };
    msgs_->clearHistory = [this] { frommsg->clear(); };
    connect(timemsg, &QTimer::timeout, this, [this] { msgs_->timemsgTimer(); });
}

// Start-up: the send box and button follow 内部信息, the day picker shows today, and the staff
// grid draws its online mark.
void Tfrmqrnmain::startMessages() {
    // The staff set has to be open before this runs; with it closed, the send box and button are
    // disabled even if the setting is on.
    const bool on = messagesOn() && dm_->CdsQrnygzlmsg.active();
    sendmsg->setEnabled(on);
    btnsendmsg->setEnabled(on);
    DTP_msg_from->setDate(QDate::currentDate());
    // Called for each cell, and an empty pixmap means no picture. The value is taken from the row
    // being drawn, not from the set's current row, or every line would show the same mark.
    DBG_ygzl->setCellPicture([this](int row, const QString& field) {
        const ClientDataSet& staff = dm_->CdsQrnygzlmsg;
        if (statusBitmaps_.isNull() || !messagesOn() || !staff.active() || staff.isEmpty() ||
            field.compare(QLatin1String("DMONLINE"), Qt::CaseInsensitive) != 0)
            return QPixmap();
        return onlinePicture(statusBitmaps_, staff.value(row, QStringLiteral("DMONLINE")));
    });
}

// The text and the recipients are copied into local variables, handed to msgs_, and written back
// into the widgets afterwards, so the widgets show whatever the call leaves in them.
void Tfrmqrnmain::btnsendmsgClick() {
    QString box = sendmsg->toPlainText();
    QStringList listed;
    for (int i = 0; i < LB_ygzl->count(); ++i) listed << LB_ygzl->item(i)->text();
    const ClientDataSet& staff = dm_->CdsQrnygzlmsg;
    StaffRow current;
    // Without a staff row the send still goes on if recipients are listed, with an empty current
    // row. With neither there is nobody to send to, and the typed text stays.
    if (staff.active() && !staff.isEmpty())
        current = {staff.text(QStringLiteral("DH")), staff.text(QStringLiteral("DM")),
                   staff.text(QStringLiteral("SM"))};
    else if (listed.isEmpty())
        return;
    msgs_->btnsendmsgClick(box, listed, current);
    sendmsg->setPlainText(box);
    LB_ygzl->clear();
    LB_ygzl->addItems(listed);
}

void Tfrmqrnmain::DBG_ygzlDblClick() {
    const ClientDataSet& staff = dm_->CdsQrnygzlmsg;
    if (!staff.active() || staff.isEmpty()) return;
    QStringList listed;
    for (int i = 0; i < LB_ygzl->count(); ++i) listed << LB_ygzl->item(i)->text();
    const int before = int(listed.size());
    // addRecipient decides whether the code joins the list. Comparing sizes shows the result:
    // growth from 2 to 3 means the last entry is new and goes into the widget, while an unchanged
    // 2 adds nothing.
    StationMessages::addRecipient(listed, staff.text(QStringLiteral("DM")));
    if (listed.size() > before) LB_ygzl->addItem(listed.last());
}

void Tfrmqrnmain::LB_ygzlDblClick() {
    // takeItem gives the item to the caller, so it must be deleted here. The row is -1 when
    // nothing is current.
    if (LB_ygzl->currentRow() >= 0) delete LB_ygzl->takeItem(LB_ygzl->currentRow());
}

void Tfrmqrnmain::bsSkinButton2Click() { msgs_->listDay(DTP_msg_from->date()); }
void Tfrmqrnmain::bsSkinButton3Click() { msgs_->deleteDay(DTP_msg_from->date()); }
// Empties the box alone; the messages of a day are deleted through bsSkinButton3Click.
void Tfrmqrnmain::MenuItem1Click() { frommsg->clear(); }

void Tfrmqrnmain::pop_sendsmsClick() { showqrnsmsdhhm(lab_dhhm->text(), this); }

void Tfrmqrnmain::pop_minmaxmsgClick() {
    const ClientDataSet& idx = dm_->CdsQrnyhzlindex;
    if (!idx.active() || idx.isEmpty()) return;
    // Replaces whatever was typed and sends nothing. With MC "A" and DZ "B" the box reads
    // 名称:A地址:B.
    sendmsg->setPlainText(QStringLiteral("名称:") + idx.text(QStringLiteral("MC")) + QStringLiteral("地址:") +
                          idx.text(QStringLiteral("DZ")));
}

void Tfrmqrnmain::setshzt(ClientDataSet& set, const QString& djlxsm, const QString& status, int code) {
    msgs_->setshzt(set, djlxsm, status, code);
}

// True swallows the key. Enter is swallowed even while the button is disabled, so it never breaks
// a line in the send box, and since modifiers are not looked at, Shift+Enter sends too.
bool Tfrmqrnmain::sendKeyFilter(QObject* o, QEvent* e) {
    if (o != sendmsg || e->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    if (btnsendmsg->isEnabled()) btnsendmsgClick();
    return true;
}

}  // namespace qrn::client
