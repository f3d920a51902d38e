#pragma once
// What the main window lends the caller-ID paths: the key counter, its call-busy flag and, for
// seat mode, its two ways into the database. All are called on the main window's thread.
#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>

namespace qrn::callerid {

struct CallerIdHost {
    // getnextval("genxh"): a new row key; every call's log row and recording are named by one.
    std::function<qint64()> nextKey;
    // callbusy = 1: newcall is running its lookup and log steps.
    std::function<bool()> callBusy;
    // Openwithsql into CdsQrncallid: the rows of a SELECT (field names in any case). False when
    // the query failed (the main window has already logged it).
    std::function<bool(const QString& sql, QList<QVariantMap>* rows)> openSql;
    // callexesql: "Y" when the statement ran, else the database's error text.
    std::function<QString(const QString& sql)> exeSql;
};

}  // namespace qrn::callerid
