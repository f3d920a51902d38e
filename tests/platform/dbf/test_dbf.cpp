// A dBase table written with shapelib and read back; files that are not one.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <QFile>

#include "dbftable.h"
#include "testdb.h"

using qrn::dbf::DbfTable;
using qrn::dbf::readDbf;

TEST(Dbf, ReadsFieldsAndRecordsAndSkipsDeletedOnes) {
    qrn::test::TempDir dir;
    const QString path = dir.file("yh.dbf");
    DBFHandle h = DBFCreateEx(QFile::encodeName(path).constData(), "UTF-8");
    ASSERT_TRUE(h);
    ASSERT_EQ(DBFAddField(h, "glhh", FTString, 20, 0), 0);
    ASSERT_EQ(DBFAddField(h, "mc", FTString, 60, 0), 1);
    const char* rows[][2] = {{"A01", "张三"}, {"", "李四"}, {"A03", "删去"}};
    for (int r = 0; r < 3; ++r)
        for (int f = 0; f < 2; ++f) ASSERT_TRUE(DBFWriteStringAttribute(h, r, f, rows[r][f]));
    DBFMarkRecordDeleted(h, 2, 1);
    DBFClose(h);

    DbfTable t;
    QString error;
    ASSERT_TRUE(readDbf(path, &t, &error)) << error.toStdString();
    EXPECT_EQ(t.fields, QStringList({"GLHH", "MC"}));
    ASSERT_EQ(t.rows.size(), 2);
    EXPECT_EQ(t.value(0, "mc"), "张三");
    EXPECT_EQ(t.value(1, "GLHH"), "");
    EXPECT_EQ(t.value(0, "dhhm1"), "");
    EXPECT_EQ(t.indexOf("dhhm1"), -1);
}

TEST(Dbf, MissingOrDamagedFilesAreNamed) {
    qrn::test::TempDir dir;
    DbfTable t;
    QString error;
    EXPECT_FALSE(readDbf(dir.file("none.dbf"), &t, &error));
    EXPECT_TRUE(error.contains("none.dbf"));
    QFile f(dir.file("bad.dbf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a table at all");
    f.close();
    EXPECT_FALSE(readDbf(dir.file("bad.dbf"), &t, &error));
    EXPECT_TRUE(error.contains("bad.dbf"));
}

namespace {

QString fixture(const char* name) {
    return QString::fromLocal8Bit(qgetenv("QRN_SOURCE_DIR")) + QStringLiteral("/tests/fixtures/import/") +
           QLatin1String(name);
}

}  // namespace

// Tables of shapelib's writer in GBK whose bytes are also valid UTF-8: read by the code page the
// file names (its language driver, a .cpg beside it), or by the one chosen when it names none.
TEST(Dbf, TextIsDecodedByTheCodePageTheFileNames) {
    struct Case {
        const char* file;
        QByteArray chosen;
        const char* used;
        const char* name;
    } cases[] = {
        {"gbk_ldid.dbf", "UTF-8", "CP936 (LDID 0x4D)", "桶装水"},
        {"gbk_cpg.dbf", "UTF-8", "CP936 (.cpg)", "桶装水"},
        {"nocodepage.dbf", "CP936", "CP936 (文件未注明,按所选)", "桶装水"},
        // The choice is the operator's: a wrong one shows in the grid, it is not second-guessed.
        {"nocodepage.dbf", "UTF-8", "UTF-8 (文件未注明,按所选)", "Ͱװˮ"},
        {"latin_ldid.dbf", "CP936", "CP1252 (LDID 0x03)", "Müller"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.chosen.toStdString());
        DbfTable t;
        QString error;
        qrn::dbf::DbfCodePage used;
        ASSERT_TRUE(readDbf(fixture(c.file), &t, &error, c.chosen, &used)) << error.toStdString();
        EXPECT_EQ(used.describe(), QString::fromUtf8(c.used));
        EXPECT_EQ(t.value(0, "MC"), QString::fromUtf8(c.name));
    }
    DbfTable t;
    QString error;
    ASSERT_TRUE(readDbf(fixture("gbk_ldid.dbf"), &t, &error, "UTF-8"));
    EXPECT_EQ(t.value(0, "DZ"), "水站");
    EXPECT_EQ(t.value(0, "BZ1"), "郑强");
    EXPECT_EQ(t.value(1, "MC"), QString(30, QChar(u'水')));
}

TEST(Dbf, AFieldThatIsNoTextOfTheCodePageIsAFaultNotAValue) {
    DbfTable t;
    QString error;
    ASSERT_TRUE(readDbf(fixture("gbk_ldid.dbf"), &t, &error));
    ASSERT_EQ(t.rows.size(), 3);
    ASSERT_EQ(t.faults.size(), 1);
    EXPECT_EQ(t.faults[0].row, 2);
    EXPECT_EQ(t.value(2, "MC"), "");
    EXPECT_EQ(t.value(2, "DZ"), "西路");
    EXPECT_EQ(t.rowFault(2), "第3行 MC: 不是CP936文字,未读入");
    EXPECT_EQ(t.rowFault(2, {"dz"}), "");
    EXPECT_EQ(t.rowFault(1), "");

    // A code page that glibc cannot decode stops the read, naming it.
    EXPECT_FALSE(readDbf(fixture("nocodepage.dbf"), &t, &error, "NO-SUCH-PAGE"));
    EXPECT_TRUE(error.contains("NO-SUCH-PAGE")) << error.toStdString();
}
