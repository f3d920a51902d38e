// The templates shipped in fr3/: one for every name the desk client prints with, each loading
// and naming only fields that the dataset it reads has (the columns of its table).
#include <gtest/gtest.h>

#include "qtprint.h"
#include "report.h"
#include "scriptfunctions.h"
#include "tables.h"
#include "templatefiles.h"
#include "testdb.h"

using namespace qrn::report;

namespace {

const char* const kTemplateNames[] = {
    "ldzldj.fr3",     "ldzldj_sk.fr3", "ldzldj_yj.fr3",    "ldzldj_jt.fr3",    "ldzldj_jh.fr3",
    "ldzldj_fp.fr3",  "ldzldj_tz.fr3", "ldzldj_jj.fr3",    "ldzldj_xj.fr3",    "ldzldj_ht.fr3",
    "ldzldj_fx.fr3",  "ldzldj_dc.fr3", "ldzldj_sdj.fr3",   "ldzldjcd.fr3",     "ldzldd.fr3",
    "ldzllist.fr3",   "yhzldj.fr3",    "yhzllist.fr3",     "qrnsp.fr3",        "qrnsdjlist.fr3",
    "bb_yjkhmxb.fr3", "bb_sstc.fr3",   "bbgc_khsjqpb.fr3", "bbgc_khktjcb.fr3",
};

// Report dataset names → the table behind the client dataset.
const std::pair<const char*, const char*> kDatasets[] = {
    {"用户资料索引", "QRNYHZL"},      {"用户资料", "QRNYHZL"},
    {"用户资料查询", "QRNYHZL"},      {"交易资料", "QRNLDZL"},
    {"交易资料查询", "QRNLDZL"},      {"交易资料查询1", "QRNLDZL"},
    {"系统参数", "QRNXTCS"},          {"水票", "QRNSP"},
    {"日报资料", "QRNWZZDDATA"},      {"客户空桶结存表", "BBGC_KHKTJCB"},
    {"月结客户明细表", "BB_YJKHMXB"}, {"客户司机欠瓶表", "BBGC_KHSJQPB"},
    {"送水提成表", "BB_SSTC"},
};

// One row of nulls in every dataset, with the columns of its table.
MemoryDataSource schemaData() {
    MemoryDataSource data;
    for (const auto& [name, table] : kDatasets) {
        const auto* t = qrn::schema::findTable(QString::fromLatin1(table));
        if (!t) continue;
        QStringList columns = t->columnNames();
        // The payment desk's item sets carry the allotted amount QS (JE - SS) of their query.
        if (QString::fromUtf8(name).startsWith("交易资料查询")) columns << "QS";
        data.setDataset(QString::fromUtf8(name), columns, {QVariantList(columns.size())});
    }
    return data;
}

}  // namespace

TEST(ShippedTemplates, EveryTemplateLoadsAndReadsOnlyKnownFields) {
    qrn::test::TempDir dir;
    const MemoryDataSource data = schemaData();
    for (const auto& [name, table] : kDatasets)
        ASSERT_NE(data.rowCount(QString::fromUtf8(name)), -1) << "no table " << table;
    ScriptFunctions fns([] { return ReportVariables{}; },
                        [](const QString&, const QVariantMap&) {
                            return QVariantList{0, QVariant()};
                        });
    for (const char* name : kTemplateNames) {
        const QString path = findfr3(qEnvironmentVariable("QRN_BIN_DIR"), name, name);
        ASSERT_FALSE(path.isEmpty()) << name << " is not in the program folder's fr3/";
        Report r;
        EXPECT_EQ(r.loadFromFile(path), "") << name;
        EXPECT_FALSE(r.title().isEmpty()) << name;
        r.setDataSource(&data);
        r.setFunctionHandler(std::bind_front(&ScriptFunctions::call, &fns));
        int pages = 0;
        EXPECT_EQ(r.printToPdf(dir.file("t.pdf"), &pages), "") << name;
        EXPECT_EQ(pages, 1) << name;
        EXPECT_TRUE(r.warnings().isEmpty()) << name << ": " << r.warnings().join("; ").toStdString();
    }
}
