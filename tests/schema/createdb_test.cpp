// A fresh database on both engines: schema as defined, the rows it starts with, the unique
// keys, Chinese text, and the demo rows.
#include "createdb.h"

#include <gtest/gtest.h>

#include "defaultcodes.h"
#include "demodata.h"
#include "password.h"
#include "qtprint.h"
#include "schemacheck.h"
#include "schematestutil.h"
#include "tables.h"
#include "testdb.h"

using namespace qrn;
using namespace qrn::test;

namespace {

// Holds no state of its own: each test opens a database with QRN_OPEN_TEST_DB and reaches it
// through t.db(), so no test depends on rows left by another.
class CreateDb : public ::testing::TestWithParam<db::Engine> {};

// Reads the first column of the first row as a number. No row gives -1, which no count can equal,
// while a NULL cell, such as MAX over an empty table, converts to 0. A failed select is recorded
// as a failure here and does not end the calling test.
double scalar(db::Database& db, const QString& sql, const QVariantList& params = {}) {
    db::ResultSet rs;
    const QString err = db.select(sql, params, &rs);
    EXPECT_TRUE(err.isEmpty()) << err.toStdString();
    return rs.rows.isEmpty() ? -1 : rs.rows[0][0].toDouble();
}

// A value of the column's kind; n varies it.
QVariant sample(const schema::ColumnDef& c, int n) {
    // Text is the decimal form of n cut to the column's width, so single digits stay distinct even
    // at width 1. For dates n is the day of January 2024 and must lie between 1 and 31.
    switch (c.type) {
        case schema::ColType::Varchar:
        case schema::ColType::Char:
            return QString::number(n).left(c.width);
        case schema::ColType::Date:
            return QDate(2024, 1, n);
        default:
            return n;
    }
}

}  // namespace

TEST_P(CreateDb, CreatesTheDefinedSchemaAndRefusesAnExistingDatabase) {
    QRN_OPEN_TEST_DB(t);
    db::Database& db = *t.db();
    ASSERT_EQ(server::createdb(db, "geheim-1"), "");
    EXPECT_EQ(schema::checkSchema(server::schemaEngine(db.engine()), server::schemaQuery(db),
                                  schema::CheckMode::Created),
              QStringList());
    schema::Catalog cat(server::schemaEngine(db.engine()), server::schemaQuery(db));
    ASSERT_EQ(cat.load(), "");
    EXPECT_EQ(cat.tableNames().size(), schema::allTables().size());
    // The second call meets the tables made by the first and must answer with this text instead of
    // an empty one.
    EXPECT_EQ(server::createdb(db, "geheim-1"), "数据库已存在");
}

TEST_P(CreateDb, WithoutPasswordNothingIsCreated) {
    QRN_OPEN_TEST_DB(t);
    EXPECT_FALSE(server::createdb(*t.db(), "").isEmpty());
    // The refusal has to come before the first CREATE TABLE, or a half-made database would be left
    // behind.
    EXPECT_TRUE(t.db()->tables().isEmpty());
}

