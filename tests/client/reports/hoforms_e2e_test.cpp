// The head-office and works report forms against a running system, over report rows the test
// writes itself: each panel kind's query with its run-time headings and computed rows, the
// unit choice and the year key, the locked-day print rule, the date check and a grid print.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "frmqrnreportgc.h"
#include "frmqrnreportzgs.h"
#include "reportclient.h"
#include "reportperiod.h"

using namespace qrn::client;
using namespace qrn::client::test;
using qrn::db::Engine;
using qrn::test::ServerFixture;

namespace {

// Reports are stored under a DATABB key made of the from and to days, each as yyyyMMdd, so
// 2024-03-01 and 2024-03-31 give 2024030120240331. kKey must change together with kFrom and kTo,
// or the rows inserted under it are no longer found by the queries.
const QDate kFrom(2024, 3, 1);
const QDate kTo(2024, 3, 31);
const QString kKey = QStringLiteral("2024030120240331");

// Sets both dates on the panel the form currently shows. It is a template because the head-office
// and the works form are separate classes that both offer current(). It does not load anything;
// the caller still has to run query() or generate().
template <class Form>
void period(Form& f, const QDate& from, const QDate& to) {
    f.current()->from->setDate(from);
    f.current()->to->setDate(to);
}

// The parameter is the database engine, so each test body below runs once per engine with its own
// server and its own rows.
class HoFormsE2E : public ::testing::TestWithParam<Engine> {};

}  // namespace

TEST_P(HoFormsE2E, ReceiptsShowSlotHeadingsHideZeroSumsAndPrint) {
    QRN_START_SERVER(sys);
    auto db = sys.database();
    ASSERT_TRUE(db);
    // db->exec returns the error text, so an empty string means success. BBCOL1 = 17 ties this
    // product to the columns SL17 and JE17 of the report, and BBTITLE1 supplies the middle part of
    // their headings, checked further down.
    ASSERT_EQ(
        db->exec(
            "INSERT INTO QRNWZZDMODEL (XH, SPCODE, BBCOL1, BBTITLE1) VALUES (9001, '901', 17, '测试水')"),
        "");
    ASSERT_EQ(db->exec("INSERT INTO BB_SKMX (XH, DATABB, DH, MC, ZSR, XJJE, ZPJE, SL17, JE17) "
                       "VALUES (1, ?, '01', '一店', 100, 100, 0, 5, 50)",
                       {kKey}),
              "");
    // A February row under its own key. It must not appear for March, which is why exactly one
    // record is expected after the query.
    ASSERT_EQ(
        db->exec(
            "INSERT INTO BB_SKMX (XH, DATABB, DH, MC, ZSR) VALUES (2, '2024020120240229', '01', '一店', 9)"),
        "");
    ClientRun run(sys);
    ASSERT_EQ(loginbz, "Y") << run.ui.m.texts().join("|").toStdString();
    auto f = run.open<Tfrmqrnreportzgs>("bb_skmx", "收款明细统计");
    ASSERT_TRUE(f->current());
    EXPECT_EQ(f->current()->objectName(), "pan_skmx");
    period(*f, kFrom, kTo);
    f->query();
    ClientDataSet& ds = frmqrndm->Cdsbb_skmx;
    ASSERT_EQ(ds.recordCount(), 1);
    qrn::grid::QrnGrid& g = *f->current()->grid;
    EXPECT_EQ(g.column("SL17")->title, "其中|测试水|数量");
    EXPECT_EQ(g.column("JE17")->title, "其中|测试水|金额");
    EXPECT_TRUE(g.columnVisible("SL17"));
    EXPECT_TRUE(g.columnVisible("XJJE")) << "before the third summed column";
    EXPECT_FALSE(g.columnVisible("ZPJE")) << "zero sum from the third summed column on";

    // Generating asks first; the server answers "Y" and the query runs again.
    run.ui.m.shown.clear();
    // The answer has to be queued before generate() runs, because the question is asked inside
    // that call. Messages shown are recorded apart from questions, so an empty list afterwards
    // means that no error was reported.
    run.ui.m.answers << true;
    f->generate();
    EXPECT_EQ(run.ui.m.questions, QStringList{"提示: 真的生成吗?"});
    EXPECT_TRUE(ds.active());
    EXPECT_TRUE(run.ui.m.shown.isEmpty()) << run.ui.m.texts().join("|").toStdString();

    f->printgrid();
    // Stops here if nothing was printed, since the text checks below read the PDF of that print.
    ASSERT_EQ(run.prints, 1);
    const QString text = run.pdfText();
    EXPECT_TRUE(text.contains("收款明细统计")) << text.toStdString();
    EXPECT_TRUE(text.contains("统计周期:2024年03月01日至2024年03月31日")) << text.toStdString();
    EXPECT_TRUE(text.contains("制表人:管理员")) << text.toStdString();
    EXPECT_TRUE(text.contains("水店名")) << text.toStdString();
}

