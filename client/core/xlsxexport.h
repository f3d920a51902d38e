#pragma once
// A table of titles and values written as an Excel workbook (.xlsx) with libxlsxwriter: a title
// of "Group|Title" takes one header row per level, equal neighbouring groups merged; numbers,
// dates and texts keep their types; an optional footer row follows the rows.
#include <QString>
#include <QVariantList>
#include <QVector>

namespace qrn::client {

struct ExportColumn {
    QString title;         // "|" separates the levels
    int width = 0;         // pixels, 0 for the default
    QString numberFormat;  // an Excel number format for numbers, empty for the general one
};

struct ExportTable {
    QVector<ExportColumn> columns;
    QVector<QVariantList> rows;  // one value per column
    QVariantList footer;         // empty for none
};

// Empty text on success, else what went wrong.
QString writeXlsx(const QString& path, const QString& sheetName, const ExportTable& table);

}  // namespace qrn::client
