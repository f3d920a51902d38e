#pragma once
// The PostgreSQL roles of the server (docs/security.md): the client's role (the alias's user),
// which runs the client's statements on the process's one connection; the password role
// (authuser), which owns the staff table and makes the backups; the owner role (owneruser),
// which owns the database and its tables and runs an administrator's schema changes. The two
// others are connected for one routine at a time.
#include <QString>
#include <memory>

#include "database.h"

namespace qrn::server {

enum class PgRole { Client, Staff, Owner };

// The alias logging in as that role; the client's when the alias names no such role.
db::AliasConfig roleConfig(const db::AliasConfig& cfg, PgRole role);
// True when the alias names a role of its own for r (always true for Client).
bool hasRole(const db::AliasConfig& cfg, PgRole r);

// Opens a connection as the role. The password role's search path is its own schema and
// pg_catalog only, so nothing another role made is ever found by an unqualified name; the
// owner's waits at most a while for a lock (a schema change behind an open list fails, it
// does not hang).
std::unique_ptr<db::Database> openRole(const db::AliasConfig& cfg, PgRole role, QString* error);

// The staff table as the password routines name it on d: the password role's own schema on
// PostgreSQL, public's without a password role, plain YGZL on SQLite.
QString staffTable(const db::Database& d);

// Checks the roles of the alias on a PostgreSQL connection (any of them): no role is a superuser,
// may create roles or belongs to pg_execute_server_program, pg_read_server_files or
// pg_write_server_files; the client's role cannot end or cancel other sessions, cannot become
// another role of the alias, and (with a password role) owns nothing and may create in no schema.
// Empty when all holds (and on SQLite), else the refusal, which names docs/security.md.
QString checkRoles(db::Database& d);

// True when a client statement changes the schema (CREATE, ALTER, DROP, ...); a temporary table
// is not a change of the schema.
bool isSchemaChange(const QString& sql);

}  // namespace qrn::server