TEST_P(CreateDb, StartsWithCounterUnitAdministratorCodesAndColumnDescriptions) {
    QRN_OPEN_TEST_DB(t);
    db::Database& db = *t.db();
    ASSERT_EQ(server::createdb(db, "geheim-1"), "");

    EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM DUAL"), 1);
    // The largest XH is taken over the four tables together, because the single GID in DUAL is
    // compared with all of them and not with one table's keys.
    double maxKey = 0;
    for (const char* table : {"QRNXTCS", "YGZL", "QRNBZDM", "TABLECOLUMN"})
        maxKey = std::max(maxKey, scalar(db, QStringLiteral("SELECT MAX(XH) FROM %1").arg(table)));
    EXPECT_EQ(scalar(db, "SELECT GID FROM DUAL"), maxKey);

    EXPECT_EQ(rowTexts(db, "QRNXTCS", {"DH"}, "1 = 1", {}), QStringList({"01"}));
    const QStringList admin = rowTexts(db, "YGZL", {"DH", "MM"}, "DM = ?", {"ADMIN"});
    // rowTexts gives a one-element list when the query fails or does not find exactly one row, so
    // the size must be settled before admin[1] is read.
    ASSERT_EQ(admin.size(), 2);
    EXPECT_EQ(admin[0], "01");
    EXPECT_TRUE(isPasswordHash(admin[1]));
    EXPECT_EQ(checkPassword("geheim-1", admin[1]), PasswordCheck::Match);

    // Categories with seeded 0 are checked as well: they must have no rows at all.
    for (const auto& c : schema::codeCategories())
        EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM QRNBZDM WHERE BM = ?", {c.bm}), c.seeded)
            << c.bm.toStdString();
    // Codes keep their trailing blank; keys follow the order of the default rows.
    EXPECT_EQ(rowTexts(db, "QRNBZDM", {"DM", "SM", "FIELDNAME", "QYBZ"}, "BM = ? AND BH = ?", {"JYLX", 1}),
              QStringList({"1 ", "送货", "X_SKS", "启用"}));
    // JF codes are padded to three characters, so the bound value has to carry the blank too.
    EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM QRNBZDM WHERE BM = ? AND DM = ?", {"JF", "10 "}), 1);
    // Compares row keys across categories: the GCJYLXCL row must have been numbered before the SMS
    // one. Where several SMS rows match, scalar takes the first.
    EXPECT_LT(scalar(db, "SELECT XH FROM QRNBZDM WHERE BM = 'GCJYLXCL' AND BH = 1"),
              scalar(db, "SELECT XH FROM QRNBZDM WHERE BM = 'SMS' AND SM = '商务'"));

    EXPECT_GT(scalar(db, "SELECT COUNT(*) FROM TABLECOLUMN WHERE TNAME = 'QRNYHZL'"), 20);
    EXPECT_EQ(rowTexts(db, "TABLECOLUMN", {"CLABEL", "COLTYPE"}, "TNAME = ? AND CNAME = ?", {"YGZL", "CSRQ"}),
              QStringList({"出生日期", "DATE"}));
    // MM holds the password hash in YGZL, and no table may have a description row for a column of
    // that name.
    EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM TABLECOLUMN WHERE CNAME = 'MM'"), 0);
}

// Every unique index refuses a second row with the same key and takes one that differs;
// among them XH of the eight keyed tables, SPCODE of goods and the two day-book keys.
TEST_P(CreateDb, UniqueIndexesRefuseDuplicateKeys) {
    QRN_OPEN_TEST_DB(t);
    db::Database& db = *t.db();
    ASSERT_EQ(server::createdb(db, "geheim-1"), "");
    int checked = 0;
    for (const auto& table : schema::allTables()) {
        for (const auto& ix : table.indexes) {
            if (!ix.unique) continue;
            // Seeded rows, or those left by the previous index of the same table, could already
            // hold the keys used below and spoil the result.
            ASSERT_EQ(db.exec(QStringLiteral("DELETE FROM %1").arg(table.name)), "");
            // Builds the smallest row that tests the index: its key columns get keyValue, while XH
            // and the NOT NULL columns outside the key get other. Nullable columns are left out
            // and stay NULL. For a key without XH, the calls give XH 1 with key 7, XH 2 with key 7
            // and XH 3 with key 8, so a refusal of the second row comes from the repeated key and
            // not from XH.
            auto insert = [&](int keyValue, int other) {
                QStringList cols, marks;
                QVariantList values;
                for (const auto& c : table.columns) {
                    const bool inKey = ix.columns.contains(c.name);
                    if (!inKey && !c.notNull && c.name != "XH") continue;
                    cols << c.name;
                    marks << "?";
                    values << sample(c, inKey ? keyValue : other);
                }
                return db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(table.name, cols.join(','), marks.join(',')),
                               values);
            };
            EXPECT_EQ(insert(7, 1), "") << table.name.toStdString();
            EXPECT_NE(insert(7, 2), "") << ix.name(table.name).toStdString();
            EXPECT_EQ(insert(8, 3), "") << ix.name(table.name).toStdString();
            ++checked;
        }
    }
    // Guards against a loop that passes because it met no unique index; the definitions test
    // expects the same number.
    EXPECT_EQ(checked, 11);
}

