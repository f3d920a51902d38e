/*
 * Drives one nonblocking socket as if it were blocking: a call that would block goes to wait(),
 * which polls until the caller's deadline, and is then tried again. connect() must succeed before
 * send() and receive() have a descriptor to work on, and fd_ at -1 marks the closed state. System
 * errors reach the caller as text in *error.
 */
#include "tcpstream.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qrn::wire {
namespace {

constexpr qsizetype kReadChunk = 256 * 1024;

QString systemError(int code) { return QString::fromLocal8Bit(strerror(code)); }

}  // namespace

TcpStream::~TcpStream() { close(); }

void TcpStream::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool TcpStream::wait(short events, const QDeadlineTimer& deadline) const {
    for (;;) {
        pollfd p{fd_, events, 0};
        // The remaining time is worked out anew on each pass, so a signal that interrupts poll()
        // does not extend the deadline.
        const int n = ::poll(&p, 1, deadline.isForever() ? -1 : int(deadline.remainingTime()));
        if (n > 0) return true;
        if (n == 0) return false;
        if (errno != EINTR) return true;  // the following call reports the error
    }
}

bool TcpStream::connect(const QString& host, quint16 port, int timeoutMs, QString* error) {
    close();
    // One deadline covers the whole list of addresses: if the first uses 1500 of 2000 ms before it
    // refuses, the next has about 500 left.
    const QDeadlineTimer deadline(timeoutMs);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int gai =
        getaddrinfo(host.toUtf8().constData(), QByteArray::number(port).constData(), &hints, &found);
    if (gai != 0) {
        *error = QString::fromLocal8Bit(gai_strerror(gai));
        return false;
    }
    *error = QStringLiteral("no address");
    for (addrinfo* a = found; a; a = a->ai_next) {
        fd_ = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd_ < 0) {
            *error = systemError(errno);
            continue;
        }
        int code = ::connect(fd_, a->ai_addr, a->ai_addrlen) == 0 ? 0 : errno;
        if (code == EINPROGRESS) {
            if (!wait(POLLOUT, deadline)) {
                // The time is used up, so further addresses are not tried. Closing sets fd_ to -1,
                // which makes the final return false.
                close();
                *error = QStringLiteral("no answer within %1 ms").arg(timeoutMs);
                break;
            }
            // Writability only says that the attempt has ended. SO_ERROR tells how, and 0 means
            // connected.
            socklen_t len = sizeof code;
            getsockopt(fd_, SOL_SOCKET, SO_ERROR, &code, &len);
        }
        if (code == 0) {
            const int on = 1;
            setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            error->clear();
            break;
        }
        // code already holds the error, so close() may change errno without spoiling the message.
        close();
        *error = systemError(code);
    }
    freeaddrinfo(found);
    return fd_ >= 0;
}

bool socketPeerClosed(int fd) {
    if (fd < 0) return true;
    pollfd p{fd, POLLIN | POLLRDHUP, 0};
    if (::poll(&p, 1, 0) <= 0) return false;
    if (p.revents & (POLLHUP | POLLERR | POLLRDHUP)) return true;
    char c;
    // Peeking leaves a waiting byte for receive(). A result of 0 is the end of the stream; 1 or an
    // error such as EAGAIN counts as not closed.
    return ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

bool TcpStream::send(const QByteArray& bytes, const QDeadlineTimer& deadline, QString* error) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error instead of a
        // SIGPIPE that could end the process.
        const ssize_t n = ::send(fd_, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n >= 0) {
            done += n;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!wait(POLLOUT, deadline)) {
                *error = QStringLiteral("the server takes no data");
                return false;
            }
        } else if (errno != EINTR) {
            *error = systemError(errno);
            return false;
        }
    }
    return true;
}

TcpStream::Received TcpStream::receive(QByteArray* out, const QDeadlineTimer& deadline, QString* error) {
    if (chunk_.isEmpty()) chunk_.resize(kReadChunk);
    for (;;) {
        if (!wait(POLLIN, deadline)) return Received::Timeout;
        // Takes everything that has arrived, then returns.
        bool got = false;
        for (;;) {
            const ssize_t n = ::recv(fd_, chunk_.data(), size_t(chunk_.size()), 0);
            if (n > 0) {
                out->append(chunk_.constData(), n);
                // A short read took all there was.
                if (n < chunk_.size()) return Received::Data;
                got = true;
            } else if (n == 0) {
                // Bytes already taken are reported first; the next call meets the end of the
                // stream again and returns Closed.
                return got ? Received::Data : Received::Closed;
            } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
                break;
            } else if (errno != EINTR) {
                *error = systemError(errno);
                return Received::Failed;
            }
        }
        // Reached with data when the last read filled the chunk exactly, e.g. 262144 bytes and
        // then EAGAIN. Without data it was a wakeup for nothing, and the wait resumes under the
        // same deadline.
        if (got) return Received::Data;
    }
}

}  // namespace qrn::wire
