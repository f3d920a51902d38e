// The take-over from an older database of either edition into a running system.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDate>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "clientsession.h"
#include "dataaccess.h"
#include "dataupgrate.h"
#include "olddbfixture.h"
#include "qrndbold.h"
#include "qrndm.h"
#include "qrngrid.h"
#include "serverfixture.h"
#include "settings.h"
#include "xtcs.h"

using namespace qrn::client;
using namespace qrn::client::test;
using qrn::schema::OldEdition;
using qrn::test::ServerFixture;

namespace {

// Runs each test once per database engine. The tests open the older database through qrndbold(),
// and runDataUpgrade() then reads it without being handed a connection, so that connection is
// state shared between tests.
class DataUpgradeE2E : public ::testing::TestWithParam<qrn::db::Engine> {
  protected:
    // Runs after a failed ASSERT too, so a test that stops halfway does not leave its older
    // database open for the next one.
    void TearDown() override { qrndbold().close(); }
};

// The rows of the current database for a SELECT (one-column answers in order).
QStringList column(const QString& sql, const QString& col) {
    // This is the same dataset the tests hold as t, so a call here replaces the rows t showed. A
    // value still needed afterwards has to be copied out first, as the second-edition test does
    // with hh.
    ClientDataSet& t = frmqrndm->CdsQrntemp1;
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning
    // a list cannot do.
    EXPECT_TRUE(Openwithsql(t, sql));
    QStringList out;
    for (t.first(); !t.eof(); t.next()) out << t.text(col);
    return out;
}

}  // namespace

