#pragma once
// The guard under client-written SQL: what a statement of the connection may do.
//   - Server: the server's own password routines, CREATEDB and DEMODATA; anything goes.
//   - Apply: statements the server builds itself: rows a client saves through a provider (the
//     server has checked their columns, and the rows of the rights tables against the session's
//     rights), and the posting and report routines (which may hold a client's condition). Staff
//     passwords (YGZL.MM) read as NULL and are never written; temporary work tables may be made.
//   - Client: the client's own statement text (provider opens, exesql): as Apply, and no new staff
//     row, no ATTACH/DETACH, no extension, no pragma that touches files. Unless the session is an
//     administrator's: no schema change at all, and no write to the rights tables (YGZL, USERMENU).
//     An administrator's schema changes still never replace, shadow or hook the staff table, nor
//     index its password column.
// At every level, the rights tables are never reached from inside a trigger or a view, and no
// temporary object takes their names.
// SQLite enforces it with an authorizer on the connection; PostgreSQL with the roles and column
// privileges of docs/security.md, the single-statement check below and pgChanges().
#include <QString>

struct sqlite3;
struct pg_conn;

namespace qrn::db {

enum class Trust { Client, Apply, Server };

struct GuardState {
    Trust trust = Trust::Server;
    // The session belongs to an administrator (decided by the server at login).
    bool administrator = false;
    // Why the authorizer last refused, for the operator; cleared before each statement.
    QString refusal;
    // An index of the staff table is being prepared (its columns are being resolved).
    bool indexingStaff = false;

    // Before each statement: no refusal yet, no index being made.
    void startStatement() {
        refusal.clear();
        indexingStaff = false;
    }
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

// What the open transaction of a PostgreSQL connection has written so far: rows of the system
// catalogs (every schema change writes some) and rows of the rights tables. The engine counts
// them itself, whatever statement, function, rule or trigger did the writing, so the difference
// of two readings around a statement says what that statement changed.
struct PgWrites {
    qint64 catalog = -1;  // -1: could not be read
    qint64 rights = -1;
    bool ok() const { return catalog >= 0 && rights >= 0; }
};
PgWrites pgWrites(pg_conn* conn);

// Refusal texts of the guard.
extern const QString kSchemaRefused;
extern const QString kRightsRefused;
extern const QString kStaffTableRefused;

}  // namespace qrn::db
