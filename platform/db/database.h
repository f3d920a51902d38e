#pragma once
// One database connection of a process over Qt Sql, on SQLite or PostgreSQL.
// Statements take bound parameters ("?" placeholders); errors come back as text, never thrown.
#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "guard.h"

struct pg_result;  // libpq's result

namespace qrn::db {

enum class Engine { SQLite, PostgreSQL };

QString engineName(Engine e);

// The engine's message of a failed statement (the driver's text where SQLite says "not an error").
QString errorText(const QSqlError& e);

// Where the alias "wpqrn" points.
struct AliasConfig {
    Engine engine = Engine::SQLite;
    QString file;  // SQLite: the database file
    QString host;  // PostgreSQL: host name or unix socket folder
    int port = 5432;
    QString database;
    QString user;
    QString passwordFile;  // PostgreSQL: file holding the password (must be mode 0600)
    QString options;       // extra Qt connect options
    // PostgreSQL: the role of the server's password routines (the only one that may read YGZL.MM)
    // and its password file; empty: the password routines use the connection above.
    QString authUser;
    QString authPasswordFile;
    // PostgreSQL: the role that owns the database and its tables, which runs an administrator's
    // schema changes, and its password file; empty: they run on the connection above.
    QString ownerUser;
    QString ownerPasswordFile;
    QString password;       // PostgreSQL: the password itself, when no password file names it
    bool readOnly = false;  // refuse every write (an older database that is only read)
};

// Column of a result: name as the database gives it, wire type ("text", "integer", "float",
// "date", "timestamp", "bytes", "bool") and size (0 when unknown).
struct Column {
    QString name;
    QString type;
    int size = 0;
};

struct ResultSet {
    QVector<Column> columns;
    QVector<QVariantList> rows;
    // Index of a column by name, without regard to case; -1 when absent.
    int indexOf(const QString& name) const;
    // Value of row r, column name (case-insensitive); invalid QVariant when absent.
    QVariant value(int r, const QString& name) const;
};

class Cursor;
class RowWriter;
class Reader;
class Statement;
class WalCheckpointer;

class Database {
  public:
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens a connection under a unique Qt connection name. Null with *error set on failure.
    // SQLite: WAL, synchronous=FULL and a busy timeout.
    static std::unique_ptr<Database> open(const AliasConfig& cfg, QString* error);

    Engine engine() const { return engine_; }
    const AliasConfig& config() const { return cfg_; }
    // The Qt connection, for statements run outside this class (what deferKept queued is sent first).
    QSqlDatabase& handle();
    bool isOpen() const;
    // The thread that checkpoints a SQLite connection's log; null on PostgreSQL and read-only.
    const WalCheckpointer* walCheckpointer() const { return checkpointer_.get(); }
    // What open() set right on its way (a SQLite log file left read-only, made writable again), for
    // the server's error log; empty when nothing.
    const QString& openNotice() const { return openNotice_; }
    // Reopens a closed connection; empty text on success, else the error.
    QString reopen();

    // Runs a statement that returns no rows. Empty text on success, else the database's message.
    // rowsAffected receives the number of changed rows when given.
    QString exec(const QString& sql, const QVariantList& params = {}, int* rowsAffected = nullptr);
    // Runs a SELECT (or any statement with RETURNING) and reads every row. Empty text on success.
    QString select(const QString& sql, const QVariantList& params, ResultSet* out);
    // Starts a SELECT whose rows are read packet by packet. Null with *error on failure.
    std::unique_ptr<Cursor> openCursor(const QString& sql, const QVariantList& params, QString* error);
    // The same with named parameters (":name" in the text, keys without the colon).
    std::unique_ptr<Cursor> openCursorNamed(const QString& sql, const QVariantMap& params, QString* error);

    // Transactions: one level. begin() on SQLite takes the write lock at once (BEGIN IMMEDIATE),
    // so two writers never meet in a lock upgrade. Empty text on success. A serializable
    // transaction runs as if no other ran beside it (PostgreSQL's SERIALIZABLE; SQLite's writers
    // are serial already); one that meets another can fail with a serialization failure.
    QString begin(bool serializable = false);
    QString commit();
    QString rollback();
    bool inTransaction() const { return inTx_; }
    // Whether a statement failed since the last call because the engine broke its transaction off
    // to resolve a conflict with another (PostgreSQL SQLSTATE 40P01 deadlock, 40001 serialization
    // failure): the whole transaction may be run again. Clears the mark.
    bool takeConflict() { return std::exchange(conflict_, false); }
    // Marks a conflict when e is one; for statements run on handle() outside this class.
    void noteError(const QSqlError& e);
    void noteSqlState(const char* state);