// Follows one older customer, number 77, through the four passes. The customer gets a new key, and
// the transactions that named 77 have to end up under that new key.
TEST_P(DataUpgradeE2E, SecondEditionCustomersTransactionsGoodsAndCalls) {
    QRN_START_SERVER(sys);
    ClientSession s(sys);
    ASSERT_TRUE(s.login("ADMIN", ServerFixture::kAdminPassword));
    // A transaction entered before the take-over: the renaming reaches it too.
    ASSERT_EQ(callexesql("INSERT INTO QRNLDZL (XH, HH, DH, DJHM, JYLX, DJLX) VALUES (900001, 1, '01', 'D0', "
                         "'现收', 'H')"),
              "Y");

    OldDbFixture old(s.dir.file("old2.db"), OldEdition::Second);
    old.add("QRNWZZDMODEL", {{"SPCODE", "A1"}, {"SPNAME", "纯净水"}, {"UNIT", "桶"}, {"DJ", 8.5}});
    // The older table counts its goods slots PP, PP1, PP2, PP3 and the current one PP1 to PP4, so
    // each slot moves up by one: D1 at 11.0 leaves PP3/DJ3 and is expected in PP4/DJ4.
    old.add("QRNYHZL", {{"HH", 77},
                        {"GLHH", "C077"},
                        {"DH", "05"},
                        {"MC", "王五"},
                        {"PP", "A1"},
                        {"DJ", 8.0},
                        {"PP1", "B1"},
                        {"DJ1", 9.0},
                        {"PP2", "C1"},
                        {"DJ2", 10.0},
                        {"PP3", "D1"},
                        {"DJ3", 11.0},
                        {"YE", 12.5},
                        {"KPSL", 3}});
    // T1 is 现收 with type H and T2 below is 登记 with type S. After the pass they read 销售 and 收款,
    // both with type X.
    old.add("QRNLDZL", {{"XH", 1},
                        {"HH", 77},
                        {"DH", "05"},
                        {"DJHM", "T1"},
                        {"JYLX", "现收"},
                        {"DJLX", "H"},
                        {"SL", 2},
                        {"JYDATA", QDate(2010, 3, 1)}});
    old.add("QRNLDZL",
            {{"XH", 2}, {"HH", 77}, {"DH", "05"}, {"DJHM", "T2"}, {"JYLX", "登记"}, {"DJLX", "S"}});
    // The call log starts on 1 May 2011: the day before stays behind.
    old.add("QRNLDLS", {{"XH", 1}, {"HH", 77}, {"DH", "05"}, {"LDDATA", QDate(2011, 4, 30)}, {"SM", "早"}});
    // The first day that is taken over, so the boundary date itself is included and the call pass
    // counts one copied row out of two.
    old.add("QRNLDLS", {{"XH", 2}, {"HH", 77}, {"DH", "05"}, {"LDDATA", QDate(2011, 5, 1)}, {"SM", "到"}});
    ASSERT_TRUE(qrndbold().open(old.alias())) << qrndbold().lastError().toStdString();

    // The edition is not set here: the default has to be the second edition for this database to
    // be read correctly.
    UpgradeOptions o;
    o.bzdm = o.yhzl = o.ldzl = o.ldls = true;
    const UpgradeResult r = runDataUpgrade(o);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.bzdm.copied, 1);
    EXPECT_EQ(r.yhzl.copied, 1);
    EXPECT_EQ(r.ldzl.copied, 2);
    EXPECT_EQ(r.ldls.copied, 1);
    EXPECT_TRUE(upgradeSummary(o, r).contains("交易资料: 复制 2, 跳过 0, 拒绝 0"));

    ClientDataSet& t = frmqrndm->CdsQrntemp1;
    ASSERT_TRUE(Openwithsql(t, "SELECT * FROM QRNYHZL WHERE GLHH = 'C077'"));
    ASSERT_EQ(t.recordCount(), 1);
    // Copied out now because the column() calls below reuse t's dataset. The value is the new key,
    // which is also expected in XH.
    const QString hh = t.text("HH");
    EXPECT_EQ(t.text("XH"), hh);
    // The older row says 05; the customer is filed under 01 in the running system.
    EXPECT_EQ(t.text("DH"), "01");
    EXPECT_EQ(t.text("MC"), "王五");
    EXPECT_EQ(QStringList({t.text("PP1"), t.text("PP2"), t.text("PP3"), t.text("PP4"), t.text("PP5")}),
              QStringList({"A1", "B1", "C1", "D1", ""}));
    EXPECT_DOUBLE_EQ(t.value("DJ4").toDouble(), 11.0);
    EXPECT_DOUBLE_EQ(t.value("YE").toDouble(), 12.5);

    // Both transactions carried 77 in the older database. Finding the new key in them shows that
    // the customers were taken over before their transactions were linked.
    EXPECT_EQ(column("SELECT HH FROM QRNLDZL WHERE DJHM IN ('T1', 'T2') ORDER BY DJHM", "HH"),
              QStringList({hh, hh}));
    // In DJHM order: D0 was 现收 in the current database and T1 was 现收 in the older one, so both
    // become 销售; T2 was 登记 and becomes 收款.
    EXPECT_EQ(column("SELECT JYLX FROM QRNLDZL WHERE DJHM IN ('D0', 'T1', 'T2') ORDER BY DJHM", "JYLX"),
              QStringList({"销售", "销售", "收款"}));
    EXPECT_EQ(column("SELECT DJLX FROM QRNLDZL WHERE DJHM IN ('D0', 'T1', 'T2') ORDER BY DJHM", "DJLX"),
              QStringList({"X", "X", "X"}));
    EXPECT_EQ(column("SELECT MODEL FROM QRNWZZDMODEL WHERE SPCODE = 'A1'", "MODEL"), QStringList({"0"}));
    // The older row only filled SM. Finding it by DZ and reading SM shows that the text lands in
    // both columns.
    EXPECT_EQ(column("SELECT SM FROM QRNLDLS WHERE DZ = '到'", "SM"), QStringList({"到"}));
    EXPECT_EQ(column("SELECT SM FROM QRNLDLS WHERE SM = '早'", "SM"), QStringList());
}

