#include "password.h"

#include <sodium.h>
#include <sys/mman.h>

#include <QList>

namespace qrn {

namespace {
bool sodiumReady() {
    static const bool ok = sodium_init() >= 0;
    return ok;
}
// Whether the work area of hash's memory cost ("m=" KiB) can be mapped now. A verification maps it
// itself and, when that fails, answers as for a wrong password (errno EINVAL as well).
bool workAreaFits(const QByteArray& hash) {
    const qsizetype at = hash.indexOf("$m=");
    bool ok = false;
    const qint64 kib = at < 0 ? 0 : hash.mid(at + 3).split(',').value(0).toLongLong(&ok);
    if (!ok || kib <= 0) return true;
    const size_t size = size_t(kib) * 1024;
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return false;
    munmap(p, size);
    return true;
}
}  // namespace

QString hashPassword(const QString& password) {
    if (!sodiumReady()) return {};
    const QByteArray pw = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pw.constData(), static_cast<unsigned long long>(pw.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return QString::fromLatin1(out);
}

bool isPasswordHash(const QString& stored) { return stored.startsWith(QLatin1String("$argon2id$")); }

PasswordCheck checkPassword(const QString& typed, const QString& stored) {
    if (!isPasswordHash(stored)) {
        const bool same = !stored.isEmpty() ? typed == stored : typed.isEmpty();
        return same ? PasswordCheck::Match : PasswordCheck::Mismatch;
    }
    if (!sodiumReady()) return PasswordCheck::Unchecked;
    const QByteArray pw = typed.toUtf8();
    const QByteArray h = stored.toLatin1();
    if (crypto_pwhash_str_verify(h.constData(), pw.constData(), static_cast<unsigned long long>(pw.size())) == 0)
        return PasswordCheck::Match;
    return workAreaFits(h) ? PasswordCheck::Mismatch : PasswordCheck::Unchecked;
}

}  // namespace qrn
