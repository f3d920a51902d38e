/*
 * Keeps a picture of the tables, indexes, views and columns in a SQLite or PostgreSQL database,
 * read through a query function that the caller supplies. load() reads the names and must run
 * before the has... lookups can find anything; column lists are fetched on first use and cached.
 * After a schema change the caller reports it through the note... methods, which adjust the
 * picture without asking the database again. expectedColumn puts a definition into the same form
 * as a column read back, so that the two can be compared.
 */
#include "catalog.h"

#include <QRegularExpression>

#include "ddl.h"

namespace qrn::schema {

namespace {

// Booleans arrive as text in more than one spelling; anything else, an empty cell included, counts
// as false.
bool truth(const QString& v) {
    return v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
           v.compare(QLatin1String("t"), Qt::CaseInsensitive) == 0;
}

// Names are stored and looked up in upper case, so PostgreSQL's lower-case names and the
// definitions' spelling meet on one key.
QString key(const QString& name) { return name.toUpper(); }

// A row shorter than expected gives an empty text here, which the callers then read as 0 or false.
QString cell(const QStringList& row, int i) { return i < row.size() ? row[i] : QString(); }

}  // namespace

bool isPlainIdentifier(const QString& name) {
    // columns() and indexes() paste the table name into a quoted SQL literal, so they test it here
    // first. An empty name, or one with a quote or a blank inside, fails.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

ColumnInfo expectedColumn(const ColumnDef& c, SchemaEngine e) {
    ColumnInfo info;
    info.name = c.name.toUpper();
    info.notNull = c.notNull;
    // On SQLite the whole declared type is one text, as columns() reads it back, so width and
    // scale are not set apart.
    if (e == SchemaEngine::SQLite) {
        info.type = columnTypeSql(c);
        return info;
    }
    // These are the spellings that information_schema.columns uses in data_type. Precision is set
    // for numeric alone, matching columns(), because PostgreSQL also reports a precision for
    // integer and double columns.
    switch (c.type) {
        case ColType::Integer:
            info.type = QStringLiteral("integer");
            break;
        case ColType::Double:
        case ColType::Float:
            info.type = QStringLiteral("double precision");
            break;
        case ColType::Numeric:
            info.type = QStringLiteral("numeric");
            info.precision = c.width;
            info.scale = c.scale;
            break;
        case ColType::Varchar:
            info.type = QStringLiteral("character varying");
            info.length = c.width;
            break;
        case ColType::Char:
            info.type = QStringLiteral("character");
            info.length = c.width;
            break;
        case ColType::Date:
            info.type = QStringLiteral("date");
            break;
    }
    return info;
}

Catalog::Catalog(SchemaEngine e, QueryFn query) : engine_(e), query_(std::move(query)) {}

QString Catalog::load() {
    const bool lite = engine_ == SchemaEngine::SQLite;
    // The escaped underscore in the last LIKE is a literal one: a virtual table PHONE hides
    // PHONE_DATA but leaves PHONES in the list.
    const QString tablesSql =
        lite ? QStringLiteral(
                   // Virtual tables (the phone index) and the tables they keep their data in are
                   // the engine's own, not tables of the definitions.
                   "SELECT name FROM sqlite_master m WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                   "AND sql NOT LIKE 'CREATE VIRTUAL TABLE%' AND NOT EXISTS (SELECT 1 FROM sqlite_master v "
                   "WHERE v.type = 'table' AND v.sql LIKE 'CREATE VIRTUAL TABLE%' "
                   "AND m.name LIKE v.name || '\\_%' ESCAPE '\\')")
             : QStringLiteral(
                   "SELECT table_name FROM information_schema.tables "
                   "WHERE table_schema = current_schema() AND table_type = 'BASE TABLE'");
    // The sqlite_ filter leaves out the indexes SQLite makes by itself for constraints; pg_indexes
    // lists those of PostgreSQL's constraints too.
    const QString indexesSql =
        lite ? QStringLiteral(
                   "SELECT name FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite_%'")
             : QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = current_schema()");
    QVector<QStringList> rows;
    QString err = query_(tablesSql, &rows);
    if (!err.isEmpty()) return err;
    // Cleared only after the query has succeeded, so a failure leaves the former table names in
    // place. The index names below follow the same rule.
    tables_.clear();
    for (const auto& r : rows) tables_.insert(key(cell(r, 0)));
    rows.clear();
    err = query_(indexesSql, &rows);
    if (!err.isEmpty()) return err;
    indexes_.clear();
    for (const auto& r : rows) indexes_.insert(key(cell(r, 0)));
    views_.clear();
    // Views are read on PostgreSQL only; on SQLite hasView answers false for every name after a
    // load.
    if (!lite) {
        rows.clear();
        err = query_(QStringLiteral("SELECT table_name FROM information_schema.views "
                                    "WHERE table_schema = current_schema()"),
                     &rows);
        if (!err.isEmpty()) return err;
        for (const auto& r : rows) views_.insert(key(cell(r, 0)));
    }
    // Column lists cached before this load may be stale; dropping them makes the next columns()
    // call read afresh.
    columns_.clear();
    return {};
}

bool Catalog::hasTable(const QString& table) const { return tables_.contains(key(table)); }
bool Catalog::hasIndex(const QString& name) const { return indexes_.contains(key(name)); }
bool Catalog::hasView(const QString& name) const { return views_.contains(key(name)); }

QStringList Catalog::tableNames() const {
    QStringList r(tables_.begin(), tables_.end());
    r.sort();
    return r;
}

QString Catalog::columns(const QString& table, QVector<ColumnInfo>* out) {
    const QString k = key(table);
    // A cached list is answered without a query, and it may come from noteTableCreated rather than
    // from the database.
    if (auto it = columns_.constFind(k); it != columns_.constEnd()) {
        *out = *it;
        return {};
    }
    if (!isPlainIdentifier(table)) return QStringLiteral("bad table name: ") + table;
    out->clear();
    QVector<QStringList> rows;
    if (engine_ == SchemaEngine::SQLite) {
        QString err =
            query_(QStringLiteral("SELECT name, type, \"notnull\" FROM pragma_table_info('%1') ORDER BY cid")
                       .arg(table),
                   &rows);
        if (!err.isEmpty()) return err;
        for (const auto& r : rows)
            out->push_back({key(cell(r, 0)), cell(r, 1).toUpper(), 0, 0, 0, truth(cell(r, 2))});
    } else {
        // information_schema gives NULL where a length or precision does not apply, hence the
        // COALESCE to 0. The table name is lowered because PostgreSQL folds unquoted names to
        // lower case.
        QString err =
            query_(QStringLiteral("SELECT column_name, data_type, COALESCE(character_maximum_length, 0), "
                                  "COALESCE(numeric_precision, 0), COALESCE(numeric_scale, 0), is_nullable "
                                  "FROM information_schema.columns WHERE table_schema = current_schema() "
                                  "AND table_name = '%1' ORDER BY ordinal_position")
                       .arg(table.toLower()),
                   &rows);
        if (!err.isEmpty()) return err;
        for (const auto& r : rows) {
            ColumnInfo c{
                key(cell(r, 0)), cell(r, 1), cell(r, 2).toInt(), 0, 0, cell(r, 5) == QLatin1String("NO")};
            if (c.type == QLatin1String("numeric")) {
                c.precision = cell(r, 3).toInt();
                c.scale = cell(r, 4).toInt();
            }
            out->push_back(c);
        }
    }
    // Cached only for a known table. A missing table yields no rows and no error, and its empty
    // list must not stay behind as if it were the table's columns.
    if (hasTable(table)) columns_.insert(k, *out);
    return {};
}

bool Catalog::hasColumn(const QString& table, const QString& column) {
    QVector<ColumnInfo> cols;
    // A failed query answers false, just like a missing column; a caller that must tell them apart
    // has to use columns().
    if (!columns(table, &cols).isEmpty()) return false;
    for (const auto& c : cols)
        if (c.name == key(column)) return true;
    return false;
}

// Not cached: each call asks the database.
QString Catalog::indexes(const QString& table, QVector<IndexInfo>* out) {
    if (!isPlainIdentifier(table)) return QStringLiteral("bad table name: ") + table;
    out->clear();
    QVector<QStringList> rows;
    QString sql;
    if (engine_ == SchemaEngine::SQLite) {
        // Origin 'c' keeps the indexes made by CREATE INDEX and drops those that come from UNIQUE
        // or PRIMARY KEY constraints.
        sql = QStringLiteral(
                  "SELECT il.name, il.\"unique\", ii.name FROM pragma_index_list('%1') il "
                  "JOIN pragma_index_info(il.name) ii WHERE il.origin = 'c' ORDER BY il.name, ii.seqno")
                  .arg(table);
    } else {
        // indkey holds the column numbers in index order. WITH ORDINALITY numbers them, so that
        // sorting by k.n keeps that order instead of the table's. An expression has number 0,
        // matches no attribute and drops out.
        sql = QStringLiteral(
                  "SELECT i.relname, ix.indisunique, a.attname FROM pg_index ix "
                  "JOIN pg_class i ON i.oid = ix.indexrelid JOIN pg_class t ON t.oid = ix.indrelid "
                  "JOIN pg_namespace ns ON ns.oid = t.relnamespace "
                  "CROSS JOIN LATERAL unnest(ix.indkey::int2[]) WITH ORDINALITY AS k(attnum, n) "
                  "JOIN pg_attribute a ON a.attrelid = t.oid AND a.attnum = k.attnum "
                  "WHERE ns.nspname = current_schema() AND t.relname = '%1' ORDER BY i.relname, k.n")
                  .arg(table.toLower());
    }
    QString err = query_(sql, &rows);
    if (!err.isEmpty()) return err;
    for (const auto& r : rows) {
        const QString name = key(cell(r, 0));
        // There is one row per index column, sorted by index name, so a new name starts a new
        // entry. Rows (A, X), (A, Y), (B, Z) give A with X, Y and B with Z.
        if (out->isEmpty() || out->last().name != name)
            out->push_back({name, key(table), {}, truth(cell(r, 1))});
        out->last().columns << key(cell(r, 2));
    }
    return {};
}

void Catalog::noteTableCreated(const TableDef& t) {
    tables_.insert(key(t.name));
    QVector<ColumnInfo> cols;
    // The columns are taken from the definition, so the next columns() call for this table needs
    // no query.
    for (const auto& c : t.columns) cols << expectedColumn(c, engine_);
    columns_.insert(key(t.name), cols);
}

void Catalog::noteColumnAdded(const QString& table, const ColumnDef& c) {
    auto it = columns_.find(key(table));
    // With no cached list there is nothing to adjust; the next columns() call reads the changed
    // table itself. The other column notes rely on this too.
    if (it == columns_.end()) return;
    ColumnInfo info = expectedColumn(c, engine_);
    // The added column is recorded as nullable even when its definition says NOT NULL.
    info.notNull = false;
    it->push_back(info);
}

void Catalog::noteColumnDropped(const QString& table, const QString& column) {
    auto it = columns_.find(key(table));
    if (it == columns_.end()) return;
    it->removeIf([&](const ColumnInfo& c) { return c.name == key(column); });
}

void Catalog::noteColumnWidened(const QString& table, const ColumnDef& c) {
    auto it = columns_.find(key(table));
    if (it == columns_.end()) return;
    // Only the length changes; type name and notNull stay as cached.
    for (auto& info : *it)
        if (info.name == key(c.name)) info.length = c.width;
}

void Catalog::noteIndexCreated(const QString& name) { indexes_.insert(key(name)); }
void Catalog::noteIndexDropped(const QString& name) { indexes_.remove(key(name)); }

// Counts the groups of equal values, not the rows: A, A, B, B, B, C gives 2, and 0 means no
// duplicates. Rows with a NULL in one of the columns are left out, since a unique index by default
// lets them repeat. columns needs at least one name, or WHERE and GROUP BY come out bare.
QString Catalog::duplicateCountSql(const QString& table, const QStringList& columns) {
    QStringList notNull;
    for (const auto& c : columns) notNull << c + QStringLiteral(" IS NOT NULL");
    return QStringLiteral(
               "SELECT COUNT(*) FROM (SELECT 1 AS X FROM %1 WHERE %2 GROUP BY %3 HAVING COUNT(*) > 1) D")
        .arg(table, notNull.join(QStringLiteral(" AND ")), columns.join(QStringLiteral(", ")));
}

}  // namespace qrn::schema
