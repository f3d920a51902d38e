#pragma once
// The server's TLS certificate and key, made by REGSERVER when there are none: an EC key (P-256)
// and a self-signed certificate for it, beside the program (wire::certificateFile, wire::keyFile),
// both of mode 0600. The desk pins the certificate at its first connection, so it is kept as long
// as the files are.
#include <QString>

namespace qrn::server {

// Makes the files when either is missing; empty text when they exist afterwards, else why not.
// *made tells whether new ones were written.
QString ensureTlsIdentity(const QString& apppath, bool* made = nullptr);

}  // namespace qrn::server
