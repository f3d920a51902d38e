#pragma once
// A table read whole from an outside file (a worksheet, a dBase table): its column names and
// every row's values as text, looked up by column name without regard to case.
#include <QString>
#include <QStringList>
#include <QVector>

namespace qrn::sheet {

struct RowTable {
    QStringList fields;
    QVector<QStringList> rows;
    // Index of a column by name without regard to case; -1 when absent.
    int indexOf(const QString& name) const;
    // The value of row r in the named column; empty when the column or the row is absent.
    QString value(int r, const QString& name) const;
};

}  // namespace qrn::sheet
