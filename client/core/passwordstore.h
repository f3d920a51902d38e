#pragma once
// The remembered login password, protected per operating-system user: kept in the desktop's
// secret store (libsecret) where one runs, else encrypted (libsodium secretbox) with a key of the
// user's own in a file only that user can read. PC.INI receives only a reference or the
// ciphertext, never the password.
#include <QString>

namespace qrn::client {

// The text to store as 用户密码; empty when the password could not be protected. Each id names
// one secret of the program folder in the desktop's store ("remembered" is the login's).
QString protectPassword(const QString& password, const QString& id = QStringLiteral("remembered"));
// True for a text that protectPassword made (a reference or a ciphertext, never a password).
bool isProtectedPassword(const QString& stored);
// The password of a stored text; false when it does not unprotect for this user.
bool unprotectPassword(const QString& stored, QString* password);
// The password of a stored text: the protected form, else the older scrambled form; empty when
// neither yields one.
QString rememberedPassword(const QString& stored);

// The unit's SMS account password on this station, protected as the remembered login password
// is, under the local PC.INI key 短信账号密码 (the unit row never holds it in the clear). Empty
// when none is stored or it does not unprotect; storing an empty one removes it.
QString storedSmsPassword();
bool storeSmsPassword(const QString& password);

// The older scrambled form, read only: reversed, each character combined with a table by
// position, a five-character marker in front, at most 30 characters kept.
QString unscramblestr(const QString& text);
QString scramblestr(const QString& text);

// Where the per-user key lives ($XDG_CONFIG_HOME/qrn/remember.key).
QString passwordKeyPath();
// Whether the secret store is tried (it needs a D-Bus session); tests switch it off.
void setSecretStoreEnabled(bool on);

}  // namespace qrn::client
