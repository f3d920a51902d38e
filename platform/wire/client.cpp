/*
 * Each operation builds a request map, sends it as one frame and blocks until an answer has been
 * read, matched to the request by id and parsed into the caller's result. run and runRows do this
 * through exchange, which is send followed by receive; fetchRest calls the two halves itself so
 * that they can overlap. failure_ and error_ are cleared when an operation starts and describe the
 * latest one. Whatever leaves the byte stream in doubt goes through lost, which drops the socket,
 * so connectToHost must succeed again before the next request.
 */
#include "client.h"

#include <QDeadlineTimer>

namespace qrn::wire {

Client::Client() = default;
Client::~Client() = default;

bool Client::connectToHost(const QString& host, quint16 port, int timeoutMs) {
    // Dropping the old socket and its buffered bytes first keeps the new connection's first answer
    // from being parsed behind leftovers of the previous one.
    disconnectFromHost();
    failure_ = Failure::None;
    error_.clear();
    QString why;
    if (transport_.plain)
        socket_ = std::make_unique<TcpStream>();
    else
        socket_ = std::make_unique<TlsStream>(transport_.accept);
    if (!socket_->connect(host, port, timeoutMs, &why)) {
        lost(QStringLiteral("cannot connect to %1:%2: %3").arg(host).arg(port).arg(why));
        return false;
    }
    return true;
}

// Replacing the reader discards a half-received frame along with any framing error. nextId_ runs
// on, so ids do not restart with a new connection, and failure_ is left for the caller to set.
void Client::disconnectFromHost() {
    socket_.reset();
    reader_ = FrameReader();
}

bool Client::isConnected() const { return socket_ && socket_->isOpen() && !socket_->peerClosed(); }

// Records the failure but leaves the connection as it is. The empty map suits callers that return
// a response; those returning bool ignore it.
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
    QCborMap response;
    if (!exchange(std::move(request), decodeMap, &response)) return {};
    return response;
}

bool Client::decodeMap(QByteArrayView body, QCborMap* response, QString* error) {
    return decodeFrameBody(body, response, error);
}

// One deadline spans both halves: with a time-out of 120000 ms, a send that takes 20 s leaves 100
// s for the answer. True also covers an answer with ok false, so callers must look at failure_ as
// well.
bool Client::exchange(QCborMap request, const Decode& decode, QCborMap* response) {
    failure_ = Failure::None;
    error_.clear();
    qint64 id = 0;
    const QDeadlineTimer deadline(timeoutMs_);
    return send(std::move(request), &id, deadline) && receive(id, decode, response, deadline);
}

bool Client::send(QCborMap request, qint64* id, const QDeadlineTimer& deadline) {
    if (!socket_ || !socket_->isOpen()) {
        lost(QStringLiteral("not connected to the server"));
        return false;
    }
    *id = nextId_++;
    // insert replaces an "id" the caller may have put into the map, so the number receive waits
    // for is the one that was sent.
    request.insert(QLatin1String("id"), *id);
    const QByteArray frame = encodeFrame(request);
    // The limit applies to the body alone, so a body of exactly kMaxFrameSize still passes.
    // Nothing has been written at this point, which is why fail is enough and the connection stays
    // usable.
    if (frame.size() - kFrameHeaderSize > kMaxFrameSize) {
        fail(Failure::Refused, QStringLiteral("request too large (more than 64 MiB)"));
        return false;
    }
    QString why;
    if (!socket_->send(frame, deadline, &why)) {
        lost(QStringLiteral("the connection to the server was lost (cannot send: %1)").arg(why));
        return false;
    }
    return true;
}

bool Client::receive(qint64 id, const Decode& decode, QCborMap* response, const QDeadlineTimer& deadline,
                     QByteArray* keep) {
    QByteArray body;
    if (!waitForBody(&body, deadline)) return false;
    QString why;
    // The body is decoded before its id is known, because the id is itself one of the decoded
    // fields. A body that cannot be decoded cannot be matched to a request, hence lost.
    if (!decode(body, response, &why)) {
        lost(QStringLiteral("broken answer from the server: ") + why);
        return false;
    }
    if (!checkResponse(*response, id)) return false;
    if (!response->value(QLatin1String("ok")).toBool()) {
        failure_ = Failure::Refused;
        error_ = response->value(QLatin1String("error")).toString();
    }
    // Moved last, since decode reads through a view of body; *keep stays untouched when false is
    // returned.
    if (keep) *keep = std::move(body);
    return true;
}

bool Client::waitForBody(QByteArray* body, const QDeadlineTimer& deadline) {
    for (;;) {
        // Buffered bytes come before the socket: one read may have brought in more than one frame,
        // and waiting for new data then could block although the answer is already here.
        if (reader_.nextBody(body)) return true;
        if (reader_.hasError()) {
            lost(QStringLiteral("broken answer from the server: ") + reader_.error());
            return false;
        }
        QByteArray bytes;
        QString why;
        // The deadline is a fixed point in time, so an answer arriving in small pieces does not
        // extend the wait.
        switch (socket_->receive(&bytes, deadline, &why)) {
            case Stream::Received::Data:
                reader_.feed(bytes);
                continue;
            case Stream::Received::Closed:
                lost(QStringLiteral("the connection to the server was lost"));
                return false;
            case Stream::Received::Timeout:
                lost(QStringLiteral("no answer from the server within %1 ms").arg(timeoutMs_));
                return false;
            case Stream::Received::Failed:
                lost(QStringLiteral("the connection to the server was lost: ") + why);
                return false;
        }
    }
}

