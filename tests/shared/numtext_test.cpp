/*
 * Pins down how numbers become text and how they are rounded. The expected values follow the
 * decimal form a person would read, not the binary value stored in the double, and the subtraction
 * text builds on the same number format.
 */
#include "numtext.h"

#include <gtest/gtest.h>

#include "qtprint.h"

using namespace qrn;

TEST(NumText, GeneralForm) {
    // Fractions are cut to 15 significant digits, so 0.1 + 0.2 gives 0.3, yet the 16-digit whole
    // number keeps all its digits. Very small and very large values switch to an exponent without
    // a plus sign.
    const std::pair<double, const char*> cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {1.5, "1.5"},
        {0.1, "0.1"},
        {-2, "-2"},
        {1234567, "1234567"},
        {1e15, "1000000000000000"},
        {9007199254740991.0, "9007199254740991"},
        {123456789012345.0, "123456789012345"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {2.675, "2.675"},
        {-1234.5678, "-1234.5678"},
        {12345678.9, "12345678.9"},
        {0.00001, "0.00001"},
        {1.5e-7, "1.5E-7"},
        {1e20, "1E20"},
        {1234.5e20, "1.2345E23"},
    };
    for (const auto& [v, text] : cases) EXPECT_EQ(numtostr(v), QString::fromLatin1(text)) << v;
}

TEST(NumText, RoundHalfEvenOnTheDecimalForm) {
    struct Case {
        double value;
        int decimals;
        double rounded;
    };
    // Ties go to the even digit: 2.665 gives 2.66 and 2.675 gives 2.68, although the double for
    // 2.675 lies slightly below it. Negative decimals round to hundreds, so 1250 gives 1200 and
    // 1350 gives 1400.
    const Case cases[] = {
        {0.125, 2, 0.12},   {0.135, 2, 0.14},     {2.675, 2, 2.68}, {2.665, 2, 2.66},      {-0.125, 2, -0.12},
        {-2.675, 2, -2.68}, {1.005, 2, 1.0},      {9.995, 2, 10.0}, {0.5, 0, 0},           {1.5, 0, 2},
        {2.5, 0, 2},        {-2.5, 0, -2},        {0.005, 2, 0},    {0.0051, 2, 0.01},     {0.004, 2, 0},
        {0.0001, 2, 0},     {123.456, 2, 123.46}, {1.23, 2, 1.23},  {0.1 + 0.2, 2, 0.3},   {1250, -2, 1200},
        {1350, -2, 1400},   {99.995, 2, 100.0},   {0, 2, 0},        {1e15 + 0.5, 0, 1e15},
    };
    for (const Case& c : cases)
        EXPECT_EQ(roundHalfEven(c.value, c.decimals), c.rounded) << c.value << " to " << c.decimals;
}

TEST(NumText, Minusstr) {
    EXPECT_EQ(minusstr(0), QStringLiteral(" - 0"));
    // Subtracting a negative turns into adding its absolute value, so two signs never meet in the
    // expression.
    EXPECT_EQ(minusstr(-1.5), QStringLiteral(" + 1.5"));
    EXPECT_EQ(minusstr(2), QStringLiteral(" - 2"));
    EXPECT_EQ(minusstr(-2), QStringLiteral(" + 2"));
    EXPECT_EQ(QStringLiteral("YDSL = YDSL") + minusstr(-2), QStringLiteral("YDSL = YDSL + 2"));
}
