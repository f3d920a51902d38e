#pragma once
// Statements of the schema upgrade and the index rebuild that only an InterBase or Oracle
// database accepts. Kept as text: neither engine of this system runs them.
#include <QStringList>

namespace qrn::schema {

// Row keys for staff and rights rows without one, drawn from the InterBase generator.
QStringList interbaseKeyFills();
// External function declarations (24) and column-definition repairs in RDB$FIELDS (37).
QStringList interbaseTail();
// Widening of QRNBZDM.SM and QRNXTCS.HTTPIP in the Oracle form.
QStringList oracleTail();
// Optimiser statistics after the index rebuild: table, then each of its indexes (42).
QStringList oracleStatistics();

}  // namespace qrn::schema
