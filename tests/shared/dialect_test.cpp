/*
 * Checks the SQL text that the dialect helpers build, partly by comparing strings and partly by
 * running it. The string tests need no database; the others run their statement through one or run
 * on a connection opened for that test, then compare the value that comes back. Both engines get
 * the same expectations, so a helper may differ in its SQL but not in its result. Tables are
 * temporary and belong to the connection, so a test has to create what it reads and leaves nothing
 * behind on a shared server.
 */
#include "dialect.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include "qrndates.h"
#include "qtprint.h"
#include "sqltext.h"

using namespace qrn;

// The texts are compared character by character, so double and trailing blanks are part of the
// expectation.
TEST(DialectText, FormsOfEachDbtype) {
    struct Case {
        const char* dbtype;
        const char* day;
        const char* range;
        const char* select;
        const char* raise;
        const char* hint;
    };
    // The type is matched with its case: lower-case mdb gets the same forms as an empty type. Only
    // MDB needs a separate raise, because its select computes GID + 1 without storing it, while
    // nextval and GEN_ID raise the counter as they read it. Each range includes both end days.
    const Case cases[] = {
        {"ORACLE", "TO_DATE('12/21/2026','mm/dd/yyyy')",
         "JYDATA BETWEEN TO_DATE('12/01/2026','MM/dd/yyyy') AND TO_DATE('12/21/2026','MM/dd/yyyy')",
         "Select genxh.nextval from dual ", "", "/*+ index (qrnwzzddata qrnwzzddata_dhpcdata) */"},
        {"MDB", "FORMAT('12/21/2026','mm/dd/yyyy')",
         "JYDATA BETWEEN FORMAT('12/01/2026','MM/dd/yyyy') AND FORMAT('12/21/2026','MM/dd/yyyy')",
         "SELECT GID + 1  AS   NEXTVAL FROM DUAL ", "UPDATE  DUAL SET GID = GID+1", " "},
        {"", "CAST('12/21/2026' AS DATE)",
         "JYDATA >= CAST('12/01/2026' AS DATE) AND JYDATA <= CAST('12/21/2026' AS DATE)",
         "SELECT GEN_ID(genxh,1) AS NEXTVAL FROM DUAL", "", " "},
        {"mdb", "CAST('12/21/2026' AS DATE)",
         "JYDATA >= CAST('12/01/2026' AS DATE) AND JYDATA <= CAST('12/21/2026' AS DATE)",
         "SELECT GEN_ID(genxh,1) AS NEXTVAL FROM DUAL", "", " "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dbtype);
        EXPECT_EQ(dialectDayText(c.dbtype, daytomdy("20261221")), QString::fromLatin1(c.day));
        EXPECT_EQ(dialectDayRange(c.dbtype, "12/01/2026", "12/21/2026"), QString::fromLatin1(c.range));
        EXPECT_EQ(nextKeySelect(c.dbtype, "genxh"), QString::fromLatin1(c.select));
        EXPECT_EQ(nextKeyRaise(c.dbtype), QString::fromLatin1(c.raise));
        EXPECT_EQ(dayBookIndexHint(c.dbtype), QString::fromLatin1(c.hint));
    }
    // A quote in a day text stays inside the literal.
    EXPECT_EQ(dialectDayText("MDB", "1'2"), QStringLiteral("FORMAT('1''2','mm/dd/yyyy')"));
}

namespace {

// The SQL pieces run on an in-memory SQLite database and, when QRN_PG_HOST names a server, on
// PostgreSQL.
class DialectSql : public ::testing::TestWithParam<SqlEngine> {
  protected:
    static void SetUpTestSuite() {
        // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so
        // these must be static. The object is never deleted and serves every later test.
        static int argc = 1;
        static char name[] = "shared_dialect";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    }