    // Draws the next value of the key counter DUAL.GID in one statement (raise and read back),
    // atomic against every process. Returns 0 with *error set when it fails, and 0 without error
    // when DUAL holds no row.
    qint64 nextval(QString* error);
    // Draws a row key from a block of DUAL.GID values reserved by this connection and served from
    // memory; a new block is raised and read in one statement when the block runs out. Keys never
    // repeat across processes; the unused rest of a block dies with the process (a gap). A block
    // reserved inside a transaction that rolls back is dropped with it. Same results as nextval
    // for an empty DUAL (0 without error).
    qint64 nextkey(QString* error);

    // Runs one of the server's own statements ("?" placeholders), on PostgreSQL prepared once per
    // connection and kept for its life, so that each run is one round trip with its values as
    // parameters. rows (when given) receive the result, each value as the Qt driver would give it;
    // rowsAffected the changed rows. Empty text on success. On SQLite the statement runs as exec
    // and select run it.
    QString runKept(const QString& sql, const QVariantList& params, QVector<QVariantList>* rows,
                    int* rowsAffected = nullptr);

    // Several of the server's own selects run as runKept runs them, on PostgreSQL in one round
    // trip (after what deferKept queued). Empty text, or the first failure.
    struct KeptRun {
        QString sql;
        QVariantList params;
        QVector<QVariantList> rows;
    };
    QString runKeptAll(std::span<KeptRun> runs);

    // PostgreSQL, inside a transaction: queues one of the server's own statements without rows (as
    // runKept runs it) to go with the connection's next statement in one round trip (libpq's
    // pipeline), for writes whose answer nothing waits for. checked, when given, receives the
    // changed rows once the answer is read and may refuse them: a text fails the transaction as an
    // error does. failed is called when the statement itself fails. Elsewhere the statement runs
    // at once (checked is called as well). Empty text unless it ran at once and failed.
    QString deferKept(const QString& sql, const QVariantList& params, std::function<QString(int)> checked = {},
                      std::function<void()> failed = {});
    // Sends what deferKept queued and reads the answers: empty text, or the first failure (the
    // statements after it are not run). Every other call that talks to the server does this first.
    QString settle();

    // Prepares sql once for many runs (inserts and updates of many rows). Null with *error on
    // failure. The statement belongs to this connection and must go before it.
    std::unique_ptr<Statement> prepare(const QString& sql, QString* error);
    // Starts writing rows into columns of table (RowWriter). Null with *error on failure. The
    // writer holds the connection until it is finished or goes.
    std::unique_ptr<RowWriter> writeRows(const QString& table, const QStringList& columns, QString* error);
    // Runs a SELECT with its values bound, its rows to be read through the Reader; null (and
    // *error set) when it cannot run.
    std::unique_ptr<Reader> read(const QString& sql, const QVariantList& params, QString* error);

    // Names of the tables and their columns (upper case, as the schema spells them).
    QStringList tables();
    QStringList columns(const QString& table);

    // Turns a bound value into what the engine stores (dates as ISO text on SQLite).
    QVariant bindable(const QVariant& v) const;

    // What statements may do now (guard.h). A new connection starts at Server; the server's
    // connection to its client is set to Client once opened.
    Trust trust() const { return guard_->trust; }
    void setTrust(Trust t) { guard_->trust = t; }
    // Whether the client's own statements are an administrator's (schema changes, rights rows).
    bool administrator() const { return guard_->administrator; }
    void setAdministrator(bool a) { guard_->administrator = a; }
    // PostgreSQL: what the open transaction has written so far (guard.h); SQLite: not read.
    PgWrites transactionWrites();
    // Client text must be one statement: empty when it is, else the engine's refusal. bound: it
    // will run with bound values; named: its placeholders are ":name".
    QString checkOneStatement(const QString& sql, bool bound, bool named);
    // Opens a client's query: one statement that only reads (SQLite: sqlite3_stmt_readonly;
    // PostgreSQL: run in a READ ONLY transaction). Null with *error otherwise.
    std::unique_ptr<Cursor> openQuery(const QString& sql, const QVariantMap& params, QString* error);

