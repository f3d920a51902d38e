#include "wirehandler.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <malloc.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTimer>

#include "connection.h"
#include "frame.h"
#include "iclass_qrn.h"
#include "loginguard.h"
#include "messages.h"
#include "passwords.h"
#include "providers.h"
#include "qrndmser.h"
#include "requests.h"
#include "results.h"
#include "tls.h"

namespace qrn::server {

namespace {

QString classId() { return QString::fromLatin1(kClassId.data(), qsizetype(kClassId.size())); }

// Settings of the limits of a connection.
const QString kIdleSetting = QStringLiteral("登录超时秒数");
const QString kFrameSetting = QStringLiteral("登录前帧上限");
const QString kMemorySetting = QStringLiteral("登录前内存上限");
const QString kFrameTimeSetting = QStringLiteral("帧超时秒数");
const QString kKeepaliveSetting = QStringLiteral("保活秒数");
const QString kLoginTimedOut = QStringLiteral("连接未在规定时间内登录,已断开。");
const QString kTlsRequired = QStringLiteral("服务器只接受加密连接 (TLS): 请去掉客户端设置中的\"不加密连接\"。");

// The descriptor on which the socket server waits for the news that this process has logged in
// (the write end of a pipe; closed at the login).
constexpr int kLoginPipeFd = 4;

// Hands the rows of a cursor to the wire's row writer, value by value.
class WireRows : public db::RowSink {
  public:
    wire::RowsWriter rows;

    void beginRow(int values) override { rows.beginRow(values); }
    void value(const QVariant& v) override { rows.value(v); }
    void null() override { rows.null(); }
    void integer(qint64 v) override { rows.integer(v); }
    void floating(double v) override { rows.floating(v); }
    void utf8(QByteArrayView text) override { rows.utf8(text); }
    void date(const QDate& d) override { rows.date(d); }
};

// Parses the request into R with parse, then answers what run(R, &reply) leaves in reply (at first
// the empty success response); a parse failure or a text from run becomes an error response.
template <typename R, typename Parse, typename Run>
wire::Reply serve(qint64 id, const QCborMap& m, Parse parse, Run run) {
    R r;
    QString err;
    if (!parse(m, &r, &err)) return wire::makeError(id, err);
    wire::Reply reply = wire::makeResponse(id);
    err = run(r, &reply);
    return err.isEmpty() ? reply : wire::makeError(id, err);
}

// The client's address of a connected socket, empty when unknown.
QString peerAddress(int fd) {
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) return {};
    char buf[INET6_ADDRSTRLEN] = {};
    const void* src = a.ss_family == AF_INET6
                          ? static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(&a)->sin6_addr)
                          : static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(&a)->sin_addr);
    return inet_ntop(a.ss_family, src, buf, sizeof buf) ? QString::fromLatin1(buf) : QString();
}

struct Limits {
    int idleSeconds = 30;
    qint64 frameBytes = 64 * 1024;
    qint64 memoryMiB = 256;
    int frameSeconds = 60;
    int keepaliveSeconds = 60;
    bool plainAllowed = false;
};

qint64 positive(const Session& s, const QString& name, qint64 def) {
    bool ok = false;
    const qint64 v = s.setting(name, QString::number(def)).trimmed().toLongLong(&ok);
    return ok && v > 0 ? v : def;
}

// The settings of PC.INI, with their defaults written back on first read.
Limits connectionLimits(const Session& s) {
    Limits l;
    l.idleSeconds = int(qMin<qint64>(positive(s, kIdleSetting, l.idleSeconds), 3600));
    l.frameBytes = qMin(positive(s, kFrameSetting, l.frameBytes), wire::kMaxFrameSize);
    l.memoryMiB = positive(s, kMemorySetting, l.memoryMiB);
    l.frameSeconds = int(qMin<qint64>(positive(s, kFrameTimeSetting, l.frameSeconds), 3600));
    l.keepaliveSeconds = int(qMin<qint64>(positive(s, kKeepaliveSetting, l.keepaliveSeconds), 7200));
    l.plainAllowed = s.setting(wire::kPlainSetting, QStringLiteral("0")).trimmed() == QLatin1String("1");
    return l;
}

// TCP keepalive: after seconds without traffic the kernel probes the desk every 10 s and gives up
// after six unanswered probes; data it sent that stays unacknowledged as long ends the connection too.
void setKeepalive(int fd, int seconds) {
    const int on = 1, interval = 10, count = 6;
    const unsigned timeoutMs = unsigned(seconds + interval * count) * 1000u;
    setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &seconds, sizeof seconds);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
    setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &timeoutMs, sizeof timeoutMs);
}

// The data segment of this process now (VmData), in bytes; 0 when unknown.
rlim_t dataNow() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmData:")) return rlim_t(line.mid(7).trimmed().split(' ').value(0).toULongLong()) * 1024;
    return 0;
}

