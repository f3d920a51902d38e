#pragma once
// The customer import (数据转换): rows of a workbook sheet or a dBase table become customers of
// one unit, and the value rules that join a source row's phone numbers and notes into one text.
#include <QStringList>
#include <functional>

#include "rowtable.h"

namespace qrn::client {

// dhhm1, then "/" and each further number that is longer than its threshold: 2 characters for
// the second, 3 for the third, 4 for the fourth, 5 for the fifth. Every number is trimmed.
QString joinphones(const QStringList& dhhm);

// bz1, then "/" and each further note that is longer than 1 character; trimmed only with trim.
QString joinnotes(const QStringList& bz, bool trim);

// Where the rows come from: a worksheet (skips rows without a card number and cards the unit
// already has; five phone and five note columns and a bz6) or a dBase table (inserts every row).
enum class ImportFormat { Workbook, Dbf };

struct ImportCounts {
    int inserted = 0;
    int skipped = 0;
    int failed = 0;       // rows the server refused, and rows with a cell that could not be read
    QString refusal;      // the reason for the first failed row
    QStringList problems;  // "第n行 ...: reason" of every failed row, in the order of the file
    bool stopped = false;  // the operator stopped the import; the rows before stay
};

// Told the rows done and the rows to do after every batch; false stops the import there.
using ImportProgress = std::function<bool(int done, int total)>;

// The columns a source of the format must have.
QStringList importColumns(ImportFormat f);

// Reads the source of an import whole: a dBase table, decoded by the code page it names or, when
// it names none, by codePage (an iconv name), or the sheet sheetName of an .xls or .xlsx workbook.
// For a dBase table *decoded says how its text was read ("代码页 CP936 (LDID 0x4D)"). False with
// *error when the file cannot be read; *decoded is then left as it was.
bool readImportSource(const QString& path, ImportFormat f, const QString& sheetName,
                      const QByteArray& codePage, sheet::RowTable* t, QString* error, QString* decoded);

// Inserts one customer of unit dh (trimmed) per row of t from row start to the end. Rows are
// saved in batches in which each row is refused on its own: a refused row costs only itself. A
// row with a cell of the import's columns that could not be read (another code page, a formula
// without its result) is not inserted and counts as failed. A source without a column the import
// reads, or an empty unit, stops it before anything is written, with *error naming the column.
ImportCounts importcustomers(const sheet::RowTable& t, ImportFormat f, const QString& dh, int start,
                             QString* error, const ImportProgress& progress = {});

// "插入 n, 跳过 n, 失败 n" ("已停止" when stopped), then the failed rows with their reasons (the
// first 20 of them).
QString importSummary(const ImportCounts& c);

}  // namespace qrn::client