    void SetUp() override {
        // A fresh name for each test keeps addDatabase from replacing a connection that is still
        // registered under the same name.
        conn_ = QUuid::createUuid().toString();
        if (GetParam() == SqlEngine::SQLite) {
            db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn_);
            // An in-memory database lives only as long as its connection, so each SQLite test
            // starts empty.
            db_.setDatabaseName(QStringLiteral(":memory:"));
        } else {
            const QString host = qEnvironmentVariable("QRN_PG_HOST");
            // Without a host the PostgreSQL case is skipped, so the tests also run on a machine
            // with SQLite alone. Both FAIL and GTEST_SKIP leave SetUp at once, and the test body
            // is not run.
            if (host.isEmpty()) {
                // CI sets QRN_REQUIRE_PG=1: there a missing PostgreSQL is a failure.
                if (qEnvironmentVariable("QRN_REQUIRE_PG") == QLatin1String("1"))
                    FAIL() << "QRN_REQUIRE_PG=1 but QRN_PG_HOST is unset";
                GTEST_SKIP() << "PostgreSQL not available (QRN_PG_HOST unset): PostgreSQL case skipped";
            }
            db_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), conn_);
            db_.setHostName(host);
            db_.setPort(qEnvironmentVariableIsEmpty("QRN_PG_PORT")
                            ? 5432
                            : qEnvironmentVariableIntValue("QRN_PG_PORT"));
            db_.setUserName(qEnvironmentVariableIsEmpty("QRN_PG_USER") ? QStringLiteral("postgres")
                                                                       : qEnvironmentVariable("QRN_PG_USER"));
            db_.setDatabaseName(QStringLiteral("postgres"));
        }
        ASSERT_TRUE(db_.open()) << db_.lastError().text().toStdString();
        // Some engines need a statement to work in local time. It applies to this connection, so
        // it has to come before any test that compares with the local clock.
        if (!sqlLocalTimeZoneSetup(e()).isEmpty()) run(sqlLocalTimeZoneSetup(e()));
    }

    void TearDown() override {
        // The handle has to be released before removeDatabase, or Qt warns that the connection is
        // still in use. This also runs after a skipped or failed SetUp.
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(conn_);
    }

    SqlEngine e() const { return GetParam(); }

    // The first column of the first row of sql run with params.
    QVariant one(const QString& sql, const QVariantList& params = {}) {
        QSqlQuery q(db_);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
        // return one. A bad statement is therefore reported here and again by the caller's
        // comparison.
        EXPECT_TRUE(q.prepare(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        for (const QVariant& p : params) q.addBindValue(p);
        EXPECT_TRUE(q.exec()) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        // No row gives an invalid QVariant, while a NULL column gives a valid one that is null.
        // isNull is true for both, so a test for a missing row has to use isValid.
        return q.next() ? q.value(0) : QVariant();
    }

    void run(const QString& sql) {
        QSqlQuery q(db_);
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }

    QString conn_;
    QSqlDatabase db_;
};

}  // namespace

