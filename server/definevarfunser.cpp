/*
 * Runs SQL for a session and turns database errors into results callers can test: a bool, "Y" or a
 * message, or a number as text. The routines that take a Session get their connection through
 * connection(), which reopens a closed one, and they log a failed statement or draw. getspdj reads
 * through opensql, while getnextvalser draws through drawCounter.
 */
#include "definevarfunser.h"


namespace qrn::server {

db::Database* connection(Session& s, QString* error) {
    db::Database* d = s.db();
    if (!d) {
        *error = s.refusal().isEmpty() ? QStringLiteral("数据库未连接") : s.refusal();
        return nullptr;
    }
    if (!d->isOpen()) *error = d->reopen();
    // *error doubles as the result flag, so callers must pass it in empty: leftover text would
    // give null even with an open connection.
    return error->isEmpty() ? d : nullptr;
}

double num(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

bool opensql(Session& s, const QString& sql, const QVariantList& params, db::ResultSet* out) {
    QString err;
    db::Database* d = connection(s, &err);
    if (d) err = d->select(sql, params, out);
    if (err.isEmpty()) return true;
    s.log().write(sql);
    // Clearing out drops the rows of an earlier query, so a caller that reuses it cannot read
    // stale data.
    out->rows.clear();
    out->columns.clear();
    return false;
}

QString execsql(Session& s, const QString& sql, const QVariantList& params, int* rowsAffected) {
    QString err;
    db::Database* d = connection(s, &err);
    if (d) err = d->exec(sql, params, rowsAffected);
    if (err.isEmpty()) return QStringLiteral("Y");
    s.log().write(sql);
    return err;
}

qint64 drawCounter(db::Database& d, const QString& name, QString* error) {
    if (name.trimmed().compare(QLatin1String("gendjhm"), Qt::CaseInsensitive) == 0) return d.nextval(error);
    return d.nextkey(error);
}

QString getnextvalser(Session& s, const QString& name) {
    QString err;
    db::Database* d = connection(s, &err);
    qint64 v = 0;
    if (d) v = drawCounter(*d, name, &err);
    if (!err.isEmpty()) {
        s.log().write(err);
        return QStringLiteral("Error");
    }
    return QString::number(v);
}

double getspdj(Session& s, const QString& spcode) {
    db::ResultSet rs;
    if (!opensql(s, QStringLiteral("SELECT DJ FROM QRNWZZDMODEL WHERE SPCODE = ?"), {spcode}, &rs) || rs.rows.isEmpty())
        return 0;
    return rs.rows[0][0].toDouble();
}

}  // namespace qrn::server
