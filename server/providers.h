#pragma once
// The dataset providers of the remote data module: name, the table of its query's design
// text, and the save rules that apply to it.
#include <QString>

namespace qrn::server {

struct Provider {
    const char* name;   // "PQrnldzl"
    const char* table;  // table of the design text
    bool events;        // marks XH as the key and logs failed rows
    bool ldzlGuard;     // a delete of a posted row (RZBZ 3) is refused
};

// The provider of that name (exact, with regard to case), or nullptr.
const Provider* findProvider(const QString& name);
int providerCount();

inline const QString kLoginProvider = QStringLiteral("PQrnLogin");
inline const QString kTableColumnProvider = QStringLiteral("PTablecolumn");

}  // namespace qrn::server
