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
// the staff table of a separate staffDb). On PostgreSQL with roles of their own (docs/security.md)
// staffDb is the password role's connection, which creates and owns the staff table, and ownerDb
// the owner role's, which creates and owns the rest; client is the client's role's, which is
// granted the rows. Null (both): client does everything.
QString createdb(db::Database& client, const QString& adminPassword, db::Database* staffDb = nullptr,
                 db::Database* ownerDb = nullptr);

}  // namespace qrn::server
