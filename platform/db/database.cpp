#include "database.h"

#include <cerrno>

#include <libpq-fe.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QUuid>
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>
#include <cmath>
#include <string>
#include <vector>

#include "dialect.h"
#include "walcheckpoint.h"

namespace qrn::db {

namespace {

constexpr int kPgBpcharOid = 1042;
constexpr int kPgDateOid = 1082;
constexpr int kPgTimestampOid = 1114;

sqlite3* sqliteHandle(const QSqlDatabase& db) {
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

pg_conn* pgHandle(const QSqlDatabase& db) {
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<pg_conn* const*>(h.constData());
}

// How a result column is typed and read: wire type, and whether CHAR padding is trimmed.
struct ColumnKind {
    QString type;
    bool trimChar = false;
    bool isDate() const { return type == QLatin1String("date"); }
    bool isTimestamp() const { return type == QLatin1String("timestamp"); }
};

// What the reader of a column checks for each value, worked out once.
struct ColumnRead {
    bool date = false, timestamp = false, trimChar = false;
};

ColumnKind kindFromSqliteDecl(const char* decl) {
    if (!decl) return {};
    const QByteArray d = QByteArray(decl).toUpper();
    if (d.startsWith("TIMESTAMP") || d.startsWith("DATETIME")) return {QStringLiteral("timestamp")};
    if (d.startsWith("DATE")) return {QStringLiteral("date")};
    if (d.contains("INT")) return {QStringLiteral("integer")};
    if (d.contains("DOUB") || d.contains("REAL") || d.contains("FLOA") || d.contains("NUMERIC") ||
        d.contains("DECIMAL"))
        return {QStringLiteral("float")};
    if (d.contains("BLOB")) return {QStringLiteral("bytes")};
    if (d.contains("BOOL")) return {QStringLiteral("bool")};
    return {QStringLiteral("text"), d.startsWith("CHAR") || d.startsWith("CHARACTER(")};
}

ColumnKind kindFromMeta(const QSqlField& f) {
    if (f.typeID() == kPgBpcharOid) return {QStringLiteral("text"), true};
    if (f.typeID() == kPgDateOid) return {QStringLiteral("date")};
    if (f.typeID() == kPgTimestampOid) return {QStringLiteral("timestamp")};
    switch (f.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
            return {QStringLiteral("integer")};
        case QMetaType::Double:
        case QMetaType::Float:
            return {QStringLiteral("float")};
        case QMetaType::QDate:
            return {QStringLiteral("date")};
        case QMetaType::QDateTime:
            return {QStringLiteral("timestamp")};
        case QMetaType::QByteArray:
            return {QStringLiteral("bytes")};
        case QMetaType::Bool:
            return {QStringLiteral("bool")};
        default:
            return {QStringLiteral("text")};
    }
}

QString typeOfValue(const QVariant& v) {
    switch (v.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
            return QStringLiteral("integer");
        case QMetaType::Double:
            return QStringLiteral("float");
        case QMetaType::QByteArray:
            return QStringLiteral("bytes");
        default:
            return QStringLiteral("text");
    }
}

// "YYYY-MM-DD" at the start of text as a date, the way QDate::fromString(text.left(10), Qt::ISODate)
// reads it; false when text does not start with that form (the caller then asks Qt).
bool isoDatePrefix(QByteArrayView text, QDate* out) {
    if (text.size() < 10 || text[4] != '-' || text[7] != '-') return false;
    int v[3] = {0, 0, 0};
    const int starts[3] = {0, 5, 8}, lengths[3] = {4, 2, 2};
    for (int part = 0; part < 3; ++part)
        for (int i = starts[part]; i < starts[part] + lengths[part]; ++i) {
            if (text[i] < '0' || text[i] > '9') return false;
            v[part] = v[part] * 10 + (text[i] - '0');
        }
    *out = QDate(v[0], v[1], v[2]);
    return true;
}

// Reads rows of an executed query, typed by its columns. On SQLite the values are read from the
// statement itself (sqlite3_column_*), as the Qt driver would have read them, without its
// QVariant cache; on PostgreSQL through QSqlQuery::value.
class RowReader {
  public:
    RowReader(QSqlQuery& q, Engine engine) : q_(q) {
        const QSqlRecord rec = q.record();
        const int n = rec.count();
        if (engine == Engine::SQLite && q.result()) {
            const QVariant h = q.result()->handle();
            if (h.isValid() && qstrcmp(h.typeName(), "sqlite3_stmt*") == 0)
                stmt_ = *static_cast<sqlite3_stmt* const*>(h.constData());
        }
        kinds_.resize(n);
        reads_.resize(n);
        columns_.resize(n);
        for (int i = 0; i < n; ++i) {
            const QSqlField f = rec.field(i);
            kinds_[i] = engine == Engine::SQLite
                            ? kindFromSqliteDecl(stmt_ ? sqlite3_column_decltype(stmt_, i) : nullptr)
                            : kindFromMeta(f);
            columns_[i].name = f.name();
            columns_[i].type = kinds_[i].type;
            reads_[i] = {kinds_[i].isDate(), kinds_[i].isTimestamp(), kinds_[i].trimChar};
            columns_[i].size = f.length() > 0 ? f.length() : 0;
        }
        sqlite_ = engine == Engine::SQLite;
    }

    const QVector<Column>& columns() const { return columns_; }

    // Hands the current row to sink.
    void read(RowSink& sink) {
        const int n = columns_.size();
        sink.beginRow(n);
        for (int i = 0; i < n; ++i) {
            if (stmt_) {
                readSqlite(i, sink);
            } else {
                const QVariant v = q_.value(i);
                v.isNull() ? sink.null() : give(i, v, sink);
            }
        }
    }

    // Moves to the next row; false at the end or on an error (*error set).
    bool next(QString* error) {
        if (!stmt_) {
            if (q_.next()) return true;
            if (q_.lastError().isValid()) *error = errorText(q_.lastError());
            return false;
        }
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) *error = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(stmt_)));
        sqlite3_reset(stmt_);  // ends the statement's read (or write) at once
        return false;
    }

    // Columns whose type no declaration told (expressions) take the type of their first value, or
    // "text" when the first rows had none.
    void settle() {
        for (auto& c : columns_)
            if (c.type.isEmpty()) c.type = QStringLiteral("text");
    }

  private:
    void noteType(int i, const QString& type) {
        if (columns_[i].type.isEmpty()) columns_[i].type = type;
    }

    void readSqlite(int i, RowSink& sink) {
        switch (sqlite3_column_type(stmt_, i)) {
            case SQLITE_NULL:
                sink.null();
                return;
            case SQLITE_INTEGER:
                noteType(i, QStringLiteral("integer"));
                sink.integer(sqlite3_column_int64(stmt_, i));
                return;
            case SQLITE_FLOAT:
                noteType(i, QStringLiteral("float"));
                sink.floating(sqlite3_column_double(stmt_, i));
                return;
            case SQLITE_BLOB:
                give(i,
                     QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt_, i)),
                                sqlite3_column_bytes(stmt_, i)),
                     sink);
                return;
            default:
                break;
        }
        QByteArrayView text(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i)),
                            sqlite3_column_bytes(stmt_, i));
        const ColumnRead& k = reads_[i];
        if (k.date) {
            QDate d;
            if (!isoDatePrefix(text, &d)) return give(i, qtText(i), sink);
            if (d.isValid()) return sink.date(d);
        } else if (k.timestamp) {
            return give(i, qtText(i), sink);
        }
        if (!text.isValidUtf8()) return give(i, qtText(i), sink);
        if (k.trimChar)
            while (text.endsWith(' ')) text.chop(1);
        noteType(i, QStringLiteral("text"));
        sink.utf8(text);
    }

    // Text as the Qt driver reads it.
    QString qtText(int i) const {
        return QString(reinterpret_cast<const QChar*>(sqlite3_column_text16(stmt_, i)),
                       sqlite3_column_bytes16(stmt_, i) / qsizetype(sizeof(QChar)));
    }

    // A value read through Qt: converted by its column, then handed on.
    void give(int i, const QVariant& v, RowSink& sink) {
        const QVariant c = convert(i, v);
        noteType(i, typeOfValue(c));
        sink.value(c);
    }

    QVariant convert(int i, const QVariant& v) const {
        const ColumnKind& k = kinds_[i];
        if (k.trimChar && v.metaType().id() == QMetaType::QString) {
            QString s = v.toString();
            int end = s.size();
            while (end > 0 && s.at(end - 1) == QLatin1Char(' ')) --end;
            s.truncate(end);
            return s;
        }
        if (sqlite_ && v.metaType().id() == QMetaType::QString) {
            if (k.isDate()) {
                const QString s = v.toString();
                const QDate d = QDate::fromString(s.left(10), Qt::ISODate);
                return d.isValid() ? QVariant(d) : v;
            }
            if (k.isTimestamp()) {
                QString s = v.toString();
                if (s.size() == 10) s += QStringLiteral(" 00:00:00");
                QDateTime t = QDateTime::fromString(s.left(19).replace(QLatin1Char('T'), QLatin1Char(' ')),
                                                    QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                return t.isValid() ? QVariant(t) : v;
            }
        }
        return v;
    }

    QSqlQuery& q_;
    sqlite3_stmt* stmt_ = nullptr;
    QVector<ColumnKind> kinds_;
    QVector<ColumnRead> reads_;
    QVector<Column> columns_;
    bool sqlite_ = false;
};

