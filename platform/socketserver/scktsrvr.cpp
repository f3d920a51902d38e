// scktsrvr: the socket server. Listens on a TCP port (default 211; --port N or QRN_PORT),
// and for every accepted connection starts one `qrnsmain -EMBEDDING` with the connected
// socket as descriptor 3. The server program is found through the class registration in the
// registry store; only a class whose "Sockets" value is "1" is started.
//
// Limits (settings of PC.INI beside the program, overridden on the command line): at most
// "最大服务进程数" live server processes (--max-processes, default 200) and "每地址最大连接数" of
// them for one client address (--max-per-peer, default 20); the address listened on is "监听地址"
// (--bind, default 0.0.0.0). A connection over a limit gets one error frame and is closed, with a
// line in the log.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCborMap>
#include <QCborValue>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QtEndian>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "iclass_qrn.h"
#include "inifile.h"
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
    fprintf(
        stderr,
        "usage: scktsrvr [--port N] [--bind ADDRESS] [--log FILE] [--max-processes N] [--max-per-peer N]\n");
    return 2;
}

// Live server processes and the client address each serves.
QHash<pid_t, QString> g_children;

int liveFor(const QString& address) {
    int n = 0;
    for (const QString& a : std::as_const(g_children)) n += a == address;
    return n;
}

// One error response (id 0, as the wire protocol answers a connection it will not serve), then close.
void refuse(int client, const QString& peer, const QString& text) {
    QCborMap m;
    m.insert(QStringLiteral("id"), 0);
    m.insert(QStringLiteral("ok"), false);
    m.insert(QStringLiteral("error"), text);
    const QByteArray body = QCborValue(m).toCbor();
    QByteArray frame(4, '\0');
    qToBigEndian<quint32>(quint32(body.size()), frame.data());
    frame += body;
    if (send(client, frame.constData(), size_t(frame.size()), MSG_NOSIGNAL | MSG_DONTWAIT) < 0) {
    }
    close(client);
    logLine(QStringLiteral("refused %1: %2").arg(peer, text));
}

void reapChildren() {
    int status = 0;
    pid_t pid;
    while ((pid = waitpid(-1, &status, WNOHANG)) > 0) {
        g_children.remove(pid);
        if (WIFEXITED(status))
            logLine(QStringLiteral("server process %1 ended with code %2").arg(pid).arg(WEXITSTATUS(status)));
        else if (WIFSIGNALED(status))
            logLine(QStringLiteral("server process %1 killed by signal %2").arg(pid).arg(WTERMSIG(status)));
    }
}

// Starts the registered server for one accepted connection; the parent's copy is closed.
void serve(int client, const QString& peer, const QString& address) {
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
    g_children.insert(pid, address);
    logLine(QStringLiteral("connection from %1 served by process %2").arg(peer).arg(pid));
}

}  // namespace

int setting(const QString& folder, const QString& name, int def) {
    bool ok = false;
    const int v = qrn::readinistr(folder, name, QString::number(def)).trimmed().toInt(&ok);
    return ok && v > 0 ? v : def;
}

int main(int argc, char** argv) {
    umask(077);  // the log is its owner's alone
    QCoreApplication app(argc, argv);
    const QString folder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    int port = 211;
    if (!qgetenv("QRN_PORT").isEmpty()) port = qgetenv("QRN_PORT").toInt();
    QString bindAddr =
        qrn::readinistr(folder, QStringLiteral("监听地址"), QStringLiteral("0.0.0.0")).trimmed();
    int maxProcesses = setting(folder, QStringLiteral("最大服务进程数"), 200);
    int maxPerPeer = setting(folder, QStringLiteral("每地址最大连接数"), 20);
    QString logPath = folder + QStringLiteral("scktsrvr.log");
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (i + 1 >= args.size()) return usage();
        if (a == QLatin1String("--port")) port = args[++i].toInt();
        else if (a == QLatin1String("--bind")) bindAddr = args[++i];
        else if (a == QLatin1String("--log")) logPath = args[++i];
        else if (a == QLatin1String("--max-processes"))
            maxProcesses = args[++i].toInt();
        else if (a == QLatin1String("--max-per-peer"))
            maxPerPeer = args[++i].toInt();
        else return usage();
    }
    if (port <= 0 || port > 65535 || maxProcesses <= 0 || maxPerPeer <= 0) return usage();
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
    if (bind(ls, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(ls, 256) != 0) {
        logLine(QStringLiteral("cannot listen on %1:%2: %3").arg(bindAddr).arg(port).arg(QString::fromLocal8Bit(strerror(errno))));
        return 1;
    }
    logLine(QStringLiteral("listening on %1:%2 (registry %3), at most %4 server processes, %5 per address")
                .arg(bindAddr)
                .arg(port)
                .arg(qrn::registry::defaultPath())
                .arg(maxProcesses)
                .arg(maxPerPeer));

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
        const QString address = QString::fromLatin1(buf);
        const QString who = QStringLiteral("%1:%2").arg(address).arg(ntohs(peer.sin_port));
        reapChildren();
        if (g_children.size() >= maxProcesses)
            refuse(c, who, QStringLiteral("服务器连接已满 (%1 个),请稍后再试。").arg(maxProcesses));
        else if (liveFor(address) >= maxPerPeer)
            refuse(
                c, who,
                QStringLiteral("来自地址 %1 的连接过多 (%2 个),请稍后再试。").arg(address).arg(maxPerPeer));
        else
            serve(c, who, address);
    }
    close(ls);
    logLine(QStringLiteral("stopped"));
    return 0;
}
