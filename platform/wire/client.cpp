#include "client.h"

#include <QDeadlineTimer>
#include <QTcpSocket>

namespace qrn::wire {

Client::Client() = default;
Client::~Client() = default;

bool Client::connectToHost(const QString& host, quint16 port, int timeoutMs) {
    disconnectFromHost();
    failure_ = Failure::None;
    error_.clear();
    socket_ = std::make_unique<QTcpSocket>();
    socket_->connectToHost(host, port);
    if (!socket_->waitForConnected(timeoutMs)) {
        const QString why = socket_->error() == QAbstractSocket::SocketTimeoutError
                                ? QStringLiteral("no answer within %1 ms").arg(timeoutMs)
                                : socket_->errorString();
        lost(QStringLiteral("cannot connect to %1:%2: %3").arg(host).arg(port).arg(why));
        return false;
    }
    return true;
}

void Client::disconnectFromHost() {
    if (socket_) {
        socket_->abort();
        socket_.reset();
    }
    reader_ = FrameReader();
}

bool Client::isConnected() const { return socket_ && socket_->state() == QAbstractSocket::ConnectedState; }

QCborMap Client::fail(Failure f, const QString& text) {
    failure_ = f;
    error_ = text;
    return {};
}

QCborMap Client::lost(const QString& text) {
    disconnectFromHost();
    return fail(Failure::Connection, text);
}

QCborMap Client::request(QCborMap request) {
    failure_ = Failure::None;
    error_.clear();
    if (!isConnected()) return lost(QStringLiteral("not connected to the server"));
    const qint64 id = nextId_++;
    request.insert(QLatin1String("id"), id);
    const QByteArray frame = encodeFrame(request);
    if (frame.size() - kFrameHeaderSize > kMaxFrameSize)
        return fail(Failure::Refused, QStringLiteral("request too large (more than 64 MiB)"));
    if (socket_->write(frame) != frame.size())
        return lost(QStringLiteral("cannot send: ") + socket_->errorString());
    QCborMap response;
    if (!waitForFrame(&response) || !checkResponse(response, id)) return {};
    if (!response.value(QLatin1String("ok")).toBool()) {
        failure_ = Failure::Refused;
        error_ = response.value(QLatin1String("error")).toString();
    }
    return response;
}

bool Client::waitForFrame(QCborMap* frame) {
    const QDeadlineTimer deadline(timeoutMs_);
    for (;;) {
        if (reader_.next(frame)) return true;
        if (reader_.hasError()) {
            lost(QStringLiteral("broken answer from the server: ") + reader_.error());
            return false;
        }
        if (socket_->bytesAvailable() > 0) {
            reader_.feed(socket_->readAll());
            continue;
        }
        if (socket_->state() != QAbstractSocket::ConnectedState) {
            lost(QStringLiteral("the connection to the server was lost"));
            return false;
        }
        if (!socket_->waitForReadyRead(int(deadline.remainingTime())) && socket_->bytesAvailable() == 0) {
            if (socket_->error() == QAbstractSocket::SocketTimeoutError || deadline.hasExpired()) {
                lost(QStringLiteral("no answer from the server within %1 ms").arg(timeoutMs_));
            } else {
                lost(QStringLiteral("the connection to the server was lost: ") + socket_->errorString());
            }
            return false;
        }
    }
}

bool Client::checkResponse(const QCborMap& response, qint64 id) {
    const QCborValue ok = response.value(QLatin1String("ok"));
    const QCborValue rid = response.value(QLatin1String("id"));
    const QCborValue text = response.value(QLatin1String("error"));
    if (!ok.isBool() || !rid.isInteger() || (!ok.toBool() && !text.isString())) {
        lost(QStringLiteral("broken answer from the server: no \"id\", \"ok\" or \"error\""));
        return false;
    }
    if (rid.toInteger() == id) return true;
    // The server answers a frame it cannot read with id 0 and closes the connection.
    if (rid.toInteger() == 0 && !ok.toBool()) {
        lost(text.toString());
    } else {
        lost(QStringLiteral("answer to request %1 while waiting for %2").arg(rid.toInteger()).arg(id));
    }
    return false;
}

template <typename Parse>
bool Client::run(const QCborMap& r, Parse parse) {
    const QCborMap response = request(r);
    if (failure_ != Failure::None) return false;
    QString e;
    if (parse(response, &e)) return true;
    lost(QStringLiteral("broken answer from the server: ") + e);
    return false;
}

bool Client::hello(const QString& client, HelloResult* out) {
    return run(buildHello({client}),
               [&](const QCborMap& m, QString* e) { return parseHelloResult(m, out, e); });
}

bool Client::open(const OpenRequest& r, OpenResult* out) {
    return run(buildOpen(r), [&](const QCborMap& m, QString* e) { return parseOpenResult(m, out, e); });
}

bool Client::fetch(qint64 cursor, int packet, FetchResult* out) {
    return run(buildFetch({cursor, packet}),
               [&](const QCborMap& m, QString* e) { return parseFetchResult(m, out, e); });
}

bool Client::close(qint64 cursor) {
    return run(buildClose({cursor}), [](const QCborMap&, QString*) { return true; });
}

bool Client::apply(const ApplyRequest& r, ApplyResult* out) {
    return run(buildApply(r), [&](const QCborMap& m, QString* e) { return parseApplyResult(m, out, e); });
}

bool Client::call(const QString& method, const QStringList& args, QString* result) {
    return run(buildCall({method, args}),
               [&](const QCborMap& m, QString* e) { return parseCallResult(m, result, e); });
}

bool Client::nextval(const QString& name, qint64* value) {
    return run(buildNextval({name}),
               [&](const QCborMap& m, QString* e) { return parseNextvalResult(m, value, e); });
}

bool Client::login(const QString& code, const QString& password, OpenResult* staff) {
    OpenRequest r;
    r.provider = QStringLiteral("PQrnLogin");
    r.params.insert(QStringLiteral("as_dm"), code);
    r.params.insert(QStringLiteral("as_mm"), password.trimmed());
    return open(r, staff);
}

}  // namespace qrn::wire