// Keeps the rows as QVariant lists.
class RowCollector : public RowSink {
  public:
    explicit RowCollector(QVector<QVariantList>* rows) : rows_(rows) {}
    void beginRow(int values) override {
        rows_->append(QVariantList());
        row_ = &rows_->last();
        row_->reserve(values);
    }
    void value(const QVariant& v) override { row_->append(v); }

  private:
    QVector<QVariantList>* rows_;
    QVariantList* row_ = nullptr;
};

bool prepareAndRun(QSqlQuery& q, const Database& db, const QString& sql, const QVariantList& params) {
    if (params.isEmpty()) return q.exec(sql);
    if (!q.prepare(sql)) return false;
    for (const auto& p : params) q.addBindValue(db.bindable(p));
    return q.exec();
}

class QueryCursor : public Cursor {
  public:
    QueryCursor(QSqlDatabase& db, Engine e) : q_(db), engine_(e) { q_.setForwardOnly(true); }
    QSqlQuery& query() { return q_; }
    void start() {
        reader_ = std::make_unique<RowReader>(q_, engine_);
        // Through Qt for the first row: the driver has already stepped to it.
        hasRow_ = q_.next();
        if (!hasRow_ && q_.lastError().isValid()) error_ = errorText(q_.lastError());
    }
    const QVector<Column>& columns() const override { return cols_; }
    QString read(int n, RowSink& sink, bool* more) override {
        QString err = std::exchange(error_, QString());
        for (int got = 0; hasRow_ && (n < 0 || got < n); ++got) {
            reader_->read(sink);
            hasRow_ = reader_->next(&err);
        }
        if (!err.isEmpty()) return err;
        if (!settled_) {
            reader_->settle();
            cols_ = reader_->columns();
            settled_ = true;
        }
        *more = hasRow_;
        return {};
    }

  private:
    QSqlQuery q_;
    Engine engine_;
    std::unique_ptr<RowReader> reader_;
    QVector<Column> cols_;
    QString error_;
    bool hasRow_ = false;
    bool settled_ = false;
};

// Rows read ahead (a query of a transaction that has ended), handed out packet by packet.
class BufferedCursor : public Cursor {
  public:
    BufferedCursor(QVector<Column> cols, QVector<QVariantList> rows)
        : cols_(std::move(cols)), rows_(std::move(rows)) {}
    const QVector<Column>& columns() const override { return cols_; }
    QString read(int n, RowSink& sink, bool* more) override {
        for (int got = 0; pos_ < rows_.size() && (n < 0 || got < n); ++got, ++pos_) {
            const QVariantList& r = rows_[pos_];
            sink.beginRow(int(r.size()));
            for (const QVariant& v : r) v.isNull() ? sink.null() : sink.value(v);
        }
        *more = pos_ < rows_.size();
        if (!*more) rows_.clear();
        return {};
    }

  private:
    QVector<Column> cols_;
    QVector<QVariantList> rows_;
    qsizetype pos_ = 0;
};

// Rows kept in one buffer, value by value: a tag byte, then the value (8 bytes for a number, a
// 4-byte length and the UTF-8 bytes for a text); values of other kinds are kept as QVariants.
class CompactRows : public RowSink {
  public:
    enum Tag : char { Row = 'r', Null = 'n', Integer = 'i', Floating = 'f', Utf8 = 't', Date = 'd', Other = 'v' };

    void beginRow(int values) override {
        buf_.append(char(Row));
        put(qint64(values));
    }
    void value(const QVariant& v) override {
        if (v.isNull()) return null();
        buf_.append(char(Other));
        put(qint64(others_.size()));
        others_.append(v);
        otherBytes_ += qint64(sizeof(QVariant)) + 32 +
                       (v.metaType().id() == QMetaType::QByteArray ? v.toByteArray().size()
                        : v.metaType().id() == QMetaType::QString  ? 2 * v.toString().size()
                                                                   : 0);
    }
    void null() override { buf_.append(char(Null)); }
    void integer(qint64 v) override {
        buf_.append(char(Integer));
        put(v);
    }
    void floating(double v) override {
        buf_.append(char(Floating));
        put(v);
    }
    void utf8(QByteArrayView text) override {
        buf_.append(char(Utf8));
        const quint32 n = quint32(text.size());
        buf_.append(reinterpret_cast<const char*>(&n), sizeof n);
        buf_.append(text.data(), text.size());
    }
    void date(const QDate& d) override {
        buf_.append(char(Date));
        put(d.toJulianDay());
    }

    qint64 bytes() const { return buf_.capacity() + otherBytes_; }
    const QByteArray& buffer() const { return buf_; }
    const QVector<QVariant>& others() const { return others_; }

  private:
    template <typename T>
    void put(T v) {
        buf_.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    QByteArray buf_;
    QVector<QVariant> others_;
    qint64 otherBytes_ = 0;
};

// Hands out rows kept by CompactRows, packet by packet, to any RowSink.
class CompactCursor : public Cursor {
  public:
    CompactCursor(QVector<Column> cols, CompactRows&& rows)
        : cols_(std::move(cols)), buf_(rows.buffer()), others_(rows.others()), bytes_(rows.bytes()) {}
    const QVector<Column>& columns() const override { return cols_; }
    qint64 heldBytes() const override { return bytes_; }
    QString read(int n, RowSink& sink, bool* more) override {
        for (int got = 0; pos_ < buf_.size() && (n < 0 || got < n); ++got) {
            ++pos_;  // the row tag
            const qint64 values = get<qint64>();
            sink.beginRow(int(values));
            for (qint64 i = 0; i < values; ++i) {
                switch (buf_[pos_++]) {
                    case CompactRows::Null:
                        sink.null();
                        break;
                    case CompactRows::Integer:
                        sink.integer(get<qint64>());
                        break;
                    case CompactRows::Floating:
                        sink.floating(get<double>());
                        break;
                    case CompactRows::Utf8: {
                        const quint32 len = get<quint32>();
                        sink.utf8(QByteArrayView(buf_.constData() + pos_, len));
                        pos_ += len;
                        break;
                    }
                    case CompactRows::Date:
                        sink.date(QDate::fromJulianDay(get<qint64>()));
                        break;
                    default:
                        sink.value(others_[get<qint64>()]);
                }
            }
        }
        *more = pos_ < buf_.size();
        if (!*more) {
            buf_.clear();
            others_.clear();
            bytes_ = 0;
        }
        return {};
    }

  private:
    template <typename T>
    T get() {
        T v;
        memcpy(&v, buf_.constData() + pos_, sizeof v);
        pos_ += sizeof v;
        return v;
    }
    QVector<Column> cols_;
    QByteArray buf_;
    QVector<QVariant> others_;
    qint64 bytes_ = 0;
    qsizetype pos_ = 0;
};

// Reads a cursor into CompactRows up to a number of bytes; refuses the row that would pass it.
class CappedRows : public CompactRows {
  public:
    explicit CappedRows(qint64 cap) : cap_(cap) {}
    void beginRow(int values) override {
        if (bytes() > cap_) over_ = true;
        CompactRows::beginRow(values);
    }
    bool over() const { return over_ || bytes() > cap_; }

  private:
    qint64 cap_;
    bool over_ = false;
};

const QString kOnlyQueries = QStringLiteral("只能执行一条查询语句(SELECT)");

// Binds a value the way Qt's SQLite driver binds it.
int bindSqlite(sqlite3_stmt* st, int i, const QVariant& v) {
    if (v.isNull()) return sqlite3_bind_null(st, i);
    switch (v.metaType().id()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return sqlite3_bind_int64(st, i, v.toLongLong());
        case QMetaType::Double:
        case QMetaType::Float:
            return sqlite3_bind_double(st, i, v.toDouble());
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            return sqlite3_bind_blob(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        }
        case QMetaType::QDate:
            return sqlite3_bind_text(st, i, v.toDate().toString(Qt::ISODate).toUtf8().constData(), -1,
                                     SQLITE_TRANSIENT);
        case QMetaType::QDateTime:
            return sqlite3_bind_text(
                st, i, v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8().constData(),
                -1, SQLITE_TRANSIENT);
        default: {
            // As UTF-8, the database's own encoding: SQLite would otherwise translate the text itself
            // when the statement runs, a byte at a time.
            const QByteArray t = v.metaType().id() == QMetaType::QString
                                     ? static_cast<const QString*>(v.constData())->toUtf8()
                                     : v.toString().toUtf8();
            return sqlite3_bind_text(st, i, t.isNull() ? "" : t.constData(), int(t.size()), SQLITE_TRANSIENT);
        }
    }
}

// text as UTF-8 into out, reusing its memory.
void toUtf8(const QString& text, std::string* out) {
    const qsizetype n = text.size();
    const char16_t* u = reinterpret_cast<const char16_t*>(text.constData());
    out->resize(size_t(n));
    for (qsizetype i = 0; i < n; ++i) {
        if (u[i] >= 0x80) {
            const QByteArray b = text.toUtf8();
            out->assign(b.constData(), size_t(b.size()));
            return;
        }
        (*out)[size_t(i)] = char(u[i]);
    }
}

QString countMismatch(int n, int placeholders) {
    return QStringLiteral("%1 values for %2 placeholders").arg(n).arg(placeholders);
}

class SqliteStatement : public Statement {
  public:
    SqliteStatement(sqlite3* db, sqlite3_stmt* st)
        : db_(db), st_(st), texts_(size_t(sqlite3_bind_parameter_count(st))) {}
    ~SqliteStatement() override { sqlite3_finalize(st_); }
    QString run(const QVariant* values, int n) override {
        sqlite3_reset(st_);
        if (n != sqlite3_bind_parameter_count(st_))
            return countMismatch(n, sqlite3_bind_parameter_count(st_));
        for (int i = 0; i < n; ++i)
            if (bindSqlite(st_, i + 1, values[i]) != SQLITE_OK) return QString::fromUtf8(sqlite3_errmsg(db_));
        return step();
    }
    QString run(std::span<const Cell> first, std::span<const Cell> rest) override {
        sqlite3_reset(st_);
        const int n = int(first.size() + rest.size());
        if (n != int(texts_.size())) return countMismatch(n, int(texts_.size()));
        int i = 0;
        for (const std::span<const Cell>& part : {first, rest})
            for (const Cell& c : part)
                if (bind(++i, c) != SQLITE_OK) return QString::fromUtf8(sqlite3_errmsg(db_));
        return step();
    }

