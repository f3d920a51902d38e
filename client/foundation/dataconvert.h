#pragma once
// The customer import (数据转换): rows of a workbook sheet or a dBase table become customers of
// one unit, and the value rules that join a source row's phone numbers and notes into one text.
#include <QStringList>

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
    int failed = 0;   // rows the server refused
    QString refusal;  // the server's reason for the first refused row
};

// The columns a source of the format must have.
QStringList importColumns(ImportFormat f);

// Inserts one customer of unit dh (trimmed) per row of t from row start to the end, each row
// saved on its own. A source without a column the import reads, or an empty unit, stops it
// before anything is written, with *error naming the column.
ImportCounts importcustomers(const sheet::RowTable& t, ImportFormat f, const QString& dh, int start,
                             QString* error);

// "插入 n, 跳过 n, 失败 n", and the first refusal's reason when a row was refused.
QString importSummary(const ImportCounts& c);

}  // namespace qrn::client
