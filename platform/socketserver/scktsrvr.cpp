// scktsrvr: the socket server. Listens on a TCP port (default 211; --port N or QRN_PORT),
// and for every accepted connection starts one `qrnsmain -EMBEDDING` with the connected
// socket as descriptor 3. The server program is found through the class registration in the
// registry store; only a class whose "Sockets" value is "1" is started.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "iclass_qrn.h"
#include "registry.h"

namespace {

volatile sig_atomic_t g_stop = 0;
void onStop(int) { g_stop = 1; }

QFile g_log;

void logLine(const QString& text) {
    const QByteArray line =
        (QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + text + QLatin1Char('\n'))
            .toUtf8();
    fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    if (g_log.isOpen()) {
        g_log.write(line);
        g_log.flush();
    }
}

int usage() {
    fprintf(stderr, "usage: scktsrvr [--port N] [--bind ADDRESS] [--log FILE]\n");
    return 2;
}

void reapChildren() {
    int status = 0;
    pid_t pid;
    while ((pid = waitpid(-1, &status, WNOHANG)) > 0) {
        if (WIFEXITED(status))
            logLine(QStringLiteral("server process %1 ended with code %2").arg(pid).arg(WEXITSTATUS(status)));
        else if (WIFSIGNALED(status))
            logLine(QStringLiteral("server process %1 killed by signal %2").arg(pid).arg(WTERMSIG(status)));
    }
}

// Starts the registered server for one accepted connection; the parent's copy is closed.
void serve(int client, const QString& peer) {
    qrn::registry::ClassEntry entry;
    qrn::registry::RegistryStore store;
    const QString clsid = QString::fromLatin1(qrn::kClassId.data(), qsizetype(qrn::kClassId.size()));
    if (!store.lookup(clsid, &entry) || entry.serverPath.isEmpty()) {
        logLine(QStringLiteral("refused %1: class %2 is not registered in %3").arg(peer, clsid, store.path()));
        close(client);
        return;
    }
    if (entry.sockets != QLatin1String("1")) {
        logLine(QStringLiteral("refused %1: class %2 does not allow sockets").arg(peer, clsid));
        close(client);
        return;
    }
    const QByteArray path = QFile::encodeName(entry.serverPath);
    if (access(path.constData(), X_OK) != 0) {
        logLine(QStringLiteral("refused %1: server program %2 cannot be run").arg(peer, entry.serverPath));
        close(client);
        return;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        logLine(QStringLiteral("refused %1: fork failed: %2").arg(peer, QString::fromLocal8Bit(strerror(errno))));
        close(client);
        return;
    }
    if (pid == 0) {
        signal(SIGPIPE, SIG_DFL);
        signal(SIGTERM, SIG_DFL);
        signal(SIGINT, SIG_DFL);
        if (client != 3) {
            dup2(client, 3);
            close(client);
        }
        fcntl(3, F_SETFD, 0);
        for (int fd = 4; fd < 1024; ++fd) close(fd);
        char arg1[] = "-EMBEDDING";
        char* argv[] = {const_cast<char*>(path.constData()), arg1, nullptr};
        execv(path.constData(), argv);
        _exit(127);
    }
    close(client);
    logLine(QStringLiteral("connection from %1 served by process %2").arg(peer).arg(pid));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int port = 211;
    if (!qgetenv("QRN_PORT").isEmpty()) port = qgetenv("QRN_PORT").toInt();
    QString bindAddr = QStringLiteral("0.0.0.0");
    QString logPath = QCoreApplication::applicationDirPath() + QStringLiteral("/scktsrvr.log");
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (i + 1 >= args.size()) return usage();
        if (a == QLatin1String("--port")) port = args[++i].toInt();
        else if (a == QLatin1String("--bind")) bindAddr = args[++i];
        else if (a == QLatin1String("--log")) logPath = args[++i];
        else return usage();
    }
    if (port <= 0 || port > 65535) return usage();
    g_log.setFileName(logPath);
    if (!g_log.open(QIODevice::Append | QIODevice::Text)) fprintf(stderr, "cannot write log %s\n", qPrintable(logPath));

    signal(SIGPIPE, SIG_IGN);
    struct sigaction sa {};
    sa.sa_handler = onStop;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);

    const int ls = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(ls, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (inet_pton(AF_INET, bindAddr.toLatin1().constData(), &addr.sin_addr) != 1) return usage();
    if (bind(ls, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(ls, 64) != 0) {
        logLine(QStringLiteral("cannot listen on %1:%2: %3").arg(bindAddr).arg(port).arg(QString::fromLocal8Bit(strerror(errno))));
        return 1;
    }
    logLine(QStringLiteral("listening on %1:%2 (registry %3)").arg(bindAddr).arg(port).arg(qrn::registry::defaultPath()));

    while (!g_stop) {
        pollfd p{ls, POLLIN, 0};
        const int n = poll(&p, 1, 500);
        reapChildren();
        if (n <= 0) continue;
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        const int c = accept4(ls, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC);
        if (c < 0) continue;
        setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        char buf[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &peer.sin_addr, buf, sizeof buf);
        serve(c, QStringLiteral("%1:%2").arg(QString::fromLatin1(buf)).arg(ntohs(peer.sin_port)));
    }
    close(ls);
    logLine(QStringLiteral("stopped"));
    return 0;
}
