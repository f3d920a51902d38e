// .xls workbooks (Excel 97-2003, BIFF in a compound file) through libfreexl.
#include <freexl.h>

#include <QFile>
#include <QFileInfo>

#include "workbook.h"

namespace qrn::sheet {

namespace {

// Dates and times already arrive from the library as text. fromUtf8 copies, so the result stays
// valid after the workbook is closed; empty and other cell types give an empty string.
QString cellText(const FreeXL_CellValue& v) {
    switch (v.type) {
        case FREEXL_CELL_INT:
            return QString::number(v.value.int_value);
        case FREEXL_CELL_DOUBLE:
            return numberText(v.value.double_value);
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME:
            return QString::fromUtf8(v.value.text_value);
        default:
            return QString();
    }
}

}  // namespace

bool readXls(const QString& path, const QString& sheet, RowTable* out, QString* error) {
    *out = {};
    if (!QFileInfo(path).isFile()) {
        *error = QStringLiteral("文件不存在: %1").arg(path);
        return false;
    }
    const void* h = nullptr;
    const int rc = freexl_open(QFile::encodeName(path).constData(), &h);
    // Takes h by reference, so it sees the handle that freexl_open has set and releases it on each
    // error return below.
    const auto fail = [&](const QString& why) {
        if (h) freexl_close(h);
        *error = why;
        return false;
    };
    if (rc != FREEXL_OK) return fail(QStringLiteral("工作簿已损坏或不是.xls文件(%1): %2").arg(rc).arg(path));
    unsigned int info = 0;
    // Asked before any sheet is read, so that a protected workbook gets its own message instead of
    // the one for damage.
    if (freexl_get_info(h, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        return fail(QStringLiteral("工作簿有密码保护: %1").arg(path));
    // Stays 0 when the query fails; no sheet is then found and the search ends in the error below.
    unsigned int count = 0;
    freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &count);
    QStringList names;
    int chosen = -1;
    for (unsigned int i = 0; i < count; ++i) {
        const char* name = nullptr;
        // A sheet whose name cannot be read is passed over, but i still counts it, so chosen is
        // the library's sheet index and not a position in names.
        if (freexl_get_worksheet_name(h, static_cast<unsigned short>(i), &name) != FREEXL_OK) continue;
        names << QString::fromUtf8(name);
        if (chosen < 0 && names.last().compare(sheet.trimmed(), Qt::CaseInsensitive) == 0) chosen = int(i);
    }
    if (chosen < 0)
        return fail(
            QStringLiteral("工作簿中没有工作表 %1 (有: %2)").arg(sheet, names.join(QStringLiteral(", "))));
    unsigned int rows = 0;
    unsigned short cols = 0;
    // The dimensions and the cell reads refer to the active worksheet, so the selection must come
    // first.
    if (freexl_select_active_worksheet(h, static_cast<unsigned short>(chosen)) != FREEXL_OK ||
        freexl_worksheet_dimensions(h, &rows, &cols) != FREEXL_OK)
        return fail(QStringLiteral("工作簿已损坏: %1").arg(path));
    QVector<QStringList> cells;
    for (unsigned int r = 0; r < rows; ++r) {
        QStringList row;
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue v;
            // One unreadable cell rejects the workbook rather than leaving a gap that would look
            // like an empty value.
            if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK)
                return fail(QStringLiteral("工作簿已损坏: %1").arg(path));
            row << cellText(v);
        }
        cells << row;
    }
    // The cells are copies by now, so the handle can go before the table is built.
    freexl_close(h);
    *out = tableFromCells(cells);
    return true;
}

}  // namespace qrn::sheet
