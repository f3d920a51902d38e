#pragma once
// Posting, cancelling and deleting transaction rows of a list, and locking days. The actions
// work on the current row (and the visible rows) of a list dataset; they show their own
// messages and tell the caller whether the list must be queried again.
#include <QDate>
#include <QString>

#include "daylocks.h"

namespace qrn::client {

class ClientDataSet;

enum class RowAction { Post, Delete };

// The ownership rule: may the user act on a row whose operator is jsr?
bool mayhandlerow(const QString& jsr, RowAction action);

// The condition on alias A for the rows of unit dh among the visible rows of list whose RZBZ is
// rzbz; empty when there is none. earliest receives the earliest JYDATA of those rows.
QString listedrowswhere(ClientDataSet& list, const QString& dh, int rzbz, QDate* earliest = nullptr);

// "入帐单笔" / "入帐": posts the current document, or every unposted listed row of the current
// row's unit. True when the server was asked (the list is to be queried again).
bool postcurrent(ClientDataSet& list);
bool postlisted(ClientDataSet& list);
// "取消单笔" / "取消所有": cancels the current document, or every posted listed row of its unit.
bool cancelcurrent(ClientDataSet& list);
bool cancellisted(ClientDataSet& list);

// "删除" of a query panel: deletes the current unposted row. True when deleted.
bool deletecurrent(ClientDataSet& list);

// Deletion mode. withPosted ("删除入帐记录"): a posted row's posting is cancelled first, so its
// bookings are undone; a refused cancel keeps the row. askFirst asks "真的删除吗?删除后不能恢复".
bool deletelistedrow(ClientDataSet& list, bool withPosted);
// Walks the list from its first row; returns the number of rows deleted.
int deletelistedall(ClientDataSet& list, bool withPosted);

}  // namespace qrn::client
