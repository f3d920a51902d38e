/*
 * Answers lookups on a loaded table by scanning its column names, with an absent column or row
 * giving empty text instead of an error.
 */
#include "rowtable.h"

#include <algorithm>

namespace qrn::sheet {

int RowTable::indexOf(const QString& name) const {
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QString RowTable::value(int r, const QString& name) const {
    const int i = indexOf(name);
    return i < 0 || r < 0 || r >= rows.size() ? QString() : rows[r].value(i);
}

QString RowTable::rowFault(int r, const QStringList& names) const {
    // The binary search needs faults sorted by row, as tableFromCells leaves them; from the first
    // hit the loop walks on only while the row stays r.
    auto it = std::lower_bound(faults.begin(), faults.end(), r,
                               [](const CellFault& f, int row) { return f.row < row; });
    for (; it != faults.end() && it->row == r; ++it) {
        const QString field = fields.value(it->column);
        if (!names.isEmpty() &&
            std::none_of(names.begin(), names.end(),
                         [&](const QString& n) { return n.compare(field, Qt::CaseInsensitive) == 0; }))
            continue;
        return QStringLiteral("第%1行 %2: %3").arg(r + firstRowNumber).arg(field, it->why);
    }
    return {};
}

}  // namespace qrn::sheet
