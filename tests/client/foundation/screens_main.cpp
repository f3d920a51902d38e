// Takes the screenshots of docs/screens on an X display: the login dialog and the main window of
// a session on a fresh system. SHOTS names the folder the pictures go to.
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include "definevar.h"
#include "frmlogin.h"
#include "inifile.h"
#include "login.h"
#include "messenger.h"
#include "qrnapplication.h"
#include "qrndm.h"
#include "qrnmain.h"
#include "screenshot.h"
#include "serverfixture.h"
#include "settings.h"

using namespace qrn::client;

using qrn::test::screenshot;
using qrn::test::waitEvents;


int main(int argc, char** argv) {
    QrnApplication app(argc, argv);
    qrn::test::ServerFixture sys(qrn::db::Engine::SQLite);
    if (!sys.problem().isEmpty()) {
        qWarning() << sys.problem();
        return 1;
    }
    qrn::test::TempDir dir;
    appdir = dir.path();
    sys.trustIn(appdir);
    qputenv("QRN_PORT", QByteArray::number(sys.port()));
    qrn::writeinistr(appdir, "最佳像素", "0");
    qrn::writeinistr(appdir, "username", "ADMIN");
    const QString out = QString::fromLocal8Bit(qgetenv("SHOTS"));
    if (out.isEmpty()) {
        qWarning("SHOTS must name the folder of the pictures");
        return 1;
    }
    {
        // A first session fills the shared setting rows, as any earlier start of the desk would.
        Tfrmqrndm dm;
        frmqrndm = &dm;
        connecthost("本机");
        loginuser("ADMIN", qrn::test::ServerFixture::kAdminPassword);
        initsession("init");
        frmqrndm = nullptr;
        clearSettings();
    }
    Tfrmqrnmain main;
    QTimer::singleShot(500, [&] {
        Tfrmlogin* d = main.findChild<Tfrmlogin*>();
        d->ed_ip->setEditText("本机");
        d->ed_password->setText(qrn::test::ServerFixture::kAdminPassword);
        screenshot(d, out + "/login.png");
        d->btnokClick();
    });
    if (!main.FormCreate()) return 2;
    main.show();
    waitEvents(300);
    main.setGeometry(0, 0, 1024, 640);  // no window manager under Xvfb to maximise it
    screenshot(&main, out + "/mainwindow.png");
    return 0;
}
