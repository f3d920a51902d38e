// The window commands of the main window: its menus as far as the window itself serves them, the
// tray icon with its menu, minimise and restore, the full-panel view, the help line, the panel
// toggle, the hidden tools, the reconnect and the seat button.
#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QSystemTrayIcon>
#include <QToolBar>
#include <QVBoxLayout>

#include "calleridpaths.h"
#include "definevar.h"
#include "frmlogin.h"
#include "login.h"
#include "maincommands.h"
#include "messenger.h"
#include "qrnapplication.h"
#include "qrndm.h"
#include "qrngrid.h"
#include "qrnmain.h"
#include "rights.h"

namespace qrn::client {

namespace {

QAction* item(QWidget* owner, QMenu* menu, const char* name, const QString& caption) {
    auto* a = new QAction(caption, owner);
    a->setObjectName(QString::fromLatin1(name));
    if (menu) menu->addAction(a);
    return a;
}

QAction* separator(QWidget* owner, QMenu* menu, const char* name) {
    QAction* a = item(owner, menu, name, {});
    a->setSeparator(true);
    return a;
}

}  // namespace

void Tfrmqrnmain::buildMenus() {
    commands_->buildMenus(menuBar());
    // The caller-ID device log, a tool window of the commands shown by 来电调试 and 设备管理.
    ListBox1 = commands_->deviceLog();
    const auto act = [this](const char* name) { return commands_->action(QString::fromLatin1(name)); };
    const auto menu = [this](const char* name) { return commands_->menu(QString::fromLatin1(name)); };
    qrnmain_file = menu("qrnmain_file");
    qrnmain_help = menu("qrnmain_help");
    qrnmain_other = menu("qrnmain_other");
    N25 = act("N25");
    qrnmain_exit = act("qrnmain_exit");
    qrnmain_help1 = act("qrnmain_help1");
    qrnmain_help3 = act("qrnmain_help3");
    qrnmain_help4 = act("qrnmain_help4");
    qrnmain_help10 = act("qrnmain_help10");
    N26 = act("N26");
    N17 = act("N17");
    N16 = act("N16");
    N14 = act("N14");
    // The analysis reports; a tool-bar double click trades them for the hidden tools.
    qrnmain_fxbb = new QMenu(QStringLiteral("〖分析报表〗"), this);
    qrnmain_fxbb->setObjectName(QStringLiteral("qrnmain_fxbb"));
    menuBar()->insertMenu(qrnmain_help->menuAction(), qrnmain_fxbb);
    qrnmain_fxbb->menuAction()->setEnabled(false);  // no analysis report is built

    // 满屏 of the call-list menu: its check mark is the view's state.
    pop_mp = item(this, nullptr, "pop_mp", QStringLiteral("满屏"));
    pop_mp->setCheckable(true);
    connect(pop_mp, &QAction::toggled, this, [this](bool on) {
        pal_yhzl->setFixedHeight(!on                       ? kCustomerPanelHeight
                                 : !StatusBar2->isHidden() ? kFullPanelHeightWithHelp
                                                           : kFullPanelHeight);
    });

    // The menu of the tray icon and of the customer grid.
    pop_minmax = new QMenu(this);
    pop_minmax->setObjectName(QStringLiteral("pop_minmax"));
    pop_exit = item(this, pop_minmax, "pop_exit", QStringLiteral("退出"));
    connect(pop_exit, &QAction::triggered, this, &QWidget::close);
    pop_about = item(this, pop_minmax, "pop_about", QStringLiteral("关于"));
    connect(pop_about, &QAction::triggered, qrnmain_help1, &QAction::trigger);
    pop_minmaxsep2 = separator(this, pop_minmax, "pop_minmaxsep2");
    pop_min = item(this, pop_minmax, "pop_min", QStringLiteral("最小化"));
    connect(pop_min, &QAction::triggered, this, &Tfrmqrnmain::pop_minClick);
    pop_max = item(this, pop_minmax, "pop_max", QStringLiteral("最大化"));
    connect(pop_max, &QAction::triggered, this, &Tfrmqrnmain::pop_maxClick);
    // The window commands of this menu run as plain clicks also with Ctrl held.
    for (QAction* a : {pop_exit, pop_about, pop_min, pop_max}) a->setProperty(kNoRightsHookProperty, true);
    pop_minmaxsep1 = separator(this, pop_minmax, "pop_minmaxsep1");
    pop_minmaxmap = item(this, pop_minmax, "pop_minmaxmap", QStringLiteral("地图"));
    pop_minmaxmsg = item(this, pop_minmax, "pop_minmaxmsg", QStringLiteral("发送到短信"));
    pop_fkfsqk = item(this, pop_minmax, "pop_fkfsqk", QStringLiteral("欠款"));
    pop_fkfsyj = item(this, pop_minmax, "pop_fkfsyj", QStringLiteral("已结"));
    pop_fkfsqk->setVisible(false);
    pop_fkfsyj->setVisible(false);

    for (QToolBar* b : {CoolBar_sd, CoolBar_sc}) b->installEventFilter(this);
    ahmmx1->installEventFilter(this);

    // Typing in the field list goes on in the search text (the order desk's own controls, Enter
    // in the search text, the arrow keys and double clicks, are connected in qrnmain_desk.cpp).
    ComboBox1->installEventFilter(this);
}

bool Tfrmqrnmain::deskKeyFilter(QObject* o, QEvent* e) {
    if (o == static_cast<QObject*>(ComboBox1) && e->type() == QEvent::KeyPress &&
        !static_cast<QKeyEvent*>(e)->text().isEmpty() && static_cast<QKeyEvent*>(e)->text().at(0).isPrint()) {
        Edit1->setFocus();
        return false;
    }
    return false;
}

void Tfrmqrnmain::buildTray() {
    if (TrayIcon1 || !QSystemTrayIcon::isSystemTrayAvailable()) return;
    // The program icon (logo.ico beside the program, else the built-in one): a tray slot without a
    // picture cannot be found again after "No" at the quit question.
    const QIcon icon = windowIcon().isNull() ? QrnApplication::programIcon() : windowIcon();
    TrayIcon1 = new QSystemTrayIcon(icon, this);
    TrayIcon1->setObjectName(QStringLiteral("TrayIcon1"));
    TrayIcon1->setToolTip(QStringLiteral("Qirnel客户端"));
    connect(TrayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::Trigger) {
            pop_maxClick();
        } else if (r == QSystemTrayIcon::Context) {
            TrayIcon1PopupMenu();
            pop_minmax->popup(QCursor::pos());
        }
    });
    TrayIcon1->show();
}

