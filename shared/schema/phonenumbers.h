#pragma once
// The index of the customers' phone lists that serves the caller search, DHHM LIKE '%number%',
// without a scan of every customer. Both engines answer the same SELECT on QRNYHZLHM (XH, DHHM):
//   - SQLite: QRNYHZLHM is an FTS5 table with the trigram tokenizer, one row per customer with a
//     phone list, its rowid the customer's key XH (unique). Triggers of the database keep it on
//     every write of QRNYHZL, whoever writes.
//   - PostgreSQL: a trigram GIN index of the extension pg_trgm on QRNYHZL (DHHM), which the
//     database keeps by itself, and QRNYHZLHM a view (XH, DHHM) of QRNYHZL.
// A trigram index narrows a LIKE of at least three characters; shorter patterns are answered by
// a scan, with the same rows. The index finds candidates; the customers' own DHHM stays the test.
#include <QStringList>

#include "catalog.h"
#include "runreport.h"
#include "tabledef.h"

namespace qrn::schema {

inline const QString kPhoneIndex = QStringLiteral("QRNYHZLHM");
// PostgreSQL's GIN index on QRNYHZL (DHHM).
inline const QString kPhoneTrigramIndex = QStringLiteral("QRNYHZL_DHHMTRGM");

// What a database holds of the phone index.
struct PhoneIndexState {
    bool oldTable = false;      // the older table of single numbers QRNYHZLHM (XH, HM)
    QStringList oldTriggers;    // the older index's triggers (and PostgreSQL: its function)
    bool index = false;         // SQLite: the FTS5 table; PostgreSQL: the GIN index
    bool view = false;          // PostgreSQL: the view QRNYHZLHM
    QStringList missingTriggers;  // SQLite
    QString trigramSchema;      // PostgreSQL: the schema of pg_trgm, empty when it is not installed
};

// Reads the state; empty text on success, else the query's message.
QString readPhoneIndex(SchemaEngine e, const QueryFn& query, PhoneIndexState* out);

// PostgreSQL: makes pg_trgm available in public; the database owner may (the extension is
// trusted), the server's role may not. Empty for SQLite.
QString trigramExtensionSql(SchemaEngine e);
// The statement that tells the schema of pg_trgm (one row, or none when it is not installed).
QString trigramSchemaSql();

// The statements that create the index where nothing of it exists yet. trigramSchema: the schema
// of pg_trgm (PostgreSQL).
QStringList phoneIndexSql(SchemaEngine e, const QString& trigramSchema = QStringLiteral("public"));
// Refills the SQLite table from QRNYHZL: what the triggers would have written. None on PostgreSQL.
QStringList phoneIndexRefillSql(SchemaEngine e);
// The names of the triggers that keep the SQLite table (upper case).
QStringList phoneIndexTriggerNames();

// The schema upgrade's step: removes the older index, creates what is missing and fills the
// SQLite table when it or a trigger was new. Without pg_trgm the GIN index is not made and the
// report says why (the search then scans, with the same rows).
void upgradePhoneIndex(SchemaEngine e, const ExecFn& exec, const QueryFn& query, RunReport& r);
// The schema check's findings ("QRNYHZLHM: ..."), none when the index is complete.
QStringList checkPhoneIndex(SchemaEngine e, const QueryFn& query);

}  // namespace qrn::schema
