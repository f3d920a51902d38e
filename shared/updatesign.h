#pragma once
// The signature of a published desk-client build. The publisher signs, with an Ed25519 secret
// key, the text "qrncmain " + version + "\n" + the hex BLAKE2b-256 digest of the program file;
// the updater checks that signature with the public key of its settings before the downloaded
// program may replace the installed one. Keys and signatures travel as base64 text.
#include <QByteArray>
#include <QString>

namespace qrn {

// The signed text of a build: version label and the program file's bytes.
QByteArray updateSignedText(const QString& version, const QByteArray& program);

// A new key pair (base64); false when libsodium could not start.
bool makeUpdateKeys(QString* publicKey, QString* secretKey);
// The signature of a build (base64), empty for a malformed secret key.
QString signUpdate(const QString& version, const QByteArray& program, const QString& secretKey);
// True when signature is a valid signature of the build under publicKey; else false with why.
bool verifyUpdate(const QString& version, const QByteArray& program, const QString& signature,
                  const QString& publicKey, QString* why = nullptr);

}  // namespace qrn
