#pragma once
// A blocking TCP connection on a plain socket descriptor, for the wire client: connect with a
// timeout, send everything, wait for bytes with poll(). No event loop and no socket notifier are
// involved, so a request costs a few system calls and nothing else.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

namespace qrn::wire {

// A blocking byte stream to the server: plain TCP (TcpStream) or TLS over it (TlsStream).
class Stream {
  public:
    virtual ~Stream() = default;

    // Connects to host (a name or an address) on port. False with *error, e.g. "Connection refused"
    // or "no answer within 2000 ms".
    virtual bool connect(const QString& host, quint16 port, int timeoutMs, QString* error) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // True when the peer has closed or reset the connection (checked without waiting).
    virtual bool peerClosed() const = 0;

    // Sends all of bytes before the deadline; false with *error.
    virtual bool send(const QByteArray& bytes, const QDeadlineTimer& deadline, QString* error) = 0;

    enum class Received { Data, Closed, Timeout, Failed };
    // Waits for bytes until the deadline and appends what has arrived to *out. Failed sets *error.
    virtual Received receive(QByteArray* out, const QDeadlineTimer& deadline, QString* error) = 0;
};

// True when the connection on descriptor fd has been closed or reset by the peer (no waiting).
bool socketPeerClosed(int fd);

class TcpStream : public Stream {
  public:
    TcpStream() = default;
    ~TcpStream() override;
    TcpStream(const TcpStream&) = delete;
    TcpStream& operator=(const TcpStream&) = delete;

    bool connect(const QString& host, quint16 port, int timeoutMs, QString* error) override;
    void close() override;
    bool isOpen() const override { return fd_ >= 0; }
    bool peerClosed() const override { return socketPeerClosed(fd_); }
    bool send(const QByteArray& bytes, const QDeadlineTimer& deadline, QString* error) override;
    Received receive(QByteArray* out, const QDeadlineTimer& deadline, QString* error) override;

  private:
    // Waits for events on the descriptor; false when the deadline passed first.
    bool wait(short events, const QDeadlineTimer& deadline) const;

    int fd_ = -1;
    QByteArray chunk_;  // what one recv() reads into
};

}  // namespace qrn::wire
