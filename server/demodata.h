#pragma once
// Demo rows for trying the system on a fresh database: a few goods (water, an empty bucket, a
// dispenser, a ticket), customers of unit "01" with telephone numbers, and staff. Kept apart
// from createdb: a fresh database stays empty unless these are asked for.
#include <QString>

#include "database.h"

namespace qrn::server {

// Adds the demo rows in one transaction, keys drawn from the key counter. Refuses a database
// without the unit "01" or one that already holds goods. Empty text on success.
QString insertDemoData(db::Database& db);

}  // namespace qrn::server
