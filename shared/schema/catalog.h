#pragma once
// What a database already holds: tables, columns and indexes, read through a query callback so
// that the same code runs on a connection of the server and over the wire from the desk client.
#include <QHash>
#include <QSet>
#include <functional>

#include "tabledef.h"

namespace qrn::schema {

// Runs a statement that returns no rows: empty text on success, else the database's message.
using ExecFn = std::function<QString(const QString& sql)>;
// Runs a SELECT and gives every row as texts: empty text on success, else the message.
using QueryFn = std::function<QString(const QString& sql, QVector<QStringList>* rows)>;

// A column as the engine reports it: declared type text (SQLite) or the type's name with its
// length, precision and scale (PostgreSQL).
struct ColumnInfo {
    QString name;       // upper case
    QString type;       // SQLite: as declared ("VARCHAR(20)"); PostgreSQL: "character varying", ...
    int length = 0;     // PostgreSQL character length
    int precision = 0;  // PostgreSQL numeric precision
    int scale = 0;      // PostgreSQL numeric scale
    bool notNull = false;
};

struct IndexInfo {
    QString name;   // upper case
    QString table;  // upper case
    QStringList columns;
    bool unique = false;
};

// True for names made of letters, digits and "_" only: the only names put into catalog queries.
bool isPlainIdentifier(const QString& name);

class Catalog {
  public:
    Catalog(SchemaEngine e, QueryFn query);

    SchemaEngine engine() const { return engine_; }
    // Reads the table names and index names. Empty text on success.
    QString load();

    bool hasTable(const QString& table) const;
    bool hasIndex(const QString& name) const;
    // A view of that name (PostgreSQL: the staff table as the guarded server role sees it).
    bool hasView(const QString& name) const;
    // Columns of a table in their order, read once per table and kept up to date by the
    // note...() calls. Empty text on success; a missing table gives no columns.
    QString columns(const QString& table, QVector<ColumnInfo>* out);
    bool hasColumn(const QString& table, const QString& column);
    // Indexes of one table with their columns, read afresh.
    QString indexes(const QString& table, QVector<IndexInfo>* out);
    QStringList tableNames() const;

    void noteTableCreated(const TableDef& t);
    void noteColumnAdded(const QString& table, const ColumnDef& c);
    void noteColumnDropped(const QString& table, const QString& column);
    void noteColumnWidened(const QString& table, const ColumnDef& c);
    void noteIndexCreated(const QString& name);
    void noteIndexDropped(const QString& name);

    // A SELECT that counts rows whose values in the columns repeat: what a unique index refuses.
    static QString duplicateCountSql(const QString& table, const QStringList& columns);

  private:
    SchemaEngine engine_;
    QueryFn query_;
    QSet<QString> tables_;
    QSet<QString> indexes_;
    QSet<QString> views_;
    QHash<QString, QVector<ColumnInfo>> columns_;
};

// The engine's report of a defined column, as Catalog::columns gives it.
ColumnInfo expectedColumn(const ColumnDef& c, SchemaEngine e);

}  // namespace qrn::schema