  private:
    // A text is bound from a buffer of its place that lives until the next run, so SQLite need
    // not copy it.
    int bind(int i, const Cell& c) {
        if (const double* d = c.real()) return sqlite3_bind_double(st_, i, *d);
        if (const QString* t = c.text()) {
            std::string& b = texts_[size_t(i - 1)];
            toUtf8(*t, &b);
            return sqlite3_bind_text(st_, i, b.data(), int(b.size()), SQLITE_STATIC);
        }
        if (const qint64* v = c.integer()) return sqlite3_bind_int64(st_, i, *v);
        if (const QVariant* v = c.other()) return bindSqlite(st_, i, *v);
        return sqlite3_bind_null(st_, i);
    }
    QString step() {
        int rc;
        while ((rc = sqlite3_step(st_)) == SQLITE_ROW) {
        }
        QString err = rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(db_));
        sqlite3_reset(st_);
        return err;
    }

    sqlite3* db_;
    sqlite3_stmt* st_;
    std::vector<std::string> texts_;
};

// Rows written through one prepared INSERT, a row per run.
class StatementRowWriter : public RowWriter {
  public:
    explicit StatementRowWriter(std::unique_ptr<Statement> st) : st_(std::move(st)) {}
    QString add(std::span<const Cell> first, std::span<const Cell> rest) override {
        if (error_.isEmpty()) error_ = st_->run(first, rest);
        return error_;
    }
    QString finish() override { return error_; }

  private:
    std::unique_ptr<Statement> st_;
    QString error_;
};

// A SELECT stepped on SQLite's own statement, its values read where the engine keeps them.
class SqliteReader : public Reader {
  public:
    SqliteReader(sqlite3* db, sqlite3_stmt* st) : db_(db), st_(st) {}
    ~SqliteReader() override { sqlite3_finalize(st_); }
    bool next() override {
        if (done_) return false;
        const int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) error_ = QString::fromUtf8(sqlite3_errmsg(db_));
        done_ = true;
        sqlite3_reset(st_);  // ends the read at once
        return false;
    }
    bool isNull(int c) const override { return sqlite3_column_type(st_, c) == SQLITE_NULL; }
    double number(int c) const override { return sqlite3_column_double(st_, c); }
    QByteArrayView utf8(int c) const override {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st_, c));
        return t ? QByteArrayView(t, sqlite3_column_bytes(st_, c)) : QByteArrayView();
    }

  private:
    sqlite3* db_;
    sqlite3_stmt* st_;
    bool done_ = false;
};

// Rows read ahead through Database::select, handed out one by one.
class RowsReader : public Reader {
  public:
    explicit RowsReader(QVector<QVariantList> rows) : rows_(std::move(rows)) {}
    bool next() override {
        if (row_ >= 0 && row_ < rows_.size()) rows_[row_].clear();  // no longer needed
        if (++row_ >= rows_.size()) return false;
        texts_.fill(QByteArray(), rows_[row_].size());
        return true;
    }
    bool isNull(int c) const override { return at(c).isNull(); }
    double number(int c) const override { return at(c).isNull() ? 0.0 : at(c).toDouble(); }
    QByteArrayView utf8(int c) const override {
        QByteArray& t = texts_[c];
        const QVariant& v = at(c);
        if (t.isNull() && !v.isNull())
            t = v.metaType().id() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate).toUtf8()
                                                      : v.toString().toUtf8();
        return t;
    }

  private:
    const QVariant& at(int c) const { return rows_[row_][c]; }
    QVector<QVariantList> rows_;
    qsizetype row_ = -1;
    mutable QVector<QByteArray> texts_;  // the texts of the current row handed out
};

class QtStatement : public Statement {
  public:
    QtStatement(Database& db) : db_(db), q_(db.handle()) {}
    QSqlQuery& query() { return q_; }
    QString run(const QVariant* values, int n) override {
        for (int i = 0; i < n; ++i) q_.bindValue(i, db_.bindable(values[i]));
        if (!q_.exec()) return errorText(q_.lastError());
        q_.finish();
        return {};
    }

  private:
    Database& db_;
    QSqlQuery q_;
};

// A number as PostgreSQL reads it; rounded half away from zero for an integer column.
// A whole number is written in digits (the shortest form of 100000 is "1e+05", which an
// integer column refuses); a fraction in the shortest form that reads back as the same double.
void appendPgNumber(QByteArray* out, double d, bool integer) {
    if (integer && std::isfinite(d)) d = std::round(d);
    if (std::isnan(d)) {
        *out += "NaN";
    } else if (std::isinf(d)) {
        *out += d > 0 ? "Infinity" : "-Infinity";
    } else {
        char text[32];
        const std::to_chars_result r = std::fabs(d) < 9e15 && d == std::trunc(d)
                                           ? std::to_chars(text, text + sizeof text, qint64(d))
                                           : std::to_chars(text, text + sizeof text, d);
        out->append(text, r.ptr - text);
    }
}

QByteArray pgNumber(double d, bool integer) {
    QByteArray t;
    appendPgNumber(&t, d, integer);
    return t;
}

// The text of a value that is not null as PostgreSQL's input of its column reads it (integer: the
// column is an integer one); true when it is raw bytes for a bytea column instead.
bool pgValue(const QVariant& v, bool integer, QByteArray* t) {
    switch (v.metaType().id()) {
        case QMetaType::Bool:
            *t = v.toBool() ? "t" : "f";
            return false;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            *t = QByteArray::number(v.toLongLong());
            return false;
        case QMetaType::Double:
        case QMetaType::Float:
            *t = pgNumber(v.toDouble(), integer);
            return false;
        case QMetaType::QByteArray:
            *t = v.toByteArray();
            return true;
        case QMetaType::QDate:
            *t = v.toDate().toString(Qt::ISODate).toLatin1();
            return false;
        case QMetaType::QDateTime:
            *t = v.toDateTime().toString(Qt::ISODateWithMs).toLatin1();
            return false;
        default:
            *t = v.toString().toUtf8();
            return false;
    }
}

QString pgResultError(pg_conn* conn, const PGresult* r) {
    QString t = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    if (t.isEmpty()) t = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    return t.isEmpty() ? QStringLiteral("database error") : t;
}

bool pgIsInteger(Oid type) { return type == 20 || type == 21 || type == 23; }  // int8, int2, int4

// Prepares text under name on conn and marks, per parameter, whether PostgreSQL infers an integer
// column for its place. Empty text on success, else the database's message.
QString pgPrepareTyped(pg_conn* conn, const char* name, const QByteArray& text, QVector<bool>* integer) {
    PGresult* r = PQprepare(conn, name, text.constData(), 0, nullptr);
    if (PQresultStatus(r) == PGRES_COMMAND_OK) {
        PQclear(r);
        r = PQdescribePrepared(conn, name);
        if (PQresultStatus(r) == PGRES_COMMAND_OK)
            for (int i = 0; i < PQnparams(r); ++i) integer->append(pgIsInteger(PQparamtype(r, i)));
    }
    const QString err = PQresultStatus(r) == PGRES_COMMAND_OK ? QString() : pgResultError(conn, r);
    PQclear(r);
    return err;
}

// The values of a run of a typed statement as libpq takes them (texts keeps them for the call).
struct PgValues {
    QVector<const char*> params;
    QVector<int> lengths, formats;
    PgValues(const QVariant* values, int n, const QVector<bool>& integer, QVector<QByteArray>* texts)
        : params(n, nullptr), lengths(n, 0), formats(n, 0) {
        texts->resize(n);
        for (int i = 0; i < n; ++i) {
            const QVariant& v = values[i];
            if (v.isNull()) continue;
            QByteArray& t = (*texts)[i];
            formats[i] = pgValue(v, integer[i], &t) ? 1 : 0;
            params[i] = t.constData();
            lengths[i] = int(t.size());
        }
    }
};

