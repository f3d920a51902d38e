// The server's shared SQL routines on a session, on both engines.
#include <gtest/gtest.h>

#include "createdb.h"
#include "definevarfunser.h"
#include "inifile.h"
#include "methods.h"
#include "testdb.h"

using namespace qrn::server;

// Runs the shared SQL routines on a Session against a database that createdb has just filled, once
// per engine. The Session uses a second connection to that database. Steps within a test depend on
// their order, since log entries and drawn numbers carry over from one step to the next.
class Definevarfunser : public ::testing::TestWithParam<qrn::db::Engine> {};

namespace {
// Counts one INI section per logged failure; folder must end with a slash.
int logEntries(const QString& folder) { return qrn::IniFile(folder + "PCERRORLOG.INI").sections().size(); }
}  // namespace

TEST_P(Definevarfunser, RoutinesAnswerAndLogTheirFailures) {
    QRN_OPEN_TEST_DB(t);
    ASSERT_EQ(createdb(*t.db(), "pw"), "");
    Session s(t.dir().path(), t.connectAgain());
    EXPECT_EQ(s.dbtype, "MDB");

    // Reused on purpose: the failing query must clear the row left by the first.
    qrn::db::ResultSet rs;
    EXPECT_TRUE(opensql(s, "SELECT DH FROM QRNXTCS WHERE DH = ?", {"01"}, &rs));
    EXPECT_EQ(rs.rows.size(), 1);
    EXPECT_FALSE(opensql(s, "SELECT NOSUCH FROM QRNXTCS", {}, &rs));
    EXPECT_TRUE(rs.rows.isEmpty());
    EXPECT_EQ(logEntries(s.apppath()), 1);

    EXPECT_EQ(execsql(s, "UPDATE QRNXTCS SET MC = ? WHERE DH = ?", {"总店", "01"}), "Y");
    EXPECT_NE(execsql(s, "UPDATE NOSUCH SET X = 1"), "Y");
    EXPECT_EQ(logEntries(s.apppath()), 2);

    // If a is 100, genxh gives 101, gendjhm a number above that, then genxh 102, because its block
    // stays reserved. An empty DUAL yields "0", a dropped one "Error"; together they add one log
    // entry.
    const qint64 a = getnextvalser(s, "genxh").toLongLong();
    EXPECT_EQ(getnextvalser(s, "genxh").toLongLong(), a + 1) << "row keys from the process's block";
    const qint64 djhm = getnextvalser(s, "gendjhm").toLongLong();
    EXPECT_GT(djhm, a + 1) << "every name draws from DUAL.GID";
    EXPECT_EQ(getnextvalser(s, "gendjhm").toLongLong(), djhm + 1) << "document numbers one by one";
    EXPECT_EQ(getnextvalser(s, "genxh").toLongLong(), a + 2) << "the block goes on";
    ASSERT_EQ(s.db()->exec("DELETE FROM DUAL"), "");
    EXPECT_EQ(getnextvalser(s, "gendjhm"), "0");
    ASSERT_EQ(s.db()->exec("DROP TABLE DUAL"), "");
    EXPECT_EQ(getnextvalser(s, "gendjhm"), "Error");
    EXPECT_EQ(logEntries(s.apppath()), 3);

    EXPECT_DOUBLE_EQ(getspdj(s, "NOSUCHCODE"), 0);
}

// A failed exesql must leave no transaction open, or later statements would join it.
TEST_P(Definevarfunser, ExesqlRollsBackAndLoginhostSetsTheDialect) {
    QRN_OPEN_TEST_DB(t);
    ASSERT_EQ(createdb(*t.db(), "pw"), "");
    Session s(t.dir().path(), t.connectAgain());
    EXPECT_EQ(exesql(s, "UPDATE QRNXTCS SET MC = 'x'"), "Y");
    EXPECT_NE(exesql(s, "INSERT INTO NOSUCHTABLE (XH) VALUES (1)"), "Y");
    EXPECT_FALSE(s.db()->inTransaction());
    EXPECT_EQ(loginhost(s, "总店", "MDB"), "");
    EXPECT_EQ(s.caption, "总店服务器端");
    s.dbtype = "";
    EXPECT_EQ(backupqrn(s, "bak/"), "") << "no dialect: nothing is done";
}

// Without this instantiation the TEST_P bodies would not run.
INSTANTIATE_TEST_SUITE_P(Engines, Definevarfunser, ::testing::ValuesIn(qrn::test::engines()),
                         qrn::test::engineParamName);
