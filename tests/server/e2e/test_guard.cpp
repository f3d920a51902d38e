// The guard under client-written SQL, over the socket on both engines: what a clerk who is not an
// administrator tries and is refused, what the administrator's features still do, the limits
// before login, file modes, and backups restored into a fresh database.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCborValue>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QtEndian>

#include "inifile.h"
#include "logintexts.h"
#include "password.h"
#include "passwords.h"
#include "qrndmser.h"
#include "reports/genreport.h"
#include "serverfixture.h"
#include "session.h"

using qrn::db::Engine;
using qrn::wire::Client;
using qrn::wire::OpenRequest;
using qrn::wire::OpenResult;
using qrn::wire::PasswordRequest;

class Guard : public ::testing::TestWithParam<Engine> {};

namespace {

const QString kClerkPassword = QStringLiteral("clerk-pw");
const QString kPlanted = QStringLiteral("planted-pw");

QVariant one(qrn::db::Database& d, const QString& sql) {
    qrn::db::ResultSet rs;
    EXPECT_EQ(d.select(sql, {}, &rs), "") << sql.toStdString();
    return rs.rows.isEmpty() ? QVariant() : rs.rows[0][0];
}

std::unique_ptr<Client> clerk(const qrn::test::ServerFixture& sys) {
    auto c = sys.connect(false);
    OpenResult out;
    if (!c || !qrn::test::ServerFixture::tryLogin(*c, "C01", kClerkPassword, &out) || out.rows.size() != 1) return nullptr;
    return c;
}

bool logsIn(const qrn::test::ServerFixture& sys, const QString& code, const QString& password) {
    auto c = sys.connect(false);
    OpenResult out;
    return c && qrn::test::ServerFixture::tryLogin(*c, code, password, &out) && out.rows.size() == 1;
}

// The result text of a password routine; the error when the request failed.
QString password(Client& c, const QString& action, const QString& old = {}, const QString& fresh = {},
                 qint64 xh = 0) {
    PasswordRequest p;
    p.action = action;
    p.password = old;
    p.newPassword = fresh;
    p.xh = xh;
    for (int i = 0; i < 300; ++i) {
        QString result;
        if (!c.password(p, &result)) return c.error();
        // The delay after a failed check refuses for a moment rather than waits.
        if (qrn::loginRetrySeconds(result) < 0) return result;
        QThread::msleep(50);
    }
    return "still refused";
}

// What one attempt does: an open with the client's SQL, or a remote method. ok: the open was
// answered ok / the method answered "Y".
struct Attempt {
    const char* what;
    const char* provider;  // open through this provider, or null for a call
    const char* method;
    QStringList args;  // the SQL for an open; the arguments of the call
};

bool openSql(Client& c, const QString& provider, const QString& sql, OpenResult* out) {
    OpenRequest r;
    r.provider = provider;
    r.sql = sql;
    r.hasSql = true;
    return c.open(r, out);
}

bool run(Client& c, const Attempt& a, QString* answer) {
    if (a.provider) {
        OpenResult out;
        const bool ok = openSql(c, a.provider, a.args.value(0), &out);
        *answer = ok ? QString() : c.error();
        return ok;
    }
    QString result;
    if (!c.call(a.method, a.args, &result)) {
        *answer = c.error();
        return false;
    }
    *answer = result;
    return result == QLatin1String("Y");
}

int mode(const QString& path) {
    struct stat st {};
    return stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

QString weekdayFile(const QString& folder, const QString& ext) {
    return folder + "wpqrn" + QString::number(QDate::currentDate().dayOfWeek() % 7) + ext;
}

}  // namespace

TEST_P(Guard, ClerkIsRefusedEverythingOutsideTheDatabaseAndThePasswords) {
    QRN_START_SERVER(sys);
    auto d = sys.database();
    ASSERT_TRUE(d);
    ASSERT_EQ(d->exec("INSERT INTO YGZL (XH, DM, SM, MM, DH, LB) VALUES (900, 'C01', '职员', ?, '01', 0)",
                      {qrn::hashPassword(kClerkPassword)}),
              "");
    auto c = clerk(sys);
    ASSERT_TRUE(c);
    const bool sqlite = GetParam() == Engine::SQLite;
    const QString outside =
        QDir::tempPath() + "/qrn-guard-" + QString::number(getpid()) + "-" + (sqlite ? "s" : "p");
    QFile::remove(outside);

    // Every staff password read by a client statement is NULL.
    OpenResult out;
    ASSERT_TRUE(openSql(*c, "PQrntemp1", "select dm, mm from ygzl", &out)) << c->error().toStdString();
    ASSERT_GE(out.rows.size(), 2);
    for (const auto& row : out.rows) EXPECT_TRUE(row[1].isNull()) << row[0].toString().toStdString();

    const QString hash = qrn::hashPassword(kPlanted);
    QList<Attempt> attempts = {
        {"write a password", nullptr, "exesql", {"update ygzl set mm='owned' where dm='ADMIN'"}},
        {"insert a staff row with a hash",
         nullptr,
         "exesql",
         {"INSERT INTO YGZL (XH, DM, MM, DH, LB) VALUES (901, 'ADMIN9', '" + hash + "', '01', 0)"}},
        {"open a DELETE", "PQrnyhzl", nullptr, {"DELETE FROM QRNXTCS"}},
        {"open an UPDATE", "PQrnyhzl", nullptr, {"UPDATE QRNXTCS SET MC = 'x'"}},
        {"open a CREATE TABLE", "PQrnyhzl", nullptr, {"CREATE TABLE QRNEVIL (A INTEGER)"}},
        {"open a DROP TABLE", "PQrnyhzl", nullptr, {"DROP TABLE QRNXTCS"}},
        {"open two statements", "PQrnyhzl", nullptr, {"SELECT 1; DELETE FROM QRNXTCS"}},
        {"exesql two statements", nullptr, "exesql", {"UPDATE QRNXTCS SET MC = 'x'; DELETE FROM YGZL"}},
        {"condition with a second statement",
         nullptr,
         "changekc",
         {"", "", "01", "0", "", "", "1=1); DELETE FROM YGZL; --"}},
    };
    if (sqlite) {
        attempts += {
            {"attach through open", "PQrnyhzl", nullptr, {"ATTACH DATABASE '" + outside + "' AS x"}},
            {"attach through exesql", nullptr, "exesql", {"ATTACH DATABASE '" + outside + "' AS x"}},
            {"load an extension", "PQrnyhzl", nullptr, {"SELECT load_extension('" + outside + "')"}},
            {"move temporary files",
             nullptr,
             "exesql",
             {"PRAGMA temp_store_directory = '" + QDir::tempPath() + "'"}},
            {"shadow the staff table",
             nullptr,
             "exesql",
             {"CREATE TEMP TABLE YGZL AS SELECT * FROM main.YGZL"}},
            {"hook the staff table",
             nullptr,
             "exesql",
             {"CREATE TRIGGER t AFTER UPDATE ON YGZL BEGIN DELETE FROM QRNXTCS; END"}},
        };
    } else {
        attempts += {
            {"run a program", nullptr, "exesql", {"COPY (SELECT 1) TO PROGRAM 'touch " + outside + "'"}},
            {"write a file", nullptr, "exesql", {"COPY (SELECT 1) TO '" + outside + "'"}},
            {"read a file", "PQrnyhzl", nullptr, {"SELECT pg_read_file('/etc/hostname')"}},
            {"open a write in a CTE",
             "PQrnyhzl",
             nullptr,
             {"WITH x AS (DELETE FROM QRNXTCS RETURNING 1) SELECT * FROM x"}},
        };
    }
    for (const Attempt& a : attempts) {
        QString answer;
        EXPECT_FALSE(run(*c, a, &answer)) << a.what;
        EXPECT_FALSE(answer.trimmed().isEmpty()) << a.what << ": a refusal says why";
        EXPECT_NE(answer, "not an error") << a.what;
        EXPECT_TRUE(c->isConnected()) << a.what;
    }
    EXPECT_EQ(one(*d, "SELECT COUNT(*) FROM YGZL").toInt(), 2) << "no staff row added or deleted";
    EXPECT_EQ(one(*d, "SELECT COUNT(*) FROM QRNXTCS WHERE MC <> 'x'").toInt(), 1);
    EXPECT_TRUE(d->tables().contains("QRNXTCS"));
    EXPECT_FALSE(d->tables().contains("QRNEVIL"));
    EXPECT_FALSE(QFileInfo::exists(outside));
    EXPECT_FALSE(logsIn(sys, "ADMIN", "owned"));
    EXPECT_FALSE(logsIn(sys, "ADMIN9", kPlanted));

    // On PostgreSQL a temporary YGZL of the client's connection is no login either.
    if (!sqlite) {
        QString res;
        ASSERT_TRUE(c->call("exesql", {"CREATE TEMP TABLE YGZL AS SELECT * FROM public.YGZL"}, &res));
        c->call("exesql", {"UPDATE pg_temp.YGZL SET MM = '" + hash + "' WHERE DM = 'ADMIN'"}, &res);
        ASSERT_TRUE(qrn::test::ServerFixture::tryLogin(*c, "ADMIN", kPlanted, &out));
        EXPECT_TRUE(out.rows.isEmpty());
    }

    // Saving a row with a password through a provider fails that row; the staff rows stay as they were.
    qrn::wire::ApplyRequest ap;
    ap.provider = "PQrnygzl";
    ap.sql = "SELECT * FROM YGZL";
    qrn::wire::Change ch;
    ch.kind = qrn::wire::ChangeKind::Update;
    ch.xh = 900.0;
    ch.values = {{"MM", hash}};
    ap.changes = {ch};
    qrn::wire::ApplyResult applied;
    ASSERT_TRUE(c->apply(ap, &applied)) << c->error().toStdString();
    EXPECT_EQ(applied.applied, 0);
    ASSERT_EQ(applied.errors.size(), 1);

    // The password routines: a clerk changes his own password with the old one, and no one else's.
    const qint64 adminXh = qint64(one(*d, "SELECT XH FROM YGZL WHERE DM = 'ADMIN'").toDouble());
    EXPECT_EQ(password(*c, "set", {}, "taken-over", adminXh), "没有修改该员工密码的权限");
    // With the staff form's "增加" granted, a clerk gives a new member of his unit a first password,
    // and only a first one.
    ASSERT_EQ(d->exec("INSERT INTO YGZL (XH, DM, SM, DH, LB) VALUES (902, 'N01', '新人', '01', 0)"), "");
    EXPECT_EQ(password(*c, "set", {}, "first-pw", 902), "没有修改该员工密码的权限");
    ASSERT_EQ(
        d->exec("INSERT INTO USERMENU (XH, DH, CODE, NAME, MENUID, DBGCOL) VALUES (903, '01', 'C01', '职员', "
                "'btnygzladd', 0)"),
        "");
    EXPECT_EQ(password(*c, "set", {}, "first-pw", 902), "Y");
    EXPECT_EQ(password(*c, "set", {}, "second-pw", 902), "没有修改该员工密码的权限");
    EXPECT_TRUE(logsIn(sys, "N01", "first-pw"));
    EXPECT_EQ(password(*c, "upgrade"), "没有修改该员工密码的权限");
    EXPECT_EQ(password(*c, "change", "wrong", "new-pw"), "旧密码错误!");
    EXPECT_EQ(password(*c, "change", kClerkPassword, "new-pw"), "Y");
    EXPECT_TRUE(logsIn(sys, "C01", "new-pw"));
    EXPECT_TRUE(logsIn(sys, "ADMIN", qrn::test::ServerFixture::kAdminPassword));
    EXPECT_EQ(password(*c, "verifyadmin", "new-pw"), "N");
    EXPECT_EQ(password(*c, "verifyadmin", qrn::test::ServerFixture::kAdminPassword), "Y");
}

TEST_P(Guard, AdministratorFeaturesStillWork) {
    QRN_START_SERVER(sys);
    ASSERT_EQ(sys.runServer("/DEMODATA", sys.environment()), 0);
    auto a = sys.connect();
    ASSERT_TRUE(a);
    auto d = sys.database();
    QString result;
    // exesql: data changes and schema changes of the database itself.
    ASSERT_TRUE(a->call("exesql", {"UPDATE QRNXTCS SET MC = '总店' WHERE DH = '01'"}, &result));
    EXPECT_EQ(result, "Y");
    ASSERT_TRUE(a->call("exesql", {"CREATE TABLE QRNNOTE (XH DOUBLE PRECISION, T VARCHAR(20))"}, &result));
    EXPECT_EQ(result, "Y");
    // A document saved through a provider and posted by changekc with a condition of the client's.
    qint64 xh = 0;
    ASSERT_TRUE(a->nextval("genxh", &xh));
    qrn::wire::ApplyRequest ap;
    ap.provider = "PQrnldzl";
    ap.sql = "SELECT * FROM QRNLDZL";
    qrn::wire::Change ch;
    ch.kind = qrn::wire::ChangeKind::Insert;
    ch.xh = double(xh);
    ASSERT_EQ(
        d->exec(
            "INSERT INTO QRNYHZL (XH, HH, DH, GLHH, MC, KHLX, PP1, YE, YJ, YDSL, CPSL, KPSL, ZPSL, JPSL, "
            "QPSL, QPS, JJSL, SJSL, MJSL, YJSL, XFJE, XFJF, YD1, YD2, YD3, YD4, YD5, QPSL1, QPSL2, QPSL3, "
            "QPSL4, QPSL5) VALUES (9001, 901, '01', '000901', '客户', '水店', '1001', 0, 0, 0, 0, 0, 0, 0, "
            "0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)"),
        "");
    ch.values = {{"XH", double(xh)}, {"DJHM", "G1"},     {"DH", "01"},
                 {"HH", 901.0},      {"GLHH", "000901"}, {"DJLX", "B"},
                 {"JYLX", "销售"},   {"FKFS", "现金"},   {"SL", 1.0},
                 {"JE", 12.0},       {"SS", 12.0},       {"RZBZ", 0.0},
                 {"LOCKED", 0.0},    {"SPCODE", "1001"}, {"JYDATA", QDate::currentDate()}};
    ap.changes = {ch};
    qrn::wire::ApplyResult applied;
    ASSERT_TRUE(a->apply(ap, &applied)) << a->error().toStdString();
    ASSERT_EQ(applied.applied, 1) << (applied.errors.isEmpty() ? ""
                                                               : applied.errors[0].message.toStdString());
    ASSERT_TRUE(a->call("changekc", {"", "", "01", "0", "", "", "A.DJHM = 'G1'"}, &result));
    EXPECT_EQ(result, "Y");
    EXPECT_EQ(one(*d, "SELECT RZBZ FROM QRNLDZL WHERE DJHM = 'G1'").toInt(), 3);
    const QString today = QDate::currentDate().toString("yyyyMMdd");
    ASSERT_TRUE(a->call("genreport", {"01", today, today, "", "", "bb_yhxshz", ""}, &result));
    EXPECT_EQ(result, "Y");
    OpenResult out;
    ASSERT_TRUE(openSql(*a, "Pbb_yhxshz", "SELECT * FROM BB_YHXSHZ", &out)) << a->error().toStdString();
    // Master data: a new staff row saved through the staff provider (its MM read as NULL and sent
    // back so), then its first password through the password routine.
    ap.provider = "PQrnygzl";
    ap.sql = "SELECT * FROM YGZL";
    ch.xh = 9100.0;
    ch.values = {{"XH", 9100.0}, {"DM", "0199"}, {"SM", "新人"},
                 {"DH", "01"},   {"LB", 0.0},    {"MM", QVariant()}};
    ap.changes = {ch};
    ASSERT_TRUE(a->apply(ap, &applied)) << a->error().toStdString();
    ASSERT_EQ(applied.applied, 1) << (applied.errors.isEmpty() ? ""
                                                               : applied.errors[0].message.toStdString());
    EXPECT_EQ(password(*a, "set", {}, "first-pw", 9100), "Y");
    EXPECT_TRUE(logsIn(sys, "0199", "first-pw"));
    // The administrator gives a staff member a password and changes his own.
    EXPECT_EQ(password(*a, "set", {}, "given-pw",
                       qint64(one(*d, "SELECT XH FROM YGZL WHERE DM = '0101'").toDouble())),
              "Y");
    EXPECT_TRUE(logsIn(sys, "0101", "given-pw"));
    EXPECT_EQ(password(*a, "change", qrn::test::ServerFixture::kAdminPassword, "admin-2"), "Y");
    EXPECT_TRUE(logsIn(sys, "ADMIN", "admin-2"));
}

TEST_P(Guard, IdleConnectionsAreHeldToTheLimitWhileALoginSucceeds) {
    // The socket server's limits on the command line; the idle time-out in the server's PC.INI.
    QRN_START_SERVER_WITH(sys, QStringList({"--max-processes", "40", "--max-per-peer", "30",
                                            "--max-waiting-per-peer", "30"}));
    qrn::writeinistr(sys.apppath(), "登录超时秒数", "8");
    std::vector<int> idle;
    for (int i = 0; i < 300; ++i) {
        const int fd = qrn::test::rawConnect("127.0.0.3", sys.port());
        ASSERT_GE(fd, 0) << i;
        idle.push_back(fd);
    }
    EXPECT_TRUE(logsIn(sys, "ADMIN", qrn::test::ServerFixture::kAdminPassword))
        << "another address still gets in";
    // Beyond the limit of the address a connection gets one error frame at once; those within it
    // are closed by their server once the time-out passes without a login.
    int refused = 0, timedOut = 0;
    for (int fd : idle) {
        const QString e = qrn::test::frameError(qrn::test::readToClose(fd, 20000));
        refused += e.contains("127.0.0.3");
        timedOut += e.contains("登录");
    }
    EXPECT_EQ(refused, 270);
    EXPECT_EQ(timedOut, 30);
    for (int fd : idle) close(fd);
    QFile log(sys.apppath() + "scktsrvr.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("refused 127.0.0.3"));

    // Before login a frame larger than the cap breaks the connection with an error.
    auto raw = sys.rawConnection();
    ASSERT_TRUE(raw);
    char header[4];
    qToBigEndian<quint32>(1u << 20, header);
    raw->write(header, 4);
    QByteArray got;
    while (raw->state() == QAbstractSocket::ConnectedState && raw->waitForReadyRead(5000)) got += raw->readAll();
    got += raw->readAll();
    ASSERT_GE(got.size(), 4);
    EXPECT_TRUE(QCborValue::fromCbor(got.mid(4)).toMap().value(QStringLiteral("error")).toString().contains(
        "before login"));
}

TEST_P(Guard, FilesAreTheOwnersAloneAndBackupsRestore) {
    QRN_START_SERVER(sys);
    ASSERT_EQ(sys.runServer("/DEMODATA", sys.environment()), 0);
    EXPECT_FALSE(logsIn(sys, "ADMIN", "wrong"));  // writes the error log
    auto a = sys.connect();
    ASSERT_TRUE(a);
    QString result;
    const bool sqlite = GetParam() == Engine::SQLite;
    if (!sqlite) {
        // A table whose CHECK holds for every role but a superuser: the restore, which runs it for
        // every row, must not run as one. The administrator's table is the client's role's to fill.
        ASSERT_TRUE(a->call("exesql",
                            {"CREATE FUNCTION public.qrn_not_superuser() RETURNS boolean LANGUAGE sql AS "
                             "'SELECT NOT rolsuper FROM pg_catalog.pg_roles WHERE rolname = current_user'"},
                            &result));
        ASSERT_EQ(result, "Y");
        ASSERT_TRUE(a->call("exesql", {"CREATE TABLE QRNPLANT (A INTEGER CHECK (public.qrn_not_superuser()))"},
                            &result));
        ASSERT_EQ(result, "Y");
        ASSERT_TRUE(a->call("exesql", {"INSERT INTO QRNPLANT VALUES (1)"}, &result));
        ASSERT_EQ(result, "Y");
    }
    const QString today = QDate::currentDate().toString("yyyyMMdd");
    ASSERT_TRUE(a->call("backupqrn", {"bak/"}, &result));
    ASSERT_EQ(result, "Y");
    const QString backup = weekdayFile(sys.apppath() + "bak/", sqlite ? ".db" : ".dump");
    QStringList files{sys.apppath() + "PCERRORLOG.INI", sys.apppath() + "scktsrvr.log", backup};
    if (sqlite)
        files << sys.apppath() + "wpqrn.db" << sys.apppath() + "wpqrn.db-wal"
              << sys.apppath() + "wpqrn.db-shm";
    for (const QString& f : files) EXPECT_EQ(mode(f), 0600) << f.toStdString();
    QFile log(sys.apppath() + "PCERRORLOG.INI");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains("登录失败: 代码 ADMIN, 地址 127.0.0.1"));

    // Restore into a fresh database (docs/security.md), then the counter and a report match.
    qrn::test::TempDir restored;
    qrn::db::AliasConfig cfg = sys.database()->config();
    struct Dropped {  // the restored PostgreSQL database goes with the test
        QString name;
        qrn::db::AliasConfig admin;
        ~Dropped() {
            QString e;
            admin.database = "postgres";
            if (auto d = name.isEmpty() ? nullptr : qrn::db::Database::open(admin, &e))
                d->exec("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
        }
    } dropped{{}, cfg};
    if (sqlite) {
        cfg.file = restored.file("wpqrn.db");
        ASSERT_TRUE(QFile::copy(backup, cfg.file));
    } else {
        cfg.database = dropped.name = QString("qrnt_restored_%1").arg(getpid());
        QString out;
        ASSERT_EQ(qrn::test::runPgSetup({"restore", cfg.database, backup}, &out), 0) << out.toStdString();
        // The restored database is served: the roles pass the server's check and a login works.
        for (const char* key : {"engine", "host", "port", "user", "authuser", "owneruser"})
            qrn::writeinistr(restored.path(), QString("wpqrn.") + key,
                             qrn::readinistr(sys.apppath(), QString("wpqrn.") + key, {}));
        qrn::writeinistr(restored.path(), "wpqrn.database", cfg.database);
        qrn::server::Session served(restored.path(), nullptr);
        ASSERT_EQ(qrn::server::connectdb(served), "");
        qrn::db::ResultSet staff;
        int matched = -1;
        ASSERT_EQ(qrn::server::loginStaff(served, "ADMIN", qrn::test::ServerFixture::kAdminPassword, &staff, &matched),
                  "");
        EXPECT_GE(matched, 0);
        qrn::db::ResultSet rs;
        ASSERT_EQ(served.db()->select("SELECT COUNT(*) FROM QRNPLANT", {}, &rs), "");
        EXPECT_EQ(rs.rows.value(0).value(0).toInt(), 1);
    }
    QString err;
    auto copy = qrn::db::Database::open(cfg, &err);
    ASSERT_TRUE(copy) << err.toStdString();
    auto original = sys.database();
    EXPECT_EQ(one(*copy, "SELECT GID FROM DUAL").toDouble(),
              one(*original, "SELECT GID FROM DUAL").toDouble());
    const qrn::server::ReportArgs args{"01", today, today, "", "", "bb_yhxshz", ""};
    QStringList reports;
    for (auto* d : {original.get(), copy.get()}) {
        qrn::server::Session s(restored.path(), qrn::db::Database::open(d->config(), &err));
        ASSERT_EQ(qrn::server::genreport(s, args), "Y");
        qrn::db::ResultSet rs;
        ASSERT_EQ(s.db()->select("SELECT * FROM BB_YHXSHZ ORDER BY 1, 2, 3", {}, &rs), "");
        QStringList rows;
        for (const auto& row : rs.rows) {
            QStringList t;
            for (const auto& v : row) t << v.toString();
            rows << t.join('|');
        }
        reports << rows.join('\n');
    }
    EXPECT_EQ(reports[0], reports[1]);
    EXPECT_EQ(one(*copy, "SELECT COUNT(*) FROM YGZL").toInt(),
              one(*original, "SELECT COUNT(*) FROM YGZL").toInt());
}

INSTANTIATE_TEST_SUITE_P(Engines, Guard, ::testing::ValuesIn(qrn::test::engines()),
                         qrn::test::engineParamName);
