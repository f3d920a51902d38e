// The works day-book viewer and the stock and profit summary against a running system, over day
// book and ledger rows the test writes itself: the range summaries with the balances of the first
// and last day, the class and non-zero filters, the customer ledgers and their drill-down, the
// day deletion and its refusal, the monthly ledger, and the all-units summary's ratios.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "../reports/reportclient.h"
#include "qrngrid.h"
#include "wzzdgc.h"
#include "wzzdlrpanel.h"

using namespace qrn::client;
using namespace qrn::client::test;
using qrn::db::Engine;

namespace {

// Checks figures from stored rows through to the screen: each test writes its rows by direct SQL
// before ClientRun logs in, then opens a viewer, sets its pickers, calls the query handler and
// reads the data set. For the viewers opened by openGc a mode code decides which ledger is read
// and whether the query covers one day or a range. Viewers of the same kind share one data set of
// frmqrndm, so a query replaces the rows an earlier viewer had read. The user belongs to unit 01;
// rows of unit 02 show whether a query or deletion keeps to its unit.
class StockE2E : public ::testing::TestWithParam<Engine> {};

// The mode travels through the global pstr_bbdm, so it is set before the form is built and shown.
// The caller owns the form; earlier ones stay alive beside it until the test ends.
std::unique_ptr<Tfrmwzzdgc> openGc(const QString& code) {
    pstr_bbdm = {code, code};
    auto f = std::make_unique<Tfrmwzzdgc>();
    f->setWindowTitle(code);
    f->FormShow();
    return f;
}

}  // namespace

