// Takes the screenshots of the desk in docs/screens on an X display: the main window after the
// login, the same window with a caller popped up, the order desk on a customer of the demo data,
// the menus open, the tab 功能导航, a report opened from its menu and generated, the bucket-return
// desk on a vehicle's trip and the delivery-slip returns of the day; with a window manager and a
// tray also the login, a known and an unknown caller (the whole screen, balloon and tray), the
// customer card, a balance list, the quit question and a date picker. SHOTS names the folder of
// the pictures.
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>

#include "balances.h"
#include "dataaccess.h"
#include "definevar.h"
#include "demodata.h"
#include "frmlogin.h"
#include "frmqrnreportfgs.h"
#include "inifile.h"
#include "login.h"
#include "maincommands.h"
#include "messenger.h"
#include "orderdesk.h"
#include "qrnapplication.h"
#include "qrndm.h"
#include "qrngrid.h"
#include "qrnmain.h"
#include "reportpanel.h"
#include "screenshot.h"
#include "serverfixture.h"
#include "settings.h"
#include "xszllist.h"
#include "xszlsd.h"

using namespace qrn::client;

using qrn::test::screenshot;

namespace {
// Answers the report's questions yes and lets its messages pass.
class YesMessenger : public Messenger {
  public:
    void showmsg(const QString&, int, const QString&) override {}
    bool askyesno(const QString&, const QString&) override { return true; }
    void errorbox(const QString&) override {}
    bool inputquery(const QString&, const QString&, QString*) override { return false; }
};
}  // namespace
using qrn::test::waitEvents;