TEST_P(HoFormsE2E, GoodsReceivedKeysAndUnitChoice) {
    QRN_START_SERVER(sys);
    auto db = sys.database();
    ASSERT_TRUE(db);
    // Several reports share the table BB_LHTJB and are told apart by BBDM. The key format differs
    // too: the yearly report stores months as 202403202403 and whole years as 20242024, while the
    // summary uses the full day key.
    const QString ins = "INSERT INTO BB_LHTJB (XH, DATABB, DH, MC, BBDM, SL1) VALUES (?, ?, ?, ?, ?, ?)";
    ASSERT_EQ(db->exec(ins, {1, "202403202403", "01", "2024.03", "bb_lhtjbnb", 3}), "");
    ASSERT_EQ(db->exec(ins, {2, "20242024", "01", "2024", "bb_lhtjbnb", 30}), "");
    ASSERT_EQ(db->exec(ins, {3, kKey, "01", "一店", "bb_lhtjbhz", 4}), "");
    ASSERT_EQ(db->exec(ins, {4, kKey, "02", "二店", "bb_lhtjbhz", 5}), "");
    ClientRun run(sys);
    ASSERT_EQ(loginbz, "Y");
    ClientDataSet& ds = frmqrndm->Cdsbb_lhtjb;

    auto y = run.open<Tfrmqrnreportzgs>("bb_lhtjbnb", "商品进仓年报表");
    EXPECT_FALSE(y->cb_lhtjbnb->isHidden());
    EXPECT_EQ(y->current()->grid->column("MC")->title, "年月");
    period(*y, kFrom, kTo);
    y->query();
    ASSERT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.value("SL1").toInt(), 3);
    // The dates stay the same; only the box changes the key from 202403202403 to 20242024, so the
    // row with 30 replaces the one with 3.
    y->cb_lhtjbnb->setChecked(true);
    y->query();
    ASSERT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.value("SL1").toInt(), 30);
    y->current()->unitBox->setChecked(false);
    y->query();
    EXPECT_EQ(ds.recordCount(), 0) << "no unit chosen: no rows";

    // This form fills the same shared dataset as the yearly one, so ds now holds the summary's
    // rows. Units 01 and 02 have one row each under kKey, which gives two records although the
    // unit box is not ticked.
    auto h = run.open<Tfrmqrnreportzgs>("bb_lhtjbhz", "商品进仓汇总表");
    EXPECT_FALSE(h->current()->unitBox->isChecked());
    EXPECT_TRUE(h->current()->unitBox->isHidden());
    period(*h, kFrom, kTo);
    h->query();
    EXPECT_EQ(ds.recordCount(), 2) << "the summary shows every unit";
}