  private:
    struct KeyDraw;
    struct KeptStatements;
    struct Deferred;
    // Runs the queued statements, then the nTails tails (kept statements), in one pipeline. The
    // first failure, or empty; tailResults receive the tails' results when all ran.
    struct Tail;
    QString pipeline(const Tail* tails, int nTails, pg_result** tailResults);
    // Keys reserved by this connection: next to hand out and the last of the block.
    struct KeyBlock {
        qint64 next = 1, last = 0;
        int size = 16;      // grows with use, so that a short session leaves a small gap
        bool inTx = false;  // reserved inside the open transaction
    };

    Database(Engine e, AliasConfig cfg, QSqlDatabase db);
    // The prepared statements of a key draw, made on first use; null when they cannot be prepared.
    KeyDraw* keyDraw(QString* error);
    // Raises DUAL.GID by n and returns the new value (0 when DUAL holds no row or on *error).
    qint64 raiseCounter(int n, QString* error);
    // Forgets the rest of a key block reserved in a transaction that did not commit.
    void dropKeysOfTransaction();
    static constexpr int kMaxKeyBlock = 1024;
    // Connection settings for large reads: SQLite's page cache.
    QString tuneSqlite();
    // The error of a failed statement, or the guard's reason when it refused the statement.
    QString refused(const QSqlError& e) const;

    Engine engine_;
    AliasConfig cfg_;
    QSqlDatabase db_;
    bool inTx_ = false;
    bool conflict_ = false;
    QString openNotice_;
    QString connName_;
    std::unique_ptr<KeyDraw> keyDraw_;
    std::unique_ptr<KeptStatements> kept_;
    std::vector<Deferred> deferred_;
    // The failure of a queued statement, sent by a call that could not report it (handle()): the
    // open transaction cannot commit.
    QString txFailure_;
    std::unique_ptr<GuardState> guard_ = std::make_unique<GuardState>();
    // SQLite (not read-only): the log's checkpoints, off the committing connection.
    std::unique_ptr<WalCheckpointer> checkpointer_;
    KeyBlock keys_;
};

// Runs the server's own routines at a trust level for the scope's life, then restores the level.
class TrustScope {
  public:
    TrustScope(Database& db, Trust t) : db_(db), before_(db.trust()) { db_.setTrust(t); }
    ~TrustScope() { db_.setTrust(before_); }
    TrustScope(const TrustScope&) = delete;
    TrustScope& operator=(const TrustScope&) = delete;

  private:
    Database& db_;
    Trust before_;
};

// Receives the rows a cursor reads, value by value. Every call stands for the QVariant that
// Cursor::fetch would put into the row (the defaults say which), so a sink that keeps QVariants
// needs only beginRow() and value(); the others let a sink skip the QVariant.
class RowSink {
  public:
    virtual ~RowSink() = default;
    virtual void beginRow(int values) = 0;
    virtual void value(const QVariant& v) = 0;
    virtual void null() { value(QVariant()); }
    virtual void integer(qint64 v) { value(QVariant(v)); }
    virtual void floating(double v) { value(QVariant(v)); }
    // Text that is valid UTF-8.
    virtual void utf8(QByteArrayView text) { value(QVariant(QString::fromUtf8(text))); }
    virtual void date(const QDate& d) { value(QVariant(d)); }
};

// A SELECT read in packets (the "open"/"fetch" ops of the wire protocol).
class Cursor {
  public:
    virtual ~Cursor() = default;
    // The result columns; known after the first read.
    virtual const QVector<Column>& columns() const = 0;
    // Reads up to n rows (n < 0: all that remain) into sink; more is set to whether rows remain.
    // Empty text on success, else the database's message.
    virtual QString read(int n, RowSink& sink, bool* more) = 0;
    // The same, appending the rows to *rows.
    QString fetch(int n, QVector<QVariantList>* rows, bool* more);
    // Memory held by rows read ahead (readAhead); 0 for a cursor that reads from its statement.
    virtual qint64 heldBytes() const { return 0; }
};

// Reads every row that cursor c has still to give into this process, in a compact form, and lets
// its statement go: on SQLite the read ends, so that no snapshot of the database stays open while
// the client looks at the first packet (an open read stops every checkpoint of the log). The rows
// are then handed out as c would have handed them. Null with *error when they would take more
// than capBytes; c's statement is gone either way.
std::unique_ptr<Cursor> readAhead(std::unique_ptr<Cursor> c, qint64 capBytes, QString* error);

// The most values a prepared Statement takes on PostgreSQL: the client library refuses the
// description of a statement with more than some 7,500 parameters (and drops the connection).
inline constexpr int kMaxStatementValues = 7000;

// A value to be written, held without a QVariant for the kinds that rows of many values are
// made of: null, a whole number, a double, a text. Anything else (dates, bools, bytes) is kept
// as its QVariant. Written, a cell is bound exactly as the QVariant it stands for.
class Cell {
  public:
    Cell() = default;  // null
    Cell(int v) : v_(qint64(v)) {}
    Cell(qint64 v) : v_(v) {}
    Cell(double v) : v_(v) {}
    Cell(const QString& v) : v_(v) {}
    Cell(QString&& v) : v_(std::move(v)) {}
    Cell(bool) = delete;  // say which: a number, or a QVariant holding the bool
    explicit Cell(const QVariant& v);

