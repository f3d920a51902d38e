#pragma once
// The customer's balance-detail lists: the posted rows behind one counter, with the rows that
// lower it shown with reversed sign (in the client set only) so that the list's total is the
// balance; and the queries of the today tabs 本日下单, 本日统计 and 本日收支.
#include <QDate>
#include <QString>
#include <QStringList>

namespace qrn::client {

class ClientDataSet;
class OrderDesk;
class Tfrmqrndm;

inline const QString kNoLocationPicture = QStringLiteral("未找到此用户的位置图");
inline const QString kPostedNoModify = QStringLiteral("已入帐的单据不能修改! ");

// One balance-detail list: its selection, the reversed types and the caption.
struct BalanceList {
    QString where;          // on QRNLDZL, with :hh and :dh
    QString order;          // ORDER BY text, empty for none
    QStringList reversed;   // JYLX of the rows whose SL is negated
    bool reverseAmounts;    // also JE and SS
    QString caption;        // empty: no list for this customer
    bool userUnit = false;  // DH is the user's unit, not the customer's
};

// The list of routine (popjt, popyt, popys, popjj, popqt, popct, popqk, popqp, popmj, popsj,
// popyj, popzb, and "xj" for the cleaning list) for a customer of unit dh and party type lx.
BalanceList balanceList(const QString& routine, const QString& dh, const QString& lx);

// Opens CdsQrnldzlcx on the list and reverses its signs. False when there is no list.
bool openBalanceList(Tfrmqrndm& dm, const BalanceList& list, const QString& hh, const QString& dh);
// A whole routine: mode code "yhzlpop", the list, the transaction list form, closing the rows.
// Returns false when the customer has no such list.
bool showBalanceList(Tfrmqrndm& dm, const QString& routine, const QString& hh, const QString& dh,
                     const QString& lx);
// showBalanceList, then the selected customer's tabs are loaded again (not after popys).
bool popbalance(Tfrmqrndm& dm, OrderDesk& desk, const QString& routine, const QString& hh, const QString& dh,
                const QString& lx);

// A caption of the balance panel (Label24, Label3, ...): the list of the index's selected customer
// with the title of its counter, then the customer's tabs again (not after 余水). Nothing when the
// label opens no list or the index is closed or empty.
void balanceLabelClick(Tfrmqrndm& dm, OrderDesk& desk, const QString& label);
// The routine a caption label runs ("xj" for the cleaning list); empty for other labels.
QString balanceLabelRoutine(const QString& label);

// The product name of code in a product list (SPCODE, SPNAME); empty when it has none.
QString productName(const ClientDataSet& products, const QString& code);

// The location picture of a card number: the program folder's gis/ + card + ".jpg". Empty when
// the card number cannot name a file of that folder.
QString locationPictureFile(const QString& glhh);
// "地图": shows the picture of the index's selected customer, or says there is none.
void pop_minmaxmapClick(Tfrmqrndm& dm);

// 本日下单: the groups of a day (unit and staff filters empty for all) into CdsQrnldzlcx1, then
// the rows of the current group into CdsQrnldzlcx.
void loadTodayOrders(Tfrmqrndm& dm, const QDate& day, const QString& unit, const QString& staffDm,
                     const QString& staffSm);
void loadTodayGroup(Tfrmqrndm& dm, const QDate& day, const QString& staffDm, const QString& staffSm);
// A double-click on a row of today's orders: the row's document opened for posting in the
// document form (the dispatch form for a dispatch row), after the checks of a changed row;
// curdjlx, curdjlxsm and the row list's position come back afterwards.
void DBG_ldzlhzlistDblClick(Tfrmqrndm& dm);
// 本日统计 into CdsQrnwzzd; codePrefix empty for every product.
void loadTodayStock(Tfrmqrndm& dm, const QDate& day, const QString& codePrefix);
// 本日收支: has the server build the cash journal, then reads it into Cdsbb_xjrbb with the line
// numbers XHXH 1, 2, 3... Returns the server's answer.
QString loadTodayCash(Tfrmqrndm& dm, const QDate& day);

}  // namespace qrn::client
