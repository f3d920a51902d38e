/*
 * Provides the key and the self-signed certificate the server uses for TLS, making them only when
 * the pair is not on disk. Both are built and turned into PEM in memory first, and only then
 * written, the key before the certificate. Functions that can fail return the error as text, and
 * an empty text means success.
 */
#include "tlsidentity.h"

#include <fcntl.h>
#include <openssl/bio.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <unistd.h>

#include <QFile>
#include <QHostInfo>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

#include "tls.h"

namespace qrn::server {

namespace {

// Takes the OpenSSL free function as a template argument, so each handle is released on every
// return path. The function must return void, which is why Bio uses BIO_free_all and not BIO_free.
template <typename T, void (*F)(T*)>
struct Free {
    void operator()(T* p) const { F(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Free<EVP_PKEY, EVP_PKEY_free>>;
using Cert = std::unique_ptr<X509, Free<X509, X509_free>>;
using Bio = std::unique_ptr<BIO, Free<BIO, BIO_free_all>>;

// Takes the oldest entry off OpenSSL's error queue, so it is to be called right after the call
// that failed.
QString opensslError(const char* what) {
    char buf[256] = {};
    ERR_error_string_n(ERR_get_error(), buf, sizeof buf);
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QLatin1String(buf));
}

QByteArray pem(const std::function<int(BIO*)>& write) {
    Bio b(BIO_new(BIO_s_mem()));
    if (!b || write(b.get()) != 1) return {};
    char* data = nullptr;
    // data points into the BIO's own buffer, so the bytes are copied before b is released.
    const long n = BIO_get_mem_data(b.get(), &data);
    return QByteArray(data, int(n));
}

// Writes bytes to a new file of mode 0600 (replacing none: O_EXCL).
QString writeNew(const QString& path, const QByteArray& bytes) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return QStringLiteral("不能写入 %1: %2").arg(path, QString::fromLocal8Bit(strerror(errno)));
    qsizetype done = 0;
    while (done < bytes.size()) {
        // write may accept fewer bytes than asked, so the loop goes on from where it stopped.
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0) break;
        done += n;
    }
    const bool ok = done == bytes.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) {
        // A partial file must not stay: the next start looks only at whether the files exist and
        // would take it for a complete one.
        QFile::remove(path);
        return QStringLiteral("不能写入 %1").arg(path);
    }
    return {};
}

}  // namespace

QString ensureTlsIdentity(const QString& apppath, bool* made) {
    if (made) *made = false;
    const QString certPath = wire::certificateFile(apppath), keyPath = wire::keyFile(apppath);
    const bool haveCert = QFile::exists(certPath), haveKey = QFile::exists(keyPath);
    if (haveCert && haveKey) return {};
    // Half a pair is useless: make both again.
    if (haveCert) QFile::remove(certPath);
    if (haveKey) QFile::remove(keyPath);

    Key key(EVP_EC_gen("P-256"));
    if (!key) return opensslError("EVP_EC_gen");
    Cert cert(X509_new());
    if (!cert) return opensslError("X509_new");
    // Version numbers count from 0 in the encoding, so 2 means X.509 v3.
    X509_set_version(cert.get(), 2);
    std::unique_ptr<BIGNUM, Free<BIGNUM, BN_free>> bn(BN_new());
    // A random number of at most 127 bits stays positive and fits in 16 bytes.
    if (!bn || !BN_rand(bn.get(), 127, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY)) return opensslError("BN_rand");
    BN_to_ASN1_INTEGER(bn.get(), X509_get_serialNumber(cert.get()));
    // Valid from a day ago, so that a client whose clock runs somewhat behind accepts it.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -24 * 3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 20L * 365 * 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    // X.509 limits a common name to 64 characters, so a long host name is cut.
    const QByteArray cn = (QStringLiteral("qrnsmain ") + QHostInfo::localHostName()).toUtf8().left(64);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(cn.constData()),
                               int(cn.size()), -1, 0);
    // Issuer equal to subject makes the certificate self-signed. The signature covers all fields,
    // so they must be set before X509_sign.
    X509_set_issuer_name(cert.get(), name);
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0) return opensslError("X509_sign");

    // Without cipher and password the key is written unencrypted and can be loaded without a
    // passphrase.
    const QByteArray keyPem = pem([&](BIO* b) {
        return PEM_write_bio_PrivateKey(b, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    });
    const QByteArray certPem = pem([&](BIO* b) { return PEM_write_bio_X509(b, cert.get()); });
    if (keyPem.isEmpty() || certPem.isEmpty()) return opensslError("PEM_write");
    if (QString e = writeNew(keyPath, keyPem); !e.isEmpty()) return e;
    if (QString e = writeNew(certPath, certPem); !e.isEmpty()) {
        // Removes the key just written, so that no half pair is left behind.
        QFile::remove(keyPath);
        return e;
    }
    if (made) *made = true;
    return {};
}

}  // namespace qrn::server