TEST_P(StockE2E, DaybookDaysRangesAndFilters) {
    QRN_START_SERVER(sys);
    auto db = sys.database();
    ASSERT_TRUE(db);
    const QString ins =
        "INSERT INTO QRNWZZDDATA (XH, DH, PCDATA, SPCODE, SPNAME, LB, GC_CPQCS, GC_CPJCS, GC_CPDQKC, LOCKED)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    // Product 101 runs 10 + 5 = 15 on 2 March and 15 + 2 = 17 on 3 March. Over both days the
    // summary must give 7 for GC_CPJCS, but 10 as opening and 17 as closing; plain sums would give
    // 25 and 32.
    ASSERT_EQ(db->exec(ins, {1, "01", "20240302", "101", "桶装水", "产成品", 10, 5, 15, 1}), "");
    ASSERT_EQ(db->exec(ins, {2, "01", "20240303", "101", "桶装水", "产成品", 15, 2, 17, 0}), "");
    // 102 has a row on the last day but none on the first, which is the case where no opening
    // balance can be picked up.
    ASSERT_EQ(db->exec(ins, {3, "01", "20240303", "102", "瓶装水", "产成品", 0, 4, 4, 0}), "");
    ASSERT_EQ(db->exec(ins, {4, "01", "20240302", "201", "滤芯", "原材料", 0, 0, 0, 0}), "");
    // Unit 02 with large figures: a leak into the summary of unit 01 would change its sums at
    // once.
    ASSERT_EQ(db->exec(ins, {5, "02", "20240302", "101", "桶装水", "产成品", 99, 99, 99, 0}), "");
    ClientRun run(sys);
    ASSERT_EQ(loginbz, "Y") << run.ui.m.texts().join("|").toStdString();
    ClientDataSet& ds = frmqrndm->CdsQrnwzzd;

    auto r = openGc("kccxgc_cphz");
    // The range is wider than the data, so the balances must come from the first and last day that
    // have rows, 2 and 3 March, and not from the typed dates.
    r->DTP_gckccx_from->setDate({2024, 3, 1});
    r->DTP_gckccx_to->setDate({2024, 3, 10});
    r->btnwzzdrefreshClick();
    // The three are 101, 102 and 201: the material is in the list as well, as no class has been
    // chosen.
    ASSERT_EQ(ds.recordCount(), 3) << "one row per product of the unit";
    EXPECT_EQ(r->DTP_gckccx_from->date(), QDate(2024, 3, 1)) << "the typed range stays";
    EXPECT_EQ(r->DTP_gckccx_to->date(), QDate(2024, 3, 10));
    EXPECT_EQ(ds.value(0, "SPCODE").toString(), "101");
    EXPECT_DOUBLE_EQ(ds.value(0, "GC_CPJCS").toDouble(), 7);
    EXPECT_DOUBLE_EQ(ds.value(0, "GC_CPQCS").toDouble(), 10) << "opening of the first day";
    EXPECT_DOUBLE_EQ(ds.value(0, "GC_CPDQKC").toDouble(), 17) << "closing of the last day";
    EXPECT_DOUBLE_EQ(ds.value(1, "GC_CPQCS").toDouble(), 0) << "no row on the first day: the range sum";
    EXPECT_DOUBLE_EQ(ds.value(1, "GC_CPDQKC").toDouble(), 4);
    // The balances put into the summary must not count as edits of the data set.
    EXPECT_FALSE(ds.hasChanges());
    // One locked day is enough: 101 is locked on 2 March and open on 3 March, and the summary
    // still shows the lock.
    EXPECT_FALSE(r->img_locked->isHidden()) << "the first row is locked";
    EXPECT_EQ(r->DBG_kccxgc_cp->footerText("SPCODE"), "合计");
    EXPECT_EQ(r->DBG_kccxgc_cp->footerText("SPNAME"), "3");

    // A range without rows: nothing, and the pickers stay.
    r->DTP_gckccx_from->setDate({2024, 4, 1});
    r->DTP_gckccx_to->setDate({2024, 4, 5});
    r->btnwzzdrefreshClick();
    EXPECT_EQ(ds.recordCount(), 0);
    EXPECT_EQ(r->DTP_gckccx_from->date(), QDate(2024, 4, 1));
    EXPECT_TRUE(r->img_locked->isHidden());

    auto c = openGc("kccxgc_cl");
    c->DTP_gckccx_from->setDate({2024, 3, 2});
    c->btnwzzdrefreshClick();
    ASSERT_EQ(ds.recordCount(), 1) << "materials only";
    // 201 is the unit's one material on that day, and with its figures at 0 the box removes it.
    c->cb_dyzero->setChecked(true);
    c->btnwzzdrefreshClick();
    EXPECT_EQ(ds.recordCount(), 0) << "every figure 0";

    auto k = openGc("kccxgc_kt");
    k->DTP_gckccx_from->setDate({2024, 3, 3});
    k->btnwzzdrefreshClick();
    ASSERT_EQ(ds.recordCount(), 2) << "codes beginning with 1";
    k->cb_wzzd_spcode_edit->setText("102");
    k->btnwzzdrefreshClick();
    ASSERT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.value(0, "SPCODE").toString(), "102");
    // The quotes arrive as part of a value: the text is compared with the codes and matches none,
    // whereas as SQL it would have brought rows back.
    k->cb_wzzd_spcode_edit->setText("x' OR '1'='1");
    k->btnwzzdrefreshClick();
    EXPECT_EQ(ds.recordCount(), 0);

    EXPECT_EQ(k->DBG_kccxgc_kt->footerText("GC_KTXSJE"), "0.00") << "cents in the footer";
    // The last query left no rows, yet the print still carries its title, the period from the date
    // picker and the user's name.
    k->btnkccxprintClick();
    ASSERT_EQ(run.prints, 1);
    const QString text = run.pdfText();
    EXPECT_TRUE(text.contains("空桶进销存日报")) << text.toStdString();
    EXPECT_TRUE(text.contains("统计周期:2024年03月03日")) << text.toStdString();
    EXPECT_TRUE(text.contains("制表人:管理员")) << text.toStdString();
}

