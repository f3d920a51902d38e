/*
 * Compares a live database with the schema definitions and returns the differences as text, an
 * empty list meaning none. Tables are compared both ways, so unknown and missing ones both show
 * up; columns and indexes are then compared for each defined table that exists. The mode sets how
 * strict the column comparison is. The phone index has its own check, whose findings come last.
 * Nothing is written to the database.
 */
#include "schemacheck.h"

#include <algorithm>

#include "phonenumbers.h"
#include "tables.h"

namespace qrn::schema {

namespace {

QString describe(const ColumnInfo& c) {
    QString s = c.type;
    if (c.length) s += QStringLiteral("(%1)").arg(c.length);
    if (c.precision) s += QStringLiteral("(%1,%2)").arg(c.precision).arg(c.scale);
    if (c.notNull) s += QStringLiteral(" NOT NULL");
    return s;
}

// The declared type without its width: "VARCHAR(20)" gives "VARCHAR".
QString baseType(const QString& declared) { return declared.section(QLatin1Char('('), 0, 0); }

// The found column is taken by value, so the allowances made for an upgraded database do not reach
// the caller's data. There NOT NULL is not compared, and on SQLite VARCHAR(10) passes for
// VARCHAR(20) as far as the type text goes, since both have the base VARCHAR. Length, precision
// and scale are compared in either mode.
bool sameColumn(const ColumnInfo& want, ColumnInfo have, SchemaEngine e, CheckMode mode) {
    if (mode == CheckMode::Upgraded) {
        have.notNull = want.notNull;
        if (e == SchemaEngine::SQLite && baseType(have.type) == baseType(want.type)) have.type = want.type;
    }
    return have.type == want.type && have.length == want.length && have.precision == want.precision &&
           have.scale == want.scale && have.notNull == want.notNull;
}

void checkColumns(const TableDef& t, const QVector<ColumnInfo>& have, SchemaEngine e, CheckMode mode,
                  QStringList& out) {
    // Runs parallel to the found columns, so a position in it also serves as index into them.
    QStringList haveNames;
    for (const auto& c : have) haveNames << c.name;
    for (const auto& h : have)
        if (!t.column(h.name)) out << QStringLiteral("%1.%2: not defined").arg(t.name, h.name);
    for (int i = 0; i < t.columns.size(); ++i) {
        const ColumnInfo want = expectedColumn(t.columns[i], e);
        const int at = haveNames.indexOf(want.name);
        if (at < 0) {
            out << QStringLiteral("%1.%2: missing").arg(t.name, want.name);
            continue;
        }
        // Order counts only in Created mode. Positions are reported from 1: a column found at
        // index 4 but defined at index 2 reads "at position 5, defined at 3".
        if (mode == CheckMode::Created && at != i)
            out << QStringLiteral("%1.%2: at position %3, defined at %4")
                       .arg(t.name, want.name)
                       .arg(at + 1)
                       .arg(i + 1);
        if (!sameColumn(want, have[at], e, mode))
            out << QStringLiteral("%1.%2: %3, defined %4")
                       .arg(t.name, want.name, describe(have[at]), describe(want));
    }
}

void checkIndexes(const TableDef& t, const QVector<IndexInfo>& have, QStringList& out) {
    QStringList seen;
    for (const auto& ix : t.allIndexes()) {
        const QString name = ix.name(t.name).toUpper();
        seen << name;
        auto it = std::find_if(have.begin(), have.end(), [&](const IndexInfo& i) { return i.name == name; });
        if (it == have.end()) {
            out << QStringLiteral("index %1: missing").arg(name);
            continue;
        }
        // Columns are compared in order, so an index on DH,HH is reported where HH,DH is defined.
        QStringList cols;
        for (const auto& c : ix.columns) cols << c.toUpper();
        if (it->columns != cols || it->unique != ix.unique)
            out << QStringLiteral("index %1: %2%3, defined %4%5")
                       .arg(name, it->unique ? QStringLiteral("unique ") : QString(),
                            it->columns.join(QLatin1Char(',')),
                            ix.unique ? QStringLiteral("unique ") : QString(), cols.join(QLatin1Char(',')));
    }
    // The reverse direction: whatever the loop above did not note in seen has no definition.
    for (const auto& i : have)
        // The phone index's GIN index is checked with the rest of that index.
        if (!seen.contains(i.name) && i.name != kPhoneTrigramIndex)
            out << QStringLiteral("index %1: not defined").arg(i.name);
}

}  // namespace

QStringList checkSchema(SchemaEngine e, const QueryFn& query, CheckMode mode) {
    QStringList out;
    Catalog cat(e, query);
    // The error is returned alone, because an unread catalog would make every table look missing.
    if (QString err = cat.load(); !err.isEmpty()) return {err};
    for (const auto& name : cat.tableNames())
        if (!findTable(name)) out << QStringLiteral("table %1: not defined").arg(name);
    for (const auto& t : allTables()) {
        if (!cat.hasTable(t.name)) {
            out << QStringLiteral("table %1: missing").arg(t.name);
            continue;
        }
        QVector<ColumnInfo> cols;
        QVector<IndexInfo> indexes;
        // A table whose columns cannot be read adds the error as a finding, and its indexes and
        // the remaining tables are still checked.
        if (QString err = cat.columns(t.name, &cols); !err.isEmpty())
            out << err;
        else
            checkColumns(t, cols, e, mode, out);
        if (QString err = cat.indexes(t.name, &indexes); !err.isEmpty())
            out << err;
        else
            checkIndexes(t, indexes, out);
    }
    return out << checkPhoneIndex(e, query);
}

}  // namespace qrn::schema
