// The schema upgrade and the index rebuild on both engines: a current database is left as it
// is, an older one is brought to the definitions with its price slots moved, a second run
// changes nothing, and no failure is reported as success.
#include "upgrade.h"

#include <gtest/gtest.h>

#include "createdb.h"
#include "password.h"
#include "passwords.h"
#include "phonenumbers.h"
#include "qtprint.h"
#include "rebuildindex.h"
#include "schemacheck.h"
#include "schematestutil.h"
#include "testdb.h"

using namespace qrn;
using namespace qrn::test;

namespace {

class Upgrade : public ::testing::TestWithParam<db::Engine> {};

// The upgrade as the desk runs it: the server's part first (here as the test's own role, which may
// install extensions), then the statements.
schema::RunReport upgrade(db::Database& db) {
    EXPECT_EQ(server::installTrigramExtension(db), "");
    return schema::runUpgrade(schemaEngineOf(db), server::schemaExec(db), server::schemaQuery(db));
}

schema::RunReport rebuild(db::Database& db) {
    return schema::runRebuildIndex(schemaEngineOf(db), server::schemaExec(db), server::schemaQuery(db));
}

// QRNLDZL's storage options on PostgreSQL ("fillfactor=70"); empty on SQLite, which has none.
QString linesOptions(db::Database& db) {
    if (db.engine() != db::Engine::PostgreSQL) return {};
    db::ResultSet rs;
    EXPECT_EQ(db.select("SELECT array_to_string(reloptions, ',') FROM pg_class WHERE relname = 'qrnldzl'"
                        " AND relnamespace = current_schema()::regnamespace",
                        {}, &rs),
              "");
    return rs.rows.isEmpty() ? QString() : rs.rows[0][0].toString();
}

QStringList check(db::Database& db, schema::CheckMode mode) {
    return schema::checkSchema(schemaEngineOf(db), server::schemaQuery(db), mode);
}

}  // namespace

TEST_P(Upgrade, CurrentDatabaseIsLeftAsItIs) {
    QRN_OPEN_TEST_DB(t);
    db::Database& db = *t.db();
    ASSERT_EQ(server::createdb(db, "geheim-1"), "");
    const QStringList before = snapshot(db);

    const auto r = upgrade(db);
    EXPECT_EQ(r.failures, QStringList());
    EXPECT_EQ(r.executed, schema::upgradeDataFixes().size());  // no DDL at all
    EXPECT_EQ(linesOptions(db), db.engine() == db::Engine::PostgreSQL ? "fillfactor=70" : "");
    EXPECT_EQ(schema::upgradeMessage(r), "结构修改完成! ");
    EXPECT_EQ(snapshot(db), before);
}

TEST_P(Upgrade, RebuildTwiceLeavesTheDefinedIndexes) {
    QRN_OPEN_TEST_DB(t);
    db::Database& db = *t.db();
    ASSERT_EQ(server::createdb(db, "geheim-1"), "");
    const QStringList before = snapshot(db);
    for (int run = 0; run < 2; ++run) {
        const auto r = rebuild(db);
        EXPECT_EQ(r.failures, QStringList());
        EXPECT_EQ(r.executed, 2 * 99);
        EXPECT_EQ(schema::rebuildMessage(r), "优化成功! ");
        EXPECT_EQ(snapshot(db), before);
    }
}

TEST_P(Upgrade, RebuildKeepsAUniqueIndexTheRowsWouldBreakAndSaysSo) {
    QRN_OPEN_TEST_DB(t);
    db::Database& db = *t.db();
    ASSERT_EQ(server::createdb(db, "geheim-1"), "");
    ASSERT_EQ(db.exec("DROP INDEX QRNSP_XH"), "");
    ASSERT_EQ(db.exec("INSERT INTO QRNSP (XH, SPHM) VALUES (5, 'A1'), (5, 'A2')"), "");

    const auto r = rebuild(db);
    ASSERT_EQ(r.failures.size(), 1);
    EXPECT_TRUE(r.failures[0].startsWith("QRNSP_XH")) << r.failures[0].toStdString();
    EXPECT_NE(schema::rebuildMessage(r), "优化成功! ");
    EXPECT_TRUE(schema::rebuildMessage(r).contains("QRNSP_XH"));
    // Everything else was rebuilt; only the refused index is missing.
    EXPECT_EQ(check(db, schema::CheckMode::Created), QStringList({"index QRNSP_XH: missing"}));
}

