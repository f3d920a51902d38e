#pragma once
// One posting run (a call of the driver, a receipt, a day-book preparation): while it lasts,
// the statements of the posting routines are prepared once per text on the session's
// connection and reused, so that a document of many rows parses each statement once.
#include <QString>
#include <QVariantList>
#include <QStringList>
#include <functional>
#include <memory>
#include <span>

#include "database.h"
#include "session.h"

namespace qrn::server {

class PostingRun {
  public:
    // Starts a run for s; inside a run of the same session it adds nothing.
    explicit PostingRun(Session& s);
    ~PostingRun();
    PostingRun(const PostingRun&) = delete;
    PostingRun& operator=(const PostingRun&) = delete;

    struct Statements;

  private:
    std::unique_ptr<Statements> own_;
};

// A posting run with its own transaction on the session's connection (reopened when lost).
//
// The transaction holds the units it books into: on PostgreSQL a transaction-scoped advisory lock
// per unit, taken before the first read, so that the postings of one unit (in every server
// process) run one after the other and each reads what the one before it committed; on SQLite
// the transaction's write lock already holds the whole database. Units are locked in ascending
// order of their codes, so two postings never wait for each other's units.
class PostingTransaction {
  public:
    explicit PostingTransaction(Session& s, const QStringList& units = {});
    // Empty when the transaction is open and its units are held, else why not.
    const QString& error() const { return error_; }
    // Holds more units. Empty on success, else the database's message. A unit that sorts below
    // one already held is only taken when it is free at once; otherwise *outOfOrder is set and
    // nothing is waited for (the caller starts again with every unit named up front).
    QString lockUnits(const QStringList& units, bool* outOfOrder);
    // Commits when keep is true, else rolls back; answers r, or the message of a failed commit.
    QString finish(const QString& r, bool keep);

  private:
    QString lockUnit(const QString& unit, bool wait, bool* taken);

    PostingRun run_;
    db::Database* db_ = nullptr;
    std::unique_ptr<db::Transaction> tx_;
    QString error_;
    QStringList held_;  // in ascending order
};

// Runs body, the whole of a posting transaction, again (up to a few times, after a short pause)
// while the database broke it off to resolve a deadlock or a serialization failure; answers the
// last attempt's result. Only for bodies whose every change lies in the one transaction.
QString retriedWhole(Session& s, const std::function<QString()>& body);

// Runs a statement without rows (through the run's prepared statements when a run is on).
// "Y" or the database's message; a failed statement is written to the error log. Inside a run on
// PostgreSQL a statement whose rows are not asked for waits for the run's next round trip, and
// its failure is the answer of a later call.
QString execute(Session& s, const QString& sql, const QVariantList& params, int* rowsAffected = nullptr);
// Runs a statement without rows whose changed rows check decides on: check answers "" when they
// are right, else the refusal. Inside a run on PostgreSQL both may wait for the run's next round
// trip (the statement's failure or refusal is then the answer of a later call).
QString executeChecked(Session& s, const QString& sql, const QVariantList& params,
                       std::function<QString(int rows)> check);
// Runs a select and reads its rows (values as the driver gives them). Empty text on success,
// else the database's message (the statement is logged).
QString select(Session& s, const QString& sql, const QVariantList& params, QVector<QVariantList>* rows);
// Several selects, on PostgreSQL in one round trip; each run's rows as select reads them. Empty
// text on success, else the first failure (its statement is logged).
QString selectAll(Session& s, std::span<db::Database::KeptRun> runs);
// The same for rows that no posting writes (codes, a customer's links): inside a run each
// statement and values is read once.
QString selectStable(Session& s, const QString& sql, const QVariantList& params, QVector<QVariantList>* rows);
// Keeps the rows of a read made ahead for selectStable's later reads in the run.
void rememberStable(Session& s, const db::Database::KeptRun& read);

}  // namespace qrn::server
