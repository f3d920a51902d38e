#pragma once
// Taking data over from the older database `qrndbold`: the passes of 数据升级 for both earlier
// editions, the first edition's goods-code translation and the upload of one older customer.
// Rows are written through the application server; each pass is saved in one apply in which every
// row is refused on its own: a row the server refuses (a goods code the database has already, a
// value wider than its column) costs only itself, and is listed with the server's reason.
#include <QString>
#include <QStringList>

#include "database.h"
#include "oldtables.h"

namespace qrn::client {

struct PassCounts {
    int copied = 0;   // rows written
    int skipped = 0;  // older rows not taken over (by rule, or without a customer to point at)
    int refused = 0;  // rows the server refused, each on its own
    QStringList refusals;  // "older row: the server's reason", one per refused row
};

struct UpgradeOptions {
    schema::OldEdition edition = schema::OldEdition::Second;
    bool bzdm = false, yhzl = false, ldzl = false, ldls = false;
    int startRow = 0;  // the grid's current row: the customer passes start there
    // The customers of the grid (as loaded by "查询", with the operator's edits); null: read afresh.
    const db::ResultSet* customers = nullptr;
};

struct UpgradeResult {
    PassCounts bzdm, yhzl, ldzl, ldls;
    QString error;  // the first pass that stopped, with why; empty when every pass ran
};

class ClientDataSet;

// Sets the fields names of ds's current row from row r of older rows rs, value by value; a name
// that rs lacks is left alone.
void copyNamed(ClientDataSet& ds, const db::ResultSet& rs, int r, const QStringList& names);

// The current goods code of a first-edition code; "0" when there is none.
QString oldspcode(const QString& code);

// Copies the older customer (oldhh, olddh) into unit dh, or refreshes the copy made before
// (found through SDHH and the older database's identity SDDB). Returns the current HH; empty
// when neither the older customer nor a copy exists, the older database has no identity, or the
// copy could not be saved, so that no row is written for a missing customer.
QString uploadyhzl(const QString& oldhh, const QString& olddh, const QString& dh);

// The SELECT of "查询" for goods (customers false) or customers of an edition.
QString dataupgrateQuery(schema::OldEdition e, bool customers);

// Runs the ticked passes of an edition in their order.
UpgradeResult runDataUpgrade(const UpgradeOptions& o);

// "物资编码: 复制 n, 跳过 n, 拒绝 n" lines of the passes that ran, each followed by its refused
// rows with their reasons, and the error.
QString upgradeSummary(const UpgradeOptions& o, const UpgradeResult& r);

}  // namespace qrn::client
