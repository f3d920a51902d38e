#pragma once
// The SELECTs of the station day-book form over QRNWZZDDATA, with every value bound: the daily and
// initial-entry statements, the range summary grouped by product (figures under their SUM names),
// the first and last day of a range that hold rows, and the opening or closing sums of one product
// on one day.
#include <QDate>
#include <QString>
#include <QVariantMap>

namespace qrn::client {

struct WzzdStatement {
    QString sql;
    QVariantMap params;
};

// What the day-book panel's controls say.
struct WzzdFilter {
    QString mode;  // "kccx", "pclr", "kccxhz", "kccxhzkt"
    QDate from;
    QDate to;               // range modes
    QString unit;           // empty: every unit
    bool byClass = false;   // radio 类别 (else 代码)
    QString lb;             // the class box's text
    QString code;           // the code edit's text as typed
    bool nonZero = false;   // 不等于零
    bool business = false;  // 本日业务
};

bool isrange(const QString& mode);

// The statement of the mode's 查询 (kccx, pclr, kccxhz, kccxhzkt).
WzzdStatement wzzdstatement(const WzzdFilter& f);
// MIN(PCDATA) AS MINPCDATA and MAX(PCDATA) AS MAXPCDATA within from..to under the unit condition.
WzzdStatement wzzdrangedays(const QString& unit, const QString& from, const QString& to);
// The SUMs of the twelve opening (or closing) columns of one product on one day, named SUM + column.
WzzdStatement wzzdedgesums(const QString& unit, const QString& spcode, const QString& day, bool opening);
// The PCDATA of the rows flagged as an initial day under the unit condition.
WzzdStatement wzzdinitdays(const QString& unit);

}  // namespace qrn::client
