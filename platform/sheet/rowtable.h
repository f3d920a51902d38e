#pragma once
// A table read whole from an outside file (a worksheet, a dBase table): its column names and
// every row's values as text, looked up by column name without regard to case. Cells that could
// not be read as text (a field in another code page, a formula without its result) are listed
// as faults; their value is empty and must not be stored.
#include <QString>
#include <QStringList>
#include <QVector>

namespace qrn::sheet {

struct CellFault {
    int row = 0;    // index into rows
    int column = 0;  // index into fields
    QString why;
};

struct RowTable {
    QStringList fields;
    QVector<QStringList> rows;
    QVector<CellFault> faults;  // in the order of rows
    int firstRowNumber = 2;     // the number the file's reader gives rows[0] (a sheet's header is 1)
    // Index of a column by name without regard to case; -1 when absent.
    int indexOf(const QString& name) const;
    // The value of row r in the named column; empty when the column or the row is absent.
    QString value(int r, const QString& name) const;
    // "第n行 字段: why" (n counted from firstRowNumber) of the first fault of row r in one of the named columns (any column when
    // names is empty); empty when the row has none.
    QString rowFault(int r, const QStringList& names = {}) const;
};

}  // namespace qrn::sheet
