// The spine end to end: scktsrvr on a free port starting one qrnsmain per connection, the login
// gate, providers, remote methods and the key counter, on both engines.
#include <gtest/gtest.h>

#include <QCborMap>
#include <QDir>
#include <QProcess>
#include <QSet>
#include <QTcpSocket>
#include <thread>

#include "frame.h"
#include "inifile.h"
#include "serverfixture.h"

using qrn::db::Engine;
using qrn::wire::ApplyRequest;
using qrn::wire::Change;
using qrn::wire::ChangeKind;
using qrn::test::ServerFixture;
using qrn::wire::Client;
using qrn::wire::OpenRequest;
using qrn::wire::OpenResult;

// Runs every test once per engine given by the test parameter, with a server started afresh inside
// each test. A test talks to the server through a wire Client and looks at the effect through
// sys.database(), a direct handle that does not pass the login gate, so both the answer and the
// stored rows can be checked. The helpers record failures with EXPECT, so a test goes on after one
// of them fails and then works with an empty or default result.
class Spine : public ::testing::TestWithParam<Engine> {};

namespace {
// packet is the number of rows wanted in the first packet. While more is set in the result, the
// caller reads on with its cursor. A failed open returns whatever out holds, so check more or the
// rows before using the cursor.
OpenResult openSql(Client& c, const QString& provider, const QString& sql, int packet = -1) {
    OpenRequest r;
    r.provider = provider;
    r.sql = sql;
    r.hasSql = true;
    r.packet = packet;
    OpenResult out;
    EXPECT_TRUE(c.open(r, &out)) << c.error().toStdString();
    return out;
}

// Expects only that the server answered the call. A method that ran and failed still passes here
// and tells so in the returned string, as the bad exesql statement below does, so callers must
// compare the result.
QString call(Client& c, const QString& method, const QStringList& args) {
    QString result;
    EXPECT_TRUE(c.call(method, args, &result)) << c.error().toStdString();
    return result;
}

// xh picks the row for an update or delete. Updates carry just the columns to set, a delete needs
// no values, and an insert repeats XH among its values.
Change change(ChangeKind k, double xh, QVariantMap values = {}) {
    Change ch;
    ch.kind = k;
    ch.xh = xh;
    ch.values = std::move(values);
    return ch;
}

// A query without rows gives -1, which no COUNT(*) can return, so a failed select is not taken for
// a count of zero.
int count(qrn::db::Database& d, const QString& sql) {
    qrn::db::ResultSet rs;
    EXPECT_EQ(d.select(sql, {}, &rs), "");
    return rs.rows.isEmpty() ? -1 : rs.rows[0][0].toInt();
}
}  // namespace

