// qrnsmain: the application server. Started by the socket server with "-EMBEDDING" for one
// client connection (the socket is descriptor 3); see qrnmains.h for the other switches.
#include <sys/stat.h>

#include <QCoreApplication>

#include "qrnmains.h"

#if defined(__SANITIZE_ADDRESS__)
// In a sanitizer build: freed blocks wait in a quarantine of 256 MiB by default before they are
// used again, so each refused login attempt of a connection would grow the process's data until
// the limit before login ("登录前内存上限") leaves no room for the password check.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }
#endif

int main(int argc, char** argv) {
    // Everything the server writes (database, -wal/-shm, backups, logs) is its owner's alone.
    umask(077);
    QCoreApplication app(argc, argv);
    const QString apppath = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    return qrn::server::runServer(apppath, qrn::server::parseSwitch(app.arguments()));
}
