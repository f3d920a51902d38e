/*
 * Exercises IniFile and the readinistr and writeinistr helpers, which work on PC.INI in a given
 * folder, against real files in a temporary folder. Most tests plant exact bytes, go through the
 * class and compare the whole file afterwards, so that order, foreign lines, line ends and
 * encoding are checked along with the values. The last test has many processes and threads write
 * to one file at once.
 */
#include "inifile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "qtprint.h"
#include "writers.h"

using namespace qrn;

namespace {

// An unreadable file and an empty one both give an empty array, so comparisons should expect some
// content.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE needs a void function and leaves just this helper on failure; the calling test is
// marked failed but runs on.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class IniFileTest : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    QString folder() const { return dir.path() + QLatin1Char('/'); }
    QString file(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

}  // namespace

TEST_F(IniFileTest, ReadinistrWritesTheDefaultWhenMissingOrEmpty) {
    // A missing file: created with the section and the default.
    EXPECT_EQ(readinistr(folder(), QStringLiteral("客户存桶"), QStringLiteral("2")), QStringLiteral("2"));
    // Reading has a side effect here: the default ends up on disk, and that is why the next call
    // with "9" still answers "2".
    EXPECT_EQ(readBytes(file("PC.INI")), QByteArray("[客户存桶]\nsubstr=2\n"));
    // Now the value stands in the file and wins over another default.
    EXPECT_EQ(readinistr(folder(), QStringLiteral("客户存桶"), QStringLiteral("9")), QStringLiteral("2"));

    // An empty value: the default is written back.
    writeBytes(file("PC.INI"), "[安全库存]\nsubstr=\n");
    // A key with nothing after "=" counts as missing, so the default is both returned and filled
    // in on the same line, without a second key being added.
    EXPECT_EQ(readinistr(folder(), QStringLiteral("安全库存"), QStringLiteral("0")), QStringLiteral("0"));
    EXPECT_EQ(readBytes(file("PC.INI")), QByteArray("[安全库存]\nsubstr=0\n"));

    // A non-empty value is returned untrimmed.
    writeBytes(file("PC.INI"), "[服务器可见]\nsubstr= 1 \n");
    // The blanks on both sides survive, so a caller comparing with "1" has to trim first.
    EXPECT_EQ(readinistr(folder(), QStringLiteral("服务器可见"), QStringLiteral("0")), QStringLiteral(" 1 "));
}

TEST_F(IniFileTest, WritesKeepOrderAndUnknownLines) {
    writeBytes(file("PC.INI"),
               "; written by hand\n"
               "[b]\n"
               "substr=1\n"
               "a line without a key\n"
               "\n"
               "[A]\n"
               "Substr=x\n");
    IniFile ini(file("PC.INI"));
    // Section "a" finds "[A]" and key "substr" finds "Substr"; the value changes in place and the
    // file keeps its own spelling of both names.
    ASSERT_TRUE(
        ini.setValue(QStringLiteral("a"), QStringLiteral("substr"), QStringLiteral("y")));  // any case
    // A new key goes after the section's last non-blank line, so the empty line before "[A]" still
    // separates the sections.
    ASSERT_TRUE(ini.setValue(QStringLiteral("b"), QStringLiteral("other"), QStringLiteral("2")));
    // A line break inside a value would split the entry in two; CR LF becomes one space, giving
    // "two lines".
    ASSERT_TRUE(ini.setValue(QStringLiteral("c"), QStringLiteral("substr"), QStringLiteral("two\r\nlines")));
    EXPECT_EQ(readBytes(ini.path()), QByteArray("; written by hand\n"
                                                "[b]\n"
                                                "substr=1\n"
                                                "a line without a key\n"
                                                "other=2\n"
                                                "\n"
                                                "[A]\n"
                                                "Substr=y\n"
                                                "[c]\n"
                                                "substr=two lines\n"));
    // Names come back in file order and in the file's spelling, "A" and not the "a" used for
    // writing.
    EXPECT_EQ(ini.sections(), QStringList({"b", "A", "c"}));
    // The line without "=" stays in the file but is not reported as a key.
    EXPECT_EQ(ini.keys(QStringLiteral("b")), QStringList({"substr", "other"}));
    EXPECT_EQ(ini.value(QStringLiteral("B"), QStringLiteral("SUBSTR")), QStringLiteral("1"));
    EXPECT_EQ(ini.value(QStringLiteral("b"), QStringLiteral("none"), QStringLiteral("d")),
              QStringLiteral("d"));

    ASSERT_TRUE(ini.remove(QStringLiteral("b"), QStringLiteral("other")));
    // Without a key the whole section goes, header included, while the blank line that belongs to
    // "[b]" remains.
    ASSERT_TRUE(ini.remove(QStringLiteral("A")));
    // Removing what is not there counts as success and leaves the file as it was.
    ASSERT_TRUE(ini.remove(QStringLiteral("missing")));
    EXPECT_EQ(readBytes(ini.path()), QByteArray("; written by hand\n"
                                                "[b]\n"
                                                "substr=1\n"
                                                "a line without a key\n"
                                                "\n"
                                                "[c]\n"
                                                "substr=two lines\n"));
    EXPECT_FALSE(ini.hasSection(QStringLiteral("A")));
}

TEST_F(IniFileTest, ReadsGbkAndRewritesInUtf8KeepingCrLf) {
    // [服务器可见] substr=1 in GBK with Windows line ends, as a Windows installation left it.
    writeBytes(file("PC.INI"), QByteArray::fromHex("5b") + QByteArray::fromHex("b7fecef1c6f7bfc9bcfb") +
                                   "]\r\nsubstr=1\r\n[x]\r\nsubstr=" + QByteArray::fromHex("d5c5c8fd") +
                                   "\r\n");
    IniFile ini(file("PC.INI"));
    EXPECT_EQ(ini.value(QStringLiteral("服务器可见"), QStringLiteral("substr")), QStringLiteral("1"));
    EXPECT_EQ(ini.value(QStringLiteral("x"), QStringLiteral("substr")), QStringLiteral("张三"));
    // One write converts the whole file: the untouched GBK sections come out as UTF-8 too, and the
    // appended lines take over the file's CR LF ends.
    ASSERT_TRUE(writeinistr(folder(), QStringLiteral("顺承上日"), QStringLiteral("0")));
    EXPECT_EQ(readBytes(ini.path()),
              QByteArray("[服务器可见]\r\nsubstr=1\r\n[x]\r\nsubstr=张三\r\n[顺承上日]\r\nsubstr=0\r\n"));
}

TEST_F(IniFileTest, UnwritableFileIsReported) {
    // This folder is never created, so the file cannot be created in it either.
    const QString folder = dir.filePath(QStringLiteral("missing/"));
    QString error;
    EXPECT_FALSE(IniFile(folder + QStringLiteral("PC.INI")).setValue("s", "substr", "1", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(writeinistr(folder, QStringLiteral("s"), QStringLiteral("1")));
}

TEST_F(IniFileTest, AddUniqueSectionTakesTheFirstFreeName) {
    IniFile ini(file("LOG.INI"));
    // Builds the name to try for attempt n. Counting starts at 2, since the plain name is the
    // first attempt: e-1, then e#2-1, then e#3-1.
    auto mark = [](int n) { return QStringLiteral("e#%1-1").arg(n); };
    EXPECT_EQ(ini.addUniqueSection("e-1", "substr", "a", mark), QStringLiteral("e-1"));
    EXPECT_EQ(ini.addUniqueSection("e-1", "substr", "b", mark), QStringLiteral("e#2-1"));
    EXPECT_EQ(ini.addUniqueSection("e-1", "substr", "c", mark), QStringLiteral("e#3-1"));
    // The first entry must keep its value; a clash leads to a new section and not to an overwrite.
    EXPECT_EQ(ini.value("e-1", "substr"), QStringLiteral("a"));
    EXPECT_EQ(ini.value("e#3-1", "substr"), QStringLiteral("c"));
}

// Writers in other threads and other processes never lose each other's keys.
TEST_F(IniFileTest, ConcurrentWritersLoseNoKey) {
    const QString path = file("PC.INI");
    constexpr int kWriters = 10, kKeys = 10;
    // Every key is set through a fresh IniFile, so each write has to start from what the other
    // writers have put on disk by then.
    auto writeAll = [&](int w) {
        bool ok = true;
        for (int k = 0; k < kKeys; ++k)
            ok = IniFile(path).setValue(QStringLiteral("w%1").arg(w), QStringLiteral("k%1").arg(k),
                                        QString::number(k)) &&
                 ok;
        return ok;
    };
    EXPECT_EQ(runWritersAtOnce(kWriters, kWriters, writeAll), 0);
    IniFile ini(path);
    // Processes take numbers 0 to 9 and threads 10 to 19, so 20 sections of 10 keys must stand in
    // the file.
    ASSERT_EQ(ini.sections().size(), 2 * kWriters);
    for (int w = 0; w < 2 * kWriters; ++w)
        EXPECT_EQ(ini.keys(QStringLiteral("w%1").arg(w)).size(), kKeys) << w;
}
