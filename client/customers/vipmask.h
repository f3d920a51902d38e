#pragma once
// Amounts of important customers hidden from operators without every right: the JE and SS
// cells of a transaction grid whose row's VIPBZ is "重要客户" show a single "*".
namespace qrn::grid {
class QrnGrid;
}

namespace qrn::client {

class ClientDataSet;

// Masks the cells of grid showing ds for the current user (nothing for EDITOR/ADMIN codes).
void maskvipamounts(grid::QrnGrid& grid, ClientDataSet& ds);

}  // namespace qrn::client
