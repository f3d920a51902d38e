// The period texts, month rules, column layouts, headings and the unit-by-unit generation of the
// report forms.
#include <gtest/gtest.h>

#include "definevar.h"
#include "fakes.h"
#include "fgscodes.h"
#include "fgscolumns.h"
#include "qrndm.h"
#include "reportgen.h"
#include "reportperiod.h"

using namespace qrn::client;
using namespace qrn::client::test;

// Checks the rules behind the report forms without opening a form: period checks and keys, the
// order of month and day columns, slot headings, and the code-to-panel table. These are plain
// functions whose results are compared directly. Only the last test needs surroundings: it sets
// the global frmqrndm to a data module over a FakeServer, lets generateunits() call it once per
// unit, and clears the pointer at the end.
TEST(ReportPeriod, MonthRules) {
    struct Case {
        QDate from, to;
        QString refusal;
    };
    // Both end months count: November 2010 to October 2011 is twelve and passes, one month more is
    // refused. An empty refusal means that the period is accepted.
    const Case cases[] = {
        {{2010, 11, 1}, {2011, 10, 31}, ""},
        {{2010, 11, 1}, {2011, 11, 30}, kOverTwelveMonths},
        {{2011, 1, 1}, {2010, 12, 31}, kYearWrong},
        {{2010, 8, 1}, {2010, 3, 31}, kYearWrong},  // a from-month after the to-month
        {{2010, 1, 1}, {2010, 12, 31}, ""},
        {{2010, 3, 1}, {2010, 3, 31}, ""},
        {{2009, 1, 1}, {2011, 1, 31}, kOverTwelveMonths},
    };
    for (const Case& c : cases)
        EXPECT_EQ(checkmonths(c.from, c.to), c.refusal)
            << c.from.toString().toStdString() << " " << c.to.toString().toStdString();
}

TEST(ReportPeriod, PrintedTextsAndKey) {
    EXPECT_EQ(bbkey({2010, 3, 1}, {2010, 3, 31}), "2010030120100331");
    EXPECT_EQ(periodline({2010, 3, 1}, {2010, 3, 31}, {2010, 4, 5}, 13),
              "统计周期:2010年03月01日至2010年03月31日" + QString(13, ' ') + "打印日期:2010年04月05日");
}