    bool isNull() const { return v_.index() == 0; }
    const qint64* integer() const { return std::get_if<qint64>(&v_); }
    const double* real() const { return std::get_if<double>(&v_); }
    const QString* text() const { return std::get_if<QString>(&v_); }
    // The QVariant of another kind; null for the kinds above.
    const QVariant* other() const { return std::get_if<QVariant>(&v_); }
    QVariant toVariant() const;

  private:
    std::variant<std::monostate, qint64, double, QString, QVariant> v_;
};

// A statement without rows, prepared once and run with new values each time. On SQLite the
// values are bound to the engine's own statement (no Qt result around it); on PostgreSQL through
// a prepared Qt query. Values are bound as Database::bindable gives them.
class Statement {
  public:
    virtual ~Statement() = default;
    // Binds n values to the placeholders in order and runs the statement. Empty text on success.
    virtual QString run(const QVariant* values, int n) = 0;
    QString run(const QVariantList& values) { return run(values.constData(), int(values.size())); }
    // The same with the values of first followed by those of rest.
    virtual QString run(std::span<const Cell> first, std::span<const Cell> rest = {});
};

// Writes rows of one column list into a table in one stream: on PostgreSQL by COPY FROM STDIN,
// each value as the text of its column's type (a fractional number into an integer column
// rounded half away from zero, as a bound value is); on SQLite through one prepared INSERT per
// row. Triggers, defaults and types are those of an INSERT of the same rows.
class RowWriter {
  public:
    virtual ~RowWriter() = default;
    // Adds a row: the values of first followed by those of rest, one for each column. Empty text
    // on success; after an error the writer takes no more rows.
    virtual QString add(std::span<const Cell> first, std::span<const Cell> rest = {}) = 0;
    // Ends the stream and returns the database's verdict on every row.
    virtual QString finish() = 0;
};

// A SELECT read row by row in plain values, without a QVariant per value: on SQLite straight from
// the engine's statement; on PostgreSQL from the rows its select() reads.
class Reader {
  public:
    virtual ~Reader() = default;
    // Moves to the next row; false after the last one or on an error (then error() says which).
    virtual bool next() = 0;
    const QString& error() const { return error_; }
    virtual bool isNull(int column) const = 0;
    // The value as a number: 0 for NULL, text as the engine converts it.
    virtual double number(int column) const = 0;
    // The value as UTF-8 text (empty for NULL), valid until the next call of next().
    virtual QByteArrayView utf8(int column) const = 0;
    // The value's "YYYY-MM-DD" start as a date (a DATE, a timestamp or ISO text); invalid
    // when NULL or not a date.
    QDate date(int column) const;

  protected:
    QString error_;
};

// RAII guard: begins in the constructor; rolls back in the destructor unless committed.
class Transaction {
  public:
    explicit Transaction(Database& db, bool serializable = false);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    // Error text of the begin, empty when the transaction is open.
    const QString& error() const { return error_; }
    bool ok() const { return error_.isEmpty(); }
    QString commit();
    void rollback();

  private:
    Database& db_;
    QString error_;
    bool done_ = false;
};

}  // namespace qrn::db
