#include "numtext.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace qrn {

namespace {

constexpr int kDigits = 15;
constexpr double kExactWhole = 9007199254740992.0;  // 2^53

// |value| rounded to 15 significant digits: digits without trailing zeros and the decimal
// exponent of the first one (|value| = d.ddd * 10^exp10). Zero gives "0" and 0.
struct Decimal {
    std::string digits;
    int exp10 = 0;
};

Decimal toDecimal(double value) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.*e", kDigits - 1, std::fabs(value));
    const std::string s(buf);
    const size_t e = s.find('e');
    Decimal d;
    d.digits = s.substr(0, 1) + s.substr(2, e - 2);
    d.exp10 = std::atoi(s.c_str() + e + 1);
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
    if (d.digits == "0") d.exp10 = 0;
    return d;
}

// Digits d (without trailing zeros) times 10^(exp10 + 1 - size) in fixed notation.
std::string fixedText(const Decimal& d) {
    const int n = static_cast<int>(d.digits.size());
    const int intDigits = d.exp10 + 1;
    if (intDigits <= 0) return "0." + std::string(-intDigits, '0') + d.digits;
    if (intDigits >= n) return d.digits + std::string(intDigits - n, '0');
    return d.digits.substr(0, intDigits) + "." + d.digits.substr(intDigits);
}

// The double nearest to the integer digits times 10^scale.
double decimalValue(const std::string& digits, int scale) {
    return std::strtod((digits + "e" + std::to_string(scale)).c_str(), nullptr);
}

std::string exponentText(const Decimal& d) {
    std::string m = d.digits.substr(0, 1);
    if (d.digits.size() > 1) m += "." + d.digits.substr(1);
    return m + "E" + std::to_string(d.exp10);
}

}  // namespace

QString numtostr(double value) {
    if (std::isnan(value)) return QStringLiteral("NAN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (value == 0) return QStringLiteral("0");
    if (value == std::trunc(value) && std::fabs(value) < kExactWhole)
        return QString::number(static_cast<qint64>(value));
    const Decimal d = toDecimal(value);
    const bool fixed = d.exp10 >= -5 && d.exp10 < kDigits;
    const std::string body = fixed ? fixedText(d) : exponentText(d);
    return QString::fromStdString((value < 0 ? "-" : "") + body);
}

double roundHalfEven(double value, int decimals) {
    if (!std::isfinite(value) || value == 0) return value;
    const Decimal d = toDecimal(value);
    // Digits that stand before the rounding place.
    const int keep = d.exp10 + 1 + decimals;
    const int n = static_cast<int>(d.digits.size());
    const double sign = value < 0 ? -1.0 : 1.0;
    // Nothing stands after the rounding place: the value is its 15-digit decimal.
    if (keep >= n) return sign * decimalValue(d.digits, d.exp10 + 1 - n);
    // The value is below half a unit of the rounding place.
    if (keep < 0) return 0.0;
    std::string kept = d.digits.substr(0, keep);
    const std::string rest = d.digits.substr(keep);  // not empty, no trailing zeros
    const bool tie = rest == "5";
    const bool up =
        rest[0] > '5' || (rest[0] == '5' && !tie) || (tie && !kept.empty() && (kept.back() - '0') % 2 == 1);
    if (up) {
        int i = static_cast<int>(kept.size()) - 1;
        while (i >= 0 && kept[i] == '9') kept[i--] = '0';
        if (i >= 0)
            ++kept[i];
        else
            kept.insert(kept.begin(), '1');
    }
    if (kept.empty()) return 0.0;
    return sign * decimalValue(kept, -decimals);
}

QString minusstr(double x) {
    return x >= 0 ? QStringLiteral(" - ") + numtostr(x) : QStringLiteral(" + ") + numtostr(-x);
}

}  // namespace qrn
