#pragma once
// Every table of the database, by family. Widths of VARCHAR and CHAR count GBK bytes
// (docs/schema.md gives the type mapping and the widths chosen where none was fixed).
#include "tabledef.h"

namespace qrn::schema {

QVector<TableDef> coreTables();         // transaction lines, customers, units, codes, staff, ...
QVector<TableDef> dayBookTables();      // stock day book and the customer day books of works units
QVector<TableDef> shopReportTables();   // BB_ report tables
QVector<TableDef> worksReportTables();  // BBGC_ report tables

// All of them: core, day books, shop reports, works reports, in that order.
const QVector<TableDef>& allTables();
// The table of that name (any case), or nullptr.
const TableDef* findTable(const QString& name);

}  // namespace qrn::schema
