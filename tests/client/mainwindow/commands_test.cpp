// The command surface of the main window against a running system: every command row opens its
// form with its function code and caption, the mode commands, the rights (tag 4 and the Ctrl-click
// editor), the function keys, 日常业务's interval, the index rebuild's message, and forms of
// later issues staying hidden until they are installed.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "password.h"
#include "commandforms.h"
#include "commandtable.h"
#include "definevar.h"
#include "deskrun.h"
#include "login.h"
#include "maincommands.h"
#include "modalwatch.h"
#include "qrngrid.h"
#include "rights.h"
#include "rightsmodel.h"
#include "sessionlists.h"
#include "settings.h"
#include "testdb.h"

using namespace qrn::client;
using namespace qrn::client::test;
using qrn::db::Engine;

namespace {

class CommandsTest : public ::testing::TestWithParam<Engine> {};

// The class the opener key of a row shows.
QString formClass(const CommandRow& r) {
    if (r.kind == CommandKind::CodeTable) return "Tfrmbzdmwh";
    const QString key = QString::fromUtf8(r.form);
    if (key == "fgs") return "Tfrmqrnreportfgs";
    if (key == "zgs") return "Tfrmqrnreportzgs";
    if (key == "gc") return "Tfrmqrnreportgc";
    return key.section('/', 0, 0);
}

void addStaff(DeskRun& run, const QString& dm, const QString& pw) {
    run.sql(
        "INSERT INTO YGZL (XH, DM, SM, MM, DH, LB, GX, DMONLINE) VALUES (901, ?, '李四', ?, '01', 0, '1', 0)",
        {dm, qrn::hashPassword(pw)});
}

// Logs the desk in as another user and applies his rights to the window.
void become(DeskRun& run, const QString& dm, const QString& pw) {
    ASSERT_EQ(loginuser(dm, pw), "Y");
    loadusermenu();
    applyrights(run.win.get());
    run.win->setunitui("01");
}

}  // namespace

TEST_P(CommandsTest, EveryFormRowOpensItsFormWithItsCodeAndCaption) {
    QRN_START_SERVER(sys);
    DeskRun run(sys);
    Tfrmqrnmain& w = *run.win;
    int opened = 0;
    for (const CommandRow& r : commandRows()) {
        if ((r.kind != CommandKind::Form && r.kind != CommandKind::CodeTable) || !*r.form && !*r.special)
            continue;
        if (!MainCommands::available(r) || !*r.form) continue;
        // 回单录入 and the 回单 button need the slip-returns form, which is not installed.
        QAction* a = w.commands().action(r.name);
        ASSERT_TRUE(a != nullptr || !r.menu) << r.name;
        if (!a) continue;
        SCOPED_TRACE(r.name);
        pstr_bbdm.BBDM = "before";
        ModalWatch watch;
        a->trigger();
        ASSERT_EQ(watch.seen.size(), 1);
        const ModalWatch::Seen& s = watch.seen[0];
        EXPECT_EQ(s.cls, "qrn::client::" + formClass(r));
        // The master-data form names its panel itself when it shows (单位资料).
        if (r.formCaption && formClass(r) != "Tfrmwzzdmodel")
            EXPECT_EQ(s.caption, QString::fromUtf8(r.formCaption));
        EXPECT_EQ(s.code, *r.code ? QString::fromUtf8(r.code) : QStringLiteral("before"));
        if (*r.title) EXPECT_EQ(pstr_bbdm.BBMC, QString::fromUtf8(r.title));
        if (*r.txkind) EXPECT_EQ(txkind, QString::fromUtf8(r.txkind));
        // At least the width asked for (the form's layout may need a few pixels more).
        if (r.width) EXPECT_GE(s.width, r.width);
        ++opened;
    }
    EXPECT_GE(opened, 100);
}

