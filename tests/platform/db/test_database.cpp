// The database layer on both engines: typed results, bound values, transactions, cursors
// and the key counter under concurrent draws.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QSet>
#include <chrono>
#include <thread>

#include "database.h"
#include "testdb.h"
#include "walcheckpoint.h"

using qrn::db::Database;
using qrn::db::Engine;
using qrn::db::ResultSet;

class DatabaseTest : public ::testing::TestWithParam<Engine> {};

namespace {
void makeTables(Database* d) {
    ASSERT_EQ(d->exec("CREATE TABLE DUAL (GID DOUBLE PRECISION)"), "");
    ASSERT_EQ(d->exec("INSERT INTO DUAL (GID) VALUES (0)"), "");
    ASSERT_EQ(
        d->exec("CREATE TABLE T (XH DOUBLE PRECISION NOT NULL, MC VARCHAR(20), DM CHAR(6), JE NUMERIC(12,2), "
                "JYDATE DATE, JYTIME TIMESTAMP, SL INTEGER)"),
        "");
}

const QString kInsertT = "INSERT INTO T (XH, MC, DM, JE, JYDATE, JYTIME, SL) VALUES (?, ?, ?, ?, ?, ?, ?)";

// Rows for T with every column type, a fraction and a round double into the integer column
// (100000 is "1e+05" at its shortest), quotes, an empty text,
// nulls, days and times, and columns whose values change type from row to row.
QVector<QVariantList> mixedRows() {
    const QDateTime when(QDate(2026, 12, 21), QTime(8, 30, 5));
    return {
        {1.0, QStringLiteral("桶'装\"水"), QStringLiteral("01"), 12.345, QDate(2024, 2, 29), when, 2.5},
        {2.0, QString(""), QVariant(), -0.005, QVariant(), QVariant(), 3},
        {3.0, 42, 7.25, 1e7, QDate(2024, 1, 1), QVariant(), -2.5},
        {4.0, QVariant(), QStringLiteral("x"), 3, QVariant(), when, 100000.0},
    };
}

// The rows of T with keys below 100 equal those above, column by column: n of each.
void expectTwins(Database* d, int n) {
    ResultSet a, b;
    ASSERT_EQ(d->select("SELECT * FROM T WHERE XH < 100 ORDER BY XH", {}, &a), "");
    ASSERT_EQ(d->select("SELECT * FROM T WHERE XH > 100 ORDER BY XH", {}, &b), "");
    ASSERT_EQ(a.rows.size(), n);
    ASSERT_EQ(b.rows.size(), n);
    for (int r = 0; r < a.rows.size(); ++r)
        for (int c = 1; c < a.columns.size(); ++c)
            EXPECT_EQ(a.rows[r][c], b.rows[r][c])
                << "row " << r << " column " << a.columns[c].name.toStdString();
}
}  // namespace

TEST_P(DatabaseTest, BoundValuesComeBackTyped) {
    QRN_OPEN_TEST_DB(t);
    Database* d = t.db();
    makeTables(d);
    const QDate day(2026, 2, 28);
    const QDateTime when(QDate(2026, 12, 21), QTime(8, 30, 5));
    ASSERT_EQ(d->exec("INSERT INTO T (XH, MC, DM, JE, JYDATE, JYTIME, SL) VALUES (?, ?, ?, ?, ?, ?, ?)",
                      {1234567.0, QStringLiteral("桶装水"), QStringLiteral("01"), 12.5, day, when, 3}),
              "");
    ResultSet rs;
    ASSERT_EQ(d->select("SELECT XH, MC, DM, JE, JYDATE, JYTIME, SL, SL * 2 AS DOUBLED FROM T WHERE MC = ?",
                        {QStringLiteral("桶装水")}, &rs),
              "");
    ASSERT_EQ(rs.rows.size(), 1);
    EXPECT_EQ(rs.value(0, "mc").toString(), QStringLiteral("桶装水"));
    EXPECT_EQ(rs.value(0, "DM").toString(), QStringLiteral("01")) << "CHAR padding is trimmed";
    EXPECT_DOUBLE_EQ(rs.value(0, "XH").toDouble(), 1234567.0);
    EXPECT_DOUBLE_EQ(rs.value(0, "JE").toDouble(), 12.5);
    EXPECT_EQ(rs.value(0, "JYDATE").toDate(), day);
    EXPECT_EQ(rs.value(0, "JYTIME").toDateTime(), when);
    EXPECT_EQ(rs.columns[rs.indexOf("JYDATE")].type, "date");
    EXPECT_EQ(rs.columns[rs.indexOf("JYTIME")].type, "timestamp");
    EXPECT_EQ(rs.columns[rs.indexOf("SL")].type, "integer");
    EXPECT_EQ(rs.columns[rs.indexOf("MC")].type, "text");
    EXPECT_EQ(rs.value(0, "DOUBLED").toInt(), 6);
    EXPECT_EQ(d->columns("T").first(), "XH");
    EXPECT_TRUE(d->tables().contains("T"));
}

