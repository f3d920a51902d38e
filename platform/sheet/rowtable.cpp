#include "rowtable.h"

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

}  // namespace qrn::sheet
