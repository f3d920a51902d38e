/*
 * Builds SQL text from the table definitions and runs nothing itself; the caller executes each
 * statement. The column texts of CREATE, ADD COLUMN and widening all come from columnTypeSql, so a
 * column gets the same type whichever way it arrives. An empty result from fillfactorSql or
 * widenColumnSql means that there is nothing to run.
 */
#include "ddl.h"

#include "tables.h"

namespace qrn::schema {

QString columnTypeSql(const ColumnDef& c) {
    switch (c.type) {
        case ColType::Integer:
            return QStringLiteral("INTEGER");
        case ColType::Double:
            return QStringLiteral("DOUBLE PRECISION");
        case ColType::Float:
            return QStringLiteral("FLOAT");
        case ColType::Numeric:
            // Width is the total number of digits and scale those after the point: 9 and 2 give
            // "NUMERIC(9,2)".
            return QStringLiteral("NUMERIC(%1,%2)").arg(c.width).arg(c.scale);
        case ColType::Varchar:
            return QStringLiteral("VARCHAR(%1)").arg(c.width);
        case ColType::Char:
            return QStringLiteral("CHAR(%1)").arg(c.width);
        case ColType::Date:
            return QStringLiteral("DATE");
    }
    // Reached only by a type without a case above; a statement built from it would name a column
    // without a type.
    return {};
}

int fillfactor(const QString& table, SchemaEngine e) {
    // The transaction lines keep room on their pages on PostgreSQL: the reports rewrite their net
    // revenue ZJE, a column in no index, and a new row version that fits on its page takes no
    // entry in the table's fifteen indexes (a HOT update).
    return e == SchemaEngine::PostgreSQL && table == QLatin1String("QRNLDZL") ? kLinesFillfactor : 0;
}

QString fillfactorSql(const QString& table, SchemaEngine e) {
    const int f = fillfactor(table, e);
    // 0 stands for the engine's default and yields no statement, so an engine other than
    // PostgreSQL never receives this syntax.
    return f ? QStringLiteral("ALTER TABLE %1 SET (fillfactor = %2)").arg(table).arg(f) : QString();
}

QString createTableSql(const TableDef& t, SchemaEngine e) {
    QStringList cols;
    for (const auto& c : t.columns)
        cols << c.name + QLatin1Char(' ') + columnTypeSql(c) +
                    (c.notNull ? QStringLiteral(" NOT NULL") : QString());
    const int f = fillfactor(t.name, e);
    // Setting the factor at creation leaves room on the pages from the first row on, with no later
    // ALTER.
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(t.name, cols.join(QStringLiteral(", "))) +
           (f ? QStringLiteral(" WITH (fillfactor = %1)").arg(f) : QString());
}

QString createIndexSql(const TableDef& t, const IndexDef& ix, SchemaEngine) {
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
        .arg(ix.unique ? QStringLiteral("UNIQUE ") : QString(), ix.name(t.name), t.name,
             ix.columns.join(QStringLiteral(", ")));
}

QString dropIndexSql(const QString& indexName, SchemaEngine) {
    // The index name is enough without its table, since both engines keep index names unique
    // across tables.
    return QStringLiteral("DROP INDEX ") + indexName;
}

QString addColumnSql(const QString& table, const ColumnDef& c, SchemaEngine) {
    // c.notNull is left out on purpose: without a default, NOT NULL would make the statement fail
    // on a table with rows.
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(table, c.name, columnTypeSql(c));
}

QString dropColumnSql(const QString& table, const QString& column, SchemaEngine) {
    return QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(table, column);
}

QString widenColumnSql(const QString& table, const ColumnDef& c, SchemaEngine e) {
    if (e == SchemaEngine::SQLite) return {};
    return QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3").arg(table, c.name, columnTypeSql(c));
}

// Tables and indexes go in two passes, so every index statement finds its table already created.
QStringList createSchemaSql(SchemaEngine e) {
    QStringList out;
    for (const auto& t : allTables()) out << createTableSql(t, e);
    for (const auto& t : allTables())
        for (const auto& ix : t.allIndexes()) out << createIndexSql(t, ix, e);
    return out;
}

}  // namespace qrn::schema
