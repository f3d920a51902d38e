#pragma once
// The grid helpers of the forms: binding a grid to a client dataset, the title-click sort, hiding
// columns whose footer sum is zero, selecting a run of rows, and the colours of transaction rows.
#include <QString>

#include "clientdataset.h"
#include "database.h"
#include "qrngrid.h"

class QStandardItemModel;

namespace qrn::client {

// Shows ds in grid (the grid's current row follows the dataset's and back) and sorts by a
// clicked title (dbgridsort); a title clicked with Shift held does nothing.
void bindGrid(grid::QrnGrid& grid, ClientDataSet& ds);
// The dataset a grid shows, or nullptr.
ClientDataSet* gridDataSet(const grid::QrnGrid& grid);

// Title-click sort toggle on the column of field: the first click sorts the rows ascending by it
// (red title), a second click restores the unsorted order; one column sorts at a time.
void dbgridsort(grid::QrnGrid& grid, const QString& field);
inline const QString kGridSortIndexPrefix = QStringLiteral("DBGridSortIndex");

// For each footer sum from index first on: shows its column, and hides it again when the sum is
// "0" or empty. Empty text, or the error of a sum without a column.
QString hidezerosum(grid::QrnGrid& grid, int first);

// Selects count rows downward from the current one (0: asks for the number; below 0: every
// row). The number of rows now selected, as text.
QString selectrows(ClientDataSet& ds, grid::QrnGrid& grid, int count);

// Puts rows read straight from a database (the older one) into model: one column per result
// column, named by its upper-case field name. The field names, in order.
QStringList showresultset(QStandardItemModel& model, const db::ResultSet& rs);

// Colours the rows of a transaction list by LOCKED, RZBZ, PRINTBZ and FKFS.
void drawldzlrow(ClientDataSet& ds, grid::QrnGrid& grid);

}  // namespace qrn::client
