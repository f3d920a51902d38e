// The transaction list's upload from an older database into a running system.
#include "ldzldataup.h"

#include <gtest/gtest.h>

#include "customerrun.h"
#include "dataaccess.h"
#include "olddbfixture.h"
#include "qrndbold.h"

using namespace qrn::client;
using namespace qrn::client::test;
using qrn::schema::OldEdition;

namespace {

class LdzlDataup : public ::testing::TestWithParam<qrn::db::Engine> {
  protected:
    void TearDown() override { qrndbold().close(); }
};

const QDate kDay(2012, 6, 4);

qrn::db::ResultSet oldRows(const OldSelect& q) {
    qrn::db::ResultSet rs;
    EXPECT_EQ(qrndbold().select(q.sql, q.params, &rs), "");
    return rs;
}

// Each current transaction of the day as "SDXH DH HH SL RZBZ", in order of SDXH (directly
// entered rows first, SDXH empty).
QStringList dayRows(CustomerRun& run) {
    qrn::db::ResultSet rs;
    EXPECT_EQ(
        run.db->select(
            "SELECT SDXH, DH, HH, SL, RZBZ FROM QRNLDZL WHERE JYDATA = ? ORDER BY COALESCE(SDXH, 0), XH",
            {kDay}, &rs),
        "");
    QStringList out;
    for (const QVariantList& r : rs.rows) {
        QStringList t;
        for (const QVariant& v : r) t << (v.isNull() ? QStringLiteral("-") : QString::number(v.toDouble()));
        t[1] = r[1].toString();
        out << t.join(' ');
    }
    return out;
}

// Changes the older database file behind the alias and opens it again.
void changeOld(const QString& file, const QString& sql) {
    qrndbold().close();
    qrn::db::AliasConfig c;
    c.file = file;
    QString e;
    auto w = qrn::db::Database::open(c, &e);
    ASSERT_TRUE(w) << e.toStdString();
    ASSERT_EQ(w->exec(sql), "");
    w.reset();
    c.readOnly = true;
    ASSERT_TRUE(qrndbold().open(c)) << qrndbold().lastError().toStdString();
}

void addOldLine(OldDbFixture& old, int xh, int hh, const QDate& day, int sl, const QString& djlxsm = "销售") {
    old.add("QRNLDZL", {{"XH", xh},
                        {"HH", hh},
                        {"DH", "05"},
                        {"DJHM", QString("T%1").arg(xh)},
                        {"GLHH", QString("K%1").arg(hh)},
                        {"JYDATA", day},
                        {"SPCODE", "1001"},
                        {"SL", sl},
                        {"RZBZ", 0},
                        {"DJLX", "X"},
                        {"DJLXSM", djlxsm}});
}

}  // namespace

// A period uploaded twice: one copy of each older row; the copy posted in between stays with its
// booking, the other is replaced; a row entered directly is never touched; a row whose customer
// is missing is not copied. A refused upload leaves the earlier copies as they were.
TEST_P(LdzlDataup, PeriodUploadAgainKeepsOneCopyPostedAndDirectRows) {
    QRN_START_CLIENT(sys, run);
    const QString oldFile = run.dir.file("old.db");
    {
        OldDbFixture old(oldFile, OldEdition::Second);
        old.add("QRNYHZL", {{"HH", 7}, {"DH", "05"}, {"GLHH", "K7"}, {"MC", "老客户"}});
        addOldLine(old, 1, 7, kDay, 2);
        addOldLine(old, 2, 7, kDay, 3);
        addOldLine(old, 3, 7, kDay.addDays(1), 9);  // the next day: not listed
        addOldLine(old, 4, 99, kDay, 5);            // customer 99 is not in the older database
        ASSERT_TRUE(qrndbold().open(old.alias())) << qrndbold().lastError().toStdString();
    }
    // Entered directly in unit 05 on the same day.
    run.addRow(900, 1, "D0", "销售", 1, kDay, 0, "管理员", "05");

    const OldSelect q = ldzldataupquery(true, kDay, kDay, {}, "05");
    qrn::db::ResultSet rows = oldRows(q);
    ASSERT_EQ(rows.rows.size(), 3);
    EXPECT_EQ(earlierldzlupload(rows), 0);
    UploadCounts n = uploadtransactions(rows, "01");
    EXPECT_EQ(uploadsummary(n), "复制 2, 替换 0, 保留 0, 跳过 1, 拒绝 0");
    const QString hh = run.one("SELECT HH FROM QRNYHZL WHERE SDHH = 7 AND DH = '01'").toString();
    ASSERT_FALSE(hh.isEmpty());
    EXPECT_EQ(dayRows(run), QStringList({"- 05 1 1 0", "1 05 " + hh + " 2 0", "2 05 " + hh + " 3 0"}));

    // The copy of row 1 is posted here; row 2 changes in the older database.
    ASSERT_EQ(run.db->exec("UPDATE QRNLDZL SET RZBZ = 3 WHERE SDXH = 1"), "");
    changeOld(oldFile, "UPDATE QRNLDZL SET SL = 30 WHERE XH = 2");
    rows = oldRows(q);
    EXPECT_EQ(earlierldzlupload(rows), 2);
    n = uploadtransactions(rows, "01");
    EXPECT_EQ(uploadsummary(n), "复制 0, 替换 1, 保留 1, 跳过 1, 拒绝 0");
    EXPECT_EQ(dayRows(run), QStringList({"- 05 1 1 0", "1 05 " + hh + " 2 3", "2 05 " + hh + " 30 0"}));
    EXPECT_EQ(run.one("SELECT COUNT(*) FROM QRNYHZL WHERE SDHH = 7").toInt(), 1);

    // A row the current database refuses (a status wider than its column) refuses the whole
    // upload: the earlier copy is not lost.
    changeOld(oldFile, "UPDATE QRNLDZL SET SL = 40, DJLXSM = '一个放不进当前字段的状态' WHERE XH = 2");
    rows = oldRows(q);
    n = uploadtransactions(rows, "01");
    EXPECT_EQ(n.refused, 1);
    EXPECT_EQ(n.replaced + n.copied, 0);
    EXPECT_EQ(dayRows(run), QStringList({"- 05 1 1 0", "1 05 " + hh + " 2 3", "2 05 " + hh + " 30 0"}));
    EXPECT_TRUE(run.ui.m.texts().join(' ').contains(kSaveError));
}

