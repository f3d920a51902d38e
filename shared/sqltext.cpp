/*
 * Turns values into SQL text and puts them into a statement. The setters of SqlText append one
 * rendered value to values_ and return the object, so the order of the calls decides which
 * placeholder a value fills. str() builds a new text and changes nothing, so more values may
 * follow it.
 */
#include "sqltext.h"

#include "numtext.h"

namespace qrn {

QString sqlLiteral(const QString& text) {
    QString t = text;
    t.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

QString sqlInList(const QStringList& texts) {
    // "IN ()" is a syntax error in PostgreSQL, so no texts still need one element.
    if (texts.isEmpty()) return QStringLiteral("(NULL)");
    QStringList parts;
    parts.reserve(texts.size());
    for (const QString& t : texts) parts << sqlLiteral(t);
    return QLatin1Char('(') + parts.join(QLatin1String(", ")) + QLatin1Char(')');
}

SqlText::SqlText(QString statement) : statement_(std::move(statement)) {}

SqlText& SqlText::text(const QString& value) {
    values_.append(sqlLiteral(value));
    return *this;
}

SqlText& SqlText::number(qint64 value) {
    values_.append(QString::number(value));
    return *this;
}

SqlText& SqlText::number(double value) {
    values_.append(numtostr(value));
    return *this;
}

SqlText& SqlText::date(const QDate& value) {
    values_.append(sqlLiteral(value.toString(Qt::ISODate)));
    return *this;
}

SqlText& SqlText::texts(const QStringList& values) {
    values_.append(sqlInList(values));
    return *this;
}

QString SqlText::str() const {
    QString out;
    out.reserve(statement_.size() + 16 * values_.size());
    for (qsizetype i = 0; i < statement_.size(); ++i) {
        const QChar c = statement_.at(i);
        // With one value, "%12" gives that value and then "2", while "%2", "%0" and a last "%" are
        // copied unchanged.
        if (c == QLatin1Char('%') && i + 1 < statement_.size()) {
            const int n = statement_.at(i + 1).digitValue();
            if (n >= 1 && n <= values_.size()) {
                out += values_.at(n - 1);
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

}  // namespace qrn