// Runs the statement prepared under name on conn with n values, each as text in the type of its
// place (texts keeps them for the call). The result, rows or none; null with *error set when the
// statement fails.
PGresult* pgRunTyped(pg_conn* conn, const char* name, const QVariant* values, int n,
                     const QVector<bool>& integer, QVector<QByteArray>* texts, QString* error, Database* db) {
    const PgValues v(values, n, integer, texts);
    PGresult* r = PQexecPrepared(conn, name, n, v.params.constData(), v.lengths.constData(), v.formats.constData(), 0);
    const ExecStatusType st = PQresultStatus(r);
    if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) return r;
    *error = pgResultError(conn, r);
    db->noteSqlState(PQresultErrorField(r, PG_DIAG_SQLSTATE));
    PQclear(r);
    return nullptr;
}

// A statement prepared on PostgreSQL's own connection and run with its values as parameters:
// no statement text per run (Qt sends every run as EXECUTE with the values written into it,
// which both sides parse). Every value goes as text in the type that PostgreSQL infers for its
// place (the column's), read by that type's own input; a fractional number bound to an integer
// column is rounded half away from zero first, as PostgreSQL rounds the number Qt would write.
class PgStatement : public Statement {
  public:
    PgStatement(Database* db, pg_conn* conn, const QByteArray& text) : db_(db), conn_(conn) {
        static std::atomic<unsigned> counter{0};
        name_ = "qrn_st_" + QByteArray::number(++counter);
        error_ = pgPrepareTyped(conn_, name_.constData(), text, &integer_);
        if (!error_.isEmpty()) name_.clear();
    }
    ~PgStatement() override {
        // In a failed transaction PostgreSQL refuses; the name, never used again, stays with the
        // session.
        if (!name_.isEmpty()) PQclear(PQexec(conn_, ("DEALLOCATE " + name_).constData()));
    }
    const QString& error() const { return error_; }

    QString run(const QVariant* values, int n) override {
        if (n != integer_.size()) return countMismatch(n, int(integer_.size()));
        QString err;
        PQclear(pgRunTyped(conn_, name_.constData(), values, n, integer_, &texts_, &err, db_));
        return err;
    }

  private:
    Database* db_;
    pg_conn* conn_;
    QByteArray name_;
    QString error_;
    QVector<bool> integer_;  // per parameter: its place is an integer column
    QVector<QByteArray> texts_;
};

// The rows of a statement run on PostgreSQL's own connection, read where libpq keeps them (text
// values) instead of a QVariant a value. Numbers are read from their text as the driver's value
// converts: a boolean is 1 or 0, a text that is not a number 0.
class PgReader : public Reader {
  public:
    explicit PgReader(PGresult* r) : r_(r), rows_(PQntuples(r)) {
        for (int c = 0; c < PQnfields(r); ++c) boolean_.append(PQftype(r, c) == 16);
    }
    ~PgReader() override { PQclear(r_); }
    bool next() override {
        if (row_ < rows_) ++row_;
        return row_ < rows_;
    }
    bool isNull(int c) const override { return PQgetisnull(r_, row_, c); }
    double number(int c) const override {
        if (isNull(c)) return 0.0;
        const char* v = PQgetvalue(r_, row_, c);
        if (boolean_[c]) return *v == 't' ? 1.0 : 0.0;
        return QByteArrayView(v, PQgetlength(r_, row_, c)).trimmed().toDouble();
    }
    QByteArrayView utf8(int c) const override {
        return isNull(c) ? QByteArrayView() : QByteArrayView(PQgetvalue(r_, row_, c), PQgetlength(r_, row_, c));
    }

  private:
    PGresult* r_;
    int rows_;
    int row_ = -1;
    QVector<bool> boolean_;
};

// Rows sent by COPY table (columns) FROM STDIN in its text form: tab between values, a line a
// row, \N for null, backslashes, tabs and line ends escaped. The column types come from the
// parameters PostgreSQL infers for an INSERT of the same columns, as a bound value's do.
class PgCopyWriter : public RowWriter {
  public:
    PgCopyWriter(pg_conn* conn, const QString& table, const QStringList& columns) : conn_(conn) {
        const QByteArray list =
            (table + QStringLiteral(" (") + columns.join(QLatin1Char(',')) + QLatin1Char(')')).toUtf8();
        QByteArray insert = "INSERT INTO " + list + " VALUES (";
        for (int i = 1; i <= columns.size(); ++i) insert += (i > 1 ? ",$" : "$") + QByteArray::number(i);
        insert += ')';
        error_ = pgPrepareTyped(conn_, "", insert, &integer_);
        if (!error_.isEmpty()) return;
        PGresult* r = PQexec(conn_, ("COPY " + list + " FROM STDIN").constData());
        copying_ = PQresultStatus(r) == PGRES_COPY_IN;
        if (!copying_) error_ = pgResultError(conn_, r);
        PQclear(r);
    }
    ~PgCopyWriter() override {
        if (copying_) end("abandoned");
    }
    const QString& error() const { return error_; }

    QString add(std::span<const Cell> first, std::span<const Cell> rest) override {
        if (!error_.isEmpty()) return error_;
        if (int(first.size() + rest.size()) != integer_.size())
            return error_ = countMismatch(int(first.size() + rest.size()), int(integer_.size()));
        int i = 0;
        for (const std::span<const Cell>& part : {first, rest})
            for (const Cell& c : part) {
                if (i) buffer_ += '\t';
                put(c, i++);
            }
        buffer_ += '\n';
        if (buffer_.size() >= kFlushAt) send();
        return error_;
    }

    QString finish() override {
        if (copying_) {
            send();
            const QString r = end(nullptr);
            if (error_.isEmpty()) error_ = r;
        }
        return error_;
    }

  private:
    static constexpr qsizetype kFlushAt = 1 << 20;

    void put(const Cell& c, int column) {
        if (const double* d = c.real()) {
            appendPgNumber(&buffer_, *d, integer_[column]);
        } else if (const QString* t = c.text()) {
            toUtf8(*t, &text_);
            escape(text_.data(), qsizetype(text_.size()));
        } else if (const qint64* v = c.integer()) {
            char text[24];
            buffer_.append(text, std::to_chars(text, text + sizeof text, *v).ptr - text);
        } else if (const QVariant* v = c.other(); v && !v->isNull()) {
            QByteArray t;
            if (pgValue(*v, integer_[column], &t))
                buffer_ += "\\\\x" + t.toHex();  // bytea's hex input, its backslash escaped for COPY
            else
                escape(t.constData(), t.size());
        } else {
            buffer_ += "\\N";
        }
    }

    void escape(const char* p, qsizetype n) {
        for (qsizetype i = 0; i < n; ++i) switch (p[i]) {
                case '\\':
                    buffer_ += "\\\\";
                    break;
                case '\t':
                    buffer_ += "\\t";
                    break;
                case '\n':
                    buffer_ += "\\n";
                    break;
                case '\r':
                    buffer_ += "\\r";
                    break;
                default:
                    buffer_ += p[i];
            }
    }

    void send() {
        if (!buffer_.isEmpty() && PQputCopyData(conn_, buffer_.constData(), int(buffer_.size())) != 1 &&
            error_.isEmpty())
            error_ = QString::fromUtf8(PQerrorMessage(conn_)).trimmed();
        buffer_.clear();
    }

    // Ends the COPY (with abort text: refused, so that nothing of it is kept) and reads its results.
    QString end(const char* abort) {
        copying_ = false;
        QString err;
        if (PQputCopyEnd(conn_, abort) != 1) err = QString::fromUtf8(PQerrorMessage(conn_)).trimmed();
        while (PGresult* r = PQgetResult(conn_)) {
            if (err.isEmpty() && PQresultStatus(r) != PGRES_COMMAND_OK) err = pgResultError(conn_, r);
            PQclear(r);
        }
        return err;
    }

    pg_conn* conn_;
    QString error_;
    bool copying_ = false;
    QVector<bool> integer_;  // per column: an integer one
    QByteArray buffer_;
    std::string text_;
};

QString readPasswordFile(const QString& path, QString* error) {
    struct stat st {};
    const QByteArray p = QFile::encodeName(path);
    if (stat(p.constData(), &st) != 0) {
        *error = QStringLiteral("password file %1 cannot be read").arg(path);
        return {};
    }
    if ((st.st_mode & 077) != 0) {
        *error = QStringLiteral("password file %1 must be readable by its owner only (mode 0600)").arg(path);
        return {};
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("password file %1 cannot be read").arg(path);
        return {};
    }
    return QString::fromUtf8(f.readAll()).trimmed();
}

