/*
 * Reads a test database back as comparable text and builds one with the layout of an older
 * version. snapshot takes columns and indexes from the Catalog and then adds the rows of each
 * table. createOlderDatabase starts from the current definitions, lets older() take columns away
 * and put old ones back, and creates the tables before the indexes and triggers that refer to
 * them; it needs a database without these tables. Nothing is kept between calls, and snapshot and
 * rowTexts write cells through the same text().
 */
#include "schematestutil.h"

#include "catalog.h"
#include "createdb.h"
#include "ddl.h"
#include "tables.h"

namespace qrn::test {

using namespace qrn::schema;

namespace {

// Keeps NULL apart from an empty string, which toString() alone would show alike.
QString text(const QVariant& v) { return v.isNull() ? QStringLiteral("<null>") : v.toString(); }

// A table of the current definition without some columns and with some old ones.
TableDef older(const QString& name, const QString& without, const QString& oldColumns = {}) {
    // Works on a copy, so the definition that findTable points to stays as it is for later tests.
    TableDef t = *findTable(name);
    TableDef extra = makeTable(name, oldColumns);
    QStringList drop;
    // Each blank-separated part may hold a range: "YD{1-5}" removes YD1 to YD5 but not a plain YD.
    // Names the table does not have are ignored.
    for (const auto& p : without.split(' ', Qt::SkipEmptyParts)) drop << expandNames(p);
    // Removal must come before the old columns are appended, because a name can be in both lists:
    // QRNBZDM loses its current SM and gets it back as V20. The other way round, the old SM would
    // be removed too.
    t.columns.removeIf([&](const ColumnDef& c) { return drop.contains(c.name); });
    t.columns += extra.columns;
    // The current indexes may name columns that were just taken out.
    t.indexes.clear();
    t.lookupIndexes.clear();
    return t;
}

}  // namespace

SchemaEngine schemaEngineOf(db::Database& db) { return server::schemaEngine(db.engine()); }

QStringList snapshot(db::Database& db) {
    const SchemaEngine e = schemaEngineOf(db);
    Catalog cat(e, server::schemaQuery(db));
    QStringList out;
    // A failed load gives the error as the only element, so a comparison with a real snapshot
    // shows it.
    if (QString err = cat.load(); !err.isEmpty()) return {err};
    for (const auto& table : cat.tableNames()) {
        QVector<ColumnInfo> cols;
        QVector<IndexInfo> indexes;
        cat.columns(table, &cols);
        cat.indexes(table, &indexes);
        for (const auto& c : cols)
            out << QStringLiteral("%1.%2 %3 %4 %5 %6")
                       .arg(table, c.name, c.type)
                       .arg(c.length)
                       .arg(c.precision)
                       .arg(c.notNull);
        for (const auto& i : indexes)
            out << QStringLiteral("index %1 %2 %3").arg(i.name, i.columns.join(',')).arg(i.unique);
        db::ResultSet rs;
        db.select(QStringLiteral("SELECT * FROM %1").arg(table), {}, &rs);
        QStringList rows;
        for (const auto& r : rs.rows) {
            QStringList cells;
            for (const auto& v : r) cells << text(v);
            rows << table + QStringLiteral(": ") + cells.join('|');
        }
        // A SELECT without ORDER BY promises no order, and an update may move a row. Sorting
        // within the table keeps that from looking like a change, while the columns stay in the
        // order the catalog gives.
        rows.sort();
        out << rows;
    }
    return out;
}

QString createOlderDatabase(db::Database& db) {
    const SchemaEngine e = schemaEngineOf(db);
    const QStringList createdByUpgrade = {"QRNWZZDDATALR", "YGZLMSG",       "QRNWZZDMODELBOM",
                                          "BB_XJXSLRB",    "BBGC_YHXSMX",   "BB_XJRBB",
                                          "BB_KHXSRMXHZ",  "BBGC_KHXSNIAN", "BBGC_KHKTJCB_SP"};
    QVector<TableDef> tables;
    for (const auto& t : allTables()) {
        if (createdByUpgrade.contains(t.name)) continue;
        // Each branch names the later columns to take away and then, where there are any, the old
        // ones to put back. In the old ones a type follows the names it applies to, as "SM V20"
        // gives a VARCHAR(20).
        if (t.name == "QRNYHZL")
            tables << older(
                t.name,
                "SRRQ BZ1 BBGLHH QPS SJSL MJSL YJSL XFJE XFJF YD{1-5} DJ{1-5} ZTDJ{1-5} SSTC{1-5} "
                "QPSL{1-5} PP{1-5} YDSLLS YDSLLS{1-5} HXDATE{1-5} HXPD{1-5} SDDB",
                "PP V13, DJ D, YD I, JJ KP ZP JP QP I, FETIONSENDID V11");
        else if (t.name == "QRNLDZL")
            tables << older(t.name, "SMSNUM SSTC DDBZ DZ DRDH HTS SPNAME1 BZ1 SHFS XDDATA SDXH SDDB");
        else if (t.name == "QRNLDLS")
            tables << older(t.name, "SDXH SDDB");
        else if (t.name == "QRNXTCS")
            tables << older(t.name,
                            "PAPERNAME PAPERWIDTH PAPERHEIGHT FETIONSENDID FETIONPASS FETIONHOSTID NEWBZ "
                            "SENDMSG BZ{1-10} NEXTVALGLHH");
        else if (t.name == "QRNBZDM")
            tables << older(t.name, "SM QYBZ FIELDNAME DJ SSTC SSTC1 ONLINEDATE DJHM", "SM V20");
        else if (t.name == "YGZL")
            tables << older(t.name, "ONLINE DMONLINE JJLXR ZY LB SHGJ LZYY LZRQ ZC HKDZ ZT ZZRQ LXRTEL GX",
                            "LB D");
        else if (t.name == "BBGC_KHKTJCB")
            tables << older(t.name,
                            "SSY DY QCS{1-20} JCS{1-20} CCS{1-20} DQKC{1-20} QCS_YTS DQKC_YTS YTS "
                            "YTS{1-20} DQKC_YTS{1-20} QCS_YTS{1-20} MTS BFS ZTLTS AQCS LOCKED INITBZ",
                            "MCTS QCS_QSS{1-20} Z_QSS{1-20} J_QSS{1-20} DQKC_QSS{1-20} HPS{1-20} I");
        else if (t.name == "BB_YHXSHZ")
            tables << older(t.name, "X_XSS X_JTS X_HTS X_YTS X_TTS", "X_ZCS X_KDS X_ZRS X_KXS I");
        else
            tables << older(t.name, "");
    }
    for (const auto& t : tables)
        if (QString err = db.exec(createTableSql(t, e)); !err.isEmpty()) return t.name + ": " + err;
    // Indexes of older versions under their old names.
    for (const char* sql :
         {"CREATE INDEX BB_SKMX_DATABB ON BB_SKMX (DATABB)", "CREATE INDEX BB_SKMX_DH ON BB_SKMX (DH)",
          "CREATE INDEX QRNWZZDDATA_DHPCDATASPCODE ON QRNWZZDDATA (DH, PCDATA, SPCODE)",
          "CREATE INDEX QRNYHZL_DH ON QRNYHZL (DH)"})
        if (QString err = db.exec(sql); !err.isEmpty()) return err;
    // The older caller index: a table of single numbers with the triggers that filled it.
    QStringList older{"CREATE TABLE QRNYHZLHM (XH DOUBLE PRECISION, HM VARCHAR(75))"};
    // The triggers differ by engine: SQLite holds the statements in the trigger itself, while
    // PostgreSQL needs a function, which must exist before the trigger that names it.
    if (e == SchemaEngine::SQLite) {
        older << "CREATE TRIGGER QRNYHZL_HM_INSERT AFTER INSERT ON QRNYHZL BEGIN "
                 "INSERT INTO QRNYHZLHM (XH, HM) VALUES (NEW.XH, NEW.DHHM); END"
              << "CREATE TRIGGER QRNYHZL_HM_DELETE AFTER DELETE ON QRNYHZL BEGIN "
                 "DELETE FROM QRNYHZLHM WHERE XH = OLD.XH; END";
    } else {
        older << "CREATE FUNCTION QRNYHZL_HM() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                 "INSERT INTO QRNYHZLHM (XH, HM) VALUES (NEW.XH, NEW.DHHM); RETURN NULL; END $$"
              << "CREATE TRIGGER QRNYHZL_HM AFTER INSERT ON QRNYHZL FOR EACH ROW EXECUTE FUNCTION QRNYHZL_HM()";
    }
    // Runs in list order and stops at the first error, which is returned together with its
    // statement.
    for (const QString& sql : older)
        if (QString err = db.exec(sql); !err.isEmpty()) return sql + ": " + err;
    return {};
}

// Table, columns and condition are put into the statement as text; only params are bound.
QStringList rowTexts(db::Database& db, const QString& table, const QStringList& columns, const QString& where,
                     const QVariantList& params) {
    db::ResultSet rs;
    const QString err = db.select(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(columns.join(", "), table, where), params, &rs);
    if (!err.isEmpty()) return {err};
    // Anything but exactly one row comes back as text such as "0 rows", so a failed comparison in
    // a test shows the cause.
    if (rs.rows.size() != 1) return {QStringLiteral("%1 rows").arg(rs.rows.size())};
    QStringList out;
    for (const auto& v : rs.rows[0]) out << text(v);
    return out;
}

}  // namespace qrn::test