TEST_P(DataUpgradeE2E, FirstEditionGoodsCodesAndCustomerSlots) {
    QRN_START_SERVER(sys);
    ClientSession s(sys);
    ASSERT_TRUE(s.login("ADMIN", ServerFixture::kAdminPassword));
    OldDbFixture old(s.dir.file("old1.db"), OldEdition::First);
    // Older code (DM), current code (BY1): the first character of BY1 gives unit and class.
    const struct {
        // A null unit marks a code for which no goods row may appear, while an empty unit means
        // the row is copied with its unit left blank, as for 8001.
        const char *dm, *code, *unit, *lb;
    } goods[] = {{"01", "1001", "桶", "产成品"}, {"02", "2001", "箱", "产成品"},
                 {"03", "3001", "台", "产成品"}, {"04", "4001", "台", "其它类"},
                 {"05", "5001", "台", "其它类"}, {"09", "9001", "台", "费用类"},
                 {"08", "8001", "", "产成品"},   {"07", "123", nullptr, nullptr}};
    for (const auto& g : goods)
        old.add("QRNBZDM", {{"XM", "XM"}, {"DM", g.dm}, {"SM", QString("货%1").arg(g.dm)}, {"BY1", g.code}});
    old.add("QRNBZDM", {{"XM", "LB"}, {"DM", "01"}, {"BY1", "7777"}});  // not goods
    // The padded number has to be trimmed to 0042, both for GLHH and to find the QRNYHZLJJ rows
    // below, which store it without blanks.
    old.add("QRNYHZL", {{"HH", " 0042 "},
                        {"MC", "赵六"},
                        {"LX", "1"},
                        {"PP", "01-x"},
                        {"DJ", 6.0},
                        {"PP1", "zz"},
                        {"PAR", 1.5},
                        {"KPSL1", 2},
                        {"KPSL2", 3},
                        {"XCSL", 4},
                        {"XB", "月结"}});
    // PP and PP1 take the first two current slots, so this item goes to PP3. Its code 02 becomes
    // 2001 through the older goods list, even though the goods pass refuses 2001 itself.
    old.add("QRNYHZLJJ", {{"HH", "0042"}, {"XM", "02"}, {"DJ", 20.0}, {"BZ", "喜借"}});
    old.add("QRNYHZLJJ", {{"HH", "0042"}, {"XM", "03"}, {"DJ", 30.0}, {"BZ", "押金"}});
    ASSERT_TRUE(qrndbold().open(old.alias()));
    // The current database has goods 2001 already: that row alone is refused, with the reason.
    ASSERT_EQ(callexesql("INSERT INTO QRNWZZDMODEL (XH, SPCODE, SPNAME) VALUES (900002, '2001', '已有')"), "Y");

    // Needs the older database open: the digits that are kept, 01, are looked up there as DM, and
    // the BY1 of that row is the answer.
    EXPECT_EQ(oldspcode("0-1xy"), "1001");  // "0", "1" kept, "-", "x", "y" dropped
    // No goods row has DM 99, and an unknown code gives "0" instead of an empty text. The
    // customer's PP1 of "zz" ends the same way.
    EXPECT_EQ(oldspcode("99"), "0");

    UpgradeOptions o;
    o.edition = OldEdition::First;
    o.bzdm = o.yhzl = true;
    const UpgradeResult r = runDataUpgrade(o);
    EXPECT_EQ(r.error, "");
    // Of the eight goods, 123 is skipped and 2001 refused, which leaves six. The LB row appears in
    // none of the counts.
    EXPECT_EQ(r.bzdm.copied, 6);
    EXPECT_EQ(r.bzdm.skipped, 1);
    EXPECT_EQ(r.bzdm.refused, 1);
    ASSERT_EQ(r.bzdm.refusals.size(), 1);
    EXPECT_TRUE(r.bzdm.refusals[0].startsWith("物资编码 2001: ")) << r.bzdm.refusals[0].toStdString();
    // Only checks that some reason follows the prefix, without fixing its wording.
    EXPECT_GT(r.bzdm.refusals[0].size(), QString("物资编码 2001: ").size());
    EXPECT_TRUE(upgradeSummary(o, r).contains("物资编码: 复制 6, 跳过 1, 拒绝 1\n  拒绝 物资编码 2001: "));
    EXPECT_EQ(r.yhzl.copied, 1);  // the customer pass goes on
    ClientDataSet& t = frmqrndm->CdsQrntemp1;
    for (const auto& g : goods) {
        ASSERT_TRUE(Openwithsql(t, "SELECT * FROM QRNWZZDMODEL WHERE SPCODE = :c", {{"c", g.code}}));
        // The refused row must not have overwritten the goods that were already there.
        if (QLatin1String(g.code) == QLatin1String("2001")) {
            EXPECT_EQ(t.text("SPNAME"), "已有");
            continue;
        }
        if (!g.unit) {
            EXPECT_TRUE(t.isEmpty()) << g.code;
            continue;
        }
        ASSERT_EQ(t.recordCount(), 1) << g.code;
        EXPECT_EQ(t.text("UNIT"), g.unit) << g.code;
        EXPECT_EQ(t.text("LB"), g.lb) << g.code;
        EXPECT_EQ(t.text("MODEL"), "0");
    }
    ASSERT_TRUE(Openwithsql(t, "SELECT * FROM QRNYHZL WHERE MC = '赵六'"));
    ASSERT_EQ(t.recordCount(), 1);
    EXPECT_EQ(t.text("GLHH"), "0042");
    EXPECT_EQ(t.text("KHLX"), "供应商");
    EXPECT_EQ(t.text("FKFS"), "月结");
    EXPECT_EQ(t.text("PP1"), "1001");
    EXPECT_EQ(t.text("PP2"), "0");
    EXPECT_EQ(t.text("PP3"), "2001");  // only lent items noted "喜..." fill the slots
    EXPECT_EQ(t.text("PP4"), "");
    // The sum of the older KPSL1 and KPSL2, 2 + 3.
    EXPECT_EQ(t.value("KPSL").toInt(), 5);
    EXPECT_EQ(t.value("YDSL").toInt(), 4);
    EXPECT_DOUBLE_EQ(t.value("SSTC").toDouble(), 1.5);
}