// Before a SQLite database is opened for writing: the file, its log (-wal) and its index of the
// log (-shm) must be writable by this process, and their folder too while a log file is missing
// (SQLite creates them beside the database). A -wal or -shm that SQLite made with the database's
// mode while the database was read-only stays read-only when the database is writable again, and
// every later connection could read but never write; such a file of our own is given the mode
// 0600 again (its contents stay valid), and *repaired names it. Empty when writing can go ahead,
// else why not.
// A file counts as writable when this process may write it and its mode lets somebody write:
// a database marked read-only by its mode is not written even by a process that could.
bool writable(const QByteArray& path, const struct stat& st) {
    return access(path.constData(), R_OK | W_OK) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

QString readOnlyDatabase(const QString& file) {
    return QStringLiteral("数据库文件只读,服务器不能写入: %1 (请检查文件的权限和属主)").arg(file);
}

QString sqliteWritable(const QString& file, QStringList* repaired) {
    const QFileInfo fi(file);
    const QByteArray path = QFile::encodeName(fi.absoluteFilePath());
    struct stat own {};
    if (stat(path.constData(), &own) == 0 && !writable(path, own))
        return readOnlyDatabase(fi.absoluteFilePath());
    bool missing = !QFileInfo::exists(fi.absoluteFilePath());
    for (const char* suffix : {"-wal", "-shm"}) {
        const QByteArray side = path + suffix;
        struct stat st {};
        if (lstat(side.constData(), &st) != 0) {
            missing = true;
            continue;
        }
        if (writable(side, st)) continue;
        if (S_ISREG(st.st_mode) && st.st_uid == geteuid() && chmod(side.constData(), 0600) == 0) {
            repaired->append(QFile::decodeName(side));
            continue;
        }
        // The last connection to close removes both files: one gone since lstat is missing, not
        // read-only.
        if (access(side.constData(), F_OK) != 0 && errno == ENOENT) {
            missing = true;
            continue;
        }
        return QStringLiteral("数据库的日志文件只读,服务器不能写入: %1 (请改为可写,或在所有服务器进程退出后删除它)")
            .arg(QFile::decodeName(side));
    }
    const QByteArray folder = QFile::encodeName(fi.absolutePath());
    if (missing && access(folder.constData(), W_OK | X_OK) != 0)
        return QStringLiteral("数据库所在的文件夹不可写,服务器不能建立数据库的日志文件: %1").arg(fi.absolutePath());
    return {};
}

}  // namespace

void Database::noteError(const QSqlError& e) {
    if (e.isValid()) noteSqlState(e.nativeErrorCode().toLatin1().constData());
}

void Database::noteSqlState(const char* state) {
    if (engine_ == Engine::PostgreSQL && state && (qstrcmp(state, "40P01") == 0 || qstrcmp(state, "40001") == 0))
        conflict_ = true;
}

QString errorText(const QSqlError& e) {
    QString t = e.databaseText().trimmed();
    // SQLite's "not an error" is the state after a successful step: the driver's text says what failed.
    if (t.isEmpty() || t == QLatin1String("not an error")) t = e.driverText().trimmed();
    if (t.isEmpty()) t = e.text().trimmed();
    if (t.isEmpty()) t = QStringLiteral("database error");
    return t;
}

QString engineName(Engine e) {
    return e == Engine::SQLite ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL");
}

Cell::Cell(const QVariant& v) {
    if (v.isNull()) return;
    switch (v.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::LongLong:
            v_ = v.toLongLong();
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            v_ = v.toDouble();
            break;
        case QMetaType::QString:
            v_ = *static_cast<const QString*>(v.constData());
            break;
        default:
            v_ = v;
    }
}

QVariant Cell::toVariant() const {
    if (const double* d = real()) return *d;
    if (const QString* t = text()) return *t;
    if (const qint64* i = integer()) return *i;
    if (const QVariant* v = other()) return *v;
    return {};
}

QString Statement::run(std::span<const Cell> first, std::span<const Cell> rest) {
    QVariantList values;
    values.reserve(qsizetype(first.size() + rest.size()));
    for (const std::span<const Cell>& part : {first, rest})
        for (const Cell& c : part) values.append(c.toVariant());
    return run(values);
}

QString Cursor::fetch(int n, QVector<QVariantList>* rows, bool* more) {
    RowCollector c(rows);
    return read(n, c, more);
}

std::unique_ptr<Cursor> readAhead(std::unique_ptr<Cursor> c, qint64 capBytes, QString* error) {
    CappedRows rows(capBytes);
    // A packet at a time, so that a result far over the cap is not read to its end.
    constexpr int kPacket = 256;
    bool more = true;
    while (more) {
        if (QString err = c->read(kPacket, rows, &more); !err.isEmpty()) {
            *error = err;
            return nullptr;
        }
        if (rows.over()) {
            *error = QStringLiteral("查询结果超过服务器为一个查询保留的内存 (%1 MB),请加条件缩小查询范围后重试")
                         .arg(double(capBytes) / (1024 * 1024));
            return nullptr;
        }
    }
    QVector<Column> cols = c->columns();
    c.reset();
    return std::make_unique<CompactCursor>(std::move(cols), std::move(rows));
}

int ResultSet::indexOf(const QString& name) const {
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QVariant ResultSet::value(int r, const QString& name) const {
    const int i = indexOf(name);
    if (i < 0 || r < 0 || r >= rows.size()) return {};
    return rows[r][i];
}

// The UPDATE of a key draw, prepared once per connection: on SQLite as the statement itself (a
// draw is mostly the commit; Qt's result cache around it would cost a fifth of it), on PostgreSQL
// through Qt.
struct Database::KeyDraw {
    explicit KeyDraw(QSqlDatabase& db) : query(db) {}
    ~KeyDraw() { sqlite3_finalize(stmt); }
    QSqlQuery query;
    sqlite3* sqlite = nullptr;
    sqlite3_stmt* stmt = nullptr;
};

// The server's statements kept prepared on a PostgreSQL connection, by text.
struct Database::KeptStatements {
    struct Entry {
        QByteArray name;
        QVector<bool> integer;  // per parameter: its place is an integer column
    };
    QHash<QString, Entry> entries;
    unsigned counter = 0;
    // A client's condition makes a text of its own each time: beyond this many texts a statement
    // runs unnamed (prepared for that one run).
    static constexpr int kMax = 500;

    // Prepares sql on c into *e, under a fresh name when keep, else unnamed. Each value goes in
    // the type PostgreSQL infers for its place, as with Qt's own prepared statements (a fraction
    // bound to an integer column is rounded first, as there). Empty text, or the error.
    QString prepare(pg_conn* c, const QString& sql, bool keep, Entry* e) {
        if (keep) e->name = "qrn_kept_" + QByteArray::number(++counter);
        return pgPrepareTyped(c, e->name.constData(), pgSentText(sql, false).toUtf8(), &e->integer);
    }
};

struct Database::Deferred {
    QByteArray name;        // of a kept statement
    QVector<bool> integer;  // as its entry
    QVariantList values;
    std::function<QString(int)> checked;
    std::function<void()> failed;
};

// A kept statement with the values of one run.
struct Database::Tail {
    const char* name = nullptr;
    const QVariant* values = nullptr;
    int n = 0;
    const QVector<bool>* integer = nullptr;

    static Tail of(const KeptStatements::Entry& e, const QVariantList& params) {
        return {e.name.constData(), params.constData(), int(params.size()), &e.integer};
    }
};

QString Database::pipeline(const Tail* tails, int nTails, PGresult** tailResults) {
    for (int i = 0; i < nTails; ++i) tailResults[i] = nullptr;
    std::vector<Deferred> queued;
    queued.swap(deferred_);
    pg_conn* c = engine_ == Engine::PostgreSQL ? pgHandle(db_) : nullptr;
    if (queued.empty() && nTails == 0) return {};
    if (!c) return QStringLiteral("database not connected");
    if (!PQenterPipelineMode(c)) return pgResultError(c, nullptr);
    QString failure;
    int sent = 0;
    QVector<QByteArray> texts;
    for (const Deferred& d : queued) {
        const PgValues v(d.values.constData(), int(d.values.size()), d.integer, &texts);
        if (!PQsendQueryPrepared(c, d.name.constData(), int(d.values.size()), v.params.constData(),
                                 v.lengths.constData(), v.formats.constData(), 0))
            break;
        ++sent;
    }
    int tailsSent = 0;
    for (int i = 0; i < nTails && sent == int(queued.size()); ++i, ++tailsSent) {
        const Tail* tail = &tails[i];
        const PgValues v(tail->values, tail->n, *tail->integer, &texts);
        if (!PQsendQueryPrepared(c, tail->name, tail->n, v.params.constData(), v.lengths.constData(),
                                 v.formats.constData(), 0))
            break;
    }
    if (sent < int(queued.size()) || tailsSent < nTails) failure = pgResultError(c, nullptr);
    const bool synced = PQpipelineSync(c) == 1;
    if (!synced && failure.isEmpty()) failure = pgResultError(c, nullptr);
    // The answers in the order sent: each query's results end with a null; the sync point last.
    const int queries = sent + tailsSent;
    bool atSync = false;
    for (int i = 0; synced;) {
        PGresult* r = PQgetResult(c);
        if (!r) {
            if (++i > queries) break;  // the connection is gone: no sync point comes
            continue;
        }
        const ExecStatusType st = PQresultStatus(r);
        if (st == PGRES_PIPELINE_SYNC) {
            PQclear(r);
            atSync = true;
            break;
        }
        if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) {
            if (i < sent) {
                const Deferred& d = queued[size_t(i)];
                if (d.checked && failure.isEmpty()) failure = d.checked(QByteArray(PQcmdTuples(r)).toInt());
            } else if (i < queries && failure.isEmpty()) {
                tailResults[i - sent] = r;
                continue;
            }
        } else if (st != PGRES_PIPELINE_ABORTED && failure.isEmpty()) {
            failure = pgResultError(c, r);
            noteSqlState(PQresultErrorField(r, PG_DIAG_SQLSTATE));
            if (i < sent && queued[size_t(i)].failed) queued[size_t(i)].failed();
        }
        PQclear(r);
    }
    // Without the sync point not every answer was read: nothing of it counts as done.
    if (!atSync && failure.isEmpty()) failure = pgResultError(c, nullptr);
    PQexitPipelineMode(c);
    if (!failure.isEmpty())
        for (int i = 0; i < nTails; ++i) {
            PQclear(tailResults[i]);
            tailResults[i] = nullptr;
        }
    if (!failure.isEmpty() && inTx_ && txFailure_.isEmpty()) txFailure_ = failure;
    return failure;
}

