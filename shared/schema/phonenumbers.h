#pragma once
// The customers' phone numbers one by one: QRNYHZLHM holds each number of a customer's phone
// list (QRNYHZL.DHHM, numbers joined by "/"; a number's area code, written before a "-" or a
// blank, counts as a number of its own), under the customer's XH, so that a caller's number is
// found through an index instead of a scan of every customer. Triggers of
// the database keep it up to date on every write of QRNYHZL, whoever writes.
#include <QStringList>

#include "catalog.h"
#include "tabledef.h"

namespace qrn::schema {

TableDef phoneNumberTable();

// The trigger statements (and on PostgreSQL the trigger function).
QStringList phoneNumberTriggersSql(SchemaEngine e);
// Refills QRNYHZLHM from QRNYHZL: what the triggers would have written.
QStringList phoneNumberRefillSql(SchemaEngine e);
// The names of the triggers the database holds (upper case), or the query's error.
QString phoneNumberTriggers(SchemaEngine e, const QueryFn& query, QStringList* names);
// The names phoneNumberTriggersSql creates (upper case).
QStringList phoneNumberTriggerNames(SchemaEngine e);

}  // namespace qrn::schema
