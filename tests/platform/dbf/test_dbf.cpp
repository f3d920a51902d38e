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
