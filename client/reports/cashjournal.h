#pragma once
// The cash journal's own rules: the row numbers of a day, printing only a locked day, and the
// day lock through the server's lockedandunlocked.
#include <QString>

#include "clientdataset.h"

namespace qrn::client {

inline const QString kJournalNotLocked = QStringLiteral("本日业务没有加锁,不能打印! ");

// XHXH = 1, 2, ... in the dataset's order (a change that only 保存 writes); the current row
// stays where it was.
void numberjournal(ClientDataSet& ds);
// True when the last row is locked (the padlock shows).
bool journallocked(const ClientDataSet& ds);
// True when the dataset has rows and its current row is locked; else shows kJournalNotLocked for
// 5 seconds.
bool journalprintable(const ClientDataSet& ds);

// Locks (lock) or unlocks day (yyyymmdd) of unit dh and shows the outcome ("加锁成功! " or
// "加锁错误! ", "解锁成功! " or "解锁错误! "). True when the server answered "Y".
bool lockjournalday(const QString& dh, const QString& day, bool lock);

}  // namespace qrn::client
