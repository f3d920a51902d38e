/*
 * Runs a TLS client connection through a QSslSocket that exists only between a connect() and the
 * next close(). connect() goes through the TCP connection, the handshake and the accept_ decision
 * in that order, and each failure after the socket is made closes it again. send() and receive()
 * then work on Qt's buffers and block in its waitFor calls, with the time left of the caller's
 * deadline.
 */
#include "tlsstream.h"

#include <QSslConfiguration>
#include <QSslSocket>

#include "tls.h"

namespace qrn::wire {

namespace {

int remaining(const QDeadlineTimer& deadline) {
    // Qt's waitFor calls take -1 as no limit, so that value is passed only for a deadline that
    // never ends; an expired one gives 0.
    return deadline.isForever() ? -1 : int(qMax<qint64>(deadline.remainingTime(), 0));
}

}  // namespace

TlsStream::TlsStream(Accept accept) : accept_(std::move(accept)) {}
TlsStream::~TlsStream() { close(); }

bool TlsStream::connect(const QString& host, quint16 port, int timeoutMs, QString* error) {
    close();
    if (QString p = tlsProblem(); !p.isEmpty()) {
        *error = p;
        return false;
    }
    // Shared by both stages: if the TCP connection takes 500 of 2000 ms, the handshake has 1500
    // left.
    const QDeadlineTimer deadline(timeoutMs);
    socket_ = std::make_unique<QSslSocket>();
    QSslConfiguration c = QSslConfiguration::defaultConfiguration();
    c.setProtocol(QSsl::TlsV1_2OrLater);
    // The certificate is the server's own, made at its registration: it is pinned, not checked
    // against authorities (accept_ decides).
    c.setPeerVerifyMode(QSslSocket::VerifyNone);
    socket_->setSslConfiguration(c);
    // Connects without TLS first, so that a host that can't be reached and a failed handshake get
    // different messages.
    socket_->connectToHost(host, port);
    if (!socket_->waitForConnected(remaining(deadline))) {
        *error = socket_->error() == QAbstractSocket::SocketTimeoutError
                     ? QStringLiteral("no answer within %1 ms").arg(timeoutMs)
                     : socket_->errorString();
        close();
        return false;
    }
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    socket_->startClientEncryption();
    if (!socket_->waitForEncrypted(remaining(deadline))) {
        // A server that answers with a frame instead of a handshake refused the connection before
        // it began (the socket server's limits) or takes plain connections only.
        const QString e = socket_->errorString();
        *error = e.contains(QLatin1String("wrong version number"))
                     ? QStringLiteral("服务器没有以加密连接 (TLS) 应答: 它拒绝了这次连接 (连接数已满, 见服务器的 "
                                      "scktsrvr.log), 或只接受不加密的连接。")
                     : QStringLiteral("不能与服务器建立加密连接 (TLS): %1").arg(e);
        close();
        return false;
    }
    const QSslCertificate cert = socket_->peerCertificate();
    QString why = QStringLiteral("服务器没有出示证书");
    // With VerifyNone this is the only check of the server's identity, so an empty accept_ refuses
    // the connection. why starts with the text for a missing certificate, and accept_ can put its
    // own reason there.
    if (cert.isNull() || !accept_ || !accept_(cert, &why)) {
        *error = why;
        close();
        return false;
    }
    return true;
}

void TlsStream::close() {
    if (!socket_) return;
    // abort() drops unsent data and does not wait for the peer, so close() can't block, not even
    // in the destructor.
    socket_->abort();
    socket_.reset();
}

bool TlsStream::isOpen() const { return socket_ && socket_->state() == QAbstractSocket::ConnectedState; }

bool TlsStream::peerClosed() const {
    // Decrypted bytes that still wait in Qt's buffer count as an open connection, so that a last
    // answer can be read. Only when there are none is the descriptor itself probed.
    return !isOpen() || (socket_->bytesAvailable() == 0 && socketPeerClosed(int(socket_->socketDescriptor())));
}

bool TlsStream::send(const QByteArray& bytes, const QDeadlineTimer& deadline, QString* error) {
    if (!isOpen()) {
        *error = QStringLiteral("not connected");
        return false;
    }
    if (socket_->write(bytes) != bytes.size()) {
        *error = socket_->errorString();
        return false;
    }
    socket_->flush();  // encrypted and handed to the kernel now, not on a later wait
    // write() only queues. The data has left Qt when both the plain and the encrypted buffer are
    // empty, so both are checked.
    while (socket_->encryptedBytesToWrite() > 0 || socket_->bytesToWrite() > 0) {
        if (!socket_->waitForBytesWritten(remaining(deadline))) {
            // waitForBytesWritten() returns false for a timeout and for an error alike; the
            // deadline tells which it was.
            if (deadline.hasExpired()) {
                *error = QStringLiteral("the server takes no data");
            } else {
                *error = socket_->errorString();
            }
            return false;
        }
    }
    return true;
}

Stream::Received TlsStream::receive(QByteArray* out, const QDeadlineTimer& deadline, QString* error) {
    if (!socket_) return Received::Closed;
    for (;;) {
        // Comes before the state check, so bytes that arrived ahead of a close are delivered and
        // Closed follows on a later call.
        if (socket_->bytesAvailable() > 0) {
            out->append(socket_->readAll());
            return Received::Data;
        }
        if (socket_->state() != QAbstractSocket::ConnectedState) return Received::Closed;
        if (socket_->waitForReadyRead(remaining(deadline))) continue;
        // A failed wait may still have left bytes in the buffer, for instance when the peer sent
        // them and closed at once. The loop then hands them out first.
        if (socket_->bytesAvailable() > 0) continue;
        if (socket_->error() == QAbstractSocket::RemoteHostClosedError ||
            socket_->state() != QAbstractSocket::ConnectedState)
            return Received::Closed;
        // Tested after the close, so a connection that ended just as the time ran out is reported
        // as Closed and not as Timeout.
        if (deadline.hasExpired()) return Received::Timeout;
        *error = socket_->errorString();
        return Received::Failed;
    }
}

}  // namespace qrn::wire
