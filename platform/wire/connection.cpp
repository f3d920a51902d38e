#include "connection.h"

#include <sys/socket.h>

#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include "messages.h"

namespace qrn::wire {

Connection::Connection(QTcpSocket* socket, Handler handler, QObject* parent)
    : QObject(parent), socket_(socket), handler_(std::move(handler)) {
    socket_->setParent(this);
    // Requests and responses are small and answered one by one: send each at once.
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(socket_, &QTcpSocket::readyRead, this, &Connection::readFrames);
    connect(socket_, &QTcpSocket::disconnected, this, &Connection::onDisconnected);
    // Bytes or a close that came before this object existed are handled once the event loop runs.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (socket_->state() == QAbstractSocket::UnconnectedState && socket_->bytesAvailable() == 0) {
                onDisconnected();
            } else {
                readFrames();
            }
        },
        Qt::QueuedConnection);
}

std::unique_ptr<Connection> Connection::fromDescriptor(qintptr fd, Handler handler, QString* error,
                                                   const TlsIdentity* tls) {
    if (!tls) {
        auto socket = std::make_unique<QTcpSocket>();
        if (!socket->setSocketDescriptor(fd)) {
            *error = QStringLiteral("cannot use socket %1: %2").arg(fd).arg(socket->errorString());
            return nullptr;
        }
        return std::make_unique<Connection>(socket.release(), std::move(handler));
    }
    if (QString p = tlsProblem(); !p.isEmpty()) {
        *error = p;
        return nullptr;
    }
    auto socket = std::make_unique<QSslSocket>();
    if (!socket->setSocketDescriptor(fd)) {
        *error = QStringLiteral("cannot use socket %1: %2").arg(fd).arg(socket->errorString());
        return nullptr;
    }
    QSslConfiguration c = QSslConfiguration::defaultConfiguration();
    c.setProtocol(QSsl::TlsV1_2OrLater);
    c.setPeerVerifyMode(QSslSocket::VerifyNone);  // clients prove themselves by their login
    c.setLocalCertificate(tls->certificate);
    c.setPrivateKey(tls->key);
    // One connection, one handshake: nothing is resumed later.
    c.setSslOption(QSsl::SslOptionDisableSessionTickets, true);
    socket->setSslConfiguration(c);
    QSslSocket* ssl = socket.get();
    auto conn = std::make_unique<Connection>(socket.release(), std::move(handler));
    conn->tls_ = true;
    // A failed handshake (a plain client, a recorded stream) ends the connection: once the socket's
    // own handling of the error has returned, since closing inside it pulls the TLS state from
    // under that handling.
    QObject::connect(ssl, &QSslSocket::errorOccurred, conn.get(), [c = conn.get()] { c->close(); },
                     Qt::QueuedConnection);
    ssl->startServerEncryption();
    return conn;
}

bool Connection::isOpen() const { return !closing_ && socket_->state() == QAbstractSocket::ConnectedState; }

void Connection::close() {
    closing_ = true;
    if (socket_->state() == QAbstractSocket::UnconnectedState) {
        onDisconnected();
    } else {
        socket_->disconnectFromHost();
    }
}

void Connection::watchFrame() {
    if (frameTimeoutMs_ <= 0 || closing_) return;
    if (reader_.pending() == 0) {
        if (frameTimer_) frameTimer_->stop();
        return;
    }
    if (!frameTimer_) {
        frameTimer_ = new QTimer(this);
        frameTimer_->setSingleShot(true);
        connect(frameTimer_, &QTimer::timeout, this, [this] {
            if (reader_.pending() > 0 && !closing_)
                refuse(QStringLiteral("请求帧未在 %1 秒内传完,连接已断开。").arg(frameTimeoutMs_ / 1000));
        });
    }
    if (!frameTimer_->isActive()) frameTimer_->start(frameTimeoutMs_);
}

void Connection::readFrames() {
    if (busy_) return;
    busy_ = true;
    while (!closing_) {
        reader_.feed(socket_->readAll());
        QCborMap request;
        if (reader_.next(&request)) {
            if (frameTimer_) frameTimer_->stop();  // each frame has its own time
            answer(request);
            continue;
        }
        if (reader_.hasError()) {
            send(encodeFrame(makeError(0, reader_.error())));
            close();
        }
        if (socket_->bytesAvailable() == 0) break;
    }
    watchFrame();
    busy_ = false;
}

void Connection::refuse(const QString& text) {
    send(encodeFrame(makeError(0, text)));
    close();
}

void Connection::answer(const QCborMap& request) {
    qint64 id = 0;
    QString op, error;
    if (!parseEnvelope(request, &id, &op, &error)) {
        send(encodeFrame(makeError(id, error)));
        return;
    }
    Reply reply = handler_(request);
    QByteArray frame = reply.frame.isEmpty() ? encodeFrame(reply.map) : std::move(reply.frame);
    if (frame.size() - kFrameHeaderSize > kMaxFrameSize)
        frame = encodeFrame(makeError(id, QStringLiteral("response too large (more than 64 MiB)")));
    send(frame);
}

void Connection::send(const QByteArray& frame) {
    if (socket_->state() != QAbstractSocket::ConnectedState) return;
    // Straight into the socket while nothing waits in Qt's buffer: Qt would write on the next turn of
    // the event loop and wake the loop twice to do so. What the socket does not take at once goes out
    // through Qt as before, behind what was written here.
    qsizetype done = 0;
    if (!tls_ && socket_->bytesToWrite() == 0) {
        const ssize_t n = ::send(int(socket_->socketDescriptor()), frame.constData(), size_t(frame.size()),
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        done = qMax<ssize_t>(n, 0);
    }
    if (done < frame.size()) socket_->write(frame.constData() + done, frame.size() - done);
    // QSslSocket encrypts what it is given on the next turn of the event loop; flushing encrypts and
    // sends it now, a turn earlier for every response.
    if (tls_) socket_->flush();
}

void Connection::onDisconnected() {
    closing_ = true;
    if (closedSent_) return;
    closedSent_ = true;
    emit closed();
}

}  // namespace qrn::wire
