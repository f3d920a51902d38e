/*
 * Turns the loosely typed arguments of a report expression into the types that the report
 * functions take, and dispatches the call by name. ScriptFunctions::call compares the name with
 * each known one, converts the arguments through toAmount, toWhole, toDay and toText, and passes
 * them on. A missing or unconvertible argument makes the result empty but still counts as handled;
 * the return value tells only whether the name was known.
 */
#include "scriptfunctions.h"

#include <QDateTime>
#include <cmath>

#include "numtext.h"

namespace qrn::report {

bool toAmount(const QVariant& v, double* out) {
    if (v.isNull()) {
        *out = 0;
        return true;
    }
    const int type = v.typeId();
    if (type == QMetaType::QString) {
        const QString t = v.toString().trimmed();
        if (t.isEmpty()) {
            *out = 0;
            return true;
        }
        bool ok = false;
        *out = t.toDouble(&ok);
        return ok && std::isfinite(*out);
    }
    if (type == QMetaType::QDate || type == QMetaType::QDateTime) return false;
    bool ok = false;
    *out = v.toDouble(&ok);
    return ok && std::isfinite(*out);
}

bool toWhole(const QVariant& v, int* out) {
    double d = 0;
    // The range is checked before the cast, since converting a double outside int's range is
    // undefined behaviour.
    if (!toAmount(v, &d) || std::fabs(d) > 2147483647.0) return false;
    *out = static_cast<int>(roundHalfEven(d, 0));
    return true;
}

bool toDay(const QVariant& v, QDate* out) {
    const int type = v.typeId();
    if (type == QMetaType::QDate) {
        *out = v.toDate();
    } else if (type == QMetaType::QDateTime) {
        *out = v.toDateTime().date();
    } else if (type == QMetaType::QString) {
        const QString t = v.toString().trimmed();
        // Each try reads only as many characters as its format has, so "2024-03-05 10:20:30" is
        // cut to "2024-03-05" and already matches the first format.
        for (const char* f :
             {"yyyy-MM-dd", "yyyy-MM-dd hh:mm:ss", "yyyy-MM-ddThh:mm:ss", "yyyyMMdd", "MM/dd/yyyy"}) {
            *out = QDate::fromString(t.left(QString::fromLatin1(f).size()), QString::fromLatin1(f));
            if (out->isValid()) return true;
        }
        return false;
    } else {
        double serial = 0;
        // Null is refused here because toAmount would turn it into 0, which is 1899-12-30. The
        // floor drops the time of day: 45000.75 gives day 45000, 2023-03-15.
        if (v.isNull() || !toAmount(v, &serial)) return false;
        *out = QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(serial)));
    }
    return out->isValid();
}

QString toText(const QVariant& v) {
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) return numtostr(v.toDouble());
    return v.toString();
}

ScriptFunctions::ScriptFunctions(std::function<ReportVariables()> variables, ReportQuery query)
    : variables_(std::move(variables)), query_(std::move(query)) {}

bool ScriptFunctions::call(const QString& name, const QVariantList& args, QString* result) const {
    const auto is = [&name](const char* fn) {
        return name.compare(QLatin1String(fn), Qt::CaseInsensitive) == 0;
    };
    const auto text = [&args](int i) { return i < args.size() ? toText(args.at(i)) : QString(); };
    const auto enough = [&args](int n) { return args.size() >= n; };
    double amount = 0;
    int a = 0;
    int b = 0;
    QDate day;
    if (is("jetoch")) {
        *result = enough(1) && toAmount(args[0], &amount) ? jetoch(amount) : QString();
    } else if (is("jereturnws")) {
        // The && chain stops at the first failure, so args is not indexed before enough has
        // confirmed the count.
        const bool ok =
            enough(3) && toAmount(args[0], &amount) && toWhole(args[1], &a) && toWhole(args[2], &b);
        *result = ok ? jereturnws(amount, a, b) : QString();
    } else if (is("returndatech")) {
        *result = enough(2) && toDay(args[0], &day) ? returndatech(day, text(1)) : QString();
    } else if (is("returnvar")) {
        *result = enough(1) && toWhole(args[0], &a)
                      ? returnvar(variables_ ? variables_() : ReportVariables{}, a)
                      : QString();
    } else if (is("returnqk")) {
        *result = enough(3) && query_ ? returnqk(query_, text(0), text(1), text(2)) : QString();
    } else if (is("returnsljesstc")) {
        *result =
            enough(4) && query_ ? returnsljesstc(query_, text(0), text(1), text(2), text(3)) : QString();
    } else {
        return false;
    }
    return true;
}

}  // namespace qrn::report