TEST_P(HoFormsE2E, CashProfitSumsUnitsAndPrintsOnlyALockedDay) {
    QRN_START_SERVER(sys);
    auto db = sys.database();
    ASSERT_TRUE(db);
    // A single day still uses the double key, with the day written twice. The two rows differ in
    // unit and amounts but share BH and SPCODE, so they fall into one row when the units are
    // summed.
    const QString ins =
        "INSERT INTO BB_XJXSLRB (XH, DATABB, DH, BH, SPCODE, SPNAME, SL, JE, LR) "
        "VALUES (?, '2024030120240301', ?, 1, ?, '桶装水', ?, ?, ?)";
    ASSERT_EQ(db->exec(ins, {1, "01", "101", 2, 20, 8}), "");
    ASSERT_EQ(db->exec(ins, {2, "02", "101", 3, 30, 12}), "");
    ClientRun run(sys);
    ASSERT_EQ(loginbz, "Y");
    auto f = run.open<Tfrmqrnreportzgs>("bb_xjxslrb", "现金销售利润表");
    period(*f, kFrom, kFrom);
    ClientDataSet& ds = frmqrndm->Cdsbb_xjxslrb;
    f->query();
    ASSERT_EQ(ds.recordCount(), 1);
    // With the unit box ticked as the form opens, only unit 01 is read: 2, not 5.
    EXPECT_DOUBLE_EQ(ds.value("SL").toDouble(), 2);
    // Without a unit the rows of both units are added: SL is 2 + 3 = 5 and LR is 8 + 12 = 20.
    f->current()->unitBox->setChecked(false);
    f->query();
    ASSERT_EQ(ds.recordCount(), 1) << "one summed row per BH and SPCODE";
    EXPECT_DOUBLE_EQ(ds.value("SL").toDouble(), 5);
    EXPECT_DOUBLE_EQ(ds.value("LR").toDouble(), 20);
    f->cb_xjxslrbspcode->setChecked(true);
    // Pasted into the statement as it stands, this text would make the condition true for every
    // row. No rows come back because it is compared as one whole product code.
    f->edit_xjxslrbspcode->setText("2' OR '1'='1");
    f->query();
    EXPECT_EQ(ds.recordCount(), 0) << "the typed code is a value";

    // Its generator exists: the picked unit's day is rebuilt and "Y" shows nothing.
    f->current()->unitBox->setChecked(true);
    run.ui.m.shown.clear();
    run.ui.m.answers << true;
    f->generate();
    EXPECT_TRUE(run.ui.m.shown.isEmpty()) << run.ui.m.texts().join("|").toStdString();
    // The product code filter above is still ticked, so a row count would say nothing here; the
    // test only checks that the dataset is open.
    EXPECT_TRUE(ds.active());

    run.ui.m.shown.clear();
    f->printgrid();
    EXPECT_EQ(run.ui.m.texts(), QStringList{"本日业务没有加锁,不能打印!"});
    EXPECT_EQ(run.prints, 0);
    // A row with LOCKED = 1 for this day and unit lifts the refusal. The next print succeeds
    // without a new query, so the lock is looked up at the time of printing.
    ASSERT_EQ(db->exec("INSERT INTO QRNWZZDDATA (XH, PCDATA, DH, SPCODE, LOCKED) VALUES (1, '20240301', "
                       "'01', '101', 1)"),
              "");
    f->printgrid();
    EXPECT_EQ(run.prints, 1);
}

