// The main window's life cycle against a running system: the later start-up steps (day lock,
// birthday prompt, timers) and that the tray does not repeat them, the full-panel view and the
// view state across a restart, the panel toggle, the hidden tools, the tray menu, the reconnect
// after the server connection drops, and the order of the shutdown.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSplitter>
#include <QSystemTrayIcon>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <csignal>

#include "calleridpaths.h"
#include "dataaccess.h"
#include "definevar.h"
#include "deskrun.h"
#include "fakedesk.h"
#include "formopeners.h"
#include "gxusbpath.h"
#include "inifile.h"
#include "qrngrid.h"
#include "qtwait.h"
#include "seatpath.h"
#include "serialpath.h"
#include "settings.h"
#include "swindpath.h"
#include "testdb.h"
#include "tma4path.h"
#include "uboxpath.h"

using namespace qrn::client;
using namespace qrn::client::test;
using qrn::db::Engine;

namespace {

class MainWindowTest : public ::testing::TestWithParam<Engine> {};

// Reads PC.INI afresh on every call, so it sees what the window has just written; each setting is
// a section whose value stands under substr.
QString pcini(const DeskRun& run, const QString& key) {
    return qrn::IniFile(run.dir.path() + QStringLiteral("PC.INI")).value(key, QStringLiteral("substr"));
}

}  // namespace

