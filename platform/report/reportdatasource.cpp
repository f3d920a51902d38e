/*
 * Keeps named datasets in memory and looks up cells by dataset, row and field. Field names are
 * folded to upper case on storing and on lookup, while dataset names must match exactly.
 */
#include "reportdatasource.h"

namespace qrn::report {

void MemoryDataSource::setDataset(const QString& name, const QStringList& fields,
                                  const QVector<QVariantList>& rows) {
    Set s;
    // Of field names that differ only in case, the last one wins.
    for (int i = 0; i < fields.size(); ++i) s.columns.insert(fields[i].toUpper(), i);
    s.rows = rows;
    sets_.insert(name, s);
}

void MemoryDataSource::appendRow(const QString& name, const QVariantList& row) {
    auto it = sets_.find(name);
    if (it != sets_.end()) it->rows.append(row);
}

int MemoryDataSource::rowCount(const QString& dataset) const {
    const auto it = sets_.constFind(dataset);
    return it == sets_.cend() ? -1 : static_cast<int>(it->rows.size());
}

std::optional<QVariant> MemoryDataSource::value(const QString& dataset, int row, const QString& field) const {
    const auto it = sets_.constFind(dataset);
    if (it == sets_.cend()) return std::nullopt;
    const auto col = it->columns.constFind(field.toUpper());
    if (col == it->columns.cend()) return std::nullopt;
    // A known field outside the rows gives a null value, unlike the nullopt for an unknown field.
    if (row < 0 || row >= it->rows.size()) return QVariant();
    const QVariantList& r = it->rows.at(row);
    return *col < r.size() ? r.at(*col) : QVariant();
}

}  // namespace qrn::report
