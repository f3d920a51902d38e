// The default codes as stored: counts per category, the codes' padding, the odd rows the
// tables give, and that every value fits its column.
#include "defaultcodes.h"

#include <gtest/gtest.h>

#include "gbktext.h"
#include "qtprint.h"
#include "tables.h"

using namespace qrn::schema;

TEST(DefaultCodes, CountsPerCategory) {
    // Each number is held against two sources: the rows defaultCodes builds and the seeded field,
    // which the database test relies on. The 22 names here and the size check below together show
    // that no category is left out.
    const std::pair<const char*, int> counts[] = {
        {"JYLX", 77},     {"JYLXJH", 22},   {"JYLXQT", 23}, {"GCJYLXCL", 13}, {"GCJYLXCP", 48},
        {"GCJYLXKT", 18}, {"GCJYLXQT", 20}, {"FKFS", 10},   {"KHLX", 10},     {"KHFS", 6},
        {"DY", 0},        {"LD", 0},        {"BMDM", 9},    {"ZWDM", 35},     {"CLZL", 0},
        {"SSTC", 6},      {"JF", 14},       {"LSDJ", 0},    {"TYSM", 18},     {"ZX", 8},
        {"SMS", 22},      {"PC.INI", 0},
    };
    ASSERT_EQ(codeCategories().size(), 22);
    for (const auto& [bm, n] : counts) {
        EXPECT_EQ(defaultCodes(bm).size(), n) << bm;
        auto it = std::find_if(codeCategories().begin(), codeCategories().end(),
                               [&](const CodeCategory& c) { return c.bm == bm; });
        // Must stop the test here, because the next line reads through the iterator.
        ASSERT_NE(it, codeCategories().end()) << bm;
        EXPECT_EQ(it->seeded, n) << bm;
    }
    // The counts above add up to 359, so a row under a category not listed there would show as a
    // difference.
    EXPECT_EQ(allDefaultCodes().size(), 359);
}

TEST(DefaultCodes, CodesKeepTheirPadding) {
    // Padding belongs to the category: JYLX and KHLX fill codes to two characters, JF to three,
    // and FKFS not at all. List positions start at 0, so [9] is the tenth row.
    const auto jylx = defaultCodes("JYLX");
    EXPECT_EQ(jylx[0].dm, "1 ");
    EXPECT_EQ(jylx[9].dm, "10");
    EXPECT_EQ(jylx[0].sm, "送货");
    EXPECT_EQ(jylx[0].fieldname, "X_SKS");
    EXPECT_EQ(jylx[0].bz, "0");
    // The list has 77 rows but ends at BH 82, so BH has gaps and cannot be worked out from the
    // position.
    EXPECT_EQ(jylx.last().bh, 82);
    EXPECT_EQ(jylx.last().qybz, "停用");
    EXPECT_EQ(defaultCodes("FKFS")[0].dm, "1");
    EXPECT_EQ(defaultCodes("ZWDM")[9].dm, "10");
    EXPECT_EQ(defaultCodes("ZWDM")[9].bz, "");
    EXPECT_EQ(defaultCodes("KHLX")[0].dm, "1 ");
    EXPECT_EQ(defaultCodes("JF")[0].dm, "1  ");
    EXPECT_EQ(defaultCodes("JF")[9].dm, "10 ");
    EXPECT_EQ(defaultCodes("JF")[0].bz, ">50   and <=100");
    EXPECT_EQ(defaultCodes("JF")[1].dj, 100);
    EXPECT_EQ(defaultCodes("JF")[1].sstc, 200);
    EXPECT_EQ(defaultCodes("GCJYLXCL")[0].bz, "1 ,材料进仓");
    EXPECT_EQ(defaultCodes("GCJYLXCP")[47].dm, "48");
    EXPECT_EQ(defaultCodes("GCJYLXCP")[7].bz, "----:");
}

TEST(DefaultCodes, OddRowsAreKeptAsGiven) {
    const auto kt = defaultCodes("GCJYLXKT");
    // BH is neither continuous nor unique here: position 1 holds 3, and positions 3 and 4 both
    // hold 4.
    EXPECT_EQ(kt[1].bh, 3);
    EXPECT_EQ(kt[1].bz, "2 ,退的水,桶未坏,要补水,客户存桶增加");
    EXPECT_EQ(kt[3].bh, 4);
    EXPECT_EQ(kt[4].bh, 4);
    QList<int> jylxqt;
    for (const auto& c : defaultCodes("JYLXQT")) jylxqt << c.bh;
    EXPECT_FALSE(jylxqt.contains(9));
    EXPECT_FALSE(jylxqt.contains(18));
    EXPECT_EQ(jylxqt.last(), 30);
    int disabled = 0;
    // Each comparison adds 0 or 1. With 30 of the 48 rows disabled, 18 remain enabled.
    for (const auto& c : defaultCodes("GCJYLXCP")) disabled += c.qybz == "停用";
    EXPECT_EQ(disabled, 30);
}

TEST(DefaultCodes, EveryValueFitsItsColumn) {
    const TableDef* t = findTable("QRNBZDM");
    QStringList groups;
    for (const auto& c : allDefaultCodes()) {
        // Widths are compared with gbkLength and not size(), since GBK takes two bytes for a
        // Chinese character.
        EXPECT_LE(qrn::gbkLength(c.bm), t->column("BM")->width);
        EXPECT_LE(qrn::gbkLength(c.dm), t->column("DM")->width);
        EXPECT_LE(qrn::gbkLength(c.sm), t->column("SM")->width);
        EXPECT_LE(qrn::gbkLength(c.bz), t->column("BZ")->width);
        EXPECT_LE(qrn::gbkLength(c.fieldname), t->column("FIELDNAME")->width) << c.fieldname.toStdString();
        EXPECT_LE(qrn::gbkLength(c.qybz), t->column("QYBZ")->width);
        EXPECT_TRUE(c.qybz == "启用" || c.qybz == "停用");
        if (c.bm == "SMS") {
            EXPECT_GE(c.bz.size(), 22) << c.bz.toStdString();
            EXPECT_LE(c.bz.size(), 57) << c.bz.toStdString();
            // Names are collected at their first appearance, so the list checked below also fixes
            // the order of the groups among the default rows.
            if (!groups.contains(c.sm)) groups << c.sm;
        }
    }
    EXPECT_EQ(groups, QStringList({"健康", "国庆", "日常", "生日", "喜庆", "春节", "端午", "元旦", "情人",
                                   "元宵", "商务"}));
}