QString Database::settle() {
    if (deferred_.empty()) return {};
    return pipeline(nullptr, 0, nullptr);
}

QString Database::deferKept(const QString& sql, const QVariantList& params, std::function<QString(int)> checked,
                            std::function<void()> failed) {
    pg_conn* c = engine_ == Engine::PostgreSQL && inTx_ ? pgHandle(db_) : nullptr;
    const auto atOnce = [&] {
        int rows = 0;
        QString err = runKept(sql, params, nullptr, &rows);
        if (!err.isEmpty()) {
            if (failed) failed();
            return err;
        }
        return checked ? checked(rows) : QString();
    };
    if (!c || sql.count(QLatin1Char('?')) > kMaxStatementValues) return atOnce();
    if (!kept_) kept_ = std::make_unique<KeptStatements>();
    auto it = kept_->entries.find(sql);
    if (it == kept_->entries.end()) {
        // A new text is prepared now (its run waits); beyond the kept texts' bound it runs at once.
        if (kept_->entries.size() >= KeptStatements::kMax) return atOnce();
        KeptStatements::Entry fresh;
        if (QString err = kept_->prepare(c, sql, true, &fresh); !err.isEmpty()) {
            if (failed) failed();
            return err;
        }
        it = kept_->entries.insert(sql, std::move(fresh));
    }
    if (params.size() != it->integer.size()) return countMismatch(int(params.size()), int(it->integer.size()));
    deferred_.push_back(Deferred{it->name, it->integer, params, std::move(checked), std::move(failed)});
    return {};
}

namespace {

// A value of a result as Qt's PostgreSQL driver gives it (numbers as double, the low-precision
// policy of every connection here).
QVariant pgCell(const PGresult* r, int row, int col) {
    if (PQgetisnull(r, row, col)) return {};
    const char* v = PQgetvalue(r, row, col);
    const int n = PQgetlength(r, row, col);
    switch (PQftype(r, col)) {
        case 16:  // bool
            return QVariant(*v == 't');
        case 20:  // int8
            return QVariant(QByteArrayView(v, n).toLongLong());
        case 21:  // int2
        case 23:  // int4
            return QVariant(QByteArrayView(v, n).toInt());
        case 700:   // float4
        case 701:   // float8
        case 1700:  // numeric
            return QVariant(QByteArrayView(v, n).toDouble());
        case kPgDateOid:
            return QVariant(QDate::fromString(QString::fromLatin1(v, n), Qt::ISODate));
        case kPgTimestampOid:
            return QVariant(QDateTime::fromString(QString::fromLatin1(v, n).left(19), Qt::ISODate));
        case 17: {  // bytea
            size_t len = 0;
            unsigned char* b = PQunescapeBytea(reinterpret_cast<const unsigned char*>(v), &len);
            QByteArray bytes(reinterpret_cast<const char*>(b), qsizetype(len));
            PQfreemem(b);
            return QVariant(bytes);
        }
        default:
            return QVariant(QString::fromUtf8(v, n));
    }
}

// The rows of a result, in place of what *rows held.
void pgRows(const PGresult* r, QVector<QVariantList>* rows) {
    rows->clear();
    const int n = PQntuples(r), cols = PQnfields(r);
    rows->reserve(n);
    for (int i = 0; i < n; ++i) {
        QVariantList row;
        row.reserve(cols);
        for (int j = 0; j < cols; ++j) row.append(pgCell(r, i, j));
        rows->append(std::move(row));
    }
}

}  // namespace

QString Database::runKept(const QString& sql, const QVariantList& params, QVector<QVariantList>* rows,
                          int* rowsAffected) {
    pg_conn* c = engine_ == Engine::PostgreSQL ? pgHandle(db_) : nullptr;
    if (!c || sql.count(QLatin1Char('?')) > kMaxStatementValues) {
        if (!rows) return exec(sql, params, rowsAffected);
        ResultSet rs;
        const QString err = select(sql, params, &rs);
        *rows = std::move(rs.rows);
        return err;
    }
    if (!kept_) kept_ = std::make_unique<KeptStatements>();
    KeptStatements::Entry unnamed;
    KeptStatements::Entry* e = nullptr;
    if (auto it = kept_->entries.find(sql); it != kept_->entries.end()) {
        e = &it.value();
    } else {
        const bool keep = kept_->entries.size() < KeptStatements::kMax;
        KeptStatements::Entry fresh;
        if (QString err = kept_->prepare(c, sql, keep, &fresh); !err.isEmpty()) {
            // PQprepare's own result carries no SQLSTATE here; a conflict shows at the run.
            return err;
        }
        if (keep) {
            e = &kept_->entries.insert(sql, std::move(fresh)).value();
        } else {
            unnamed = std::move(fresh);
            e = &unnamed;
        }
    }
    if (params.size() != e->integer.size()) return countMismatch(int(params.size()), int(e->integer.size()));
    QVector<QByteArray> texts;
    QString err;
    PGresult* r = nullptr;
    if (!deferred_.empty() && !e->name.isEmpty()) {
        // The queued statements go first, in the same round trip.
        const Tail t = Tail::of(*e, params);
        if (err = pipeline(&t, 1, &r); !err.isEmpty()) return err;
    } else {
        if (err = settle(); !err.isEmpty()) return err;
        r = pgRunTyped(c, e->name.constData(), params.constData(), int(params.size()), e->integer, &texts, &err,
                       this);
    }
    if (!r) return err;
    if (rowsAffected) *rowsAffected = QByteArray(PQcmdTuples(r)).toInt();
    if (rows) pgRows(r, rows);
    PQclear(r);
    return {};
}

QString Database::runKeptAll(std::span<KeptRun> runs) {
    pg_conn* c = engine_ == Engine::PostgreSQL ? pgHandle(db_) : nullptr;
    std::vector<Tail> tails;
    if (c) {
        if (!kept_) kept_ = std::make_unique<KeptStatements>();
        // Every text prepared first: an insert may move the entries the tails point into.
        bool all = true;
        for (KeptRun& run : runs) {
            if (kept_->entries.contains(run.sql)) continue;
            if (kept_->entries.size() >= KeptStatements::kMax || run.sql.count(QLatin1Char('?')) > kMaxStatementValues) {
                all = false;
                break;
            }
            KeptStatements::Entry fresh;
            if (QString err = kept_->prepare(c, run.sql, true, &fresh); !err.isEmpty()) return err;
            kept_->entries.insert(run.sql, std::move(fresh));
        }
        for (KeptRun& run : runs) {
            if (!all) break;
            const auto it = kept_->entries.constFind(run.sql);
            if (run.params.size() != it->integer.size())
                return countMismatch(int(run.params.size()), int(it->integer.size()));
            tails.push_back(Tail::of(*it, run.params));
        }
    }
    if (!c || tails.size() != runs.size()) {
        // One after the other (SQLite, or a statement that is not kept).
        for (KeptRun& run : runs)
            if (QString err = runKept(run.sql, run.params, &run.rows); !err.isEmpty()) return err;
        return {};
    }
    std::vector<PGresult*> results(runs.size(), nullptr);
    if (QString err = pipeline(tails.data(), int(tails.size()), results.data()); !err.isEmpty()) return err;
    for (size_t k = 0; k < runs.size(); ++k) {
        pgRows(results[k], &runs[k].rows);
        PQclear(results[k]);
    }
    return {};
}

Database::Database(Engine e, AliasConfig cfg, QSqlDatabase db)
    : engine_(e), cfg_(std::move(cfg)), db_(std::move(db)), connName_(db_.connectionName()) {}

Database::~Database() {
    keyDraw_.reset();
    kept_.reset();
    if (checkpointer_) WalCheckpointer::detach(sqliteHandle(db_));
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connName_);
}

