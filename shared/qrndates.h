#pragma once
// Day texts of the system. Days travel as "yyyymmdd" text; statement builders and reports use
// "mm/dd/yyyy" text.
#include <QDate>
#include <QString>

namespace qrn {

// The one form in which the desk shows a date and a time: its pickers, grids and cell editors.
inline const QString kShownDateFormat = QStringLiteral("yyyy.MM.dd");
inline const QString kShownTimeFormat = QStringLiteral("HH:mm:ss");

// Days of a month given as two-digit text: "31", "30", or "28" for "02" in every year (there is
// no year to test); any other text, "12" included, gives "31".
QString monthdays(const QString& month);

// True when day is not a valid "yyyymmdd" calendar day (Gregorian leap years). Text that is not
// exactly eight digits counts as bad.
bool isbaddate(const QString& day);

// Last day of the month as "mm/dd/yyyy". year and month are decimal texts; a month outside 1-12,
// a year outside 1-9999 or a text that is not a number gives an empty text and *ok false.
QString lastdayofmonth(const QString& year, const QString& month, bool* ok = nullptr);

// "yyyymmdd" as "mm/dd/yyyy": characters 5-6, 7-8 and 1-4 with "/" between them, unchecked.
QString daytomdy(const QString& day);

// "yyyymmdd" as a date; invalid when the text is a bad day.
QDate dayToDate(const QString& day);
// A date as "yyyymmdd"; empty for an invalid date.
QString dateToDay(const QDate& date);

}  // namespace qrn
