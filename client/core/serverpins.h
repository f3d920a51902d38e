#pragma once
// The servers this desk trusts: the fingerprint of each server's TLS certificate as the operator
// accepted it at the first connection, in "PCSERVERCERT.INI" beside the program (one section per
// "address:port", the fingerprint under "substr"). A later connection to the same server must show
// the same certificate, else it is refused; nobody is asked again (as SSH does with known hosts).
#include <QSslCertificate>
#include <QString>

namespace qrn::client {

inline const QString kServerPinsFile = QStringLiteral("PCSERVERCERT.INI");

// The section of a server.
QString serverPinKey(const QString& host, quint16 port);
// The fingerprint trusted for the server, empty when none yet.
QString pinnedFingerprint(const QString& host, quint16 port);
bool pinServer(const QString& host, quint16 port, const QString& fingerprint);

// Decides on the certificate a server showed: true when it is the pinned one, or when none is
// pinned and the operator trusts it (asked through the messenger; then it is pinned). False with
// *error otherwise.
bool acceptServerCertificate(const QString& host, quint16 port, const QSslCertificate& certificate,
                             QString* error);

}  // namespace qrn::client
