#pragma once
// The staff password routines: the only code of the server that reads or writes YGZL.MM. Client
// statements never see the column (guard.h, docs/security.md). On PostgreSQL they run as the
// password role on a connection opened for the routine and closed after it (pgroles.h), and name
// the staff table with its schema.
#include <QString>

#include "database.h"
#include "requests.h"
#include "session.h"

namespace qrn::server {

// Result texts of the password routines besides "Y" and "N".
inline const QString kOldPasswordWrong = QStringLiteral("旧密码错误!");
inline const QString kNotAllowed = QStringLiteral("没有修改该员工密码的权限");
inline const QString kNoSuchStaff = QStringLiteral("员工不存在");
inline const QString kEmptyPassword = QStringLiteral("密码不能为空");

// Makes what the checks need before the first request is read (the hash checked in place of a
// missing one), so that no attempt pays for it.
void preparePasswordChecks();

// The login check of PQrnLogin: the staff rows of code dm (columns as the table has them) into
// *rows, and in *matched the row whose stored hash verifies typed (-1 when none). An unknown code,
// a row without a password and an older plain value all take the time of one verification and
// never log in. A code with a control character or longer than YGZL.DM, and an attempt that the
// LoginGuard refuses (another check of the code or the address runs, or its delay), get the refusal
// text without a check. Logs a failure. Empty text, or the error.
QString loginStaff(Session& s, const QString& dm, const QString& typed, db::ResultSet* rows, int* matched);

// The "password" op: "verifyadmin", "change", "set" or "upgrade" (docs/protocol.md). The result
// text ("Y", "N" or a refusal), or an error text in *error for a failed request.
QString passwordRoutine(Session& s, const wire::PasswordRequest& r, QString* error);

// PostgreSQL: installs pg_trgm (the caller search's index) when it is missing, as the connection's
// role, which must own the database. Empty text, or the error.
QString installTrigramExtension(db::Database& d);

// Replaces every plain value of YGZL.MM with its hash (CREATEDB and the schema upgrade). Empty
// text, or the error. changed, when given, receives the number of rows hashed.
QString hashPlainPasswords(db::Database& d, int* changed = nullptr);

}  // namespace qrn::server