TEST_P(Upgrade, OlderDatabaseReachesTheDefinitionsAndASecondRunChangesNothing) {
    QRN_OPEN_TEST_DB(t);
    db::Database& db = *t.db();
    ASSERT_EQ(createOlderDatabase(db), "");
    // Older databases fill QRNLDZL's pages to the brim.
    if (db.engine() == db::Engine::PostgreSQL)
        ASSERT_EQ(db.exec("ALTER TABLE QRNLDZL RESET (fillfactor)"), "");
    ASSERT_EQ(linesOptions(db), "");
    // A customer of the single-slot version, a works unit under its old code, staff without LB.
    ASSERT_EQ(db.exec("INSERT INTO QRNYHZL (XH, HH, DH, MC, PP, DJ, YD, DHHM) VALUES (?,?,?,?,?,?,?,?)",
                      {11.0, 11.0, "G1", "张三", "1001", 10.0, 3, "13800001111/66"}),
              "");
    ASSERT_EQ(db.exec("INSERT INTO QRNXTCS (XH, DH, MC) VALUES (1, 'G1', '水厂')"), "");
    ASSERT_EQ(db.exec("INSERT INTO YGZL (XH, DM, DH, MM) VALUES (2, '0101', 'G1', 'old-pw')"), "");
    ASSERT_EQ(
        db.exec(
            "INSERT INTO BBGC_KHKTJCB (XH, HH, DH, PCDATA, QCS_QSS1) VALUES (3, 11, '@1', '20240101', 4)"),
        "");

    const auto first = upgrade(db);
    EXPECT_EQ(first.failures, QStringList());
    // The phone index in place of the older table of single numbers, holding the customers
    // already there and kept from now on.
    auto found = [&](const QString& number) {
        db::ResultSet rs;
        EXPECT_EQ(db.select("SELECT XH FROM QRNYHZLHM WHERE DHHM LIKE ?", {"%" + number + "%"}, &rs), "");
        return rs.rows.size() == 1 && rs.rows[0][0].toDouble() == 11;
    };
    EXPECT_TRUE(found("0001111/6"));
    ASSERT_EQ(db.exec("UPDATE QRNYHZL SET DHHM = '13900002222' WHERE XH = 11"), "");
    EXPECT_FALSE(found("13800001111"));
    EXPECT_TRUE(found("9000022"));
    EXPECT_EQ(schema::upgradeMessage(first), "结构修改完成! ");
    EXPECT_EQ(linesOptions(db), db.engine() == db::Engine::PostgreSQL ? "fillfactor=70" : "");

    EXPECT_EQ(rowTexts(db, "QRNYHZL", {"PP1", "DH", "PP2", "PP5"}, "HH = ?", {11.0}),
              QStringList({"1001", "@1", "<null>", "<null>"}));
    // The older plain password became its hash, which verifies the same text.
    const QString mm = rowTexts(db, "YGZL", {"MM"}, "XH = ?", {2.0}).value(0);
    EXPECT_TRUE(isPasswordHash(mm)) << mm.toStdString();
    EXPECT_EQ(checkPassword("old-pw", mm), PasswordCheck::Match);
    db::ResultSet rs;
    ASSERT_EQ(db.select("SELECT DJ1, YD1, DJ2, YD2, DJ5, YD5, ZTDJ1, QPSL1, YDSLLS3 FROM QRNYHZL", {}, &rs),
              "");
    ASSERT_EQ(rs.rows.size(), 1);
    const QVector<double> want = {10, 3, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < want.size(); ++i)
        EXPECT_EQ(rs.rows[0][i].toDouble(), want[i]) << rs.columns[i].name.toStdString();
    for (const char* gone : {"PP", "DJ", "YD", "JJ", "FETIONSENDID"})
        EXPECT_FALSE(db.columns("QRNYHZL").contains(gone)) << gone;
    EXPECT_FALSE(db.columns("BBGC_KHKTJCB").contains("QCS_QSS1"));
    EXPECT_TRUE(db.columns("BBGC_KHKTJCB_SP").contains("DY"));
    EXPECT_EQ(rowTexts(db, "QRNXTCS", {"DH"}, "XH = 1", {}), QStringList({"@1"}));
    EXPECT_EQ(rowTexts(db, "YGZL", {"DH", "LB"}, "XH = 2", {}), QStringList({"@1", "0"}));

    // After the rebuild the database matches the definitions, old index names gone.
    EXPECT_EQ(rebuild(db).failures, QStringList());
    EXPECT_EQ(check(db, schema::CheckMode::Upgraded), QStringList());

    const QStringList before = snapshot(db);
    const auto second = upgrade(db);
    EXPECT_EQ(second.failures, QStringList());
    EXPECT_EQ(second.executed, schema::upgradeDataFixes().size());
    EXPECT_EQ(snapshot(db), before);
}

