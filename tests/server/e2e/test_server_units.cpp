// Server routines that need no socket: the command line, the dispatch tables, the save target
// and the start without a database.
#include <gtest/gtest.h>

#include <QFile>
#include <QThread>

#include "inifile.h"
#include "loginguard.h"
#include "methods.h"
#include "providers.h"
#include "qrnmains.h"
#include "qrnrdm.h"
#include "reports/genreport.h"
#include "serverfixture.h"

using namespace qrn::server;

TEST(ServerUnits, SwitchesMatchWithoutCase) {
    const struct {
        QStringList args;
        Switch sw;
    } cases[] = {
        {{"qrnsmain"}, Switch::None},
        {{"qrnsmain", "/regserver"}, Switch::RegServer},
        {{"qrnsmain", "-UnRegServer"}, Switch::UnregServer},
        {{"qrnsmain", "-EMBEDDING"}, Switch::Embedding},
        {{"qrnsmain", "/Automation"}, Switch::Automation},
        {{"qrnsmain", "/createdb"}, Switch::CreateDb},
        {{"qrnsmain", "regserver"}, Switch::Unknown},
        {{"qrnsmain", "/bogus"}, Switch::Unknown},
    };
    for (const auto& c : cases) EXPECT_EQ(parseSwitch(c.args), c.sw) << c.args.join(' ').toStdString();
}

TEST(ServerUnits, GenreportDispatch) {
    EXPECT_EQ(findGenerator("bb_skfkmx", ""), &genskfkmx);
    EXPECT_EQ(findGenerator("bb_skfkmx", "K00001"), &genskfkmxkh);
    EXPECT_EQ(findGenerator("bb_skfkmx", "ab"), nullptr) << "two characters match neither row";
    EXPECT_EQ(findGenerator("bb_zczrmx", ""), &genskfkmx);
    EXPECT_EQ(findGenerator("bb_zczrmx", "K00001"), nullptr);
    EXPECT_EQ(findGenerator("BB_SKMX", ""), nullptr) << "codes match with regard to case";
    EXPECT_EQ(findGenerator("bb_yysrrbbhz", ""), nullptr);
    EXPECT_EQ(findGenerator("bb_yjkhmxbyf", ""), &genyjkhmxb);
    EXPECT_EQ(findGenerator("bb_khdyxsbhz", ""), &genspxsmx);
    EXPECT_EQ(findGenerator("bbgc_zzsjxcqkb", ""), &genjxcqkb);
    EXPECT_EQ(findGenerator("bbgc_khsjqpb", ""), &genkhsjqpb);
}

TEST(ServerUnits, ProvidersAndMethods) {
    EXPECT_EQ(providerCount(), 60);
    ASSERT_TRUE(findProvider("PQrnldzlcx1"));
    EXPECT_TRUE(findProvider("PQrnldzlcx1")->ldzlGuard);
    EXPECT_FALSE(findProvider("PQrnyhzl")->ldzlGuard);
    EXPECT_FALSE(findProvider("pqrnyhzl")) << "provider names are exact";
    EXPECT_STREQ(findProvider("PQrntemp3")->table, "DUAL");
    for (const char* m : {"exesql", "backupqrn", "changekc", "lockedandunlocked", "yjsf", "genreport", "loginhost",
                          "ifchange", "initwzzd"})
        EXPECT_TRUE(methodBody(m)) << m;
    EXPECT_FALSE(methodBody("EXESQL"));
}

TEST(ServerUnits, TableOfASave) {
    EXPECT_EQ(firstTableAfterFrom("select * from qrnldzl a, qrnyhzl b where a.hh = b.hh"), "QRNLDZL");
    EXPECT_EQ(firstTableAfterFrom("SELECT XH FROM\n  QRNBZDM WHERE BM='X'"), "QRNBZDM");
    EXPECT_EQ(firstTableAfterFrom("SELECT 1"), "");
}

TEST(ServerUnits, NoDatabaseEndsWithCodeAndLogEntry) {
    qrn::test::ensureCoreApplication();
    qrn::test::TempDir dir;
    const QString bin = QString::fromLocal8Bit(qgetenv("QRN_BIN_DIR"));
    ASSERT_TRUE(QFile::copy(bin + "/qrnsmain", dir.file("qrnsmain")));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QRN_REGISTRY", dir.file("registry.ini"));
    p.setProcessEnvironment(env);
    p.start(dir.file("qrnsmain"), {"-EMBEDDING"});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_NE(p.exitCode(), 0);
    const qrn::IniFile log(dir.file("PCERRORLOG.INI"));
    ASSERT_EQ(log.sections().size(), 1);
    EXPECT_TRUE(log.sections()[0].startsWith("服务器信息"));
    // The registration is written at every start, and the setting gained its default.
    EXPECT_TRUE(QFile::exists(dir.file("registry.ini")));
    EXPECT_EQ(qrn::IniFile(dir.file("PC.INI")).value("服务器可见", "substr"), "0");

    // CREATEDB refuses without a password from the environment.
    p.start(dir.file("qrnsmain"), {"/CREATEDB"});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_NE(p.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(dir.file("wpqrn.db")));
}