TEST(MainWindowSkin, NameRulesAndMissingFiles) {
    qrn::test::TempDir dir;
    appdir = dir.path();
    for (const char* skin : {"Modern", "abc", "Blue"}) {
        ASSERT_TRUE(QDir().mkpath(dir.path() + "skins/" + skin));
        QFile f(dir.path() + "skins/" + skin + "/skin.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Each skin.ini holds just its own name as a style sheet comment, so the application's
        // style sheet tells which skin was loaded.
        f.write(QByteArray("/*") + skin + "*/");
    }
    // The empty name and the two-letter ab fall back to Modern, which is also stored. With three
    // letters, abc loads nothing although its file exists, and stays stored; Blue, with four,
    // loads. With the switch at 0 or the file gone no sheet is set and the stored name is kept.
    // The removal comes last because the file is not put back.
    const struct {
        const char* on;
        const char* name;
        bool removeBlue;
        const char* sheet;   // the skin loaded, empty for none
        const char* stored;  // 皮肤文件 afterwards
    } cases[] = {
        {"1", "", false, "Modern", "Modern"}, {"1", "ab", false, "Modern", "Modern"},
        {"1", "abc", false, "", "abc"},       {"1", "Blue", false, "Blue", "Blue"},
        {"0", "Blue", false, "", "Blue"},     {"1", "Blue", true, "", "Blue"},
    };
    for (const auto& c : cases) {
        if (c.removeBlue) QFile::remove(dir.path() + "skins/Blue/skin.ini");
        // Cleared before each case; otherwise a case that loads nothing would still show the sheet
        // of the one before.
        qApp->setStyleSheet({});
        qrn::writeinistr(appdir, "设置皮肤", c.on);
        qrn::writeinistr(appdir, "皮肤文件", c.name);
        applyskinsetting();
        const QString sheet = *c.sheet ? QStringLiteral("/*%1*/").arg(QLatin1String(c.sheet)) : QString();
        EXPECT_EQ(qApp->styleSheet(), sheet) << c.name;
        EXPECT_EQ(qrn::IniFile(dir.path() + "PC.INI").value("皮肤文件", "substr"), c.stored) << c.name;
    }
    qApp->setStyleSheet({});
    appdir.clear();
    // The unit name goes into the caption only when it is longer than 2 bytes.
    EXPECT_EQ(mainCaption("甲"), "Qirnel--桶装水配送管理系统");
    EXPECT_EQ(mainCaption("甲站"), "甲站--Qirnel--桶装水配送管理系统");
}

TEST_P(MainWindowTest, StartUpLocksTheDayAsksForBirthdaysStartsTimersOnce) {
    QRN_START_SERVER(sys);
    DeskRun run(sys, false);
    const QDate today = QDate::currentDate();
    run.customer(101, "A001", "13912345678", "张三", "SRRQ = ?", {today.toString("MM.dd")});
    // Rows three, two and four days old, all with LOCKED 0. With 自动加锁 at 3 only the first is to be
    // locked, which tells a match on the exact day from a lock on everything older.
    run.line(1, 101, "D1", "送货", today.addDays(-3), 3);
    run.line(2, 101, "D2", "送货", today.addDays(-2), 3);
    run.line(3, 101, "D3", "送货", today.addDays(-4), 3);
    for (const char* key : {"日程安排", "洗机提醒", "流失提醒", "欠款提醒", "生日提醒", "未完成业务提醒"})
        setSetting(QString::fromUtf8(key), "1");
    setSetting("自动加锁", "3");
    QStringList consoles;
    formOpeners().openSmsWeb = [&](const QString& caption, const QString& day) {
        consoles << caption + "|" + day;
    };
    // The Yes is queued before the start, since the birthday question comes up while start() is
    // running.
    run.ui.m.answers = {true};
    run.start();

    // Reads the row from the database itself, so the lock is seen as stored and not as a client
    // dataset holds it.
    const auto locked = [&](int xh) {
        return run.one("SELECT LOCKED FROM QRNLDZL WHERE XH = ?", {xh}).toInt();
    };
    EXPECT_EQ(locked(1), 1);  // exactly the day three days back
    EXPECT_EQ(locked(2), 0);
    EXPECT_EQ(locked(3), 0);
    const QString day = today.toString("MM.dd");
    EXPECT_EQ(run.ui.m.questions, QStringList{"生日提示: 今日(" + day + ")有客户生日,是否发送生日祝福?"});
    EXPECT_EQ(consoles, QStringList{"生日祝福|" + day});
    Tfrmqrnmain& w = *run.win;
    for (QTimer* t : {w.timeworkdo, w.timeworkxj, w.timeworkls, w.timeworkqk})
        EXPECT_TRUE(t->isActive()) << t->objectName().toStdString();
    EXPECT_FALSE(w.timerzbz0->isActive());  // only on a "客户端" station
    EXPECT_FALSE(w.timemsg->isActive());
    EXPECT_EQ(w.timemsg->interval(), 5000);

    // Back from the tray: nothing of the start-up runs again.
    run.sql("UPDATE QRNLDZL SET LOCKED = 0");
    // The locks were just taken off: a repeated start-up would lock row 1 again, ask a second
    // question and open a second console, and each of these is checked below. FormShow is called
    // once more by hand for the same reason.
    w.pop_minClick();
    w.pop_maxClick();
    w.FormShow();
    EXPECT_EQ(mainshown, 1);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(locked(1), 0);
    EXPECT_EQ(run.ui.m.questions.size(), 1);
    EXPECT_EQ(consoles.size(), 1);
}

TEST_P(MainWindowTest, FullPanelViewAndPanelToggleAreSavedAndRestored) {
    QRN_START_SERVER(sys);
    {
        // The first session lives in its own block, because a DeskRun sets process-wide globals
        // that its destructor clears; overlapping runs would take them from each other.
        DeskRun run(sys);
        Tfrmqrnmain& w = *run.win;
        EXPECT_FALSE(w.pop_mp->isChecked());
        EXPECT_EQ(w.pal_yhzl->maximumHeight(), kCustomerPanelHeight);
        // 满屏 on and off, without and with the help line.
        const struct {
            void (Tfrmqrnmain::*command)();
            bool checked;
            int height;
        } steps[] = {{&Tfrmqrnmain::pop_mpClick, true, kFullPanelHeight},
                     {&Tfrmqrnmain::pop_mpClick, false, kCustomerPanelHeight},
                     {&Tfrmqrnmain::N17Click, false, kCustomerPanelHeight},
                     {&Tfrmqrnmain::pop_mpClick, true, kFullPanelHeightWithHelp}};
        // The steps build on each other. N17Click changes the help line and leaves the panel
        // height alone while the full view is off; the last step then gets the height with help,
        // and not the one of the first step.
        for (const auto& s : steps) {
            (w.*s.command)();
            EXPECT_EQ(w.pop_mp->isChecked(), s.checked);
            EXPECT_EQ(w.pal_yhzl->maximumHeight(), s.height);
        }
        EXPECT_FALSE(w.StatusBar2->isHidden());

        // The panel toggle: the call list into the search panel, without titles, and back.
        w.ahmmx1Click();
        EXPECT_EQ(w.ahmmx1->text(), "<<");
        EXPECT_EQ(w.Pan_DBG_ldls->parentWidget(), w.pan_yhzl);
        EXPECT_TRUE(w.DBG_ldls->horizontalHeader()->isHidden());
        EXPECT_EQ(w.spl_yhzl->sizes().value(1), 0);
        w.ahmmx1Click();
        EXPECT_EQ(w.ahmmx1->text(), ">>");
        EXPECT_EQ(w.Pan_DBG_ldls->parentWidget(), w.tab_ldls);
        EXPECT_FALSE(w.DBG_ldls->horizontalHeader()->isHidden());
        // A third toggle leaves the list in the search panel, so closemain has the non-default <<
        // to store.
        w.ahmmx1Click();
        w.closemain();
        EXPECT_EQ(pcini(run, "满屏标志"), "1");
        EXPECT_EQ(pcini(run, "运行环境"), "<<");
    }
    // The next start comes up in the full-panel view; turned off, the flag is stored as "0".
    DeskRun again(sys, false);
    // This run has a new folder without the PC.INI of the first one, so the flag is written by
    // hand, after the constructor and before start() reads it. The help line is off here, hence
    // the plain full height.
    qrn::writeinistr(again.dir.path(), "满屏标志", "1");
    again.start();
    EXPECT_TRUE(again.win->pop_mp->isChecked());
    EXPECT_EQ(again.win->pal_yhzl->maximumHeight(), kFullPanelHeight);
    again.win->pop_mpClick();
    again.win->saveviewstate();
    EXPECT_EQ(pcini(again, "满屏标志"), "0");
    EXPECT_EQ(pcini(again, "运行环境"), ">>");
}

TEST_P(MainWindowTest, ToolBarDoubleClickTradesTheAnalysisReportsForTheTools) {
    QRN_START_SERVER(sys);
    DeskRun run(sys);
    Tfrmqrnmain& w = *run.win;
    const QStringList tools{"qrnmain_other", "qrnmain_help10", "qrnmain_help3", "qrnmain_help4"};
    // The names are collected in the order of tools, so the lists can be compared directly.
    const auto shown = [&] {
        QStringList names;
        for (const QString& n : {"qrnmain_other", "qrnmain_help10", "qrnmain_help3", "qrnmain_help4"})
            if (w.findChild<QAction*>(n)->isVisible()) names << n;
        return names;
    };
    // The interface switch redraws the menu bar and keeps its menus.
    w.setunitui("@1");
    w.setunitui("01");
    // Objects given to deleteLater go only when deferred deletes are delivered, and no event loop
    // is running here. Flushing them now shows that qrnmain_help is still a child of the menu bar
    // and not on its way out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(w.menuBar()->findChild<QMenu*>("qrnmain_help"), w.qrnmain_help);
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_TRUE(w.qrnmain_fxbb->menuAction()->isVisible());
    QToolBar* bar = w.CoolBar_sd;
    QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 3, bar->height() / 2));
    EXPECT_EQ(shown(), tools);
    EXPECT_FALSE(w.qrnmain_fxbb->menuAction()->isVisible());
    w.togglehiddentools();
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_TRUE(w.qrnmain_fxbb->menuAction()->isVisible());
}

