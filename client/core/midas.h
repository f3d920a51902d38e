#pragma once
// The client's one connection to the application server over the wire protocol: the socket
// server on TCP port 211 (or QRN_PORT), the server class {28802588-...} "qrnsmain.class_qrn".
// The connection is TLS, with the server's certificate pinned at the first connection
// (serverpins.h); plain TCP when the desk's setting "不加密连接" is "1".
// Any operation while the connection is closed connects it on the way; a connection lost
// behind the client's back fails the next operation as a network failure first. The server keeps the login
// per connection, so after a successful login the connection logs in again by itself whenever it
// has to connect anew.
#include <QString>
#include <memory>

#include "appserver.h"
#include "client.h"

namespace qrn::client {

inline constexpr quint16 kDefaultPort = 211;
inline const QString kLocalAddress = QStringLiteral("127.0.0.1");

// The port of the socket server: QRN_PORT when set to a valid port, else 211.
quint16 socketServerPort();

class Midas : public AppServer {
  public:
    Midas();
    ~Midas() override;

    // Either a host name (with the numeric address empty) or a numeric address.
    void setHost(const QString& host) { host_ = host; }
    void setAddress(const QString& address) { address_ = address; }
    const QString& host() const { return host_; }
    const QString& address() const { return address_; }
    void setPort(quint16 port) { port_ = port; }
    quint16 port() const { return port_; }

    // Connects and checks that the server is the class of this system. False with error().
    bool connect(int timeoutMs = 10000);
    void disconnect();
    bool connected() const;
    // The last connect() failed because the server's certificate was not trusted (changed, or the
    // operator said no): trying again does not help.
    bool certificateRefused() const { return certificateRefused_; }
    // The database engine behind the server as its greeting named it ("SQLite", "PostgreSQL").
    const QString& engine() const { return engine_; }
    // A second connection to the same server, not yet connected, that logs in as this one has
    // (for work behind the desk on a thread of its own; one Midas serves one thread at a time).
    std::unique_ptr<Midas> sibling() const;
    // Forgets the login that a reconnection replays (the operator logged out).
    void forgetLogin();
    void loginPasswordChanged(const QString& password) override;

    bool open(const wire::OpenRequest& r, wire::OpenResult* out) override;
    bool fetch(qint64 cursor, int packet, wire::FetchResult* out) override;
    bool fetchRest(qint64 cursor, int packet, const std::function<void(FetchedPage&&)>& page) override;
    bool close(qint64 cursor) override;
    bool apply(const wire::ApplyRequest& r, wire::ApplyResult* out) override;
    bool call(const QString& method, const QStringList& args, QString* result) override;
    bool nextval(const QString& name, qint64* value) override;
    bool password(const wire::PasswordRequest& r, QString* result) override;
    RemoteFailure failure() const override { return failure_; }
    QString error() const override { return error_; }

  private:
    bool ensureConnected();
    bool fail(RemoteFailure f, const QString& text);
    bool takeResult(bool ok);
    // True, with the failure set, when the connection of the open cursors is gone.
    bool cursorLost();

    std::unique_ptr<wire::Client> wire_;
    QString host_;
    QString address_;
    QString engine_;
    quint16 port_;
    RemoteFailure failure_ = RemoteFailure::None;
    QString error_;
    QVariantMap login_;  // the parameters of the last successful login
    bool up_ = false;    // connected by connect() and not closed by disconnect() since
    bool certificateRefused_ = false;
};

}  // namespace qrn::client