// A prepared statement stores what the same values bound through Qt store (mixedRows).
TEST_P(DatabaseTest, PreparedStatementStoresWhatQtBindingStores) {
    QRN_OPEN_TEST_DB(t);
    Database* d = t.db();
    makeTables(d);
    const QVector<QVariantList> rows = mixedRows();
    QString err;
    const std::unique_ptr<qrn::db::Statement> st = d->prepare(kInsertT, &err);
    ASSERT_TRUE(st) << err.toStdString();
    for (const QVariantList& r : rows) {
        ASSERT_EQ(st->run(r), "");
        QVariantList viaQt = r;
        viaQt[0] = r[0].toDouble() + 100;
        ASSERT_EQ(d->exec(kInsertT, viaQt), "");
    }
    EXPECT_NE(st->run(rows[0].mid(0, 3)), "") << "too few values";
    // A statement larger than PostgreSQL's client library describes is refused, not run: the
    // connection goes on.
    const QString huge =
        "INSERT INTO T (XH) VALUES (?)" + QString(",(?)").repeated(qrn::db::kMaxStatementValues);
    EXPECT_EQ(d->prepare(huge, &err) == nullptr, GetParam() == Engine::PostgreSQL);
    expectTwins(d, int(rows.size()));
}

// Rows written in one stream (COPY on PostgreSQL) store what the same values run through a
// prepared statement store (a null QString as an empty text, as there), with the text escapes
// of the stream (tab, line ends, backslash, "\N") kept as text;
// a refused value fails the stream and leaves the connection usable; a stream given up keeps
// none of its rows.
TEST_P(DatabaseTest, RowWriterStoresWhatQtBindingStores) {
    QRN_OPEN_TEST_DB(t);
    Database* d = t.db();
    makeTables(d);
    const QStringList columns = {"XH", "MC", "DM", "JE", "JYDATE", "JYTIME", "SL"};
    QVector<QVariantList> rows = mixedRows();
    rows.append({5.0, QStringLiteral("a\tb\nc\\N\\\rd"), QStringLiteral("\\N"), qint64(1) << 30, QVariant(),
                 QVariant(), 0.5});
    rows.append({6.0, QVariant(), QString(), 3, QVariant(), QVariant(), QVariant()});
    QString err;
    {
        const std::unique_ptr<qrn::db::RowWriter> w = d->writeRows("T", columns, &err);
        ASSERT_TRUE(w) << err.toStdString();
        for (const QVariantList& r : rows) {
            QVector<qrn::db::Cell> cells;
            for (const QVariant& v : r) cells.append(qrn::db::Cell(v));
            ASSERT_EQ(w->add({cells.constData(), size_t(cells.size())}), "");
        }
        EXPECT_EQ(w->finish(), "");
    }
    const std::unique_ptr<qrn::db::Statement> st = d->prepare(kInsertT, &err);
    ASSERT_TRUE(st) << err.toStdString();
    for (QVariantList r : rows) {
        r[0] = r[0].toDouble() + 100;
        ASSERT_EQ(st->run(r), "");
    }
    expectTwins(d, int(rows.size()));
    ResultSet rs;
    ASSERT_EQ(d->select("SELECT MC FROM T WHERE XH = 5", {}, &rs), "");
    EXPECT_EQ(rs.rows[0][0].toString(), QStringLiteral("a\tb\nc\\N\\\rd"));

    // A row without its key (XH NOT NULL) is refused, at the latest by finish.
    {
        const std::unique_ptr<qrn::db::RowWriter> w = d->writeRows("T", {"XH", "SL"}, &err);
        ASSERT_TRUE(w) << err.toStdString();
        const qrn::db::Cell good[] = {10.0, 1}, bad[] = {qrn::db::Cell(), 1};
        EXPECT_EQ(w->add(good), "");
        QString r = w->add(bad);
        if (r.isEmpty()) r = w->finish();
        EXPECT_NE(r, "");
        EXPECT_NE(w->add(std::span<const qrn::db::Cell>(good, 1)), "")
            << "too few values, or after the error";
    }
    {
        const std::unique_ptr<qrn::db::RowWriter> w = d->writeRows("T", {"XH"}, &err);
        ASSERT_TRUE(w) << err.toStdString();
        const qrn::db::Cell key[] = {12.0};
        EXPECT_EQ(w->add(key), "");
    }  // given up without finish
    EXPECT_EQ(d->writeRows("NOSUCHTABLE", {"XH"}, &err), nullptr);
    EXPECT_NE(err, "");
    ASSERT_EQ(d->select("SELECT COUNT(*) FROM T WHERE XH >= 10 AND XH < 100", {}, &rs), "");
    // SQLite writes row by row outside a transaction: the good row stays, the given-up one too.
    EXPECT_EQ(rs.rows[0][0].toInt(), GetParam() == Engine::SQLite ? 2 : 0);
}

