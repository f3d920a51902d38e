#pragma once
// The period texts of the report forms: the report key, the printed dates and period line, the
// month rules of the month-keyed reports, the rotating month columns and the day columns.
#include <QDate>
#include <QString>
#include <QVector>

namespace qrn::client {

// 'yyyymmdd' of a day; the key of a period is from followed by to.
QString daytext(const QDate& d);
QString bbkey(const QDate& from, const QDate& to);
// 2010年03月01日
QString reportdate(const QDate& d);
// "统计周期:" from "至" to, a run of spaces, "打印日期:" today (the grid print's "%[Today]").
QString periodline(const QDate& from, const QDate& to, const QDate& today, int spaces);

inline const QString kYearWrong = QStringLiteral("年份选择不对");
inline const QString kOverTwelveMonths = QStringLiteral("统计月份不能超过12个月");
// Empty when the months of from and to make a period the month reports can sum; else the refusal:
// a from-month after the to-month, or more than twelve months.
QString checkmonths(const QDate& from, const QDate& to);

// The months of the twelve month pairs, left to right, starting at month start (1-12).
QVector<int> monthorder(int start);

// One day column of the customer daily sales: its position in the grid, field and heading.
struct DayColumn {
    int position;   // 6..36
    QString field;  // DAY1..DAY31
    QString title;  // mm.dd
};
inline constexpr int kFirstDayPosition = 6;
inline constexpr int kDayColumns = 31;
// The days of from..to, at most 31.
QVector<DayColumn> daycolumns(const QDate& from, const QDate& to);

// MLJE / SRJE in percent with two decimals, halves to even; 0 when SRJE is 0.
double marginrate(double mlje, double srje);

}  // namespace qrn::client
