#pragma once
// The client's ways to the application server: opening a dataset with a SELECT text, saving a
// dataset's changes, the remote methods exesql, changekc (with ifchange), genreport, the key
// counter, and the column metadata check. They use the data module frmqrndm.
#include <QString>

#include "clientdataset.h"
#include "iclass_qrn.h"

namespace qrn::client {

inline const QString kNetworkLost = QStringLiteral("网络断线,系统自动退出,请重新登录系统。");
inline const QString kSaveError = QStringLiteral("保存错误! ");

// Closes ds, switches its filter off, opens it on sql with the statement's parameters (":name" in
// the text; they replace the dataset's) and moves to the first row. A failure is
// logged in three entries and the dataset stays closed; a network failure (the connection is
// down or was lost) also shows kNetworkLost for 5 s and ends the program. Nothing reaches the
// caller. True when the dataset is open.
bool Openwithsql(ClientDataSet& ds, const QString& sql, const QVariantMap& params = {});

// Applies the dataset's changes, allowing no error. Refused rows show "保存错误! " for 2 s, are
// logged with the command text and stay in the change log. True when everything was applied.
bool savecds(ClientDataSet& ds);

// Sets values on every row that sql (with params) reads into t and applies them, allowing every
// error; the outcome is not examined. t is closed after.
void setonrows(ClientDataSet& t, const QString& sql, const QVariantMap& params, const QVariantMap& values);

// The remote exesql: "Y", else the database's text (or the transport's when the call failed).
QString callexesql(const QString& sql);

// Posts (qxrzbz empty) or cancels ("cancel") a document, or the rows that where selects, and
// then, for a posting of a day (yyyymmdd) other than today, has the server roll the day books of
// the document's unit forward from that day (of the operator's unit when dh is empty). Answers
// other than "Y" are shown for 5 s. Returns the changekc result.
QString callchangekc(const QString& hh, const QString& djhm, const QString& dh, const QString& qxrzbz,
                     const QString& ssy, const QString& xdhm, const QString& flag, const QString& where,
                     const QString& day);

// The remote genreport with the seven arguments in order; shows nothing.
QString callgenreport(const QString& dh, const QString& from, const QString& to, const QString& nian,
                      const QString& yue, const QString& bbdm, const QString& bz);

// The next value of the key counter, drawn atomically by the server; 0 when none could be drawn.
qint64 getnextval(const QString& name);
inline constexpr int kNextvalAttempts = 3;

// "Y" when the table has column metadata; else "N" after the question "表...无列属性,退出过滤器".
QString checktabcol(const QString& table);

// "0" for an empty text, else the text unchanged.
QString zeroifempty(const QString& text);

// Class names written to the error log for the two kinds of failure.
inline const QString kSocketErrorClass = QStringLiteral("ESocketError");
inline const QString kDatabaseErrorClass = QStringLiteral("EDatabaseError");

}  // namespace qrn::client
