/*
 * Checks and converts the fields of one CBOR map, so that a parser can chain readers with && and
 * pass the outcome to done. Required readers built on get tell an absent field from one of the
 * wrong type; optional ones ask has first and succeed without a value. A failing reader leaves its
 * text in error_, and as && stops at the first false, that text names the first fault.
 */
#include "fields.h"

#include <limits>

#include "values.h"

namespace qrn::wire {

Fields::Fields(const QCborMap& map, QString context) : map_(map), context_(std::move(context)) {}

bool Fields::has(QLatin1String key) const {
    // value() gives undefined for an absent key, so absent, undefined and null all count as not
    // there. get uses contains() instead, so a null in a required field is reported as a wrong
    // type, not as missing.
    const QCborValue v = map_.value(key);
    return !v.isUndefined() && !v.isNull();
}

bool Fields::fail(const QString& text) {
    error_ = context_.isEmpty() ? text : context_ + QStringLiteral(": ") + text;
    return false;
}

bool Fields::missing(QLatin1String key) { return fail(QStringLiteral("missing field \"%1\"").arg(key)); }

bool Fields::wrongType(QLatin1String key, const char* what) {
    return fail(QStringLiteral("field \"%1\" must be %2").arg(key, QLatin1String(what)));
}

// *out is filled even when the type test fails; callers pass a local, so their own output is not
// touched by a wrong type.
bool Fields::get(QLatin1String key, bool (QCborValue::*is)() const, const char* what, QCborValue* out) {
    if (!map_.contains(key)) return missing(key);
    *out = map_.value(key);
    return (out->*is)() || wrongType(key, what);
}

// The chain of readers is an argument, so it has run before error_ is read here. *error is written
// only on failure.
bool Fields::done(bool ok, QString* error) const {
    if (!ok) *error = error_;
    return ok;
}

bool Fields::text(QLatin1String key, QString* out) {
    QCborValue v;
    if (!get(key, &QCborValue::isString, "a text", &v)) return false;
    *out = v.toString();
    return true;
}

// An absent field leaves *out as it was, so the caller's default survives.
bool Fields::optionalText(QLatin1String key, QString* out, bool* present) {
    if (present) *present = has(key);
    return !has(key) || text(key, out);
}

bool Fields::integer(QLatin1String key, qint64* out) {
    QCborValue v;
    // There is no conversion: a floating-point 5.0 is refused.
    if (!get(key, &QCborValue::isInteger, "an integer", &v)) return false;
    *out = v.toInteger();
    return true;
}

bool Fields::optionalInteger(QLatin1String key, qint64* out, qint64 fallback) {
    *out = fallback;
    return !has(key) || integer(key, out);
}

bool Fields::narrow(QLatin1String key, qint64 v, int* out) {
    // Refused rather than cut off: 4294967297 would otherwise typically turn into 1.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return fail(QStringLiteral("field \"%1\" is out of range").arg(key));
    *out = int(v);
    return true;
}

bool Fields::integer(QLatin1String key, int* out) {
    qint64 v = 0;
    // &v is a qint64*, which selects the 64-bit overload and not this one again.
    return integer(key, &v) && narrow(key, v, out);
}

bool Fields::optionalInteger(QLatin1String key, int* out, int fallback) {
    qint64 v = 0;
    return optionalInteger(key, &v, fallback) && narrow(key, v, out);
}

bool Fields::boolean(QLatin1String key, bool* out) {
    QCborValue v;
    if (!get(key, &QCborValue::isBool, "a boolean", &v)) return false;
    *out = v.toBool();
    return true;
}

bool Fields::list(QLatin1String key, QCborArray* out) {
    QCborValue v;
    if (!get(key, &QCborValue::isArray, "a list", &v)) return false;
    *out = v.toArray();
    return true;
}

bool Fields::textList(QLatin1String key, QStringList* out) {
    QCborArray a;
    if (!list(key, &a)) return false;
    // Cleared only once the field is known to be a list. A later element of another type stops the
    // loop with the earlier texts already in *out.
    out->clear();
    for (const QCborValue& v : a) {
        if (!v.isString()) return wrongType(key, "a list of texts");
        out->append(v.toString());
    }
    return true;
}

bool Fields::value(QLatin1String key, QVariant* out) {
    // Only presence is tested, since null is a valid value here.
    if (!map_.contains(key)) return missing(key);
    QString e;
    if (!decodeValue(map_.value(key), out, &e)) return fail(QStringLiteral("field \"%1\": %2").arg(key, e));
    return true;
}

bool Fields::values(QLatin1String key, QVariantMap* out) {
    QCborValue v;
    if (!get(key, &QCborValue::isMap, "a map", &v)) return false;
    QString e;
    if (!decodeMap(v.toMap(), out, &e)) return fail(QStringLiteral("field \"%1\": %2").arg(key, e));
    return true;
}

bool Fields::optionalValues(QLatin1String key, QVariantMap* out, bool* present) {
    if (present) *present = has(key);
    // Absence yields an empty map, not what *out held before.
    out->clear();
    return !has(key) || values(key, out);
}

// *context is set before the check, so it serves this error and the Fields made for the element:
// "change" and 2 give "change 2". An index past the end reads as undefined and fails as not being
// a map.
bool mapElement(const QCborArray& list, qsizetype i, const char* what, QCborMap* out, QString* context,
                QString* error) {
    *context = QStringLiteral("%1 %2").arg(QLatin1String(what)).arg(i);
    if (!list.at(i).isMap()) {
        *error = *context + QStringLiteral(": must be a map");
        return false;
    }
    *out = list.at(i).toMap();
    return true;
}

}  // namespace qrn::wire
