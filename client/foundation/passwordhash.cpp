/*
 * Turns a password into libsodium's self-describing hash text, which carries its own salt and cost
 * settings, so equal passwords give different texts.
 */
#include "passwordhash.h"

#include <sodium.h>

namespace qrn::client {

QString hashStaffPassword(const QString& password) {
    if (sodium_init() < 0) return {};
    const QByteArray pw = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pw.constData(), static_cast<unsigned long long>(pw.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return QString::fromLatin1(out);
}

}  // namespace qrn::client
