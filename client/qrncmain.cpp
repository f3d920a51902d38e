// qrncmain: the desk client. The program block: program folder, the single-instance check, the
// program icon, then the main window, whose creation runs the login.
#include <QDir>
#include <QFileInfo>
#include <QIcon>

#include "definevar.h"
#include "formmessenger.h"
#include "loginflow.h"
#include "messenger.h"
#include "qrnapplication.h"
#include "qrnhttp.h"
#include "qrnmain.h"
#include "settings.h"
#include "singleinstance.h"
#include "smsobject.h"

int main(int argc, char** argv) {
    using namespace qrn::client;
    QrnApplication app(argc, argv);
    appdir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    setProgramEndHandler([] { QCoreApplication::exit(0); });
    // The sender that PC.INI's 短信网关 names: sms.log unless an HTTP gateway is set up.
    setSmsFactory(makeSmsObject);
    // The login offers the updater when the unit publishes another version.
    setUpdaterOpener([] { showqrnhttp(QStringLiteral("程序升级")); });

    FormMessenger early;
    setMessenger(&early);
    SingleInstance guard;
    if (!startupGuard(guard)) return 0;
    if (QFileInfo(appdir + QStringLiteral("logo.ico")).isFile())
        app.setWindowIcon(QIcon(appdir + QStringLiteral("logo.ico")));

    int rc = 0;
    {
        Tfrmqrnmain main;
        if (main.FormCreate() && !programEndRequested()) {
            main.show();
            if (!programEndRequested()) rc = app.exec();
        }
    }
    setMessenger(nullptr);
    clearSettings();
    resetSession();
    return rc;
}