TEST_P(Spine, LoginGateAndPasswords) {
    QRN_START_SERVER(sys);
    auto c = sys.connect(false);
    ASSERT_TRUE(c);
    qrn::wire::HelloResult hello;
    ASSERT_TRUE(c->hello("test", &hello));
    EXPECT_EQ(hello.server, "qrnsmain");
    EXPECT_EQ(hello.classId, "{28802588-8ACB-11D7-8C8D-0080C77BA5A4}");
    EXPECT_EQ(hello.dialect, "MDB");
    EXPECT_EQ(hello.engine, GetParam() == Engine::SQLite ? "SQLite" : "PostgreSQL");

    // Nothing but the login is served before a login.
    OpenRequest r;
    // The request is complete and names a real provider, so the missing login is what gets it
    // refused.
    r.provider = "PQrnyhzl";
    r.sql = "SELECT * FROM QRNYHZL";
    r.hasSql = true;
    OpenResult out;
    EXPECT_FALSE(c->open(r, &out));
    // Refused means the server answered no. The connection itself lives on and carries the
    // attempts below.
    EXPECT_EQ(c->failure(), Client::Failure::Refused);
    QString res;
    EXPECT_FALSE(c->call("exesql", {"DELETE FROM QRNYHZL"}, &res));
    qint64 v = 0;
    EXPECT_FALSE(c->nextval("genxh", &v));

    // A wrong password and an unknown code look alike: no row.
    ASSERT_TRUE(ServerFixture::tryLogin(*c, "ADMIN", "wrong", &out));
    EXPECT_TRUE(out.rows.isEmpty());
    ASSERT_TRUE(ServerFixture::tryLogin(*c, "NOBODY", "wrong", &out)) << c->error().toStdString();
    EXPECT_TRUE(out.rows.isEmpty());
    // The failed logins above were answered without an error, so this makes sure that an answer
    // with no row does not open the gate.
    EXPECT_FALSE(c->nextval("genxh", &v));

    // An older plain value logs nobody in, until the schema upgrade's password routine hashes it.
    auto d = sys.database();
    ASSERT_TRUE(d);
    ASSERT_EQ(
        d->exec("INSERT INTO YGZL (XH, DM, SM, MM, DH, LB) VALUES (900, 'CLERK', 'c', 'plain-pw', '01', 0)"),
        "");
    ASSERT_TRUE(ServerFixture::tryLogin(*c, "CLERK", "plain-pw", &out));
    EXPECT_TRUE(out.rows.isEmpty());
    // The upgrade goes over a second, logged-in connection, because c has still not passed the
    // gate.
    auto admin = sys.connect();
    ASSERT_TRUE(admin);
    QString result;
    qrn::wire::PasswordRequest up;
    up.action = "upgrade";
    ASSERT_TRUE(admin->password(up, &result)) << admin->error().toStdString();
    EXPECT_EQ(result, "Y");
    qrn::db::ResultSet rs;
    ASSERT_EQ(d->select("SELECT MM FROM YGZL WHERE DM = ?", {"CLERK"}, &rs), "");
    EXPECT_TRUE(rs.rows[0][0].toString().startsWith("$argon2id$"));
    auto c2 = sys.connect(false);
    // The blanks around the password are deliberate: two before and one after it must not keep the
    // login from matching.
    ASSERT_TRUE(ServerFixture::tryLogin(*c2, "CLERK", "  plain-pw ", &out));
    ASSERT_EQ(out.rows.size(), 1) << "the hash verifies the same password";
    // Finds the column by name in any letter case, so the check does not hang on column order. The
    // -1 for a missing column is stopped by the ASSERT below before it can be used as an index.
    const int mm = [&] {
        for (int i = 0; i < out.columns.size(); ++i)
            if (out.columns[i].name.compare("MM", Qt::CaseInsensitive) == 0) return i;
        return -1;
    }();
    ASSERT_GE(mm, 0);
    EXPECT_EQ(out.rows[0][mm].toString(), "") << "the stored form never leaves the server";
    EXPECT_TRUE(c2->nextval("genxh", &v));
    EXPECT_GT(v, 0);
}

