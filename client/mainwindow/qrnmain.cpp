/*
 * Builds the client's main window, brings it up after the login and shuts it down in a fixed
 * order. FormCreate sets up the data module, the message window and the login. The first show
 * event then leads to FormShow, which fills the panels from the session records and the settings
 * and starts the timers. Orders and calls are worked out by OrderDesk and CallHandler, which reach
 * the window through DeskView, while the window feeds them user input and caller-ID events.
 * Session state such as loginbz, mainshown, updatebz and pstr_user is shared beyond this class and
 * decides which steps run. closeEvent asks, does the last server work and hands over to closemain.
 */
#include "qrnmain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

#include "assistant.h"
#include "balances.h"
#include "calleridpaths.h"
#include "chmessage.h"
#include "customerhooks.h"
#include "dataaccess.h"
#include "definevar.h"
#include "deskflags.h"
#include "formmessenger.h"
#include "formopeners.h"
#include "frmlogin.h"
#include "gbktext.h"
#include "gridcols.h"
#include "login.h"
#include "maincommands.h"
#include "messenger.h"
#include "qrndm.h"
#include "qrngrid.h"
#include "reminders.h"
#include "reportqrn.h"
#include "resolution.h"
#include "rights.h"
#include "sessionlists.h"
#include "settings.h"
#include "sqltext.h"
#include "stationmsg.h"

namespace qrn::client {

namespace {
const QString kProduct = QStringLiteral("Qirnel--桶装水配送管理系统");

// The tooltip of a call list's status picture names the state.
class StatusTips : public QObject {
  public:
    // The grid is the parent and so owns the filter. The fixed object name lets FormShow see that
    // a grid already has one.
    explicit StatusTips(grid::QrnGrid* g) : QObject(g), grid_(g) { setObjectName(kName); }
    // Found by name: the class has no meta-object of its own for findChild.
    static constexpr const char* kName = "qrnStatusTips";

  protected:
    // Answers only tooltip events over a valid cell whose column has the field name STATUS, in
    // either letter case. Everything else returns false and so reaches the grid as usual.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::ToolTip) return false;
        auto* h = static_cast<QHelpEvent*>(e);
        // The filter sits on the grid's viewport, so the event position is already in the
        // coordinates that indexAt expects. Installed on the grid itself, it would be off by the
        // header and frame.
        const QModelIndex at = grid_->indexAt(h->pos());
        if (!at.isValid() || grid_->model()
                                     ->headerData(at.column(), Qt::Horizontal, grid::kFieldNameRole)
                                     .toString()
                                     .compare(QLatin1String("STATUS"), Qt::CaseInsensitive) != 0)
            return false;
        QToolTip::showText(h->globalPos(), callStatusTip(grid_->cellText(at.row(), QStringLiteral("STATUS"))),
                           grid_->viewport());
        // True ends the event here; otherwise the view would go on to handle the same tooltip
        // request itself.
        return true;
    }

  private:
    grid::QrnGrid* grid_;
};
}  // namespace

// A unit name must measure more than 2 by gbkLength to be put in front, joined with two hyphens.
// An empty or shorter name leaves the product name alone.
QString mainCaption(const QString& unitName) {
    return gbkLength(unitName) > 2 ? unitName + QStringLiteral("--") + kProduct : kProduct;
}

Tfrmqrnmain::Tfrmqrnmain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmqrnmain"));
    setWindowTitle(kProduct);
    // Each timer becomes a child of the window, which frees it and lets FormCreate and closemain
    // reach it through findChildren without a list of their own.
    const auto timer = [this](const char* name) {
        auto* t = new QTimer(this);
        t->setObjectName(QString::fromLatin1(name));
        return t;
    };
    timeworkxj = timer("timeworkxj");
    timeworkls = timer("timeworkls");
    timeworkdo = timer("timeworkdo");
    timeworkqk = timer("timeworkqk");
    timcomm = timer("timcomm");
    timusb = timer("timusb");
    timquanovausb = timer("timquanovausb");
    timemsg = timer("timemsg");
    timerzbz0 = timer("timerzbz0");
    timubox = timer("timubox");
    timswind = timer("timswind");
    timtma4 = timer("timtma4");
    timgxusb = timer("timgxusb");
    // Intervals of the reminder and message timers; the schedule timer's is set anew by 日常业务.
    timemsg->setInterval(5000);
    // Intervals are in milliseconds: these two tick every 6 seconds, the message poll above every
    // 5, and the three reminders below every 100. Setting an interval starts nothing.
    timeworkdo->setInterval(6000);
    timerzbz0->setInterval(6000);
    for (QTimer* t : {timeworkxj, timeworkls, timeworkqk}) t->setInterval(100000);
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    for (int i = 0; i < 3; ++i) {
        panels_[i] = new QLabel(this);
        panels_[i]->setObjectName(QStringLiteral("StatusBar1_%1").arg(i));
        // Only the third panel has a stretch factor, so it takes the width left over by the first
        // two. It carries the longest text, the unit name or the contact line.
        statusBar()->addWidget(panels_[i], i == 2 ? 1 : 0);
    }
    indexPanel_ = new QLabel(this);
    indexPanel_->setObjectName(QStringLiteral("StatusBar1_index"));
    indexPanel_->hide();
    // A permanent widget sits at the right end and is not covered by temporary status messages. It
    // stays hidden until showIndexProgress first reports a row count.
    statusBar()->addPermanentWidget(indexPanel_);
    buildDesk();
}

