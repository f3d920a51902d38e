/*
 * Drops and recreates the indexes of a fixed list of tables, working from the schema definitions
 * and a catalog read once at the start. For each table the unique indexes are tested against the
 * data first, then old and defined indexes are dropped, then the defined ones are created.
 * Failures are gathered in one report and do not stop the following tables. The catalog copy is
 * updated after each successful statement, so it keeps matching the database without being read
 * again.
 */
#include "rebuildindex.h"

#include "ddl.h"
#include "tables.h"

namespace qrn::schema {

namespace {

QStringList list(const char* names) {
    return QString::fromLatin1(names).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// True when the table holds rows that the unique index would refuse; the error goes to *err.
bool hasDuplicates(const QueryFn& query, const QString& table, const IndexDef& ix, QString* err) {
    // False means "no duplicates" only while *err is empty; after a failed query it means unknown,
    // so the caller has to look at *err too. An empty result counts as no duplicates.
    QVector<QStringList> rows;
    *err = query(Catalog::duplicateCountSql(table, ix.columns), &rows);
    return err->isEmpty() && !rows.isEmpty() && !rows[0].isEmpty() && rows[0][0].toLongLong() > 0;
}

void rebuildTable(SchemaEngine e, const ExecFn& exec, const QueryFn& query, Catalog& cat,
                  const IndexedTable& it, RunReport& r) {
    // A listed table that the schema does not define is passed over without an entry in the
    // report.
    const TableDef* t = findTable(it.table);
    if (!t) return;
    // A table that this role sees only as a view belongs to another role (the guarded staff
    // table): its indexes are kept by the server's own routines.
    if (!cat.hasTable(t->name) && cat.hasView(t->name)) return;
    if (!cat.hasTable(t->name)) {
        r.fail(t->name, QStringLiteral("表不存在"));
        return;
    }
    // Names in this list are left out of both loops below, the drop and the create. It must be
    // complete before the first drop, because afterwards a refused unique index could not be
    // brought back.
    QStringList kept;
    for (const auto& ix : t->indexes) {
        // An index that is not unique accepts any rows, so it needs no test.
        if (!ix.unique) continue;
        QString err;
        if (hasDuplicates(query, t->name, ix, &err)) {
            kept << ix.name(t->name);
            r.fail(ix.name(t->name),
                   QStringLiteral("%1 有重复值, 索引未重建").arg(ix.columns.join(QLatin1Char(','))));
        } else if (!err.isEmpty()) {
            // When the test itself fails, nothing shows that the index could be built again, so it
            // is kept just as with duplicates.
            kept << ix.name(t->name);
            r.fail(ix.name(t->name), err);
        }
    }
    // Full names are formed here: for BB_YHSSK the older name HH gives BB_YHSSK_HH. A defined
    // index whose name is also among the older ones is entered once, so it is not dropped twice.
    QStringList drops;
    for (const auto& old : it.olderIndexes) drops << t->name + QLatin1Char('_') + old;
    for (const auto& ix : t->indexes)
        if (!drops.contains(ix.name(t->name))) drops << ix.name(t->name);
    for (const auto& name : drops) {
        if (kept.contains(name) || !cat.hasIndex(name)) continue;
        if (r.run(exec, dropIndexSql(name, e))) cat.noteIndexDropped(name);
    }
    // The catalog is not asked here, so a defined index that was absent before is created as well,
    // and a failed drop does not keep the create from being tried.
    for (const auto& ix : t->indexes) {
        const QString name = ix.name(t->name);
        if (kept.contains(name)) continue;
        if (r.run(exec, createIndexSql(*t, ix, e))) cat.noteIndexCreated(name);
    }
}

}  // namespace

const QVector<IndexedTable>& rebuildOrder() {
    // An empty list means that there are no older names to drop; the table's defined indexes are
    // still rebuilt.
    static const QVector<IndexedTable> order = {
        {"BB_DKHTJB", list("DATABB DH DHDATABB")},
        {"BB_FYTJB", list("DATABB DH DHDATABB")},
        {"BB_KHXSRMXHZ", list("DATABB DH DHDATABB HHDHDATABB")},
        {"BB_LHTJB", list("DATABB DH DHDATABB")},
        {"BB_SKFKMX", list("DATABB DH DHDATABB")},
        {"BB_SKMX", list("DATABB DH DHDATABB")},
        {"BB_SPXSHZ", list("DATABB DH DHDATABB SPCODE SPCODEDHDATABB")},
        {"BBGC_KHKTJCB", list("HH DH PCDATA HHDHPCDATA DHPCDATA")},
        {"BBGC_KHKTJCB_SP", list("HH DH PCDATA HHDHPCDATA DHPCDATA")},
        {"YGZLMSG", {}},
        {"BB_SPXSMX", list("DATABB DH JYDATA BBDM JYDATADHDATABBBBDM DHDATABBBBDM")},
        {"BB_SSTC", list("DATABB DH SSY SSYDM DHDATABB SSYDMDHDATABB")},
        {"BB_XJRBB", list("DH DATABB DHDATABB")},
        {"BB_XJXSLRB", list("DH DATABB DHDATABB")},
        {"BB_XZKHTJB", list("DATABB DH DHDATABB")},
        {"BB_YHSSK", list("HH DH HHDH")},
        {"BB_YHXSHZ", list("HH DH LX KHLX GLHH HHDH")},
        {"BB_YJHZTJB", list("DATABB DH DHDATABB")},
        {"BB_YJKHMXB", list("DATABB DH HH HHDHDATABB DHDATABB")},
        {"BB_YYSRRBB", list("DATABB JYDATA DH JYDATADHDATABB DHDATABB")},
        {"BBGC_CJRBB", list("DATABB DH HH HHDHDATABB DHDATABB")},
        {"BBGC_JXCQKB", list("DATABB DH JYDATA BBDM JYDATADHDATABBBBDM DHDATABBBBDM")},
        {"BBGC_JXSJXCMX", list("JYDATA DH HH HHDHJYDATA DHJYDATA")},
        {"BBGC_KHKTJCRBB", list("DH DATABB HH HHDHDATABB DHDATABB")},
        {"BBGC_KHSPCCRBB", list("DATABB DH HH HHDHDATABB DHDATABB")},
        {"BBGC_KTFBQKB", list("DATABB DH JYDATA JYDATADHDATABB DHDATABB")},
        {"BBGC_YHXSMX", list("DATABB DH HH HHDHDATABB DHDATABB")},
        {"QRNSP", {}},
        {"QRNBZDM", {}},
        {"USERMENU", {}},
        {"YGZL", {}},
        {"QRNYHZL", {}},
        {"QRNYHZLJJ", {}},
        {"QRNLDZL", {}},
        {"QRNLDLS", {}},
        {"QRNWZZDDATA", list("XH DH SPCODE PCDATA DHPCDATA DHPCDATASPCODE SPCODEDHPCDATA")},
        {"QRNWZZDMODEL", {}},
    };
    return order;
}

RunReport runRebuildIndex(SchemaEngine e, const ExecFn& exec, const QueryFn& query) {
    RunReport r;
    Catalog cat(e, query);
    // Without the catalog no table or index could be judged present, so the run ends before it
    // sends a statement.
    if (!r.load(cat)) return r;
    for (const auto& it : rebuildOrder()) rebuildTable(e, exec, query, cat, it, r);
    return r;
}

QString rebuildMessage(const RunReport& r) {
    return r.message(QStringLiteral("优化成功! "), QStringLiteral("优化未完成, %1 条语句失败:"));
}

}  // namespace qrn::schema