TEST_P(MainWindowTest, TrayMenuAndMinimiseWithoutATray) {
    QRN_START_SERVER(sys);
    DeskRun run(sys, false);
    setSetting("日程安排", "1");
    run.start();
    Tfrmqrnmain& w = *run.win;
    // Shown on purpose beforehand, so the popup has to hide it itself.
    w.pop_minmaxmap->setVisible(true);
    w.TrayIcon1PopupMenu();
    for (QAction* a : {w.pop_exit, w.pop_about, w.pop_min, w.pop_max}) EXPECT_TRUE(a->isVisible());
    for (QAction* a : {w.pop_minmaxmap, w.pop_minmaxmsg, w.pop_fkfsqk, w.pop_fkfsyj})
        EXPECT_FALSE(a->isVisible());
    // No tray on this desktop: "No" at the quit question minimises, so the window can come back.
    ASSERT_EQ(w.TrayIcon1, nullptr);
    run.ui.m.answers = {false};
    // close() returns false when the window refuses the close event; the answer No turns quitting
    // into minimising.
    EXPECT_FALSE(w.close());
    EXPECT_EQ(run.ui.m.questions, QStringList{"提示: " + kQuitQuestion});
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.isMinimized());
    EXPECT_FALSE(programEndRequested());
    w.pop_maxClick();
    EXPECT_FALSE(w.isMinimized());
    EXPECT_TRUE(run.dm->midas.connected());
    EXPECT_TRUE(w.timeworkdo->isActive());

    // After the updater installed a new program, closing asks nothing and shuts down.
    updatebz = 1;
    EXPECT_TRUE(w.close());
    // Still one: the question from the first close, none from this one.
    EXPECT_EQ(run.ui.m.questions.size(), 1);
    EXPECT_TRUE(programEndRequested());
    EXPECT_FALSE(w.timeworkdo->isActive());
    EXPECT_FALSE(run.dm->midas.connected());
}