int main(int argc, char** argv) {
    QrnApplication app(argc, argv);
    qrn::test::ServerFixture sys(qrn::db::Engine::SQLite);
    const QString out = QString::fromLocal8Bit(qgetenv("SHOTS"));
    if (!sys.problem().isEmpty() || out.isEmpty()) {
        qWarning("needs a running system and SHOTS");
        return 1;
    }
    auto db = sys.database();
    if (const QString e = qrn::server::insertDemoData(*db); !e.isEmpty()) qWarning() << e;
    const QStringList names{"张三", "李四水站", "王五", "赵六", "孙七"};
    for (int i = 0; i < names.size(); ++i)
        db->exec(
            "INSERT INTO QRNYHZL (XH, HH, GLHH, DH, LX, MC, DZ, DHHM, DY, KHLX, FKFS, YDSL, JPSL, YJ, "
            "LOCKED) "
            "VALUES (?, ?, ?, '01', 0, ?, ?, ?, '城东区', '家庭客户', '月结', ?, 2, 60, 0)",
            {101 + i, 101 + i, QString("A%1").arg(i + 1, 3, 10, QChar('0')), names[i],
             QString("东街%1号").arg(i + 3), QString("1391234%1").arg(5670 + i), 12 - i});
    for (int i = 0; i < 6; ++i)
        db->exec(
            "INSERT INTO QRNLDZL (XH, HH, DH, DJHM, DJLX, DJLXSM, JYLX, JYDATA, TIM, SPCODE, SPNAME, SL, JE, "
            "SS, "
            "FKFS, RZBZ, JSR, LOCKED) VALUES (?, 101, '01', ?, 'X', '正下单', '送货', ?, '09:30:00', '1001', "
            "'桶装纯净水', 2, 20, 20, ?, ?, '管理员', 0)",
            {900 + i, QString("D%1").arg(100 + i), QDate::currentDate().addDays(-3 * i),
             i % 3 ? "现金" : "欠款", i < 3 ? 0 : 3});
    for (int i = 0; i < 4; ++i)
        db->exec(
            "INSERT INTO QRNLDZL (XH, HH, DH, DJHM, DJLX, DJLXSM, JYLX, JYDATA, TIM, SPCODE, SPNAME, SL, JE, "
            "SS, "
            "ZJE, FKFS, RZBZ, JSR, LOCKED, GLHH, MC) VALUES (?, 102, '01', ?, 'X', '正下单', ?, ?, "
            "'10:00:00', "
            "'1001', '桶装纯净水', ?, ?, ?, ?, '现金', 3, '管理员', 0, 'A002', '李四水站')",
            {950 + i, QString("D%1").arg(200 + i), i % 2 ? "送货" : "销售", QDate::currentDate(), 2 + i,
             20 + 10 * i, 20 + 10 * i, 20 + 10 * i});
    // A vehicle's trip with its deliveries for the bucket-return desk.
    db->exec(
        "INSERT INTO QRNBZDM (XH, BM, BH, DM, SM, QYBZ) VALUES (800001, 'CLZL', '1', '01', '粤A1', '启用')");
    db->exec(
        "INSERT INTO QRNBZDM (XH, BM, BH, DM, SM, QYBZ) VALUES (800002, 'CLZL', '2', '02', '粤B2', '启用')");
    const struct {
        int xh;
        const char *djhm, *jylx, *spcode, *spname, *mc;
        int sl;
    } trip[] = {{960, "T1", "调度", "", "", "", 0},
                {961, "D301", "出仓", "1001", "桶装纯净水", "李四水站", 5},
                {962, "D301", "出仓", "1002", "桶装矿泉水", "李四水站", 2},
                {963, "D302", "出仓", "1001", "桶装纯净水", "赵六", 3}};
    for (const auto& t : trip)
        db->exec(
            "INSERT INTO QRNLDZL (XH, HH, DH, DJHM, XDHM, DJLX, JYLX, JYDATA, SPCODE, SPNAME, MC, SL, DJ, "
            "JE, "
            "SS, FKFS, RZBZ, LOCKED, SPHMFROM, SPHMTO, JSR) VALUES (?, 102, '01', ?, ?, 'B', ?, ?, ?, ?, ?, "
            "?, "
            "10, ?, ?, '现金', 0, 0, '粤A1', '王师傅', '管理员')",
            {t.xh, t.djhm, t.sl ? "T1" : "", t.jylx, QDate::currentDate(), t.spcode, t.spname, t.mc, t.sl,
             t.sl * 10, t.sl * 10});
    qrn::test::TempDir dir;
    appdir = dir.path();
    sys.trustIn(appdir);
    qputenv("QRN_PORT", QByteArray::number(sys.port()));
    qrn::writeinistr(appdir, "最佳像素", "0");
    qrn::writeinistr(appdir, "username", "ADMIN");
    qrn::writeinistr(appdir, "来电选择", "9");
    QDir().mkpath(appdir + "skins/Modern");
    QFile::copy(QString::fromLocal8Bit(qgetenv("QRN_BIN_DIR")) + "/skins/Modern/skin.ini",
                appdir + "skins/Modern/skin.ini");
    Tfrmqrnmain main;
    QTimer::singleShot(500, [&] {
        Tfrmlogin* d = main.findChild<Tfrmlogin*>();
        screenshot(d, out + "/login.png");
        d->ed_ip->setEditText("本机");
        d->ed_password->setText(qrn::test::ServerFixture::kAdminPassword);
        d->btnokClick();
    });
    if (!main.FormCreate()) return 2;
    main.show();
    waitEvents(300);
    if (!main.isMaximized()) main.setGeometry(0, 0, 1280, 760);  // no window manager to maximise it
    main.Notebook1->setCurrentIndex(1);
    screenshot(&main, out + "/desk.png");
    // The whole screen, with the tray and a balloon when the desktop has them.
    const auto screenShot = [&](const QString& file) {
        waitEvents(1200);
        QGuiApplication::primaryScreen()->grabWindow(0).save(out + file);
    };
    main.calls().newcall("02188886666", "来", "0", {}, getnextval("genxh"));
    screenShot("/caller-unknown.png");
    main.calls().newcall("13912345670", "来", "0", {}, getnextval("genxh"));
    screenShot("/caller-known.png");
    main.calls().newcall("13912345670", "来", "0", {}, getnextval("genxh"));
    screenshot(&main, out + "/caller.png");

    // The order desk on the first customer of the index, with its history.
    main.Edit1->clear();
    main.btnsearchokClick();
    main.DBG_Yhzl->setFocus();
    main.dataModule()->CdsQrnyhzlindex.locate("GLHH", {"A001"});
    main.desk().DBG_YhzlCellClick();
    screenshot(&main, out + "/mainwindow.png");
    // The menus open, each shot with the window behind it.
    const auto menuShot = [&](const char* name, const QString& file) {
        QMenu* m = main.commands().menu(QString::fromLatin1(name));
        QMenuBar* bar = main.menuBar();
        m->popup(bar->mapToGlobal(bar->actionGeometry(m->menuAction()).bottomLeft()));
        waitEvents(500);
        const QRect r = main.frameGeometry().united(m->geometry());
        QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).save(out + file);
        m->hide();
    };
    menuShot("qrnmain_file", "/menu-settings.png");
    menuShot("qrnmain_jxc", "/menu-sales.png");
    menuShot("qrnmain_bb", "/menu-reports.png");
    // The tab 功能导航 beside the call list.
    main.pagecontrol_ldls->setTabVisible(main.pagecontrol_ldls->indexOf(main.tab_gndh), true);
    main.pagecontrol_ldls->setCurrentWidget(main.tab_gndh);
    screenshot(&main, out + "/navigation.png");
    // A modal form opened by open(), taken and closed once it shows.
    const auto modalShot = [&](const QString& file, const std::function<void()>& open,
                               const std::function<void(QWidget*)>& done = {}) {
        QTimer::singleShot(1200, [&, file, done] {
            QWidget* m = QApplication::activeModalWidget();
            if (!m) return;
            screenshot(m, out + file);
            if (done)
                done(m);
            else
                m->close();
        });
        open();
    };
    main.pagecontrol_ldls->setCurrentIndex(0);
    main.dataModule()->CdsQrnyhzlindex.locate("GLHH", {"A001"});
    main.desk().DBG_YhzlCellClick();
    modalShot("/card.png", [&] { main.desk().btnqrnmainchangeyhzlClick(); });
    modalShot("/balance.png", [&] { balanceLabelClick(*main.dataModule(), main.desk(), "Label24"); });
    // The quit question answered "No": the window goes to the tray and comes back from it.
    modalShot(
        "/messagebox.png", [&] { main.close(); },
        [](QWidget* m) {
            if (auto* box = qobject_cast<QMessageBox*>(m)) box->button(QMessageBox::No)->click();
        });
    main.pop_maxClick();
    waitEvents(500);
    // The call list's date picker with its calendar open.
    // A click on the picker's arrow opens its calendar.
    QDateEdit* picker = main.DTP_ldls_from;
    const QPointF arrow(picker->width() - 6, picker->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, arrow, picker->mapToGlobal(arrow), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(picker, &press);
    waitEvents(800);
    for (QWidget* popup : QApplication::topLevelWidgets()) {
        if (!popup->isVisible() || !popup->findChild<QCalendarWidget*>()) continue;
        const QRect r =
            popup->geometry()
                .united(main.DTP_ldls_from->rect().translated(main.DTP_ldls_from->mapToGlobal(QPoint())))
                .adjusted(-40, -40, 40, 40);
        QGuiApplication::primaryScreen()
            ->grabWindow(0, r.x(), r.y(), r.width(), r.height())
            .save(out + "/datepicker.png");
        popup->hide();
        break;
    }
    // 现金流水账明细 from 【帐务报表】, generated for today.
    QTimer poll;
    poll.setInterval(200);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* m = QApplication::activeModalWidget();
        auto* f = qobject_cast<Tfrmqrnreportfgs*>(m);
        if (!f) {
            if (m) qWarning() << "modal" << m->metaObject()->className() << m->windowTitle();
            return;
        }
        poll.stop();
        f->setGeometry(0, 0, 1100, 560);
        f->current()->from->setDate(QDate::currentDate());
        if (f->current()->to) f->current()->to->setDate(QDate::currentDate());
        f->generate();
        screenshot(f, out + "/report-menu.png");
        f->close();
    });
    poll.start();
    YesMessenger yes;
    setMessenger(&yes);
    main.commands().action("qrnmain_bb1")->trigger();
    setMessenger(nullptr);
    Tfrmxszlsd desk(&main);
    desk.show();
    waitEvents(300);
    desk.DBG_cphCellClick();
    screenshot(&desk, out + "/xszlsd.png");
    desk.close();

    pstr_bbdm.BBDM = "ldzlhd";
    Tfrmxszllist slips(&main);
    slips.setWindowTitle("回单处理");
    slips.show();
    waitEvents(300);
    slips.setGeometry(0, 0, 1200, 520);
    slips.btnjdrefreshClick();
    slips.bsSkinButton1Click();
    screenshot(&slips, out + "/xszllist.png");
    slips.close();
    return 0;
}
