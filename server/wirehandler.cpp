#include "wirehandler.h"

#include <QCoreApplication>

#include "connection.h"
#include "iclass_qrn.h"
#include "messages.h"
#include "requests.h"
#include "results.h"

namespace qrn::server {

namespace {

QString classId() { return QString::fromLatin1(kClassId.data(), qsizetype(kClassId.size())); }

// Parses the request into R with parse, then answers run(R); a parse failure or a text from run
// becomes an error response.
template <typename R, typename Parse, typename Run>
QCborMap serve(qint64 id, const QCborMap& m, Parse parse, Run run) {
    R r;
    QString err;
    if (!parse(m, &r, &err)) return wire::makeError(id, err);
    QCborMap fields;
    err = run(r, &fields);
    return err.isEmpty() ? wire::makeResponse(id, fields) : wire::makeError(id, err);
}

}  // namespace

QCborMap handleRequest(Tfrmqrnrdm& rdm, const QCborMap& request) {
    qint64 id = 0;
    QString op, err;
    if (!wire::parseEnvelope(request, &id, &op, &err)) return wire::makeError(id, err);
    Session& s = rdm.session();

    if (op == wire::op::kHello)
        return serve<wire::HelloRequest>(id, request, wire::parseHello, [&](const wire::HelloRequest&, QCborMap* f) {
            const QString engine = s.db() ? db::engineName(s.db()->engine()) : QString();
            *f = wire::encodeHelloResult({QStringLiteral("qrnsmain"), classId(), s.dbtype, engine});
            return QString();
        });
    if (op == wire::op::kOpen)
        return serve<wire::OpenRequest>(id, request, wire::parseOpen, [&](const wire::OpenRequest& r, QCborMap* f) {
            OpenResult out;
            QString e = rdm.open(r.provider, r.sql, r.hasSql, r.params, r.packet, &out);
            if (e.isEmpty()) *f = wire::encodeOpenResult(out);
            return e;
        });
    if (op == wire::op::kFetch)
        return serve<wire::FetchRequest>(id, request, wire::parseFetch, [&](const wire::FetchRequest& r, QCborMap* f) {
            wire::FetchResult out;
            QString e = rdm.fetch(r.cursor, r.packet, &out.rows, &out.more);
            if (e.isEmpty()) *f = wire::encodeFetchResult(out);
            return e;
        });
    if (op == wire::op::kClose)
        return serve<wire::CloseRequest>(id, request, wire::parseClose,
                                         [&](const wire::CloseRequest& r, QCborMap*) { return rdm.close(r.cursor); });
    if (op == wire::op::kApply)
        return serve<wire::ApplyRequest>(id, request, wire::parseApply, [&](const wire::ApplyRequest& r, QCborMap* f) {
            ApplyResult out;
            QString e = rdm.apply(r.provider, r.sql, r.maxerrors, r.changes, &out);
            if (e.isEmpty()) *f = wire::encodeApplyResult(out);
            return e;
        });
    if (op == wire::op::kCall)
        return serve<wire::CallRequest>(id, request, wire::parseCall, [&](const wire::CallRequest& r, QCborMap* f) {
            QString result;
            QString e = rdm.call(r.method, r.args, &result);
            if (e.isEmpty()) *f = wire::encodeCallResult(result);
            return e;
        });
    if (op == wire::op::kNextval)
        return serve<wire::NextvalRequest>(id, request, wire::parseNextval,
                                           [&](const wire::NextvalRequest& r, QCborMap* f) {
                                               qint64 v = 0;
                                               QString e = rdm.nextval(r.name, &v);
                                               if (e.isEmpty()) *f = wire::encodeNextvalResult(v);
                                               return e;
                                           });
    return wire::makeError(id, QStringLiteral("unknown op \"%1\"").arg(op));
}

int serveConnection(Session& s, int fd) {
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
