#include "wirehandler.h"

#include <malloc.h>

#include <QCoreApplication>

#include "connection.h"
#include "frame.h"
#include "iclass_qrn.h"
#include "messages.h"
#include "requests.h"
#include "results.h"

namespace qrn::server {

namespace {

QString classId() { return QString::fromLatin1(kClassId.data(), qsizetype(kClassId.size())); }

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
    return wire::makeError(id, QStringLiteral("unknown op \"%1\"").arg(op));
}

int serveConnection(Session& s, int fd) {
    // This process serves one client, request after request. Memory freed after a large answer stays
    // with the process for the next one: handing it back to the system and faulting it in again
    // costs more than building the answer (64 MiB is the largest frame).
    mallopt(M_MMAP_THRESHOLD, int(wire::kMaxFrameSize));
    mallopt(M_TRIM_THRESHOLD, int(4 * wire::kMaxFrameSize));
    Tfrmqrnrdm rdm(s);
    QString err;
    auto conn = wire::Connection::fromDescriptor(
        fd, [&rdm](const QCborMap& req) { return handleRequest(rdm, req); }, &err);
    if (!conn) {
        s.log().write(QStringLiteral("连接不可用: ") + err);
        return 1;
    }
    QObject::connect(conn.get(), &wire::Connection::closed, [] { QCoreApplication::quit(); });
    return QCoreApplication::exec();
}

}  // namespace qrn::server
