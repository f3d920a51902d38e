// qrnsmain: the application server. Started by the socket server with "-EMBEDDING" for one
// client connection (the socket is descriptor 3); see qrnmains.h for the other switches.
#include <sys/stat.h>

#include <QCoreApplication>

#include "qrnmains.h"

int main(int argc, char** argv) {
    // Everything the server writes (database, -wal/-shm, backups, logs) is its owner's alone.
    umask(077);
    QCoreApplication app(argc, argv);
    const QString apppath = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    return qrn::server::runServer(apppath, qrn::server::parseSwitch(app.arguments()));
}