TEST_P(Spine, ProvidersOpenInPacketsAndApplyByXh) {
    QRN_START_SERVER(sys);
    auto c = sys.connect();
    ASSERT_TRUE(c);
    auto d = sys.database();
    // Makes XH 9001 to 9007 with DJHM D1 to D7. Only 9007 gets RZBZ 3, which makes it the posted
    // row whose delete is refused further down.
    for (int i = 1; i <= 7; ++i)
        ASSERT_EQ(d->exec("INSERT INTO QRNLDZL (XH, DJHM, DH, HH, RZBZ, SL) VALUES (?, ?, '01', 1, ?, 1)",
                          {9000 + i, QString("D%1").arg(i), i == 7 ? 3 : 0}),
                  "");
    // Any case of table and column names; packets continue through fetch.
    OpenResult first =
        openSql(*c, "PQrnldzl", "select xh, djhm, rzbz from qrnldzl where dh = '01' order by xh", 3);
    // Seven rows in packets of three arrive as 3, 3 and 1, and more turns false with the last one.
    EXPECT_EQ(first.rows.size(), 3);
    ASSERT_TRUE(first.more);
    qrn::wire::FetchResult next;
    ASSERT_TRUE(c->fetch(first.cursor, 3, &next));
    EXPECT_EQ(next.rows.size(), 3);
    ASSERT_TRUE(c->fetch(first.cursor, 3, &next));
    EXPECT_EQ(next.rows.size(), 1);
    EXPECT_FALSE(next.more);

    // Two inserts and a change in one delta; a posted row's delete fails and the row stays.
    ApplyRequest a;
    a.provider = "PQrnldzl";
    a.sql = "SELECT * FROM QRNLDZL WHERE DH = '01'";
    // -1 sets no limit on failures: the refused delete is reported and the other four changes
    // stay.
    a.maxerrors = -1;
    a.changes = {change(ChangeKind::Insert, 9101, {{"XH", 9101}, {"DJHM", "N1"}, {"DH", "01"}, {"RZBZ", 0}}),
                 change(ChangeKind::Insert, 9102, {{"XH", 9102}, {"DJHM", "N2"}, {"DH", "01"}, {"RZBZ", 0}}),
                 change(ChangeKind::Update, 9001, {{"DJHM", "CHANGED"}}), change(ChangeKind::Delete, 9002),
                 change(ChangeKind::Delete, 9007)};
    qrn::wire::ApplyResult ar;
    ASSERT_TRUE(c->apply(a, &ar)) << c->error().toStdString();
    EXPECT_EQ(ar.applied, 4);
    ASSERT_EQ(ar.errors.size(), 1);
    // The index is the zero-based place in a.changes, so 4 is the fifth change, the delete of
    // 9007.
    EXPECT_EQ(ar.errors[0].index, 4);
    EXPECT_EQ(ar.errors[0].message, "该记录已入帐,不能删除!");
    EXPECT_EQ(count(*d, "SELECT COUNT(*) FROM QRNLDZL WHERE XH IN (9101, 9102, 9007)"), 3);
    EXPECT_EQ(count(*d, "SELECT COUNT(*) FROM QRNLDZL WHERE XH = 9002"), 0);
    EXPECT_EQ(count(*d, "SELECT COUNT(*) FROM QRNLDZL WHERE DJHM = 'CHANGED' AND XH = 9001"), 1);

    // More failures than allowed: nothing of the save stays.
    a.maxerrors = 0;
    // The insert is valid on its own. That row 9201 is missing afterwards shows it was undone
    // because of the failing update behind it.
    a.changes = {change(ChangeKind::Insert, 9201, {{"XH", 9201}, {"DH", "01"}}),
                 change(ChangeKind::Update, 9003, {{"NOSUCHCOLUMN", 1}})};
    ASSERT_TRUE(c->apply(a, &ar));
    EXPECT_EQ(ar.applied, 0);
    ASSERT_EQ(ar.errors.size(), 1);
    EXPECT_EQ(ar.errors[0].index, 1);
    EXPECT_EQ(count(*d, "SELECT COUNT(*) FROM QRNLDZL WHERE XH = 9201"), 0);

    // A column name is never pasted unchecked, and a row that no longer exists fails.
    a.maxerrors = -1;
    // Pasted into a SET clause, this name would read DJHM = 'x', RZBZ = 3 and give row 9003 the
    // value 3. The count of 1 below is row 9007 alone.
    a.changes = {change(ChangeKind::Update, 9003, {{"DJHM = 'x', RZBZ", 3}}),
                 change(ChangeKind::Update, 123456, {{"DJHM", "y"}})};
    ASSERT_TRUE(c->apply(a, &ar));
    EXPECT_EQ(ar.errors.size(), 2);
    EXPECT_EQ(count(*d, "SELECT COUNT(*) FROM QRNLDZL WHERE RZBZ = 3"), 1);
    // QFileInfo gives size 0 for a missing file too, so this asks for a log that exists and has
    // content.
    EXPECT_FALSE(QFileInfo(sys.apppath() + "PCERRORLOG.INI").size() == 0);

    // Widths count GBK bytes: DJHM holds 20, so ten Chinese characters fit and eleven do not.
    a.changes = {change(ChangeKind::Update, 9003, {{"DJHM", QString(10, QChar(0x6C34))}}),
                 change(ChangeKind::Update, 9004, {{"DJHM", QString(11, QChar(0x6C34))}})};
    ASSERT_TRUE(c->apply(a, &ar));
    EXPECT_EQ(ar.applied, 1);
    ASSERT_EQ(ar.errors.size(), 1);
    EXPECT_EQ(ar.errors[0].index, 1);
}