// Until the login, the process's data may grow by mib at most (what the program and its libraries
// hold at start is not counted); afterwards it may use what it was given at start.
rlimit g_startData{};
void limitDataBeforeLogin(qint64 mib) {
    if (getrlimit(RLIMIT_DATA, &g_startData) != 0) return;
    rlimit l = g_startData;
    const rlim_t want = dataNow() + rlim_t(mib) * 1024 * 1024;
    if (l.rlim_max == RLIM_INFINITY || want < l.rlim_max) l.rlim_cur = want;
    setrlimit(RLIMIT_DATA, &l);
}

// The socket server counts this process as waiting for a login until the pipe closes.
bool g_loginPipe = false;
void findLoginPipe() {
    struct stat st {};
    g_loginPipe = fstat(kLoginPipeFd, &st) == 0 && S_ISFIFO(st.st_mode) &&
                  (fcntl(kLoginPipeFd, F_GETFL) & O_ACCMODE) == O_WRONLY;
}

void afterLogin() {
    if (g_startData.rlim_max != 0) setrlimit(RLIMIT_DATA, &g_startData);
    if (g_loginPipe) ::close(kLoginPipeFd);
    g_loginPipe = false;
}

// Waits for the first byte of the client until the deadline: 1 when it is there (*first holds it),
// 0 when the client closed or sent nothing in time.
int firstByte(int fd, const QDeadlineTimer& deadline, unsigned char* first) {
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const int n = ::poll(&p, 1, int(qMax<qint64>(deadline.remainingTime(), 0)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return 0;
        const ssize_t r = ::recv(fd, first, 1, MSG_PEEK);
        if (r < 0 && errno == EINTR) continue;
        return r == 1 ? 1 : 0;
    }
}

// One plain error frame (id 0) straight on the socket, for a client that is not served at all.
void refusePlain(int fd, const QString& text) {
    const QByteArray frame = wire::encodeFrame(wire::makeError(0, text));
    if (::send(fd, frame.constData(), size_t(frame.size()), MSG_NOSIGNAL) < 0) {
    }
    ::shutdown(fd, SHUT_WR);
}

// A login request that is refused before anything else: a staff code with a control character or
// longer than its column. Empty text when the request is no such login.
QString loginCodeRefusal(const QCborMap& request) {
    if (request.value(QLatin1String("op")).toString() != wire::op::kOpen ||
        request.value(QLatin1String("provider")).toString() != kLoginProvider)
        return {};
    const QCborValue code = request.value(QLatin1String("params")).toMap().value(QLatin1String("as_dm"));
    return code.isString() ? checkLoginCode(code.toString()) : QString();
}

}  // namespace

wire::Reply handleRequest(Tfrmqrnrdm& rdm, const QCborMap& request) {
    qint64 id = 0;
    QString op, err;
    if (!wire::parseEnvelope(request, &id, &op, &err)) return wire::makeError(id, err);
    Session& s = rdm.session();
    const auto fields = [id](const QCborMap& f) { return wire::makeResponse(id, f); };

    if (op == wire::op::kHello)
        return serve<wire::HelloRequest>(
            id, request, wire::parseHello, [&](const wire::HelloRequest&, wire::Reply* out) {
                // Before login the database is not open yet: the engine is the alias's.
                db::AliasConfig cfg;
                const QString engine = s.db() ? db::engineName(s.db()->engine())
                                       : readAlias(s.apppath(), &cfg) != AliasState::None ? db::engineName(cfg.engine)
                                                                                          : QString();
                const QString dialect = s.dbtype.isEmpty() && !engine.isEmpty() ? QStringLiteral("MDB") : s.dbtype;
                *out = fields(wire::encodeHelloResult({QStringLiteral("qrnsmain"), classId(), dialect, engine}));
                return QString();
            });
    if (op == wire::op::kOpen)
        return serve<wire::OpenRequest>(
            id, request, wire::parseOpen, [&](const wire::OpenRequest& r, wire::Reply* out) {
                WireRows rows;
                OpenResult result;
                QString e = rdm.open(r.provider, r.sql, r.hasSql, r.params, r.packet, rows, &result);
                *out = wire::Reply::encoded(
                    wire::encodeOpenResponse(id, result.columns, rows.rows, result.more, result.cursor));
                return e;
            });
    if (op == wire::op::kFetch)
        return serve<wire::FetchRequest>(
            id, request, wire::parseFetch, [&](const wire::FetchRequest& r, wire::Reply* out) {
                WireRows rows;
                bool more = false;
                QString e = rdm.fetch(r.cursor, r.packet, rows, &more);
                *out = wire::Reply::encoded(wire::encodeFetchResponse(id, rows.rows, more));
                return e;
            });
    if (op == wire::op::kClose)
        return serve<wire::CloseRequest>(
            id, request, wire::parseClose,
            [&](const wire::CloseRequest& r, wire::Reply*) { return rdm.close(r.cursor); });
    if (op == wire::op::kApply)
        return serve<wire::ApplyRequest>(
            id, request, wire::parseApply, [&](const wire::ApplyRequest& r, wire::Reply* out) {
                ApplyResult result;
                QString e = rdm.apply(r.provider, r.sql, r.maxerrors, r.changes, &result);
                *out = fields(wire::encodeApplyResult(result));
                return e;
            });
    if (op == wire::op::kCall)
        return serve<wire::CallRequest>(id, request, wire::parseCall,
                                        [&](const wire::CallRequest& r, wire::Reply* out) {
                                            QString result;
                                            QString e = rdm.call(r.method, r.args, &result);
                                            *out = fields(wire::encodeCallResult(result));
                                            return e;
                                        });
    if (op == wire::op::kNextval)
        return serve<wire::NextvalRequest>(id, request, wire::parseNextval,
                                           [&](const wire::NextvalRequest& r, wire::Reply* out) {
                                               qint64 v = 0;
                                               QString e = rdm.nextval(r.name, &v);
                                               *out = fields(wire::encodeNextvalResult(v));
                                               return e;
                                           });
    if (op == wire::op::kPassword)
        return serve<wire::PasswordRequest>(id, request, wire::parsePassword,
                                            [&](const wire::PasswordRequest& r, wire::Reply* out) {
                                                QString result;
                                                QString e = rdm.password(r, &result);
                                                *out = fields(wire::encodeCallResult(result));
                                                return e;
                                            });
    return wire::makeError(id, QStringLiteral("unknown op \"%1\"").arg(op));
}