TEST_P(DatabaseTest, ErrorsAreTextAndTransactionsRollBack) {
    QRN_OPEN_TEST_DB(t);
    Database* d = t.db();
    makeTables(d);
    EXPECT_NE(d->exec("INSERT INTO NOSUCHTABLE VALUES (1)"), "");
    {
        qrn::db::Transaction tx(*d);
        ASSERT_TRUE(tx.ok());
        ASSERT_EQ(d->exec("INSERT INTO T (XH) VALUES (?)", {1}), "");
    }  // not committed: rolled back
    ResultSet rs;
    ASSERT_EQ(d->select("SELECT COUNT(*) FROM T", {}, &rs), "");
    EXPECT_EQ(rs.rows[0][0].toInt(), 0);
    qrn::db::Transaction tx(*d);
    ASSERT_EQ(d->exec("INSERT INTO T (XH) VALUES (?)", {2}), "");
    EXPECT_EQ(tx.commit(), "");
    ASSERT_EQ(d->select("SELECT COUNT(*) FROM T", {}, &rs), "");
    EXPECT_EQ(rs.rows[0][0].toInt(), 1);
}

// PostgreSQL: statements queued for the next round trip run in their order before it, and one
// that fails or whose changed rows are refused fails its transaction: the next call or the
// commit says so, the statements after it do not run and nothing of the transaction stays, also
// when only a call that cannot answer (the Qt handle) sent it.
TEST(QueuedStatements, RunInOrderAndAFailureFailsTheTransaction) {
    qrn::test::TestDb t(Engine::PostgreSQL);
    QRN_SKIP_NO_DB(t);
    Database* d = t.db();
    makeTables(d);
    ASSERT_EQ(d->exec("CREATE UNIQUE INDEX T_XH ON T (XH)"), "");
    ASSERT_EQ(d->exec("INSERT INTO T (XH, SL) VALUES (1, 0)"), "");
    const auto count = [&](const QString& where) {
        ResultSet rs;
        EXPECT_EQ(d->select("SELECT COUNT(*) FROM T WHERE " + where, {}, &rs), "");
        return rs.rows.isEmpty() ? -1 : rs.rows[0][0].toInt();
    };
    const QString update = "UPDATE T SET SL = SL + 1 WHERE XH = ?", insert = "INSERT INTO T (XH) VALUES (?)";

    ASSERT_EQ(d->begin(), "");
    int changed = -1;
    ASSERT_EQ(d->deferKept(update, {1}, [&](int rows) { changed = rows; return QString(); }), "");
    ASSERT_EQ(d->deferKept(insert, {2}), "");
    EXPECT_EQ(changed, -1) << "nothing is sent before the next call";
    EXPECT_EQ(count("XH = 2 OR (XH = 1 AND SL = 1)"), 2) << "the next read sees both writes";
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(d->commit(), "");
    EXPECT_EQ(count("XH = 2"), 1);

    struct Case {
        const char* what;
        bool duplicate;      // the failing statement: a duplicate key, else a refused count of rows
        bool handleOnly;     // only the Qt handle sends it, and the commit must still refuse
    };
    for (const Case& c : {Case{"duplicate key, next read", true, false}, Case{"refused rows, commit", false, false},
                          Case{"duplicate key, sent by the handle", true, true}}) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(d->begin(), "");
        bool failed = false;
        ASSERT_EQ(d->deferKept(update, {1}), "");
        if (c.duplicate)
            ASSERT_EQ(d->deferKept(insert, {2}, {}, [&] { failed = true; }), "");
        else
            ASSERT_EQ(d->deferKept(update, {99}, [](int rows) { return rows == 0 ? QStringLiteral("gone") : QString(); }),
                      "");
        ASSERT_EQ(d->deferKept(insert, {3}), "");
        if (c.handleOnly) {
            d->handle();
        } else if (c.duplicate) {
            ResultSet rs;
            EXPECT_NE(d->select("SELECT 1", {}, &rs), "");
        }
        EXPECT_EQ(failed, c.duplicate);
        const QString r = d->commit();
        if (c.duplicate)
            EXPECT_NE(r, "");
        else
            EXPECT_EQ(r, "gone");
        EXPECT_FALSE(d->inTransaction());
        EXPECT_EQ(count("XH = 1 AND SL = 1"), 1) << "the transaction's update is undone";
        EXPECT_EQ(count("XH = 3"), 0) << "a statement after the failure never ran";
    }
}