TEST_P(HoFormsE2E, WorksPanelsHeadingsDateCheckSubtotalsAndStatement) {
    QRN_START_SERVER(sys);
    auto db = sys.database();
    ASSERT_TRUE(db);
    // Slot 13 points to column number 19, so the number in BBCOL13, not the slot's own number,
    // decides which columns get the title: JC19 and QM19.
    ASSERT_EQ(
        db->exec(
            "INSERT INTO QRNWZZDMODEL (XH, SPCODE, BBCOL13, BBTITLE13) VALUES (9001, '109', 19, '测试桶')"),
        "");
    ASSERT_EQ(db->exec("INSERT INTO BBGC_JXCQKB (XH, DATABB, DH, JYDATA, BBDM, JC19, JC) "
                       "VALUES (1, ?, '01', '20240301', 'bbgc_ktjxcqkb', 4, 4)",
                       {kKey}),
              "");
    // SHFS is the group of the period report: two customers fall under 101 and one under 102.
    const QString mx =
        "INSERT INTO BBGC_YHXSMX (XH, HH, DH, DATABB, GLHH, SHFS, DHHM, SL1, JE1) "
        "VALUES (?, ?, '01', ?, ?, ?, ?, ?, ?)";
    ASSERT_EQ(db->exec(mx, {1, 1, kKey, "C1", "101", "桶装水", 2, 3}), "");
    ASSERT_EQ(db->exec(mx, {2, 2, kKey, "C2", "101", "桶装水", 4, 5}), "");
    ASSERT_EQ(db->exec(mx, {3, 3, kKey, "C3", "102", "支装水", 1, 1}), "");
    ClientRun run(sys);
    ASSERT_EQ(loginbz, "Y");

    // Empty buckets: slot headings, the totals shown, the date check.
    auto k = run.open<Tfrmqrnreportgc>("bbgc_ktjxcqkb", "空桶进出存情况");
    ASSERT_TRUE(k->current());
    EXPECT_EQ(k->current()->objectName(), "pangc_jxcqkb");
    EXPECT_EQ(k->current()->grid->objectName(), "DBGgc_jxcqkb");
    period(*k, kFrom, kTo);
    k->query();
    ClientDataSet& st = frmqrndm->Cdsbbgc_jxcqkb;
    ASSERT_EQ(st.recordCount(), 1);
    qrn::grid::QrnGrid& g = *k->current()->grid;
    EXPECT_EQ(g.column("JC19")->title, "测试桶|进仓");
    EXPECT_EQ(g.column("QM19")->title, "测试桶|结存");
    EXPECT_TRUE(g.columnVisible("JC19"));
    EXPECT_TRUE(g.columnVisible("JC"));
    run.ui.m.shown.clear();
    // The reversed period is refused before the dataset is touched, so the earlier row is still
    // there afterwards.
    period(*k, kTo, kFrom);
    k->query();
    EXPECT_EQ(run.ui.m.texts(), QStringList{"从:20240331到:20240301日期无效!"});
    EXPECT_EQ(st.recordCount(), 1) << "the grid stays as it was";

    // Generating rebuilds the statement on the server and the query runs again.
    period(*k, kFrom, kTo);
    run.ui.m.shown.clear();
    run.ui.m.answers << true;
    k->generate();
    EXPECT_EQ(run.ui.m.questions.last(), "提示: 真的生成吗?");
    EXPECT_TRUE(run.ui.m.shown.isEmpty()) << run.ui.m.texts().join("|").toStdString();
    EXPECT_TRUE(st.active());

    // Period on period: one 小计 row per SHFS and a 合计 row, in the client copy.
    auto hb = run.open<Tfrmqrnreportgc>("bbgc_yhxshbb", "客户销售环比报表");
    period(*hb, kFrom, kTo);
    hb->query();
    ClientDataSet& ds = frmqrndm->Cdsbbgc_yhxsmx;
    // Three customers, two 小计 rows and one 合计 row make six. The computed rows come after all
    // customer rows: row 3 sums group 101 (2 + 4 = 6), row 4 group 102, and row 5 everything (6 +
    // 1 = 7).
    ASSERT_EQ(ds.recordCount(), 6);
    EXPECT_EQ(ds.value(3, "GLHH").toString(), "小计");
    EXPECT_EQ(ds.value(3, "SHFS").toString(), "101");
    EXPECT_DOUBLE_EQ(ds.value(3, "SL1").toDouble(), 6);
    EXPECT_DOUBLE_EQ(ds.value(4, "JE1").toDouble(), 1);
    EXPECT_EQ(ds.value(5, "GLHH").toString(), "合计");
    EXPECT_DOUBLE_EQ(ds.value(5, "SL1").toDouble(), 7);
    // The computed rows exist only for display and must not count as pending edits of the dataset.
    EXPECT_FALSE(ds.hasChanges());
    // No report rows: only the 合计 row, its sums empty.
    period(*hb, {2024, 2, 1}, {2024, 2, 29});
    hb->query();
    ASSERT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.value(0, "GLHH").toString(), "合计");
    EXPECT_TRUE(ds.value(0, "SL1").isNull());
    // The customer sales form below uses this same dataset. It has to be closed here, or the check
    // that the next form opens empty would see these rows.
    hb->close();
    EXPECT_FALSE(ds.active()) << "closing the form closes the shared dataset";

    // Customer sales opens empty until 查询; 卡号 narrows by the typed start.
    auto c = run.open<Tfrmqrnreportgc>("bbgc_yhxsmx", "客户商品明细表");
    EXPECT_FALSE(frmqrndm->Cdsbbgc_yhxsmx.active());
    period(*c, kFrom, kTo);
    c->filter("gc_yhxsmx").name->setText("C2");
    c->query();
    EXPECT_EQ(frmqrndm->Cdsbbgc_yhxsmx.recordCount(), 1);
}