// The members go after this body in reverse order of declaration: the call handler before the desk
// it refers to, and the desk before the owned data module. Keep that order in the class when
// adding members.
Tfrmqrnmain::~Tfrmqrnmain() {
    // The desk's event hook reads this window's members: it goes before the children, whose
    // last events would otherwise reach it after this part of the window is gone.
    delete deskHook_;
    // The global pointers are cleared only while they still point at this window's own objects, so
    // a messenger or data module set by someone else stays in place.
    if (messenger_ && &messenger() == messenger_.get()) setMessenger(nullptr);
    if (ownDm_ && frmqrndm == ownDm_.get()) frmqrndm = nullptr;
}

// Takes no ownership: the caller's module must outlive the desk and the call handler, which hold
// references to it. The desk is built first because the call handler needs it. Both receive this
// window as their view.
void Tfrmqrnmain::useDataModule(Tfrmqrndm* dm) {
    dm_ = dm;
    desk_ = std::make_unique<OrderDesk>(*dm_, *this);
    calls_ = std::make_unique<CallHandler>(*dm_, *desk_, *this);
    bindDataSets();
    wireMessages();
    // What the customer and document forms use of the desk.
    CustomerHooks& h = customerhooks();
    h.getydsl = [this](const QString& hh, const QString& dh, const QString& djhm) {
        // The hook is declared with a double result, so the desk's value is converted here.
        return double(desk_->getydsl(hh, dh, djhm));
    };
    h.deleteyhzl = [this](const QString& hh) { return desk_->delyhzl(hh); };
    h.popbalance = [this](const QString& routine, const QString& hh, const QString& dh, const QString& lx,
                          const QString&) { popbalance(*dm_, *desk_, routine, hh, dh, lx); };
    h.callernumber = [this] { return lab_dhhm->text(); };
    h.cxyhzl = [this](const QString& condition, const QVariantMap& params) {
        desk_->cxyhzl(QStringLiteral(" "), {condition, params}, {}, {});
    };
    // The document form stops the message poll while it is open.
    h.messagetimer = [this](bool on) { on ? timemsg->start() : timemsg->stop(); };
    h.setshzt = [this](ClientDataSet& set, const QString& djlxsm, const QString& status, int code) {
        // msgs_ can still be null when a document form calls, in which case the status change is
        // skipped.
        if (msgs_) msgs_->setshzt(set, djlxsm, status, code);
    };
    h.showcustomer = [this](const QString& hh) {
        desk_->cxyhzl(QStringLiteral(" "), {QStringLiteral("HH = :hh"), {{QStringLiteral("hh"), hh.toDouble()}}}, {},
                      {});
    };
}

// Data module and messenger are in place before the login dialog runs, so both can be used while
// it is open. Reports, the rights hook and the tray follow only after a successful login.
bool Tfrmqrnmain::FormCreate() {
    applyskinsetting();
    // Preset to N, so a dialog that is closed without a login counts as a failed one.
    loginbz = QStringLiteral("N");
    ownDm_ = std::make_unique<Tfrmqrndm>();
    frmqrndm = ownDm_.get();
    useDataModule(ownDm_.get());
    message_ = new Tfrmmessage(this);
    messenger_ = std::make_unique<FormMessenger>(message_);
    setMessenger(messenger_.get());
    login_ = new Tfrmlogin(this);
    login_->exec();
    if (loginbz == QLatin1String("N") || programEndRequested()) {
        close();
        dm_->midas.disconnect();
        requestProgramEnd();
        return false;
    }
    createReportHost(this);
    installRightsHook();
    buildTray();
    mainshown = 0;
    // No timer may tick between the login and the first show. FormShow starts those that the
    // settings and the station's role call for.
    for (QTimer* t : findChildren<QTimer*>()) t->stop();
    return true;
}

// Show events also come when a hidden window is shown again. FormShow tests mainshown itself, so
// the start-up is not repeated then.
void Tfrmqrnmain::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    FormShow();
}

// Loading and saving share this list, so a grid added here takes part in both. DBG_ldlscs is
// handed over separately, and only when loading.
QList<grid::QrnGrid*> Tfrmqrnmain::layoutGrids() const {
    return {DBG_Yhzl, DBG_ldls, DBG_Ldzl, DBG_qrnjylxhzlist, DBG_ldzlhzlist};
}