TEST(ReportPeriod, MonthAndDayColumns) {
    EXPECT_EQ(monthorder(1), QVector<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    // The list is rotated, not sorted: it starts at the given month and wraps after 12, so it ends
    // with the month before.
    EXPECT_EQ(monthorder(12), QVector<int>({12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(monthorder(3).front(), 3);
    EXPECT_EQ(monthorder(3).back(), 2);

    const auto april = daycolumns({2010, 4, 1}, {2010, 4, 30});
    ASSERT_EQ(april.size(), 30);
    EXPECT_EQ(april.front().title, "04.01");
    EXPECT_EQ(april.back().field, "DAY30");
    // The positions start at 6, so the thirtieth day lands on 6 + 29 = 35.
    EXPECT_EQ(april.back().position, 35);
    const auto across = daycolumns({2010, 1, 20}, {2010, 2, 10});
    ASSERT_EQ(across.size(), 22);
    EXPECT_EQ(across.back().title, "02.10");
    EXPECT_EQ(across.back().field, "DAY10");
    const auto longer = daycolumns({2010, 1, 1}, {2010, 3, 31});
    // There are only the fields DAY1 to DAY31, so a longer period stops after 31 days; otherwise 1
    // February would claim DAY1 a second time.
    ASSERT_EQ(longer.size(), 31);
    EXPECT_EQ(longer.back().title, "01.31");
    EXPECT_TRUE(daycolumns({2010, 2, 1}, {2010, 1, 1}).isEmpty());
}

TEST(ReportPeriod, MarginRate) {
    // A percentage rounded to two decimals: 1 / 3 gives 33.33. A divisor of zero gives 0 and no
    // division.
    EXPECT_DOUBLE_EQ(marginrate(1, 3), 33.33);
    EXPECT_DOUBLE_EQ(marginrate(2, 3), 66.67);
    EXPECT_DOUBLE_EQ(marginrate(5, 0), 0);
    EXPECT_DOUBLE_EQ(marginrate(1, 8), 12.5);
}

namespace {
// Returns the last change for the field, since a list may hold several for one column and the
// later title is the one that counts. Null means that the field is not touched.
const ColChange* change(const QVector<ColChange>& cs, const QString& field) {
    const ColChange* last = nullptr;
    for (const ColChange& c : cs)
        if (c.field == field) last = &c;
    return last;
}
}  // namespace

TEST(ReportHeadings, CommissionSlots) {
    const auto cs = sstcheadings("bb_sstc", {{2, "饮水机"}, {4, "桶装"}, {25, "越界"}});
    ASSERT_TRUE(change(cs, "SSSL2"));
    EXPECT_EQ(change(cs, "SSSL2")->title, "饮水机|数量");
    // The returned-bottle columns are hidden for the slot titled 饮水机 and shown for the one titled
    // 桶装.
    EXPECT_EQ(change(cs, "HPSL2")->visible, 0);
    EXPECT_EQ(change(cs, "HPTC4")->title, "桶装|回瓶|提成");
    EXPECT_EQ(change(cs, "HPTC4")->visible, 1);
    EXPECT_FALSE(change(cs, "SSSL25"));
    const auto lx = sstcheadings("bb_sstclx", {{1, "居民"}});
    EXPECT_EQ(change(lx, "HPSL1")->title, "居民|箱装水|数量");
    EXPECT_EQ(change(lx, "HJHPTC")->title, "小计|支装水|提成");
}

TEST(ReportHeadings, ProductDetailSlots) {
    QVector<SlotTitle> districts;
    for (int i = 1; i <= 22; ++i) districts.append({i, QStringLiteral("区%1").arg(i)});
    const auto dy = spxsmxheadings("bb_khdyxsb", districts);
    // Districts past the twentieth all fall on slot 20, so 21 and 22 both title it and the last
    // one stays.
    EXPECT_EQ(change(dy, "SL20")->title, "区22|数量");
    EXPECT_EQ(change(dy, "ZS3")->title, "区3|赠送");
    const auto sp = spxsmxheadings("bb_spjcmx", {{3, "水票"}});
    EXPECT_EQ(change(sp, "SL3")->title, "水票|售票");
    EXPECT_EQ(change(sp, "JE3")->visible, 0);
    EXPECT_EQ(change(sp, "JEHJ")->visible, 0);
    // Customer types take the slots in their order, not by BH; none past the 20th.
    QVector<SlotTitle> types;
    // The numbers run 0, 10, 20 and so on up to 200, so a heading placed by number would miss SL1.
    // The 21st type gets no slot.
    for (int i = 0; i < 21; ++i) types.append({i * 10, QStringLiteral("类%1").arg(i)});
    const auto kh = spxsmxheadings("bb_khflxsb", types);
    EXPECT_EQ(change(kh, "SL1")->title, "类0|数量");
    EXPECT_EQ(change(kh, "SL20")->title, "类19|数量");
}

TEST(ReportCodes, EveryCodeHasItsPanelAndColumns) {
    EXPECT_EQ(fgspanelofcode("bb_spxshzkh")->key, "spxshz");
    EXPECT_EQ(fgspanelofcode("bb_khdyxsbhz")->key, "spxsmx");
    EXPECT_EQ(fgspanelofcode("bb_xjrbb")->table, "BB_XJRBB");
    EXPECT_EQ(fgspanelofcode("bb_nothing"), nullptr);
    for (const FgsPanelDef& p : fgspanels()) EXPECT_FALSE(fgscolumns(p.key).isEmpty()) << p.key.toStdString();
    EXPECT_EQ(fgscolumns("sstc").size(), 3 + 80 + 7);
    EXPECT_EQ(fgscolumns("dkhtjb").size(), 31);
    // Six leading columns and 31 days make 37.
    EXPECT_EQ(fgscolumns("khxsrmxhz").size(), 37);
}

TEST(ReportGenerate, EveryUnitIsCalledAndEachRefusalShown) {
    MessengerScope ui;
    FakeServer server;
    Tfrmqrndm dm(nullptr, &server);
    frmqrndm = &dm;
    server.onCall = [](const QString&, const QStringList& a) {
        // The comparison is with "02" without spaces, so the refusal also proves that " 02 " was
        // trimmed before the call.
        return a[0] == "02" || a[0] == "04" ? a[0] + "已经加锁,不能生成..." : QStringLiteral("Y");
    };
    const GenOutcome o = generateunits({"01", " 02 ", "03", "04"}, {"20240301", "20240301", "bb_xjrbb", ""});
    // The outcome lists the refused units too.
    EXPECT_EQ(o.units, QStringList({"01", "02", "03", "04"}));
    EXPECT_EQ(ui.m.texts(), QStringList({"02已经加锁,不能生成...", "04已经加锁,不能生成..."}));
    ASSERT_EQ(server.calls.size(), 4);
    EXPECT_EQ(server.calls[1].first, "genreport");
    EXPECT_EQ(server.calls[1].second, QStringList({"02", "20240301", "20240301", "", "", "bb_xjrbb", ""}));

    // Cancelled before the third unit: it is never called.
    server.calls.clear();
    // The callback is asked before each unit with the number already done: 0 and 1 go on, 2 stops.
    const GenOutcome c = generateunits({"01", "02", "03"}, {"20240301", "20240301", "bb_xjrbb", ""},
                                       [](int done, int, const QString&) { return done < 2; });
    EXPECT_TRUE(c.cancelled);
    EXPECT_EQ(server.calls.size(), 2);
    // dm is a local, so the global must let go of it before the test returns.
    frmqrndm = nullptr;
}
