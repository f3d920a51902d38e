/*
 * Writes entries through ErrorLog into a temporary folder and reads them back through IniFile, so
 * a lost or overwritten entry shows up as a missing value. Entry names carry a timestamp to the
 * second, and the tests centre on what happens when several entries share one. Single entries,
 * three-part entries and writers in separate processes and threads are covered. Each test gets its
 * own folder from the fixture.
 */
#include "errorlog.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include "inifile.h"
#include "qtprint.h"
#include "writers.h"

using namespace qrn;

namespace {

class ErrorLogTest : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    QString folder() const { return dir.path() + QLatin1Char('/'); }
    // Every value in the log.
    QSet<QString> values() const {
        IniFile ini(folder() + QStringLiteral("PCERRORLOG.INI"));
        QSet<QString> out;
        // A set drops order and repeats, so a test that must count entries has to ask for
        // sections() itself.
        for (const QString& s : ini.sections()) out << ini.value(s, QStringLiteral("substr"));
        return out;
    }
};

}  // namespace

TEST_F(ErrorLogTest, EntriesOfOneSecondAllSurvive) {
    ErrorLog log(folder(), kOriginServer);
    EXPECT_EQ(log.path(), folder() + QStringLiteral("PCERRORLOG.INI"));
    // Three writes span at most two seconds, so at least two of them share one.
    const QStringList names = {log.write("a"), log.write("b"), log.write("c")};
    // Fourteen digits of timestamp, then a mark from the second entry of that second on: nothing,
    // #2 or #3.
    const QRegularExpression form(QStringLiteral("^服务器信息\\d{14}(#[23])?$"));
    for (const QString& n : names) EXPECT_TRUE(form.match(n).hasMatch()) << n.toStdString();
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 3);
    // If the clock ticks after the first write, names[1] is unmarked and names[2] takes #2;
    // otherwise names[1] already has it.
    EXPECT_TRUE(names[1].endsWith(QLatin1String("#2")) || names[2].contains(QLatin1Char('#')));
    EXPECT_EQ(values(), QSet<QString>({"a", "b", "c"}));
}

TEST_F(ErrorLogTest, ThreePartEntriesPutTheMarkBeforeTheSuffix) {
    ErrorLog log(folder(), kOriginClient);
    const QStringList first = log.write3("1", "2", "3");
    const QStringList second = log.write3("4", "5", "6");
    const QRegularExpression form(QStringLiteral("^客户端信息(\\d{14})(#2)?-([123])$"));
    for (int i = 0; i < 3; ++i) {
        for (const QString& n : {first[i], second[i]}) {
            const auto m = form.match(n);
            ASSERT_TRUE(m.hasMatch()) << n.toStdString();
            EXPECT_EQ(m.captured(3), QString::number(i + 1));
        }
        // The second entry is marked exactly when it fell into the same second.
        const bool sameSecond = form.match(first[i]).captured(1) == form.match(second[i]).captured(1);
        // The mark must be the same for all three parts, so that one entry's parts stay
        // recognisable as a group.
        EXPECT_EQ(second[i].contains(QLatin1String("#2-")), sameSecond);
    }
    EXPECT_EQ(values(), QSet<QString>({"1", "2", "3", "4", "5", "6"}));
}

// Twenty writers at once (ten processes, ten threads), five entries each: none is lost.
TEST_F(ErrorLogTest, ConcurrentWritersLoseNoEntry) {
    constexpr int kEach = 5;
    auto writeAll = [&](int w) {
        ErrorLog log(folder(), kOriginServer);
        bool ok = true;
        // The write stands before "&& ok" so that it still runs after an earlier failure.
        for (int i = 0; i < kEach; ++i)
            ok = !log.write(QStringLiteral("%1.%2").arg(w).arg(i)).isEmpty() && ok;
        return ok;
    };
    EXPECT_EQ(runWritersAtOnce(10, 10, writeAll), 0);
    QSet<QString> expected;
    for (int w = 0; w < 20; ++w)
        for (int i = 0; i < kEach; ++i) expected << QStringLiteral("%1.%2").arg(w).arg(i);
    EXPECT_EQ(values(), expected);
    // Two sections holding the same value would merge in the set above; the count of 100 sections
    // rules that out.
    EXPECT_EQ(IniFile(folder() + QStringLiteral("PCERRORLOG.INI")).sections().size(), 20 * kEach);
}