void Tfrmqrnmain::TrayIcon1PopupMenu() {
    for (QAction* a : {pop_exit, pop_about, pop_minmaxsep2, pop_min, pop_max}) a->setVisible(true);
    for (QAction* a : {pop_minmaxsep1, pop_minmaxmap, pop_fkfsqk, pop_fkfsyj, pop_minmaxmsg})
        a->setVisible(false);
}

void Tfrmqrnmain::pop_minClick() {
    // Without a tray there would be no way back to a hidden window: it is minimised instead.
    if (!TrayIcon1) {
        showMinimized();
        return;
    }
    hide();
    pop_about->setEnabled(false);
}

void Tfrmqrnmain::pop_maxClick() {
    mainshown = 1;
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    pop_about->setEnabled(true);
    setFocus();
}

void Tfrmqrnmain::pop_mpClick() { pop_mp->toggle(); }

void Tfrmqrnmain::N17Click() { StatusBar2->setVisible(StatusBar2->isHidden()); }

void Tfrmqrnmain::ahmmx1Click() {
    const int width = screen() ? screen()->geometry().width() : this->width();
    const int total = qMax(spl_yhzl->width(), width);
    if (ahmmx1->text() != QLatin1String(">>")) {
        ahmmx1->setText(QStringLiteral(">>"));
        ahmmx1->setStyleSheet(QStringLiteral("color:blue"));
        const int third = qRound(width / 3.0);
        spl_yhzl->setSizes({third, qMax(0, total - third)});
        Pan_DBG_ldls->setMinimumWidth(0);
        Pan_DBG_ldls->setMaximumWidth(QWIDGETSIZE_MAX);
        static_cast<QVBoxLayout*>(tab_ldls->layout())->addWidget(Pan_DBG_ldls, 1);
        DBG_ldls->horizontalHeader()->show();
    } else {
        ahmmx1->setText(QStringLiteral("<<"));
        ahmmx1->setStyleSheet(QStringLiteral("color:red"));
        spl_yhzl->setSizes({width - 15, 0});
        Pan_DBG_ldls->setFixedWidth(qRound(width * 2 / 3.0) - 15);
        static_cast<QHBoxLayout*>(pan_yhzl->layout())->addWidget(Pan_DBG_ldls, 0);
        DBG_ldls->horizontalHeader()->hide();
    }
    Pan_DBG_ldls->show();
}

void Tfrmqrnmain::togglehiddentools() {
    commands_->toggleHiddenTools();
    qrnmain_fxbb->menuAction()->setVisible(!qrnmain_fxbb->menuAction()->isVisible());
}

void Tfrmqrnmain::N25Click() {
    showmsg(kReconnectMessage, 2, kMsgNo);
    connecthost(login_ ? login_->ed_ip->currentText().trimmed() : kLocalHostWord);
}

void Tfrmqrnmain::btntelonlineClick() {
    if (paths_) btntelonline->setText(paths_->toggleSeatOnline(btntelonline->text()));
}

bool Tfrmqrnmain::eventFilter(QObject* o, QEvent* e) {
    if (sendKeyFilter(o, e) || deskKeyFilter(o, e)) return true;
    if (e->type() == QEvent::MouseButtonDblClick && (o == CoolBar_sd || o == CoolBar_sc)) {
        togglehiddentools();
        return true;
    }
    if (o == ahmmx1 && e->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        ahmmx1Click();
        return true;
    }
    return QMainWindow::eventFilter(o, e);
}

}  // namespace qrn::client
