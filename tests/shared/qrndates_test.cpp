/*
 * Checks dates kept as eight-digit yyyymmdd texts: validity, month lengths and conversion to
 * mm/dd/yyyy and QDate. The functions differ in strictness, and the tables fix which of them look
 * at the calendar and which just move characters around.
 */
#include "qrndates.h"

#include <gtest/gtest.h>

#include "qtprint.h"

using namespace qrn;

TEST(QrnDates, Monthdays) {
    // The lookup knows two-digit months without a year: February is 28 even in leap years, and
    // anything unknown, such as "2" or "13", falls back to 31.
    const std::pair<const char*, const char*> cases[] = {
        {"01", "31"}, {"03", "31"}, {"08", "31"}, {"10", "31"}, {"04", "30"}, {"06", "30"}, {"09", "30"},
        {"11", "30"}, {"02", "28"}, {"12", "31"}, {"13", "31"}, {"2", "31"},  {"", "31"},
    };
    for (const auto& [m, d] : cases) EXPECT_EQ(monthdays(m), QString::fromLatin1(d)) << m;
}

TEST(QrnDates, Isbaddate) {
    // Leap years follow the century rule: 19000229 is bad, 20000229 is good. A text that is not
    // exactly eight digits long is bad as well.
    const std::pair<const char*, bool> cases[] = {
        {"20260131", false}, {"20260132", true},  {"20250229", true}, {"20240229", false},
        {"19000229", true},  {"20000229", false}, {"20241301", true}, {"20240001", true},
        {"20260100", true},  {"20261231", false}, {"20260431", true}, {"2026011", true},
        {"202601011", true}, {"2026-1-1", true},  {"", true},         {"abcdefgh", true},
    };
    for (const auto& [day, bad] : cases) EXPECT_EQ(isbaddate(day), bad) << day;
}

TEST(QrnDates, Lastdayofmonth) {
    // Here the year counts, and a one-digit month is accepted: "2024" with "2" gives the 29th.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"2024", "2", "02/29/2024"},
        {"2023", "02", "02/28/2023"},
        {"1900", "2", "02/28/1900"},
        {"2026", "12", "12/31/2026"},
        {"2026", "4", "04/30/2026"},
        {"2026", "1", "01/31/2026"},
        {"2026", "13", ""},
        {"2026", "0", ""},
        {"2026", "x", ""},
        {"abc", "1", ""},
        {"2026", "", ""},
        {"0", "1", ""},
    };
    for (const auto& [y, m, day] : cases) {
        bool ok = false;
        EXPECT_EQ(lastdayofmonth(y, m, &ok), QString::fromLatin1(day)) << y << "-" << m;
        // The flag must be true just when a date is expected, so an empty result always comes with
        // false.
        EXPECT_EQ(ok, *day != '\0') << y << "-" << m;
    }
}

TEST(QrnDates, DayTexts) {
    EXPECT_EQ(daytomdy("20261221"), QStringLiteral("12/21/2026"));
    EXPECT_EQ(daytomdy("20261399"), QStringLiteral("13/99/2026"));  // unchecked
    // The first four characters are taken as the year; month and day are empty, but the slashes
    // stay.
    EXPECT_EQ(daytomdy("2026"), QStringLiteral("//2026"));
    EXPECT_EQ(dayToDate("20240229"), QDate(2024, 2, 29));
    EXPECT_FALSE(dayToDate("20250229").isValid());
    EXPECT_EQ(dateToDay(QDate(2026, 1, 5)), QStringLiteral("20260105"));
    // An invalid date becomes an empty text, which isbaddate in turn reports as bad.
    EXPECT_EQ(dateToDay(QDate()), QString());
}
