#include "updatesign.h"

#include <sodium.h>

namespace qrn {

namespace {

bool sodiumReady() {
    static const bool ok = sodium_init() >= 0;
    return ok;
}

QByteArray fromBase64(const QString& text) {
    const auto r =
        QByteArray::fromBase64Encoding(text.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return r ? *r : QByteArray();
}

}  // namespace

QByteArray updateSignedText(const QString& version, const QByteArray& program) {
    QByteArray digest(crypto_generichash_BYTES, '\0');
    crypto_generichash(reinterpret_cast<unsigned char*>(digest.data()), size_t(digest.size()),
                       reinterpret_cast<const unsigned char*>(program.constData()), size_t(program.size()),
                       nullptr, 0);
    return "qrncmain " + version.trimmed().toUtf8() + '\n' + digest.toHex();
}

bool makeUpdateKeys(QString* publicKey, QString* secretKey) {
    if (!sodiumReady()) return false;
    QByteArray pk(crypto_sign_PUBLICKEYBYTES, '\0'), sk(crypto_sign_SECRETKEYBYTES, '\0');
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(pk.data()),
                        reinterpret_cast<unsigned char*>(sk.data()));
    *publicKey = QString::fromLatin1(pk.toBase64());
    *secretKey = QString::fromLatin1(sk.toBase64());
    sodium_memzero(sk.data(), size_t(sk.size()));
    return true;
}

QString signUpdate(const QString& version, const QByteArray& program, const QString& secretKey) {
    if (!sodiumReady()) return {};
    QByteArray sk = fromBase64(secretKey);
    if (sk.size() != int(crypto_sign_SECRETKEYBYTES)) return {};
    const QByteArray text = updateSignedText(version, program);
    QByteArray sig(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(text.constData()), size_t(text.size()),
                         reinterpret_cast<const unsigned char*>(sk.constData()));
    sodium_memzero(sk.data(), size_t(sk.size()));
    return QString::fromLatin1(sig.toBase64());
}

bool verifyUpdate(const QString& version, const QByteArray& program, const QString& signature,
                  const QString& publicKey, QString* why) {
    const auto fail = [why](const char* text) {
        if (why) *why = QString::fromUtf8(text);
        return false;
    };
    if (!sodiumReady()) return fail("libsodium could not start");
    const QByteArray pk = fromBase64(publicKey);
    if (pk.size() != int(crypto_sign_PUBLICKEYBYTES))
        return fail("no valid public key in the setting 升级公钥");
    const QByteArray sig = fromBase64(signature);
    if (sig.size() != int(crypto_sign_BYTES)) return fail("the signature is malformed");
    const QByteArray text = updateSignedText(version, program);
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(sig.constData()),
                                    reinterpret_cast<const unsigned char*>(text.constData()),
                                    size_t(text.size()),
                                    reinterpret_cast<const unsigned char*>(pk.constData())) != 0)
        return fail("the signature does not match the program and version");
    return true;
}

}  // namespace qrn