TEST_P(HoFormsE2E, OwedBottlesByDayAndBucketStatement) {
    QRN_START_SERVER(sys);
    auto db = sys.database();
    ASSERT_TRUE(db);
    // This report is kept for one day, so its key is the single date 20240305 and not a pair of
    // dates.
    ASSERT_EQ(db->exec("INSERT INTO BBGC_KHSJQPB (XH, DATABB, DH, HH, GLHH, MC, QPSL) VALUES (1, '20240305', "
                       "'01', 7, 'C7', '张三', 2)"),
              "");
    ASSERT_EQ(
        db->exec(
            "INSERT INTO QRNYHZL (XH, HH, DH, GLHH, MC, DZ) VALUES (77, 77, '01', 'C77', '测试客户', '路1')"),
        "");
    // The rows belong to customer 77 through HH. The second one has neither JCS nor CCS, so only
    // the days 20240302 and 20240304 reach the statement.
    const QString day =
        "INSERT INTO BBGC_KHKTJCB (XH, HH, DH, PCDATA, JCS, CCS, QCS, DQKC, DQKC_QSS) "
        "VALUES (?, 77, '01', ?, ?, 0, 1, 1, ?)";
    ASSERT_EQ(db->exec(day, {1, "20240302", 1, 3}), "");
    ASSERT_EQ(db->exec(day, {2, "20240303", 0, 9}), "") << "no movement: not read";
    ASSERT_EQ(db->exec(day, {3, "20240304", 2, 5}), "");
    ClientRun run(sys);
    ASSERT_EQ(loginbz, "Y");

    auto q = run.open<Tfrmqrnreportgc>("bbgc_khsjqpb", "客户送货员欠瓶表");
    EXPECT_TRUE(q->current()->to->isHidden());
    q->current()->from->setDate({2024, 3, 5});
    // An end date before the start date, which a period report would refuse. The hidden field must
    // neither trigger the check nor enter the key.
    q->current()->to->setDate({2024, 3, 1});
    run.ui.m.shown.clear();
    q->query();
    EXPECT_TRUE(run.ui.m.shown.isEmpty()) << "one day: no date check";
    EXPECT_EQ(frmqrndm->Cdsbbgc_khsjqpb.recordCount(), 1);

    // 自定义格式: the shipped template over the rows, the day and the user in ver1 and ver2.
    const QString bin = qEnvironmentVariable("QRN_BIN_DIR");
    // The template is looked up under appdir, so appdir points to the program directory for this
    // one print and is then set back to the run's own directory. Without QRN_BIN_DIR the block is
    // skipped and the rest of the test still runs.
    if (!bin.isEmpty()) {
        appdir = bin + "/";
        setSetting("打印预览", "预览");
        q->pop_zidinggeshiClick(false);
        appdir = run.dir.path();
        ASSERT_EQ(run.prints, 1) << run.ui.m.texts().join("|").toStdString();
        const QString text = run.pdfText();
        EXPECT_TRUE(text.contains("日期: 2024年03月05日")) << text.toStdString();
        EXPECT_TRUE(text.contains("制表人: 管理员")) << text.toStdString();
        EXPECT_TRUE(text.contains("张三")) << text.toStdString();
    }

    auto s = run.open<Tfrmqrnreportgc>("bbgc_jxsjxcmx", "客户销售明细表");
    EXPECT_EQ(s->current()->objectName(), "pangc_jxsjxcmx1");
    EXPECT_EQ(s->cb_search->currentText(), "名称");
    period(*s, kFrom, kTo);
    s->Edit1->setText("测试");
    // One click finds the customer and also loads his statement, with no separate query(). The
    // period therefore has to be set beforehand.
    s->btnsearchokClick();
    ASSERT_EQ(frmqrndm->CdsQrnyhzlcx.recordCount(), 1);
    ClientDataSet& st = frmqrndm->Cdsbbgc_khktjcb;
    ASSERT_EQ(st.recordCount(), 2);
    // The stored values are 3 and 5, yet the first row shows 0. The footer gives 5, the figure of
    // the last day, and not the sum 8.
    EXPECT_DOUBLE_EQ(st.value(0, "DQKC_QSS").toDouble(), 0);
    EXPECT_EQ(s->current()->grid->footerText("DQKC_QSS"), "5") << "the owed water at the end";
    s->Edit1->setText("x' OR '1'='1");
    s->btnsearchokClick();
    EXPECT_EQ(frmqrndm->CdsQrnyhzlcx.recordCount(), 0);
}

