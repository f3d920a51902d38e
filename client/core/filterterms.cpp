/*
 * Builds single conditions from dialog input and vets conditions edited by hand. buildwhereterm()
 * maps the operator word through filterOperator(), then picks the form of the term by column type:
 * texts go through sqlLiteral(), while numbers and dates are parsed and written out anew.
 * checkWhere() works in two steps: FilterExpr judges the syntax, then a scan of the words outside
 * quotes judges the names. Both report a refusal as a text and success as an empty string.
 */
#include "filterterms.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>

#include "filterexpr.h"

namespace qrn::client {

namespace {

struct OpWord {
    const char* word;
    const char* op;
};
// filterOperator() compares op with an upper-cased word, so op must stay in upper case.
const OpWord kOps[] = {{"等于", "="},      {"不等于", "<>"},   {"小于", "<"},    {"大于", ">"},
                       {"大于等于", ">="}, {"小于等于", "<="}, {"在其中", "IN"}, {"像", "LIKE"}};

// Month comes before day in the slash forms, so 3/4/2024 is 4 March. When no form fits, *d is left
// invalid.
bool readDate(const QString& v, QDate* d) {
    for (const char* f : {"M/d/yyyy", "MM/dd/yyyy", "yyyy-MM-dd", "yyyy-M-d"}) {
        *d = QDate::fromString(v, QLatin1String(f));
        if (d->isValid()) return true;
    }
    return false;
}

// LIKE patterns in the text: % and _ of the value stay wildcards, as the user typed them.
QString likeLiteral(const QString& prefix, const QString& value, const QString& suffix) {
    return sqlLiteral(prefix + value + suffix);
}

}  // namespace

QString filterOperator(const QString& word) {
    for (const auto& o : kOps)
        if (word == QString::fromUtf8(o.word)) return QLatin1String(o.op);
    // An operator typed as such is accepted when it is one of ours.
    for (const auto& o : kOps)
        if (word.toUpper() == QLatin1String(o.op)) return QLatin1String(o.op);
    return {};
}

bool isTextColumnType(const QString& coltype) {
    const QString t = coltype.trimmed().toUpper();
    return t == QLatin1String("CHAR") || t == QLatin1String("VARCHAR") || t == QLatin1String("VARCHAR2");
}

QStringList filterOperatorWords(const QString& coltype) {
    if (isTextColumnType(coltype))
        return {QStringLiteral("在其中"),   QStringLiteral("像"),      QStringLiteral("等于"),
                QStringLiteral("小于"),     QStringLiteral("大于"),    QStringLiteral("不等于"),
                QStringLiteral("大于等于"), QStringLiteral("小于等于")};
    return {QStringLiteral("等于"),   QStringLiteral("小于"),     QStringLiteral("大于"),
            QStringLiteral("不等于"), QStringLiteral("大于等于"), QStringLiteral("小于等于")};
}

QString buildwhereterm(const QString& cname, const QString& coltype, const QString& opWord,
                       const QString& value, QString* term) {
    const QString col = cname.trimmed().toUpper();
    const QString type = coltype.trimmed().toUpper();
    const QString v = value.trimmed();
    // Cleared before the first check, so a refusal leaves no stale term behind.
    term->clear();
    static const QRegularExpression name(QStringLiteral("^[A-Z_][A-Z0-9_]*$"));
    // The name goes into the SQL unquoted, hence the strict pattern.
    if (!name.match(col).hasMatch()) return kBadCondition + cname;
    const QString op = filterOperator(opWord.trimmed());
    if (isTextColumnType(type)) {
        // Tested before the operator: an empty value gives IS NULL whichever operator was chosen.
        if (v.isEmpty())
            *term = col + QStringLiteral(" IS NULL");
        else if (op == QLatin1String("IN") || op == QLatin1String("LIKE"))
            *term = col + QStringLiteral(" Like ") + likeLiteral(QStringLiteral("%"), v, QStringLiteral("%"));
        else if (op == QLatin1String("="))
            *term = col + QStringLiteral(" Like  ") + likeLiteral({}, v, QStringLiteral("%"));
        else if (op.isEmpty())
            return kBadOperator;
        else
            *term = col + QLatin1Char(' ') + op + QLatin1Char(' ') + sqlLiteral(v);
        return {};
    }
    if (type != QLatin1String("NUMBER") && type != QLatin1String("DATE")) return {};
    if (op.isEmpty() || op == QLatin1String("IN") || op == QLatin1String("LIKE")) return kBadOperator;
    if (type == QLatin1String("NUMBER")) {
        bool ok = true;
        const double n = v.isEmpty() ? 0 : v.toDouble(&ok);
        if (!ok || !std::isfinite(n)) return kNotANumber;
        // A plain decimal, as short as the value allows: 1e17 is 100000000000000000, 0.1 stays 0.1.
        *term = col + QLatin1Char(' ') + op + QLatin1Char(' ') +
                QString::number(n, 'f', QLocale::FloatingPointShortest);
        return {};
    }
    // An empty value means today. The term carries the ISO form whichever form was typed: 3/4/2024
    // becomes '2024-03-04'.
    QDate d = QDate::currentDate();
    if (!v.isEmpty() && !readDate(v, &d)) return kNotADate;
    *term = col + QLatin1Char(' ') + op + QLatin1Char(' ') +
            sqlLiteral(d.toString(QStringLiteral("yyyy-MM-dd")));
    return {};
}

QString checkWhere(const QString& condition, const QStringList& columns) {
    FilterExpr e;
    if (!e.parse(condition)) return kBadCondition + e.error();
    // Every word outside the quoted texts is a key word or a column of the table.
    static const QStringList keywords = {"AND", "OR", "NOT", "IN", "LIKE", "IS", "NULL"};
    // Quoted characters become blanks, so the contents of texts are not taken for column names. A
    // doubled quote flips the flag twice and stays inside the text: 'O''Neil' leaves only blanks.
    QString outside;
    bool quoted = false;
    for (QChar c : condition) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted)
            outside += c;
        else
            outside += QLatin1Char(' ');
    }
    static const QRegularExpression word(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
    for (auto it = word.globalMatch(outside); it.hasNext();) {
        const QString w = it.next().captured().toUpper();
        bool known = keywords.contains(w);
        for (const QString& c : columns) known = known || c.trimmed().toUpper() == w;
        if (!known) return kBadCondition + w;
    }
    return {};
}

}  // namespace qrn::client