int serveConnection(Session& s, int fd) {
    // This process serves one client, request after request. Memory freed after a large answer stays
    // with the process for the next one: handing it back to the system and faulting it in again
    // costs more than building the answer (64 MiB is the largest frame).
    mallopt(M_MMAP_THRESHOLD, int(wire::kMaxFrameSize));
    mallopt(M_TRIM_THRESHOLD, int(4 * wire::kMaxFrameSize));
    findLoginPipe();
    preparePasswordChecks();
    if (s.peer.isEmpty()) s.peer = peerAddress(fd);
    const Limits limits = connectionLimits(s);
    limitDataBeforeLogin(limits.memoryMiB);
    setKeepalive(fd, limits.keepaliveSeconds);
    const QDeadlineTimer loginBy(std::chrono::seconds(limits.idleSeconds));

    // TLS or plain, by the client's first byte: a TLS handshake begins with 0x16, a frame's length
    // with 0x00..0x04.
    unsigned char first = 0;
    if (firstByte(fd, loginBy, &first) == 0) {
        if (loginBy.hasExpired()) {
            s.log().write(
                QStringLiteral("连接未在 %1 秒内登录, 已断开: 地址 %2").arg(limits.idleSeconds).arg(s.peer));
            refusePlain(fd, kLoginTimedOut);
        }
        return 0;
    }
    const bool tls = first == 0x16;
    if (!tls && !limits.plainAllowed) {
        s.log().write(QStringLiteral("拒绝未加密的连接: 地址 %1").arg(s.peer));
        refusePlain(fd, kTlsRequired);
        return 0;
    }
    wire::TlsIdentity identity;
    QString err;
    if (tls && !wire::loadIdentity(s.apppath(), &identity, &err)) {
        s.log().write(err);
        return 1;
    }

    Tfrmqrnrdm rdm(s);
    wire::Connection* self = nullptr;
    const auto handler = [&](const QCborMap& req) -> wire::Reply {
        qint64 id = 0;
        QString op, e;
        if (!wire::parseEnvelope(req, &id, &op, &e)) return wire::makeError(id, e);
        if (QString refused = loginCodeRefusal(req); !refused.isEmpty()) return wire::makeError(id, refused);
        // The database is opened for the first valid request that needs it (the greeting does not),
        // and tried again while it fails.
        if (!s.db() && op != wire::op::kHello) {
            if (QString dbErr = connectdb(s); !dbErr.isEmpty()) s.log().write(dbErr);
        }
        const bool before = s.loggedIn();
        wire::Reply r = handleRequest(rdm, req);
        if (!before && s.loggedIn()) {
            self->setMaxFrameSize(wire::kMaxFrameSize);
            afterLogin();
        } else if (!s.loggedIn()) {
            // A connection without a login holds no database connection between its attempts.
            s.closeDatabases();
        }
        return r;
    };
    auto conn = wire::Connection::fromDescriptor(fd, handler, &err, tls ? &identity : nullptr);
    if (!conn) {
        s.log().write(QStringLiteral("连接不可用: ") + err);
        return 1;
    }
    self = conn.get();
    // Until a login has succeeded a connection may send small frames only, and only for a while.
    conn->setMaxFrameSize(limits.frameBytes);
    conn->setFrameTimeout(limits.frameSeconds * 1000);
    QTimer idle;
    idle.setSingleShot(true);
    QObject::connect(&idle, &QTimer::timeout, conn.get(), [&] {
        if (s.loggedIn()) return;
        s.log().write(
            QStringLiteral("连接未在 %1 秒内登录, 已断开: 地址 %2").arg(limits.idleSeconds).arg(s.peer));
        self->refuse(kLoginTimedOut);
    });
    idle.start(std::chrono::milliseconds(qMax<qint64>(loginBy.remainingTime(), 1)));
    QObject::connect(conn.get(), &wire::Connection::closed, [] { QCoreApplication::quit(); });
    return QCoreApplication::exec();
}

}  // namespace qrn::server
