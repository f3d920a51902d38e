#pragma once
// The value rules of the customer import (数据转换): how a source row's phone numbers and notes
// are joined into one text.
#include <QStringList>

#include "dbftable.h"

namespace qrn::client {

// dhhm1, then "/" and each further number that is longer than its threshold: 2 characters for
// the second, 3 for the third, 4 for the fourth, 5 for the fifth. Every number is trimmed.
QString joinphones(const QStringList& dhhm);

// bz1, then "/" and each further note that is longer than 1 character; trimmed only with trim.
QString joinnotes(const QStringList& bz, bool trim);

struct ImportCounts {
    int inserted = 0;
    int skipped = 0;
    int failed = 0;  // rows the server refused
};

// Inserts one customer of unit dh per record of a dBase table (empty card numbers included), each
// row saved on its own. A table without a column the import reads stops it before anything is
// written, with *error naming the column.
ImportCounts importdbf(const dbf::DbfTable& t, const QString& dh, QString* error);

// "插入 n, 跳过 n, 失败 n".
QString importSummary(const ImportCounts& c);

}  // namespace qrn::client