// Every write of a customer's phone list, by any statement, reaches the phone index, which
// finds a caller's number anywhere in the list: the customers it gives are those of the LIKE.
TEST_P(CreateDb, ThePhoneIndexFollowsEveryWriteAndFindsWhatTheLikeFinds) {
    QRN_OPEN_TEST_DB(t);
    db::Database& db = *t.db();
    ASSERT_EQ(server::createdb(db, "geheim-1"), "");
    // Searches the phone index for a part of a number. The keys are sorted as text because the
    // query has no ORDER BY, so the lists can be compared directly.
    const auto keys = [&](const QString& number) {
        db::ResultSet rs;
        EXPECT_EQ(db.select("SELECT XH FROM QRNYHZLHM WHERE DHHM LIKE ?", {"%" + number + "%"}, &rs), "");
        QStringList out;
        for (const auto& r : rs.rows) out << QString::number(r[0].toDouble());
        out.sort();
        return out;
    };
    // Runs the same pattern against the customer table itself, as the reference for keys.
    const auto liked = [&](const QString& number) {
        db::ResultSet rs;
        EXPECT_EQ(db.select("SELECT XH FROM QRNYHZL WHERE DHHM LIKE ?", {"%" + number + "%"}, &rs), "");
        QStringList out;
        for (const auto& r : rs.rows) out << QString::number(r[0].toDouble());
        out.sort();
        return out;
    };
    // The four rows cover a list with outer blanks, a NULL list, quotes with an empty entry, and a
    // number behind a country prefix. One statement inserts them all, so the index must take up
    // every row of it.
    ASSERT_EQ(
        db.exec("INSERT INTO QRNYHZL (XH, HH, DH, DHHM) VALUES (901, 901, '01', ?), (902, 902, '01', NULL), "
                "(903, 903, '01', ?), (904, 904, '01', ?)",
                {" 13800001111/0755-1234 ", "8'8\"8/ /", "+8613800001111"}),
        "");
    EXPECT_EQ(keys("13800001111"), QStringList({"901", "904"}));
    EXPECT_EQ(keys("8'8"), QStringList({"903"}));
    // Three kinds of update: the first extends a list in place, the second fills a NULL list and
    // changes the key from 902 to 912 at once, and the third touches every row but leaves the
    // lists alone.
    ASSERT_EQ(db.exec("UPDATE QRNYHZL SET DHHM = DHHM || '/66660000' WHERE XH = 901"), "");
    ASSERT_EQ(db.exec("UPDATE QRNYHZL SET DHHM = '13800002222', XH = 912 WHERE XH = 902"), "");
    ASSERT_EQ(db.exec("UPDATE QRNYHZL SET MC = '张三'"), "");
    // "13" and "8" are shorter than a trigram, and the underscore in "_0000" is LIKE's wildcard
    // for one character. The index must still give what the plain LIKE gives.
    for (const char* number : {"13800001111", "6666", "0755-12", "1234", "2222", "13", "8", "_0000"})
        EXPECT_EQ(keys(number), liked(number)) << number;
    EXPECT_EQ(keys("2222"), QStringList({"912"}));
    ASSERT_EQ(db.exec("DELETE FROM QRNYHZL WHERE XH = 901"), "");
    // Only customer 901 had 66660000 in its list, so its entry must have gone with the row.
    EXPECT_EQ(keys("6666"), QStringList());
    db::ResultSet plan;
    if (db.engine() == db::Engine::SQLite) {
        ASSERT_EQ(db.select("EXPLAIN QUERY PLAN SELECT XH FROM QRNYHZLHM WHERE DHHM LIKE ?", {"%13800001111%"},
                            &plan),
                  "");
        EXPECT_TRUE(plan.rows.value(0).last().toString().contains("VIRTUAL TABLE INDEX"))
            << plan.rows.value(0).last().toString().toStdString();
    } else {
        // Without statistics of a large table the planner may still scan; with a scan forbidden
        // it must be able to take the index.
        ASSERT_EQ(db.exec("SET enable_seqscan = off"), "");
        ASSERT_EQ(db.select("EXPLAIN SELECT XH FROM QRNYHZLHM WHERE DHHM LIKE '%13800001111%'", {}, &plan), "");
        // The index may be named in a lower step of the plan, so all steps are joined before the
        // search. PostgreSQL folds unquoted names to lower case, hence the case-insensitive match.
        QStringList steps;
        for (const auto& r : plan.rows) steps << r.value(0).toString();
        EXPECT_TRUE(steps.join('|').contains("qrnyhzl_dhhmtrgm", Qt::CaseInsensitive))
            << steps.join('|').toStdString();
        // The setting lasts for the whole session, so it is put back.
        db.exec("RESET enable_seqscan");
    }
}