TEST_P(Upgrade, NarrowTextColumnsAreWidenedWhereTheEngineKeepsWidths) {
    QRN_OPEN_TEST_DB(t);
    db::Database& db = *t.db();
    ASSERT_EQ(createOlderDatabase(db), "");
    ASSERT_EQ(upgrade(db).failures, QStringList());
    schema::Catalog cat(schemaEngineOf(db), server::schemaQuery(db));
    ASSERT_EQ(cat.load(), "");
    QVector<schema::ColumnInfo> cols;
    ASSERT_EQ(cat.columns("QRNBZDM", &cols), "");
    auto sm =
        std::find_if(cols.begin(), cols.end(), [](const schema::ColumnInfo& c) { return c.name == "SM"; });
    ASSERT_NE(sm, cols.end());
    if (db.engine() == db::Engine::PostgreSQL) {
        EXPECT_EQ(sm->length, 50);
    } else {
        EXPECT_EQ(sm->type, "VARCHAR(20)");  // SQLite keeps no widths; nothing to change
    }
    const QString fifty(50, QChar(u'码'));
    EXPECT_EQ(db.exec("INSERT INTO QRNBZDM (XH, SM) VALUES (?, ?)", {1.0, fifty}), "");
}

TEST_P(Upgrade, AFailedStatementIsReportedNotHidden) {
    QRN_OPEN_TEST_DB(t);
    db::Database& db = *t.db();
    ASSERT_EQ(server::createdb(db, "geheim-1"), "");
    int calls = 0;
    auto failing = [&](const QString& sql) -> QString {
        ++calls;
        return sql.startsWith("UPDATE QRNYHZL SET YD1") ? QStringLiteral("disk full") : db.exec(sql);
    };
    const auto r = schema::runUpgrade(schemaEngineOf(db), failing, server::schemaQuery(db));
    ASSERT_EQ(r.failures.size(), 1);
    EXPECT_EQ(r.failures[0], "UPDATE QRNYHZL SET YD1 = 0 WHERE YD1 IS NULL: disk full");
    EXPECT_EQ(calls, schema::upgradeDataFixes().size());  // the run went on
    EXPECT_TRUE(schema::upgradeMessage(r).startsWith("结构修改未完成, 1 条语句失败"));
}

// The server's role cannot install pg_trgm: the upgrade names what is missing, and the search
// answers all the same (by a scan) until the owner's part has run.
TEST_P(Upgrade, WithoutTheTrigramExtensionTheReportSaysSo) {
    if (GetParam() != db::Engine::PostgreSQL) GTEST_SKIP() << "PostgreSQL only";
    QRN_OPEN_TEST_DB(t);
    db::Database& db = *t.db();
    ASSERT_EQ(createOlderDatabase(db), "");
    ASSERT_EQ(db.exec("INSERT INTO QRNYHZL (XH, HH, DH, DHHM) VALUES (11, 11, '01', '0571-87654321')"), "");
    const auto first = schema::runUpgrade(schemaEngineOf(db), server::schemaExec(db), server::schemaQuery(db));
    ASSERT_EQ(first.failures.size(), 1);
    EXPECT_TRUE(first.failures[0].startsWith("QRNYHZL_DHHMTRGM: pg_trgm is not installed"))
        << first.failures[0].toStdString();
    EXPECT_EQ(schema::checkPhoneIndex(schemaEngineOf(db), server::schemaQuery(db)),
              QStringList({"extension pg_trgm: missing", "index QRNYHZL_DHHMTRGM: missing"}));
    db::ResultSet rs;
    ASSERT_EQ(db.select("SELECT XH FROM QRNYHZLHM WHERE DHHM LIKE '%87654321%'", {}, &rs), "");
    EXPECT_EQ(rs.rows.size(), 1);
    EXPECT_EQ(upgrade(db).failures, QStringList());
    EXPECT_EQ(schema::checkPhoneIndex(schemaEngineOf(db), server::schemaQuery(db)), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Engines, Upgrade, ::testing::ValuesIn(engines()), engineParamName);