// The server writes rows straight from the database into the response and the client reads them
// straight into values: they arrive as the database layer reads them in process, packet by packet.
TEST_P(Spine, RowsArriveAsTheDatabaseReadsThem) {
    QRN_START_SERVER(sys);
    auto c = sys.connect();
    ASSERT_TRUE(c);
    auto d = sys.database();
    ASSERT_EQ(
        d->exec("CREATE TABLE WIRET (K INTEGER, C CHAR(6), V VARCHAR(20), D DATE, T TIMESTAMP, I INTEGER, "
                "F DOUBLE PRECISION, N NUMERIC(9,2))"),
        "");
    sys.shareTable("WIRET");
    const QVariant null;
    // The rows cover a null in every nullable kind, empty strings as distinct from null, blanks at
    // either end, quotes, a leap day, midnight, negative numbers and the largest value
    // NUMERIC(9,2) holds.
    const QVariantList rows[] = {
        {1, "ab", "桶装纯净水", QDate(2026, 12, 1), QDateTime(QDate(2026, 12, 1), QTime(8, 30, 5)), 5, 1.5,
         2.25},
        {2, null, null, null, null, null, null, null},
        {3, "", "", QDate(1999, 1, 31), QDateTime(QDate(2000, 2, 29), QTime(0, 0)), -7, -0.5, 0},
        {4, "张三", "x  ", QDate(2026, 1, 1), null, 123456789, 1e300, -12.5},
        {5, " a", "'; --", null, QDateTime(QDate(2026, 6, 30), QTime(23, 59, 59)), 0, 0.1, 9999999.99},
    };
    for (const QVariantList& r : rows)
        ASSERT_EQ(d->exec("INSERT INTO WIRET VALUES (?, ?, ?, ?, ?, ?, ?, ?)", r), "");
    // E is an expression, and in SQLite an expression has no declared type, so its column type
    // cannot come from the table definition.
    const QString sql = "SELECT K, C, V, D, T, I, F, N, I + 1 AS E FROM WIRET ORDER BY K";

    QString err;
    auto cursor = d->openCursor(sql, {}, &err);
    ASSERT_TRUE(cursor) << err.toStdString();
    QVector<QVariantList> expected;
    bool more = false;
    // Reads everything in one go as the reference. The cursor must stay alive, since its columns
    // are compared below.
    ASSERT_EQ(cursor->fetch(-1, &expected, &more), "");

    // Packets of two split the five rows into 2, 2 and 1, so the first answer and the later
    // fetches are both compared.
    OpenResult got = openSql(*c, "PQrnldzl", sql, 2);
    while (got.more) {
        qrn::wire::FetchResult next;
        ASSERT_TRUE(c->fetch(got.cursor, 2, &next)) << c->error().toStdString();
        got.rows += next.rows;
        got.more = next.more;
    }
    ASSERT_EQ(got.columns.size(), cursor->columns().size());
    for (int i = 0; i < got.columns.size(); ++i) {
        EXPECT_EQ(got.columns[i].name, cursor->columns()[i].name);
        EXPECT_EQ(got.columns[i].type, cursor->columns()[i].type);
        EXPECT_EQ(got.columns[i].size, cursor->columns()[i].size);
    }
    // These size checks are ASSERTs because the loops index both sides with the same numbers.
    ASSERT_EQ(got.rows.size(), expected.size());
    for (int r = 0; r < got.rows.size(); ++r)
        for (int i = 0; i < got.columns.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "row " << r << " column " << i);
            const QVariant &g = got.rows[r][i], &e = expected[r][i];
            EXPECT_EQ(g.isNull(), e.isNull());
            if (e.isNull()) continue;
            // The wire carries integers as qint64 and floating values as double.
            const int type = e.metaType().id() == QMetaType::Int ? QMetaType::LongLong : e.metaType().id();
            // QVariant equality converts between number types, so a wrong type would pass the
            // value comparison and needs its own check.
            EXPECT_EQ(g.metaType().id(), type);
            EXPECT_EQ(g, e);
        }
}

