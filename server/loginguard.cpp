#include "loginguard.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QHash>
#include <QThread>
#include <QUrl>

#include "inifile.h"
#include "widthcheck.h"

namespace qrn::server {

namespace {

constexpr qint64 kForgetMs = 15 * 60 * 1000;
// How long an attempt counts as running when its process never ended it (killed mid-check).
constexpr qint64 kRunningMs = 60 * 1000;
constexpr int kDefaultSlots = 4;
constexpr int kSlotWaitMs = 10000;
const QString kSlotsSetting = QStringLiteral("同时验证密码上限");

struct Count {
    int n = 0;
    qint64 last = 0;     // ms since the epoch: the last failure (or the begin of the running attempt)
    qint64 running = 0;  // ms since the epoch until which an attempt is being checked, 0 when none
};

using Counts = QHash<QString, Count>;

QString codeKey(const QString& code) { return QStringLiteral("dm:") + code; }
QString peerKey(const QString& peer) { return QStringLiteral("ip:") + peer; }

// Keys are percent-encoded in the file, so that no code writes a line or a field of its own.
QByteArray encodeKey(const QString& key) { return QUrl::toPercentEncoding(key); }
QString decodeKey(const QByteArray& field) { return QString::fromUtf8(QByteArray::fromPercentEncoding(field)); }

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
    Counts read(qint64 now) const {
        Counts c;
        if (fd_ < 0) return c;
        QByteArray all;
        char buf[4096];
        lseek(fd_, 0, SEEK_SET);
        for (ssize_t n; (n = ::read(fd_, buf, sizeof buf)) > 0;) all.append(buf, n);
        for (const QByteArray& line : all.split('\n')) {
            const QList<QByteArray> f = line.split('\t');
            if (f.size() != 4) continue;
            bool ok1 = false, ok2 = false, ok3 = false;
            Count k{f[1].toInt(&ok1), f[2].toLongLong(&ok2), f[3].toLongLong(&ok3)};
            if (!ok1 || !ok2 || !ok3) continue;
            // Whatever the file says, a count lies in 0..kMaxCount and no time lies ahead of now.
            k.n = qBound(0, k.n, LoginGuard::kMaxCount);
            k.last = qBound<qint64>(0, k.last, now);
            k.running = qBound<qint64>(0, k.running, now + kRunningMs);
            if (now - k.last < kForgetMs || k.running > now) c.insert(decodeKey(f[0]), k);
        }
        return c;
    }
    void write(const Counts& c) const {
        if (fd_ < 0) return;
        QByteArray all;
        for (auto it = c.begin(); it != c.end(); ++it)
            all += encodeKey(it.key()) + '\t' + QByteArray::number(it->n) + '\t' + QByteArray::number(it->last) +
                   '\t' + QByteArray::number(it->running) + '\n';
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

QStringList keysOf(const QString& code, const QString& peer) {
    QStringList k{codeKey(code)};
    if (!peer.isEmpty()) k.append(peerKey(peer));
    return k;
}

}  // namespace

LoginGuard::LoginGuard(QString apppath) : file_(std::move(apppath) + QStringLiteral("loginfail.dat")) {}

std::chrono::milliseconds LoginGuard::delayAfter(int n) {
    if (n <= 0) return std::chrono::milliseconds(0);
    return std::chrono::milliseconds(250LL << qMin(n - 1, 5));
}

QString LoginGuard::begin(const QString& code, const QString& peer) {
    Locked f(file_, true);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    Counts c = f.read(now);
    const QStringList keys = keysOf(code, peer);
    qint64 wait = 0;
    for (const QString& k : keys) {
        const auto it = c.constFind(k);
        if (it == c.constEnd()) continue;
        if (it->running > now) return kLoginBusy;
        wait = qMax(wait, it->last + delayAfter(it->n).count() - now);
    }
    if (wait > 0) return kLoginDelayed.arg((wait + 999) / 1000);
    for (const QString& k : keys) {
        Count& e = c[k];
        e.n = qMin(e.n + 1, kMaxCount);
        e.last = now;
        e.running = now + kRunningMs;
    }
    f.write(c);
    return {};
}

void LoginGuard::end(const QString& code, const QString& peer, bool ok) {
    Locked f(file_, true);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    Counts c = f.read(now);
    for (const QString& k : keysOf(code, peer)) {
        if (ok) {
            c.remove(k);
            continue;
        }
        Count& e = c[k];
        e.n = qMax(e.n, 1);
        e.last = now;  // the delay runs from the end of the check
        e.running = 0;
    }
    f.write(c);
}

int VerifySlot::slotCount(const QString& apppath) {
    bool ok = false;
    const int n = readinistr(apppath, kSlotsSetting, QString::number(kDefaultSlots)).trimmed().toInt(&ok);
    return ok && n > 0 ? qMin(n, 256) : kDefaultSlots;
}

VerifySlot::VerifySlot(const QString& apppath) {
    const int n = slotCount(apppath);
    const int fd = ::open(QFile::encodeName(apppath + QStringLiteral("loginslots.lock")).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    // Slot i is byte i of the file, locked by this open file (released when it is closed, also when
    // the process dies).
    const QDeadlineTimer until(kSlotWaitMs);
    for (;;) {
        for (int i = 0; i < n; ++i) {
            struct flock l {};
            l.l_type = F_WRLCK;
            l.l_whence = SEEK_SET;
            l.l_start = i;
            l.l_len = 1;
            if (fcntl(fd, F_OFD_SETLK, &l) == 0) {
                fd_ = fd;
                return;
            }
        }
        if (until.hasExpired()) break;
        QThread::msleep(10);
    }
    ::close(fd);
}

VerifySlot::~VerifySlot() {
    if (fd_ >= 0) ::close(fd_);
}

QString checkLoginCode(const QString& code) {
    for (const QChar ch : code)
        if (ch.category() == QChar::Other_Control || ch.category() == QChar::Other_Format ||
            ch.category() == QChar::Separator_Line || ch.category() == QChar::Separator_Paragraph)
            return QStringLiteral("员工代码含有控制字符");
    const QString width = checkWidth(QStringLiteral("YGZL"), QStringLiteral("DM"), code);
    return width.isEmpty() ? QString() : QStringLiteral("员工代码过长");
}

}  // namespace qrn::server