TEST_P(MainWindowTest, TheTrayIconShowsTheProgramIcon) {
    QRN_START_SERVER(sys);
    DeskRun run(sys);
    Tfrmqrnmain& w = *run.win;
    // The window carries the program icon, which the tray icon takes.
    EXPECT_FALSE(w.windowIcon().isNull());
    // The icon check above counts even where no tray exists; the rest needs a real one.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) GTEST_SKIP() << "no tray on this desktop";
    w.buildTray();  // as the login's end does
    ASSERT_NE(w.TrayIcon1, nullptr);
    EXPECT_FALSE(w.TrayIcon1->icon().isNull());
    EXPECT_FALSE(w.TrayIcon1->icon().pixmap(22, 22).isNull());
    EXPECT_TRUE(w.TrayIcon1->isVisible());
    EXPECT_EQ(w.TrayIcon1->toolTip(), "Qirnel客户端");
    // "No" at the quit question: the window goes to the tray, and the tray icon brings it back.
    run.ui.m.answers = {false};
    EXPECT_FALSE(w.close());
    EXPECT_FALSE(w.isVisible());
    emit w.TrayIcon1->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(w.isVisible());
}

TEST_P(MainWindowTest, ReconnectAfterTheServerConnectionDropped) {
    QRN_START_SERVER(sys);
    DeskRun run(sys);
    // The server process of this connection, from the socket server's log.
    QFile logFile(sys.apppath() + "scktsrvr.log");
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    qint64 pid = 0;
    // The loop keeps the last match, so pid is the process serving the newest connection in the
    // log, which is the one of this run.
    for (auto it =
             QRegularExpression("served by process (\\d+)").globalMatch(QString::fromUtf8(logFile.readAll()));
         it.hasNext();)
        pid = it.next().captured(1).toLongLong();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);
    // Signal 0 only tests whether the process exists. The loop gives it up to 100 times 20 ms, two
    // seconds, to vanish, so that the reconnect does not start against a server that is still
    // dying.
    for (int i = 0; i < 100 && ::kill(pid_t(pid), 0) == 0; ++i) QThread::msleep(20);

    run.win->N25Click();
    ASSERT_EQ(run.ui.m.shown.size(), 1);
    EXPECT_EQ(run.ui.m.shown[0].text, kReconnectMessage);
    EXPECT_EQ(run.ui.m.shown[0].seconds, 2);
    EXPECT_EQ(run.ui.m.shown[0].kind, "no");
    // The new connection is logged in again: reads work and nothing ends the program.
    EXPECT_TRUE(Openwithsql(run.dm->CdsQrntemp1, "SELECT * FROM QRNXTCS"));
    EXPECT_EQ(run.dm->CdsQrntemp1.recordCount(), 1);
    EXPECT_FALSE(programEndRequested());
}

