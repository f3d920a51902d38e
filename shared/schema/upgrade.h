#pragma once
// The schema upgrade ("修改结构"): brings a database of an older version to the current table
// definitions. Safe to run again and again: each step looks at what the database holds first,
// so a second run sends no DDL and its data fixes change no row.
//
// Order of a run:
//   1. note whether QRNYHZL still has the single price slot (PP, DJ, YD and no PP5);
//   2. create every missing table (with its indexes);
//   3. add every missing column, with the type of its definition;
//   4. drop the columns of older versions, create the lookup indexes that are missing, set the
//      fill factor of QRNLDZL (PostgreSQL) where it differs (it holds for pages written from then
//      on), and the phone index of the caller search (phonenumbers.h: the older table of
//      single numbers replaced, on SQLite filled from the customers when it or a trigger is new);
//   5. the data fixes: old works-unit code "G1" becomes "@1", empty classes and new balance
//      columns become 0;
//   6. once, when step 1 found the single slot: move it into slot 1 and shift slots 1-4 to 2-5;
//   7. widen text columns narrower than their definition (PostgreSQL; SQLite keeps no widths);
//   8. hash every older plain staff password (YGZL.MM).
#include "runreport.h"

namespace qrn::schema {

struct DroppedColumns {
    QString table;
    QStringList columns;
};

// Columns of older versions that the upgrade drops.
const QVector<DroppedColumns>& droppedColumns();
// The data fixes of step 5, in order (each safe to repeat).
QStringList upgradeDataFixes();
// The price-slot shift of step 6: 15 updates, then the drops of DJ, PP and YD.
QStringList priceSlotShift(SchemaEngine e);

// Runs the upgrade. Every failed statement is in the report; the run goes on after a failure.
RunReport runUpgrade(SchemaEngine e, const ExecFn& exec, const QueryFn& query);

// "结构修改完成! " when nothing failed, else the failures.
QString upgradeMessage(const RunReport& r);

}  // namespace qrn::schema