bool Tfrmqrnmain::loadgridcol() { return qrn::client::loadgridcol(layoutGrids(), DBG_ldlscs); }
bool Tfrmqrnmain::savegridcol() { return qrn::client::savegridcol(layoutGrids()); }

void Tfrmqrnmain::saveviewstate() {
    writeini(QStringLiteral("运行环境"), ahmmx1->text());
    // FormShow reads this flag back at the next start and switches to the full-panel view when it
    // is 1.
    writeini(QStringLiteral("满屏标志"), pop_mp->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

// The first call builds the host callbacks, the paths object and the connections. A later call
// finds paths_ set and only reopens it with freshly read settings, so no signal is connected
// twice.
void Tfrmqrnmain::openCallerId() {
    callerid::CallerIdSettings settings =
        callerid::CallerIdSettings::read(appdir, setting(QStringLiteral("来电日志")));
    // The device libraries lie in the program folder.
    settings.libraryFolders = {appdir};
    if (paths_) {
        paths_->open(settings);
        return;
    }
    callerid::CallerIdHost host;
    host.nextKey = [] { return getnextval(QStringLiteral("genxh")); };
    host.callBusy = [] { return callbusy == 1; };
    // Runs the query on the shared dataset CdsQrncallid and copies each record into a map of field
    // name to value. The dataset is closed before returning, so the caller works on copies. When
    // the query fails, rows is left untouched.
    host.openSql = [this](const QString& sql, QList<QVariantMap>* rows) {
        ClientDataSet& ds = dm_->CdsQrncallid;
        if (!Openwithsql(ds, sql)) return false;
        for (int i = 0; i < ds.recordCount(); ++i) {
            QVariantMap row;
            for (const QString& f : ds.fieldNames()) row.insert(f, ds.value(i, f));
            rows->append(row);
        }
        ds.close();
        return true;
    };
    host.exeSql = [](const QString& sql) { return callexesql(sql); };
    // Created as a child of the window. Its events are connected before open is called at the end,
    // so what the devices report while opening already reaches the call list and the log.
    paths_ = new callerid::CallerIdPaths(host, this);
    auto* ev = paths_->events();
    connect(ev, &callerid::CallerEvents::incomingNumber, this,
            [this](const QString& n, qint64 key, const QString& note) {
                calls_->newcall(n, QStringLiteral("来"), QStringLiteral("0"), note, key);
            });
    connect(ev, &callerid::CallerEvents::outgoingNumber, this, [this](const QString& n, qint64 key) {
        // An outgoing number goes the same way as an incoming one, with 去 for 来 as direction and
        // an empty note, as this signal carries none.
        calls_->newcall(n, QStringLiteral("去"), QStringLiteral("0"), {}, key);
    });
    connect(ev, &callerid::CallerEvents::numberShown, lab_dhhm, &QLabel::setText);
    connect(ev, &callerid::CallerEvents::deviceLog, ListBox1,
            [this](const QString& line) { ListBox1->addItem(line); });
    // 放音 of the call list is off while a line records.
    connect(ev, &callerid::CallerEvents::playbackEnabled, this, [this](bool on) {
        // The flag and the menu action are set together: the call handler keeps the state, the
        // action shows it.
        calls_->playItemEnabled = on;
        pop_play->setEnabled(on);
    });
    connect(ev, &callerid::CallerEvents::raiseWindow, this, &Tfrmqrnmain::raiseWindow);
    connect(ev, &callerid::CallerEvents::timedMessage, this,
            [](const QString& t, int s, const QString& k) { showmsg(t, s, k); });
    connect(ev, &callerid::CallerEvents::messageBox, this,
            [](const QString& t, const QString&) { messenger().errorbox(t); });
    calls_->clearModemText = [this] { paths_->clearModemText(); };
    paths_->open(settings);
}

// The order of steps matters: grid layouts before column visibility and rights, the unit before
// the shop or works mode, openCallerId before the seat button, and the timers only once the desk
// is loaded.
void Tfrmqrnmain::FormShow() {
    if (mainshown == 1) return;
    if (loginbz == QLatin1String("N")) {
        // Closing is put off to the next turn of the event loop, because this runs inside the show
        // event and the window is still being shown.
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    callbusy = 0;
    clearDeskFlags();
    loadgridcol();
    const QDate today = QDate::currentDate();
    DTP_jrxd_from->setDate(today);
    statusBitmaps_ = makeStatusBitmaps();
    for (grid::QrnGrid* g : {DBG_ldls, DBG_ldlscs})
        g->setCellPicture([this, g](int row, const QString& field) {
            // The bitmaps are read from the member at paint time, not captured. After closemain
            // empties it, a late repaint gets a blank picture.
            if (statusBitmaps_.isNull() || field.compare(QLatin1String("STATUS"), Qt::CaseInsensitive) != 0)
                return QPixmap();
            return callStatusPicture(statusBitmaps_, g->cellText(row, field));
        });
    for (grid::QrnGrid* g : {DBG_ldls, DBG_ldlscs})
        if (!g->findChild<QObject*>(QString::fromLatin1(StatusTips::kName), Qt::FindDirectChildrenOnly))
            g->viewport()->installEventFilter(new StatusTips(g));
    const int screenWidth = screen() ? screen()->geometry().width() : width();
    const int third = qRound(screenWidth / 3.0);
    // The left part gets a third of the screen and the right the rest. With a screen of 1920 and a
    // splitter of 1200, third is 640 and the right part max(1200, 1920) - 640 = 1280. The outer
    // qMax keeps it from going negative.
    spl_yhzl->setSizes({third, qMax(0, qMax(spl_yhzl->width(), screenWidth) - third)});
    // Without a registered rights function nothing is touched. Otherwise widgets and actions
    // tagged 4 or 5 are passed to it; an object without the property reads as 0 and is skipped.
    if (const auto& right = formOpeners().applyright) {
        QList<QObject*> tagged;
        for (QWidget* w : findChildren<QWidget*>()) tagged << w;
        for (QAction* a : findChildren<QAction*>()) tagged << a;
        for (QObject* c : tagged)
            if (c->property("tag").toInt() == 4 || c->property("tag").toInt() == 5) right(c);
    }
    // The unit box lists the units of cds_xtcs with the user's unit chosen.
    DBL_xtcs->clear();
    // Each item shows MCMC and carries the trimmed DH as its data. findData below looks for the
    // user's unit in that data and yields -1, no selection, when it is not listed.
    for (int r = 0; r < dm_->cds_xtcs.recordCount(); ++r)
        DBL_xtcs->addItem(dm_->cds_xtcs.value(r, QStringLiteral("MCMC")).toString(),
                          dm_->cds_xtcs.value(r, QStringLiteral("DH")).toString().trimmed());
    DBL_xtcs->setCurrentIndex(DBL_xtcs->findData(pstr_user.DH));
    setunitui(pstr_user.DH);
    bsSkinPageControl1->setCurrentWidget(tab_ldzl);
    pagecontrol_ldls->setCurrentWidget(tab_ldls);
    // This has to run before the seat check, which uses paths_ without a null test.
    openCallerId();
    // Seat mode: the online button with the seat condition as its hint, before the caller labels.
    btntelonline->hide();
    if (paths_->openedChoice() == QLatin1String("4")) {
        btntelonline->setToolTip(readini(QStringLiteral("座席号码"), QStringLiteral("0")));
        btntelonline->show();
        btntelonline->setText(paths_->seatButtonCaption());
    }
    Notebook1->setCurrentIndex(0);
    // These three follow the date in SYSDATA and fall back to the computer's date only when it is
    // not valid. DTP_jrxd_from above uses the computer's date in either case.
    for (QDateEdit* d : {DTP_ldls_from, DTP_kccx_from, DTP_xjrbb_from})
        d->setDate(pstr_xtcs.SYSDATA.isValid() ? pstr_xtcs.SYSDATA : today);
    const QLocale zh(QLocale::Chinese, QLocale::China);
    panels_[0]->setText(QStringLiteral("登录名:") + pstr_user.SM);
    panels_[1]->setText(
        QStringLiteral("登录时间:") +
        zh.toString(QDateTime::currentDateTime(), QStringLiteral("yyyy年MM月dd日  dddd hh:mm:ss AP")));
    panels_[2]->setText(QStringLiteral("使用单位:") + pstr_xtcs.MC);
    setWindowTitle(mainCaption(pstr_xtcs.MC));
    // The installer's contact line; an unset one ("0", the row's default) keeps the unit's name.
    const QString contact = readconfig(QStringLiteral("主界面联系方式"), QStringLiteral("0"), kConfigCategory,
                                       QStringLiteral("联系方式:请联系软件供应商"), QStringLiteral("bz"))
                                .trimmed();
    if (!contact.isEmpty() && contact != QLatin1String("0")) panels_[2]->setText(contact);
    lab_dhhm->clear();
    lab_wait->setText(QStringLiteral("等待来电"));
    ComboBox1->setCurrentIndex(0);
    pstr_yhzl.CALLGLHH = QStringLiteral("NONO");
    desk_->loadyhzl(QStringLiteral("init"), {QStringLiteral("1=1"), {}});
    // A unit code that starts with @ is a works and opens in the works mode; any other opens in
    // the shop's order mode. DBL_xtcsCloseUp and setunitui use the same test.
    pstr_user.DH.startsWith(QLatin1Char('@')) ? setfactorymode(QStringLiteral("gccpgl"))
                                              : setshopmode(QStringLiteral("xd"));
    const QString nameOrAddress = setting(QStringLiteral("地址名称"));
    // 名称 shows only the name, 地址 only the address, and any other value shows both. As the setting
    // cannot equal both words, at least one column stays visible.
    DBG_Yhzl->setColumnVisible(QStringLiteral("MC"), nameOrAddress != QStringLiteral("地址"));
    DBG_Yhzl->setColumnVisible(QStringLiteral("DZ"), nameOrAddress != QStringLiteral("名称"));
    if (setting(QStringLiteral("内部信息")) == QLatin1String("1")) {
        ClientDataSet& staff = dm_->CdsQrnygzlmsg;
        // The staff list is loaded only when internal messages are switched on. Descending
        // DMONLINE puts staff marked online at the top.
        staff.setPacketRecords(-1);
        Openwithsql(staff,
                    QStringLiteral("SELECT DH, DM, SM, LX, ZW, DMONLINE, SJ, TEL FROM YGZL WHERE GX = '1' "
                                   "ORDER BY DMONLINE DESC, DH, DM"));
    }
    cb_rzbz->setChecked(setting(QStringLiteral("入帐标志")) == QLatin1String("1"));
    StatusBar2->setVisible(setting(QStringLiteral("显示帮助")) == QLatin1String("1"));
    startMessages();
    autolockday();
    showAssistant();
    // The birthdays are read from the cached index, which may still be coming.
    desk_->whenIndexReady([this] { birthdayPrompt(); });
    startTimers();
    // A tab appears only when its setting is exactly 1; an empty or other value hides it.
    const auto showTab = [this](QWidget* tab, const char* key) {
        bsSkinPageControl1->setTabVisible(bsSkinPageControl1->indexOf(tab),
                                          setting(QString::fromUtf8(key)) == QLatin1String("1"));
    };
    showTab(tab_lshz, "主界面显示历史汇总");
    showTab(tab_brxd, "主界面显示本日下单");
    showTab(tab_brtj, "主界面显示本日统计");
    showTab(tab_brsz, "主界面显示本日收支");
    showTab(tab_spmx, "主界面显示水票明细");
    showTab(tab_nbxx, "主界面显示内部信息");
    pagecontrol_ldls->setTabVisible(pagecontrol_ldls->indexOf(tab_gndh),
                                    setting(QStringLiteral("主界面显示功能导航")) == QLatin1String("1"));
    const bool server = desk_->role() == QStringLiteral("服务器");
    DBG_Yhzl->setColumnVisible(QStringLiteral("DH"), server);
    DBG_Ldzl->setColumnVisible(QStringLiteral("DH"), server);
    if (setting(QStringLiteral("流失提醒")) == QLatin1String("1")) timeworkls->start();
    if (setting(QStringLiteral("欠款提醒")) == QLatin1String("1")) timeworkqk->start();
    if (readini(QStringLiteral("满屏标志"), QStringLiteral("0")) == QLatin1String("1")) pop_mpClick();
    pstr_bbdm.BBDM = QStringLiteral("qrnmain");
    const auto& cols = formOpeners().applycolright;
    if (cols) {
        cols(*DBG_Yhzl, QStringLiteral("qrnmain"));
        cols(*DBG_Ldzl, QStringLiteral("qrnmain"));
    }
    pop_maxClick();
    showMaximized();
    // The condition 1=2 matches no row but still delivers the fields, so the call list is open and
    // empty. The refresh at login, if switched on, has to come after this.
    Openwithsql(dm_->CdsQrnldls, QStringLiteral("SELECT * FROM QRNLDLS WHERE 1=2"));
    if (cols) cols(*DBG_Ldzl, QStringLiteral("qrnmain_dbgldzl"));
    if (setting(QStringLiteral("登录系统自动刷新电话")) == QLatin1String("1")) calls_->pop_refreshClick();
    Edit1->setFocus();
}

// Asks the server to lock the day that lies the set number of days back. An empty, zero, negative
// or non-numeric setting switches it off.
void Tfrmqrnmain::autolockday() {
    const int days = setting(QStringLiteral("自动加锁")).trimmed().toInt();
    if (days <= 0) return;
    ClientDataSet& t = dm_->CdsQrntemp1;
    if (!Openwithsql(t, QStringLiteral("SELECT CURRENT_TIMESTAMP AS PCDATA FROM DUAL")) || t.isEmpty())
        return;
    // The day comes from the database clock, so a wrong date on this computer has no effect. With
    // 7 days set and the 20th on the server, the 13th is sent. An unreadable date stays invalid
    // through addDays and is caught below.
    const QDate day = serverDate(t.value(QStringLiteral("PCDATA"))).addDays(-days);
    t.close();
    if (!day.isValid()) return;
    const QString text = day.toString(QStringLiteral("yyyyMMdd"));
    QString result;
    // The same yyyyMMdd day is passed twice in one string, 16 digits with no separator.
    dm_->server().call(QStringLiteral("lockedandunlocked"),
                       {pstr_user.DH, text + text, QStringLiteral("locked")}, &result);
}

void Tfrmqrnmain::showAssistant() {
    if (setting(QStringLiteral("鹦鹉八哥")) != QLatin1String("1")) return;
    // Held locally until the file has loaded; a failed load drops it and leaves assistant_ empty,
    // which closemain tests for.
    auto assistant = std::make_unique<Assistant>();
    if (!assistant->load(appdir + QStringLiteral("Peedy.acs"))) return;
    assistant->halve();
    const int screenWidth = screen() ? screen()->geometry().width() : width();
    assistant->moveTo(screenWidth - 70, 30);
    assistant_ = std::move(assistant);
}

// Asks once at most, however many customers have their birthday today, because the search stops at
// the first match.
void Tfrmqrnmain::birthdayPrompt() {
    if (setting(QStringLiteral("生日提醒")) != QLatin1String("1")) return;
    ClientDataSet& idx = dm_->CdsQrnyhzlindex;
    if (!idx.active() || !idx.hasField(QStringLiteral("SRRQ"))) return;
    // Month and day are padded to two digits, so the 5th of March is 03.05. A stored 3.5 would not
    // match, as the texts are compared after trimming only.
    const QString day = (pstr_xtcs.SYSDATA.isValid() ? pstr_xtcs.SYSDATA : QDate::currentDate())
                            .toString(QStringLiteral("MM.dd"));
    // The index may be only partly fetched; without this the loop would check just the rows
    // already here.
    idx.fetchAll();
    bool hit = false;
    for (int r = 0; r < idx.recordCount() && !hit; ++r)
        hit = idx.value(r, QStringLiteral("SRRQ")).toString().trimmed() == day;
    // The greeting goes through the web SMS console; without it there is nothing to offer.
    const auto& console = formOpeners().openSmsWeb;
    if (!hit || !console) return;
    if (askyesno(QStringLiteral("今日(") + day + QStringLiteral(")有客户生日,是否发送生日祝福?"),
                 QStringLiteral("生日提示")))
        console(QStringLiteral("生日祝福"), day);
}

// The unfinished-business timer needs both the client role and its setting. The message poll runs
// for the client and server roles in any case, and for other roles only with internal messages on.
void Tfrmqrnmain::startTimers() {
    const auto on = [](const char* key) { return setting(QString::fromUtf8(key)) == QLatin1String("1"); };
    const QString role = desk_->role();
    if (on("日程安排")) timeworkdo->start();
    if (on("洗机提醒")) timeworkxj->start();
    if (role == QStringLiteral("客户端") && on("未完成业务提醒")) timerzbz0->start();
    if (on("内部信息") || role == QStringLiteral("客户端") || role == QStringLiteral("服务器"))
        timemsg->start();
}

void Tfrmqrnmain::qrnmain_help6Click() {
    if (paths_) paths_->debugOpen(readini(QStringLiteral("来电选择"), QString()));
    commands_->showDeviceLog();
}

void Tfrmqrnmain::qrnmain_help7Click() {
    ListBox1->hide();
    ListBox1->lower();
    ListBox1->clear();
}

// The code's leading @ decides between the shop and the works tool bar and buttons. Calling it
// again for the same unit is harmless, as it only sets visibility and width.
void Tfrmqrnmain::setunitui(const QString& unit) {
    const bool works = unit.startsWith(QLatin1Char('@'));
    CoolBar_sd->setVisible(!works);
    CoolBar_sc->setVisible(works);
    btnqrnmainaddcjzl->setVisible(!works);
    btnqrnmainaddyhzl->setVisible(works);
    btnqrnmainhdxszl->setVisible(!works);
    // The panel is 245 wide when btnqrnmainhdxszl is visible and 204 when it is hidden.
    // setshopmode keeps the same pairing, so change the two places together.
    pan_ldzladddelechange->setFixedWidth(works ? 204 : 245);
    commands_->applyVisibility(works);
    // The menus shown change: the bar lays itself out anew. (Setting the bar again would delete it.)
    menuBar()->updateGeometry();
    menuBar()->update();
}

// Picking the unit already in use stops before anything is closed. Otherwise pstr_user.DH changes
// first, then the old unit's datasets are closed and the session, customers, staff, mode and
// layout are set up for the new one.
void Tfrmqrnmain::DBL_xtcsCloseUp(const QString& pickedUnit) {
    if (dm_->cds_xtcs.isEmpty()) return;
    unitBefore_ = pstr_user.DH;
    pstr_user.DH = pickedUnit.trimmed();
    if (pstr_user.DH == unitBefore_) return;
    dm_->CdsQrnldzl.close();
    dm_->CdsQrnyhzlindex.close();
    initsession(QStringLiteral("select"));
    desk_->loadyhzl(QStringLiteral("select"), {QStringLiteral("1=1"), {}});
    loadygzl();
    pstr_user.DH.startsWith(QLatin1Char('@')) ? setfactorymode(QStringLiteral("gccpgl"))
                                              : setshopmode(QStringLiteral("xd"));
    setunitui(pstr_user.DH);
    dm_->CdsQrnldlscs.close();
    Pan_DBG_ldlscs->hide();
    // Empties the call list, so no calls listed under the previous unit stay on the screen.
    Openwithsql(dm_->CdsQrnldls, QStringLiteral("SELECT * FROM QRNLDLS WHERE 1=2"));
}

// Checks the button with this object name and releases the others, which is what pressedTool later
// reads. Page 1 is the order page that orderPageShown tests for.
void Tfrmqrnmain::pressTool(const QString& tool) {
    for (QToolButton* b : tools_) b->setChecked(b->objectName() == tool);
    Notebook1->setCurrentIndex(1);
}

// The desk decides on the mode and returns the name of its tool button. An empty name leaves the
// window unchanged.
void Tfrmqrnmain::setshopmode(const QString& mode) {
    const QString tool = desk_->setshopmode(mode);
    if (tool.isEmpty()) return;
    pressTool(tool);
    // The modes jh, fy and yh offer the button btnqrnmainaddcjzl, the others btnqrnmainaddyhzl, so
    // exactly one of the two is visible.
    const bool supplier =
        mode == QLatin1String("jh") || mode == QLatin1String("fy") || mode == QLatin1String("yh");
    btnqrnmainaddcjzl->setVisible(supplier);
    btnqrnmainaddyhzl->setVisible(!supplier);
    btnqrnmainhdxszl->setVisible(mode == QLatin1String("xd"));
    pan_ldzladddelechange->setFixedWidth(mode == QLatin1String("xd") ? 245 : 204);
    showReturnColumns();
    // Cleared before the search, so the new mode starts with an empty search text instead of the
    // previous mode's filter.
    Edit1->clear();
    btnsearchokClick();
}

void Tfrmqrnmain::showReturnColumns() {
    for (const char* f : {"SPCODEH", "SPNAMEH", "HTS", "SPCODE1", "SPNAME1", "SL1"})
        DBG_Ldzl->setColumnVisible(QString::fromLatin1(f), desk_->returnColumnsShown());
    // The column rights come after the loop; applied before it, they could be overruled by its
    // visibility calls.
    if (const auto& cols = formOpeners().applycolright) cols(*DBG_Ldzl, QStringLiteral("qrnmain_dbgldzl"));
    Edit1->setFocus();
}

// Works like setshopmode but keeps the text in Edit1, so the search that follows still uses it.
// The final cell click makes the desk act on the current customer.
void Tfrmqrnmain::setfactorymode(const QString& mode) {
    const QString tool = desk_->setfactorymode(mode);
    if (tool.isEmpty()) return;
    pressTool(tool);
    showReturnColumns();
    btnsearchokClick();
    desk_->DBG_YhzlCellClick();
}

void Tfrmqrnmain::btnsearchokClick() { desk_->btnsearchokClick(ComboBox1->currentText(), Edit1->text()); }

void Tfrmqrnmain::closemain() {
    // From here on the grids' picture callbacks find no bitmaps and draw none.
    statusBitmaps_ = {};
    if (assistant_) assistant_->unload();
    assistant_.reset();
    // Every timer first, then the caller-ID path with its device timers and libraries, so that no
    // tick or device callback reaches a closed library, dataset or connection.
    for (QTimer* t : findChildren<QTimer*>()) t->stop();
    if (paths_) paths_->close();
    DBG_xjrbb->setFooterVisible(false);
    DBG_kccx->setFooterVisible(false);
    // The datasets are closed while the connection still stands; it is dropped only after the
    // loop.
    for (ClientDataSet* ds :
         {&dm_->CdsQrntemp1, &dm_->CdsQrnwzzd, &dm_->CdsQrnxtcs, &dm_->cds_xtcs, &dm_->CdsQrnldzl,
          &dm_->Cdsbb_xjrbb, &dm_->CdsQrnygzlmsg, &dm_->CdsQrnyhzlindex, &dm_->Cdsbb_yhssk, &dm_->cds_wzzd,
          &dm_->CdsQrnbzdm, &dm_->CdsUsermenu, &dm_->CdsQrnsp})
        ds->close();
    dm_->midas.disconnect();
    saveviewstate();
    savegridcol();
    readini(QStringLiteral("最佳像素"), QStringLiteral("1"));
    if (readini(QStringLiteral("最佳像素"), QStringLiteral("0")).trimmed() == QLatin1String("1"))
        restoreresolution();
}

// Three ways through: without a completed login the window closes at once; with updatebz at 1 it
// skips the question, the offline mark and the backup; otherwise it asks first. The last two end
// in closemain.
void Tfrmqrnmain::closeEvent(QCloseEvent* e) {
    if (loginbz != kResultYes) {
        e->accept();
        return;
    }
    if (updatebz != 1) {
        // 否 minimises; Esc on the question only takes the question away.
        const auto answer = messenger().askyesnoesc(kQuitQuestion, QStringLiteral("提示"));
        if (answer != Messenger::Answer::Yes) {
            e->ignore();
            if (answer == Messenger::Answer::No) pop_minClick();
            return;
        }
    }
    if (updatebz != 1) {
        // The offline mark and the backup are server calls, so a dropped connection is set up
        // again first.
        if (!dm_->midas.connected()) dm_->midas.connect();
        if (setting(QStringLiteral("内部信息")) == QLatin1String("1") && dm_->midas.connected())
            setonline(0);
        if (setting(QStringLiteral("自动备份")) == QLatin1String("1")) {
            QString r;
            dm_->server().call(QStringLiteral("backupqrn"), {appdir + QStringLiteral("bak/")}, &r);
            showmsg(r == kResultYes ? QStringLiteral("备份成功! ") : QStringLiteral("备份错误! "), 2,
                    r == kResultYes ? kMsgYes : kMsgNo);
        }
    }
    closemain();
    e->accept();
    requestProgramEnd();
}

// DeskView.
void Tfrmqrnmain::showCaller(const QString& number, bool known) {
    lab_dhhm->setText(number);
    lab_dhhm->setStyleSheet(QStringLiteral("background:black;font:bold 18px monospace;padding:2px;color:") +
                            (known ? QStringLiteral("lime") : QStringLiteral("red")));
    lab_wait->setText(known ? QStringLiteral("来电号码") : kUnknownCaller);
    lab_wait->setStyleSheet(known ? QStringLiteral("color:blue") : QStringLiteral("color:red"));
    // Paints at once instead of waiting for the event loop, so the number is visible even if
    // longer work follows directly.
    lab_dhhm->repaint();
}
void Tfrmqrnmain::raiseWindow() { pop_maxClick(); }
void Tfrmqrnmain::trayBalloon(const QString& title, const QString& text, int seconds) {
    // TrayIcon1 stays null on a desktop without a tray, and the message is then dropped. Qt
    // expects milliseconds, so 5 seconds are passed as 5000.
    if (TrayIcon1 && TrayIcon1->isVisible())
        TrayIcon1->showMessage(title, text, QSystemTrayIcon::Information, seconds * 1000);
}
void Tfrmqrnmain::showCallCount(int count) {
    Pan_DBG_ldlscs->setVisible(count > 1);
    lab_cs->setText(count > 1 ? QStringLiteral("本日次数:") + QString::number(count) : QString());
    // Each row counts for 21 pixels up to a limit of 105: 2 calls give 42, 5 give 105, and 8 still
    // 105. A count of 0 or 1 hides the panel instead.
    if (count > 1) Pan_DBG_ldlscs->setFixedHeight(qMin(21 * count, 105));
}
QDate Tfrmqrnmain::callListDay() const { return DTP_ldls_from->date(); }
bool Tfrmqrnmain::orderPageShown() const { return Notebook1->currentIndex() == 1; }
QString Tfrmqrnmain::activeTab() const {
    return bsSkinPageControl1->tabText(bsSkinPageControl1->currentIndex());
}
bool Tfrmqrnmain::historyRowSelected() const {
    // A current cell can remain after its selection was cleared, so both are checked. The
    // selection model is null while the grid has no model.
    return DBG_Ldzl->currentIndex().isValid() && DBG_Ldzl->selectionModel() &&
           DBG_Ldzl->selectionModel()->isSelected(DBG_Ldzl->currentIndex());
}
bool Tfrmqrnmain::postedRowsShown() const { return cb_rzbz->isChecked(); }
QString Tfrmqrnmain::pressedTool() const {
    for (QToolButton* b : tools_)
        if (b->isChecked()) return b->objectName();
    return {};
}
void Tfrmqrnmain::showWalkIn(bool walkIn) {
    edit_spcode->setVisible(walkIn);
    cb_sptm->setVisible(walkIn);
}
void Tfrmqrnmain::maskAmounts(bool mask) {
    // Only the display format of the two columns changes; an empty format brings the normal
    // display back.
    for (const char* f : {"JE", "SS"})
        DBG_Ldzl->setDisplayFormat(QString::fromLatin1(f), mask ? QStringLiteral("*") : QString());
}
void Tfrmqrnmain::setDebt(const QString& text) { LL_QK->setText(text); }
void Tfrmqrnmain::showCustomerCount(int count) { qrnyhzl_hs->setText(QString::number(count)); }
void Tfrmqrnmain::focusSearch() { Edit1->setFocus(); }
void Tfrmqrnmain::focusCustomerGrid() { DBG_Yhzl->setFocus(); }
void Tfrmqrnmain::setForwardText(const QString& text) { SendMsgToClient->setPlainText(text); }

void Tfrmqrnmain::showIndexProgress(qint64 rows, bool done) {
    indexPanel_->setText(done ? QStringLiteral("客户资料: %1").arg(rows)
                              : QStringLiteral("正在读取客户资料: %1").arg(rows));
    indexPanel_->show();
}

// Counts a modal window anywhere in the application, not just one opened by this window.
bool Tfrmqrnmain::modalShowing() const { return QApplication::activeModalWidget() != nullptr; }

}  // namespace qrn::client
