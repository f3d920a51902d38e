#pragma once
// A blocking TCP connection on a plain socket descriptor, for the wire client: connect with a
// timeout, send everything, wait for bytes with poll(). No event loop and no socket notifier are
// involved, so a request costs a few system calls and nothing else.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

namespace qrn::wire {

class TcpStream {
  public:
    TcpStream() = default;
    ~TcpStream();
    TcpStream(const TcpStream&) = delete;
    TcpStream& operator=(const TcpStream&) = delete;

    // Connects to host (a name or an address) on port. False with *error, e.g. "Connection refused"
    // or "no answer within 2000 ms".
    bool connect(const QString& host, quint16 port, int timeoutMs, QString* error);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    // True when the peer has closed or reset the connection (checked without waiting).
    bool peerClosed() const;

    // Sends all of bytes before the deadline; false with *error.
    bool send(const QByteArray& bytes, const QDeadlineTimer& deadline, QString* error);

    enum class Received { Data, Closed, Timeout, Failed };
    // Waits for bytes until the deadline and appends what has arrived to *out. Failed sets *error.
    Received receive(QByteArray* out, const QDeadlineTimer& deadline, QString* error);

  private:
    // Waits for events on the descriptor; false when the deadline passed first.
    bool wait(short events, const QDeadlineTimer& deadline) const;

    int fd_ = -1;
    QByteArray chunk_;  // what one recv() reads into
};

}  // namespace qrn::wire
