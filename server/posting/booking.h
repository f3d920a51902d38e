#pragma once
// One transaction row as the posting routines receive it from the driver: texts trimmed,
// amounts negated for a cancel, SS already 0 when the payment method does not count it.
#include <QString>

namespace qrn::server {

inline const QString kYes = QStringLiteral("Y");
inline const QString kCancel = QStringLiteral("cancel");

struct Booking {
    QString hh;       // customer id (QRNYHZL.HH)
    QString dh;       // the unit whose day book is booked
    QString drdh;     // receiving unit of a transfer; may be empty
    QString spcode;   // product, or the package code of "套餐"
    QString djlx;     // document class
    QString jylx;     // transaction type
    QString day;      // business day "yyyymmdd"
    double sl = 0;    // quantity
    double je = 0;    // amount
    double ss = 0;    // amount paid
    QString qxrzbz;   // "cancel" when the document is being cancelled
    QString fkfs;     // payment method
    QString spcodeh;  // first returned-bucket brand
    QString spcode1;  // second returned-bucket brand
    double hts = 0;   // returned empty buckets of spcodeh
    double sl1 = 0;   // returned empty buckets of spcode1
    QString ssy;      // delivery man (bucket day book of works units)
};

// True when code starts with the character c.
inline bool codeIs(const QString& code, QChar c) { return code.startsWith(c); }

}  // namespace qrn::server
