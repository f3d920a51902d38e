/*
 * Turns a password into a text fit for the settings file and back. protectPassword tries the
 * desktop's secret store first and encrypts with the user's key file when that gives nothing; the
 * prefix of the result, secret: or box:, records the way taken, and unprotectPassword picks the
 * reverse step by it. Failure travels as an empty text or false, so callers must check before
 * saving. rememberedPassword also accepts the older scrambled form, a fixed-table XOR that needs
 * no key.
 */
#include "passwordstore.h"

// glib names a member "signals", which Qt defines as a word of its own.
#undef signals
#include <libsecret/secret.h>
#include <sodium.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "definevar.h"
#include "settings.h"

namespace qrn::client {

namespace {

const QString kSecretPrefix = QStringLiteral("secret:");
const QString kBoxPrefix = QStringLiteral("box:");
const QString kScrambleMarker = QStringLiteral("QRNPW");
const ushort kScrambleTable[] = {0x0B, 0x03, 0x0E, 0x05, 0x09, 0x01, 0x0D, 0x06, 0x0A, 0x02, 0x0C, 0x07};
bool g_secretStore = true;

// Items are matched by this schema name as well as by folder and id, so renaming it or an
// attribute leaves the passwords already stored unfound.
const SecretSchema* schema() {
    static const SecretSchema s = {"qrn.qrncmain.RememberedPassword",
                                   SECRET_SCHEMA_NONE,
                                   {{"folder", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                    {"id", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                    {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                   0,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr};
    return &s;
}

bool secretStoreUsable() { return g_secretStore && !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"); }

QString storeSecret(const QString& password, const QString& name) {
    if (!secretStoreUsable()) return {};
    // One secret per program folder and id: storing again replaces the item.
    const QByteArray id = name.toLatin1();
    // The folder is part of the item's key but not of the returned text, which holds only the id:
    // a lookup finds the item only while appdir is the same.
    const QByteArray folder = appdir.toUtf8();
    const QByteArray pw = password.toUtf8();
    GError* error = nullptr;
    const QByteArray label = QByteArrayLiteral("qrncmain ") + id;
    const gboolean ok = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.constData(),
                                                   pw.constData(), nullptr, &error, "folder",
                                                   folder.constData(), "id", id.constData(), nullptr);
    if (error) g_error_free(error);
    return ok ? kSecretPrefix + QString::fromLatin1(id) : QString();
}

bool lookupSecret(const QString& id, QString* password) {
    if (!secretStoreUsable()) return false;
    const QByteArray folder = appdir.toUtf8();
    const QByteArray key = id.toLatin1();
    GError* error = nullptr;
    gchar* pw = secret_password_lookup_sync(schema(), nullptr, &error, "folder", folder.constData(), "id",
                                            key.constData(), nullptr);
    if (error) g_error_free(error);
    if (!pw) return false;
    *password = QString::fromUtf8(pw);
    secret_password_free(pw);
    return true;
}

// The user's key, made on first use; empty when it cannot be read or made.
QByteArray userKey(bool create) {
    const QString path = passwordKeyPath();
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray k = f.readAll();
        if (k.size() == crypto_secretbox_KEYBYTES) return k;
        return {};
    }
    // Opening must not make a key: a fresh one could not decrypt an existing text.
    if (!create) return {};
    QDir().mkpath(QFileInfo(path).absolutePath());
    ::chmod(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), 0700);
    QByteArray k(crypto_secretbox_KEYBYTES, '\0');
    randombytes_buf(k.data(), size_t(k.size()));
    QFile out(path);
    // NewOnly refuses an existing file, so a key that another process made first is read instead
    // of overwritten; the call with false cannot recurse further.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return userKey(false);  // another process made it
    // Narrowed to the owner before the key bytes are written.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A partial file is removed, because userKey gives no key for a file of the wrong length and
    // does not replace it.
    if (out.write(k) != k.size()) {
        out.remove();
        return {};
    }
    out.close();
    return k;
}

QString seal(const QString& password) {
    if (sodium_init() < 0) return {};
    const QByteArray key = userKey(true);
    if (key.isEmpty()) return {};
    const QByteArray plain = password.toUtf8();
    // The layout is nonce, then MAC and ciphertext: 24 + 16 + n bytes, so an 8-byte password makes
    // 48 bytes and 64 base64 characters. The nonce is fresh for each text and travels with it, as
    // opening needs the same one.
    QByteArray box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.constData()), size_t(plain.size()),
                          nonce, reinterpret_cast<const unsigned char*>(key.constData()));
    return kBoxPrefix + QString::fromLatin1(box.toBase64());
}

bool open(const QString& text, QString* password) {
    if (sodium_init() < 0) return false;
    const QByteArray key = userKey(false);
    const QByteArray box = QByteArray::fromBase64(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Guarantees room for nonce and MAC, so that the lengths computed below cannot go negative; a
    // box of exactly that size holds an empty password.
    if (key.isEmpty() || box.size() < int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        return false;
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
    const qsizetype cipher = box.size() - qsizetype(crypto_secretbox_NONCEBYTES);
    QByteArray plain(cipher - qsizetype(crypto_secretbox_MACBYTES), '\0');
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                   nonce + crypto_secretbox_NONCEBYTES, size_t(cipher), nonce,
                                   reinterpret_cast<const unsigned char*>(key.constData())) != 0)
        return false;
    *password = QString::fromUtf8(plain);
    return true;
}

// XOR with the same table undoes itself, so one function serves both directions; the character at
// index 12 uses entry 0 again.
QString xorByPosition(const QString& text) {
    QString out = text;
    for (int i = 0; i < out.size(); ++i)
        out[i] = QChar(ushort(out[i].unicode() ^ kScrambleTable[size_t(i) % std::size(kScrambleTable)]));
    return out;
}

}  // namespace

QString passwordKeyPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/qrn/remember.key");
}

