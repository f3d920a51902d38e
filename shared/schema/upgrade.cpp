/*
 * Brings an existing database up to the table definitions, one kind of change after another.
 * runUpgrade loads a Catalog of what the database holds and hands it, with the RunReport, through
 * the steps; a step asks the catalog what is missing, sends the statement and, when it succeeds,
 * notes the change there for the steps that follow. Failures collect in the report and the run
 * goes on. The order matters: tables and columns come before the indexes and data fixes that use
 * them, and the single price slot has to be detected before any column is added.
 */
#include "upgrade.h"

#include "ddl.h"
#include "password.h"
#include "phonenumbers.h"
#include "tables.h"

namespace qrn::schema {

namespace {

// Patterns are separated by spaces and carry no type, unlike the entries of makeTable: "QPS
// YD{1-5}" gives QPS and YD1 to YD5.
QStringList names(const QString& patterns) {
    QStringList out;
    for (const auto& p : patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts)) out << expandNames(p);
    return out;
}

// zero goes into the statement as SQL text, so a text column needs its quotes passed along
// ("'0'"). The WHERE part leaves filled rows alone, which makes a repeat harmless.
QString zeroFill(const QString& table, const QString& column, const QString& zero = QStringLiteral("0")) {
    return QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %2 IS NULL").arg(table, column, zero);
}

QString worksUnitFix(const QString& table) {
    return QStringLiteral("UPDATE %1 SET DH = '@1' WHERE DH = 'G1'").arg(table);
}

// Declared ahead because createMissingTables calls it before its definition.
void createIndexes(SchemaEngine e, const ExecFn& exec, Catalog& cat, const TableDef& t,
                   const QVector<IndexDef>& indexes, RunReport& r);

void createMissingTables(SchemaEngine e, const ExecFn& exec, Catalog& cat, RunReport& r) {
    for (const auto& t : allTables()) {
        // A view of the name stands for a table of another role (the guarded staff table).
        if (cat.hasTable(t.name) || cat.hasView(t.name)) continue;
        // When the table could not be created, its indexes would fail too, so they are not tried.
        if (!r.run(exec, createTableSql(t, e))) continue;
        cat.noteTableCreated(t);
        // Covers the listed indexes of a new table; its lookup indexes follow in
        // createLookupIndexes. A listed index missing from a table that already existed is not
        // added by this step.
        createIndexes(e, exec, cat, t, t.indexes, r);
    }
}

void createIndexes(SchemaEngine e, const ExecFn& exec, Catalog& cat, const TableDef& t,
                   const QVector<IndexDef>& indexes, RunReport& r) {
    for (const auto& ix : indexes) {
        // The check goes by name alone. An index whose unique mark changed in the definition keeps
        // its name and is therefore passed over.
        if (cat.hasIndex(ix.name(t.name))) continue;
        if (r.run(exec, createIndexSql(t, ix, e))) cat.noteIndexCreated(ix.name(t.name));
    }
}

// The lookup indexes of every table, on older databases too.
void createLookupIndexes(SchemaEngine e, const ExecFn& exec, Catalog& cat, RunReport& r) {
    for (const auto& t : allTables())
        if (cat.hasTable(t.name)) createIndexes(e, exec, cat, t, t.lookupIndexes, r);
}

void addMissingColumns(SchemaEngine e, const ExecFn& exec, Catalog& cat, RunReport& r) {
    for (const auto& t : allTables()) {
        if (!cat.hasTable(t.name)) continue;
        QVector<ColumnInfo> have;
        const QString err = cat.columns(t.name, &have);
        // Only the error of this read counts here; have is not used further. A table whose columns
        // cannot be read is reported once and gets no ADD COLUMN statements.
        if (!err.isEmpty()) {
            r.fail(t.name, err);
            continue;
        }
        for (const auto& c : t.columns) {
            if (cat.hasColumn(t.name, c.name)) continue;
            if (r.run(exec, addColumnSql(t.name, c, e))) cat.noteColumnAdded(t.name, c);
        }
    }
}

// A name listed in droppedColumns must not stay in the table's definition: addMissingColumns would
// add it and this step would drop it again on every run.
void dropOldColumns(SchemaEngine e, const ExecFn& exec, Catalog& cat, RunReport& r) {
    for (const auto& d : droppedColumns()) {
        for (const auto& c : d.columns) {
            if (!cat.hasColumn(d.table, c)) continue;
            if (r.run(exec, dropColumnSql(d.table, c, e))) cat.noteColumnDropped(d.table, c);
        }
    }
}

void widenNarrowColumns(SchemaEngine e, const ExecFn& exec, Catalog& cat, RunReport& r) {
    if (e == SchemaEngine::SQLite) return;
    for (const auto& t : allTables()) {
        QVector<ColumnInfo> have;
        if (!cat.hasTable(t.name) || !cat.columns(t.name, &have).isEmpty()) continue;
        for (const auto& info : have) {
            const ColumnDef* c = t.column(info.name);
            if (!c || (c->type != ColType::Varchar && c->type != ColType::Char)) continue;
            // Widths only grow: a column of 20 defined as V60 is widened, one of 75 is left as it
            // is, so no stored text is cut. A length of 0 gives nothing to compare and is passed
            // over.
            if (info.length == 0 || info.length >= c->width) continue;
            if (r.run(exec, widenColumnSql(t.name, *c, e))) cat.noteColumnWidened(t.name, *c);
        }
    }
}

// The fill factor of the tables that keep room on their pages (PostgreSQL), set where the
// database holds another. Only pages written from then on keep the room.
void setFillfactors(SchemaEngine e, const ExecFn& exec, const QueryFn& query, Catalog& cat, RunReport& r) {
    for (const auto& t : allTables()) {
        const QString sql = fillfactorSql(t.name, e);
        // An empty statement means that this table has no fill factor to set on this engine.
        if (sql.isEmpty() || !cat.hasTable(t.name)) continue;
        QVector<QStringList> rows;
        // PostgreSQL stores unquoted names in lower case, hence toLower for the comparison with
        // relname.
        const QString read =
            QStringLiteral(
                "SELECT array_to_string(c.reloptions, ',') FROM pg_class c JOIN pg_namespace n"
                " ON n.oid = c.relnamespace WHERE n.nspname = current_schema() AND c.relname = '%1'")
                .arg(t.name.toLower());
        if (QString err = query(read, &rows); !err.isEmpty()) {
            r.fail(read, err);
            continue;
        }
        const QString want = QStringLiteral("fillfactor=%1").arg(fillfactor(t.name, e));
        // Splitting at the commas compares whole options, so a table with further options still
        // matches. A table without options yields an empty text, which does not match, and the
        // statement is sent.
        if (rows.isEmpty() || !rows[0].value(0).split(QLatin1Char(',')).contains(want)) r.run(exec, sql);
    }
}

}  // namespace

