#pragma once
// Schedule items (QRNLDZL rows of class "Y", type "日程") and the order-received notice, without
// their windows: adding an item for a customer, the item query, and the notice's print and
// receipt steps. Values of rows and messages reach the exesql statements only as checked numbers
// or quoted literals.
#include <QDate>
#include <QString>
#include <QTime>
#include <QVariantMap>

namespace qrn::client {

class ClientDataSet;

inline const QString kQueryState = QStringLiteral("查询状态! ");
inline const QString kAlreadyChosen = QStringLiteral("已选择! ");

// Appends one item for the current customer of customer to list and applies it; the first item of
// an empty list draws a new document number, every further one takes the current item's. Empty
// text when added, else kAlreadyChosen (the customer is in the list already).
QString addworkrow(ClientDataSet& list, const ClientDataSet& customer, const QDate& arranged,
                   const QDate& due, const QTime& time);

struct WorkQuery {
    QString sql;
    QVariantMap params;
};
// The items of the user's unit: of the arrangement day when dated (no rows when not), in the
// ticked states (none ticked: no rows), newest first.
WorkQuery workitemsquery(bool dated, const QDate& day, bool done, bool open);

// The notice's print action over the order (hh, djhm) of message xh, by the setting
// 接单后自动打印 (mode). True when the notice is to close.
bool printordernotice(const QString& xh, const QString& hh, const QString& djhm, const QString& mode);
// Marks the order received: its lines get the time, "已接收" and JSBZ 3; once that is done its
// messages get NEWBZ 3 and the user's name as FROMSM.
void markorderreceived(const QString& hh, const QString& djhm);
// A key of a hidden field as a whole number text; "0" for an empty or non-numeric one.
QString keytext(const QString& text);

}  // namespace qrn::client