TEST_P(CommandsTest, MenusOpenThroughTheirWidgetsAndModeCommandsSwitchTheDesk) {
    QRN_START_SERVER(sys);
    DeskRun run(sys);
    Tfrmqrnmain& w = *run.win;
    w.show();
    QApplication::setActiveWindow(&w);
    // 【查询提醒】 from the bar, 借机提醒 from its menu: the reminder form with its caption.
    QMenu* tx = w.commands().menu("qrnmain_tx");
    QMenuBar* bar = w.menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(tx->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return tx->isVisible(); }));
    {
        ModalWatch watch;
        QAction* item = w.commands().action("qrnmain_tx1");
        QTest::mouseClick(tx, Qt::LeftButton, {}, tx->actionGeometry(item).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !watch.seen.isEmpty(); }));
        EXPECT_EQ(watch.seen[0].caption, "借机提醒");
        EXPECT_EQ(watch.seen[0].code, "tx");
        EXPECT_EQ(txkind, "借机");
    }

    // 进仓管理: purchase mode, its button marked, the history's money columns retitled.
    w.commands().action("qrnmain_jxc0")->trigger();
    EXPECT_EQ(w.pressedTool(), "btnqrnmainjh");
    EXPECT_EQ(curdjlx, "J");
    EXPECT_EQ(w.DBG_Ldzl->column("JE")->title, "应付");
    EXPECT_EQ(w.DBG_Ldzl->column("SS")->title, "实付");
    // The tool button 出仓 forwards to 出仓管理.
    QTest::mouseClick(w.findChild<QToolButton*>("btnqrnmainxd"), Qt::LeftButton);
    EXPECT_EQ(w.pressedTool(), "btnqrnmainxd");
    EXPECT_EQ(w.DBG_Ldzl->column("JE")->title, "应收");
    // 增加厂家 leaves the desk in purchase mode, 增加客户 in sale mode.
    w.commands().action("qrnmain_bzdm24")->trigger();
    EXPECT_EQ(w.pressedTool(), "btnqrnmainjh");
    w.commands().action("qrnmain_bzdm25")->trigger();
    EXPECT_EQ(w.pressedTool(), "btnqrnmainxd");

    // A navigation label forwards to its command.
    auto* label = w.findChild<QLabel*>("Label50");
    ASSERT_NE(label, nullptr);
    w.pagecontrol_ldls->setTabVisible(w.pagecontrol_ldls->indexOf(w.tab_gndh), true);
    w.pagecontrol_ldls->setCurrentWidget(w.tab_gndh);
    ModalWatch work;
    work.act = [](QWidget* d) { d->findChild<QLineEdit*>("edit_interval")->setText("5"); };
    ASSERT_TRUE(label->isVisible() && label->isEnabled()) << label->isVisible() << label->isEnabled();
    QTest::mouseClick(label, Qt::LeftButton);
    ASSERT_EQ(work.seen.size(), 1);
    EXPECT_EQ(work.seen[0].caption, "日常业务");
    // 日常业务 sets the schedule timer's interval from the minutes and does not start it.
    EXPECT_EQ(w.timeworkdo->interval(), 300000);
    EXPECT_FALSE(w.timeworkdo->isActive());
}

TEST_P(CommandsTest, UnitKindAndFormsNotYetInstalledDecideWhatIsShown) {
    QRN_START_SERVER(sys);
    DeskRun run(sys);
    Tfrmqrnmain& w = *run.win;
    MainCommands& c = w.commands();
    const auto shown = [&](const char* name) { return c.action(name)->isVisible(); };
    const auto menuShown = [&](const char* name) { return c.menu(name)->menuAction()->isVisible(); };
    EXPECT_TRUE(menuShown("qrnmain_jxc"));
    EXPECT_FALSE(menuShown("qrnmain_gcck"));
    EXPECT_TRUE(shown("qrnmain_bzdm12"));
    EXPECT_FALSE(shown("qrnmain_bzdm16"));
    w.setunitui("@1");
    EXPECT_FALSE(menuShown("qrnmain_jxc"));
    EXPECT_TRUE(menuShown("qrnmain_gcck"));
    EXPECT_TRUE(menuShown("qrnmain_gcbb"));
    EXPECT_FALSE(shown("qrnmain_bzdm12"));
    EXPECT_TRUE(shown("qrnmain_bzdm16"));
    EXPECT_TRUE(w.CoolBar_sc->isVisibleTo(&w));
    EXPECT_FALSE(w.CoolBar_sd->isVisibleTo(&w));
    w.setunitui("01");
    // Forms of later issues: hidden until their opener is installed, then shown.
    for (const char* n : {"qrnmain_bzdm15", "qrnmain_jxc2", "qrnmain_jxc17"})
        EXPECT_FALSE(shown(n)) << n;
    w.show();
    EXPECT_FALSE(w.findChild<QToolButton*>("btnqrnmainjd")->isVisible());
    EXPECT_TRUE(w.findChild<QToolButton*>("btnqrnmainyh")->isVisible()) << "the slip returns are installed";
    EXPECT_TRUE(w.findChild<QToolButton*>("btnqrnmaincx")->isVisible());
    EXPECT_FALSE(w.findChild<QLabel*>("Label49")->isVisibleTo(&w));
    QString opened;
    registerCommandForm("Tfrmqrntc", [&](const QString& code, const QString& caption, int) {
        opened = code + "/" + caption;
    });
    w.setunitui("01");
    EXPECT_TRUE(shown("qrnmain_bzdm15"));
    c.action("qrnmain_bzdm15")->trigger();
    EXPECT_EQ(opened, "qrntc/套餐定义.");
    unregisterCommandForm("Tfrmqrntc");
}

