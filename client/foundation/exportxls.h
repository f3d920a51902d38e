#pragma once
// A grid written to a new Excel workbook under xls/ and opened with the desktop's program.
#include <QString>
#include <functional>

#include "qrngrid.h"
#include "xlsxexport.h"

namespace qrn::client {

// The visible columns in their order, with titles, widths, number formats, every row and the
// footer when it shows.
ExportTable gridTable(const grid::QrnGrid& grid);

// Writes the grid to appdir + "xls/" + grid name + a random number + ".xlsx" and opens it with
// the desktop's program; without one the message names the file. Returns the file's path.
QString exportxls(const grid::QrnGrid& grid);

// How a file is opened with the desktop's program (tests put their own in; nullptr restores it).
void setFileOpener(std::function<bool(const QString& path)> open);

}  // namespace qrn::client
