#include "results.h"

#include "fields.h"
#include "values.h"

namespace qrn::wire {
namespace {

const QLatin1String kName("name"), kType("type"), kSize("size"), kServer("server"), kClass("class"),
    kDialect("dialect"), kColumns("columns"), kRows("rows"), kMore("more"), kCursor("cursor"),
    kApplied("applied"), kErrors("errors"), kIndex("index"), kMessage("message"), kResult("result"),
    kValue("value"), kEngine("engine");

bool fail(QString* error, const QString& text) {
    *error = text;
    return false;
}

// The rows of field key.
bool rowsField(Fields& f, QLatin1String key, QVector<QVariantList>* out, QString* error) {
    QCborArray a;
    if (!f.list(key, &a)) return f.done(false, error);
    QString e;
    if (!decodeRows(a, out, &e)) return fail(error, QStringLiteral("field \"%1\": %2").arg(key, e));
    return true;
}

}  // namespace

QCborArray encodeColumns(const QVector<Column>& columns) {
    QCborArray a;
    for (const Column& c : columns) {
        QCborMap m;
        m.insert(kName, c.name);
        m.insert(kType, c.type);
        m.insert(kSize, c.size);
        a.append(m);
    }
    return a;
}

bool decodeColumns(const QCborArray& a, QVector<Column>* out, QString* error) {
    out->clear();
    for (qsizetype i = 0; i < a.size(); ++i) {
        QCborMap m;
        QString context;
        if (!mapElement(a, i, "column", &m, &context, error)) return false;
        Fields f(m, context);
        Column c;
        if (!f.done(f.text(kName, &c.name) && f.text(kType, &c.type) && f.optionalInteger(kSize, &c.size, 0),
                    error))
            return false;
        out->append(c);
    }
    return true;
}

QCborArray encodeRows(const QVector<QVariantList>& rows) {
    QCborArray a;
    for (const QVariantList& row : rows) a.append(encodeList(row));
    return a;
}

bool decodeRows(const QCborArray& a, QVector<QVariantList>* out, QString* error) {
    out->clear();
    out->reserve(a.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!a.at(i).isArray()) return fail(error, QStringLiteral("row %1 is not a list").arg(i));
        QVariantList row;
        QString e;
        if (!decodeList(a.at(i).toArray(), &row, &e))
            return fail(error, QStringLiteral("row %1: %2").arg(i).arg(e));
        out->append(row);
    }
    return true;
}

QCborMap encodeHelloResult(const HelloResult& r) {
    QCborMap m;
    m.insert(kServer, r.server);
    m.insert(kClass, r.classId);
    m.insert(kDialect, r.dialect);
    if (!r.engine.isEmpty()) m.insert(kEngine, r.engine);
    return m;
}

QCborMap encodeOpenResult(const OpenResult& r) {
    QCborMap m;
    m.insert(kColumns, encodeColumns(r.columns));
    m.insert(kRows, encodeRows(r.rows));
    m.insert(kMore, r.more);
    if (r.more) m.insert(kCursor, r.cursor);
    return m;
}

QCborMap encodeFetchResult(const FetchResult& r) {
    QCborMap m;
    m.insert(kRows, encodeRows(r.rows));
    m.insert(kMore, r.more);
    return m;
}

QCborMap encodeApplyResult(const ApplyResult& r) {
    QCborArray errors;
    for (const ApplyError& e : r.errors) {
        QCborMap em;
        em.insert(kIndex, e.index);
        em.insert(kMessage, e.message);
        errors.append(em);
    }
    QCborMap m;
    m.insert(kApplied, r.applied);
    m.insert(kErrors, errors);
    return m;
}

QCborMap encodeCallResult(const QString& result) {
    QCborMap m;
    m.insert(kResult, result);
    return m;
}

QCborMap encodeNextvalResult(qint64 value) {
    QCborMap m;
    m.insert(kValue, value);
    return m;
}

bool parseHelloResult(const QCborMap& m, HelloResult* r, QString* error) {
    Fields f(m);
    return f.done(f.text(kServer, &r->server) && f.text(kClass, &r->classId) && f.text(kDialect, &r->dialect) &&
                      f.optionalText(kEngine, &r->engine),
                  error);
}

bool parseOpenResult(const QCborMap& m, OpenResult* r, QString* error) {
    Fields f(m);
    QCborArray columns;
    if (!f.done(f.list(kColumns, &columns) && f.boolean(kMore, &r->more), error)) return false;
    QString e;
    if (!decodeColumns(columns, &r->columns, &e))
        return fail(error, QStringLiteral("field \"columns\": ") + e);
    if (!rowsField(f, kRows, &r->rows, error)) return false;
    for (qsizetype i = 0; i < r->rows.size(); ++i) {
        if (r->rows[i].size() != r->columns.size())
            return fail(error, QStringLiteral("row %1 has %2 values for %3 columns")
                                   .arg(i)
                                   .arg(r->rows[i].size())
                                   .arg(r->columns.size()));
    }
    r->cursor = 0;
    return !r->more || f.done(f.integer(kCursor, &r->cursor), error);
}

bool parseFetchResult(const QCborMap& m, FetchResult* r, QString* error) {
    Fields f(m);
    return rowsField(f, kRows, &r->rows, error) && f.done(f.boolean(kMore, &r->more), error);
}

bool parseApplyResult(const QCborMap& m, ApplyResult* r, QString* error) {
    Fields f(m);
    QCborArray errors;
    if (!f.done(f.integer(kApplied, &r->applied) && f.list(kErrors, &errors), error)) return false;
    r->errors.clear();
    for (qsizetype i = 0; i < errors.size(); ++i) {
        QCborMap em;
        QString context;
        if (!mapElement(errors, i, "error", &em, &context, error)) return false;
        Fields ef(em, context);
        ApplyError ae;
        if (!ef.done(ef.integer(kIndex, &ae.index) && ef.text(kMessage, &ae.message), error)) return false;
        r->errors.append(ae);
    }
    return true;
}

bool parseCallResult(const QCborMap& m, QString* result, QString* error) {
    Fields f(m);
    return f.done(f.text(kResult, result), error);
}

bool parseNextvalResult(const QCborMap& m, qint64* value, QString* error) {
    Fields f(m);
    return f.done(f.integer(kValue, value), error);
}

}  // namespace qrn::wire
