// The window commands of the main window: its menus as far as the window itself serves them, the
// tray icon with its menu, minimise and restore, the full-panel view, the help line, the panel
// toggle, the hidden tools, the reconnect and the seat button.
#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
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
#include "messenger.h"
#include "qrndm.h"
#include "qrngrid.h"
#include "qrnmain.h"
#include "sqlexplorer.h"

namespace qrn::client {

namespace {

QAction* item(QWidget* owner, QMenu* menu, const char* name, const QString& caption, int tag = 0) {
    auto* a = new QAction(caption, owner);
    a->setObjectName(QString::fromLatin1(name));
    if (tag) a->setProperty("tag", tag);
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
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("mainmenusd"));
    qrnmain_file = bar->addMenu(QStringLiteral("【基本设置】"));
    qrnmain_file->setObjectName(QStringLiteral("qrnmain_file"));
    N25 = item(this, qrnmain_file, "N25", QStringLiteral("重新连接"), 4);
    connect(N25, &QAction::triggered, this, &Tfrmqrnmain::N25Click);
    qrnmain_exit = item(this, qrnmain_file, "qrnmain_exit", QStringLiteral("退出系统"));
    qrnmain_exit->setShortcut(Qt::Key_Escape);
    connect(qrnmain_exit, &QAction::triggered, this, &QWidget::close);

    // The analysis reports; a tool-bar double click trades them for the hidden tools.
    qrnmain_fxbb = bar->addMenu(QStringLiteral("〖分析报表〗"));
    qrnmain_fxbb->setObjectName(QStringLiteral("qrnmain_fxbb"));

    qrnmain_help = bar->addMenu(QStringLiteral("【帮助】"));
    qrnmain_help->setObjectName(QStringLiteral("qrnmain_help"));
    qrnmain_help1 = item(this, qrnmain_help, "qrnmain_help1", QStringLiteral("关于"));
    connect(qrnmain_help1, &QAction::triggered, this, [this] {
        Tfrmabout about(this);
        about.exec();
    });
    QAction* otherSep = separator(this, qrnmain_help, "qrnmain_help_5");
    qrnmain_other = qrnmain_help->addMenu(QStringLiteral("其它工具"));
    qrnmain_other->setObjectName(QStringLiteral("qrnmain_other"));
    qrnmain_other->menuAction()->setObjectName(QStringLiteral("qrnmain_other"));
    // 数据转换 and 数据升级 open panels of the system parameters that this build does not have.
    qrnmain_help3 = item(this, qrnmain_other, "qrnmain_help3", QStringLiteral("数据转换"));
    QAction* sep3 = separator(this, qrnmain_other, "qrnmain_help_3");
    qrnmain_help4 = item(this, qrnmain_other, "qrnmain_help4", QStringLiteral("数据升级"));
    QAction* sep4 = separator(this, qrnmain_other, "qrnmain_help_4");
    qrnmain_help10 = item(this, qrnmain_other, "qrnmain_help10", QStringLiteral("动态SQL"));
    connect(qrnmain_help10, &QAction::triggered, this, [this] {
        opensqlexplorer(this);
        dm_->CdsQrntemp1.close();
    });
    N26 = item(this, qrnmain_other, "N26", QStringLiteral("测试声音"));
    hiddenTools_ = {
        qrnmain_other->menuAction(), qrnmain_help3, qrnmain_help4, qrnmain_help10, otherSep, sep3, sep4};
    for (QAction* a : hiddenTools_) a->setVisible(false);

    // The shortcut items of the window commands (F1, F4, F6).
    N17 = item(this, nullptr, "N17", QStringLiteral("显示帮助"));
    N17->setShortcut(Qt::Key_F1);
    connect(N17, &QAction::triggered, this, &Tfrmqrnmain::N17Click);
    N16 = item(this, nullptr, "N16", QStringLiteral("窗口最小"));
    N16->setShortcut(Qt::Key_F4);
    connect(N16, &QAction::triggered, this, &Tfrmqrnmain::pop_minClick);
    N14 = item(this, nullptr, "N14", QStringLiteral("满屏转换"));
    N14->setShortcut(Qt::Key_F6);
    connect(N14, &QAction::triggered, this, &Tfrmqrnmain::pop_mpClick);
    addActions({N17, N16, N14});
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
    pop_minmaxsep1 = separator(this, pop_minmax, "pop_minmaxsep1");
    pop_minmaxmap = item(this, pop_minmax, "pop_minmaxmap", QStringLiteral("地图"));
    pop_minmaxmsg = item(this, pop_minmax, "pop_minmaxmsg", QStringLiteral("发送到短信"));
    pop_fkfsqk = item(this, pop_minmax, "pop_fkfsqk", QStringLiteral("欠款"));
    pop_fkfsyj = item(this, pop_minmax, "pop_fkfsyj", QStringLiteral("已结"));
    pop_fkfsqk->setVisible(false);
    pop_fkfsyj->setVisible(false);

    for (QToolBar* b : {CoolBar_sd, CoolBar_sc}) b->installEventFilter(this);
    ahmmx1->installEventFilter(this);
}

void Tfrmqrnmain::buildTray() {
    if (TrayIcon1 || !QSystemTrayIcon::isSystemTrayAvailable()) return;
    TrayIcon1 = new QSystemTrayIcon(windowIcon(), this);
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
    for (QAction* a : hiddenTools_) a->setVisible(!a->isVisible());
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
    if (sendKeyFilter(o, e)) return true;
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
