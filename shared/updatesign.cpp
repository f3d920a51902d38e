/*
 * Signs and checks builds through libsodium and orders version labels. Signing and both ways of
 * checking build their text in signedText() from the version and a digest, so a build hashed whole
 * and one hashed in pieces give the same signed bytes. Binary keys and signatures are checked for
 * length before libsodium gets them, as it takes them as bare pointers. UpdateVerifier moves one
 * way, from adding pieces to a single finish().
 */
#include "updatesign.h"

#include <sodium.h>

#include <QList>

namespace qrn {

namespace {

// sodium_init() returns 0 the first time, 1 when already done and -1 on failure. The static runs
// it once and keeps the result, so a failed start is not tried again.
bool sodiumReady() {
    static const bool ok = sodium_init() >= 0;
    return ok;
}

// Malformed base64 gives an empty array, which callers then reject by its length. White space
// around the text, such as a pasted line end, is tolerated.
QByteArray fromBase64(const QString& text) {
    const auto r =
        QByteArray::fromBase64Encoding(text.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return r ? *r : QByteArray();
}

// The version is trimmed here for signer and checker alike, so " 3.10" and "3.10" sign the same
// text.
QByteArray signedText(const QString& version, const QByteArray& digest) {
    return "qrncmain " + version.trimmed().toUtf8() + '\n' + digest.toHex();
}

}  // namespace

QByteArray updateSignedText(const QString& version, const QByteArray& program) {
    QByteArray digest(crypto_generichash_BYTES, '\0');
    crypto_generichash(reinterpret_cast<unsigned char*>(digest.data()), size_t(digest.size()),
                       reinterpret_cast<const unsigned char*>(program.constData()), size_t(program.size()),
                       nullptr, 0);
    return signedText(version, digest);
}

bool makeUpdateKeys(QString* publicKey, QString* secretKey) {
    if (!sodiumReady()) return false;
    QByteArray pk(crypto_sign_PUBLICKEYBYTES, '\0'), sk(crypto_sign_SECRETKEYBYTES, '\0');
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(pk.data()),
                        reinterpret_cast<unsigned char*>(sk.data()));
    *publicKey = QString::fromLatin1(pk.toBase64());
    *secretKey = QString::fromLatin1(sk.toBase64());
    // The raw key is wiped once its base64 form has been handed to the caller.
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

namespace {

// Checks the signature of a signed text; false with why.
bool verifyText(const QByteArray& text, const QString& signature, const QString& publicKey, QString* why) {
    // Returns false so that a check can store its reason and leave in one statement; why may be
    // null.
    const auto fail = [why](const QString& reason) {
        if (why) *why = reason;
        return false;
    };
    if (!sodiumReady()) return fail(QStringLiteral("签名库无法启动"));
    const QByteArray pk = fromBase64(publicKey);
    if (pk.size() != int(crypto_sign_PUBLICKEYBYTES)) return fail(QStringLiteral("设置 升级公钥 中没有有效的公钥"));
    const QByteArray sig = fromBase64(signature);
    if (sig.size() != int(crypto_sign_BYTES)) return fail(QStringLiteral("签名格式不对"));
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(sig.constData()),
                                    reinterpret_cast<const unsigned char*>(text.constData()),
                                    size_t(text.size()),
                                    reinterpret_cast<const unsigned char*>(pk.constData())) != 0)
        return fail(QStringLiteral("签名与程序或版本不符"));
    return true;
}

}  // namespace

bool verifyUpdate(const QString& version, const QByteArray& program, const QString& signature,
                  const QString& publicKey, QString* why) {
    return verifyText(updateSignedText(version, program), signature, publicKey, why);
}

struct UpdateVerifier::State {
    crypto_generichash_state hash;
    bool finished = false;
};

UpdateVerifier::UpdateVerifier() : state_(new State) {
    sodiumReady();
    // No key and the same digest length as in updateSignedText(); a difference in either would
    // change the digest and make good signatures fail. If libsodium did not start, finish()
    // reports it through verifyText().
    crypto_generichash_init(&state_->hash, nullptr, 0, crypto_generichash_BYTES);
}

UpdateVerifier::~UpdateVerifier() { delete state_; }

void UpdateVerifier::add(const char* data, qsizetype size) {
    // Pieces after finish() are ignored, as the hash state is used up by then; size_ counts just
    // the bytes that were hashed.
    if (state_->finished || size <= 0) return;
    crypto_generichash_update(&state_->hash, reinterpret_cast<const unsigned char*>(data), size_t(size));
    size_ += size;
}

bool UpdateVerifier::finish(const QString& version, const QString& signature, const QString& publicKey,
                            QString* why) {
    if (state_->finished) {
        if (why) *why = QStringLiteral("签名已检查过");
        return false;
    }
    // Set before the check, so a failed check also ends this verifier and another try needs a new
    // one.
    state_->finished = true;
    QByteArray digest(crypto_generichash_BYTES, '\0');
    crypto_generichash_final(&state_->hash, reinterpret_cast<unsigned char*>(digest.data()), size_t(digest.size()));
    return verifyText(signedText(version, digest), signature, publicKey, why);
}

int compareVersions(const QString& a, const QString& b, bool* ok) {
    const auto numbers = [](const QString& s) {
        QList<qint64> n;
        qint64 cur = -1;
        for (const QChar c : s) {
            // isDigit() also accepts digits of other scripts, for which subtracting '0' would give
            // a wrong value.
            if (c.isDigit() && c.unicode() < 128) {
                cur = (cur < 0 ? 0 : cur) * 10 + (c.unicode() - u'0');
                // The cap keeps the next step, times ten plus a digit, within 64 bits. Numbers
                // above 2^50 therefore compare as equal.
                if (cur > (qint64(1) << 50)) cur = qint64(1) << 50;
            } else if (cur >= 0) {
                n << cur;
                cur = -1;
            }
        }
        if (cur >= 0) n << cur;
        return n;
    };
    const QList<qint64> x = numbers(a), y = numbers(b);
    if (ok) *ok = !x.isEmpty() && !y.isEmpty();
    for (int i = 0; i < qMax(x.size(), y.size()); ++i) {
        // A missing number counts as 0, so "3.1" equals "3.1.0". Labels without numbers also
        // compare as 0, which is why *ok must be looked at.
        const qint64 u = x.value(i, 0), v = y.value(i, 0);
        if (u != v) return u < v ? -1 : 1;
    }
    return 0;
}

}  // namespace qrn
