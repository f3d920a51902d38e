#include "wirehandler.h"

#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <QCoreApplication>
#include <QTimer>

#include "connection.h"
#include "frame.h"
#include "iclass_qrn.h"
#include "messages.h"
#include "requests.h"
#include "results.h"

namespace qrn::server {

namespace {

QString classId() { return QString::fromLatin1(kClassId.data(), qsizetype(kClassId.size())); }

// Settings of the limits before login.
const QString kIdleSetting = QStringLiteral("登录超时秒数");
const QString kFrameSetting = QStringLiteral("登录前帧上限");
const QString kLoginTimedOut = QStringLiteral("连接未在规定时间内登录,已断开。");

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

struct LoginLimits {
    int idleSeconds = 30;
    qint64 frameBytes = 64 * 1024;
};

// The settings of PC.INI, with their defaults written back on first read.
LoginLimits loginLimits(const Session& s) {
    LoginLimits l;
    bool ok = false;
    const int idle = s.setting(kIdleSetting, QString::number(l.idleSeconds)).trimmed().toInt(&ok);
    if (ok && idle > 0) l.idleSeconds = idle;
    const qint64 frame = s.setting(kFrameSetting, QString::number(l.frameBytes)).trimmed().toLongLong(&ok);
    if (ok && frame > 0) l.frameBytes = qMin(frame, wire::kMaxFrameSize);
    return l;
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
                const QString engine = s.db() ? db::engineName(s.db()->engine()) : QString();
                *out = fields(wire::encodeHelloResult({QStringLiteral("qrnsmain"), classId(), s.dbtype, engine}));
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
    Tfrmqrnrdm rdm(s);
    if (s.peer.isEmpty()) s.peer = peerAddress(fd);
    const LoginLimits limits = loginLimits(s);
    QString err;
    wire::Connection* self = nullptr;
    auto conn = wire::Connection::fromDescriptor(
        fd,
        [&rdm, &s, &self](const QCborMap& req) {
            const bool before = s.loggedIn();
            wire::Reply r = handleRequest(rdm, req);
            if (!before && s.loggedIn() && self) self->setMaxFrameSize(wire::kMaxFrameSize);
            return r;
        },
        &err);
    if (!conn) {
        s.log().write(QStringLiteral("连接不可用: ") + err);
        return 1;
    }
    self = conn.get();
    // Until a login has succeeded a connection may send small frames only, and only for a while.
    conn->setMaxFrameSize(limits.frameBytes);
    QTimer idle;
    idle.setSingleShot(true);
    QObject::connect(&idle, &QTimer::timeout, conn.get(), [&] {
        if (s.loggedIn()) return;
        s.log().write(
            QStringLiteral("连接未在 %1 秒内登录, 已断开: 地址 %2").arg(limits.idleSeconds).arg(s.peer));
        self->refuse(kLoginTimedOut);
    });
    idle.start(std::chrono::seconds(limits.idleSeconds));
    QObject::connect(conn.get(), &wire::Connection::closed, [] { QCoreApplication::quit(); });
    return QCoreApplication::exec();
}

}  // namespace qrn::server
