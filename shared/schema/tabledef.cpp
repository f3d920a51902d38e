/*
 * Turns the compact text notation into TableDef values. makeTable splits the column text into
 * entries, has parseType read the type at the end of each and expandNames spell out the names
 * before it. Only then does parseIndexes run, because it checks index columns against the finished
 * column list. Bad notation ends in badNotation, which does not return.
 */
#include "tabledef.h"

#include <QRegularExpression>
#include <QtGlobal>

namespace qrn::schema {

namespace {

[[noreturn]] void badNotation(const QString& table, const QString& entry) {
    qFatal("table %s: bad column or index notation \"%s\"", qPrintable(table), qPrintable(entry));
}

// Fills c from one type word and returns false for an unknown one. The "!" is cut off first, so
// "V16!" gives Varchar, width 16 and notNull.
bool parseType(const QString& token, ColumnDef* c) {
    QString t = token;
    if (t.endsWith(QLatin1Char('!'))) {
        c->notNull = true;
        t.chop(1);
    }
    if (t == QLatin1String("I"))
        c->type = ColType::Integer;
    else if (t == QLatin1String("D"))
        c->type = ColType::Double;
    else if (t == QLatin1String("F"))
        c->type = ColType::Float;
    else if (t == QLatin1String("DT"))
        c->type = ColType::Date;
    else {
        static const QRegularExpression sized(QStringLiteral("^([VCN])(\\d+)(?:\\.(\\d+))?$"));
        auto m = sized.match(t);
        if (!m.hasMatch()) return false;
        QChar kind = m.captured(1).at(0);
        c->width = m.captured(2).toInt();
        if (kind == QLatin1Char('N')) {
            c->type = ColType::Numeric;
            // An absent scale is an empty capture, which toInt reads as 0: N9.2 gives 9 and 2, N9
            // gives 9 and 0.
            c->scale = m.captured(3).toInt();
        } else {
            if (!m.captured(3).isEmpty()) return false;
            c->type = kind == QLatin1Char('V') ? ColType::Varchar : ColType::Char;
        }
    }
    return true;
}

}  // namespace

// The unique mark is not part of the name: SSYDM+DH+DATABB on BB_SSTC gives BB_SSTC_SSYDMDHDATABB
// either way.
QString IndexDef::name(const QString& table) const {
    return table + QLatin1Char('_') + columns.join(QString());
}

// The pointer leads into columns and is lost when that list grows or the table goes away.
const ColumnDef* TableDef::column(const QString& n) const {
    for (const auto& c : columns)
        if (c.name.compare(n, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

QStringList TableDef::columnNames() const {
    QStringList r;
    for (const auto& c : columns) r << c.name;
    return r;
}

QStringList expandNames(const QString& pattern) {
    static const QRegularExpression range(QStringLiteral("\\{(\\d+)-(\\d+)\\}"));
    auto m = range.match(pattern);
    if (!m.hasMatch()) return {pattern};
    const QString from = m.captured(1);
    const int lo = from.toInt(), hi = m.captured(2).toInt();
    // A start of "01" pads to two digits (01, 02, 10); a start of "1" pads nothing.
    const int pad = from.startsWith(QLatin1Char('0')) ? from.size() : 0;
    QStringList out;
    for (int n = lo; n <= hi; ++n) {
        QString p = pattern;
        p.replace(m.capturedStart(), m.capturedLength(),
                  QStringLiteral("%1").arg(n, pad, 10, QLatin1Char('0')));
        // Just the first range is replaced here, the call expands the rest: "CCSYUE{01-12}{1-5}"
        // gives CCSYUE011 to CCSYUE015, then CCSYUE021, 60 names in all.
        out << expandNames(p);
    }
    return out;
}

// Index entries of the notation of makeTable, over the columns of t.
static QVector<IndexDef> parseIndexes(const TableDef& t, const QString& indexes) {
    QVector<IndexDef> out;
    for (const QString& raw : indexes.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        IndexDef ix;
        QString entry = raw.trimmed();
        if (entry.startsWith(QLatin1String("U:"))) {
            ix.unique = true;
            entry = entry.mid(2);
        }
        ix.columns = entry.split(QLatin1Char('+'), Qt::SkipEmptyParts);
        for (auto& c : ix.columns) {
            c = c.trimmed();
            if (!t.column(c)) badNotation(t.name, raw);
        }
        if (ix.columns.isEmpty()) badNotation(t.name, raw);
        out << ix;
    }
    return out;
}

TableDef makeTable(const QString& name, const QString& columns, const QString& indexes) {
    TableDef t;
    t.name = name;
    for (const QString& raw : columns.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QStringList tokens = raw.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        ColumnDef proto;
        // takeLast also removes the type, leaving only names for the loop below.
        if (tokens.size() < 2 || !parseType(tokens.takeLast(), &proto)) badNotation(name, raw);
        for (const QString& pattern : tokens) {
            for (const QString& n : expandNames(pattern)) {
                // Catches overlaps after expansion, such as "SL3" beside "SL{1-20}", in any case
                // of letters.
                if (t.column(n)) badNotation(name, n);
                ColumnDef c = proto;
                c.name = n;
                t.columns << c;
            }
        }
    }
    t.indexes = parseIndexes(t, indexes);
    return t;
}

TableDef withLookupIndexes(TableDef t, const QString& indexes) {
    t.lookupIndexes += parseIndexes(t, indexes);
    return t;
}

}  // namespace qrn::schema
