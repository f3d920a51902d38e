#pragma once
// A dBase table read whole through shapelib's DBF functions: its field names (upper case) and
// every record's values as text (trimmed as shapelib gives them; GBK or UTF-8 decoded).
#include <QString>
#include <QStringList>
#include <QVector>

namespace qrn::dbf {

struct DbfTable {
    QStringList fields;
    QVector<QStringList> rows;
    // Index of a field by name without regard to case; -1 when absent.
    int indexOf(const QString& name) const;
    // The value of record r in the named field; empty when the field is absent.
    QString value(int r, const QString& name) const;
};

// Reads the file; false with *error (naming the file) when it is missing or not a dBase table.
bool readDbf(const QString& path, DbfTable* out, QString* error);

}  // namespace qrn::dbf
