// The SQLite file under a server: a list read in packets holds no snapshot while it stays on
// screen, and a database the server cannot write is refused (or set right) when it is opened.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include "inifile.h"
#include "qrnrdm.h"
#include "serverfixture.h"

using qrn::db::Engine;

namespace {

class Rows : public qrn::db::RowSink {
  public:
    QVector<QVariantList> rows;
    void beginRow(int) override { rows.append(QVariantList()); }
    void value(const QVariant& v) override { rows.last().append(v); }
};

qint64 walSize(const QString& file) { return QFileInfo(file + "-wal").size(); }

}  // namespace

// A desk keeps a list open after its first packet while the other stations write on: the log is
// checkpointed all the same, and the list's later packets are the rows of the moment it opened.
TEST(SqliteFiles, APacketReadLetsTheLogBeCheckpointed) {
    qrn::test::TestDb t(Engine::SQLite);
    ASSERT_TRUE(t.db());
    qrn::db::Database& d = *t.db();
    ASSERT_EQ(d.exec("CREATE TABLE LIST (XH INTEGER PRIMARY KEY, MC TEXT, JE DOUBLE, DAY DATE)"), "");
    ASSERT_EQ(d.exec("CREATE TABLE LOAD (TXT TEXT)"), "");
    ASSERT_EQ(d.exec("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 500) "
                     "INSERT INTO LIST SELECT I, '客户' || I, I / 4.0, CASE I % 3 WHEN 0 THEN NULL ELSE '2024-03-05' END "
                     "FROM N"),
              "");
    qrn::server::Session s(t.dir().path(), t.connectAgain());
    s.setUser("ADMIN", "01");
    qrn::server::Tfrmqrnrdm rdm(s);
    Rows first;
    qrn::server::OpenResult out;
    ASSERT_EQ(rdm.open("PQrnldzl", "SELECT XH, MC, JE, DAY FROM LIST ORDER BY XH", true, {}, 10, first, &out), "");
    ASSERT_TRUE(out.more);
    ASSERT_EQ(first.rows.size(), 10);

    // Other stations write some 20 MB in 200 commits while the list stays open.
    auto writer = t.connectAgain();
    const QString page(100 * 1024, QChar('x'));
    qint64 largest = 0;
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(writer->exec("INSERT INTO LOAD VALUES (?)", {page}), "");
        ASSERT_EQ(writer->exec("DELETE FROM LIST WHERE XH = ?", {500 - i}), "");
        largest = std::max(largest, walSize(t.config().file));
        if (i % 10 == 9) QThread::msleep(30);  // the stations' pace: the log's checkpoints catch up
    }
    EXPECT_LT(largest, 16 * 1024 * 1024) << "the log grew with the writes";
    // No reader holds back a full checkpoint: the log can be emptied while the list is open (once
    // the checkpoints of the server's own thread are through).
    bool emptied = false;
    ASSERT_EQ(writer->exec("PRAGMA busy_timeout = 100"), "");
    for (int i = 0; i < 20 && !emptied; ++i) {
        qrn::db::ResultSet cp;
        ASSERT_EQ(writer->select("PRAGMA wal_checkpoint(TRUNCATE)", {}, &cp), "");
        emptied = cp.rows[0][0].toInt() == 0 && walSize(t.config().file) == 0;
        if (!emptied) QThread::msleep(20);
    }
    EXPECT_TRUE(emptied) << "a reader holds the log";

    Rows rest;
    bool more = true;
    while (more) ASSERT_EQ(rdm.fetch(out.cursor, 37, rest, &more), "");
    ASSERT_EQ(rest.rows.size(), 490);
    // The same values and kinds as a read straight through.
    const QVariantList& r = rest.rows[489];
    EXPECT_EQ(r[0].toInt(), 500);
    EXPECT_EQ(r[1].toString(), "客户500");
    EXPECT_EQ(r[2].toDouble(), 125.0);
    EXPECT_EQ(r[3].toDate(), QDate(2024, 3, 5));
    EXPECT_TRUE(rest.rows[487][3].isNull());  // XH 498
}

