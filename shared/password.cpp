#include "password.h"

#include <sodium.h>

namespace qrn {

namespace {
bool sodiumReady() {
    static const bool ok = sodium_init() >= 0;
    return ok;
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

bool verifyPassword(const QString& typed, const QString& stored) {
    if (!isPasswordHash(stored)) return !stored.isEmpty() ? typed == stored : typed.isEmpty();
    if (!sodiumReady()) return false;
    const QByteArray pw = typed.toUtf8();
    const QByteArray h = stored.toLatin1();
    return crypto_pwhash_str_verify(h.constData(), pw.constData(), static_cast<unsigned long long>(pw.size())) == 0;
}

}  // namespace qrn