TEST_P(Spine, ExesqlBackupAndGenreport) {
    QRN_START_SERVER(sys);
    auto c = sys.connect();
    ASSERT_TRUE(c);
    auto d = sys.database();
    EXPECT_EQ(call(*c, "exesql", {"UPDATE QRNXTCS SET MC = 'changed' WHERE DH = '01'"}), "Y");
    const QString bad = "UPDATE QRNXTCS SET NOSUCHCOLUMN = 1";
    EXPECT_NE(call(*c, "exesql", {bad}), "Y");
    const qrn::IniFile log(sys.apppath() + "PCERRORLOG.INI");
    bool logged = false;
    // The section names are not known here, so every entry is searched for one whose substr is the
    // whole failed statement.
    for (const auto& s : log.sections()) logged |= log.value(s, "substr") == bad;
    EXPECT_TRUE(logged) << "the failed statement is in the server's error log";

    // genreport and loginhost answer success with an empty string, not with Y as exesql and
    // backupqrn do. The report names come in both letter cases.
    EXPECT_EQ(call(*c, "genreport", {"01", "20261201", "20261231", "2026", "12", "BB_SKMX", ""}), "");
    EXPECT_EQ(call(*c, "genreport", {"01", "20261201", "20261231", "2026", "12", "bb_yysrrbbhz", ""}), "");
    EXPECT_EQ(call(*c, "genreport", {"01", "20261201", "20261231", "2026", "12", "bb_skfkmx", "ab"}), "");
    EXPECT_EQ(call(*c, "loginhost", {"总店", "ADMIN", "管理员", "127.0.0.1", "pc", "MDB"}), "");

    // Backups go to bak/ beside the server, never to a path the client names elsewhere.
    const QString outside = QDir::tempPath() + "/qrn-outside-" + QString::number(getpid()) + "/";
    const QString refused = call(*c, "backupqrn", {outside});
    EXPECT_NE(refused, "Y");
    EXPECT_FALSE(QFileInfo::exists(outside));
    // This path begins with the permitted folder but resolves to the one above it, so comparing
    // the beginning of the path would not be enough to refuse it.
    EXPECT_NE(call(*c, "backupqrn", {sys.apppath() + "bak/../"}), "Y");
    const QString r = call(*c, "backupqrn", {"bak/"});
    if (GetParam() == Engine::SQLite) {
        EXPECT_EQ(r, "Y");
        // dayOfWeek runs from 1 for Monday to 7 for Sunday, and the remainder turns Sunday into 0.
        // The names therefore rotate through wpqrn0 to wpqrn6.
        const QString file =
            sys.apppath() + "bak/wpqrn" + QString::number(QDate::currentDate().dayOfWeek() % 7) + ".db";
        ASSERT_TRUE(QFileInfo::exists(file));
        qrn::db::AliasConfig cfg;
        cfg.file = file;
        QString err;
        // Opening the copy as a database and finding the earlier exesql change in it proves more
        // than the file's existence.
        auto copy = qrn::db::Database::open(cfg, &err);
        ASSERT_TRUE(copy);
        EXPECT_EQ(count(*copy, "SELECT COUNT(*) FROM QRNXTCS WHERE MC = 'changed'"), 1);
        EXPECT_EQ(call(*c, "backupqrn", {"bak/"}), "Y") << "the same weekday overwrites";
    } else {
        EXPECT_EQ(r, "Y");
        EXPECT_TRUE(QFileInfo::exists(sys.apppath() + "bak/wpqrn" +
                                      QString::number(QDate::currentDate().dayOfWeek() % 7) + ".dump"));
    }
}

TEST_P(Spine, KeysAreUniqueAcrossEightProcesses) {
    QRN_START_SERVER(sys);
    constexpr int kClients = 8, kDraws = 100;
    // Sized before the threads start, and each thread appends to its own element only, so no lock
    // is needed.
    std::vector<std::vector<qint64>> got(kClients);
    std::vector<std::thread> th;
    for (int i = 0; i < kClients; ++i)
        th.emplace_back([&, i] {
            QString why;
            auto c = sys.connect(true, &why);
            // A failed ASSERT leaves only this thread's lambda. Its list then stays short, and the
            // total at the end fails as well.
            ASSERT_TRUE(c) << why.toStdString();
            for (int k = 0; k < kDraws; ++k) {
                qint64 v = 0;
                // Draws alternate between the two names and all land in one set, so a number given
                // out under both genxh and gendjhm counts as a duplicate.
                ASSERT_TRUE(c->nextval(k % 2 ? "genxh" : "gendjhm", &v)) << c->error().toStdString();
                got[i].push_back(v);
            }
        });
    for (auto& t : th) t.join();
    QSet<qint64> all;
    for (const auto& g : got)
        for (qint64 v : g) all.insert(v);
    EXPECT_EQ(all.size(), kClients * kDraws);
}

