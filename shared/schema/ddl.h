#pragma once
// DDL texts generated from the table definitions. Both engines receive the same CREATE texts;
// they differ only in how a column is widened (SQLite keeps no widths, so it needs none).
#include "tabledef.h"

namespace qrn::schema {

// "DOUBLE PRECISION", "FLOAT", "INTEGER", "NUMERIC(9,2)", "VARCHAR(20)", "CHAR(2)", "DATE".
QString columnTypeSql(const ColumnDef& c);

QString createTableSql(const TableDef& t, SchemaEngine e);
QString createIndexSql(const TableDef& t, const IndexDef& ix, SchemaEngine e);
QString dropIndexSql(const QString& indexName, SchemaEngine e);
// Added columns are nullable whatever the definition says: existing rows have no value.
QString addColumnSql(const QString& table, const ColumnDef& c, SchemaEngine e);
QString dropColumnSql(const QString& table, const QString& column, SchemaEngine e);
// Widening a text column to its defined width; empty on SQLite, which does not enforce widths.
QString widenColumnSql(const QString& table, const ColumnDef& c, SchemaEngine e);

// Every CREATE TABLE, then every CREATE INDEX, of all tables, then the triggers.
QStringList createSchemaSql(SchemaEngine e);

}  // namespace qrn::schema
