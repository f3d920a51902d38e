#pragma once
// A blocking client of the wire protocol over one TCP connection, TLS by default. Each request
// waits for its own response (fetchRest keeps one request ahead of the answer it reads); no event
// loop is needed.
#include <QCborMap>
#include <QDeadlineTimer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>

#include "frame.h"
#include "requests.h"
#include "results.h"
#include "tcpstream.h"
#include "tlsstream.h"

namespace qrn::wire {

class Client {
  public:
    // What went wrong with the last call.
    enum class Failure {
        None,
        Connection,  // not connected, connection lost, no answer in time, or an answer that breaks the
                     // protocol; the connection is closed now
        Refused,     // the server answered ok false (or the request was too large to send)
    };

    Client();
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // How the next connection is made: TLS (the default), where accept decides on the server's
    // certificate (without it every certificate is refused), or plain TCP, which the server takes
    // only when its settings allow it.
    struct Transport {
        bool plain = false;
        TlsStream::Accept accept;
    };
    void setTransport(Transport t) { transport_ = std::move(t); }
    const Transport& transport() const { return transport_; }

    bool connectToHost(const QString& host, quint16 port, int timeoutMs = 10000);
    void disconnectFromHost();
    bool isConnected() const;

    // How long a request waits for its response; -1 waits forever.
    void setTimeout(int ms) { timeoutMs_ = ms; }
    int timeout() const { return timeoutMs_; }

    // Sends the request with the next "id" and returns the response (ok true or false). An empty map
    // when the connection failed. A response with ok false sets Failure::Refused and error().
    QCborMap request(QCborMap request);

    Failure failure() const { return failure_; }
    const QString& error() const { return error_; }

    // The operations; false with failure() and error() set.
    bool hello(const QString& client, HelloResult* out);
    bool open(const OpenRequest& r, OpenResult* out);
    bool fetch(qint64 cursor, int packet, FetchResult* out);
    // Reads the rest of cursor's rows page after page, handing each page to page() in order. The
    // request of the next page goes out as soon as an answer is in, before its rows are decoded, so
    // that the server reads the next page meanwhile (requests on one connection are answered in
    // order). False with failure() and error() set; the pages handed over before stay handed over.
    bool fetchRest(qint64 cursor, int packet, const std::function<void(FetchPage&&)>& page);
    bool close(qint64 cursor);
    bool apply(const ApplyRequest& r, ApplyResult* out);
    bool call(const QString& method, const QStringList& args, QString* result);
    bool nextval(const QString& name, qint64* value);
    // A staff password routine of the server; *result is its result text ("Y", "N" or a message).
    bool password(const PasswordRequest& r, QString* result);
    // "open" of PQrnLogin with the staff code and the password (trimmed here). True when the server
    // answered; the login succeeded when staff->rows holds the staff row.
    bool login(const QString& code, const QString& password, OpenResult* staff);

  private:
    // Reads a frame body into the response map (for rows: every field but the rows).
    using Decode = std::function<bool(QByteArrayView body, QCborMap* response, QString* error)>;
    static bool decodeMap(QByteArrayView body, QCborMap* response, QString* error);

    QCborMap fail(Failure f, const QString& text);
    QCborMap lost(const QString& text);
    // Sends request with the next "id" and reads its response with decode. False when no valid
    // response came (failure() Connection or Refused); true otherwise, with Refused for ok false.
    bool exchange(QCborMap request, const Decode& decode, QCborMap* response);
    // The two halves of exchange: send gives the request the next "id" (*id); receive reads the
    // response to id (its frame body into *body when asked).
    bool send(QCborMap request, qint64* id, const QDeadlineTimer& deadline);
    bool receive(qint64 id, const Decode& decode, QCborMap* response, const QDeadlineTimer& deadline,
                 QByteArray* body = nullptr);
    bool waitForBody(QByteArray* body, const QDeadlineTimer& deadline);
    bool checkResponse(const QCborMap& response, qint64 id);
    // Applies parse to the ok-true response of request; a parse failure breaks the protocol.
    template <typename Parse>
    bool run(const QCborMap& request, Parse parse);
    // The same for "open" and "fetch", whose rows are read straight into QVariant values.
    template <typename Parse>
    bool runRows(const QCborMap& request, Parse parse);

    Transport transport_;
    std::unique_ptr<Stream> socket_;
    FrameReader reader_;
    qint64 nextId_ = 1;
    int timeoutMs_ = 120000;
    Failure failure_ = Failure::None;
    QString error_;
};

}  // namespace qrn::wire
