#pragma once
// Table definitions as data. One TableDef per table drives the DDL of both engines, the
// upgrade, the index rebuild and the schema checks.
#include <QString>
#include <QStringList>
#include <QVector>

namespace qrn::schema {

enum class SchemaEngine { SQLite, PostgreSQL };

enum class ColType { Integer, Double, Float, Numeric, Varchar, Char, Date };

struct ColumnDef {
    QString name;
    ColType type = ColType::Integer;
    int width = 0;  // VARCHAR/CHAR: length in GBK bytes; NUMERIC: precision
    int scale = 0;  // NUMERIC: digits after the point
    bool notNull = false;
};

struct IndexDef {
    QStringList columns;
    bool unique = false;
    // The table's name, "_" and the column names run together: QRNLDZL_XH.
    QString name(const QString& table) const;
};

struct TableDef {
    QString name;
    QVector<ColumnDef> columns;
    QVector<IndexDef> indexes;
    // Indexes of this system's own lookups beyond the listed ones, chosen from the engines' query
    // plans: created with the table and by the upgrade, checked with the others, and left alone
    // by the index rebuild.
    QVector<IndexDef> lookupIndexes;

    const ColumnDef* column(const QString& name) const;
    QStringList columnNames() const;
    // indexes followed by lookupIndexes.
    QVector<IndexDef> allIndexes() const { return indexes + lookupIndexes; }
};

// Builds a table from the compact column notation used by the table files:
//   entries separated by ","; an entry is one or more names followed by one type;
//   types: I INTEGER, D DOUBLE PRECISION, F FLOAT, DT DATE, V<n> VARCHAR(n), C<n> CHAR(n),
//   N<p>.<s> NUMERIC(p,s); a trailing "!" means NOT NULL.
//   A name may hold ranges in braces, expanded left to right: "SL{1-20}" is SL1..SL20,
//   "CCSYUE{01-12}{1-5}" keeps the leading zero of the month and runs the slot fastest.
// Indexes: entries separated by ","; columns joined by "+"; "U:" in front marks a unique one.
// A malformed notation is a programming error: it aborts with the offending entry.
TableDef makeTable(const QString& name, const QString& columns, const QString& indexes = {});

// t with the lookup indexes in the index notation above added.
TableDef withLookupIndexes(TableDef t, const QString& indexes);

// Expands one name pattern ("SL{1-20}") to its names.
QStringList expandNames(const QString& pattern);

}  // namespace qrn::schema