TEST_P(DataUpgradeE2E, UploadOnceRefreshAfterwardsAndNoKeyWithoutCustomer) {
    QRN_START_SERVER(sys);
    ClientSession s(sys);
    ASSERT_TRUE(s.login("ADMIN", ServerFixture::kAdminPassword));
    OldDbFixture old(s.dir.file("old.db"), OldEdition::Second);
    old.add("QRNYHZL", {{"HH", 5}, {"DH", "07"}, {"GLHH", "K5"}, {"MC", "孙七"}, {"YE", 3.0}});
    ASSERT_TRUE(qrndbold().open(old.alias()));

    // The first call creates the customer and returns its new key. The older number is kept in
    // SDHH, by which the checks below find it.
    const QString hh = uploadyhzl("5", "07", "01");
    ASSERT_FALSE(hh.isEmpty());
    // A second call returns the same key, and the query after it finds one row, not two.
    EXPECT_EQ(uploadyhzl("5", "07", "01"), hh);
    EXPECT_EQ(column("SELECT HH FROM QRNYHZL WHERE SDHH = 5", "HH"), QStringList({hh}));
    // The older database has no customer 6: the answer is an empty key, and no customer is created
    // for it.
    EXPECT_EQ(uploadyhzl("6", "07", "01"), "");
    EXPECT_EQ(column("SELECT HH FROM QRNYHZL WHERE SDHH = 6", "HH"), QStringList());
}

TEST_P(DataUpgradeE2E, OlderDatabaseFaults) {
    QRN_START_SERVER(sys);
    ClientSession s(sys);
    ASSERT_TRUE(s.login("ADMIN", ServerFixture::kAdminPassword));

    // Not there, or no alias: the alias is named, nothing is created.
    qrn::db::AliasConfig none;
    none.file = s.dir.file("missing.db");
    EXPECT_FALSE(qrndbold().open(none));
    EXPECT_TRUE(qrndbold().lastError().startsWith("wpqrn_old: ")) << qrndbold().lastError().toStdString();
    EXPECT_FALSE(QFile::exists(none.file));
    EXPECT_FALSE(qrndbold().open());
    EXPECT_TRUE(qrndbold().lastError().contains("wpqrn_old"));

    // An older customer table without a column the pass reads stops the pass; nothing written.
    OldDbFixture old(s.dir.file("short.db"), OldEdition::Second);
    old.add("QRNYHZL", {{"HH", 1}, {"MC", "甲"}});
    old.alias();  // closes the writing connection
    qrn::db::AliasConfig w;
    w.file = s.dir.file("short.db");
    QString e;
    // The fixture creates the table with HTBH, so the column is dropped through a separate
    // writable connection, which is released before qrndbold() opens the file.
    auto db = qrn::db::Database::open(w, &e);
    ASSERT_TRUE(db);
    ASSERT_EQ(db->exec("ALTER TABLE QRNYHZL DROP COLUMN HTBH"), "");
    db.reset();
    ASSERT_TRUE(qrndbold().open(w));
    UpgradeOptions o;
    o.yhzl = true;
    const UpgradeResult r = runDataUpgrade(o);
    EXPECT_EQ(r.error, "QRNYHZL 缺少字段 HTBH");
    EXPECT_EQ(column("SELECT MC FROM QRNYHZL WHERE MC = '甲'", "MC"), QStringList());

    // The older database is only read.
    qrn::db::ResultSet rs;
    // select() returns an empty text on success and the error otherwise. The count afterwards
    // shows that the row survived the DELETE.
    EXPECT_NE(qrndbold().select("DELETE FROM QRNYHZL", {}, &rs), "");
    ASSERT_TRUE(qrndbold().select("SELECT COUNT(*) AS N FROM QRNYHZL", {}, &rs).isEmpty());
    EXPECT_EQ(rs.value(0, "N").toInt(), 1);
}

// The test below this line runs for every engine as well: googletest expands the parameters only
// when the program starts, after all tests of the suite are registered.
INSTANTIATE_TEST_SUITE_P(Engines, DataUpgradeE2E, ::testing::ValuesIn(qrn::test::engines()),
                         qrn::test::engineParamName);

