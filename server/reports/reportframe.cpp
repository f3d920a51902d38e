/*
 * Builds parameterised SQL, collects report rows and carries a report's statements through one
 * transaction. Sql keeps text and bound values in step, and Row stores its values beside a column
 * layout shared by rows that add their columns in the same order. ReportRun opens the transaction
 * when constructed and keeps the first error, after which exec, select, read and reserveKeys do
 * nothing, so a report may return finish() at any point. That call must come last: it commits and
 * answers "Y", or rolls back and answers the error text. Inserted rows get their XH from the
 * counter in DUAL.
 */
#include "reportframe.h"

#include <QDateTime>
#include <QSqlError>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>

#include "definevarfunser.h"
#include "numtext.h"
#include "qrndates.h"

namespace qrn::server {

// Placeholder and value are added together, so the n-th question mark always belongs to the n-th
// entry of params.
Sql& Sql::bind(const QVariant& v) {
    text += QLatin1Char('?');
    params.append(v);
    return *this;
}

Sql& Sql::in(const QStringList& words) {
    QVariantList v;
    for (const QString& w : words) v.append(w);
    return inValues(v);
}

// Three values give "(?,?,?)". An empty list gives "()", which PostgreSQL does not parse, so a
// caller whose list may be empty has to return before building the statement.
Sql& Sql::inValues(const QVariantList& values) {
    text += QLatin1Char('(');
    for (int i = 0; i < values.size(); ++i) {
        if (i) text += QLatin1Char(',');
        bind(values[i]);
    }
    text += QLatin1Char(')');
    return *this;
}

Sql& Sql::days(const QString& column, const QDate& from, const QDate& to) {
    // A half-open range also holds values that carry a time of day.
    *this << column << QStringLiteral(" >= ");
    // For 1 to 31 January 2024 the bounds are >= 2024-01-01 and < 2024-02-01, so a line of the
    // 31st at 18:00 is still found.
    bind(from);
    *this << QStringLiteral(" AND ") << column << QStringLiteral(" < ");
    return bind(to.addDays(1));
}

// The values of b follow those of a just as its text does; joining the parts in another order than
// they are to be read would bind values to the wrong placeholders.
Sql operator+(Sql a, const Sql& b) {
    a.text += b.text;
    a.params += b.params;
    return a;
}

// Both ends are included; a period whose start lies after its end gives an empty list.
QList<QDate> Period::days() const {
    QList<QDate> out;
    for (QDate d = from; d <= to; d = d.addDays(1)) out.append(d);
    return out;
}

// The columns of rows so far, and the layouts of one more column. Layouts live as long as the
// process (as many as the reports have distinct column orders); a row's layout never changes,
// only the row moves on to the next one, so readers need no lock.
struct Row::Layout {
    // Position i here is position i in the values of every row with this layout, and index is the
    // reverse lookup.
    QStringList columns;
    QHash<QString, int> index;
    // Owns the following layouts by the column they add. Entries are never removed, so the plain
    // pointers held by rows and hints stay valid.
    std::map<QString, std::unique_ptr<Layout>> next;
    // The layout taken last from this one: rows of a report add their columns in one order, so
    // the next column is nearly always the hint's last one, found without the lock or the map.
    std::atomic<Layout*> hint{nullptr};

    Layout(QStringList c, QHash<QString, int> i) : columns(std::move(c)), index(std::move(i)) {}

    // The layout after column when this one's hint adds it, else null.
    Layout* hinted(const QString& column) const {
        // The acquire pairs with the release in with(): a thread that sees the pointer also sees
        // the finished columns and index. A hinted layout has at least one column, so constLast is
        // defined.
        Layout* h = hint.load(std::memory_order_acquire);
        return h && h->columns.constLast() == column ? h : nullptr;
    }

    // One mutex serves the whole tree of layouts. The column must not be in this layout yet, or it
    // would appear twice in the list; Row::set checks that first.
    Layout* with(const QString& column) {
        static std::mutex growing;
        const std::lock_guard<std::mutex> lock(growing);
        std::unique_ptr<Layout>& l = next[column];
        if (!l) {
            l = std::make_unique<Layout>(columns, index);
            l->index.insert(column, int(l->columns.size()));
            l->columns.append(column);
        }
        // Published only after the new layout is filled, because hinted() reads it without the
        // lock.
        hint.store(l.get(), std::memory_order_release);
        return l.get();
    }

