/*
 * Turns dates into the keys, printed texts, month order and day columns of the reports; nothing is
 * kept between calls, and checkmonths is the one function that judges a period.
 */
#include "reportperiod.h"

#include "numtext.h"

namespace qrn::client {

QString daytext(const QDate& d) { return d.toString(QStringLiteral("yyyyMMdd")); }

QString bbkey(const QDate& from, const QDate& to) { return daytext(from) + daytext(to); }

QString reportdate(const QDate& d) { return d.toString(QStringLiteral("yyyy年MM月dd日")); }

QString periodline(const QDate& from, const QDate& to, const QDate& today, int spaces) {
    return QStringLiteral("统计周期:") + reportdate(from) + QStringLiteral("至") + reportdate(to) +
           QString(spaces, QLatin1Char(' ')) + QStringLiteral("打印日期:") + reportdate(today);
}

QString checkmonths(const QDate& from, const QDate& to) {
    // Counting months from year 0 lets a period cross a year end: 2009-11 to 2010-10 gives 24119
    // and 24130, which is exactly 12 months and passes.
    const int a = from.year() * 12 + from.month();
    const int b = to.year() * 12 + to.month();
    if (a > b) return kYearWrong;
    if (b - a + 1 > 12) return kOverTwelveMonths;
    return {};
}

QVector<int> monthorder(int start) {
    QVector<int> months;
    // Start 11 gives 11, 12, 1 and so on up to 10.
    for (int i = 0; i < 12; ++i) months.append((start - 1 + i) % 12 + 1);
    return months;
}

QVector<DayColumn> daycolumns(const QDate& from, const QDate& to) {
    QVector<DayColumn> cols;
    // The field follows the day of the month, not the column: a period from 30 January puts DAY30
    // at 6, DAY31 at 7 and DAY1 at 8. A reversed period gives no columns.
    for (QDate d = from; d <= to && cols.size() < kDayColumns; d = d.addDays(1))
        cols.append({kFirstDayPosition + int(cols.size()), QStringLiteral("DAY%1").arg(d.day()),
                     d.toString(QStringLiteral("MM.dd"))});
    return cols;
}

double marginrate(double mlje, double srje) {
    if (srje == 0) return 0;
    // Scaling by 10000 rounds at hundredths of a percent: 1 of 3 becomes 3333, then 33.33.
    return roundHalfEven(mlje / srje * 10000, 0) / 100;
}

}  // namespace qrn::client