TEST_P(MainWindowTest, ShutdownStopsEveryTimerAndClosesTheDeviceBeforeTheConnection) {
    QRN_START_SERVER(sys);
    DeskRun run(sys, false);
    const QString lib = "libTmA4DrvM.so";
    // The driver library is linked into the client folder and the constructor's 来电选择 of 9 is
    // overwritten before the start, so the box is open once start() returns.
    ASSERT_TRUE(QFile::link(qrn::test::binFolder() + "/" + lib, run.dir.path() + lib));
    qrn::writeinistr(appdir, "来电选择", "2");
    setSetting("日程安排", "1");
    setSetting("内部信息", "1");
    run.start();
    Tfrmqrnmain& w = *run.win;
    ASSERT_NE(w.callerIdPaths(), nullptr);
    qrn::callerid::Tma4Path& box = w.callerIdPaths()->tma4();
    ASSERT_EQ(box.state(), 0);
    EXPECT_TRUE(box.timer().isActive());
    EXPECT_TRUE(w.timemsg->isActive());
    EXPECT_TRUE(run.dm->CdsQrnygzlmsg.active());  // the staff list of the station messages
    // Notes the connection state at the moment the device reports its close. Exactly one true in
    // the list proves both that the box was closed once and that the server was still connected
    // then.
    QList<bool> connectedAtClose;
    QObject::connect(w.callerIdPaths()->events(), &qrn::callerid::CallerEvents::deviceLog, &w,
                     [&](const QString& line) {
                         if (line == "设备已关闭") connectedAtClose << run.dm->midas.connected();
                     });
    w.closemain();
    EXPECT_EQ(connectedAtClose, QList<bool>{true});
    EXPECT_EQ(box.state(), -1);
    EXPECT_FALSE(run.dm->midas.connected());
    QStringList running;
    for (QTimer* t : w.findChildren<QTimer*>())
        if (t->isActive()) running << t->objectName();
    qrn::callerid::CallerIdPaths& p = *w.callerIdPaths();
    // findChildren reaches only timers in the window's own object tree, so those of the device
    // paths are listed by hand.
    for (QTimer* t :
         {&box.timer(), &p.ubox().timer(), &p.swind().timer(), &p.gxusb().timer(), &p.serial().timer()})
        if (t->isActive()) running << t->objectName();
    // The seat path is asked through isRunning and enters the list under the name timcallid.
    if (p.seat().isRunning()) running << "timcallid";
    EXPECT_TRUE(running.isEmpty()) << running.join(",").toStdString();
    EXPECT_FALSE(run.dm->CdsQrnyhzlindex.active());
    EXPECT_FALSE(run.dm->CdsQrnygzlmsg.active());
}

TEST_P(MainWindowTest, DeviceLogAndPlaybackItemFollowTheBox) {
    QRN_START_SERVER(sys);
    // The stand-in is held open for the whole test, so that the desk closes the box first.
    qrn::test::StandIn device("libswind.so");
    DeskRun run(sys, false);
    run.customer(101, "A001", "13912345678");
    const QString lib = "libswind.so";
    ASSERT_TRUE(QFile::link(qrn::test::binFolder() + "/" + lib, run.dir.path() + lib));
    qrn::writeinistr(appdir, "来电选择", "2");
    qrn::writeinistr(appdir, "电话录音", "1");
    run.start();
    Tfrmqrnmain& w = *run.win;
    qrn::callerid::SwindPath& box = w.callerIdPaths()->swind();
    // Waits for the box to poll before its interval is cut to 20 ms, which keeps the later waits
    // short.
    QRN_WAIT_FOR_MS(box.timer().isActive(), 3000);
    box.timer().setInterval(20);
    const auto logged = [&](const QString& text) {
        return !w.ListBox1->findItems(text, Qt::MatchContains).isEmpty();
    };
    // The whole log goes into the failure text, as a timeout alone would not tell how far the
    // device got.
    const auto log = [&] {
        QStringList lines;
        for (int i = 0; i < w.ListBox1->count(); ++i) lines << w.ListBox1->item(i)->text();
        return lines.join(" | ").toStdString();
    };
    // The commands go to the device, and the desk learns of them only at a later poll, hence a
    // wait after each one.
    device("number 13912345678");
    QRN_WAIT_FOR_MS(logged("收到号码13912345678"), 3000) << log();
    QRN_WAIT_FOR_MS(w.lab_dhhm->text() == "13912345678", 3000);
    EXPECT_TRUE(w.ListBox1->isHidden()) << "the log stays hidden until 来电调试";
    device("offhook");
    QRN_WAIT_FOR_MS(logged("摘机处理,开始录音"), 3000) << log();
    EXPECT_FALSE(w.pop_play->isEnabled()) << "no playback while the line records";
    device("onhook");
    QRN_WAIT_FOR_MS(logged("挂机处理,停止录音"), 3000) << log();
    EXPECT_TRUE(w.pop_play->isEnabled());
    w.qrnmain_help6Click();
    EXPECT_FALSE(w.ListBox1->isHidden());
    // Hiding the log also empties it, so the lines waited for above are gone after this.
    w.qrnmain_help7Click();
    EXPECT_TRUE(w.ListBox1->isHidden());
    EXPECT_EQ(w.ListBox1->count(), 0);
}

// Runs every TEST_P above once for each engine; the plain TEST for skins is not part of it.
INSTANTIATE_TEST_SUITE_P(Engines, MainWindowTest, ::testing::ValuesIn(qrn::test::engines()),
                         qrn::test::engineParamName);
