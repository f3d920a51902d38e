// The table definitions themselves: notation, the transaction-line order, the index list and
// the data the upgrade and the rebuild work from.
#include <gtest/gtest.h>

#include <QSet>

#include "ddl.h"
#include "dialecttails.h"
#include "qtprint.h"
#include "rebuildindex.h"
#include "tables.h"
#include "upgrade.h"

using namespace qrn::schema;

TEST(SchemaDefinitions, NameRangesExpandInOrderWithTheirPadding) {
    EXPECT_EQ(expandNames("SL{1-3}"), QStringList({"SL1", "SL2", "SL3"}));
    EXPECT_EQ(expandNames("SR{1-2}_YJ"), QStringList({"SR1_YJ", "SR2_YJ"}));
    // With two ranges the last one runs fastest: 12 months of 5 slots give 60 names, and position
    // 5 is the first slot of month 02. The zero in "01" keeps the months two digits wide.
    const QStringList months = expandNames("CCSYUE{01-12}{1-5}");
    ASSERT_EQ(months.size(), 60);
    EXPECT_EQ(months.first(), "CCSYUE011");
    EXPECT_EQ(months[5], "CCSYUE021");
    EXPECT_EQ(months.last(), "CCSYUE125");
}

TEST(SchemaDefinitions, TransactionLinesKeepTheirColumnsInOrder) {
    const QStringList expected =
        QString(
            "XH HH PCH DH DJHM XDHM DHHM GLHH MC VIPBZ JYDATA TIM SPCODE SPNAME UNIT MODEL TM "
            "SL DJ JE ZJE SS TC JKE JSR SSY JYLX FKFS DJLX DJLXSM SPCODEH SPNAMEH SPCODE1 "
            "SL1 RZBZ JSBZ LOCKED PRINTBZ SPHMFROM SPHMTO BZ SHFS XDDATA BZ1 SMSNUM DDBZ "
            "HTS DZ DRDH SPNAME1 SSTC SDXH SDDB")
            .split(' ');
    // Checks the list typed above, so that a slip in it is not taken for a fault in the
    // definition.
    ASSERT_EQ(expected.size(), 53);
    EXPECT_EQ(findTable("QRNLDZL")->columnNames(), expected);
    // The second table must repeat the same columns in the same order, and the lookup has to work
    // with a lower-case name.
    EXPECT_EQ(findTable("qrnldzldellog")->columnNames(), expected);
    // The whole statement is compared as text, so a change to the type mapping, the column order
    // or the spacing shows here. XH is the one column with NOT NULL.
    EXPECT_EQ(createTableSql(*findTable("QRNWZZDMODELBOM"), SchemaEngine::PostgreSQL),
              "CREATE TABLE QRNWZZDMODELBOM (XH DOUBLE PRECISION NOT NULL, BH INTEGER, SPCODE VARCHAR(13), "
              "SPNAME VARCHAR(20), UNIT VARCHAR(2), MODEL VARCHAR(20), SPCODEBOM VARCHAR(13), SPNAMEBOM "
              "VARCHAR(20), "
              "SL NUMERIC(9,2))");
}

TEST(SchemaDefinitions, ColumnCountsOfTheTablesTheUpgradeCreates) {
    const std::pair<const char*, int> counts[] = {
        {"QRNWZZDDATALR", 46}, {"QRNWZZDMODELBOM", 9}, {"BB_XJXSLRB", 15},
        {"BB_XJRBB", 18},      {"BB_KHXSRMXHZ", 42},   {"BBGC_KHXSNIAN", 71},
    };
    // The number stands in for a list of names: a column lost from or added to a definition
    // changes it.
    for (const auto& [table, n] : counts) EXPECT_EQ(findTable(table)->columns.size(), n) << table;
}