bool Client::checkResponse(const QCborMap& response, qint64 id) {
    const QCborValue ok = response.value(QLatin1String("ok"));
    const QCborValue rid = response.value(QLatin1String("id"));
    const QCborValue text = response.value(QLatin1String("error"));
    // "error" is required only when ok is false; an ok-true answer may omit it.
    if (!ok.isBool() || !rid.isInteger() || (!ok.toBool() && !text.isString())) {
        lost(QStringLiteral("broken answer from the server: no \"id\", \"ok\" or \"error\""));
        return false;
    }
    if (rid.toInteger() == id) return true;
    // The server answers a frame it cannot read with id 0 and closes the connection.
    if (rid.toInteger() == 0 && !ok.toBool()) {
        lost(text.toString());
    } else {
        // With answers expected in request order, a different id means the two sides are out of
        // step, and later answers could not be paired either.
        lost(QStringLiteral("answer to request %1 while waiting for %2").arg(rid.toInteger()).arg(id));
    }
    return false;
}

template <typename Parse>
bool Client::run(const QCborMap& r, Parse parse) {
    const QCborMap response = request(r);
    // Tests failure_ and not the map, because a refused request returns a filled map too. From
    // here on ok is true, and parse only has to deal with the operation's own fields.
    if (failure_ != Failure::None) return false;
    QString e;
    if (parse(response, &e)) return true;
    lost(QStringLiteral("broken answer from the server: ") + e);
    return false;
}

template <typename Parse>
bool Client::runRows(const QCborMap& r, Parse parse) {
    RowsResponse rows;
    QCborMap fields;
    // The rows bypass the response map: decode stores them in the local rows and copies only the
    // other fields out, which is all that checkResponse and the ok test need. parse then receives
    // rows with both parts.
    const Decode decode = [&rows](QByteArrayView body, QCborMap* m, QString* e) {
        if (!decodeRowsResponse(body, &rows, e)) return false;
        *m = rows.fields;
        return true;
    };
    if (!exchange(r, decode, &fields) || failure_ != Failure::None) return false;
    QString e;
    if (parse(&rows, &e)) return true;
    lost(QStringLiteral("broken answer from the server: ") + e);
    return false;
}

bool Client::hello(const QString& client, HelloResult* out) {
    return run(buildHello({client}),
               [&](const QCborMap& m, QString* e) { return parseHelloResult(m, out, e); });
}

bool Client::open(const OpenRequest& r, OpenResult* out) {
    return runRows(buildOpen(r), [&](RowsResponse* m, QString* e) { return parseOpenResult(m, out, e); });
}

bool Client::fetch(qint64 cursor, int packet, FetchResult* out) {
    return runRows(buildFetch({cursor, packet}),
                   [&](RowsResponse* m, QString* e) { return parseFetchResult(m, out, e); });
}

// With three pages and a first id of 5, answer 5 says more, so request 6 goes out before page 5 is
// handed over, and likewise 7 before page 6. Answer 7 says no more, so its page is the last and no
// request is left unanswered.
bool Client::fetchRest(qint64 cursor, int packet, const std::function<void(FetchPage&&)>& page) {
    failure_ = Failure::None;
    error_.clear();
    qint64 id = 0;
    // Each page waits as long as a request of its own.
    QDeadlineTimer deadline(timeoutMs_);
    if (!send(buildFetch({cursor, packet}), &id, deadline)) return false;
    for (;;) {
        // The answer's fields without its rows say whether to ask for the next page; the rows are
        // decoded by whoever takes the page.
        FetchPage p;
        QCborMap fields;
        if (!receive(id, decodeRowsResponseHead, &fields, deadline, &p.body) || failure_ != Failure::None)
            return false;
        const QCborValue more = fields.value(QLatin1String("more"));
        // A missing "more" would be neither true nor false and the loop would wait for an answer
        // nobody requested, so it is rejected here.
        if (!more.isBool()) {
            lost(QStringLiteral("broken answer from the server: missing field \"more\""));
            return false;
        }
        deadline = QDeadlineTimer(timeoutMs_);
        if (more.isTrue() && !send(buildFetch({cursor, packet}), &id, deadline)) return false;
        // The next answer may already be on its way, so page must not issue requests on this
        // client: they would read that answer, find the wrong id and close the connection.
        page(std::move(p));
        if (more.isFalse()) return true;
    }
}

bool Client::close(qint64 cursor) {
    // Nothing but ok matters in the answer, so the parser accepts whatever else it holds.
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

bool Client::password(const PasswordRequest& r, QString* result) {
    // The answer has the same form as that of call, so the same parser reads it.
    return run(buildPassword(r),
               [&](const QCborMap& m, QString* e) { return parseCallResult(m, result, e); });
}

bool Client::login(const QString& code, const QString& password, OpenResult* staff) {
    OpenRequest r;
    r.provider = QStringLiteral("PQrnLogin");
    r.params.insert(QStringLiteral("as_dm"), code);
    r.params.insert(QStringLiteral("as_mm"), password.trimmed());
    return open(r, staff);
}

}  // namespace qrn::wire