const QVector<DroppedColumns>& droppedColumns() {
    static const QVector<DroppedColumns> drops = {
        // Prepaid-water slots of older versions; they live in BBGC_KHKTJCB_SP now.
        {"BBGC_KHKTJCB", names("MCTS QCS_QSS{1-20} Z_QSS{1-20} J_QSS{1-20} DQKC_QSS{1-20} HPS{1-20}")},
        {"BB_YHXSHZ", names("X_ZCS X_KDS X_ZRS X_KXS")},
        {"QRNYHZL",
         names("FETIONSENDID FETIONPASS FETIONHOSTID JJ KP KP1 KPSL1 ZP ZP1 ZPSL1 JP JP1 JPSL1 QP QP1")},
    };
    return drops;
}

// Gives 41 statements, 26 of them from the first QRNYHZL loop (QPS and five slots each of five
// names). They have to run after addMissingColumns, since a column just added can hold NULL in the
// older rows.
QStringList upgradeDataFixes() {
    QStringList out;
    out << worksUnitFix(QStringLiteral("QRNXTCS"));
    out << zeroFill(QStringLiteral("QRNWZZDMODEL"), QStringLiteral("LB"), QStringLiteral("'0'"));
    out << zeroFill(QStringLiteral("YGZL"), QStringLiteral("LB")) << worksUnitFix(QStringLiteral("YGZL"));
    for (const auto& c : names("QPS YD{1-5} DJ{1-5} ZTDJ{1-5} QPSL{1-5} SSTC{1-5}"))
        out << zeroFill(QStringLiteral("QRNYHZL"), c);
    for (const auto& c : names("SSTC ZTDJ QPSL")) out << zeroFill(QStringLiteral("QRNYHZLJJ"), c);
    out << worksUnitFix(QStringLiteral("QRNYHZL")) << worksUnitFix(QStringLiteral("QRNLDZL"));
    for (const auto& c : names("YDSLLS YDSLLS{1-5}")) out << zeroFill(QStringLiteral("QRNYHZL"), c);
    return out;
}

