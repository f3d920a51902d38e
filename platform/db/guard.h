#pragma once
// The guard under client-written SQL: what a statement of the connection may do.
//   - Server: the server's own routines (login, the password routines, CREATEDB); anything goes.
//   - Apply: rows a client saves through a provider (the server builds the statement and has checked
//     the columns): staff passwords (YGZL.MM) read as NULL and are never written.
//   - Client: the client's own statement text (provider opens, exesql, changekc's condition): as
//     Apply, and no new staff row, no ATTACH/DETACH, no extension, no pragma that touches files,
//     nothing that replaces or hooks the staff table.
// SQLite enforces it with an authorizer on the connection; PostgreSQL with the roles and column
// privileges of docs/security.md, plus the single-statement check below.
#include <QString>

struct sqlite3;
struct pg_conn;

namespace qrn::db {

enum class Trust { Client, Apply, Server };

struct GuardState {
    Trust trust = Trust::Server;
};

// Installs the authorizer (and turns extension loading off, defensive mode on). st must outlive
// the connection.
void installSqliteGuard(sqlite3* h, GuardState* st);

// Refusal when the text is not exactly one statement (PostgreSQL's own message), else empty.
// The text is checked as the Qt driver will send it: with bound values, ":name" placeholders
// (named) or "?" placeholders become $1, $2, ...; without, it goes as it stands.
QString pgOneStatement(pg_conn* conn, const QString& sql, bool bound, bool named);

// The text the Qt driver sends to PostgreSQL for a prepared statement.
QString pgSentText(const QString& sql, bool named);

}  // namespace qrn::db