    // Columns that a row started here is likely to end with: the length of the hint chain.
    int expectedWidth() const {
        // After a first row with DATABB, DY and DH the chain from the empty layout ends at 3
        // columns, so the next row reserves 3 values at once. A wrong guess costs only memory or a
        // reallocation.
        const Layout* l = this;
        while (const Layout* h = l->hint.load(std::memory_order_acquire)) l = h;
        return int(l->columns.size());
    }
};

namespace {

// All rows start from this one object, which is what lets rows with the same column order end at
// the same layout pointer.
Row::Layout* emptyLayout() {
    static Row::Layout empty({}, {});
    return &empty;
}

// A view without a copy: the row must outlive it and not be changed meanwhile.
std::span<const db::Cell> cells(const Row& row) {
    return {row.values().constData(), size_t(row.values().size())};
}

}  // namespace

Row::Row() : layout_(emptyLayout()) {}

// The order of the columns counts too, since a batch takes its column list from its first row and
// binds the others by position.
bool Row::sameColumns(const Row& o) const { return layout_ == o.layout_ || columns() == o.columns(); }

const QStringList& Row::columns() const { return layout_->columns; }

int Row::indexOf(const QString& column) const { return layout_->index.value(column, -1); }

void Row::set(const QString& column, db::Cell value) {
    // A column the hint adds is not in the row yet (a layout's children add new columns only).
    Layout* next = layout_->hinted(column);
    if (!next) {
        // An existing column keeps its place and only its value changes, so the layout stays as it
        // is.
        const int i = indexOf(column);
        if (i >= 0) {
            values_[i] = std::move(value);
            return;
        }
        next = layout_->with(column);
    }
    if (values_.isEmpty()) values_.reserve(layout_->expectedWidth());
    layout_ = next;
    values_.append(std::move(value));
}

// A column not set yet counts as 0 and is created here: adding 3 and then 4 leaves 7.
void Row::add(const QString& column, double value) { set(column, num(column) + value); }

QVariant Row::value(const QString& column) const {
    const int i = indexOf(column);
    return i < 0 ? QVariant() : values_[i].toVariant();
}

double Row::num(const QString& column) const {
    const int i = indexOf(column);
    if (i < 0) return 0;
    if (const double* d = values_[i].real()) return *d;
    if (const qint64* n = values_[i].integer()) return double(*n);
    // The qualified name is needed because the member num hides the free function of that name.
    return qrn::server::num(values_[i].toVariant());
}

// Numbering starts at 1: prefix "DAY" with n = 3 sets DAY1, DAY2 and DAY3. Columns that are new
// also get their order from this call.
void Row::zeros(const QString& prefix, int n) {
    for (int i = 1; i <= n; ++i) set(prefix + QString::number(i), 0);
}

double Row::sum(const QString& prefix, int n) const {
    double s = 0;
    for (int i = 1; i <= n; ++i) s += num(prefix + QString::number(i));
    return s;
}

// Without a connection tx_ stays null, which is why finish() tests it before rolling back.
ReportRun::ReportRun(Session& s) : s_(s) {
    db::Database* d = connection(s_, &error_);
    if (!d) return;
    tx_ = std::make_unique<db::Transaction>(*d);
    if (!tx_->ok()) error_ = tx_->error();
}

ReportRun::~ReportRun() = default;

// The first error is kept, as later ones are often only its consequences. An empty text is
// replaced, because an empty error_ would count as success.
void ReportRun::fail(const QString& text) {
    if (error_.isEmpty()) error_ = text.isEmpty() ? QStringLiteral("报表生成失败") : text;
}

void ReportRun::failed(const QString& dbText, const QString& sql) {
    fail(withStatement_ ? dbText + QLatin1Char(' ') + sql : dbText);
}

// execsql answers "Y" for success and otherwise the error text. The statement is noted in the
// session before it runs, so it is there after a failure as well.
bool ReportRun::exec(const Sql& q) {
    if (!ok()) return false;
    s_.sqlstr = q.text;
    const QString r = execsql(s_, q.text, q.params);
    if (r != QLatin1String("Y")) failed(r, q.text);
    return ok();
}

// The first column is joined by WHERE, the others by AND. An empty key adds no condition and would
// delete every row of the table. Table and column names go into the text as they are; only the
// values are bound.
bool ReportRun::removeRows(const QString& table,
                           std::initializer_list<std::pair<const char*, QVariant>> key) {
    Sql q(QStringLiteral("DELETE FROM ") + table);
    const char* joint = " WHERE ";
    for (const auto& [column, value] : key) {
        q << QLatin1String(joint) << QLatin1String(column) << QStringLiteral(" = ");
        q.bind(value);
        joint = " AND ";
    }
    return exec(q);
}

// The result is emptied before anything else, so a failed or skipped select never leaves rows of
// an earlier one in it.
bool ReportRun::select(const Sql& q, db::ResultSet* out) {
    out->rows.clear();
    out->columns.clear();
    if (!ok()) return false;
    s_.sqlstr = q.text;
    const QString r = s_.db()->select(q.text, q.params, out);
    if (!r.isEmpty()) {
        s_.log().write(q.text);
        failed(r, q.text);
    }
    return ok();
}

// Rows are handed out while the reading goes on, and an error can come after some of them. A
// caller that gets false must discard what it has gathered.
bool ReportRun::read(const Sql& q, const std::function<void(const db::Reader&)>& each) {
    if (!ok()) return false;
    s_.sqlstr = q.text;
    QString err;
    const std::unique_ptr<db::Reader> r = s_.db()->read(q.text, q.params, &err);
    if (r) {
        while (r->next()) each(*r);
        err = r->error();
    }
    if (!err.isEmpty()) {
        s_.log().write(q.text);
        failed(err, q.text);
    }
    return ok();
}

// Draws from the reserved range and reserves a single key when that is used up. The result 0 means
// failure.
double ReportRun::nextXh() {
    if (nextKey_ > lastKey_ && !reserveKeys(1)) return 0;
    return ok() ? static_cast<double>(nextKey_++) : 0;
}

bool ReportRun::reserveKeys(int n) {
    if (!ok()) return false;
    if (n <= 0) return true;
    // Raised and read in one statement, like every draw of the counter: no key twice.
    const QString sql = QStringLiteral("UPDATE DUAL SET GID = GID + ? RETURNING GID");
    db::ResultSet rs;
    const QString err = s_.db()->select(sql, {n}, &rs);
    if (!err.isEmpty()) {
        s_.log().write(err);
        fail(err);
    } else if (rs.rows.isEmpty()) {
        fail(QStringLiteral("DUAL表没有记录,不能取得行号"));
    } else {
        // The counter now holds the last key of the range: with GID at 100 and n = 5 it returns
        // 105, and the keys are 101 to 105. Keys left over from an earlier range are dropped,
        // which leaves a gap.
        lastKey_ = static_cast<qint64>(num(rs.rows[0][0]));
        nextKey_ = lastKey_ - n + 1;
    }
    return ok();
}

bool ReportRun::insert(const QString& table, const Row& row, double xh) {
    // An xh of 0 asks for a fresh key; any other value is written as given.
    if (xh == 0) xh = nextXh();
    return ok() && insertRows(table, &row, 1, &xh, 1);
}

// All keys are reserved in one step, then the rows are split into runs of neighbours with the same
// columns. Keys therefore rise in the order of the rows, even where the runs are written in
// different ways.
bool ReportRun::insertAll(const QString& table, const QVector<Row>& rows) {
    if (!reserveKeys(rows.size())) return false;
    // Rows of one column list go in one prepared statement: on SQLite one row per run costs
    // least. PostgreSQL takes many rows in one COPY, and a few in one INSERT of many rows
    // (bound values below the engines' limits).
    const bool oneByOne = s_.db()->engine() == db::Engine::SQLite;
    QVector<double> keys;
    for (int i = 0; i < rows.size();) {
        int j = i + 1;
        while (j < rows.size() && rows[j].sameColumns(rows[i])) ++j;
        keys.clear();
        for (int k = i; k < j; ++k) keys.append(nextXh());
        if (!ok()) return false;
        if (oneByOne) {
            if (!insertRows(table, rows.constData() + i, j - i, keys.constData(), 1)) return false;
        } else if (j - i >= kMinRowsPerCopy) {
            if (!writeRows(table, rows.constData() + i, j - i, keys.constData())) return false;
        } else {
            // The extra 1 is the XH bound with each row. The lower bound of 1 keeps the loop
            // advancing for very wide rows.
            const int perStatement =
                qBound(1, kMaxBoundValues / int(rows[i].columns().size() + 1), kMaxRowsPerInsert);
            for (int k = i; k < j; k += perStatement) {
                const int n = std::min(perStatement, j - k);
                // keys starts at the run's first row, rows at the whole list's: with i = 10 and k
                // = 14 the first key is keys[4].
                if (!insertRows(table, rows.constData() + k, n, keys.constData() + (k - i), n)) return false;
            }
        }
        i = j;
    }
    return true;
}

// XH leads the column list, so the key is passed ahead of the row's own values. The rows must
// share the columns of rows[0].
bool ReportRun::writeRows(const QString& table, const Row* rows, int n, const double* keys) {
    return writeWith(table, QStringList(QStringLiteral("XH")) + rows[0].columns(), n,
                     [&](db::RowWriter& w, int k) {
                         const db::Cell key(keys[k]);
                         return w.add({&key, 1}, cells(rows[k]));
                     });
}

bool ReportRun::writeValues(const QString& table, const QStringList& columns,
                            const QVector<QVariantList>& rows) {
    // One buffer serves all rows; it is cleared, not rebuilt, for each.
    std::vector<db::Cell> row;
    return writeWith(table, columns, int(rows.size()), [&](db::RowWriter& w, int k) {
        row.clear();
        for (const QVariant& v : rows[k]) row.emplace_back(v);
        return w.add(row);
    });
}

bool ReportRun::writeWith(const QString& table, const QStringList& columns, int n,
                          const std::function<QString(db::RowWriter&, int)>& add) {
    // What the writer runs: a COPY on PostgreSQL, an INSERT a row on SQLite.
    s_.sqlstr =
        (s_.db()->engine() == db::Engine::SQLite ? QStringLiteral("INSERT INTO ") : QStringLiteral("COPY ")) +
        table + QStringLiteral(" (") + columns.join(QLatin1Char(',')) + QLatin1Char(')');
    QString err;
    std::unique_ptr<db::RowWriter> w = s_.db()->writeRows(table, columns, &err);
    // A null writer skips both the loop and finish. The first error stops the adding, and finish
    // is called only when every row was taken.
    for (int k = 0; w && err.isEmpty() && k < n; ++k) err = add(*w, k);
    if (w && err.isEmpty()) err = w->finish();
    if (!err.isEmpty()) {
        s_.log().write(s_.sqlstr);
        failed(err, s_.sqlstr);
    }
    return ok();
}

// n must be a multiple of perRun, because each run reads perRun rows from first on. The callers
// pass either 1 or n itself.
bool ReportRun::insertRows(const QString& table, const Row* rows, int n, const double* keys, int perRun) {
    const QStringList& cols = rows[0].columns();
    QString sql = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (XH");
    for (const QString& c : cols) sql += QLatin1Char(',') + c;
    const QString one = QStringLiteral("(?") + QStringLiteral(",?").repeated(cols.size()) + QLatin1Char(')');
    sql += QStringLiteral(") VALUES ") + one;
    for (int k = 1; k < perRun; ++k) sql += QLatin1Char(',') + one;
    s_.sqlstr = sql;
    // Statements are kept by their text until finish(), so a later call with the same table,
    // columns and row count skips the preparing.
    std::shared_ptr<db::Statement>& st = inserts_[sql];
    QString err;
    if (!st) st = s_.db()->prepare(sql, &err);
    for (int first = 0; st && err.isEmpty() && first < n; first += perRun) {
        if (perRun == 1) {
            const db::Cell key(keys[first]);
            err = st->run({&key, 1}, cells(rows[first]));
            continue;
        }
        // The values are laid out as the placeholders are: XH and values of the first row, then XH
        // and values of the next.
        values_.clear();
        for (int k = first; k < first + perRun; ++k) {
            values_.append(keys[k]);
            values_.append(rows[k].values());
        }
        err = st->run(std::span<const db::Cell>(values_.constData(), size_t(values_.size())));
    }
    if (!err.isEmpty()) {
        s_.log().write(sql);
        failed(err, sql);
        // A statement that failed, or an empty entry from a failed prepare, is not kept for reuse.
        inserts_.remove(sql);
    }
    return ok();
}

// Both days are checked before p is touched, so a bad day leaves the period unchanged.
bool ReportRun::readPeriod(const ReportArgs& a, Period* p) {
    for (const QString* day : {&a.from, &a.to})
        if (isbaddate(*day)) {
            fail(badDayText(*day));
            return false;
        }
    p->fromText = a.from;
    p->toText = a.to;
    p->from = dayToDate(a.from);
    p->to = dayToDate(a.to);
    return ok();
}

QString ReportRun::finish() {
    // The prepared statements are released before the transaction ends.
    inserts_.clear();
    if (ok()) {
        const QString r = tx_->commit();
        if (r.isEmpty()) return QStringLiteral("Y");
        // A failed commit becomes the run's error and falls through to the rollback.
        fail(r);
    }
    if (tx_) tx_->rollback();
    return error_;
}

bool fillTempTable(ReportRun& run, const QString& table, std::initializer_list<TempColumn> columns,
                   const QVector<QVariantList>& rows) {
    // PostgreSQL empties the table by TRUNCATE: a DELETE would leave the dead rows of every fill
    // for the next fill and the statements joining the table to step over.
    const bool sqlite = run.session().db()->engine() == db::Engine::SQLite;
    QStringList names, defs;
    for (const TempColumn& c : columns) {
        const QString type =
            c.type == TempType::Number ? QStringLiteral("DOUBLE PRECISION") : QStringLiteral("VARCHAR(200)");
        names << QLatin1String(c.name);
        defs << QLatin1String(c.name) + QLatin1Char(' ') + type;
    }
    // The temporary table outlives this call, so it is created only once and emptied before each
    // fill. A table name must therefore always be used with the same columns; others would not
    // take effect on an existing table.
    if (!run.exec(Sql(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS ") + table + QStringLiteral(" (") +
                      defs.join(QStringLiteral(", ")) + QLatin1Char(')'))) ||
        !run.exec(Sql((sqlite ? QStringLiteral("DELETE FROM ") : QStringLiteral("TRUNCATE ")) + table)))
        return false;
    if (rows.isEmpty()) return true;
    // On PostgreSQL the table is analysed so that the statements that join it are planned for its
    // true size.
    return run.writeValues(table, names, rows) &&
           (sqlite || run.exec(Sql(QStringLiteral("ANALYZE ") + table)));
}

// The statement this goes into must name the lines' table L.
Sql unitDays(const QString& dh, const QDate& from, const QDate& to) {
    Sql q(QStringLiteral("L.DH = "));
    q.bind(dh) << QStringLiteral(" AND ");
    return q.days(QStringLiteral("L.JYDATA"), from, to);
}

QStringList words(std::initializer_list<const char*> w) {
    QStringList out;
    for (const char* s : w) out.append(QString::fromUtf8(s));
    return out;
}

// The last part may be shorter: 5 values with n = 2 give parts of 2, 2 and 1. n must be positive,
// or the loop would not advance.
QList<QVariantList> chunks(const QVariantList& values, int n) {
    QList<QVariantList> out;
    for (int i = 0; i < values.size(); i += n) out.append(values.mid(i, n));
    return out;
}

QString badDayText(const QString& day) {
    return day + QStringLiteral("不是有效的日期(yyyymmdd),不能生成...");
}

QDate dateOf(const QVariant& v) {
    if (v.isNull()) return {};
    switch (v.metaType().id()) {
        case QMetaType::QDate:
            return v.toDate();
        case QMetaType::QDateTime:
            return v.toDateTime().date();
        default:
            // Text counts by its first ten characters: "2024-01-31 08:00:00" gives 31 January
            // 2024. Text that is no ISO date gives an invalid date.
            return QDate::fromString(v.toString().left(10), Qt::ISODate);
    }
}

QString dayText(const QDate& d) { return dateToDay(d); }

double cents(double v) {
    // Far from a half cent, plain rounding gives the same; the decimal rounding is for the rest.
    const double t = v * 100;
    // 12.344 gives t = 1234.4, whose fraction is 0.1 away from a half, so it becomes 12.34 here.
    // 0.125 gives exactly 12.5 and goes to the decimal rounding, as do amounts from a million up.
    if (std::fabs(v) < 1e6 && std::fabs(t - std::floor(t) - 0.5) > 1e-4) return std::round(t) / 100;
    return roundHalfEven(v, 2);
}

double whole(double v) { return v == std::trunc(v) ? v : roundHalfEven(v, 0); }

// Numbers start at 1, in the order the texts are first met, which leaves 0 for null. The lookup
// borrows the bytes; the insert copies them, since the key must outlive v.
quint32 textId(QHash<QByteArray, quint32>& ids, QByteArrayView v) {
    auto it = ids.constFind(QByteArray::fromRawData(v.data(), v.size()));
    if (it == ids.constEnd()) it = ids.insert(v.toByteArray(), quint32(ids.size() + 1));
    return *it;
}

quint32 textId(QHash<QByteArray, quint32>& ids, const db::Reader& r, int c) {
    return r.isNull(c) ? 0 : textId(ids, r.utf8(c));
}

int slotOf(const QVariant& slot, int max) {
    const double n = num(slot);
    if (n < 1 || n > max || n != static_cast<int>(n)) return 0;
    return static_cast<int>(n);
}

}  // namespace qrn::server
