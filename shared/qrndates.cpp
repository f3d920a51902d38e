/*
 * Checks "yyyymmdd" texts and turns them into dates and other text forms. isbaddate is the gate:
 * dayToDate asks it first and only then cuts the text into numbers, while daytomdy cuts without
 * asking. Nothing is kept between calls.
 */
#include "qrndates.h"

namespace qrn {

namespace {

bool isLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// month must be 1 to 12, since it indexes kDays directly; both callers test the range first.
int daysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeap(year) ? 29 : kDays[month - 1];
}

// The number in text when it is nothing but ASCII digits, else -1.
int digitsValue(const QString& text) {
    if (text.isEmpty()) return -1;
    int v = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return -1;
        v = v * 10 + (c.unicode() - '0');
    }
    return v;
}

}  // namespace

QString monthdays(const QString& month) {
    static const QStringList k30 = {QStringLiteral("04"), QStringLiteral("06"), QStringLiteral("09"),
                                    QStringLiteral("11")};
    if (month == QLatin1String("02")) return QStringLiteral("28");
    if (k30.contains(month)) return QStringLiteral("30");
    return QStringLiteral("31");
}

bool isbaddate(const QString& day) {
    // The length test comes first, so at most eight digits reach digitsValue and the largest
    // result, 99999999, fits an int.
    if (day.size() != 8 || digitsValue(day) < 0) return true;
    const int year = digitsValue(day.left(4));
    const int month = digitsValue(day.mid(4, 2));
    const int d = digitsValue(day.mid(6, 2));
    // The order matters: daysInMonth runs only once month is known to be in range. "20230229" has
    // month 2 with 28 days, and 29 > 28 makes it bad.
    return month < 1 || month > 12 || d < 1 || d > daysInMonth(year, month);
}

QString lastdayofmonth(const QString& year, const QString& month, bool* ok) {
    bool yok = false, mok = false;
    const int y = year.trimmed().toInt(&yok);
    const int m = month.trimmed().toInt(&mok);
    const bool good = yok && mok && y >= 1 && y <= 9999 && m >= 1 && m <= 12;
    if (ok) *ok = good;
    if (!good) return {};
    // Year "2024" and month "2" give "02/29/2024"; the padding restores leading zeros that the
    // input may lack.
    return QStringLiteral("%1/%2/%3")
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(daysInMonth(y, m), 2, 10, QLatin1Char('0'))
        .arg(y, 4, 10, QLatin1Char('0'));
}

QString daytomdy(const QString& day) {
    return day.mid(4, 2) + QLatin1Char('/') + day.mid(6, 2) + QLatin1Char('/') + day.left(4);
}

QDate dayToDate(const QString& day) {
    if (isbaddate(day)) return {};
    return QDate(digitsValue(day.left(4)), digitsValue(day.mid(4, 2)), digitsValue(day.mid(6, 2)));
}

QString dateToDay(const QDate& date) {
    return date.isValid() ? date.toString(QStringLiteral("yyyyMMdd")) : QString();
}

}  // namespace qrn