// Not repeatable by itself: a second pass would shift the slots once more. runUpgrade sends it
// only when the single slot was found at the start.
QStringList priceSlotShift(SchemaEngine e) {
    QStringList out;
    // Runs from slot 5 down so that each value is read before it is overwritten: DJ5 = DJ4, DJ4 =
    // DJ3, down to DJ1 = DJ. Counting upwards would copy DJ into all five slots.
    for (int n = 5; n >= 1; --n) {
        // Slot 1 takes its value from the column without a number, so the suffix is empty there.
        const QString from = n == 1 ? QString() : QString::number(n - 1);
        for (const char* slot : {"DJ", "PP", "YD"})
            out << QStringLiteral("UPDATE QRNYHZL SET %1%2 = %1%3").arg(QLatin1String(slot)).arg(n).arg(from);
    }
    for (const char* old : {"DJ", "PP", "YD"})
        out << dropColumnSql(QStringLiteral("QRNYHZL"), QLatin1String(old), e);
    return out;
}

// Step 8: every older plain value of YGZL.MM becomes its hash. Client statements see the column as
// NULL, so from the desk this step finds nothing; the desk then asks the server's password routine
// ("upgrade", docs/protocol.md), which runs it with the right to the column.
static void hashPlainPasswords(const ExecFn& exec, const QueryFn& query, Catalog& cat, RunReport& r) {
    if (!cat.hasColumn(QStringLiteral("YGZL"), QStringLiteral("MM"))) return;
    QVector<QStringList> rows;
    const QString sql = QStringLiteral("SELECT XH, MM FROM YGZL WHERE MM IS NOT NULL");
    if (QString err = query(sql, &rows); !err.isEmpty()) return r.fail(sql, err);
    for (const QStringList& row : rows) {
        const QString plain = row.value(1).trimmed();
        bool number = false;
        row.value(0).toDouble(&number);
        // Blank values and existing hashes are left alone, so a repeated run does not hash a hash.
        // XH must read as a number because it goes into the UPDATE without quotes.
        if (plain.isEmpty() || isPasswordHash(plain) || !number) continue;
        const QString hash = hashPassword(plain);
        if (hash.isEmpty()) {
            r.fail(QStringLiteral("YGZL.MM XH = ") + row.value(0), QStringLiteral("password hash failed"));
            continue;
        }
        // A hash is made of [A-Za-z0-9$=,+/] only: it stands in the text as it is.
        r.run(exec, QStringLiteral("UPDATE YGZL SET MM = '%1' WHERE XH = %2 AND MM NOT LIKE '$argon2id$%'")
                        .arg(hash, row.value(0)));
    }
}

RunReport runUpgrade(SchemaEngine e, const ExecFn& exec, const QueryFn& query) {
    RunReport r;
    Catalog cat(e, query);
    // Without a loaded catalog no step could tell what is missing, so the run ends here before any
    // statement is sent.
    if (!r.load(cat)) return r;
    const QString yhzl = QStringLiteral("QRNYHZL");
    // Must be read before addMissingColumns, which adds PP5 and would make the test false. A
    // database without QRNYHZL gives false too: the table is then created with its present columns
    // and has nothing to shift.
    const bool singleSlot = cat.hasTable(yhzl) && !cat.hasColumn(yhzl, QStringLiteral("PP5")) &&
                            cat.hasColumn(yhzl, QStringLiteral("PP")) &&
                            cat.hasColumn(yhzl, QStringLiteral("DJ")) &&
                            cat.hasColumn(yhzl, QStringLiteral("YD"));

    createMissingTables(e, exec, cat, r);
    addMissingColumns(e, exec, cat, r);
    dropOldColumns(e, exec, cat, r);
    createLookupIndexes(e, exec, cat, r);
    setFillfactors(e, exec, query, cat, r);
    upgradePhoneIndex(e, exec, query, r);
    for (const auto& sql : upgradeDataFixes()) r.run(exec, sql);
    // Comes after addMissingColumns because the updates write to slots 1 to 5, which an older
    // table may not have had.
    if (singleSlot) {
        for (const auto& sql : priceSlotShift(e)) r.run(exec, sql);
        for (const char* old : {"DJ", "PP", "YD"}) cat.noteColumnDropped(yhzl, QLatin1String(old));
    }
    widenNarrowColumns(e, exec, cat, r);
    hashPlainPasswords(exec, query, cat, r);
    return r;
}

QString upgradeMessage(const RunReport& r) {
    return r.message(QStringLiteral("结构修改完成! "), QStringLiteral("结构修改未完成, %1 条语句失败:"));
}

}  // namespace qrn::schema