TEST_P(CommandsTest, TagFourItemsAndTheCtrlClickRightsEditor) {
    QRN_START_SERVER(sys);
    DeskRun run(sys);
    Tfrmqrnmain& w = *run.win;
    installRightsHook();
    w.show();
    QApplication::setActiveWindow(&w);
    MainCommands& c = w.commands();
    // The designed-hidden 买瓶提醒 is shown for an administrator.
    EXPECT_TRUE(c.action("qrnmain_tx4")->isVisible());

    // Ctrl-click on 借机提醒 as ADMIN: the rights editor for the item, not the reminder form.
    QMenu* tx = c.menu("qrnmain_tx");
    tx->popup(w.mapToGlobal(QPoint(40, 40)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tx->isVisible(); }));
    ModalWatch watch;
    QTest::mouseClick(tx, Qt::LeftButton, Qt::ControlModifier,
                      tx->actionGeometry(c.action("qrnmain_tx1")).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watch.seen.isEmpty(); }));
    EXPECT_EQ(watch.seen[0].cls, "qrn::client::Tfrmdefright");
    EXPECT_EQ(watch.seen[0].caption, rightsEditorTitle("借机提醒"));
    EXPECT_EQ(watch.seen[0].right, "qrnmain_tx1");
    tx->hide();
    // The same on the navigation label 借机提醒.
    watch.seen.clear();
    QTest::mouseClick(w.findChild<QLabel*>("Label25"), Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(watch.seen.size(), 1);
    EXPECT_EQ(watch.seen[0].cls, "qrn::client::Tfrmdefright");
    EXPECT_EQ(watch.seen[0].right, "Label25");
    // The title of 【查询提醒】 has the rights hook, that of 【基本设置】 none.
    watch.seen.clear();
    QMenuBar* bar = w.menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::ControlModifier,
                      bar->actionGeometry(tx->menuAction()).center());
    ASSERT_EQ(watch.seen.size(), 1);
    EXPECT_EQ(watch.seen[0].caption, rightsEditorTitle("【查询提醒】"));
    // 关于 has no rights hook: a Ctrl-click opens it.
    watch.seen.clear();
    QMenu* help = c.menu("qrnmain_help");
    help->popup(w.mapToGlobal(QPoint(40, 40)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return help->isVisible(); }));
    QTest::mouseClick(help, Qt::LeftButton, Qt::ControlModifier,
                      help->actionGeometry(c.action("qrnmain_help1")).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watch.seen.isEmpty(); }));
    EXPECT_EQ(watch.seen[0].cls, "qrn::client::Tfrmabout");

    // An ordinary user: 买瓶提醒 hidden, a Ctrl-click does nothing at all.
    addStaff(run, "B001", "b1-pw");
    become(run, "B001", "b1-pw");
    EXPECT_FALSE(c.action("qrnmain_tx4")->isVisible());
    EXPECT_FALSE(c.action("qrnmain_tx1")->isVisible());
    watch.seen.clear();
    QTest::mouseClick(w.findChild<QLabel*>("Label25"), Qt::LeftButton, Qt::ControlModifier);
    c.ctrlDown = [] { return true; };
    c.run("qrnmain_tx1", c.action("qrnmain_tx1"));
    c.ctrlDown = [] { return false; };
    QTest::qWait(50);
    EXPECT_TRUE(watch.seen.isEmpty());

    // A USERMENU grant of the item shows it to him.
    run.sql(
        "INSERT INTO USERMENU (XH, CODE, NAME, DH, MENUID) VALUES (950, 'B001', '李四', '01', "
        "'qrnmain_tx4')");
    become(run, "B001", "b1-pw");
    EXPECT_TRUE(c.action("qrnmain_tx4")->isVisible());
    EXPECT_FALSE(c.action("qrnmain_tx1")->isVisible());
}