TEST_P(StockE2E, CustomerLedgersDrillDownAndDayDeletion) {
    QRN_START_SERVER(sys);
    auto db = sys.database();
    ASSERT_TRUE(db);
    const QString ins =
        "INSERT INTO BBGC_KHKTJCB (XH, HH, DH, PCDATA, GLHH, MC, SSY, DY, QCS, QCS1, JCS, JCS1, CCS, CCS1,"
        " DQKC, DQKC1, QCS_YTS, DQKC_YTS, HPS, LOCKED) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "?, ?, ?, ?, ?)";
    // 5 + 2 - 3 = 4. This is the one locked row, and the one row of unit 01 on 4 March.
    ASSERT_EQ(db->exec(ins, {1, 11, "01", "20240304", "K1", "张三", "S01", "东区", 5, 5,
                             2, 2,  3,    3,          4,    4,      1,     1,      0, 1}),
              "");
    // The closing 6 does not follow from 4 + 0 - 0, so finding 6 later shows that the balance is
    // read from the stored row and not worked out.
    ASSERT_EQ(db->exec(ins, {2, 11, "01", "20240305", "K1", "张三", "S01", "东区", 4, 4,
                             0, 0,  0,    0,          6,    6,      1,     1,      0, 0}),
              "");
    ASSERT_EQ(db->exec(ins, {3, 12, "01", "20240305", "K2", "李四", "W5", "西区", 2, 2,
                             1, 1,  0,    0,          3,    3,      0,    0,      0, 0}),
              "");
    // Same SSY as K2 but in unit 02, so a filter on W5 that ignored the unit would return two
    // rows.
    ASSERT_EQ(db->exec(ins, {4, 13, "02", "20240305", "K3", "王五", "W5", "西区", 9, 9,
                             9, 9,  0,    0,          9,    9,      0,    0,      0, 0}),
              "");
    ASSERT_EQ(db->exec("INSERT INTO QRNYHZL (XH, HH, DH, GLHH, MC) VALUES (11, 11, '01', 'K1', '张三')"), "");
    ASSERT_EQ(db->exec("INSERT INTO QRNWZZDDATA (XH, DH, PCDATA, SPCODE) VALUES (1, '01', '20240305', '101'),"
                       " (2, '02', '20240305', '101')"),
              "");
    ClientRun run(sys);
    ASSERT_EQ(loginbz, "Y") << run.ui.m.texts().join("|").toStdString();
    ClientDataSet& ds = frmqrndm->Cdsbbgc_khktjcb;

    auto d = openGc("khktjcb");
    d->DTP_khktjcb_from->setDate({2024, 3, 5});
    d->btnbbgc_khktjcbcxClick();
    ASSERT_EQ(ds.recordCount(), 2);
    EXPECT_EQ(ds.value(0, "GLHH").toString(), "K1");
    // The template print over the day's rows.
    if (const QString bin = qEnvironmentVariable("QRN_BIN_DIR"); !bin.isEmpty()) {
        appdir = bin + "/";
        setSetting("打印预览", "预览");
        d->pop_zidinggeshiClick(false);
        // Put back before the assertions, because a failing ASSERT leaves the test at once and the
        // global would keep pointing at the program directory.
        appdir = run.dir.path();
        ASSERT_EQ(run.prints, 1) << run.ui.m.texts().join("|").toStdString();
        const QString text = run.pdfText();
        EXPECT_TRUE(text.contains("查询日期:2024年03月05日")) << text.toStdString();
        EXPECT_TRUE(text.contains("管理员")) << text.toStdString();
        EXPECT_TRUE(text.contains("李四")) << text.toStdString();
    }
    d->cb_dyzero_khktjcb->setChecked(true);
    d->btnbbgc_khktjcbcxClick();
    // K1 drops out although its balances on 5 March are 4 and 6: its JCS and CCS are 0, and
    // balances do not count here. K2 stays through its JCS of 1.
    ASSERT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.value(0, "GLHH").toString(), "K2");
    d->cb_dyzero_khktjcb->setChecked(false);
    // The label 王五 and the data W5 differ; the rows hold W5 in SSY, so the filter has to use the
    // item's data.
    d->edit_gcldzlcxrz_ssy->addItem("王五", "W5");
    d->edit_gcldzlcxrz_ssy->setCurrentIndex(d->edit_gcldzlcxrz_ssy->count() - 1);
    d->cb_gcldzlcxrz_ssy->setChecked(true);
    d->btnbbgc_khktjcbcxClick();
    ASSERT_EQ(ds.recordCount(), 1) << "the delivery man's code";
    EXPECT_EQ(ds.value(0, "GLHH").toString(), "K2");
    d->cb_gcldzlcxrz_ssy->setChecked(false);
    d->DTP_khktjcb_from->setDate({2024, 3, 4});
    d->btnbbgc_khktjcbcxClick();
    EXPECT_FALSE(d->Image1->isHidden()) << "the day is locked";

    // The drill-down over one card.
    d->cb_glhh->setChecked(true);
    // setChecked does not emit clicked, so the handler is called by hand.
    d->cb_glhhClick();
    d->edit_glhh->setText("K1");
    d->DTP_khktjcb_from->setDate({2024, 3, 1});
    d->DTP_khktjcb_to->setDate({2024, 3, 10});
    d->btnbbgc_khktjcbcxglhhClick();
    ASSERT_EQ(ds.recordCount(), 2);
    EXPECT_EQ(ds.value(0, "PCDATA").toString().trimmed(), "20240304");
    d->cb_dyzero_khktjcb->setChecked(true);
    d->btnbbgc_khktjcbcxglhhClick();
    // Of the card's two days 5 March has no movement and falls out, which leaves 4 March.
    EXPECT_EQ(ds.recordCount(), 1);
    d->edit_glhh->setText("K3");  // another unit's customer
    d->btnbbgc_khktjcbcxglhhClick();
    EXPECT_EQ(ds.recordCount(), 0);

    // The day's net movement.
    auto n = openGc("khtjccrb");
    n->DTP_khktjcb_from->setDate({2024, 3, 4});
    n->btnbbgc_khktjcbcxClick();
    ASSERT_EQ(ds.recordCount(), 1);
    // This mode shows JCS - CCS in DQKC: 2 - 3 = -1, where the stored balance is 4.
    EXPECT_DOUBLE_EQ(ds.value(0, "DQKC").toDouble(), -1);
    EXPECT_DOUBLE_EQ(ds.value(0, "DQKC1").toDouble(), -1);

    // The range: balances of the first and last day with data.
    auto h = openGc("khktjcbhz");
    h->DTP_khktjcb_from->setDate({2024, 3, 1});
    h->DTP_khktjcb_to->setDate({2024, 3, 10});
    h->btnbbgc_khktjcbcxClick();
    ASSERT_EQ(ds.recordCount(), 2);
    EXPECT_EQ(h->DTP_khktjcb_from->date(), QDate(2024, 3, 1)) << "the typed range stays";
    EXPECT_EQ(h->DTP_khktjcb_to->date(), QDate(2024, 3, 10));
    EXPECT_DOUBLE_EQ(ds.value(0, "JCS").toDouble(), 2);
    // K1 has rows on both days: JCS is summed, 2 + 0, while QCS is the 5 of 4 March and DQKC the 6
    // of 5 March. Sums would give 9 and 10.
    EXPECT_DOUBLE_EQ(ds.value(0, "QCS").toDouble(), 5);
    EXPECT_DOUBLE_EQ(ds.value(0, "DQKC").toDouble(), 6);
    // Unlike the day book, which falls back to the range sum, this ledger leaves the opening NULL
    // when the first day has no row for the customer.
    EXPECT_TRUE(ds.value(1, "QCS").isNull()) << "no row on the first day: emptied";
    EXPECT_DOUBLE_EQ(ds.value(1, "DQKC1").toDouble(), 3);
    h->DTP_khktjcb_from->setDate({2024, 3, 9});
    h->DTP_khktjcb_to->setDate({2024, 3, 1});
    // Cleared because the check compares the whole list of messages.
    run.ui.m.shown.clear();
    h->btnbbgc_khktjcbcxClick();
    EXPECT_EQ(run.ui.m.texts(), QStringList{"从:20240309到:20240301日期无效!"});

    // Deleting a day with posted rows is refused; without them the unit's day goes.
    ASSERT_EQ(db->exec("INSERT INTO QRNLDZL (XH, DH, HH, JYDATA, RZBZ) VALUES (900, '01', 11, ?, 3)",
                       {QDateTime(QDate(2024, 3, 5), QTime(9, 30))}),
              "");
    auto x = openGc("khktjcb");
    x->DTP_khktjcb_from->setDate({2024, 3, 5});
    run.ui.m.shown.clear();
    x->btnwzzdmodeldeleClick();
    // The posted row is timed 9:30, so the refusal shows that the check covers the day and not
    // just midnight.
    EXPECT_EQ(run.ui.m.texts(), QStringList{"不能删除,本日有入账记录! "});
    // With RZBZ at 0 the same row no longer counts as posted, and the same click now deletes.
    ASSERT_EQ(db->exec("UPDATE QRNLDZL SET RZBZ = 0 WHERE XH = 900"), "");
    x->btnwzzdmodeldeleClick();
    EXPECT_EQ(ds.recordCount(), 0);
    // select returns an error text, empty on success. A failed or empty read gives -1, so it
    // cannot pass for a count of 0.
    auto count = [&](const QString& sql) {
        qrn::db::ResultSet r;
        return db->select(sql, {}, &r).isEmpty() && !r.rows.isEmpty() ? r.rows[0][0].toInt() : -1;
    };
    EXPECT_EQ(count("SELECT COUNT(*) FROM BBGC_KHKTJCB WHERE PCDATA = '20240305'"), 1) << "the other unit's";
    // Four rows less K1 and K2 of 5 March leave K1 of 4 March and K3 of unit 02.
    EXPECT_EQ(count("SELECT COUNT(*) FROM BBGC_KHKTJCB"), 2);
    // The deletion takes the unit's day-book rows of that day along with the customer ledger.
    EXPECT_EQ(count("SELECT COUNT(*) FROM QRNWZZDDATA WHERE DH = '01'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM QRNWZZDDATA WHERE DH = '02'"), 1);
}