// Rows read ahead are held within a memory cap (setting 游标缓存上限, megabytes); a list over it is
// refused whole with a message and a line in the error log, and a smaller one is still served.
TEST(SqliteFiles, RowsReadAheadStayWithinTheCap) {
    qrn::test::TestDb t(Engine::SQLite);
    ASSERT_TRUE(t.db());
    ASSERT_EQ(t.db()->exec("CREATE TABLE BIG (TXT TEXT)"), "");
    ASSERT_EQ(t.db()->exec("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 3000) "
                           "INSERT INTO BIG SELECT printf('%.1000c', 'y') FROM N"),
              "");
    ASSERT_TRUE(qrn::writeinistr(t.dir().path(), "游标缓存上限", "1"));
    qrn::server::Session s(t.dir().path(), t.connectAgain());
    s.setUser("ADMIN", "01");
    qrn::server::Tfrmqrnrdm rdm(s);
    Rows rows;
    qrn::server::OpenResult out;
    const QString refused = rdm.open("PQrnldzl", "SELECT TXT FROM BIG", true, {}, 10, rows, &out);
    EXPECT_TRUE(refused.contains("1 MB")) << refused.toStdString();
    EXPECT_TRUE(QFile(t.dir().file("PCERRORLOG.INI")).size() > 0);
    Rows small;
    qrn::server::OpenResult ok;
    ASSERT_EQ(rdm.open("PQrnldzl", "SELECT TXT FROM BIG LIMIT 500", true, {}, 10, small, &ok), "");
    EXPECT_TRUE(ok.more);
    // Packets read all at once still have no cap: nothing stays open after them.
    Rows all;
    qrn::server::OpenResult whole;
    ASSERT_EQ(rdm.open("PQrnldzl", "SELECT TXT FROM BIG", true, {}, -1, all, &whole), "");
    EXPECT_EQ(all.rows.size(), 3000);
}

class SqliteServer : public ::testing::TestWithParam<Engine> {};

// A database file the server may not write is refused at the login with a clear message and a
// line in the error log, not at the first save; once writable, the next station works.
TEST_P(SqliteServer, AReadOnlyDatabaseIsRefusedAtLogin) {
    QRN_START_SERVER(sys);
    const QString file = sys.apppath() + "wpqrn.db";
    ASSERT_EQ(chmod(QFile::encodeName(file).constData(), 0400), 0);
    QString err;
    auto refused = sys.connect(true, &err);
    EXPECT_FALSE(refused);
    EXPECT_TRUE(err.contains("数据库文件只读")) << err.toStdString();
    EXPECT_TRUE(qrn::IniFile(sys.apppath() + "PCERRORLOG.INI").sections().size() > 0);
    ASSERT_EQ(chmod(QFile::encodeName(file).constData(), 0600), 0);
    auto c = sys.connect(true, &err);
    ASSERT_TRUE(c) << err.toStdString();
    QString r;
    ASSERT_TRUE(c->call("exesql", {"UPDATE DUAL SET GID = GID + 1"}, &r));
    EXPECT_EQ(r, "Y");
}

// The index of the log (-shm) made while the database was read-only stays read-only after the
// database is writable again; the server sets it right and writes.
TEST_P(SqliteServer, ALogIndexLeftReadOnlyIsSetRight) {
    QRN_START_SERVER(sys);
    const QByteArray file = QFile::encodeName(sys.apppath() + "wpqrn.db");
    ASSERT_FALSE(QFile::exists(QFile::decodeName(file + "-shm")));
    // A reader of the moment the file was read-only leaves both behind with the file's mode.
    ASSERT_EQ(chmod(file.constData(), 0400), 0);
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.constData(), &h, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(h, "SELECT COUNT(*) FROM DUAL", nullptr, nullptr, nullptr), SQLITE_OK);
    struct stat st {};
    ASSERT_EQ(stat(file + "-shm", &st), 0);
    ASSERT_EQ(st.st_mode & 0222, 0u) << "the reader made a writable -shm";
    ASSERT_EQ(chmod(file.constData(), 0600), 0);

    auto c = sys.connect();
    ASSERT_TRUE(c);
    QString r;
    ASSERT_TRUE(c->call("exesql", {"UPDATE DUAL SET GID = GID + 1"}, &r));
    EXPECT_EQ(r, "Y");
    sqlite3_close(h);
    bool noted = false;
    const qrn::IniFile log(sys.apppath() + "PCERRORLOG.INI");
    for (const QString& sec : log.sections())
        noted = noted || log.value(sec, "substr").contains("已改为可写");
    EXPECT_TRUE(noted);
}

INSTANTIATE_TEST_SUITE_P(SQLite, SqliteServer, ::testing::Values(Engine::SQLite), qrn::test::engineParamName);
