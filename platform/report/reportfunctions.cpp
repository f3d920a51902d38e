/*
 * Implements the functions that templates call for amounts, dates, report variables and customer
 * figures. The amount functions round to cents, half to even, before looking at digits, so words
 * and boxes agree on the same amount. The database functions build a SELECT from a fixed set of
 * columns, bind the caller's values as parameters and run it through the supplied ReportQuery.
 * They return an empty string when the query cannot be opened, which keeps that case apart from a
 * zero result.
 */
#include "reportfunctions.h"

#include <cmath>

#include "numtext.h"

namespace qrn::report {

namespace {

// The position of a character is its digit value, so capitalDigit takes 0 to 9 only.
const QString kCapitalDigits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");

QChar capitalDigit(int d) { return kCapitalDigits.at(d); }

// Place words of the digit walk, by place counted from the right (1 = 分, 3 = the point).
const char16_t* const kPlaceWords[] = {u"",   u"分", u"角", u"",   u"元", u"拾", u"佰", u"仟", u"万",
                                       u"拾", u"佰", u"仟", u"亿", u"拾", u"佰", u"仟", u"万"};
// The last index of kPlaceWords; the two must change together.
constexpr int kMaxPlace = 16;

QString placeWord(int place) { return QString::fromUtf16(kPlaceWords[place]); }
bool isGroupPlace(int place) { return place == 4 || place == 8 || place == 12 || place == 16; }

// A zero digit at a group place writes the group word, except 万 (place 8) when its whole
// group (places 8 to 11) is zero: 100000000 reads 壹亿元整, not 壹亿万元整.
bool groupWordNeeded(const QString& digits, int index, int place) {
    if (place != 8) return true;
    // Looks at the three digits to the left, places 9 to 11; the caller has already found a zero
    // at place 8.
    for (int j = index - 1; j >= 0 && j >= index - 3; --j)
        if (digits.at(j) != QLatin1Char('0')) return true;
    return false;
}

// The value rounded to decimals, half to even, without a negative zero.
double rounded(double value, int decimals) {
    const double r = roundHalfEven(value, decimals);
    return r == 0 ? 0.0 : r;
}

QString fixedText(double value, int decimals) {
    return QString::number(rounded(value, decimals), 'f', decimals);
}

// A SUM over no rows is null and counts as 0.
double number(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }

// A customer key as the database holds it: HH is a number (an empty one is 0); text that is
// not a number stays text and matches no customer.
QVariant keyValue(const QString& hh) {
    if (hh.trimmed().isEmpty()) return 0;
    bool ok = false;
    // Tried as an integer first, because a double holds whole numbers exactly only up to 2^53.
    const qlonglong n = hh.trimmed().toLongLong(&ok);
    if (ok) return n;
    const double d = hh.trimmed().toDouble(&ok);
    return ok ? QVariant(d) : QVariant(hh);
}

}  // namespace

QString jetoch(double adou_je) {
    const double amount = rounded(adou_je, 2);
    // Below 1e13 there are at most 13 whole digits, which with the point and two decimals make the
    // 16 places of the table.
    if (!std::isfinite(amount) || std::fabs(amount) >= 1e13) return {};
    // Rounds because the product can fall just short: 1.15 * 100 gives 114.999..., which would
    // lose a cent if cut off.
    const qint64 cents = std::llround(std::fabs(amount) * 100.0);
    if (cents == 0) return QStringLiteral("零");
    // Amounts of 1 and more as "1234.56", amounts below 1 as their cents ("50", "5").
    const QString digits =
        cents >= 100 ? QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'))
                     : QString::number(cents);
    const int n = digits.size();
    QString out;
    QString pending;
    // A run of zeros is held in pending and written as a single 零 before the next digit that is
    // not zero. 1005.00 gives 壹仟, then 零伍元, then 整; the 零 pending from the tenths is dropped. 1.05
    // gives 壹元零伍分.
    for (int i = 0; i < n; ++i) {
        const int place = n - i;
        if (place == 3 || place > kMaxPlace) continue;
        const int d = digits.at(i).digitValue();
        if (d != 0) {
            out += pending + capitalDigit(d) + placeWord(place);
            pending.clear();
        } else if (place == 1) {
            out += QStringLiteral("整");
        } else if (isGroupPlace(place)) {
            if (groupWordNeeded(digits, i, place)) out += placeWord(place);
            // A zero at a group place ends the run without a 零: 10.50 reads 壹拾元伍角整.
            pending.clear();
        } else {
            pending = QStringLiteral("零");
        }
    }
    return amount < 0 ? QStringLiteral("负") + out : out;
}

QString jereturnws(double adou_je, int ai_ws, int ai_dxxx) {
    if (ai_dxxx != 0 && ai_dxxx != 1) return {};
    // For 1234.56 the length is 7: ai_ws 1 gives position 4 (the 4), 0 gives 5 (the point), 5
    // gives 0 (the ￥) and 6 falls below 0. A minus sign takes a position too, which moves the ￥
    // one box left.
    const QString text = fixedText(adou_je, 2);
    const int len = text.size();
    int pos;  // 1-based position from the left
    if (ai_ws == -1)
        pos = len - 1;
    else if (ai_ws == -2)
        pos = len;
    else if (ai_ws < 0)
        return {};
    else
        pos = len - (ai_ws + 2);
    if (pos < 0) return {};
    if (pos == 0) return QStringLiteral("￥");
    const QChar c = text.at(pos - 1);
    if (ai_dxxx == 1 && c.isDigit()) return QString(capitalDigit(c.digitValue()));
    return QString(c);
}

QString returnvar(const ReportVariables& vars, int ai_var) {
    // Numbers are 1-based while vars is indexed from 0.
    if (ai_var < 1 || ai_var > static_cast<int>(vars.size())) return {};
    return vars[ai_var - 1];
}

QString returndatech(const QDate& adt_date, const QString& as_yearmonthday) {
    if (!adt_date.isValid()) return {};
    // 1-9 as 零 + digit, 10-31 as tens digit + 拾 (+ units digit when not zero).
    const auto twoDigits = [](int v) {
        if (v < 10) return QStringLiteral("零") + capitalDigit(v);
        QString s = QString(capitalDigit(v / 10)) + QStringLiteral("拾");
        if (v % 10) s += capitalDigit(v % 10);
        return s;
    };
    // The part names are compared exactly, so "Year" gives an empty text.
    if (as_yearmonthday == QLatin1String("year")) {
        QString s;
        for (const QChar c : QString::number(adt_date.year()))
            s += c.isDigit() ? capitalDigit(c.digitValue()) : c;
        return s;
    }
    if (as_yearmonthday == QLatin1String("month")) return twoDigits(adt_date.month());
    if (as_yearmonthday == QLatin1String("day")) return twoDigits(adt_date.day());
    return {};
}

QString returnqk(const ReportQuery& query, const QString& as_hh, const QString& as_dh, const QString& as_lx) {
    // Counts of the customer rows, by selector; the column names come from this table only.
    static const QMap<QString, QString> kCounts = {{QStringLiteral("qpsl"), QStringLiteral("QPSL")},
                                                   {QStringLiteral("cpsl"), QStringLiteral("CPSL")},
                                                   {QStringLiteral("jpsl"), QStringLiteral("JPSL")},
                                                   {QStringLiteral("zpsl"), QStringLiteral("ZPSL")},
                                                   {QStringLiteral("ydsl"), QStringLiteral("YDSL")}};
    const bool debt = as_lx == QLatin1String("qk");
    if (!debt && !kCounts.contains(as_lx)) return QStringLiteral("0");
    const QVariantMap params = {{QStringLiteral("as_hh"), keyValue(as_hh)}, {QStringLiteral("as_dh"), as_dh}};
    // A column name cannot be a bound value, so it goes into the SQL text.
    const QString column = debt ? QStringLiteral("YE") : kCounts.value(as_lx);
    const auto customer = query(
        QStringLiteral("SELECT COUNT(*), SUM(%1) FROM QRNYHZL WHERE HH = :as_hh AND DH = :as_dh").arg(column),
        params);
    if (!customer) return {};
    // The count tells a missing customer from one whose sum is zero or null; the sum alone cannot.
    const bool hasCustomer = customer->size() >= 2 && number(customer->at(0)) > 0;
    const double sum = customer->size() >= 2 ? number(customer->at(1)) : 0.0;
    // Counts need no document lines and finish here; a missing customer has the sum 0 and so gives
    // "0".
    if (!debt) return fixedText(sum, 0);

    const auto lines =
        query(QStringLiteral("SELECT COUNT(*), SUM(COALESCE(JE, 0) - COALESCE(SS, 0)) FROM QRNLDZL"
                             " WHERE HH = :as_hh AND DH = :as_dh AND RZBZ = 3"
                             " AND FKFS IN ('欠款', '月结', '未结')"),
              params);
    if (!lines) return {};
    const bool hasLines = lines->size() >= 2 && number(lines->at(0)) > 0;
    if (!hasCustomer && !hasLines) return QStringLiteral("0");
    const double owed = lines->size() >= 2 ? number(lines->at(1)) : 0.0;
    // Open lines of 350 against a balance of 100 give 250.00; a larger balance gives a negative
    // figure.
    return fixedText(owed - sum, 2);
}

QString returnsljesstc(const ReportQuery& query, const QString& as_hh, const QString& as_dh,
                       const QString& as_djhm, const QString& as_lx) {
    static const QMap<QString, QString> kColumns = {{QStringLiteral("sl"), QStringLiteral("SL")},
                                                    {QStringLiteral("je"), QStringLiteral("JE")},
                                                    {QStringLiteral("ss"), QStringLiteral("SS")},
                                                    {QStringLiteral("tc"), QStringLiteral("TC")}};
    if (!kColumns.contains(as_lx)) return QStringLiteral("0");
    const auto row = query(
        QStringLiteral("SELECT SUM(%1) FROM QRNLDZL WHERE HH = :as_hh AND DJHM = :as_djhm AND DH = :as_dh")
            .arg(kColumns.value(as_lx)),
        {{QStringLiteral("as_hh"), keyValue(as_hh)},
         {QStringLiteral("as_djhm"), as_djhm},
         {QStringLiteral("as_dh"), as_dh}});
    if (!row) return {};
    // An empty row and a null sum both end as 0.00.
    return fixedText(row->isEmpty() ? 0.0 : number(row->at(0)), 2);
}

}  // namespace qrn::report
