#include "loginguard.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDateTime>
#include <QFile>
#include <QHash>

namespace qrn::server {

namespace {

constexpr qint64 kForgetSeconds = 15 * 60;

struct Count {
    int n = 0;
    qint64 last = 0;  // seconds since the epoch
};

using Counts = QHash<QString, Count>;

QString codeKey(const QString& code) { return QStringLiteral("dm:") + code; }
QString peerKey(const QString& peer) { return QStringLiteral("ip:") + peer; }

// The file, locked for the object's life.
class Locked {
  public:
    Locked(const QString& path, bool write) {
        fd_ = ::open(QFile::encodeName(path).constData(), (write ? O_RDWR | O_CREAT : O_RDONLY) | O_CLOEXEC,
                     0600);
        if (fd_ >= 0) flock(fd_, write ? LOCK_EX : LOCK_SH);
    }
    ~Locked() {
        if (fd_ >= 0) ::close(fd_);  // drops the lock
    }
    Counts read() const {
        Counts c;
        if (fd_ < 0) return c;
        QByteArray all;
        char buf[4096];
        lseek(fd_, 0, SEEK_SET);
        for (ssize_t n; (n = ::read(fd_, buf, sizeof buf)) > 0;) all.append(buf, n);
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        for (const QByteArray& line : all.split('\n')) {
            const QList<QByteArray> f = line.split('\t');
            if (f.size() != 3) continue;
            const Count k{f[1].toInt(), f[2].toLongLong()};
            if (now - k.last < kForgetSeconds) c.insert(QString::fromUtf8(f[0]), k);
        }
        return c;
    }
    void write(const Counts& c) const {
        if (fd_ < 0) return;
        QByteArray all;
        for (auto it = c.begin(); it != c.end(); ++it)
            all += it.key().toUtf8() + '\t' + QByteArray::number(it->n) + '\t' +
                   QByteArray::number(it->last) + '\n';
        if (ftruncate(fd_, 0) != 0) return;
        lseek(fd_, 0, SEEK_SET);
        for (qsizetype done = 0; done < all.size();) {
            const ssize_t n = ::write(fd_, all.constData() + done, size_t(all.size() - done));
            if (n <= 0) return;
            done += n;
        }
    }

  private:
    int fd_ = -1;
};

}  // namespace

LoginGuard::LoginGuard(QString apppath) : file_(std::move(apppath) + QStringLiteral("loginfail.dat")) {}

std::chrono::milliseconds LoginGuard::delayAfter(int n) {
    if (n <= 0) return std::chrono::milliseconds(0);
    return std::chrono::milliseconds(250LL << qMin(n - 1, 5));
}

std::chrono::milliseconds LoginGuard::delayFor(const QString& code, const QString& peer) const {
    const Counts c = Locked(file_, false).read();
    return delayAfter(qMax(c.value(codeKey(code)).n, peer.isEmpty() ? 0 : c.value(peerKey(peer)).n));
}

void LoginGuard::failed(const QString& code, const QString& peer) {
    Locked f(file_, true);
    Counts c = f.read();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (const QString& k : {codeKey(code), peer.isEmpty() ? QString() : peerKey(peer)}) {
        if (k.isEmpty()) continue;
        Count& e = c[k];
        ++e.n;
        e.last = now;
    }
    f.write(c);
}

void LoginGuard::succeeded(const QString& code, const QString& peer) {
    Locked f(file_, true);
    Counts c = f.read();
    const bool had = c.remove(codeKey(code)) + c.remove(peerKey(peer)) > 0;
    if (had) f.write(c);
}

}  // namespace qrn::server