TEST_P(DatabaseTest, CursorReadsInPackets) {
    QRN_OPEN_TEST_DB(t);
    Database* d = t.db();
    makeTables(d);
    qrn::db::Transaction tx(*d);
    for (int i = 1; i <= 25; ++i) ASSERT_EQ(d->exec("INSERT INTO T (XH, SL) VALUES (?, ?)", {i, i}), "");
    ASSERT_EQ(tx.commit(), "");
    QString err;
    auto c = d->openCursor("SELECT XH, SL FROM T ORDER BY XH", {}, &err);
    ASSERT_TRUE(c) << err.toStdString();
    QVector<QVariantList> rows;
    bool more = false;
    ASSERT_EQ(c->fetch(10, &rows, &more), "");
    EXPECT_EQ(rows.size(), 10);
    EXPECT_TRUE(more);
    ASSERT_EQ(c->fetch(100, &rows, &more), "");
    EXPECT_EQ(rows.size(), 25);
    EXPECT_FALSE(more);
    EXPECT_EQ(rows.last()[1].toInt(), 25);
}

// Every key drawn by threads connections, draws each: draw(connection, k) gives the k-th.
template <class Fixture, class Draw>
QList<qint64> drawConcurrently(Fixture& t, int threads, int draws, Draw draw) {
    std::vector<std::vector<qint64>> got(threads);
    std::vector<std::thread> running;
    for (int i = 0; i < threads; ++i)
        running.emplace_back([&, i] {
            auto d = t.connectAgain();
            ASSERT_TRUE(d);
            QString err;
            for (int k = 0; k < draws; ++k) {
                got[i].push_back(draw(*d, k, &err));
                ASSERT_TRUE(err.isEmpty()) << err.toStdString();
            }
        });
    for (auto& th : running) th.join();
    QList<qint64> all;
    for (const auto& g : got) all += QList<qint64>(g.begin(), g.end());
    return all;
}

TEST_P(DatabaseTest, KeyCounterNeverRepeatsAcrossConnections) {
    QRN_OPEN_TEST_DB(t);
    makeTables(t.db());
    constexpr int kThreads = 6, kDraws = 60;
    const QList<qint64> drawn =
        drawConcurrently(t, kThreads, kDraws, [](Database& d, int, QString* err) { return d.nextval(err); });
    const QSet<qint64> all(drawn.begin(), drawn.end());
    EXPECT_EQ(all.size(), kThreads * kDraws);
    EXPECT_EQ(*std::max_element(all.begin(), all.end()), kThreads * kDraws) << "values stay previous GID + 1";
}

