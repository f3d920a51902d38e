#include "postingrun.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "definevarfunser.h"
#include "postsql.h"

namespace qrn::server {

struct PostingRun::Statements {
    Session* session;
    db::Database* db;
    QHash<QString, std::shared_ptr<QSqlQuery>> prepared;
};

namespace {

// The run of this thread (a server serves its client on one thread).
thread_local PostingRun::Statements* current = nullptr;

using db::errorText;

// The prepared statement of sql in the current run of s, or null outside a run.
std::shared_ptr<QSqlQuery> preparedFor(Session& s, const QString& sql, QString* error) {
    if (!current || current->session != &s || current->db != s.db() || !s.db() || !s.db()->isOpen())
        return nullptr;
    auto& q = current->prepared[sql];
    if (!q) {
        auto p = std::make_shared<QSqlQuery>(s.db()->handle());
        p->setForwardOnly(true);
        if (!p->prepare(sql)) {
            *error = errorText(p->lastError());
            current->prepared.remove(sql);
            return nullptr;
        }
        q = p;
    }
    return q;
}

bool run(Session& s, QSqlQuery& q, const QVariantList& params, QString* error) {
    for (int i = 0; i < params.size(); ++i) q.bindValue(i, s.db()->bindable(params[i]));
    if (q.exec()) return true;
    *error = errorText(q.lastError());
    return false;
}

}  // namespace

PostingRun::PostingRun(Session& s) {
    if (current && current->session == &s) return;
    own_ = std::make_unique<Statements>(Statements{&s, s.db(), {}});
    own_->session = &s;
    current = own_.get();
}

PostingRun::~PostingRun() {
    if (own_ && current == own_.get()) current = nullptr;
}

PostingTransaction::PostingTransaction(Session& s) : run_(s) {
    if (db::Database* d = connection(s, &error_)) {
        tx_ = std::make_unique<db::Transaction>(*d);
        error_ = tx_->error();
    }
}

QString PostingTransaction::finish(const QString& r, bool keep) {
    if (!tx_ || !tx_->ok()) return error_;
    if (!keep) {
        tx_->rollback();
        return r;
    }
    const QString c = tx_->commit();
    return c.isEmpty() ? r : c;
}

QString execute(Session& s, const QString& sql, const QVariantList& params, int* rowsAffected) {
    s.sqlstr = sql;
    QString err;
    const auto q = preparedFor(s, sql, &err);
    if (!q) return err.isEmpty() ? execsql(s, sql, params, rowsAffected) : (s.log().write(sql), err);
    if (!run(s, *q, params, &err)) {
        s.log().write(sql);
        return err;
    }
    if (rowsAffected) *rowsAffected = q->numRowsAffected();
    q->finish();
    return kYes;
}

QString select(Session& s, const QString& sql, const QVariantList& params, QVector<QVariantList>* rows) {
    s.sqlstr = sql;
    rows->clear();
    QString err;
    const auto q = preparedFor(s, sql, &err);
    if (!q) {
        if (!err.isEmpty()) {
            s.log().write(sql);
            return err;
        }
        db::ResultSet rs;
        if (db::Database* d = connection(s, &err)) err = d->select(sql, params, &rs);
        if (!err.isEmpty()) s.log().write(sql);
        *rows = std::move(rs.rows);
        return err;
    }
    if (!run(s, *q, params, &err)) {
        s.log().write(sql);
        return err;
    }
    const int n = q->record().count();
    while (q->next()) {
        QVariantList r;
        r.reserve(n);
        for (int i = 0; i < n; ++i) r << q->value(i);
        rows->append(std::move(r));
    }
    q->finish();
    return {};
}

}  // namespace qrn::server
