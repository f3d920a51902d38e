#pragma once
// The transaction list's upload from the older database `qrndbold`: customers, transactions and
// call records of one older unit copied into the current database. Every copied transaction and
// call record carries the older row's key in SDXH, so that a repeated upload finds its earlier
// copies: it replaces those not yet posted, keeps the posted ones (their bookings stay) and never
// touches rows entered in this system. Each upload of transactions or call records is saved in
// one apply: a refusal leaves the current database as it was.
#include <QDate>
#include <QString>
#include <QVariantList>

#include "database.h"

namespace qrn::client {

// One SELECT on the older database.
struct OldSelect {
    QString sql;
    QVariantList params;
};

// The older customers of unit olddh, by card number.
OldSelect yhzldataupquery(const QString& olddh);
// The older transactions of unit olddh: of the days from..to (byDate), else of the card.
OldSelect ldzldataupquery(bool byDate, const QDate& from, const QDate& to, const QString& card,
                          const QString& olddh);
// The older call records of unit olddh of the days from..to, newest first; none unless byDate.
OldSelect ldlsdataupquery(bool byDate, const QDate& from, const QDate& to, const QString& olddh);

struct UploadCounts {
    int copied = 0;    // rows written
    int replaced = 0;  // copies of an earlier upload deleted and written again
    int kept = 0;      // older rows whose earlier copy stays (posted, or a call record)
    int skipped = 0;   // older rows without a key, or whose customer could not be copied
    int refused = 0;   // rows the server refused (the whole upload with them)
};

// Uploads each listed older customer into unit dh (uploadyhzl).
UploadCounts uploadcustomers(const db::ResultSet& rows, const QString& dh);

// How many current transactions an earlier upload copied from the listed older rows.
int earlierldzlupload(const db::ResultSet& rows);

// Copies the listed older transactions; customers go to unit dh, the rows keep their own DH.
// Earlier copies of these rows are replaced, or kept when posted.
UploadCounts uploadtransactions(const db::ResultSet& rows, const QString& dh);

// Copies the listed older call records under the user's unit userdh; customers go to unit dh.
// A record copied before is not copied again.
UploadCounts uploadcalls(const db::ResultSet& rows, const QString& dh, const QString& userdh);

// "复制 n, 替换 n, 保留 n, 跳过 n, 拒绝 n".
QString uploadsummary(const UploadCounts& c);

}  // namespace qrn::client