// Keys from blocks, drawn by several connections mixed with single draws: none repeats, every
// single draw is the previous GID + 1, and a block reserved in a rolled-back transaction is
// not handed out once another connection has drawn the same values.
TEST_P(DatabaseTest, KeyBlocksNeverRepeat) {
    QRN_OPEN_TEST_DB(t);
    makeTables(t.db());
    constexpr int kThreads = 4, kDraws = 300;
    const QList<qint64> drawn = drawConcurrently(t, kThreads, kDraws, [](Database& d, int k, QString* err) {
        return k % 10 == 0 ? d.nextval(err) : d.nextkey(err);
    });
    const QSet<qint64> all(drawn.begin(), drawn.end());
    EXPECT_EQ(all.size(), kThreads * kDraws);
    EXPECT_FALSE(all.contains(0));

    Database* a = t.db();
    auto b = t.connectAgain();
    QString err;
    ResultSet rs;
    ASSERT_EQ(a->select("SELECT GID FROM DUAL", {}, &rs), "");
    const qint64 gid = rs.rows[0][0].toLongLong();
    EXPECT_EQ(b->nextval(&err), gid + 1) << "a single draw stays previous GID + 1";
    ASSERT_EQ(a->begin(), "");
    const qint64 inTx = a->nextkey(&err);
    EXPECT_EQ(inTx, gid + 2);
    ASSERT_EQ(a->rollback(), "");
    EXPECT_EQ(b->nextval(&err), gid + 2) << "the rolled-back raise is undone";
    EXPECT_GT(a->nextkey(&err), gid + 2) << "and its block is forgotten";
}

TEST_P(DatabaseTest, EmptyDualGivesZeroWithoutError) {
    QRN_OPEN_TEST_DB(t);
    ASSERT_EQ(t.db()->exec("CREATE TABLE DUAL (GID DOUBLE PRECISION)"), "");
    QString err = "x";
    EXPECT_EQ(t.db()->nextval(&err), 0);
    EXPECT_TRUE(err.isEmpty());
    err = "x";
    EXPECT_EQ(t.db()->nextkey(&err), 0);
    EXPECT_TRUE(err.isEmpty());
}

