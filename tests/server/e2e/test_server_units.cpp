// Server routines that need no socket: the command line, the dispatch tables, the save target
// and the start without a database.
#include <gtest/gtest.h>

#include <QFile>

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
    a.failed("ADMIN", "10.0.0.1");
    a.failed("ADMIN", "10.0.0.2");
    EXPECT_EQ(b.delayFor("ADMIN", "10.0.0.9"), milliseconds(500)) << "the code counts over every address";
    EXPECT_EQ(b.delayFor("C01", "10.0.0.1"), milliseconds(250)) << "the address counts over every code";
    EXPECT_EQ(b.delayFor("C01", "10.0.0.3"), milliseconds(0));
    b.succeeded("ADMIN", "10.0.0.1");
    EXPECT_EQ(a.delayFor("ADMIN", "10.0.0.9"), milliseconds(0));
    EXPECT_EQ(a.delayFor("C01", "10.0.0.2"), milliseconds(250)) << "another address keeps its count";
    QFile f(dir.file("loginfail.dat"));
    ASSERT_TRUE(f.exists());
    EXPECT_EQ(f.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());
}
