#pragma once
// What every report generator shares: one transaction per run, the period and its key, bound
// statement pieces, row keys from the key counter, figure rounding and numbered columns.
//
// A run stops at its first failing statement: the transaction is rolled back and the answer is
// the database's text, so a report is never left half written under a "Y".
//
// Figures are bound as numbers, never pasted as text: money rounded to cents and counts to whole
// numbers here, halves to the even neighbour (the engines would round halves away from zero),
// an empty sum as 0.
#include <QDate>
#include <QHash>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>

#include "database.h"
#include "definevarfunser.h"
#include "definevarfunserbb.h"
#include "session.h"

namespace qrn::server {

// A statement built from fixed text and bound values ("?").
class Sql {
  public:
    Sql() = default;
    explicit Sql(const QString& text) : text(text) {}
    Sql& operator<<(const QString& t) {
        text += t;
        return *this;
    }
    Sql& operator<<(QChar c) {
        text += c;
        return *this;
    }
    // One placeholder bound to v.
    Sql& bind(const QVariant& v);
    // "(?,?,...)" bound to the words or values.
    Sql& in(const QStringList& words);
    Sql& inValues(const QVariantList& values);
    // "column >= ? AND column < ?" covering the days from..to of a DATE column.
    Sql& days(const QString& column, const QDate& from, const QDate& to);

    QString text;
    QVariantList params;
};

// a followed by b.
Sql operator+(Sql a, const Sql& b);

// The days of a run. from and to are checked "yyyymmdd" day texts.
struct Period {
    QString fromText, toText;
    QDate from, to;
    // The report key DATABB: from + to.
    QString key() const { return fromText + toText; }
    // Every calendar day from..to; empty when from is later than to.
    QList<QDate> days() const;
};

// A report row: columns in the order first set, with their values. Rows built column by column
// in the same order share one column list and its index (a layout), so that a row of many
// columns costs its values only.
class Row {
  public:
    struct Layout;
    Row();
    // True when both rows have the same columns in the same order.
    bool sameColumns(const Row& o) const;
    // Numbers and texts are kept as they are, without a QVariant (db::Cell).
    void set(const QString& column, db::Cell value);
    void set(const QString& column, const QVariant& value) { set(column, db::Cell(value)); }
    void set(const QString& column, int value) { set(column, db::Cell(value)); }
    void set(const QString& column, double value) { set(column, db::Cell(value)); }
    void set(const QString& column, const QString& value) { set(column, db::Cell(value)); }
    void set(const QString& column, bool value) = delete;
    // Adds to the number in column (an absent or empty column counts 0).
    void add(const QString& column, double value);
    QVariant value(const QString& column) const;
    double num(const QString& column) const;
    // prefix1..prefixN set to 0.
    void zeros(const QString& prefix, int n);
    double sum(const QString& prefix, int n) const;
    const QStringList& columns() const;
    const QVector<db::Cell>& values() const { return values_; }

  private:
    int indexOf(const QString& column) const;
    Layout* layout_;
    QVector<db::Cell> values_;
};

class ReportRun {
  public:
    // Starts the run's transaction; a missing connection or a failed start fails the run.
    explicit ReportRun(Session& s);
    ~ReportRun();
    ReportRun(const ReportRun&) = delete;
    ReportRun& operator=(const ReportRun&) = delete;

    Session& session() { return s_; }
    bool ok() const { return error_.isEmpty(); }
    // Ends the run with text as its answer (refusals, errors); later statements are skipped.
    void fail(const QString& text);
    // Error answers carry the text of the failing statement after the database's message.
    void appendStatementToErrors() { withStatement_ = true; }