std::unique_ptr<Database> Database::open(const AliasConfig& cfg, QString* error) {
    const QString name = QStringLiteral("qrn-") + QUuid::createUuid().toString(QUuid::Id128);
    QString password = cfg.password;
    if (cfg.engine == Engine::PostgreSQL && !cfg.passwordFile.isEmpty()) {
        password = readPasswordFile(cfg.passwordFile, error);
        if (password.isEmpty() && !error->isEmpty()) return nullptr;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(
        cfg.engine == Engine::SQLite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"), name);
    if (!db.isValid()) {
        *error = QStringLiteral("the Qt Sql driver for %1 is not installed").arg(engineName(cfg.engine));
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        return nullptr;
    }
    QStringList repaired;
    if (cfg.engine == Engine::SQLite && !cfg.readOnly) {
        if (QString why = sqliteWritable(cfg.file, &repaired); !why.isEmpty()) {
            *error = why;
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            return nullptr;
        }
    }
    if (cfg.engine == Engine::SQLite) {
        db.setDatabaseName(cfg.file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=60000") +
                             (cfg.readOnly ? QStringLiteral(";QSQLITE_OPEN_READONLY") : QString()) +
                             (cfg.options.isEmpty() ? QString() : QStringLiteral(";") + cfg.options));
    } else {
        db.setHostName(cfg.host);
        db.setPort(cfg.port);
        db.setDatabaseName(cfg.database);
        db.setUserName(cfg.user);
        if (!password.isEmpty()) db.setPassword(password);
        if (!cfg.options.isEmpty()) db.setConnectOptions(cfg.options);
    }
    db.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (!db.open()) {
        *error = errorText(db.lastError());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        return nullptr;
    }
    std::unique_ptr<Database> d(new Database(cfg.engine, cfg, db));
    for (const QString& f : repaired)
        d->openNotice_ += QStringLiteral("数据库的日志文件 %1 是在数据库只读时建立的,已改为可写 (0600)").arg(f);
    QString r;
    if (cfg.engine == Engine::SQLite && cfg.readOnly) {
        r = d->exec(QStringLiteral("PRAGMA query_only=ON"));
    } else if (cfg.engine == Engine::SQLite) {
        // Opened read-only all the same (a read-only file system, a file that changed meanwhile):
        // refused here rather than at the first write of a logged-in client.
        if (sqlite3_db_readonly(sqliteHandle(d->db_), "main") == 1)
            r = readOnlyDatabase(cfg.file);
        if (r.isEmpty()) r = d->exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        if (r.isEmpty()) r = d->exec(QStringLiteral("PRAGMA synchronous=FULL"));
        if (r.isEmpty()) r = d->tuneSqlite();
    } else {
        r = d->exec(QStringLiteral("SET client_encoding TO 'UTF8'"));
        if (r.isEmpty() && cfg.readOnly)
            r = d->exec(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"));
        // Today and now follow this machine's time zone, not the database server's.
        const QString zone = sqlLocalTimeZoneSetup(SqlEngine::PostgreSQL);
        if (r.isEmpty() && !zone.isEmpty()) r = d->exec(zone);
    }
    if (!r.isEmpty()) {
        *error = r;
        return nullptr;
    }
    if (cfg.engine == Engine::SQLite) installSqliteGuard(sqliteHandle(d->db_), d->guard_.get());
    if (cfg.engine == Engine::SQLite && !cfg.readOnly) {
        sqlite3* h = sqliteHandle(d->db_);
        d->checkpointer_ = std::make_unique<WalCheckpointer>(QByteArray(sqlite3_db_filename(h, "main")));
        d->checkpointer_->attach(h);
    }
    return d;
}

bool Database::isOpen() const { return db_.isOpen(); }

QSqlDatabase& Database::handle() {
    settle();  // a failure stays in txFailure_
    return db_;
}

QString Database::reopen() {
    if (db_.isOpen()) return {};
    keyDraw_.reset();
    kept_.reset();
    deferred_.clear();
    txFailure_.clear();
    if (!db_.open()) return errorText(db_.lastError());
    inTx_ = false;
    if (engine_ == Engine::SQLite) installSqliteGuard(sqliteHandle(db_), guard_.get());
    if (checkpointer_) checkpointer_->attach(sqliteHandle(db_));
    dropKeysOfTransaction();
    return {};
}

QVariant Database::bindable(const QVariant& v) const {
    if (engine_ != Engine::SQLite || v.isNull()) return v;
    switch (v.metaType().id()) {
        case QMetaType::QDate:
            return v.toDate().toString(Qt::ISODate);
        case QMetaType::QDateTime:
            return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        default:
            return v;
    }
}

QString Database::refused(const QSqlError& e) const {
    // The guard's own reason in place of SQLite's bare "not authorized".
    return guard_->refusal.isEmpty() ? errorText(e) : guard_->refusal;
}

QString Database::exec(const QString& sql, const QVariantList& params, int* rowsAffected) {
    if (QString e = settle(); !e.isEmpty()) return e;
    QSqlQuery q(db_);
    guard_->startStatement();
    if (!prepareAndRun(q, *this, sql, params)) {
        noteError(q.lastError());
        return refused(q.lastError());
    }
    if (rowsAffected) *rowsAffected = q.numRowsAffected();
    return {};
}

QString Database::select(const QString& sql, const QVariantList& params, ResultSet* out) {
    out->columns.clear();
    out->rows.clear();
    if (QString e = settle(); !e.isEmpty()) return e;
    QueryCursor c(db_, engine_);
    guard_->startStatement();
    if (!prepareAndRun(c.query(), *this, sql, params)) {
        noteError(c.query().lastError());
        return refused(c.query().lastError());
    }
    c.start();
    bool more = false;
    QString r = c.fetch(-1, &out->rows, &more);
    out->columns = c.columns();
    return r;
}

std::unique_ptr<Cursor> Database::openCursor(const QString& sql, const QVariantList& params, QString* error) {
    if (*error = settle(); !error->isEmpty()) return nullptr;
    auto c = std::make_unique<QueryCursor>(db_, engine_);
    if (!prepareAndRun(c->query(), *this, sql, params)) {
        *error = errorText(c->query().lastError());
        return nullptr;
    }
    c->start();
    return c;
}

std::unique_ptr<Cursor> Database::openCursorNamed(const QString& sql, const QVariantMap& params,
                                                  QString* error) {
    if (params.isEmpty()) return openCursor(sql, {}, error);
    if (*error = settle(); !error->isEmpty()) return nullptr;
    auto c = std::make_unique<QueryCursor>(db_, engine_);
    QSqlQuery& q = c->query();
    bool ok = q.prepare(sql);
    if (ok) {
        for (auto it = params.begin(); it != params.end(); ++it)
            q.bindValue(QLatin1Char(':') + it.key(), bindable(it.value()));
        ok = q.exec();
    }
    if (!ok) {
        *error = errorText(q.lastError());
        return nullptr;
    }
    c->start();
    return c;
}

PgWrites Database::transactionWrites() {
    settle();  // a failure stays in txFailure_
    return engine_ == Engine::PostgreSQL ? pgWrites(pgHandle(db_)) : PgWrites{};
}

QString Database::checkOneStatement(const QString& sql, bool bound, bool named) {
    if (engine_ != Engine::PostgreSQL) return {};  // the SQLite driver refuses a second statement itself
    if (QString e = settle(); !e.isEmpty()) return e;
    return pgOneStatement(pgHandle(db_), sql, bound, named);
}

std::unique_ptr<Cursor> Database::openQuery(const QString& sql, const QVariantMap& params, QString* error) {
    if (*error = settle(); !error->isEmpty()) return nullptr;
    if (engine_ == Engine::SQLite) {
        auto c = std::make_unique<QueryCursor>(db_, engine_);
        QSqlQuery& q = c->query();
        guard_->startStatement();
        if (!q.prepare(sql)) {
            *error = refused(q.lastError());
            return nullptr;
        }
        const QVariant h = q.result() ? q.result()->handle() : QVariant();
        sqlite3_stmt* st = h.isValid() && qstrcmp(h.typeName(), "sqlite3_stmt*") == 0
                               ? *static_cast<sqlite3_stmt* const*>(h.constData())
                               : nullptr;
        if (!st || !sqlite3_stmt_readonly(st) || sqlite3_column_count(st) == 0) {
            *error = kOnlyQueries;
            return nullptr;
        }
        for (auto it = params.begin(); it != params.end(); ++it)
            q.bindValue(QLatin1Char(':') + it.key(), bindable(it.value()));
        if (!q.exec()) {
            *error = errorText(q.lastError());
            return nullptr;
        }
        c->start();
        return c;
    }
    if (QString e = checkOneStatement(sql, !params.isEmpty(), true); !e.isEmpty()) {
        *error = e;
        return nullptr;
    }
    // The rows are read inside a READ ONLY transaction, which ends before they are handed out.
    const bool own = !inTx_;
    if (own) {
        if (QString e = exec(QStringLiteral("BEGIN TRANSACTION READ ONLY")); !e.isEmpty()) {
            *error = e;
            return nullptr;
        }
    }
    QString err;
    std::unique_ptr<Cursor> c = openCursorNamed(sql, params, &err);
    QVector<QVariantList> rows;
    QVector<Column> cols;
    bool more = false;
    if (c && (err = c->fetch(-1, &rows, &more)).isEmpty()) cols = c->columns();
    c.reset();
    if (own) exec(err.isEmpty() ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
    if (!err.isEmpty()) {
        *error = err;
        return nullptr;
    }
    return std::make_unique<BufferedCursor>(std::move(cols), std::move(rows));
}

QString Database::begin(bool serializable) {
    if (inTx_) return QStringLiteral("a transaction is already open");
    txFailure_.clear();
    QString r = exec(engine_ == Engine::SQLite ? QStringLiteral("BEGIN IMMEDIATE")
                     : serializable            ? QStringLiteral("BEGIN ISOLATION LEVEL SERIALIZABLE")
                                               : QStringLiteral("BEGIN"));
    if (r.isEmpty()) inTx_ = true;
    return r;
}

QString Database::commit() {
    if (!inTx_) return QStringLiteral("no transaction is open");
    // A statement of the transaction that failed unseen leaves it aborted: COMMIT would roll back.
    QString r = settle();
    if (r.isEmpty()) r = txFailure_;
    if (r.isEmpty()) r = exec(QStringLiteral("COMMIT"));
    if (r.isEmpty()) {
        keys_.inTx = false;
    } else {
        exec(QStringLiteral("ROLLBACK")), dropKeysOfTransaction();
    }
    inTx_ = false;
    return r;
}

QString Database::rollback() {
    if (!inTx_) return {};
    deferred_.clear();  // what was queued dies with the transaction
    inTx_ = false;
    dropKeysOfTransaction();
    return exec(QStringLiteral("ROLLBACK"));
}

Database::KeyDraw* Database::keyDraw(QString* error) {
    if (keyDraw_) return keyDraw_.get();
    static const char kRaise[] = "UPDATE DUAL SET GID = GID + ? RETURNING GID";
    auto k = std::make_unique<KeyDraw>(db_);
    k->sqlite = engine_ == Engine::SQLite ? sqliteHandle(db_) : nullptr;
    if (k->sqlite) {
        if (sqlite3_prepare_v3(k->sqlite, kRaise, -1, SQLITE_PREPARE_PERSISTENT, &k->stmt, nullptr) !=
            SQLITE_OK) {
            *error = QString::fromUtf8(sqlite3_errmsg(k->sqlite));
            return nullptr;
        }
    } else if (!k->query.prepare(QString::fromLatin1(kRaise))) {
        *error = errorText(k->query.lastError());
        return nullptr;
    }
    keyDraw_ = std::move(k);
    return keyDraw_.get();
}

qint64 Database::nextval(QString* error) { return raiseCounter(1, error); }

qint64 Database::nextkey(QString* error) {
    if (keys_.next > keys_.last) {
        const qint64 last = raiseCounter(keys_.size, error);
        if (last == 0) return 0;
        keys_.next = last - keys_.size + 1;
        keys_.last = last;
        keys_.inTx = inTx_;
        keys_.size = std::min(keys_.size * 2, kMaxKeyBlock);
    }
    error->clear();
    return keys_.next++;
}

void Database::dropKeysOfTransaction() {
    if (keys_.inTx) keys_.next = keys_.last + 1;
    keys_.inTx = false;
}

qint64 Database::raiseCounter(int n, QString* error) {
    if (*error = settle(); !error->isEmpty()) return 0;
    KeyDraw* k = keyDraw(error);
    if (!k) return 0;
    // Read to the end, so that the statement completes and commits.
    double gid = 0;
    bool ok = true;
    if (k->sqlite) {
        // A draw of its own commits without waiting for the disk (WAL, synchronous=NORMAL): the raise
        // is never torn, and the next durable commit of any connection flushes it with the rows that
        // use the key. Inside a caller's transaction the caller's commit decides. A pragma takes
        // effect when it is compiled, so it is run afresh each time, never kept prepared.
        const bool quick = !inTx_;
        if (quick) sqlite3_exec(k->sqlite, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        sqlite3_bind_int(k->stmt, 1, n);
        int rc;
        while ((rc = sqlite3_step(k->stmt)) == SQLITE_ROW) gid = sqlite3_column_double(k->stmt, 0);
        ok = rc == SQLITE_DONE;
        if (!ok) *error = QString::fromUtf8(sqlite3_errmsg(k->sqlite));
        sqlite3_reset(k->stmt);
        if (quick) sqlite3_exec(k->sqlite, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    } else {
        k->query.bindValue(0, n);
        ok = k->query.exec();
        while (ok && k->query.next()) gid = k->query.value(0).toDouble();
        ok = ok && !k->query.lastError().isValid();
        if (!ok) {
            noteError(k->query.lastError());
            *error = errorText(k->query.lastError());
        }
        k->query.finish();
    }
    if (!ok) return 0;
    error->clear();
    return static_cast<qint64>(gid);
}

std::unique_ptr<Statement> Database::prepare(const QString& sql, QString* error) {
    if (*error = settle(); !error->isEmpty()) return nullptr;
    if (sqlite3* h = engine_ == Engine::SQLite ? sqliteHandle(db_) : nullptr) {
        sqlite3_stmt* st = nullptr;
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v3(h, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &st,
                               nullptr) != SQLITE_OK) {
            *error = QString::fromUtf8(sqlite3_errmsg(h));
            sqlite3_finalize(st);
            return nullptr;
        }
        return std::make_unique<SqliteStatement>(h, st);
    }
    if (pg_conn* c = engine_ == Engine::PostgreSQL ? pgHandle(db_) : nullptr) {
        if (sql.count(QLatin1Char('?')) > kMaxStatementValues) {
            *error = QStringLiteral("more than %1 values in one statement").arg(kMaxStatementValues);
            return nullptr;
        }
        auto st = std::make_unique<PgStatement>(this, c, pgSentText(sql, false).toUtf8());
        if (!st->error().isEmpty()) {
            *error = st->error();
            return nullptr;
        }
        return st;
    }
    auto q = std::make_unique<QtStatement>(*this);
    if (!q->query().prepare(sql)) {
        *error = errorText(q->query().lastError());
        return nullptr;
    }
    return q;
}

std::unique_ptr<RowWriter> Database::writeRows(const QString& table, const QStringList& columns,
                                               QString* error) {
    if (*error = settle(); !error->isEmpty()) return nullptr;
    if (pg_conn* c = engine_ == Engine::PostgreSQL ? pgHandle(db_) : nullptr) {
        auto w = std::make_unique<PgCopyWriter>(c, table, columns);
        if (!w->error().isEmpty()) {
            *error = w->error();
            return nullptr;
        }
        return w;
    }
    const QString sql = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") +
                        columns.join(QLatin1Char(',')) + QStringLiteral(") VALUES (?") +
                        QStringLiteral(",?").repeated(columns.size() - 1) + QLatin1Char(')');
    std::unique_ptr<Statement> st = prepare(sql, error);
    if (!st) return nullptr;
    return std::make_unique<StatementRowWriter>(std::move(st));
}

std::unique_ptr<Reader> Database::read(const QString& sql, const QVariantList& params, QString* error) {
    if (*error = settle(); !error->isEmpty()) return nullptr;
    if (sqlite3* h = engine_ == Engine::SQLite ? sqliteHandle(db_) : nullptr) {
        sqlite3_stmt* st = nullptr;
        const QByteArray text = sql.toUtf8();
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &st, &tail) != SQLITE_OK) {
            *error = QString::fromUtf8(sqlite3_errmsg(h));
            sqlite3_finalize(st);
            return nullptr;
        }
        auto r = std::make_unique<SqliteReader>(h, st);
        if (!st || !QByteArrayView(tail, text.constData() + text.size() - tail).trimmed().isEmpty()) {
            *error = kOnlyQueries;
            return nullptr;
        }
        if (params.size() != sqlite3_bind_parameter_count(st)) {
            *error = countMismatch(int(params.size()), sqlite3_bind_parameter_count(st));
            return nullptr;
        }
        for (int i = 0; i < params.size(); ++i)
            if (bindSqlite(st, i + 1, params[i]) != SQLITE_OK) {
                *error = QString::fromUtf8(sqlite3_errmsg(h));
                return nullptr;
            }
        return r;
    }
    if (pg_conn* c = engine_ == Engine::PostgreSQL ? pgHandle(db_) : nullptr;
        c && sql.count(QLatin1Char('?')) <= kMaxStatementValues) {
        // The unnamed statement, typed like a prepared one's values, then run with them.
        QVector<bool> integer;
        *error = pgPrepareTyped(c, "", pgSentText(sql, false).toUtf8(), &integer);
        if (!error->isEmpty()) return nullptr;
        if (params.size() != integer.size()) {
            *error = countMismatch(int(params.size()), int(integer.size()));
            return nullptr;
        }
        QVector<QByteArray> texts;
        PGresult* r = pgRunTyped(c, "", params.constData(), int(params.size()), integer, &texts, error, this);
        return r ? std::make_unique<PgReader>(r) : nullptr;
    }
    ResultSet rs;
    *error = select(sql, params, &rs);
    if (!error->isEmpty()) return nullptr;
    return std::make_unique<RowsReader>(std::move(rs.rows));
}

QDate Reader::date(int column) const {
    QDate d;
    return isoDatePrefix(utf8(column), &d) ? d : QDate();
}

QString Database::tuneSqlite() {
    // 64 MiB of page cache (the default is 2 MiB): a month's lines and their indexes stay in
    // memory through the several passes of a report.
    return exec(QStringLiteral("PRAGMA cache_size=-65536"));
}

QStringList Database::tables() {
    settle();
    QStringList t = db_.tables(QSql::Tables);
    for (auto& s : t) s = s.toUpper();
    return t;
}

QStringList Database::columns(const QString& table) {
    settle();
    QStringList c;
    const QSqlRecord rec = db_.record(engine_ == Engine::PostgreSQL ? table.toLower() : table);
    for (int i = 0; i < rec.count(); ++i) c.append(rec.fieldName(i).toUpper());
    return c;
}

Transaction::Transaction(Database& db, bool serializable) : db_(db) { error_ = db_.begin(serializable); }

Transaction::~Transaction() {
    if (!done_ && error_.isEmpty()) db_.rollback();
}

QString Transaction::commit() {
    if (!error_.isEmpty()) return error_;
    done_ = true;
    return db_.commit();
}

void Transaction::rollback() {
    if (done_ || !error_.isEmpty()) return;
    done_ = true;
    db_.rollback();
}

}  // namespace qrn::db
