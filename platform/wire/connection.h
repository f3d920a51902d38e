#pragma once
// The server side of one client connection: reads frames, hands each request to the handler and
// writes the responses in order. Runs in the event loop of its thread.
//   - A request without a valid "id" (unsigned integer) or "op" (text) is answered with an error
//     (id 0 when the id cannot be read); the handler does not see it.
//   - A frame that breaks the framing rules gets one error response with id 0, then the connection
//     is closed and nothing else of it is read.
//   - A response larger than 64 MiB is replaced by an error response to the same id.
//   - A frame that has begun must be complete within the frame time-out (when one is set), else the
//     connection gets one error response (id 0) and is closed.
//   - Over TLS the socket is a QSslSocket in server mode; the frames are the same.
#include <QCborMap>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "frame.h"
#include "tls.h"

class QTcpSocket;
class QTimer;

namespace qrn::wire {

// A handler's answer: a response map, or a response frame the handler has encoded itself (rows
// written straight into CBOR).
struct Reply {
    Reply(QCborMap response) : map(std::move(response)) {}
    static Reply encoded(QByteArray frame) {
        Reply r{QCborMap()};
        r.frame = std::move(frame);
        return r;
    }
    QCborMap map;
    QByteArray frame;  // when not empty, sent as it is
};

class Connection : public QObject {
    Q_OBJECT
  public:
    using Handler = std::function<Reply(const QCborMap& request)>;

    // Takes over a connected socket (it becomes a child of this object).
    Connection(QTcpSocket* socket, Handler handler, QObject* parent = nullptr);
    // Adopts a connected socket descriptor, e.g. one handed over by the socket server; with tls the
    // connection does the server's side of a TLS handshake first. Null with *error when the
    // descriptor cannot be used.
    static std::unique_ptr<Connection> fromDescriptor(qintptr fd, Handler handler, QString* error,
                                                      const TlsIdentity* tls = nullptr);

    bool isOpen() const;
    // The largest request frame accepted from now on (see FrameReader::setMaxSize).
    void setMaxFrameSize(qint64 n) { reader_.setMaxSize(n); }
    // The time a frame may take from its first byte to its last; 0 (the default) for no limit.
    void setFrameTimeout(int ms) { frameTimeoutMs_ = ms; }
    // Sends one error response (id 0) and closes, e.g. when the peer kept the connection idle.
    void refuse(const QString& text);
    // Closes after the responses written so far have gone out.
    void close();

  signals:
    // The connection is closed (by the peer, after a framing error, or by close()). Emitted once.
    void closed();

  private:
    void readFrames();
    void answer(const QCborMap& request);
    void send(const QByteArray& frame);
    void onDisconnected();
    void watchFrame();

    QTcpSocket* socket_;
    bool tls_ = false;
    int frameTimeoutMs_ = 0;
    QTimer* frameTimer_ = nullptr;
    Handler handler_;
    FrameReader reader_;
    bool busy_ = false;     // inside readFrames (the handler may run a nested event loop)
    bool closing_ = false;  // after a framing error or close(): no more frames are read
    bool closedSent_ = false;
};

}  // namespace qrn::wire
