/*
 * Writes a table to an .xlsx file from top to bottom: merged header rows, data rows, then the
 * footer. writeXlsx() owns the workbook from creation to close, and Writer holds the formats and
 * puts typed values into cells. The row count returned by headers() decides where the data begins.
 * Formats and sheet belong to the workbook and are gone once it is closed.
 */
#include "xlsxexport.h"

#include <xlsxwriter.h>

#include <QDate>
#include <QDateTime>
#include <QFile>

#include "valuetypes.h"

namespace qrn::client {

namespace {

QStringList levels(const QString& title) { return title.split(QLatin1Char('|')); }

// Milliseconds are dropped; the sheet gets whole seconds.
lxw_datetime toLxw(const QDateTime& t) {
    const QDate d = t.date();
    const QTime h = t.time();
    return {d.year(), d.month(), d.day(), h.hour(), h.minute(), double(h.second())};
}

class Writer {
  public:
    Writer(lxw_workbook* wb, lxw_worksheet* ws) : wb_(wb), ws_(ws) {
        header_ = workbook_add_format(wb_);
        format_set_bold(header_);
        format_set_align(header_, LXW_ALIGN_CENTER);
        format_set_align(header_, LXW_ALIGN_VERTICAL_CENTER);
        format_set_border(header_, LXW_BORDER_THIN);
        date_ = workbook_add_format(wb_);
        format_set_num_format(date_, "yyyy-mm-dd");
        stamp_ = workbook_add_format(wb_);
        format_set_num_format(stamp_, "yyyy-mm-dd hh:mm:ss");
    }

    // Adds a new format to the workbook on each call, so it is called once per column and not per
    // cell. A null result means the general format.
    lxw_format* numberFormat(const QString& f) {
        if (f.isEmpty()) return nullptr;
        lxw_format* x = workbook_add_format(wb_);
        format_set_num_format(x, f.toUtf8().constData());
        return x;
    }

    // The number format applies to numeric values only; dates and timestamps use their own formats
    // whatever the column says. A null value leaves the cell unwritten, and a type without a case
    // of its own is written as text.
    void cell(int row, int col, const QVariant& v, lxw_format* number) {
        if (v.isNull()) return;
        if (isNumberValue(v)) {
            worksheet_write_number(ws_, lxw_row_t(row), lxw_col_t(col), v.toDouble(), number);
            return;
        }
        switch (v.typeId()) {
            case QMetaType::QDate: {
                lxw_datetime d = toLxw(v.toDate().startOfDay());
                worksheet_write_datetime(ws_, lxw_row_t(row), lxw_col_t(col), &d, date_);
                break;
            }
            case QMetaType::QDateTime: {
                lxw_datetime d = toLxw(v.toDateTime());
                worksheet_write_datetime(ws_, lxw_row_t(row), lxw_col_t(col), &d, stamp_);
                break;
            }
            case QMetaType::Bool:
                worksheet_write_boolean(ws_, lxw_row_t(row), lxw_col_t(col), v.toBool(), nullptr);
                break;
            default:
                worksheet_write_string(ws_, lxw_row_t(row), lxw_col_t(col), v.toString().toUtf8().constData(),
                                       nullptr);
        }
    }

    // Header rows: one per title level. At each level, neighbours whose titles agree down to it
    // share one merged cell; a title that ends above the last level spans down to it.
    int headers(const QVector<ExportColumn>& cols) {
        QVector<QStringList> lv;
        int depth = 1;
        for (const auto& c : cols) {
            lv << levels(c.title);
            depth = std::max(depth, int(lv.back().size()));
        }
        const int n = int(cols.size());
        for (int r = 0; r < depth; ++r) {
            for (int col = 0; col < n;) {
                const QStringList& l = lv[col];
                if (l.size() <= r) {  // spanned down from a level above
                    ++col;
                    continue;
                }
                if (l.size() == r + 1) {
                    text(r, col, depth - 1, col, l[r]);
                    ++col;
                    continue;
                }
                int end = col;
                // The whole path down to this level is compared, not just this title, so the "x"
                // of "A|x|1" and that of "B|x|2" stay apart. A neighbour that ends at this level
                // is left out because it needs its own cell spanning down.
                while (end + 1 < n && lv[end + 1].size() > r + 1 && lv[end + 1].mid(0, r + 1) == l.mid(0, r + 1))
                    ++end;
                text(r, col, r, end, l[r]);
                col = end + 1;
            }
        }
        return depth;
    }

  private:
    void text(int r1, int c1, int r2, int c2, const QString& t) {
        const QByteArray u = t.toUtf8();
        // libxlsxwriter refuses to merge a range of one cell, so a single cell is written
        // directly.
        if (r1 == r2 && c1 == c2)
            worksheet_write_string(ws_, lxw_row_t(r1), lxw_col_t(c1), u.constData(), header_);
        else
            worksheet_merge_range(ws_, lxw_row_t(r1), lxw_col_t(c1), lxw_row_t(r2), lxw_col_t(c2),
                                  u.constData(), header_);
    }

    lxw_workbook* wb_;
    lxw_worksheet* ws_;
    lxw_format* header_;
    lxw_format* date_;
    lxw_format* stamp_;
};

}  // namespace

QString writeXlsx(const QString& path, const QString& sheetName, const ExportTable& table) {
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook* wb = workbook_new(file.constData());
    if (!wb) return QStringLiteral("cannot create %1").arg(path);
    // Sheet names are at most 31 characters and exclude []:*?/\ .
    QString name = sheetName.left(31);
    // Removing characters after the cut can only shorten the name, so the limit still holds. If
    // nothing is left, nullptr makes the library choose a default name.
    for (const QChar c : QStringLiteral("[]:*?/\\")) name.remove(c);
    lxw_worksheet* ws = workbook_add_worksheet(wb, name.isEmpty() ? nullptr : name.toUtf8().constData());
    Writer w(wb, ws);
    QVector<lxw_format*> numbers;
    for (int c = 0; c < table.columns.size(); ++c) {
        numbers << w.numberFormat(table.columns[c].numberFormat);
        // Excel measures column width in characters; at 7 pixels each, 140 pixels become 20.
        if (table.columns[c].width > 0)
            worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), table.columns[c].width / 7.0, nullptr);
    }
    int row = w.headers(table.columns);
    for (const QVariantList& r : table.rows) {
        // A row shorter than the column list leaves its last cells blank, and values beyond the
        // columns are ignored.
        for (int c = 0; c < table.columns.size() && c < r.size(); ++c) w.cell(row, c, r[c], numbers[c]);
        ++row;
    }
    for (int c = 0; c < table.columns.size() && c < table.footer.size(); ++c)
        w.cell(row, c, table.footer[c], numbers[c]);
    // The file is put together and written here, so an unwritable path shows up now and not at
    // workbook_new().
    const lxw_error e = workbook_close(wb);
    return e == LXW_NO_ERROR ? QString()
                             : QStringLiteral("%1: %2").arg(path, QString::fromUtf8(lxw_strerror(e)));
}

}  // namespace qrn::client