// 生成 of the owed-bottle report for the day shown: the server builds the day's rows under the
// from-day key and the form reads them back.
TEST_P(HoFormsE2E, OwedBottlesGeneratedForOneDay) {
    QRN_START_SERVER(sys);
    auto db = sys.database();
    ASSERT_TRUE(db);
    ASSERT_EQ(
        db->exec(
            "INSERT INTO QRNWZZDMODEL (XH, BH, SPCODE, SPNAME, BBCOL1) VALUES (1, 1, '1001', '纯净水', 1)"),
        "");
    ASSERT_EQ(db->exec("INSERT INTO QRNYHZL (XH, HH, DH, GLHH, MC, DZ, KHLX, ZPSL, AQCS) "
                       "VALUES (88, 88, '01', 'C88', '水店甲', '路8', '水店', 10, 3)"),
              "");
    // The lines go in as already posted, with RZBZ 3. For 5 March, 5 delivered less 2 returned
    // leaves 3 owed; counting the line of 6 March as well would give 10.
    const QString line =
        "INSERT INTO QRNLDZL (XH, HH, DH, DJHM, DJLX, JYLX, SPCODE, SL, SSY, JYDATA, RZBZ) "
        "VALUES (?, 88, '01', ?, 'B', ?, '1001', ?, '李四', ?, 3)";
    ASSERT_EQ(db->exec(line, {801, "G1", "出仓", 5, QDate(2024, 3, 5)}), "");
    ASSERT_EQ(db->exec(line, {802, "G2", "回桶", 2, QDate(2024, 3, 5)}), "");
    ASSERT_EQ(db->exec(line, {803, "G3", "出仓", 7, QDate(2024, 3, 6)}), "") << "another day: not counted";
    ClientRun run(sys);
    ASSERT_EQ(loginbz, "Y");
    auto q = run.open<Tfrmqrnreportgc>("bbgc_khsjqpb", "客户送货员欠瓶表");
    q->current()->from->setDate({2024, 3, 5});
    run.ui.m.shown.clear();
    // Clicks the panel's button instead of calling generate(), so the connection between the two
    // is tested as well.
    QTest::mouseClick(q->current()->btnsc, Qt::LeftButton);
    EXPECT_TRUE(run.ui.m.shown.isEmpty()) << run.ui.m.texts().join("|").toStdString();
    ClientDataSet& r = frmqrndm->Cdsbbgc_khsjqpb;
    ASSERT_EQ(r.recordCount(), 1);
    EXPECT_EQ(r.text("GLHH").trimmed(), "C88");
    EXPECT_DOUBLE_EQ(r.value("QPSL").toDouble(), 3);
    EXPECT_EQ(r.text("SSY").trimmed(), "李四");
    qrn::db::ResultSet rs;
    // Reads the server's table directly, to show that the row was really stored and that its key
    // is the from-day alone.
    ASSERT_EQ(db->select("SELECT DATABB FROM BBGC_KHSJQPB", {}, &rs), "");
    ASSERT_EQ(rs.rows.size(), 1);
    EXPECT_EQ(rs.rows[0][0].toString().trimmed(), "20240305");
}

// GoogleTest runs the TEST_P bodies only through an instantiation. The engines are listed by name
// here, so a new engine has to be added to this line.
INSTANTIATE_TEST_SUITE_P(Engines, HoFormsE2E, ::testing::Values(Engine::SQLite, Engine::PostgreSQL));
