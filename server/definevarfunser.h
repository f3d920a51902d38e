#pragma once
// The server's shared SQL routines. Statements take bound values ("?"); a failing statement
// is written to the error log with its text.
#include <QString>
#include <QVariantList>

#include "database.h"
#include "session.h"

namespace qrn::server {

// Opens sql and reads its rows into out. False on failure (statement text logged, out empty).
bool opensql(Session& s, const QString& sql, const QVariantList& params, db::ResultSet* out);
// Runs a statement without rows inside whatever transaction is open. "Y" or the database's
// message (the statement text is logged). rowsAffected receives the count of changed rows.
QString execsql(Session& s, const QString& sql, const QVariantList& params = {}, int* rowsAffected = nullptr);
// The next value of counter name as text (whole number), "0" when DUAL has no row, "Error"
// on failure (the message is logged). Drawn atomically against every process.
QString getnextvalser(Session& s, const QString& name);
// One draw of counter name from connection d. Document numbers ("gendjhm") are raised one by one,
// so that the next number after a set counter is its value + 1; row keys come from the
// connection's block of keys (Database::nextkey). Both share DUAL.GID and never repeat.
qint64 drawCounter(db::Database& d, const QString& name, QString* error);
// Cost price DJ of product spcode from QRNWZZDMODEL; 0 when there is none.
double getspdj(Session& s, const QString& spcode);

// The session's connection, reopened when it was closed; null with *error when there is none.
db::Database* connection(Session& s, QString* error);
// A value read from the database as a number; null and empty read as 0.
double num(const QVariant& v);
// A value read from the database as text, blanks removed at both ends.
QString text(const QVariant& v);

}  // namespace qrn::server
