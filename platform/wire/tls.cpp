/*
 * Loads the server's PEM certificate and key from two fixed file names, tells whether Qt has a
 * usable TLS backend, and renders a certificate digest as text.
 */
#include "tls.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSslSocket>
#include <QStringList>

namespace qrn::wire {

// The name is appended without a separator, so apppath has to end in one.
QString certificateFile(const QString& apppath) { return apppath + QStringLiteral("qrnsmain.crt"); }
QString keyFile(const QString& apppath) { return apppath + QStringLiteral("qrnsmain.key"); }

bool loadIdentity(const QString& apppath, TlsIdentity* out, QString* error) {
    QFile c(certificateFile(apppath)), k(keyFile(apppath));
    if (!c.open(QIODevice::ReadOnly) || !k.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("服务器证书或密钥不存在: %1, %2 (请运行 qrnsmain /REGSERVER)")
                     .arg(c.fileName(), k.fileName());
        return false;
    }
    const QList<QSslCertificate> certs = QSslCertificate::fromData(c.readAll(), QSsl::Pem);
    const QByteArray keyPem = k.readAll();
    QSslKey key(keyPem, QSsl::Ec, QSsl::Pem, QSsl::PrivateKey);
    // QSslKey must be told the algorithm, so the PEM is tried as an EC key first and as RSA when
    // that gives a null key.
    if (key.isNull()) key = QSslKey(keyPem, QSsl::Rsa, QSsl::Pem, QSsl::PrivateKey);
    if (certs.isEmpty() || key.isNull()) {
        *error = QStringLiteral("服务器证书或密钥无法读取: %1, %2").arg(c.fileName(), k.fileName());
        return false;
    }
    // *out is written only once both parts have been read, so a failure leaves it as it was.
    out->certificate = certs.first();
    out->key = key;
    return true;
}

QString tlsProblem() {
    if (QSslSocket::supportsSsl()) return {};
    return QStringLiteral("TLS 不可用: Qt 没有可用的 TLS 后端 (可用: %1)")
        .arg(QSslSocket::availableBackends().join(QStringLiteral(", ")));
}

QString fingerprint(const QSslCertificate& certificate) {
    const QByteArray hex = certificate.digest(QCryptographicHash::Sha256).toHex().toUpper();
    QStringList pairs;
    // SHA-256 gives 32 bytes, hence 64 hex digits and 32 pairs; the bytes 0a ff become "0A:FF".
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2) pairs.append(QString::fromLatin1(hex.mid(i, 2)));
    return pairs.join(QLatin1Char(':'));
}

}  // namespace qrn::wire
