#pragma once
// The signature of a published desk-client build. The publisher signs, with an Ed25519 secret
// key, the text "qrncmain " + version + "\n" + the hex BLAKE2b-256 digest of the program file;
// the updater checks that signature with the public key of its settings before the downloaded
// program may replace the installed one. The digest is taken as the bytes arrive
// (UpdateVerifier), so a build is never held whole in memory. Keys and signatures travel as
// base64 text. Reasons are for the operator, in Chinese.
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

// The same check over a build that arrives in pieces: add() each piece in order, then finish().
class UpdateVerifier {
  public:
    UpdateVerifier();
    ~UpdateVerifier();
    UpdateVerifier(const UpdateVerifier&) = delete;
    UpdateVerifier& operator=(const UpdateVerifier&) = delete;
    void add(const char* data, qsizetype size);
    void add(const QByteArray& piece) { add(piece.constData(), piece.size()); }
    qsizetype size() const { return size_; }
    // Checks the signature of the bytes added; once only.
    bool finish(const QString& version, const QString& signature, const QString& publicKey,
                QString* why = nullptr);

  private:
    struct State;
    State* state_;
    qsizetype size_ = 0;
};

// Compares version labels by their numbers ("3.10" after "3.9"; "2024-03-05" as 2024, 3, 5):
// -1, 0 or 1; false in *ok when either label holds no number.
int compareVersions(const QString& a, const QString& b, bool* ok = nullptr);

}  // namespace qrn
