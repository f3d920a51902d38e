#pragma once
// Worksheets of Excel workbooks read as tables: the first row of the sheet holds the column
// names, every further row up to the last one with a value is a row of the table. Numbers come
// as text without a trailing ".0" (a card number 1001 reads "1001").
#include <QVector>

#include "rowtable.h"

namespace qrn::sheet {

// The sheet of the workbook at path by its name (without regard to case), chosen by the file's
// extension: .xls (Excel 97-2003) or .xlsx. False with *error for a missing file, a file that
// is not what its extension says, a damaged workbook, or a sheet the workbook does not hold.
bool readWorkbook(const QString& path, const QString& sheet, RowTable* out, QString* error);

bool readXls(const QString& path, const QString& sheet, RowTable* out, QString* error);
bool readXlsx(const QString& path, const QString& sheet, RowTable* out, QString* error);

// A cell's number as the table shows it: whole numbers without decimals, others with up to 15
// significant digits.
QString numberText(double v);

// Turns the sheet's cells (rows of columns, ragged) into the table: header row, trailing empty
// rows dropped, header names trimmed. faults are cells of the sheet (row 0 the header) that could
// not be read; a row with one is kept even when it is otherwise empty.
RowTable tableFromCells(const QVector<QStringList>& cells, const QVector<CellFault>& faults = {});

// How a number cell's format shows it.
enum class NumberKind { Number, Date, Time, DateTime };
// The kind of a built-in format id (14 to 22, 45 to 47, and the dates and times of the Chinese
// built-ins 27 to 36 and 50 to 58) or of a format code ("yyyy-mm-dd", "h:mm", ...).
NumberKind builtinNumberKind(int id);
NumberKind numberFormatKind(const QString& code);
// A date serial as .xls cells read: "yyyy-MM-dd", "hh:mm:ss" or "yyyy-MM-dd hh:mm:ss"; serials
// count from 1900-01-01 = 1 (with that system's 29 February 1900) or, with date1904, from
// 1904-01-01 = 0.
QString serialText(double serial, NumberKind kind, bool date1904);

}  // namespace qrn::sheet
