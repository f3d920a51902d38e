#pragma once
// One database connection of a process over Qt Sql, on SQLite or PostgreSQL.
// Statements take bound parameters ("?" placeholders); errors come back as text, never thrown.
#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVector>
#include <memory>

namespace qrn::db {

enum class Engine { SQLite, PostgreSQL };

QString engineName(Engine e);

// Where the alias "wpqrn" points.
struct AliasConfig {
    Engine engine = Engine::SQLite;
    QString file;  // SQLite: the database file
    QString host;  // PostgreSQL: host name or unix socket folder
    int port = 5432;
    QString database;
    QString user;
    QString passwordFile;   // PostgreSQL: file holding the password (must be mode 0600)
    QString options;        // extra Qt connect options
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
    QSqlDatabase& handle() { return db_; }
    bool isOpen() const;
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
    // so two writers never meet in a lock upgrade. Empty text on success.
    QString begin();
    QString commit();
    QString rollback();
    bool inTransaction() const { return inTx_; }

    // Draws the next value of the key counter DUAL.GID in one statement (raise and read back),
    // atomic against every process. Returns 0 with *error set when it fails, and 0 without error
    // when DUAL holds no row.
    qint64 nextval(QString* error);

    // Names of the tables and their columns (upper case, as the schema spells them).
    QStringList tables();
    QStringList columns(const QString& table);

    // Turns a bound value into what the engine stores (dates as ISO text on SQLite).
    QVariant bindable(const QVariant& v) const;

  private:
    struct KeyDraw;

    Database(Engine e, AliasConfig cfg, QSqlDatabase db);
    // The prepared statements of a key draw, made on first use; null when they cannot be prepared.
    KeyDraw* keyDraw(QString* error);

    Engine engine_;
    AliasConfig cfg_;
    QSqlDatabase db_;
    bool inTx_ = false;
    QString connName_;
    std::unique_ptr<KeyDraw> keyDraw_;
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
};

// RAII guard: begins in the constructor; rolls back in the destructor unless committed.
class Transaction {
  public:
    explicit Transaction(Database& db);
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
