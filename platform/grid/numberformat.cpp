/*
 * Turns a number into text by a picture such as "#,##0.00". formatNumber cuts the format into
 * sections and picks one by the value's sign and by whether it rounds to zero; parse reads that
 * section into a Picture, and render rounds the magnitude and lays out its digits. render writes
 * no sign of its own, so formatNumber adds the minus when no negative section applies.
 */
#include "numberformat.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>

#include "numtext.h"

namespace qrn::grid {

namespace {

struct Picture {
    // Literal text before and after the digits; in a section without digits all of it ends up in
    // prefix.
    QString prefix, suffix;
    int minInt = 0;   // '0' before the point
    int minFrac = 0;  // '0' after the point
    int maxFrac = 0;  // '0' and '#' after the point
    bool grouping = false;
    bool hasDigits = false;
};

// Splits at ';' outside quotes.
QStringList sections(const QString& f) {
    QStringList out;
    QString cur;
    QChar quote;
    for (const QChar c : f) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            // The quotes stay in the section text, since parse needs them to tell literals from
            // picture characters.
            cur += c;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            cur += c;
        } else if (c == QLatin1Char(';')) {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    out << cur;
    return out;
}

Picture parse(const QString& f) {
    Picture p;
    bool afterPoint = false;
    QString* literal = &p.prefix;
    QChar quote;
    for (const QChar c : f) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                *literal += c;
            continue;
        }
        switch (c.unicode()) {
            case '\'':
            case '"':
                quote = c;
                break;
            case '0':
            case '#':
                if (p.hasDigits && literal == &p.suffix && !p.suffix.isEmpty())
                    break;  // digits after the suffix began
                p.hasDigits = true;
                literal = &p.suffix;
                if (afterPoint) {
                    ++p.maxFrac;
                    // The last 0 sets the least number of decimals: "0.0#" gives minFrac 1 and
                    // maxFrac 2, so 1.5 shows as 1.5 and 1.25 as 1.25.
                    if (c == QLatin1Char('0')) p.minFrac = p.maxFrac;
                } else if (c == QLatin1Char('0')) {
                    ++p.minInt;
                }
                break;
            case '.':
                if (!afterPoint && (p.hasDigits || literal == &p.prefix)) {
                    afterPoint = true;
                    p.hasDigits = true;
                    literal = &p.suffix;
                } else {
                    *literal += c;
                }
                break;
            case ',':
                if (!afterPoint && p.hasDigits)
                    p.grouping = true;
                else
                    *literal += c;
                break;
            default:
                *literal += c;
        }
    }
    return p;
}

QString render(double v, const Picture& p) {
    if (!p.hasDigits) return p.prefix + p.suffix;
    const double r = roundHalfEven(std::fabs(v), p.maxFrac);
    QString digits = QString::number(r, 'f', p.maxFrac);
    QString intPart = digits, frac;
    if (const int dot = digits.indexOf(QLatin1Char('.')); dot >= 0) {
        intPart = digits.left(dot);
        frac = digits.mid(dot + 1);
    }
    while (frac.size() > p.minFrac && frac.endsWith(QLatin1Char('0'))) frac.chop(1);
    // All leading zeros go, then minInt puts back those the picture asks for: 0.5 gives .5 with
    // "#.##" and 0.5 with "0.##".
    intPart.remove(QRegularExpression(QStringLiteral("^0+")));
    while (intPart.size() < p.minInt) intPart.prepend(QLatin1Char('0'));
    // Works from the right, so an insertion does not shift the places still to come: 1234567
    // becomes 1234,567, then 1,234,567.
    if (p.grouping)
        for (int i = intPart.size() - 3; i > 0; i -= 3) intPart.insert(i, QLatin1Char(','));
    QString out = intPart;
    if (!frac.isEmpty()) out += QLatin1Char('.') + frac;
    // A zero under "#.##" has lost all its digits by now.
    if (out.isEmpty()) out = QStringLiteral("0");
    return p.prefix + out + p.suffix;
}

}  // namespace

QString formatNumber(double value, const QString& format) {
    if (format.isEmpty()) return numtostr(value);
    const QStringList s = sections(format);
    if (std::isnan(value)) return numtostr(value);
    // The zero test uses the first section's decimals: 0.004 under "0.00;;'-'" rounds to 0 and
    // shows the dash.
    if (s.size() >= 3 && !s[2].isEmpty() && roundHalfEven(value, parse(s[0]).maxFrac) == 0)
        return render(0, parse(s[2]));
    if (value < 0 && s.size() >= 2 && !s[1].isEmpty()) return render(value, parse(s[1]));
    const Picture p = parse(s[0]);
    const QString text = render(value, p);
    // A value that rounds away loses its minus: -0.004 under "0.00" shows 0.00.
    const bool negative = value < 0 && roundHalfEven(-value, p.maxFrac) != 0;
    return negative ? QLatin1Char('-') + text : text;
}

}  // namespace qrn::grid
