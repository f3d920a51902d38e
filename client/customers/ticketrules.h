#pragma once
// The rules of the water-ticket register (QRNSP) that need no window: ticket number series, the
// seal of a ticket, the query conditions of the register and the status change of one ticket.
#include <QDate>
#include <QString>
#include <QVariantMap>

namespace qrn::client {

class ClientDataSet;

inline const QString kStatIssued = QStringLiteral("领票");
inline const QString kStatSold = QStringLiteral("卖出");
inline const QString kStatCollected = QStringLiteral("收回");
inline const QString kStatVoid = QStringLiteral("作废");

// The offset-th number of the series that starts at start: the last 8 characters (all of a
// shorter start) counted on as an integer at their width, the characters in front unchanged.
// False (out unchanged) when that part is not an integer.
bool gensphm(const QString& start, qint64 offset, QString* out);
// The last number of count tickets from start: start read as a whole number + count - 1,
// left-padded with "0" to start's length (an empty start counts as "0"). False when start is not
// an integer.
bool ticketrangeend(const QString& start, qint64 count, QString* out);
// start and end read as whole numbers; false when either is not an integer.
bool ticketrange(const QString& start, const QString& end, qint64* first, qint64* last);
// The seal of a ticket: lowercase hexadecimal MD5 of the GBK bytes of the number followed by the
// batch's check code.
QString ticketseal(const QString& sphm, const QString& code);

// A SELECT of QRNSP tickets with its bound values.
struct TicketQuery {
    QString sql;
    QVariantMap params;
};

// The one checked choice of the query panel and the values beside it.
struct TicketQueryInput {
    enum Choice {
        LpDate,
        MpDate,
        SpDate,
        FpDate,
        Card,
        Number,
        Batch,
        IssueDoc,
        Issuer,
        Seller,
        Collector
    } choice = Issuer;
    QDate from, to;      // the date range (date choices, and a person's dates when dated)
    QString text;        // the edit of the card, number, batch or issuing-document choice
    QString person;      // the person of a person choice
    bool dated = false;  // a person choice with its date box checked
};

// Every ticket under the choice's condition, ordered by SPHM.
TicketQuery ticketquery(const TicketQueryInput& in);
// The tickets a unit sold (sold true: MPDATE that day, DH the unit, STAT 卖出) or collected
// (SPDATE that day, SPDH the unit, STAT 收回) on a day, ordered by SPHM.
TicketQuery unitdayquery(const QString& dh, const QDate& day, bool sold);

// Gives the current ticket of ds the status stat and clears what that status leaves behind
// (领票: customer, product and sale and collection; 卖出: the collection; 作废: customer and
// product, FPDATE today).
void setticketstat(ClientDataSet& ds, const QString& stat);

}  // namespace qrn::client
