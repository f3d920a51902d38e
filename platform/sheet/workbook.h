#pragma once
// Worksheets of Excel workbooks read as tables: the first row of the sheet holds the column
// names, every further row up to the last one with a value is a row of the table. Numbers come
// as text without a trailing ".0" (a card number 1001 reads "1001").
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
// rows dropped, header names trimmed.
RowTable tableFromCells(const QVector<QStringList>& cells);

}  // namespace qrn::sheet