    bool exec(const Sql& q);
    // Writes rows of values, one for each of columns, through one db::RowWriter (COPY on
    // PostgreSQL); a failure fails the run.
    bool writeValues(const QString& table, const QStringList& columns, const QVector<QVariantList>& rows);
    // Removes the old rows of the report: those whose columns hold the key's values (DATABB with
    // DH, BBDM and the like).
    bool removeRows(const QString& table, std::initializer_list<std::pair<const char*, QVariant>> key);
    bool select(const Sql& q, db::ResultSet* out);
    // Runs q and hands each row to each, its values read in place (no QVariant per value).
    bool read(const Sql& q, const std::function<void(const db::Reader&)>& each);
    // A new row key from the counter "genxh" (from the reserved keys while they last); 0 once
    // the run has failed.
    double nextXh();
    // Draws the next n keys of the counter in one step, for the n rows about to be written.
    bool reserveKeys(int n);
    // Inserts row into table with XH in front of its columns: xh, or a new key when xh is 0.
    // The statement is prepared once per table and column list and reused.
    bool insert(const QString& table, const Row& row, double xh = 0);
    // Inserts every row with keys drawn in one step.
    bool insertAll(const QString& table, const QVector<Row>& rows);
    // The day texts of a; false (and the run failed with a refusal) when one is not a real day.
    bool readPeriod(const ReportArgs& a, Period* p);
    // Commits and answers "Y", or rolls back and answers the failure.
    QString finish();

  private:
    // Values of one insert statement: within what a prepared statement on PostgreSQL takes
    // (db::kMaxStatementValues).
    static constexpr int kMaxBoundValues = db::kMaxStatementValues;
    static constexpr int kMaxRowsPerInsert = 1000;
    // Rows of one column list from which PostgreSQL takes them in one COPY: fewer go in INSERTs,
    // which cost one round trip where a COPY costs three.
    static constexpr int kMinRowsPerCopy = 50;
    // Inserts n rows of one column list, perRun rows (n a multiple of it) to a run of the statement.
    bool insertRows(const QString& table, const Row* rows, int n, const double* keys, int perRun);
    // Writes n rows of one column list in one db::RowWriter.
    bool writeRows(const QString& table, const Row* rows, int n, const double* keys);
    // Writes n rows through one db::RowWriter, row k by add(writer, k).
    bool writeWith(const QString& table, const QStringList& columns, int n,
                   const std::function<QString(db::RowWriter&, int)>& add);
    void failed(const QString& dbText, const QString& sql);
    Session& s_;
    std::unique_ptr<db::Transaction> tx_;
    QHash<QString, std::shared_ptr<db::Statement>> inserts_;
    QVector<db::Cell> values_;           // the values of the insert being run
    qint64 nextKey_ = 0, lastKey_ = -1;  // the reserved keys not handed out yet
    QString error_;
    bool withStatement_ = false;
};

// A column of a temporary table of keys: DOUBLE PRECISION or VARCHAR.
enum class TempType { Number, Text };
struct TempColumn {
    const char* name;
    TempType type;
};

// Empties (or creates) the connection's temporary table and fills it with rows through one
// db::RowWriter (one prepared insert on SQLite, COPY on PostgreSQL, followed there by an ANALYZE
// so that its planner knows their number). Joined to, it stands for an IN list of bound values of
// any length.
bool fillTempTable(ReportRun& run, const QString& table, std::initializer_list<TempColumn> columns,
                   const QVector<QVariantList>& rows);

// The lines (alias L) of unit dh on the days from..to.
Sql unitDays(const QString& dh, const QDate& from, const QDate& to);

// UTF-8 words (transaction kinds, payment ways) as a list.
QStringList words(std::initializer_list<const char*> w);

// values cut into pieces of at most n, for IN lists of bound values.
QList<QVariantList> chunks(const QVariantList& values, int n = 5000);

// Refusal text of a day text that is not a real "yyyymmdd" day.
QString badDayText(const QString& day);

// A date column read back (a date, a timestamp, or ISO text on SQLite).
QDate dateOf(const QVariant& v);
QString dayText(const QDate& d);
// Money to cents and counts to whole numbers, halves to the even neighbour.
double cents(double v);
double whole(double v);
// A small number for the text of column c of a row as stored (compared byte for byte), from 1
// on; 0 for NULL, a value of its own as in GROUP BY.
quint32 textId(QHash<QByteArray, quint32>& ids, const db::Reader& r, int c);
// The same for a text that is not NULL.
quint32 textId(QHash<QByteArray, quint32>& ids, QByteArrayView v);

// Numbered column n of a slot or code number: n when it is a whole number 1..max, else 0
// (0 or empty: not shown; above max: no such column).
int slotOf(const QVariant& slot, int max = 20);

}  // namespace qrn::server
