#pragma once
// Numbers as text and rounding to a number of decimals.
#include <QString>

namespace qrn {

// The general number-to-text form used in statement texts: the value rounded to 15 significant
// digits, "." as decimal point, no trailing zeros ("1.5", "0.1", "-2"). Whole numbers below 2^53
// come out exactly as their digits (keys: 1234567 is "1234567", 1e15 is "1000000000000000").
// Exponent form ("1.5E-7", "1E20") only for values below 1e-5 or from 1e15 up that are not such
// whole numbers. NaN and infinities give "NAN", "INF", "-INF".
QString numtostr(double value);

// value rounded to decimals places, half to even. The rounding works on the decimal form of the
// value with 15 significant digits, not on its binary value: 2.675 (stored as 2.67499999...)
// is the decimal 2.675 and rounds to 2.68; 0.125 rounds to 0.12, 0.135 to 0.14, -0.125 to -0.12.
double roundHalfEven(double value, int decimals);

// Text that, appended to a column expression, subtracts x: " - " + x for x >= 0,
// " + " + |x| for x < 0 (" - 0" for 0, " + 1.5" for -1.5).
QString minusstr(double x);

}  // namespace qrn