TEST_P(StockE2E, MonthlyAndPrepaidLedgersAndProfitSummary) {
    QRN_START_SERVER(sys);
    auto db = sys.database();
    ASSERT_TRUE(db);
    const QString nian =
        "INSERT INTO BBGC_KHXSNIAN (XH, HH, DH, PCDATA, GLHH, MC, CCSYUE031, CCSHJ) VALUES (?, ?, '01', ?, "
        "?, ?, ?, ?)";
    ASSERT_EQ(db->exec(nian, {1, 11, "2024", "K1", "张三", 5, 5}), "");
    // K2 has zeros for the year and is there to be dropped by the non-zero box; the next row
    // belongs to 2023 and must not appear for 2024.
    ASSERT_EQ(db->exec(nian, {2, 12, "2024", "K2", "李四", 0, 0}), "");
    ASSERT_EQ(db->exec(nian, {3, 11, "2023", "K1", "张三", 7, 7}), "");
    const QString sp =
        "INSERT INTO BBGC_KHKTJCB_SP (XH, HH, DH, PCDATA, GLHH, MC, QCS_QSS, QCS_QSS1, Z_QSS, J_QSS, "
        "DQKC_QSS,"
        " DQKC_QSS1) VALUES (?, ?, '01', ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    ASSERT_EQ(db->exec(sp, {1, 21, "20240304", "P1", "赵一", 10, 10, 5, 0, 15, 15}), "");
    ASSERT_EQ(db->exec(sp, {2, 21, "20240305", "P1", "赵一", 15, 15, 0, 3, 12, 12}), "");
    ASSERT_EQ(db->exec(sp, {3, 22, "20240305", "P2", "钱二", 4, 4, 0, 0, 4, 4}), "");
    // The period key is the first and last day written one after the other, eight digits each. The
    // row with the February key must stay out of the March figures.
    const QString key = "2024030120240331";
    const QString lr =
        "INSERT INTO QRNWZZDDATALR (XH, DH, PCDATA, SPCODE, SPNAME, QCS, QCS_DJ, X_SPS, X_SPJE, ML, X_XSZJE, "
        "LR)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    ASSERT_EQ(db->exec(lr, {1, "01", key, "101", "桶装水", 10, 2, 2, 1, 10, 100, 10}), "");
    ASSERT_EQ(db->exec(lr, {2, "02", key, "101", "桶装水", 5, 2, 1, 0, 15, 100, 15}), "");
    ASSERT_EQ(db->exec(lr, {3, "01", key, "102", "瓶装水", 1, 3, 0, 0, 5, 0, 0}), "");
    ASSERT_EQ(db->exec(lr, {4, "01", "2024020120240229", "101", "桶装水", 8, 2, 0, 0, 0, 0, 0}), "");
    ClientRun run(sys);
    ASSERT_EQ(loginbz, "Y") << run.ui.m.texts().join("|").toStdString();

    auto m = openGc("khxsnian");
    // setEditText puts in a year without choosing an item, so the query has to use the box's text.
    m->cb_khxsnian->setEditText("2024");  // typed, not in the list
    m->btnbbgc_khxsniancxClick();
    ClientDataSet& y = frmqrndm->Cdsbbgc_khxsnian;
    ASSERT_EQ(y.recordCount(), 2);
    m->cb_dyzero_khxsnian->setChecked(true);
    m->btnbbgc_khxsniancxClick();
    ASSERT_EQ(y.recordCount(), 1);
    EXPECT_DOUBLE_EQ(y.value(0, "CCSYUE031").toDouble(), 5);
    m->cb_khxsniandwselected->setChecked(false);
    m->btnbbgc_khxsniancxClick();
    EXPECT_EQ(y.recordCount(), 0) << "no unit picked: no rows";

    ClientDataSet& pre = frmqrndm->Cdsbbgc_khktjcb;
    auto q = openGc("khqssjcb");
    q->DTP_khktjcb_from->setDate({2024, 3, 5});
    q->btnbbgc_khktjcbcxClick();
    EXPECT_EQ(pre.recordCount(), 2);
    auto qh = openGc("khqssjcbhz");
    qh->DTP_khktjcb_from->setDate({2024, 3, 1});
    qh->DTP_khktjcb_to->setDate({2024, 3, 10});
    qh->btnbbgc_khktjcbcxClick();
    ASSERT_EQ(pre.recordCount(), 2);
    EXPECT_EQ(pre.value(0, "GLHH").toString(), "P1");
    // P1 is summed over two days, 5 + 0, while its balances come from 4 and 5 March. P2 has no row
    // on 4 March, so its opening is NULL.
    EXPECT_DOUBLE_EQ(pre.value(0, "Z_QSS").toDouble(), 5);
    EXPECT_DOUBLE_EQ(pre.value(0, "QCS_QSS1").toDouble(), 10) << "opening of the first day";
    EXPECT_DOUBLE_EQ(pre.value(0, "DQKC_QSS").toDouble(), 12) << "closing of the last day";
    EXPECT_TRUE(pre.value(1, "QCS_QSS").isNull());
    EXPECT_DOUBLE_EQ(pre.value(1, "DQKC_QSS1").toDouble(), 4);

    // The panel takes its period from these globals, so they are set before FormShow; together
    // they form the key of the rows above.
    pstr_xtcs.MONTHFROM = QDate(2024, 3, 1);
    pstr_xtcs.MONTHTO = QDate(2024, 3, 31);
    WzzdlrPanel p;
    p.FormShow();
    ClientDataSet& ds = frmqrndm->CdsQrnwzzdlr;
    p.btnkccxlrcxClick();
    ASSERT_EQ(ds.recordCount(), 2) << "the user's unit";
    // Unticking widens this summary to every unit. In the monthly ledger above, unticking the unit
    // box reads no rows instead.
    p.cb_kccxlrselect->setChecked(false);
    p.btnkccxlrcxClick();
    ASSERT_EQ(ds.recordCount(), 2) << "one row per product over every unit";
    EXPECT_DOUBLE_EQ(ds.value(0, "QCS").toDouble(), 15);
    EXPECT_DOUBLE_EQ(ds.value(0, "QCS_DJ").toDouble(), 2) << "the price once, not per unit";
    // The ratios are made from the summed columns. For 101 X_SPJE / X_SPS is (1 + 0) / (2 + 1) =
    // 0.33, and LR is (10 + 15) / (100 + 100) * 100 = 12.5.
    EXPECT_DOUBLE_EQ(ds.value(0, "X_SPJJ").toDouble(), 0.33);
    EXPECT_DOUBLE_EQ(ds.value(0, "LR").toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(ds.value(1, "X_SPJJ").toDouble(), 0);
    // 102 has an ML of 5 but an X_XSZJE of 0; a zero divisor gives 0.
    EXPECT_DOUBLE_EQ(ds.value(1, "LR").toDouble(), 0);
    EXPECT_FALSE(ds.hasChanges());
    p.rb_wzzd_lblr->setChecked(true);
    // The dashes do not stand for any class: they are matched like a class name and find nothing.
    p.cb_wzzd_lb_editlr->setCurrentText("------");
    p.btnkccxlrcxClick();
    EXPECT_EQ(ds.recordCount(), 0);
}

// No name generator is passed, so the instances are numbered, 0 for SQLite and 1 for PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Engines, StockE2E, ::testing::Values(Engine::SQLite, Engine::PostgreSQL));