TEST_P(DataUpgradeE2E, PanelTakesCustomersFromTheGridsCurrentRow) {
    QRN_START_SERVER(sys);
    ClientSession s(sys);
    ASSERT_TRUE(s.login("ADMIN", ServerFixture::kAdminPassword));
    OldDbFixture old(s.dir.file("panel.db"), OldEdition::Second);
    old.add("QRNYHZL", {{"HH", 1}, {"GLHH", "A"}, {"MC", "第一户"}});
    old.add("QRNYHZL", {{"HH", 2}, {"GLHH", "B"}, {"MC", "第二户"}});
    old.add("QRNYHZL", {{"HH", 3}, {"GLHH", "C"}, {"MC", "第三户"}});
    // A name wider than the current column (60 bytes): this customer alone is refused.
    old.add("QRNYHZL", {{"HH", 4}, {"GLHH", "D"}, {"MC", QString(40, u'长')}});
    old.alias();
    // The test never calls open() itself; the panel finds the older database through these
    // settings. The file is given by its bare name although it lies in the session's directory.
    writeini("wpqrn_old.engine", "SQLite");
    writeini("wpqrn_old.file", "panel.db");

    // Set before the form is built, since it decides which panel the form shows.
    pstr_bbdm.BBDM = "dataupgrate";
    Tfrmxtcs f;
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    ASSERT_EQ(f.shownPanel(), f.pan_dataupgrate);
    EXPECT_TRUE(f.rb_ver2->isChecked());
    // Clicks near the left edge, on the box itself: a click in the middle of a wide check box can
    // fall outside the area that reacts.
    QTest::mouseClick(f.cb_yhzl, Qt::LeftButton, {}, QPoint(5, f.cb_yhzl->height() / 2));
    ASSERT_TRUE(f.cb_yhzl->isChecked());
    QTest::mouseClick(f.bntdataupgraterefresh, Qt::LeftButton);
    ASSERT_EQ(f.DBG_dataupgrate->model()->rowCount(), 4) << f.lab_dataupgrate->text().toStdString();
    // The operator moves to the second row and corrects its name in the grid (kept there only).
    QTest::mouseClick(f.DBG_dataupgrate->viewport(), Qt::LeftButton, {},
                      f.DBG_dataupgrate->visualRect(f.DBG_dataupgrate->model()->index(1, 0)).center());
    ASSERT_EQ(f.DBG_dataupgrate->currentIndex().row(), 1);
    // The column is found by its heading, so the test does not depend on the order of the grid's
    // columns.
    int mc = -1;
    for (int c = 0; c < f.DBG_dataupgrate->model()->columnCount(); ++c)
        if (f.DBG_dataupgrate->model()->headerData(c, Qt::Horizontal) == "MC") mc = c;
    ASSERT_GE(mc, 0);
    f.DBG_dataupgrate->model()->setData(f.DBG_dataupgrate->model()->index(1, mc), "第二户改");
    QTest::mouseClick(f.BitBtn5, Qt::LeftButton);
    if (const QByteArray out = qgetenv("QRN_SCREEN_OUT"); !out.isEmpty())
        f.grab().save(QString::fromUtf8(out));
    QTest::mouseClick(f.bntdataupgratestart, Qt::LeftButton);
    const QStringList lines = f.lab_dataupgrate->text().split('\n');
    ASSERT_EQ(lines.size(), 2) << f.lab_dataupgrate->text().toStdString();
    // The pass starts at the current row, so customer 1 is neither copied nor counted. Customers 2
    // and 3 are copied and 4 is refused, its 40 characters taking 120 bytes in UTF-8.
    EXPECT_EQ(lines[0], "客户资料: 复制 2, 跳过 0, 拒绝 1");
    EXPECT_TRUE(lines[1].startsWith("  拒绝 客户 4: ")) << lines[1].toStdString();
    EXPECT_EQ(s.ui.m.texts().last(), "保存错误! 1 行被拒绝,原因见列表");
    // A is missing because it lies above the starting row and D because it was refused. B carries
    // the name as corrected in the grid, so the pass takes its values from there.
    EXPECT_EQ(column("SELECT MC FROM QRNYHZL WHERE GLHH IN ('A', 'B', 'C', 'D') ORDER BY GLHH", "MC"),
              QStringList({"第二户改", "第三户"}));
    qrn::db::ResultSet rs;
    // The correction must not have reached the older database, which still holds the first name.
    ASSERT_EQ(qrndbold().select("SELECT MC FROM QRNYHZL WHERE HH = 2", {}, &rs), "");
    EXPECT_EQ(rs.value(0, "MC").toString(), "第二户");
    // Closing the form has to release the older database as well, without waiting for TearDown.
    f.close();
    EXPECT_FALSE(qrndbold().isOpen());
}
