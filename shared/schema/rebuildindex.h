#pragma once
// The index rebuild ("数据优化"): drops every index that any version created and builds the
// defined indexes again, table by table. Run twice it leaves the same indexes.
// A unique index is not touched while the table holds rows it would refuse: dropping it would
// leave the table without the index, so the run keeps it as it is and reports the table.
#include "runreport.h"

namespace qrn::schema {

struct IndexedTable {
    QString table;
    // Names (after the table's name and "_") of indexes of older versions, dropped first.
    QStringList olderIndexes;
};

// The tables in the order the rebuild takes them.
const QVector<IndexedTable>& rebuildOrder();

RunReport runRebuildIndex(SchemaEngine e, const ExecFn& exec, const QueryFn& query);

// "优化成功! " when nothing failed, else the failures.
QString rebuildMessage(const RunReport& r);

}  // namespace qrn::schema