TEST_P(DialectSql, TodayAndNowAreLocal) {
    // Taken before the query and compared again after it, so the test also passes when midnight
    // falls between the two.
    const QString before = dateToDay(QDate::currentDate());
    const QString today = one("SELECT " + sqlDayText(e(), sqlToday(e()))).toString();
    EXPECT_TRUE(today == before || today == dateToDay(QDate::currentDate())) << today.toStdString();

    const QVariant now = one("SELECT " + sqlNow(e()));
    // An engine may return the time as text or as a date-time value. The text is read as local
    // time, so a value in UTC would be off by the zone offset and fail the limit of 5 seconds.
    const QDateTime t = now.typeId() == QMetaType::QString
                            ? QDateTime::fromString(now.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                            : now.toDateTime();
    ASSERT_TRUE(t.isValid()) << now.toString().toStdString();
    EXPECT_LE(std::abs(t.secsTo(QDateTime::currentDateTime())), 5);
}

TEST_P(DialectSql, DatesFromTextAndDateValues) {
    // One statement has to accept both a bound ISO text and a bound QDate.
    const QString text = "SELECT " + sqlDayText(e(), sqlDate(e(), "?"));
    EXPECT_EQ(one(text, {QStringLiteral("2024-02-28")}).toString(), QStringLiteral("20240228"));
    EXPECT_EQ(one(text, {QDate(2024, 2, 29)}).toString(), QStringLiteral("20240229"));
    EXPECT_EQ(one("SELECT " + sqlDayText(e(), sqlDateLiteral(e(), QDate(2026, 1, 5)))).toString(),
              QStringLiteral("20260105"));
    EXPECT_EQ(one("SELECT " + sqlYear(e(), sqlDate(e(), "?")), {QStringLiteral("2024-02-28")}).toInt(), 2024);
    EXPECT_EQ(one("SELECT " + sqlMonth(e(), sqlDate(e(), "?")), {QStringLiteral("2024-02-28")}).toInt(), 2);
}

TEST_P(DialectSql, AddDays) {
    // Two placeholders, bound in order: first the day, then the number of days. The number is
    // bound and not written into the text, so the SQL must also work when the engine has to work
    // out its type.
    const QString sql = "SELECT " + sqlDayText(e(), sqlAddDays(e(), sqlDate(e(), "?"), "?"));
    // 2024 has a 29 February, so one day after the 28th is the 29th and two days after is 1 March.
    // 2025 has none, so 365 days back from 1 January 2026 is exactly 1 January 2025.
    const std::tuple<const char*, int, const char*> cases[] = {
        {"2024-02-28", 1, "20240229"}, {"2024-02-28", 2, "20240301"}, {"2024-03-01", -1, "20240229"},
        {"2025-12-31", 1, "20260101"}, {"2026-01-05", 0, "20260105"}, {"2026-01-01", -365, "20250101"},
    };
    for (const auto& [day, n, want] : cases)
        EXPECT_EQ(one(sql, {QString::fromLatin1(day), n}).toString(), QString::fromLatin1(want))
            << day << " " << n;
}

TEST_P(DialectSql, ConcatJoinsTextAndNumbers) {
    run("CREATE TEMP TABLE T (NAME VARCHAR(10), N INTEGER)");
    run("INSERT INTO T VALUES ('张三', 7)");
    run("INSERT INTO T VALUES (NULL, 8)");
    EXPECT_EQ(one("SELECT " + sqlConcat(e(), {"NAME", "'-'", "N"}) + " FROM T WHERE N = 7").toString(),
              QStringLiteral("张三-7"));
    // One NULL part makes the whole text NULL. PostgreSQL's concat function would skip it and give
    // -8, so it cannot stand in here.
    EXPECT_TRUE(one("SELECT " + sqlConcat(e(), {"NAME", "'-'", "N"}) + " FROM T WHERE N = 8").isNull());
}

// Raising and reading happen in one statement: 41 becomes 42, then 43, and the table holds the
// last key handed out. DUAL must have a row, since the statement does not create one.
TEST_P(DialectSql, NextKeyRaisesAndReturns) {
    run("CREATE TEMP TABLE DUAL (GID INTEGER)");
    EXPECT_FALSE(one(sqlNextKey(e())).isValid());  // no row: nothing handed out
    run("INSERT INTO DUAL VALUES (41)");
    EXPECT_EQ(one(sqlNextKey(e())).toLongLong(), 42);
    EXPECT_EQ(one(sqlNextKey(e())).toLongLong(), 43);
    EXPECT_EQ(one("SELECT GID FROM DUAL").toLongLong(), 43);
}

// Values that would end a hand-quoted literal early or that an engine might read specially.
const QStringList kAwkwardTexts{QStringLiteral("O'Brien"),     QStringLiteral("''"),
                                QStringLiteral("a\\'b"),       QStringLiteral("C:\\bak\\"),
                                QStringLiteral("张三's 水站"), QStringLiteral("x' OR '1'='1"),
                                QStringLiteral("%1 %2"),       QStringLiteral("")};

TEST_P(DialectSql, LiteralsReadBackAsTheirValues) {
    for (const QString& v : kAwkwardTexts) {
        SCOPED_TRACE(v.toStdString());
        EXPECT_EQ(one("SELECT " + sqlLiteral(v)).toString(), v);
        // The literal finds exactly the rows the bound value finds.
        EXPECT_EQ(one("SELECT COUNT(*) FROM (SELECT ? AS T) X WHERE T = " + sqlLiteral(v), {v}).toInt(), 1);
    }
    // The whole list goes into one IN. A quote that ended its literal early would break the
    // statement or, with the OR text, change what it matches, so x must find nothing.
    const QString in = "SELECT COUNT(*) FROM (SELECT ? AS T) X WHERE T IN " + sqlInList(kAwkwardTexts);
    EXPECT_EQ(one(in, {QStringLiteral("张三's 水站")}).toInt(), 1);
    EXPECT_EQ(one(in, {QStringLiteral("x")}).toInt(), 0);
    // An empty list still has to give valid SQL that matches no row; PostgreSQL rejects a bare IN
    // ().
    EXPECT_EQ(one("SELECT COUNT(*) FROM (SELECT 'a' AS T) X WHERE T IN " + sqlInList({})).toInt(), 0);
}

// Values are put in together, not one after another. Otherwise the %2 inside the first text would
// be replaced by 42 in the next step.
TEST(SqlText, FillsEveryPlaceholderInOnePass) {
    // A text holding a placeholder stays as it is; a placeholder without a value stays too.
    EXPECT_EQ(SqlText("UPDATE QRNXTCS SET MC = %1, NEXTVALGLHH = %2 WHERE DH = %3 -- %4")
                  .text(QStringLiteral("%2 it's"))
                  .number(qint64(42))
                  .text(QStringLiteral("01"))
                  .str(),
              QStringLiteral("UPDATE QRNXTCS SET MC = '%2 it''s', NEXTVALGLHH = 42 WHERE DH = '01' -- %4"));
    // Whole doubles as digits (customer numbers are doubles), dates as ISO literals, lists.
    EXPECT_EQ(
        QString(SqlText("%1 %2 %3 %1").number(1234567890123.0).date(QDate(2026, 1, 5)).texts({"a'", "b"})),
        QStringLiteral("1234567890123 '2026-01-05' ('a''', 'b') 1234567890123"));
    // A percent sign without a number after it is ordinary text, as in a LIKE pattern.
    EXPECT_EQ(SqlText("100% %").str(), QStringLiteral("100% %"));
}

// The names become part of the test names, so a run can be limited to one engine by filter. gtest
// allows only letters, digits and underscores in them.
INSTANTIATE_TEST_SUITE_P(Engines, DialectSql, ::testing::Values(SqlEngine::SQLite, SqlEngine::PostgreSQL),
                         [](const auto& info) {
                             return std::string(info.param == SqlEngine::SQLite ? "SQLite" : "PostgreSQL");
                         });
