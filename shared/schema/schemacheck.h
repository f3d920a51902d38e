#pragma once
// Compares what a database holds with the table definitions.
#include "catalog.h"

namespace qrn::schema {

enum class CheckMode {
    // A database created from the definitions: every table with its columns in order, exact
    // types and NOT NULL marks, and exactly the defined indexes.
    Created,
    // A database brought up by the upgrade: the same tables, column sets and indexes; column
    // order, NOT NULL marks and (on SQLite, which keeps no widths) declared widths may differ.
    Upgraded,
};

// One line per difference; empty when the database matches.
QStringList checkSchema(SchemaEngine e, const QueryFn& query, CheckMode mode);

}  // namespace qrn::schema
