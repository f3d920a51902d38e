#pragma once
// The TABLECOLUMN rows: the columns that the filter dialog offers, with their captions and type
// words ("CHAR", "VARCHAR2", "NUMBER", "DATE").
#include "tabledef.h"

namespace qrn::schema {

struct TableColumnRow {
    QString tname;
    QString cname;
    QString clabel;
    QString coltype;
};

// The type word of a defined column.
QString tableColumnType(const ColumnDef& c);
// Described columns of the customer table QRNYHZL and the staff table YGZL.
QVector<TableColumnRow> tableColumnRows();

}  // namespace qrn::schema
