#pragma once
// TLS on the wire (Qt Network over its OpenSSL backend): the server's certificate and key, and the
// certificate's fingerprint by which a client pins it.
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

namespace qrn::wire {

// The setting (PC.INI of the server and of the desk) that allows plain TCP when it is "1" on both
// sides; TLS otherwise.
inline const QString kPlainSetting = QStringLiteral("不加密连接");

struct TlsIdentity {
    QSslCertificate certificate;
    QSslKey key;
};

// The server's files beside its program: certificate (PEM) and private key (PEM, mode 0600).
QString certificateFile(const QString& apppath);
QString keyFile(const QString& apppath);

// Reads the certificate and key; false with *error when either is missing or unreadable.
bool loadIdentity(const QString& apppath, TlsIdentity* out, QString* error);

// Empty when this process can speak TLS (the backend loads), else why not.
QString tlsProblem();

// The SHA-256 digest of the certificate (DER) as upper-case hex pairs joined by ':'.
QString fingerprint(const QSslCertificate& certificate);

}  // namespace qrn::wire