TEST(ServerUnits, FailedLoginsSlowDownPerCodeAndAddressUntilASuccess) {
    using std::chrono::milliseconds;
    const struct {
        int failures;
        milliseconds delay;
    } steps[] = {{0, milliseconds(0)},    {1, milliseconds(250)},  {2, milliseconds(500)},
                 {3, milliseconds(1000)}, {6, milliseconds(8000)}, {40, milliseconds(8000)}};
    for (const auto& s : steps) EXPECT_EQ(LoginGuard::delayAfter(s.failures), s.delay) << s.failures;

    qrn::test::TempDir dir;
    LoginGuard a(dir.path()), b(dir.path());  // two server processes of one folder
    // While one attempt is checked, no other of its code or its address is, from any process.
    ASSERT_EQ(a.begin("ADMIN", "10.0.0.1"), "");
    EXPECT_EQ(b.begin("ADMIN", "10.0.0.2"), qrn::kLoginBusy) << "the code is being checked";
    EXPECT_EQ(b.begin("C01", "10.0.0.1"), qrn::kLoginBusy) << "the address is being checked";
    ASSERT_EQ(b.begin("C01", "10.0.0.3"), "");
    b.end("C01", "10.0.0.3", true);
    // After the failure, the delay runs for the code over every address and for the address over
    // every code; the refusal says how long.
    a.end("ADMIN", "10.0.0.1", false);
    EXPECT_EQ(b.begin("ADMIN", "10.0.0.9"), qrn::kLoginDelayed.arg(1));
    EXPECT_EQ(b.begin("C01", "10.0.0.1"), qrn::kLoginDelayed.arg(1));
    QThread::msleep(300);
    ASSERT_EQ(b.begin("ADMIN", "10.0.0.9"), "") << "the delay is over";
    b.end("ADMIN", "10.0.0.9", false);
    QThread::msleep(600);  // two failures: 500 ms
    ASSERT_EQ(a.begin("ADMIN", "10.0.0.1"), "");
    a.end("ADMIN", "10.0.0.1", true);
    EXPECT_EQ(b.begin("ADMIN", "10.0.0.7"), "") << "a success clears the code";
    // A process that dies mid-check leaves its attempt counted and running.
    EXPECT_EQ(a.begin("ADMIN", "10.0.0.8"), qrn::kLoginBusy);

    QFile f(dir.file("loginfail.dat"));
    ASSERT_TRUE(f.exists());
    EXPECT_EQ(f.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());
}

TEST(ServerUnits, ALoginCodeCannotWriteTheFailureFileNorUndoItsCount) {
    qrn::test::TempDir dir;
    LoginGuard g(dir.path());
    // A code that tries to write lines of its own: a negative count for ADMIN of every address.
    const QString forged = "X\t1\t0\t0\ndm:ADMIN\t-1000000\t0\t0\nip:10.0.0.1";
    ASSERT_EQ(g.begin(forged, "10.0.0.1"), "");
    g.end(forged, "10.0.0.1", false);
    QFile f(dir.file("loginfail.dat"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().trimmed().split('\n');
    EXPECT_EQ(lines.size(), 2) << "one line for the code, one for the address";
    f.close();
    // Counts and times from the file are clamped: a hand-made line cannot switch the delay off.
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("dm%3AADMIN\t-1000000\t99999999999999\t0\n");
    f.close();
    ASSERT_EQ(g.begin("ADMIN", "10.0.0.5"), "");
    g.end("ADMIN", "10.0.0.5", false);
    EXPECT_EQ(g.begin("ADMIN", "10.0.0.6"), qrn::kLoginDelayed.arg(1));

    // Codes refused before anything else.
    EXPECT_EQ(checkLoginCode("ADMIN"), "");
    EXPECT_EQ(checkLoginCode("张三"), "");
    for (const char* bad : {"A\tB", "A\nB", "A\x7f", "123456789", "张三李四王"})
        EXPECT_NE(checkLoginCode(QString::fromUtf8(bad)), "") << bad;
}
