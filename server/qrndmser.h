#pragma once
// The server's data module: the database alias "wpqrn" and the connection under it.
//
// The alias is defined in the server's PC.INI by the section "wpqrn.engine" ("SQLite" or
// "PostgreSQL"), with "wpqrn.file" (SQLite), or "wpqrn.host", "wpqrn.port", "wpqrn.database",
// "wpqrn.user" and "wpqrn.passwordfile" (a file of mode 0600 holding the password), and for the
// password routines "wpqrn.authuser" and "wpqrn.authpasswordfile" (docs/security.md).
// Without an alias the SQLite file wpqrn.db in the program folder is the database.
#include <QString>

#include "database.h"
#include "session.h"

namespace qrn::server {

enum class AliasState { Defined, DefaultFile, None };

// Reads the alias; None when no alias is defined and no wpqrn.db lies in the folder.
AliasState readAlias(const QString& apppath, db::AliasConfig* cfg);
// The alias for a database that CREATEDB is about to create (default: wpqrn.db in the folder).
db::AliasConfig aliasForCreate(const QString& apppath);

// Opens the connection under the alias into the session and sets dbtype "MDB". Empty text on
// success, else why it failed (the session then runs on without a connection). On PostgreSQL it
// checks the roles first (pgroles.h): a set-up that docs/security.md forbids becomes the
// session's refusal, which every request then answers.
QString connectdb(Session& s);

}  // namespace qrn::server
