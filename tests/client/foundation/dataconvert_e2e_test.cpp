// The dBase customer import into a running system.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <QFile>

#include "clientsession.h"
#include "dataaccess.h"
#include "dataconvert.h"
#include "qrndm.h"
#include "serverfixture.h"

using namespace qrn::client;
using namespace qrn::client::test;
using qrn::test::ServerFixture;

namespace {

// Runs the customer import end to end on each database engine: a dBase file is written with
// shapelib, read back into a DbfTable and passed to importdbf, and the rows are then counted and
// read in QRNYHZL through the logged-in session. The login has to come first, because both the
// import and the checks go through that session. The second argument of importdbf ends up as the
// DH of the rows, which keeps the two imports apart: 09 for the complete file, 08 for the refused
// one.
class DataConvertE2E : public ::testing::TestWithParam<qrn::db::Engine> {};

// A dBase table with the given fields (text) and records.
void writeDbf(const QString& path, const QStringList& fields, const QList<QStringList>& rows) {
    DBFHandle h = DBFCreateEx(QFile::encodeName(path).constData(), "UTF-8");
    ASSERT_TRUE(h);
    // Every field is 60 bytes wide; a Chinese character takes three bytes in UTF-8, so 20 of them
    // fit.
    for (const QString& f : fields) DBFAddField(h, f.toLatin1().constData(), FTString, 60, 0);
    for (int r = 0; r < rows.size(); ++r)
        for (int f = 0; f < fields.size(); ++f)
            DBFWriteStringAttribute(h, r, f, rows[r][f].toUtf8().constData());
    DBFClose(h);
}

// Reopens CdsQrntemp2, the dataset the test also reads through c, so it may run only after the
// checks on c's rows are done.
int customers(const QString& dh) {
    ClientDataSet& t = frmqrndm->CdsQrntemp2;
    EXPECT_TRUE(Openwithsql(t, "SELECT COUNT(*) AS N FROM QRNYHZL WHERE DH = :d", {{"d", dh}}));
    return t.value("N").toInt();
}

}  // namespace

TEST_P(DataConvertE2E, DbfRowsAreInsertedEveryTimeAndAMissingColumnStopsTheFile) {
    QRN_START_SERVER(sys);
    ClientSession s(sys.port());
    ASSERT_TRUE(s.login("ADMIN", ServerFixture::kAdminPassword));
    const QStringList fields{"glhh", "mc", "dz", "dhhm1", "dhhm2", "bz1"};
    writeDbf(s.dir.file("yh.dbf"), fields,
             {{" D1 ", " 张三 ", "东街1号", "5551234", "13", " 老客户 "},
              {"", "无卡", "西街", "5550000", "139", ""}});
    qrn::dbf::DbfTable t;
    QString error;
    ASSERT_TRUE(qrn::dbf::readDbf(s.dir.file("yh.dbf"), &t, &error));
    // The blanks around 09 are trimmed, since the rows are found under DH = '09' below.
    const ImportCounts first = importdbf(t, " 09 ", &error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(importSummary(first), "插入 2, 跳过 0, 失败 0");
    ClientDataSet& c = frmqrndm->CdsQrntemp2;
    ASSERT_TRUE(Openwithsql(c, "SELECT * FROM QRNYHZL WHERE DH = '09' ORDER BY MC"));
    ASSERT_EQ(c.recordCount(), 2);
    EXPECT_EQ(c.text("MC"), "张三");
    EXPECT_EQ(c.text("GLHH"), "D1");
    EXPECT_EQ(c.text("DHHM"), "5551234");  // "13" is not longer than 2 characters
    EXPECT_EQ(c.text("BZ"), "老客户");
    EXPECT_EQ(c.text("YPFS"), "租用");
    EXPECT_EQ(c.text("FKFS"), "现金");
    EXPECT_EQ(c.text("HH"), c.text("XH"));
    c.next();
    // Both numbers are longer than two characters here, so they are joined with a slash.
    EXPECT_EQ(c.text("DHHM"), "5550000/139");
    // The same table again inserts every row again.
    EXPECT_EQ(importdbf(t, "09", &error).inserted, 2);
    EXPECT_EQ(customers("09"), 4);

    writeDbf(s.dir.file("short.dbf"), {"glhh", "mc", "dz", "dhhm1", "bz1"}, {{"E1", "李四", "", "", ""}});
    ASSERT_TRUE(qrn::dbf::readDbf(s.dir.file("short.dbf"), &t, &error));
    EXPECT_EQ(importdbf(t, "08", &error).inserted, 0);
    EXPECT_EQ(error, "缺少字段 dhhm2");
    // The row has a code and a name, yet nothing is stored: the missing column is noticed before
    // the first insert.
    EXPECT_EQ(customers("08"), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, DataConvertE2E, ::testing::ValuesIn(qrn::test::engines()),
                         qrn::test::engineParamName);