TEST(SchemaDefinitions, EveryTableHasARowKeyAndNoNameTwice) {
    QSet<QString> names;
    for (const auto& t : allTables()) {
        EXPECT_FALSE(names.contains(t.name)) << t.name.toStdString();
        names.insert(t.name);
        // DUAL is the one table allowed to have no XH.
        if (t.name != "DUAL") {
            EXPECT_TRUE(t.column("XH")) << t.name.toStdString();
        }
    }
    // XH does not have the same type everywhere, so code that handles keys must not assume one.
    EXPECT_EQ(findTable("USERMENU")->column("XH")->type, ColType::Integer);
    EXPECT_EQ(findTable("QRNWZZDDATALR")->column("XH")->type, ColType::Float);
}

TEST(SchemaDefinitions, IndexListMatchesTheRebuild) {
    int total = 0, unique = 0;
    QSet<QString> indexNames, rebuilt;
    for (const auto& it : rebuildOrder()) {
        EXPECT_TRUE(findTable(it.table)) << it.table.toStdString();
        EXPECT_FALSE(rebuilt.contains(it.table)) << it.table.toStdString();
        rebuilt.insert(it.table);
    }
    // The check goes one way: a table with indexes that is absent from rebuildOrder would never
    // have them rebuilt, while a listed table without indexes is accepted.
    for (const auto& t : allTables()) {
        if (!t.indexes.isEmpty()) {
            EXPECT_TRUE(rebuilt.contains(t.name)) << t.name.toStdString();
        }
        for (const auto& ix : t.indexes) {
            ++total;
            unique += ix.unique;
            // Both engines keep index names per schema and not per table, so two tables cannot
            // share one.
            EXPECT_FALSE(indexNames.contains(ix.name(t.name)));
            EXPECT_LE(ix.name(t.name).size(), 63);  // PostgreSQL's limit for names
            indexNames.insert(ix.name(t.name));
        }
    }
    // 99 indexes; XH of eight tables and SPCODE of goods are unique, and so are the day keys of
    // the stock day book and of the customer bucket day book.
    EXPECT_EQ(total, 99);
    EXPECT_EQ(unique, 11);
    EXPECT_TRUE(indexNames.contains("BB_SPXSMX_JYDATADHDATABBBBDM"));
}

TEST(SchemaDefinitions, UpgradeDropsOnlyColumnsThatAreNoLongerDefined) {
    int dropped = 0;
    for (const auto& d : droppedColumns()) {
        const TableDef* t = findTable(d.table);
        ASSERT_TRUE(t);
        // A column both listed for dropping and still defined would be lost from the current
        // schema when the upgrade runs.
        for (const auto& c : d.columns) EXPECT_FALSE(t->column(c)) << c.toStdString();
        dropped += d.columns.size();
    }
    EXPECT_EQ(dropped, 101 + 4 + 15);
    // The order of the statements matters. DJ4 is copied to DJ5 first, before DJ4 can take another
    // value; going upwards from DJ1 would spread one price over all slots. Position 14 copies YD
    // into YD1, and only the last statement drops YD, so its value is saved by then.
    const QStringList shift = priceSlotShift(SchemaEngine::SQLite);
    ASSERT_EQ(shift.size(), 18);
    EXPECT_EQ(shift.first(), "UPDATE QRNYHZL SET DJ5 = DJ4");
    EXPECT_EQ(shift[14], "UPDATE QRNYHZL SET YD1 = YD");
    EXPECT_EQ(shift.last(), "ALTER TABLE QRNYHZL DROP COLUMN YD");
}

TEST(SchemaDefinitions, DialectTailsAreCompleteText) {
    const QStringList ib = interbaseTail();
    EXPECT_EQ(ib.size(), 61);
    EXPECT_EQ(ib.filter("DECLARE EXTERNAL FUNCTION").size(), 24);
    // The blank after the name keeps longer names that begin with f_Mid out of the count.
    EXPECT_EQ(ib.filter("f_Mid ").size(), 1);
    EXPECT_EQ(oracleTail().size(), 2);
    EXPECT_EQ(oracleStatistics().size(), 42);
}
