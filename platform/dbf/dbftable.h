#pragma once
// A dBase table read whole through shapelib's DBF functions: its field names (upper case) and
// every record's values as text (trimmed as shapelib gives them; GBK or UTF-8 decoded).
#include "rowtable.h"

namespace qrn::dbf {

using DbfTable = sheet::RowTable;

// Reads the file; false with *error (naming the file) when it is missing or not a dBase table.
bool readDbf(const QString& path, DbfTable* out, QString* error);

}  // namespace qrn::dbf