TEST_P(CommandsTest, FunctionKeysActOnlyWithTheRightsOfTheirButtons) {
    QRN_START_SERVER(sys);
    DeskRun run(sys);
    Tfrmqrnmain& w = *run.win;
    w.show();
    QApplication::setActiveWindow(&w);
    // F1 toggles the help line, F6 the full-panel view.
    const bool help = w.StatusBar2->isVisible();
    QTest::keyClick(&w, Qt::Key_F1);
    EXPECT_NE(w.StatusBar2->isVisible(), help);
    QTest::keyClick(&w, Qt::Key_F6);
    EXPECT_TRUE(w.pop_mp->isChecked());
    QTest::keyClick(&w, Qt::Key_F6);
    EXPECT_FALSE(w.pop_mp->isChecked());
    // F2 as ADMIN: the shop's transaction list in posting mode, also in a works unit.
    w.setunitui("@1");
    {
        ModalWatch watch;
        QTest::keyClick(&w, Qt::Key_F2);
        ASSERT_EQ(watch.seen.size(), 1);
        EXPECT_EQ(watch.seen[0].cls, "qrn::client::Tfrmqrnldzllist");
        EXPECT_EQ(watch.seen[0].code, "ldzlrz");
        EXPECT_EQ(watch.seen[0].caption, "交易入帐");
    }
    w.setunitui("01");
    // F3: the day book.
    {
        ModalWatch watch;
        QApplication::setActiveWindow(&w);
        QTest::keyClick(&w, Qt::Key_F3);
        ASSERT_EQ(watch.seen.size(), 1);
        EXPECT_EQ(watch.seen[0].code, "kccx");
    }
    // Ctrl with F2 as ADMIN reaches the command without a sender: the rights editor.
    {
        ModalWatch watch;
        QApplication::setActiveWindow(&w);
        QTest::keyClick(&w, Qt::Key_F2, Qt::ControlModifier);
        ASSERT_EQ(watch.seen.size(), 1);
        EXPECT_EQ(watch.seen[0].cls, "qrn::client::Tfrmdefright");
        EXPECT_EQ(watch.seen[0].caption, rightsEditorTitle(""));
    }
    // A user without the rights of 入帐 and 修改 gets nothing from F2 and F9.
    addStaff(run, "B001", "b1-pw");
    become(run, "B001", "b1-pw");
    EXPECT_FALSE(w.btnqrnmainchangeyhzl->isEnabled());
    ModalWatch watch;
    QApplication::setActiveWindow(&w);
    QTest::keyClick(&w, Qt::Key_F2);
    QTest::keyClick(&w, Qt::Key_F9);
    QTest::keyClick(&w, Qt::Key_F11);
    QTest::qWait(50);
    EXPECT_TRUE(watch.seen.isEmpty()) << watch.seen.value(0).cls.toStdString();
}

TEST_P(CommandsTest, EnterSearchesAndADoubleClickNeedsTheButtonsRight) {
    QRN_START_SERVER(sys);
    DeskRun run(sys, false);
    run.customer(501, "C501", "13900000501");
    run.customer(502, "C502", "13900000502", "李四");
    run.start();
    Tfrmqrnmain& w = *run.win;
    w.show();
    QApplication::setActiveWindow(&w);
    w.Edit1->setFocus();
    QTest::keyClicks(w.Edit1, "C502");
    QTest::keyClick(w.Edit1, Qt::Key_Return);
    ASSERT_EQ(run.dm->CdsQrnyhzlindex.recordCount(), 1);
    EXPECT_EQ(run.dm->CdsQrnyhzlindex.text("GLHH"), "C502");
    // Typing in the field list goes on in the search text.
    w.ComboBox1->setFocus();
    QTest::keyClick(w.ComboBox1, Qt::Key_A);
    EXPECT_TRUE(w.Edit1->hasFocus());
    // With the edit button disabled a double click on the customer opens nothing.
    w.btnqrnmainchangeyhzl->setEnabled(false);
    ModalWatch watch;
    const QModelIndex cell = w.DBG_Yhzl->model()->index(0, 0);
    QTest::mouseDClick(w.DBG_Yhzl->viewport(), Qt::LeftButton, {}, w.DBG_Yhzl->visualRect(cell).center());
    QTest::qWait(50);
    EXPECT_TRUE(watch.seen.isEmpty());
}

TEST_P(CommandsTest, IndexRebuildReportsItsOutcome) {
    QRN_START_SERVER(sys);
    DeskRun run(sys);
    Tfrmqrnmain& w = *run.win;
    w.commands().action("qrnmain_file13")->trigger();
    ASSERT_EQ(run.ui.m.shown.size(), 1);
    EXPECT_EQ(run.ui.m.shown.back().text, kOptimised);
    EXPECT_EQ(run.ui.m.shown.back().kind, "yes");
    // A run with a failure names it and does not claim success.
    run.sql("DROP TABLE BB_FYTJB");
    w.commands().action("qrnmain_file13")->trigger();
    ASSERT_EQ(run.ui.m.shown.size(), 2);
    const QString text = run.ui.m.shown.back().text;
    EXPECT_FALSE(text.contains(kOptimised)) << text.toStdString();
    EXPECT_TRUE(text.contains("BB_FYTJB")) << text.toStdString();
    EXPECT_EQ(run.ui.m.shown.back().kind, "no");
}

INSTANTIATE_TEST_SUITE_P(Engines, CommandsTest, ::testing::ValuesIn(qrn::test::engines()),
                         qrn::test::engineParamName);
