#include "qrnmain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>

#include "chmessage.h"
#include "definevar.h"
#include "formmessenger.h"
#include "frmlogin.h"
#include "gbktext.h"
#include "messenger.h"
#include "qrndm.h"
#include "settings.h"

namespace qrn::client {

namespace {
const QString kProduct = QStringLiteral("Qirnel--桶装水配送管理系统");
}

bool setskin(const QString& path, const QString& name) {
    QFile f(path);
    if (!f.exists() || !f.open(QIODevice::ReadOnly)) return false;
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        app->setStyleSheet(QString::fromUtf8(f.readAll()));
    writeini(QStringLiteral("皮肤文件"), name);
    return true;
}

QString mainCaption(const QString& unitName) {
    return gbkLength(unitName) > 2 ? unitName + QStringLiteral("--") + kProduct : kProduct;
}

Tfrmqrnmain::Tfrmqrnmain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmqrnmain"));
    setWindowTitle(kProduct);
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
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    for (int i = 0; i < 3; ++i) {
        panels_[i] = new QLabel(this);
        panels_[i]->setObjectName(QStringLiteral("StatusBar1_%1").arg(i));
        statusBar()->addWidget(panels_[i], i == 2 ? 1 : 0);
    }
    setCentralWidget(new QWidget(this));
}

Tfrmqrnmain::~Tfrmqrnmain() {
    if (messenger_ && &messenger() == messenger_.get()) setMessenger(nullptr);
    if (frmqrndm == dm_.get()) frmqrndm = nullptr;
}

void Tfrmqrnmain::applySkinSetting() {
    readini(QStringLiteral("设置皮肤"), QStringLiteral("1"));
    if (readini(QStringLiteral("设置皮肤"), QStringLiteral("0")).trimmed() != QLatin1String("1")) return;
    QString name = readini(QStringLiteral("皮肤文件"), {}).trimmed();
    if (gbkLength(name) < 3) name = QStringLiteral("Modern");
    if (gbkLength(name) > 3)
        setskin(appdir + QStringLiteral("skins/") + name + QStringLiteral("/skin.ini"), name);
}

bool Tfrmqrnmain::FormCreate() {
    applySkinSetting();
    loginbz = QStringLiteral("N");
    dm_ = std::make_unique<Tfrmqrndm>();
    frmqrndm = dm_.get();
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
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        TrayIcon1 = new QSystemTrayIcon(windowIcon(), this);
        TrayIcon1->setObjectName(QStringLiteral("TrayIcon1"));
        TrayIcon1->setToolTip(QStringLiteral("Qirnel客户端"));
    }
    mainshown = 0;
    for (QTimer* t :
         {timeworkxj, timeworkls, timeworkdo, timeworkqk, timcomm, timusb, timquanovausb, timemsg})
        t->stop();
    return true;
}

void Tfrmqrnmain::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    FormShow();
}

void Tfrmqrnmain::FormShow() {
    if (mainshown == 1) return;
    if (loginbz == QLatin1String("N")) {
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    pstr_yhzl.CALLGLHH = QStringLiteral("NONO");
    const QLocale zh(QLocale::Chinese, QLocale::China);
    panels_[0]->setText(QStringLiteral("登录名:") + pstr_user.SM);
    panels_[1]->setText(
        QStringLiteral("登录时间:") +
        zh.toString(QDateTime::currentDateTime(), QStringLiteral("yyyy年MM月dd日  dddd hh:mm:ss AP")));
    panels_[2]->setText(QStringLiteral("使用单位:") + pstr_xtcs.MC);
    setWindowTitle(mainCaption(pstr_xtcs.MC));
    panels_[2]->setText(readconfig(QStringLiteral("主界面联系方式"), QStringLiteral("0"), kConfigCategory,
                                   QStringLiteral("联系方式:请联系软件供应商"), QStringLiteral("bz")));
    pstr_bbdm.BBDM = QStringLiteral("qrnmain");
    showMaximized();
    mainshown = 1;
}

void Tfrmqrnmain::closeEvent(QCloseEvent* e) {
    if (loginbz == QLatin1String("Y") && updatebz != 1 &&
        !askyesno(QStringLiteral("真的退出吗?选择'是(Y)'退出,选择'否(N)'最小化"), QStringLiteral("提示"))) {
        e->ignore();
        showMinimized();
        return;
    }
    if (dm_) dm_->midas.disconnect();
    e->accept();
    requestProgramEnd();
}

}  // namespace qrn::client
