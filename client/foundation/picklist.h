#pragma once
// Pick lists in grid cells: the named fields of a grid are edited in a combo box offering fixed
// texts (the operator may still type another); read-only fields get no editor; every other cell
// keeps the grid's own editor.
#include <QHash>
#include <QStringList>

namespace qrn::grid {
class QrnGrid;
}

namespace qrn::client {

// Puts the pick lists (field -> texts) on the grid's cells; calling it again replaces them.
void setgridpicklists(grid::QrnGrid& grid, const QHash<QString, QStringList>& lists,
                      const QStringList& readOnlyFields = {});

}  // namespace qrn::client
