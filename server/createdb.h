#pragma once
// A fresh database: the whole schema, the key counter row, the column descriptions of the
// filter dialog, the default codes, the shop unit "01" and its administrator "ADMIN".
#include <QString>

#include "catalog.h"
#include "database.h"

namespace qrn::server {

schema::SchemaEngine schemaEngine(db::Engine e);
// The schema runners' callbacks over a connection of this process. Values come back as text;
// a whole DOUBLE PRECISION value is written without fraction or exponent.
schema::ExecFn schemaExec(db::Database& db);
schema::QueryFn schemaQuery(db::Database& db);

// Creates everything in one transaction. Refuses a database that already has tables and an
// empty password. Empty text on success, else the reason (nothing is left behind then, but for
// the staff table of a separate staffDb). staffDb: on PostgreSQL the connection of the password
// role, which creates and owns the staff table (docs/security.md); null: db does everything.
QString createdb(db::Database& db, const QString& adminPassword, db::Database* staffDb = nullptr);

}  // namespace qrn::server
