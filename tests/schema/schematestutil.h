#pragma once
// Helpers of the schema tests: a whole-database snapshot and a database of an older version.
#include <QString>
#include <QStringList>

#include "database.h"
#include "tabledef.h"

namespace qrn::test {

schema::SchemaEngine schemaEngineOf(db::Database& db);

// Every table with its columns, types and indexes, and every row as text, sorted: two equal
// snapshots mean the run between them changed nothing.
QStringList snapshot(db::Database& db);

// A database as an older version left it: the tables the upgrade creates are missing, the
// later columns are missing, the old columns (single price slot PP/DJ/YD, prepaid-water slots
// of the bucket day book, ...) are there, QRNBZDM.SM is 20 wide, and some indexes carry
// their old single-column names. Empty text on success.
QString createOlderDatabase(db::Database& db);

// Values of one row as text, read with a bound key.
QStringList rowTexts(db::Database& db, const QString& table, const QStringList& columns, const QString& where,
                     const QVariantList& params);

}  // namespace qrn::test