// A reader hands out what select() reads, value by value: nulls, numbers of every column type,
// text (CHAR padding aside) and days, with its values bound; errors come back as text.
TEST_P(DatabaseTest, ReaderGivesWhatSelectReads) {
    QRN_OPEN_TEST_DB(t);
    Database* d = t.db();
    makeTables(d);
    const char* insert = "INSERT INTO T (XH, MC, DM, JE, JYDATE, JYTIME, SL) VALUES (?, ?, ?, ?, ?, ?, ?)";
    const QVariantList rows[] = {
        {1.5, QStringLiteral("桶装水"), QStringLiteral("01"), 12.25, QDate(2026, 2, 28),
         QDateTime(QDate(2026, 12, 21), QTime(8, 30, 5)), 3},
        {-2.0, QString(""), QStringLiteral(" a"), QVariant(), QVariant(), QVariant(), QVariant()},
        {3e15, QStringLiteral(" x\t'\""), QVariant(), -0.5, QDate(2024, 1, 1), QVariant(), -7},
        {4.0, QVariant(), QStringLiteral("zz"), 0, QDate(1999, 12, 31), QVariant(), 0},
    };
    for (const QVariantList& r : rows) ASSERT_EQ(d->exec(insert, r), "");
    const QString sql = "SELECT XH, MC, JE, JYDATE, JYTIME, SL, SL * 2 FROM T WHERE XH > ? ORDER BY XH";
    ResultSet rs;
    ASSERT_EQ(d->select(sql, {-5}, &rs), "");
    ASSERT_EQ(rs.rows.size(), 4);
    QString err;
    const std::unique_ptr<qrn::db::Reader> r = d->read(sql, {-5}, &err);
    ASSERT_TRUE(r) << err.toStdString();
    for (const QVariantList& want : rs.rows) {
        ASSERT_TRUE(r->next()) << r->error().toStdString();
        for (int c = 0; c < want.size(); ++c) {
            SCOPED_TRACE(testing::Message() << "XH " << want[0].toDouble() << " column " << c);
            EXPECT_EQ(r->isNull(c), want[c].isNull());
            if (want[c].isNull()) {
                EXPECT_EQ(r->number(c), 0);
                EXPECT_TRUE(r->utf8(c).isEmpty());
            } else if (c == 1) {
                EXPECT_EQ(QString::fromUtf8(r->utf8(c)), want[c].toString());
            } else if (c == 3 || c == 4) {
                EXPECT_EQ(r->date(c), want[c].metaType().id() == QMetaType::QDate
                                          ? want[c].toDate()
                                          : want[c].toDateTime().date());
            } else {
                EXPECT_EQ(r->number(c), want[c].toDouble());
            }
        }
    }
    EXPECT_FALSE(r->next());
    EXPECT_FALSE(r->next()) << "stays at the end";
    EXPECT_EQ(r->error(), "");

    const std::unique_ptr<qrn::db::Reader> none = d->read("SELECT XH FROM T WHERE MC = ?", {"nobody"}, &err);
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->next());
    EXPECT_EQ(none->error(), "");
    for (const auto& [bad, values] : {std::pair<const char*, QVariantList>{"SELECT NOSUCH FROM T", {}},
                                      {"SELECT XH FROM T WHERE XH = ?", {}},
                                      {"SELECT XH FROM T WHERE XH = ?", {1, 2}}}) {
        err.clear();
        EXPECT_FALSE(d->read(bad, values, &err)) << bad;
        EXPECT_NE(err, "") << bad;
    }
}

// A SQLite connection's log is copied back by a thread of its own: a commit past the threshold
// leaves the copy to it, the log starts over after the copy instead of growing, and nothing
// written is lost.
TEST(SqliteLog, CheckpointsRunBesideTheCommits) {
    qrn::test::TestDb t(Engine::SQLite);
    Database* d = t.db();
    ASSERT_TRUE(d);
    const qrn::db::WalCheckpointer* c = d->walCheckpointer();
    ASSERT_TRUE(c);
    ASSERT_EQ(d->exec("CREATE TABLE B (N INTEGER, V BLOB)"), "");
    // About one page a row: 1,500 rows are 1.5 times the threshold in one commit.
    auto commit = [&](const QString& sql) {
        ASSERT_EQ(d->begin(), "");
        ASSERT_EQ(d->exec(sql), "");
        ASSERT_EQ(d->commit(), "");
    };
    auto waitFor = [&](int n) {
        for (int i = 0; i < 3000 && c->completed() < n; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return c->completed() >= n;
    };
    const QString log = t.config().file + "-wal";
    commit("WITH RECURSIVE S(N) AS (SELECT 1 UNION ALL SELECT N + 1 FROM S WHERE N < 1500) "
           "INSERT INTO B SELECT N, randomblob(3000) FROM S");
    ASSERT_TRUE(waitFor(1)) << "no checkpoint after a commit of some 1,500 pages";
    const qint64 first = QFileInfo(log).size();
    // The same pages once more: a log that started over keeps its size.
    commit("UPDATE B SET V = randomblob(3000)");
    ASSERT_TRUE(waitFor(2));
    EXPECT_LT(QFileInfo(log).size(), first * 3 / 2) << "the log grew on instead of starting over";

    const std::unique_ptr<Database> other = t.connectAgain();
    ASSERT_TRUE(other);
    ResultSet rs;
    ASSERT_EQ(other->select("SELECT COUNT(*), COUNT(DISTINCT N) FROM B", {}, &rs), "");
    EXPECT_EQ(rs.rows[0][0].toInt(), 1500);
    EXPECT_EQ(rs.rows[0][1].toInt(), 1500);
}

INSTANTIATE_TEST_SUITE_P(Engines, DatabaseTest, ::testing::ValuesIn(qrn::test::engines()),
                         qrn::test::engineParamName);
