#pragma once
// The maintenance functions of the system-parameter form, without widgets: password change,
// document and card counters, backup, skins and bulk deletion.
#include <QString>
#include <QStringList>

namespace qrn::client {

inline const QString kOldPasswordWrong = QStringLiteral("旧密码错误!");
inline const QString kPasswordsDiffer = QStringLiteral("两次密码输入不同! ");
inline const QString kPasswordSaved = QStringLiteral("修改密码保存成功!");
inline const QString kPasswordSaveError = QStringLiteral("修改密码保存错误!");
inline const QString kSaved = QStringLiteral("保存成功! ");
inline const QString kSaveFailed = QStringLiteral("保存错误! ");
inline const QString kBackupDone = QStringLiteral("备份成功! ");
inline const QString kBackupFailed = QStringLiteral("备份错误! ");
inline const QString kSmsPasswordNotStored = QStringLiteral("短信账号密码无法加密保存,未保存! ");

enum class PasswordCheck { Ok, OldWrong, NewDiffers };
// The checks of 保存: the old password against the one typed at login, the new against its
// confirmation, both trimmed as the login trims.
PasswordCheck checkPasswordChange(const QString& oldText, const QString& newText, const QString& again);
// Stores the hash of the trimmed new password on the staff row the login reads (the user's code
// and unit); shows the outcome. True when exactly that one row was changed.
bool savePassword(const QString& newText);

// Sets the document-number counter so that the next number is n + 1. The counter is shared with
// the row keys, so it is never lowered: a number below the current value is refused, the number
// the panel shows (the one just drawn) is accepted.
bool setDocumentCounter(const QString& number);
// Sets the unit's card counter to a whole number.
bool setCardCounter(const QString& number);
// Has the server back the database up into its folder path (a folder on the server's machine).
bool backupTo(const QString& path);

// Skin folder names under appdir + "skins/" (no name with a dot).
QStringList skinNames();

// The groups of the deletion panel, in the order they are processed.
QStringList deletionGroups();
// Deletes the ticked groups (after the two questions); one line per group: its caption and
// "完成" or the first error. Empty when a question was answered no.
QStringList deleteGroups(const QStringList& ticked);

}  // namespace qrn::client