// One customer's transactions by card, and call records: a record of a customer points at his
// copy, one without a customer (HH empty or "0") gets HH 0; call records take the user's unit
// and are not copied twice.
TEST_P(LdzlDataup, CardUploadAndCallRecordsPointOnlyAtCopiedCustomers) {
    QRN_START_CLIENT(sys, run);
    OldDbFixture old(run.dir.file("old.db"), OldEdition::Second);
    old.add("QRNYHZL", {{"HH", 7}, {"DH", "05"}, {"GLHH", "K7"}, {"MC", "老客户"}});
    old.add("QRNYHZL", {{"HH", 8}, {"DH", "05"}, {"GLHH", "K8"}, {"MC", "别的客户"}});
    addOldLine(old, 1, 7, kDay, 2);
    addOldLine(old, 2, 8, kDay, 4);
    addOldLine(old, 3, 7, kDay.addDays(-30), 6);
    old.add("QRNLDLS",
            {{"XH", 11}, {"DH", "05"}, {"HH", 7}, {"LDDATA", kDay}, {"SM", "要水"}, {"DHHM", "111"}});
    old.add("QRNLDLS", {{"XH", 12}, {"DH", "05"}, {"HH", 0}, {"LDDATA", kDay}, {"SM", "问价"}});
    old.add("QRNLDLS", {{"XH", 13}, {"DH", "05"}, {"LDDATA", kDay}, {"SM", "无号"}});
    old.add("QRNLDLS", {{"XH", 14}, {"DH", "06"}, {"HH", 7}, {"LDDATA", kDay}, {"SM", "别的单位"}});
    ASSERT_TRUE(qrndbold().open(old.alias()));

    // By card: both days of customer 7, not customer 8.
    qrn::db::ResultSet rows = oldRows(ldzldataupquery(false, kDay, kDay, "K7", "05"));
    EXPECT_EQ(uploadsummary(uploadtransactions(rows, "01")), "复制 2, 替换 0, 保留 0, 跳过 0, 拒绝 0");
    const QString hh = run.one("SELECT HH FROM QRNYHZL WHERE SDHH = 7 AND DH = '01'").toString();
    EXPECT_EQ(run.one("SELECT COUNT(*) FROM QRNLDZL WHERE HH = ? AND SDXH IN (1, 3)", {hh}).toInt(), 2);
    EXPECT_EQ(run.one("SELECT COUNT(*) FROM QRNYHZL WHERE SDHH = 8").toInt(), 0);

    // Call records: listed only for a period.
    EXPECT_TRUE(oldRows(ldlsdataupquery(false, kDay, kDay, "05")).rows.isEmpty());
    rows = oldRows(ldlsdataupquery(true, kDay, kDay, "05"));
    ASSERT_EQ(rows.rows.size(), 3);
    EXPECT_EQ(uploadsummary(uploadcalls(rows, "01", "01")), "复制 3, 替换 0, 保留 0, 跳过 0, 拒绝 0");
    EXPECT_EQ(uploadsummary(uploadcalls(rows, "01", "01")), "复制 0, 替换 0, 保留 3, 跳过 0, 拒绝 0");
    qrn::db::ResultSet calls;
    ASSERT_EQ(run.db->select("SELECT SDXH, HH, DH, SM FROM QRNLDLS ORDER BY SDXH", {}, &calls), "");
    ASSERT_EQ(calls.rows.size(), 3);
    const QString want[][4] = {
        {"11", hh, "01", "要水"}, {"12", "0", "01", "问价"}, {"13", "0", "01", "无号"}};
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(c < 2 ? QString::number(calls.rows[i][c].toDouble()) : calls.rows[i][c].toString(),
                      want[i][c])
                << i << " " << c;
}

INSTANTIATE_TEST_SUITE_P(Engines, LdzlDataup, ::testing::ValuesIn(qrn::test::engines()),
                         qrn::test::engineParamName);
