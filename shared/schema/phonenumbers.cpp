/*
 * Builds, repairs and checks the search index over the customers' phone lists, for SQLite and
 * PostgreSQL. The state of the database is first read from the engine's own catalog into a
 * PhoneIndexState; upgrade and check then decide from that state alone and do not look again. The
 * SQL texts come from small builders shared by upgrade and first creation, so both make the same
 * objects. In an upgrade the older objects go before new ones are made, since old and new use the
 * same name QRNYHZLHM.
 */
#include "phonenumbers.h"

namespace qrn::schema {

namespace {

const QString kOldPgObject = QStringLiteral("QRNYHZL_HM");  // the older index's trigger and function

// These differ from the current names only by the underscore before HM. They are in upper case
// because readSqlite compares them with upper-cased names.
QStringList oldSqliteTriggers() {
    return {QStringLiteral("QRNYHZL_HM_INSERT"), QStringLiteral("QRNYHZL_HM_UPDATE"),
            QStringLiteral("QRNYHZL_HM_DELETE")};
}

// The statements that remove the row of a customer's key k and write it anew from his list
// (expressions of the trigger). The key (unique in QRNYHZL) is the rowid; a key that is no whole
// number has none and no row.
QString forget(const QString& k) { return QStringLiteral("DELETE FROM QRNYHZLHM WHERE rowid = %1").arg(k); }
// The WHERE clause decides whether a row is written at all. Key 12 equals its cast and is stored
// under rowid 12; key 12.5 casts to 12, differs and is left out, as is a customer whose list is
// NULL.
QString remember(const QString& k, const QString& list) {
    return QStringLiteral("INSERT INTO QRNYHZLHM (rowid, XH, DHHM) SELECT %1, %1, %2 "
                          "WHERE %2 IS NOT NULL AND %1 = CAST(%1 AS INTEGER)")
        .arg(k, list);
}

QString trigger(const QString& name, const QString& event, const QStringList& body) {
    return QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER %2 ON QRNYHZL BEGIN %3; END")
        .arg(name, event, body.join(QStringLiteral("; ")));
}

// The order of the names is that of phoneIndexTriggerNames: insert, update, delete. An update must
// forget before it remembers: when only DHHM changes, the old row still occupies the rowid the new
// one needs, and when the key goes from 5 to 7, row 5 would otherwise stay behind. Updates of
// other columns do not fire the trigger.
QStringList sqliteTriggersSql() {
    const QStringList names = phoneIndexTriggerNames();
    const QString oldKey = QStringLiteral("OLD.XH"), newKey = QStringLiteral("NEW.XH"),
                  newList = QStringLiteral("NEW.DHHM");
    return {trigger(names[0], QStringLiteral("INSERT"), {remember(newKey, newList)}),
            trigger(names[1], QStringLiteral("UPDATE OF XH, DHHM"), {forget(oldKey), remember(newKey, newList)}),
            trigger(names[2], QStringLiteral("DELETE"), {forget(oldKey)})};
}

QString sqliteTableSql() {
    return QStringLiteral(
        "CREATE VIRTUAL TABLE IF NOT EXISTS QRNYHZLHM USING fts5(XH UNINDEXED, DHHM, tokenize = 'trigram')");
}

// The operator class is named with its schema, so the statement does not depend on the search
// path. The schema stands between quotes unescaped; upgradePhoneIndex therefore lets only a plain
// identifier through.
QString pgIndexSql(const QString& trigramSchema) {
    return QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON QRNYHZL USING gin (DHHM \"%2\".gin_trgm_ops)")
        .arg(kPhoneTrigramIndex, trigramSchema);
}

QString pgViewSql() { return QStringLiteral("CREATE OR REPLACE VIEW QRNYHZLHM AS SELECT XH, DHHM FROM QRNYHZL"); }

QString first(const QVector<QStringList>& rows) { return rows.isEmpty() ? QString() : rows[0].value(0); }

// The LIKE pattern also brings QRNYHZL itself and the tables FTS5 keeps for its own storage, such
// as QRNYHZLHM_data. The comparison with the exact name passes over them.
QString readSqlite(const QueryFn& query, PhoneIndexState* out) {
    QVector<QStringList> rows;
    const QString err = query(QStringLiteral("SELECT type, name, sql FROM sqlite_master "
                                             "WHERE type IN ('table', 'trigger') AND name LIKE 'QRNYHZL%'"),
                              &rows);
    if (!err.isEmpty()) return err;
    QStringList triggers;
    for (const auto& r : rows) {
        const QString name = r.value(1).toUpper();
        if (r.value(0) == QLatin1String("trigger")) {
            triggers << name;
        } else if (name == kPhoneIndex) {
            // The older table and the FTS5 table bear the same name, so only the stored CREATE
            // text tells them apart. Blanks and case are evened out first because SQLite keeps the
            // text as it was typed.
            const QString sql = r.value(2).simplified().toUpper();
            if (sql.startsWith(QLatin1String("CREATE VIRTUAL TABLE")) && sql.contains(QLatin1String("FTS5")))
                out->index = true;
            else
                out->oldTable = true;
        }
    }
    for (const QString& t : oldSqliteTriggers())
        if (triggers.contains(t)) out->oldTriggers << t;
    for (const QString& t : phoneIndexTriggerNames())
        if (!triggers.contains(t)) out->missingTriggers << t;
    return {};
}

// Runs one existence query per flag and stops at the first error, with the later flags still at
// their defaults. Names are compared in upper case because PostgreSQL folds unquoted names to
// lower case.
QString readPostgres(const QueryFn& query, PhoneIndexState* out) {
    const auto exists = [&](const QString& sql, bool* found) {
        QVector<QStringList> rows;
        const QString err = query(sql, &rows);
        *found = err.isEmpty() && !rows.isEmpty();
        return err;
    };
    const QString here = QStringLiteral("current_schema()");
    bool oldTrigger = false, oldFunction = false;
    for (const auto& [sql, flag] : std::initializer_list<std::pair<QString, bool*>>{
             {QStringLiteral("SELECT 1 FROM information_schema.tables WHERE table_schema = %1 "
                             "AND table_type = 'BASE TABLE' AND upper(table_name) = 'QRNYHZLHM'")
                  .arg(here),
              &out->oldTable},
             {QStringLiteral("SELECT 1 FROM information_schema.views WHERE table_schema = %1 "
                             "AND upper(table_name) = 'QRNYHZLHM'")
                  .arg(here),
              &out->view},
             {QStringLiteral("SELECT 1 FROM pg_indexes WHERE schemaname = %1 AND upper(indexname) = '%2'")
                  .arg(here, kPhoneTrigramIndex),
              &out->index},
             {QStringLiteral("SELECT 1 FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid "
                             "WHERE c.relnamespace = %1::regnamespace AND upper(t.tgname) = '%2'")
                  .arg(here, kOldPgObject),
              &oldTrigger},
             {QStringLiteral("SELECT 1 FROM pg_proc WHERE pronamespace = %1::regnamespace "
                             "AND upper(proname) = '%2'")
                  .arg(here, kOldPgObject),
              &oldFunction}}) {
        if (QString err = exists(sql, flag); !err.isEmpty()) return err;
    }
    if (oldTrigger) out->oldTriggers << kOldPgObject;
    // The "()" marks the entry as a function for upgradePhoneIndex, which looks at the last
    // character to choose the DROP. The trigger is listed before it, since PostgreSQL refuses to
    // drop a function that a trigger still uses.
    if (oldFunction) out->oldTriggers << kOldPgObject + QStringLiteral("()");
    QVector<QStringList> rows;
    if (QString err = query(trigramSchemaSql(), &rows); !err.isEmpty()) return err;
    out->trigramSchema = first(rows);
    return {};
}

}  // namespace

QString readPhoneIndex(SchemaEngine e, const QueryFn& query, PhoneIndexState* out) {
    *out = {};
    return e == SchemaEngine::SQLite ? readSqlite(query, out) : readPostgres(query, out);
}

QString trigramExtensionSql(SchemaEngine e) {
    if (e == SchemaEngine::SQLite) return {};
    return QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm SCHEMA public");
}

QString trigramSchemaSql() {
    return QStringLiteral("SELECT n.nspname FROM pg_extension x JOIN pg_namespace n ON n.oid = x.extnamespace "
                          "WHERE x.extname = 'pg_trgm'");
}

QStringList phoneIndexTriggerNames() {
    return {QStringLiteral("QRNYHZLHM_INSERT"), QStringLiteral("QRNYHZLHM_UPDATE"),
            QStringLiteral("QRNYHZLHM_DELETE")};
}

// Creates the objects only. On SQLite the new table stays empty until rows are written or
// phoneIndexRefillSql is run.
QStringList phoneIndexSql(SchemaEngine e, const QString& trigramSchema) {
    if (e == SchemaEngine::SQLite) return QStringList{sqliteTableSql()} + sqliteTriggersSql();
    return {pgIndexSql(trigramSchema), pgViewSql()};
}

// The table is emptied first so that no rowid is taken when the rows are inserted, which lets the
// refill be repeated. The conditions are those of remember(), so refill and triggers agree on
// which customers have a row. The last statement adds no row: FTS5 takes a value inserted into the
// column named like the table as a command.
QStringList phoneIndexRefillSql(SchemaEngine e) {
    if (e != SchemaEngine::SQLite) return {};
    return {QStringLiteral("DELETE FROM QRNYHZLHM"),
            QStringLiteral("INSERT INTO QRNYHZLHM (rowid, XH, DHHM) SELECT XH, XH, DHHM FROM QRNYHZL "
                           "WHERE DHHM IS NOT NULL AND XH = CAST(XH AS INTEGER)"),
            // One segment for the whole table instead of the many the fill left.
            QStringLiteral("INSERT INTO QRNYHZLHM (QRNYHZLHM) VALUES ('optimize')")};
}

// Can be run again: what the state shows as present is not created anew. An error while reading
// the state ends the step before anything is changed.
void upgradePhoneIndex(SchemaEngine e, const ExecFn& exec, const QueryFn& query, RunReport& r) {
    PhoneIndexState s;
    if (QString err = readPhoneIndex(e, query, &s); !err.isEmpty()) return r.fail(kPhoneIndex, err);
    const bool lite = e == SchemaEngine::SQLite;
    // The older table of single numbers and its triggers go first: its triggers write columns the
    // new index does not have.
    for (const QString& t : s.oldTriggers)
        r.run(exec, lite ? QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(t)
                    : t.endsWith(QLatin1Char(')')) ? QStringLiteral("DROP FUNCTION IF EXISTS %1").arg(t)
                                                   : QStringLiteral("DROP TRIGGER IF EXISTS %1 ON QRNYHZL").arg(t));
    // The flag is cleared only when the drop succeeded, so the next line tests what is really left
    // in the database.
    if (s.oldTable && r.run(exec, QStringLiteral("DROP TABLE QRNYHZLHM"))) s.oldTable = false;
    if (s.oldTable) return;  // the new index cannot take its name
    if (lite) {
        bool fill = false;
        if (!s.index) {
            if (!r.run(exec, sqliteTableSql())) return;
            fill = true;
        }
        const QStringList triggers = sqliteTriggersSql();
        // Statements and names are matched by position. The run stands before "|| fill" on
        // purpose: the other way round, a fill already due from the new table would short-circuit
        // the expression and the trigger would never be created.
        for (int i = 0; i < triggers.size(); ++i)
            if (s.missingTriggers.contains(phoneIndexTriggerNames()[i])) fill = r.run(exec, triggers[i]) || fill;
        // A missing trigger calls for a refill even when the table was there, because writes made
        // without it may not have reached the index. With the table and all three triggers
        // present, nothing is refilled.
        if (fill)
            for (const QString& sql : phoneIndexRefillSql(e)) r.run(exec, sql);
        return;
    }
    // A failed view does not hold back the GIN index, which lies on QRNYHZL and does not need the
    // view.
    if (!s.view) r.run(exec, pgViewSql());
    if (s.index) return;
    if (s.trigramSchema.isEmpty()) {
        // The server's role cannot install an extension: the server's part of the upgrade does,
        // as the database owner, before this runs.
        r.fail(kPhoneTrigramIndex, QStringLiteral("pg_trgm is not installed in the database "
                                                  "(CREATE EXTENSION pg_trgm, as the database owner)"));
        return;
    }
    if (!isPlainIdentifier(s.trigramSchema))
        return r.fail(kPhoneTrigramIndex, QStringLiteral("pg_trgm lies in schema ") + s.trigramSchema);
    r.run(exec, pgIndexSql(s.trigramSchema));
}

// Changes nothing and reports from the same state the upgrade uses. A query error is returned as
// the only finding.
QStringList checkPhoneIndex(SchemaEngine e, const QueryFn& query) {
    PhoneIndexState s;
    if (QString err = readPhoneIndex(e, query, &s); !err.isEmpty()) return {err};
    QStringList out;
    if (s.oldTable) out << QStringLiteral("table %1: the older table of single numbers").arg(kPhoneIndex);
    for (const QString& t : s.oldTriggers) out << QStringLiteral("trigger %1: of the older table").arg(t);
    if (e == SchemaEngine::SQLite) {
        // While the older table holds the name, only that table is reported, not a missing one as
        // well.
        if (!s.index && !s.oldTable) out << QStringLiteral("table %1: missing").arg(kPhoneIndex);
        for (const QString& t : s.missingTriggers) out << QStringLiteral("trigger %1: missing").arg(t);
        return out;
    }
    if (s.trigramSchema.isEmpty()) out << QStringLiteral("extension pg_trgm: missing");
    if (!s.index) out << QStringLiteral("index %1: missing").arg(kPhoneTrigramIndex);
    if (!s.view) out << QStringLiteral("view %1: missing").arg(kPhoneIndex);
    return out;
}

}  // namespace qrn::schema
