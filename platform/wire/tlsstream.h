#pragma once
// TLS over a TCP connection to the server, blocking (QSslSocket's waitFor... calls, no event loop).
// The server's certificate is not checked against authorities: accept() decides on it once the
// handshake is done and before a byte of the protocol is sent (the desk pins it, tests compare it
// with the server's file).
#include <QSslCertificate>
#include <functional>
#include <memory>

#include "tcpstream.h"

class QSslSocket;

namespace qrn::wire {

class TlsStream : public Stream {
  public:
    // True accepts the server's certificate; false with *error refuses it (the connection closes).
    using Accept = std::function<bool(const QSslCertificate& certificate, QString* error)>;

    explicit TlsStream(Accept accept);
    ~TlsStream() override;

    bool connect(const QString& host, quint16 port, int timeoutMs, QString* error) override;
    void close() override;
    bool isOpen() const override;
    bool peerClosed() const override;
    bool send(const QByteArray& bytes, const QDeadlineTimer& deadline, QString* error) override;
    Received receive(QByteArray* out, const QDeadlineTimer& deadline, QString* error) override;

  private:
    Accept accept_;
    std::unique_ptr<QSslSocket> socket_;
};

}  // namespace qrn::wire