void setSecretStoreEnabled(bool on) { g_secretStore = on; }

QString protectPassword(const QString& password, const QString& id) {
    const QString s = storeSecret(password, id);
    return s.isEmpty() ? seal(password) : s;
}

bool isProtectedPassword(const QString& stored) {
    return stored.startsWith(kSecretPrefix) || stored.startsWith(kBoxPrefix);
}

bool unprotectPassword(const QString& stored, QString* password) {
    if (stored.startsWith(kSecretPrefix)) return lookupSecret(stored.mid(kSecretPrefix.size()), password);
    if (stored.startsWith(kBoxPrefix)) return open(stored.mid(kBoxPrefix.size()), password);
    return false;
}

QString rememberedPassword(const QString& stored) {
    QString pw;
    if (unprotectPassword(stored, &pw)) return pw;
    // A secret: or box: text that fails also lands here; unscramblestr gives an empty text unless
    // the marker comes out.
    return unscramblestr(stored);
}

namespace {
const QString kSmsPasswordKey = QStringLiteral("短信账号密码");
}

QString storedSmsPassword() {
    QString pw;
    return unprotectPassword(readini(kSmsPasswordKey, QString()).trimmed(), &pw) ? pw : QString();
}

bool storeSmsPassword(const QString& password) {
    const QString stored = password.isEmpty() ? QString() : protectPassword(password);
    // Protection failed: return before writeini, so the text already in the settings stays.
    if (!password.isEmpty() && stored.isEmpty()) return false;
    return writeini(kSmsPasswordKey, stored);
}

QString scramblestr(const QString& text) {
    // The marker is added before the XOR, so the text itself starts at table index 5; reversing
    // comes last. A 30-character text gives 35 characters.
    QString s = xorByPosition(kScrambleMarker + text.left(30));
    std::reverse(s.begin(), s.end());
    return s;
}

QString unscramblestr(const QString& text) {
    QString s = text;
    // The steps of scramblestr in reverse order: positions count from the marker, so the reversal
    // has to come before the XOR.
    std::reverse(s.begin(), s.end());
    s = xorByPosition(s);
    if (!s.startsWith(kScrambleMarker)) return {};
    return s.mid(kScrambleMarker.size()).left(30);
}

}  // namespace qrn::client