TEST_P(CreateDb, ChineseTextAndFullWidthCodesRoundTrip) {
    QRN_OPEN_TEST_DB(t);
    db::Database& db = *t.db();
    ASSERT_EQ(server::createdb(db, "geheim-1"), "");
    // The values follow the column list of the INSERT below; the two orders must change together.
    const QVariantList line = {1001.0, "01",       "张三水店", "人民路1号3栋201",
                               "销售", "入账取消", "送货",     QDate(2024, 3, 5)};
    ASSERT_EQ(
        db.exec("INSERT INTO QRNLDZL (XH, DH, MC, DZ, JYLX, DJLXSM, SHFS, JYDATA) VALUES (?,?,?,?,?,?,?,?)",
                line),
        "");
    EXPECT_EQ(rowTexts(db, "QRNLDZL", {"MC", "DZ", "JYLX", "DJLXSM", "SHFS"}, "XH = ?", {1001.0}),
              QStringList({"张三水店", "人民路1号3栋201", "销售", "入账取消", "送货"}));
    EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM QRNLDZL WHERE JYDATA = ?", {QDate(2024, 3, 5)}), 1);
    ASSERT_EQ(db.exec("INSERT INTO BBGC_KHKTJCB (XH, HH, DH, PCDATA, MC) VALUES (?,?,?,?,?)",
                      {1.0, 5.0, "@1", "20240305", "李氏贸易公司"}),
              "");
    EXPECT_EQ(rowTexts(db, "BBGC_KHKTJCB", {"DH", "PCDATA", "MC"}, "HH = ?", {5.0}),
              QStringList({"@1", "20240305", "李氏贸易公司"}));
}

TEST_P(CreateDb, DemoDataIsSeparateAndComplete) {
    QRN_OPEN_TEST_DB(t);
    db::Database& db = *t.db();
    ASSERT_EQ(server::createdb(db, "geheim-1"), "");
    EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM QRNYHZL"), 0);
    EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM QRNWZZDMODEL"), 0);

    ASSERT_EQ(server::insertDemoData(db), "");
    EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM QRNWZZDMODEL"), 5);
    EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM QRNYHZL WHERE DHHM IS NOT NULL AND HH = XH AND DH = '01'"), 3);
    EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM YGZL WHERE LX = '送水员'"), 2);
    // A column left NULL would not satisfy "= 0", so the count of 3 also shows that the demo
    // customers carry real zeros.
    EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM QRNYHZL WHERE YE = 0 AND YDSL = 0 AND QPSL = 0 AND DJ2 = 0"),
              3);
    // GID must again stand at the last key given out, which this expects among the staff rows.
    EXPECT_EQ(scalar(db, "SELECT GID FROM DUAL"), scalar(db, "SELECT MAX(XH) FROM YGZL"));
    EXPECT_EQ(scalar(db, "SELECT NEXTVALGLHH FROM QRNXTCS WHERE DH = '01'"), 4);
    // A second run must be refused and must add nothing: the models stay at 5.
    EXPECT_NE(server::insertDemoData(db), "");
    EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM QRNWZZDMODEL"), 5);
}

// The TEST_P bodies run only through this instantiation, once for each value that engines()
// returns.
INSTANTIATE_TEST_SUITE_P(Engines, CreateDb, ::testing::ValuesIn(engines()), engineParamName);
