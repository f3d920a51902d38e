#pragma once
// DDL texts generated from the table definitions. Both engines receive the same CREATE texts but
// for the fill factor of the transaction lines (PostgreSQL only); they differ too in how a column
// is widened (SQLite keeps no widths, so it needs none).
#include "tabledef.h"

namespace qrn::schema {

// "DOUBLE PRECISION", "FLOAT", "INTEGER", "NUMERIC(9,2)", "VARCHAR(20)", "CHAR(2)", "DATE".
QString columnTypeSql(const ColumnDef& c);

// The fill factor of QRNLDZL's pages on PostgreSQL, in percent.
constexpr int kLinesFillfactor = 70;
// The table's fill factor on the engine; 0 for the engine's default (full pages).
int fillfactor(const QString& table, SchemaEngine e);
// "ALTER TABLE t SET (fillfactor = n)" for a table with a fill factor of its own, else empty. It
// holds for pages written from then on; the pages already full stay full until rewritten.
QString fillfactorSql(const QString& table, SchemaEngine e);

QString createTableSql(const TableDef& t, SchemaEngine e);
QString createIndexSql(const TableDef& t, const IndexDef& ix, SchemaEngine e);
QString dropIndexSql(const QString& indexName, SchemaEngine e);
// Added columns are nullable whatever the definition says: existing rows have no value.
QString addColumnSql(const QString& table, const ColumnDef& c, SchemaEngine e);
QString dropColumnSql(const QString& table, const QString& column, SchemaEngine e);
// Widening a text column to its defined width; empty on SQLite, which does not enforce widths.
QString widenColumnSql(const QString& table, const ColumnDef& c, SchemaEngine e);

// Every CREATE TABLE, then every CREATE INDEX, of all tables. The phone index comes after
// (phonenumbers.h): on PostgreSQL it needs an extension that the database owner installs.
QStringList createSchemaSql(SchemaEngine e);

}  // namespace qrn::schema
