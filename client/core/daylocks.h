#pragma once
// Locking and unlocking the days of a unit (the remote lockedandunlocked): the posting lists and
// the works ledgers lock a period once it is checked.
#include <QDate>
#include <QString>

namespace qrn::client {

// The remote lockedandunlocked for one unit; "Y" or the server's text.
QString lockedandunlocked(const QString& dh, const QDate& from, const QDate& to, bool lock);
// "加锁"/"解锁" of one unit with its messages. True on "Y".
bool lockunit(const QString& dh, const QDate& from, const QDate& to, bool lock, bool showUnit);
// "加锁"/"解锁" of every unit of cds_xtcs after the question; each failing unit is reported.
// True when every unit answered "Y".
bool lockallunits(const QDate& from, const QDate& to, bool lock);

}  // namespace qrn::client
