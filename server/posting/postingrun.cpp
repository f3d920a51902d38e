/*
 * Sends a posting's SQL by the cheapest route the situation allows. On PostgreSQL, statements are
 * kept prepared, and writes made inside a run and an open transaction are queued, so a write's "Y"
 * can be provisional until a later read, settle or commit. Other engines reuse the queries cached
 * in the thread's current run, or execute directly when there is none. A transaction object opens
 * the run, then the transaction, then takes its unit locks, and must be ended through finish. The
 * retry loop wraps such a whole sequence.
 */
#include "postingrun.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <algorithm>
#include <random>

#include "definevarfunser.h"
#include "postsql.h"

namespace qrn::server {

struct PostingRun::Statements {
    Session* session;
    db::Database* db;
    QHash<QString, std::shared_ptr<QSqlQuery>> prepared;
    QHash<QString, QVector<QVariantList>> stable;  // selectStable's reads
};

namespace {

// The run of this thread (a server serves its client on one thread).
thread_local PostingRun::Statements* current = nullptr;

using db::errorText;

// The prepared statement of sql in the current run of s, or null outside a run.
std::shared_ptr<QSqlQuery> preparedFor(Session& s, const QString& sql, QString* error) {
    // Null with error left empty means "no run here", and callers then take the direct route; null
    // with a text means that preparing failed.
    if (!current || current->session != &s || current->db != s.db() || !s.db() || !s.db()->isOpen())
        return nullptr;
    auto& q = current->prepared[sql];
    if (!q) {
        auto p = std::make_shared<QSqlQuery>(s.db()->handle());
        p->setForwardOnly(true);
        if (!p->prepare(sql)) {
            *error = errorText(p->lastError());
            // Drops the empty entry that the lookup inserted, so a later call prepares again. The
            // reference q is dead after this.
            current->prepared.remove(sql);
            return nullptr;
        }
        q = p;
    }
    return q;
}

// PostgreSQL: the statement kept prepared on the connection (one round trip a run), or null.
db::Database* keptOn(Session& s) {
    db::Database* d = s.db();
    return d && d->isOpen() && d->engine() == db::Engine::PostgreSQL ? d : nullptr;
}

// Inside a run of s on PostgreSQL: its statements may wait for the next round trip.
db::Database* deferring(Session& s) {
    db::Database* d = keptOn(s);
    return d && current && current->session == &s && current->db == d && d->inTransaction() ? d : nullptr;
}

bool run(Session& s, QSqlQuery& q, const QVariantList& params, QString* error) {
    for (int i = 0; i < params.size(); ++i) q.bindValue(i, s.db()->bindable(params[i]));
    if (q.exec()) return true;
    s.db()->noteError(q.lastError());
    *error = errorText(q.lastError());
    return false;
}

}  // namespace

PostingRun::PostingRun(Session& s) {
    // A nested run of the same session owns nothing: it shares the outer run's caches, and its
    // destructor leaves them in place.
    if (current && current->session == &s) return;
    own_ = std::make_unique<Statements>(Statements{&s, s.db(), {}});
    own_->session = &s;
    current = own_.get();
}

PostingRun::~PostingRun() {
    if (own_ && current == own_.get()) current = nullptr;
}

PostingTransaction::PostingTransaction(Session& s, const QStringList& units) : run_(s) {
    db_ = connection(s, &error_);
    if (!db_) return;
    tx_ = std::make_unique<db::Transaction>(*db_);
    error_ = tx_->error();
    if (error_.isEmpty()) {
        // The flag needs no look here: nothing is held yet and the units are sorted, so each one
        // is waited for in order.
        bool outOfOrder = false;
        error_ = lockUnits(units, &outOfOrder);
    }
}

QString PostingTransaction::lockUnit(const QString& unit, bool wait, bool* taken) {
    // Two keys: one for the posting units of this system, one for the unit code (FNV-1a of its
    // UTF-8 text; two codes of one hash merely wait for each other).
    constexpr int kUnitLocks = 0x51524E31;
    // Unsigned arithmetic wraps modulo 2^32, and the cast to qint32 only reinterprets the bits:
    // "a" hashes to 3826002220 and is sent as -468965076.
    quint32 h = 2166136261u;
    for (const char c : unit.toUtf8()) h = (h ^ quint8(c)) * 16777619u;
    if (wait) {
        // The wait is the server's: the lock goes with the transaction's first read.
        const QString err = db_->deferKept(QStringLiteral("SELECT pg_advisory_xact_lock(?, ?)"), {kUnitLocks, qint32(h)});
        *taken = err.isEmpty();
        // Here taken means queued without error, not yet granted; a failure of the lock itself
        // shows up with a later round trip.
        return err;
    }
    // The try form has to run at once, because its answer decides whether the caller may go on.
    QVector<QVariantList> rows;
    const QString err =
        db_->runKept(QStringLiteral("SELECT pg_try_advisory_xact_lock(?, ?)"), {kUnitLocks, qint32(h)}, &rows);
    *taken = err.isEmpty() && !rows.isEmpty() && rows[0][0].toBool();
    return err;
}

// Waiting only for units above all those held gives every transaction the same lock order, so two
// of them cannot block each other in a circle. With B held and A and C wanted, A is merely tried;
// if it is free, C is then waited for. If A is busy, outOfOrder is set and C is not attempted.
QString PostingTransaction::lockUnits(const QStringList& units, bool* outOfOrder) {
    *outOfOrder = false;
    if (!db_ || !tx_ || !tx_->ok()) return error_;
    if (db_->engine() != db::Engine::PostgreSQL) return {};
    QStringList wanted;
    for (const QString& u : units) {
        const QString t = u.trimmed();
        if (!t.isEmpty() && !held_.contains(t) && !wanted.contains(t)) wanted << t;
    }
    std::sort(wanted.begin(), wanted.end());
    for (const QString& u : wanted) {
        const bool inOrder = held_.isEmpty() || held_.last() < u;
        bool taken = false;
        if (QString err = lockUnit(u, inOrder, &taken); !err.isEmpty()) return err;
        if (!taken) {
            *outOfOrder = true;
            // The empty text is no success by itself: the caller must look at outOfOrder. Locks
            // taken before this stay until the transaction ends.
            return {};
        }
        // Keeps held_ sorted, which the comparison with last() relies on.
        held_.insert(std::lower_bound(held_.begin(), held_.end(), u), u);
    }
    return {};
}

QString PostingTransaction::finish(const QString& r, bool keep) {
    if (!tx_ || !tx_->ok()) return error_;
    if (!keep) {
        // A statement still queued may have failed before the refusal: its answer comes first.
        const QString first = r.isEmpty() ? QString() : db_->settle();
        tx_->rollback();
        return first.isEmpty() ? r : first;
    }
    // A failed commit replaces r, so "Y" is not returned for rows that were not committed.
    const QString c = tx_->commit();
    return c.isEmpty() ? r : c;
}

QString execute(Session& s, const QString& sql, const QVariantList& params, int* rowsAffected) {
    s.sqlstr = sql;
    // A caller that wants the row count needs it now, so its statement is not queued.
    if (db::Database* d = rowsAffected ? nullptr : deferring(s)) {
        // The callback copies sql because it may run after the caller's string has changed;
        // callers even pass s.sqlstr itself, which the next statement overwrites. The session is
        // held by reference and must outlive the queue.
        const QString err = d->deferKept(sql, params, {}, [&s, sql] { s.log().write(sql); });
        return err.isEmpty() ? kYes : err;
    }
    if (db::Database* d = keptOn(s)) {
        const QString err = d->runKept(sql, params, nullptr, rowsAffected);
        if (err.isEmpty()) return kYes;
        s.log().write(sql);
        return err;
    }
    QString err;
    const auto q = preparedFor(s, sql, &err);
    if (!q) return err.isEmpty() ? execsql(s, sql, params, rowsAffected) : (s.log().write(sql), err);
    if (!run(s, *q, params, &err)) {
        s.log().write(sql);
        return err;
    }
    if (rowsAffected) *rowsAffected = q->numRowsAffected();
    // Releases the result so that the cached query can be executed again.
    q->finish();
    return kYes;
}

// When queued, check runs only once the row count arrives, so its refusal surfaces from a later
// call, and whatever it captures must still be alive then. An empty text from check means
// accepted.
QString executeChecked(Session& s, const QString& sql, const QVariantList& params,
                       std::function<QString(int rows)> check) {
    if (db::Database* d = deferring(s)) {
        s.sqlstr = sql;
        const QString err = d->deferKept(sql, params, std::move(check), [&s, sql] { s.log().write(sql); });
        return err.isEmpty() ? kYes : err;
    }
    int rows = 0;
    // Asking for the count also forces execute to run at once.
    const QString r = execute(s, sql, params, &rows);
    if (r != kYes) return r;
    const QString refusal = check(rows);
    return refusal.isEmpty() ? kYes : refusal;
}

QString selectAll(Session& s, std::span<db::Database::KeptRun> runs) {
    if (db::Database* d = keptOn(s)) {
        const QString err = d->runKeptAll(runs);
        if (!err.isEmpty()) {
            s.sqlstr = runs.empty() ? QString() : runs.front().sql;
            // One error text covers the whole batch, so all its statements are logged.
            for (const auto& r : runs) s.log().write(r.sql);
        }
        return err;
    }
    for (auto& r : runs)
        if (QString err = select(s, r.sql, r.params, &r.rows); !err.isEmpty()) return err;
    return {};
}

namespace {

QString stableKey(const QString& sql, const QVariantList& params) {
    QString key = sql;
    // The type name keeps equal texts apart: the number 1 adds "int:1", the string "1" adds
    // "QString:1".
    for (const QVariant& v : params) key += QChar(0x1f) + QString::fromLatin1(v.typeName()) + u':' + v.toString();
    return key;
}

}  // namespace

// The rows must already be filled in, for instance by selectAll. Outside a run of this session the
// call does nothing.
void rememberStable(Session& s, const db::Database::KeptRun& read) {
    if (current && current->session == &s) current->stable.insert(stableKey(read.sql, read.params), read.rows);
}

// Writes do not invalidate these entries, so use it only for data that stays unchanged throughout
// the run. A hit leaves s.sqlstr as it was.
QString selectStable(Session& s, const QString& sql, const QVariantList& params, QVector<QVariantList>* rows) {
    if (!current || current->session != &s) return select(s, sql, params, rows);
    const QString key = stableKey(sql, params);
    if (auto it = current->stable.constFind(key); it != current->stable.constEnd()) {
        *rows = it.value();
        return {};
    }
    const QString err = select(s, sql, params, rows);
    // A failed read is not remembered, so the next call asks again.
    if (err.isEmpty()) current->stable.insert(key, *rows);
    return err;
}

QString select(Session& s, const QString& sql, const QVariantList& params, QVector<QVariantList>* rows) {
    s.sqlstr = sql;
    rows->clear();
    if (db::Database* d = keptOn(s)) {
        const QString err = d->runKept(sql, params, rows);
        if (!err.isEmpty()) s.log().write(sql);
        return err;
    }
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

// The body is repeated from its start, so it must open and end its own transaction and tolerate
// running up to five times.
QString retriedWhole(Session& s, const std::function<QString()>& body) {
    constexpr int kAttempts = 5;
    thread_local std::minstd_rand random{std::random_device{}()};
    QString r;
    for (int attempt = 1;; ++attempt) {
        // Clears a conflict left by earlier work, which would otherwise cause a needless repeat.
        if (db::Database* d = s.db()) d->takeConflict();
        r = body();
        db::Database* d = s.db();
        // Inside a transaction that is still open the result goes back unrepeated, since only the
        // owner of that transaction can start it over. The pauses grow from 1-10 ms to 1-40 ms, at
        // most 100 ms in total.
        if (!d || !d->takeConflict() || d->inTransaction() || attempt == kAttempts) return r;
        // The other transaction of the conflict goes on meanwhile; a pause of random length
        // keeps two retried ones from meeting again.
        QThread::msleep(std::uniform_int_distribution<int>(1, 10 * attempt)(random));
    }
}

}  // namespace qrn::server
