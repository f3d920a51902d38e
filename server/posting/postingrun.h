#pragma once
// One posting run (a call of the driver, a receipt, a day-book preparation): while it lasts,
// the statements of the posting routines are prepared once per text on the session's
// connection and reused, so that a document of many rows parses each statement once.
#include <QString>
#include <QVariantList>
#include <memory>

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
class PostingTransaction {
  public:
    explicit PostingTransaction(Session& s);
    // Empty when the transaction is open, else why not.
    const QString& error() const { return error_; }
    // Commits when keep is true, else rolls back; answers r, or the message of a failed commit.
    QString finish(const QString& r, bool keep);

  private:
    PostingRun run_;
    std::unique_ptr<db::Transaction> tx_;
    QString error_;
};

// Runs a statement without rows (through the run's prepared statements when a run is on).
// "Y" or the database's message; a failed statement is written to the error log.
QString execute(Session& s, const QString& sql, const QVariantList& params, int* rowsAffected = nullptr);
// Runs a select and reads its rows (values as the driver gives them). Empty text on success,
// else the database's message (the statement is logged).
QString select(Session& s, const QString& sql, const QVariantList& params, QVector<QVariantList>* rows);

}  // namespace qrn::server
