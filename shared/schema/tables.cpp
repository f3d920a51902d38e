/*
 * Joins the four table families into one list, built on first use and kept until the program ends,
 * so the pointers findTable returns stay valid.
 */
#include "tables.h"

namespace qrn::schema {

const QVector<TableDef>& allTables() {
    static const QVector<TableDef> all = [] {
        QVector<TableDef> v = coreTables();
        v += dayBookTables();
        v += shopReportTables();
        v += worksReportTables();
        return v;
    }();
    return all;
}

const TableDef* findTable(const QString& name) {
    for (const auto& t : allTables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

}  // namespace qrn::schema
