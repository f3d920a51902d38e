#include "values.h"

#include <QMetaType>
#include <limits>

namespace qrn::wire {
namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
const QString kTimestampFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss");

// True when text has digits everywhere the pattern has '9' and the same character elsewhere.
bool matchesShape(const QString& text, QStringView pattern) {
    if (text.size() != pattern.size()) return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar p = pattern[i], c = text[i];
        if (p == u'9' ? !(c >= u'0' && c <= u'9') : c != p) return false;
    }
    return true;
}

bool parseDate(const QString& text, QDate* out) {
    if (!matchesShape(text, u"9999-99-99")) return false;
    *out = QDate::fromString(text, kDateFormat);
    return out->isValid();
}

bool parseTimestamp(const QString& text, QDateTime* out) {
    if (!matchesShape(text, u"9999-99-99T99:99:99")) return false;
    QDate d;
    const QTime t = QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss"));
    if (!parseDate(text.left(10), &d) || !t.isValid()) return false;
    *out = QDateTime(d, t, Qt::LocalTime);
    return out->isValid();
}

QString shown(const QCborValue& c) {
    return c.isString() ? QLatin1Char('"') + c.toString() + QLatin1Char('"')
                        : QStringLiteral("of a wrong type");
}

bool fail(QString* error, const QString& text) {
    *error = text;
    return false;
}

QDateTime wholeSecondsLocal(const QDateTime& t) {
    QDateTime local = t.toLocalTime();
    const QTime time = local.time();
    local.setTime(QTime(time.hour(), time.minute(), time.second()));
    return local;
}

}  // namespace

QString formatDate(const QDate& d) { return d.toString(kDateFormat); }

QString formatTimestamp(const QDateTime& t) { return t.toLocalTime().toString(kTimestampFormat); }

QCborValue encodeValue(const QVariant& v) {
    if (v.isNull()) return QCborValue(nullptr);
    switch (v.metaType().id()) {
        case QMetaType::Bool:
            return QCborValue(v.toBool());
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::Char:
            return QCborValue(v.toLongLong());
        case QMetaType::ULong:
        case QMetaType::ULongLong: {
            const qulonglong u = v.toULongLong();
            if (u <= qulonglong(std::numeric_limits<qint64>::max())) return QCborValue(qint64(u));
            return QCborValue(double(u));
        }
        case QMetaType::Double:
        case QMetaType::Float:
            return QCborValue(v.toDouble());
        case QMetaType::QString:
            return QCborValue(v.toString());
        case QMetaType::QByteArray:
            return QCborValue(v.toByteArray());
        case QMetaType::QDate: {
            const QDate d = v.toDate();
            if (!d.isValid()) return QCborValue(nullptr);
            return QCborValue(QCborTag(kDateTag), formatDate(d));
        }
        case QMetaType::QDateTime: {
            const QDateTime t = v.toDateTime();
            if (!t.isValid()) return QCborValue(nullptr);
            return QCborValue(wholeSecondsLocal(t));
        }
        default:
            return QCborValue(v.toString());
    }
}

bool decodeValue(const QCborValue& c, QVariant* out, QString* error) {
    switch (c.type()) {
        case QCborValue::Null:
            *out = QVariant();
            return true;
        case QCborValue::Integer:
            *out = QVariant(qint64(c.toInteger()));
            return true;
        case QCborValue::Double:
            *out = QVariant(c.toDouble());
            return true;
        case QCborValue::String:
            *out = QVariant(c.toString());
            return true;
        case QCborValue::ByteArray:
            *out = QVariant(c.toByteArray());
            return true;
        case QCborValue::False:
            *out = QVariant(false);
            return true;
        case QCborValue::True:
            *out = QVariant(true);
            return true;
        case QCborValue::DateTime: {
            const QDateTime t = c.toDateTime();
            if (t.timeSpec() != Qt::LocalTime || t.time().msec() != 0)
                return fail(error, QStringLiteral("malformed timestamp %1 (local time without zone and "
                                                  "milliseconds expected)")
                                       .arg(shown(c.taggedValue())));
            *out = QVariant(t);
            return true;
        }
        case QCborValue::Tag: {
            const quint64 tag = quint64(c.tag());
            const QCborValue inner = c.taggedValue();
            if (tag == kDateTag) {
                QDate d;
                if (!inner.isString() || !parseDate(inner.toString(), &d))
                    return fail(
                        error,
                        QStringLiteral("malformed date %1 (\"YYYY-MM-DD\" expected)").arg(shown(inner)));
                *out = QVariant(d);
                return true;
            }
            if (tag == quint64(QCborKnownTags::DateTimeString)) {
                QDateTime t;
                if (!inner.isString() || !parseTimestamp(inner.toString(), &t))
                    return fail(error,
                                QStringLiteral("malformed timestamp %1 (\"YYYY-MM-DDTHH:MM:SS\" expected)")
                                    .arg(shown(inner)));
                *out = QVariant(t);
                return true;
            }
            return fail(error, QStringLiteral("unsupported tag %1").arg(tag));
        }
        case QCborValue::Array:
            return fail(error, QStringLiteral("a list is not a value"));
        case QCborValue::Map:
            return fail(error, QStringLiteral("a map is not a value"));
        default:
            break;
    }
    if (c.isUrl() || c.isRegularExpression() || c.isUuid())
        return fail(error, QStringLiteral("unsupported tag %1").arg(quint64(c.tag())));
    return fail(error, QStringLiteral("unsupported value"));
}

QCborArray encodeList(const QVariantList& values) {
    QCborArray a;
    for (const QVariant& v : values) a.append(encodeValue(v));
    return a;
}

QCborMap encodeMap(const QVariantMap& values) {
    QCborMap m;
    for (auto it = values.begin(); it != values.end(); ++it) m.insert(it.key(), encodeValue(it.value()));
    return m;
}

bool decodeList(const QCborArray& a, QVariantList* out, QString* error) {
    out->clear();
    out->reserve(a.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
        QVariant v;
        QString e;
        if (!decodeValue(a.at(i), &v, &e)) return fail(error, QStringLiteral("value %1: %2").arg(i).arg(e));
        out->append(v);
    }
    return true;
}

bool decodeMap(const QCborMap& m, QVariantMap* out, QString* error) {
    out->clear();
    for (auto it = m.begin(); it != m.end(); ++it) {
        if (!it.key().isString()) return fail(error, QStringLiteral("a key is not a text"));
        QVariant v;
        QString e;
        if (!decodeValue(it.value(), &v, &e))
            return fail(error, QStringLiteral("value of \"%1\": %2").arg(it.key().toString(), e));
        out->insert(it.key().toString(), v);
    }
    return true;
}

}  // namespace qrn::wire
