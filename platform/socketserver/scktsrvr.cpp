// scktsrvr: the socket server. Listens on a TCP port (default 211; --port N or QRN_PORT),
// and for every accepted connection starts one `qrnsmain -EMBEDDING` with the connected
// socket as descriptor 3. The server program is found through the class registration in the
// registry store; only a class whose "Sockets" value is "1" is started.
//
// Limits (settings of PC.INI beside the program, overridden on the command line): at most
// "最大服务进程数" live server processes (--max-processes, default 200) and "每地址最大连接数" of
// them for one client address (--max-per-peer, default 20); the address listened on is "监听地址"
// (--bind, default 0.0.0.0). Of the live processes, at most "最大未登录连接数" (--max-waiting,
// default 64) may still wait for their client's login, and "每地址最大未登录连接数"
// (--max-waiting-per-peer, default 8) of them for one address, so that connections that never log
// in cannot take the processes (nor, on PostgreSQL, the database connections) of those that do.
// A server process learns of its login on descriptor 4, the write end of a pipe, which it closes
// then. A connection over a limit gets one error frame and is closed, with a line in the log.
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
#include <QVector>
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
    fprintf(stderr,
            "usage: scktsrvr [--port N] [--bind ADDRESS] [--log FILE] [--max-processes N] [--max-per-peer N]"
            " [--max-waiting N] [--max-waiting-per-peer N]\n");
    return 2;
}

// A live server process: the client address it serves, and the read end of its login pipe while it
// waits for the login (-1 after).
struct Child {
    QString address;
    int waiting = -1;
};
QHash<pid_t, Child> g_children;

int liveFor(const QString& address) {
    int n = 0;
    for (const Child& c : std::as_const(g_children)) n += c.address == address;
    return n;
}

int waitingFor(const QString& address) {
    int n = 0;
    for (const Child& c : std::as_const(g_children)) n += c.waiting >= 0 && (address.isEmpty() || c.address == address);
    return n;
}

void stopWaiting(Child& c) {
    if (c.waiting >= 0) close(c.waiting);
    c.waiting = -1;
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
        if (auto it = g_children.find(pid); it != g_children.end()) stopWaiting(*it);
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
    int login[2] = {-1, -1};
    if (pipe2(login, O_CLOEXEC) != 0) {
        logLine(QStringLiteral("refused %1: pipe failed: %2").arg(peer, QString::fromLocal8Bit(strerror(errno))));
        close(client);
        return;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        logLine(QStringLiteral("refused %1: fork failed: %2").arg(peer, QString::fromLocal8Bit(strerror(errno))));
        close(client);
        close(login[0]);
        close(login[1]);
        return;
    }
    if (pid == 0) {
        signal(SIGPIPE, SIG_DFL);
        signal(SIGTERM, SIG_DFL);
        signal(SIGINT, SIG_DFL);
        // The socket becomes descriptor 3 and the login pipe 4 (dup2 clears close-on-exec), whatever
        // numbers they had.
        const int c = fcntl(client, F_DUPFD_CLOEXEC, 10);
        const int w = fcntl(login[1], F_DUPFD_CLOEXEC, 10);
        if (c < 0 || w < 0 || dup2(c, 3) < 0 || dup2(w, 4) < 0) _exit(127);
        for (int fd = 5; fd < 1024; ++fd) close(fd);
        char arg1[] = "-EMBEDDING";
        char* argv[] = {const_cast<char*>(path.constData()), arg1, nullptr};
        execv(path.constData(), argv);
        _exit(127);
    }
    close(client);
    close(login[1]);
    fcntl(login[0], F_SETFL, O_NONBLOCK);
    g_children.insert(pid, Child{address, login[0]});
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
    int maxWaiting = setting(folder, QStringLiteral("最大未登录连接数"), 64);
    int maxWaitingPerPeer = setting(folder, QStringLiteral("每地址最大未登录连接数"), 8);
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
        else if (a == QLatin1String("--max-waiting"))
            maxWaiting = args[++i].toInt();
        else if (a == QLatin1String("--max-waiting-per-peer"))
            maxWaitingPerPeer = args[++i].toInt();
        else return usage();
    }
    if (port <= 0 || port > 65535 || maxProcesses <= 0 || maxPerPeer <= 0 || maxWaiting <= 0 ||
        maxWaitingPerPeer <= 0)
        return usage();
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
    logLine(QStringLiteral("listening on %1:%2 (registry %3), at most %4 server processes, %5 per address, "
                           "%6 waiting for a login, %7 per address")
                .arg(bindAddr)
                .arg(port)
                .arg(qrn::registry::defaultPath())
                .arg(maxProcesses)
                .arg(maxPerPeer)
                .arg(maxWaiting)
                .arg(maxWaitingPerPeer));

    QVector<pollfd> fds;
    QVector<pid_t> owners;
    while (!g_stop) {
        // The listening socket, and the login pipe of every process still waiting for its login.
        fds.clear();
        owners.clear();
        fds.append(pollfd{ls, POLLIN, 0});
        owners.append(0);
        for (auto it = g_children.cbegin(); it != g_children.cend(); ++it)
            if (it->waiting >= 0) {
                fds.append(pollfd{it->waiting, POLLIN, 0});
                owners.append(it.key());
            }
        const int n = poll(fds.data(), nfds_t(fds.size()), 500);
        for (qsizetype i = 1; n > 0 && i < fds.size(); ++i)
            if (fds[i].revents != 0)
                if (auto it = g_children.find(owners[i]); it != g_children.end()) stopWaiting(*it);
        reapChildren();
        if (n <= 0 || !(fds[0].revents & POLLIN)) continue;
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
        else if (waitingFor({}) >= maxWaiting)
            refuse(c, who, QStringLiteral("等待登录的连接已满 (%1 个),请稍后再试。").arg(maxWaiting));
        else if (waitingFor(address) >= maxWaitingPerPeer)
            refuse(c, who,
                   QStringLiteral("来自地址 %1 的未登录连接过多 (%2 个),请稍后再试。").arg(address).arg(maxWaitingPerPeer));
        else
            serve(c, who, address);
    }
    close(ls);
    logLine(QStringLiteral("stopped"));
    return 0;
}