TEST_P(Spine, BadRequestsGetErrorsNeverACrash) {
    QRN_START_SERVER(sys);
    auto c = sys.connect();
    ASSERT_TRUE(c);
    QString res;
    EXPECT_FALSE(c->call("nosuchmethod", {}, &res));
    EXPECT_EQ(c->failure(), Client::Failure::Refused);
    EXPECT_FALSE(c->call("exesql", {}, &res)) << "wrong argument count";
    QCborMap bogus{{QStringLiteral("op"), QStringLiteral("nosuchop")}};
    // request sends a hand-made map, which lets the test use an operation and a field type that
    // the typed client methods would not produce.
    QCborMap resp = c->request(bogus);
    EXPECT_FALSE(resp.value(QStringLiteral("ok")).toBool());
    OpenRequest r;
    r.provider = "PNosuch";
    r.sql = "SELECT 1";
    r.hasSql = true;
    OpenResult out;
    EXPECT_FALSE(c->open(r, &out));
    r.provider = "PQrnyhzl";
    r.sql = "SELECT * FROM NOSUCHTABLE";
    EXPECT_FALSE(c->open(r, &out));
    QCborMap wrongType{{QStringLiteral("op"), QStringLiteral("open")}, {QStringLiteral("provider"), 12}};
    EXPECT_FALSE(c->request(wrongType).value(QStringLiteral("ok")).toBool());
    qint64 key = 0;
    EXPECT_TRUE(c->nextval("genxh", &key)) << "the connection still serves";

    // Garbage on a raw connection: one error response with id 0, then the connection closes.
    auto rawTls = sys.rawConnection();
    ASSERT_TRUE(rawTls);
    QSslSocket& raw = *rawTls;
    // The first four bytes announce a body of four bytes, and the body is all 0xff, the CBOR break
    // code, which cannot begin an item.
    raw.write(QByteArray::fromHex("00000004ffffffff"));
    raw.waitForBytesWritten(1000);
    QByteArray got;
    while (raw.state() == QAbstractSocket::ConnectedState && raw.waitForReadyRead(5000)) got += raw.readAll();
    // Takes what was still buffered when the connection closed and the loop ended.
    got += raw.readAll();
    qrn::wire::FrameReader fr;
    fr.feed(got);
    QCborMap m;
    ASSERT_TRUE(fr.next(&m));
    EXPECT_EQ(m.value(QStringLiteral("id")).toInteger(), 0);
    EXPECT_FALSE(m.value(QStringLiteral("ok")).toBool());
    // No second frame may follow the error.
    EXPECT_FALSE(fr.next(&m));

    // The socket server survives a client that vanishes mid-frame, and serves the next one.
    {
        auto half = sys.rawConnection();
        ASSERT_TRUE(half);
        // Announces 65535 bytes and sends two, so the server is left waiting for the rest when
        // abort drops the connection.
        half->write(QByteArray::fromHex("0000ffff0102"));
        half->waitForBytesWritten(1000);
        half->abort();
    }
    auto again = sys.connect();
    ASSERT_TRUE(again);

    // A server process that dies takes only its own client with it, and the rest of its block of
    // keys: a gap, never a key handed out again.
    qint64 drawnBefore = 0;
    ASSERT_TRUE(again->nextval("genxh", &drawnBefore));
    // The pattern is matched against the full command line, and the path in it keeps the kill to
    // this fixture's servers. It ends the process behind c as well, so c is not used after this.
    QProcess::execute("pkill", {"-KILL", "-f", sys.apppath() + "qrnsmain"});
    EXPECT_FALSE(again->nextval("genxh", &key));
    // Connection, not Refused: the process is gone and nobody answered.
    EXPECT_EQ(again->failure(), Client::Failure::Connection);
    auto fresh = sys.connect();
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(fresh->nextval("genxh", &key));
    // Only greater, not the next number, because the keys left in the dead process's block are
    // skipped.
    EXPECT_GT(key, drawnBefore);
}

INSTANTIATE_TEST_SUITE_P(Engines, Spine, ::testing::ValuesIn(qrn::test::engines()),
                         qrn::test::engineParamName);
