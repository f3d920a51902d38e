// The works day-book viewer and the stock and profit summary over a stand-in server: the layout
// of each mode, the date check, what lock, unlock, adjust, delete-day and generation send and
// show, the slot headings' limits, and the ratios of the all-units summary.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "dataaccess.h"
#include "definevar.h"
#include "fakes.h"
#include "qrndm.h"
#include "qrngrid.h"
#include "testdb.h"
#include "wzzdgc.h"
#include "wzzdlrpanel.h"

using namespace qrn::client;
using namespace qrn::client::test;

namespace {

// A stand-in system: units 01 and 02 in the unit lists, the user of unit 01.
struct StockRun {
    // Builds a logged-in session without a login: dm talks to the fake server, and the globals the
    // forms read are set by hand. resetSession comes before these assignments, so nothing from an
    // earlier test is left in them.
    StockRun() : dm(nullptr, &server) {
        resetSession();
        appdir = dir.path();
        frmqrndm = &dm;
        pstr_user.DH = "01";
        pstr_user.SM = "管理员";
        pstr_xtcs.MONTHFROM = QDate(2024, 3, 1);
        pstr_xtcs.MONTHTO = QDate(2024, 3, 31);
        pstr_xtcs.JYDATA = QDate(2024, 3, 5);
        server.tables["QRNXTCS"] = table({"DH", "MCMC"}, {{"01", "01:一店"}, {"02", "02:二店"}});
        // Slots 3 and 11 get titles: 3 exists in both customer ledgers, while 11 lies past the ten
        // prepaid slots.
        server.tables["QRNWZZDMODEL"] =
            table({"MAXBBTITLE13", "BBCOL13:float"}, {{"桶A", 3.0}, {"桶B", 11.0}, {"桶C", 21.0}});
        for (const char* t : {"QRNWZZDDATA", "BBGC_KHKTJCB", "BBGC_KHXSNIAN", "QRNYHZL"})
            server.tables[t] = table({"DH", "SPCODE", "LOCKED:float", "HH:float"}, {});
        // A count of 0 means no posted rows, so deleting a day is allowed unless a test changes
        // this table.
        server.tables["QRNLDZL"] = table({"N:float"}, {{0.0}});
        Openwithsql(dm.CdsQrnxtcs, "SELECT DH FROM QRNXTCS");
        Openwithsql(dm.cds_xtcs, "SELECT DH, MCMC FROM QRNXTCS");
        // answer is read at the time of the call, so a test can change it at any point. The lambda
        // holds this, so the object must not be copied or moved while the server is in use.
        server.onCall = [this](const QString&, const QStringList&) { return answer; };
    }
    // The body runs before the members are destroyed, so the global no longer points at dm when dm
    // goes.
    ~StockRun() {
        frmqrndm = nullptr;
        appdir.clear();
    }
    // Forgets the statements sent while the form opened, so a test sees just those caused by its
    // own clicks. The mode goes into the global before the form is built.
    std::unique_ptr<Tfrmwzzdgc> open(const QString& code) {
        pstr_bbdm = {code, {}};
        auto f = std::make_unique<Tfrmwzzdgc>();
        f->FormShow();
        server.opens.clear();
        return f;
    }
    // The last statement sent on table (the column rights read their own rows after a query).
    QString lastSql(const QString& table) const {
        // Searches from the newest statement back and matches part of the text, so BBGC_KHKTJCB
        // would also match BBGC_KHKTJCB_SP. An empty string comes back when nothing matches, which
        // makes a later contains check fail.
        for (auto it = server.opens.crbegin(); it != server.opens.crend(); ++it)
            if (it->sql.contains(table)) return it->sql;
        return {};
    }
    qrn::test::TempDir dir;
    MessengerScope ui;
    // Declared before dm, so it is built before dm receives its address and destroyed after it.
    FakeServer server;
    Tfrmqrndm dm;
    // "Y" is the server's success reply; the tests use other texts as refusals.
    QString answer = "Y";
};

}  // namespace

TEST(WorksDaybook, LayoutByMode) {
    struct Case {
        const char* code;
        const char* grid;
        bool range;
        const char* firstClass;
        const char* codeBox;
    };
    // The columns are the mode, the one visible grid, whether the second date shows, the class
    // preset and the code preset. The code 1 is preset for the day mode kccxgc_kt but not for its
    // range mode kccxgc_kthz.
    const Case cases[] = {{"kccxgc_cl", "DBG_kccxgc_cl", false, "原材料", ""},
                          {"kccxgc_qtlhz", "DBG_kccxgc_cl", true, "其它类", ""},
                          {"kccxgc_cp", "DBG_kccxgc_cp", false, "产成品", ""},
                          {"kccxgc_kt", "DBG_kccxgc_kt", false, "产成品", "1"},
                          {"kccxgc_kthz", "DBG_kccxgc_kt", true, "产成品", ""}};
    for (const Case& c : cases) {
        // A fresh session per mode, so that no global set by one case reaches the next.
        StockRun run;
        auto f = run.open(c.code);
        SCOPED_TRACE(c.code);
        // Goes over the form's grids by object name, so a second grid left showing fails too.
        // isHidden is used because the form itself is not shown, and isVisible would then be false
        // for its children.
        for (auto* g : f->findChildren<qrn::grid::QrnGrid*>())
            EXPECT_EQ(!g->isHidden(), g->objectName() == c.grid) << g->objectName().toStdString();
        EXPECT_FALSE(f->pan_wzzd->isHidden());
        EXPECT_TRUE(f->pan_khktjcb->isHidden());
        EXPECT_EQ(!f->DTP_gckccx_to->isHidden(), c.range);
        EXPECT_EQ(f->cb_dyzero->isHidden(), c.range) << "range modes hide 不等于零";
        EXPECT_EQ(f->cb_wzzd_lb_edit->currentText(), c.firstClass);
        EXPECT_EQ(f->cb_wzzd_spcode_edit->text(), c.codeBox);
        // The day comes from JYDATA, which StockRun sets to 5 March.
        EXPECT_EQ(f->DTP_gckccx_from->date(), QDate(2024, 3, 5));
        EXPECT_TRUE(f->cb_wzzddwselected->isChecked());
    }
    // The two grids caption the same columns the other way round.
    StockRun run;
    auto f = run.open("kccxgc_cp");
    EXPECT_EQ(f->DBG_kccxgc_cl->column("GC_CPTCS")->title, "进仓|退仓");
    EXPECT_EQ(f->DBG_kccxgc_cp->column("GC_CPTCS")->title, "成品|出仓|退料");
    EXPECT_EQ(f->DBG_kccxgc_cp->column("GC_CPTHS")->title, "成品|进仓|退仓");
}

TEST(WorksDaybook, QueryConditionsAreBound) {
    // Needs neither form nor server: gcdaybookquery turns the input into a statement and its bound
    // values.
    GcDaybookInput in;
    in.code = "kccxgc_cl";
    in.from = QDate(2024, 3, 5);
    in.unit = "01";
    in.spcode = "x' OR '1'='1";
    in.nonzero = true;
    FgsQuery q = gcdaybookquery(in);
    EXPECT_FALSE(q.sql.contains("x'")) << q.sql.toStdString();
    // The box's text is bound unchanged with a % behind it, so it matches codes beginning with
    // that text.
    EXPECT_EQ(q.params.value("spcode").toString(), "x' OR '1'='1%");
    EXPECT_EQ(q.params.value("from").toString(), "20240305");
    EXPECT_TRUE(q.sql.contains("LB IN ('原材料', '配件类', '辅助料', '废料类')"));
    EXPECT_TRUE(q.sql.contains("GC_CPXSJE <> 0")) << "the non-zero condition";

    // nonzero is still set from above; this mode and the range mode below ignore it, each for its
    // own reason.
    in.code = "kccxgc_qtl";  // other goods: the box adds nothing
    EXPECT_FALSE(gcdaybookquery(in).sql.contains("<> 0"));
    in.code = "kccxgc_clhz";  // range: grouped, never the non-zero condition
    in.to = QDate(2024, 3, 9);
    q = gcdaybookquery(in);
    EXPECT_TRUE(q.sql.contains("GROUP BY SPCODE"));
    EXPECT_TRUE(q.sql.contains("SUM(GC_KTZSS) AS GC_KTZSS"));
    EXPECT_FALSE(q.sql.contains("<> 0"));
    EXPECT_FALSE(q.sql.contains(" LB,")) << "the summary carries no class";
    in.code = "kccxgc_kt";
    in.byclass = true;
    in.lb = "产成品";
    q = gcdaybookquery(in);
    // The fixed condition of this mode stands in the statement itself, apart from the code typed
    // in the box, which is bound.
    EXPECT_TRUE(q.sql.contains("SPCODE LIKE '1%'"));
    // The class gets a % on both sides and so matches anywhere in the stored class, unlike the
    // code.
    EXPECT_EQ(q.params.value("lb").toString(), "%产成品%");
}

TEST(WorksDaybook, DateCheckLockUnlockAdjustAndRights) {
    StockRun run;
    auto f = run.open("kccxgc_cphz");
    f->DTP_gckccx_from->setDate({2024, 3, 10});
    f->DTP_gckccx_to->setDate({2024, 3, 1});
    f->btnwzzdrefreshClick();
    ASSERT_EQ(run.ui.m.shown.size(), 1);
    EXPECT_EQ(run.ui.m.shown[0].text, "从:20240310到:20240301日期无效!");
    EXPECT_EQ(run.ui.m.shown[0].kind, kMsgNo);
    // The dates are compared before any query is sent.
    EXPECT_TRUE(run.server.opens.isEmpty());

    // Lock over the range of the picked unit; "Y" reads the day book again.
    f->DTP_gckccx_from->setDate({2024, 3, 1});
    f->DTP_gckccx_to->setDate({2024, 3, 10});
    // Index 1 is unit 02, while the user belongs to 01; the call below must carry the picked unit.
    f->DBL_rzxtcscd->setCurrentIndex(1);
    run.ui.m.shown.clear();
    f->btnwzzdlockedClick();
    ASSERT_EQ(run.server.calls.size(), 1);
    EXPECT_EQ(run.server.calls[0].first, "lockedandunlocked");
    // The range goes out as one text, from day and to day joined.
    EXPECT_EQ(run.server.calls[0].second, QStringList({"02", "2024030120240310", "locked"}));
    EXPECT_EQ(run.ui.m.texts(), QStringList{"加锁成功! "});
    EXPECT_TRUE(run.lastSql("QRNWZZDDATA").contains("PCDATA"));

    run.answer = "N";
    run.server.calls.clear();
    run.server.opens.clear();
    run.ui.m.shown.clear();
    // Without a picked unit the lock calls fall back to the user's own unit, 01.
    f->cb_wzzddwselected->setChecked(false);
    f->btnwzzdunlockedClick();
    EXPECT_EQ(run.server.calls[0].second, QStringList({"01", "2024030120240310", "unlocked"}));
    EXPECT_EQ(run.ui.m.texts(), QStringList{"解锁错误! "});
    EXPECT_TRUE(run.server.opens.isEmpty()) << "a refusal reads nothing again";

    // 调整: the user's unit and the from day, whatever unit is picked.
    run.server.calls.clear();
    run.ui.m.shown.clear();
    f->btnwzzddatachangeClick();
    EXPECT_EQ(run.server.calls[0].first, "ifchange");
    // Just the from day is sent, although the pickers still span 1 to 10 March.
    EXPECT_EQ(run.server.calls[0].second, QStringList({"01", "20240301"}));
    EXPECT_EQ(run.ui.m.texts(), QStringList{"保存错误! "});

    // Without the rights set open the tagged components keep their state; a user whose rights
    // set is open and holds nothing sees neither 调整 nor the unit box.
    run.server.tables["USERMENU"] = table({"MENUID", "USERID"}, {});
    pstr_user.DM = "U1";
    // Opened empty before the next form, because the rights take effect while a form opens.
    Openwithsql(run.dm.CdsUsermenu, "SELECT * FROM USERMENU");
    auto g = run.open("kccxgc_cl");
    EXPECT_TRUE(g->btnwzzddatachange->isHidden());
    EXPECT_TRUE(g->cb_wzzddwselected->isHidden());
    EXPECT_TRUE(g->cb_wzzddwselected->isChecked()) << "hidden, it stays ticked";
    // Lacking the right greys the lock button, whereas 调整 disappears.
    EXPECT_FALSE(g->btnwzzdlocked->isEnabled());
}

TEST(WorksLedgers, SlotHeadingsAndLayout) {
    StockRun run;
    auto f = run.open("khktjcb");
    qrn::grid::QrnGrid& g = *f->DBG_khktjcb;
    EXPECT_FALSE(g.isHidden());
    EXPECT_TRUE(f->pan_wzzd->isHidden());
    // The column without a number is the total; column QCSn takes the title whose BBCOL13 is n, so
    // 3 gives 桶A.
    EXPECT_EQ(g.column("QCS")->title, "上日结存|合计");
    EXPECT_EQ(g.column("QCS3")->title, "上日结存|桶A");
    EXPECT_TRUE(g.columnVisible("QCS3"));
    EXPECT_EQ(g.column("DQKC_YTS11")->title, "本日累计押桶|桶B");
    EXPECT_FALSE(g.columnVisible("QCS1")) << "untitled slots stay hidden";
    EXPECT_FALSE(g.columnVisible("PCDATA"));
    for (QWidget* w : std::initializer_list<QWidget*>{f->cb_glhh, f->cb_gcldzlcxrz_ssy, f->btnkhktjcblocked,
                                                      f->btnwzzdmodeldele, f->cb_dyzero_khktjcb})
        EXPECT_FALSE(w->isHidden()) << w->objectName().toStdString();
    EXPECT_TRUE(f->DTP_khktjcb_to->isHidden());
    EXPECT_EQ(f->edit_glhh->text(), "0");

    // 卡号 switches to the drill-down and clears the grid.
    Openwithsql(run.dm.Cdsbbgc_khktjcb, "SELECT * FROM BBGC_KHKTJCB");
    f->cb_glhh->setChecked(true);
    f->cb_glhhClick();
    // The data set was opened by hand above, so that its closing by the click can be seen.
    EXPECT_FALSE(run.dm.Cdsbbgc_khktjcb.active());
    EXPECT_FALSE(f->DTP_khktjcb_to->isHidden());
    EXPECT_FALSE(f->btnbbgc_khktjcbcxglhh->isHidden());
    EXPECT_TRUE(f->btnbbgc_khktjcbcx->isHidden());
    EXPECT_TRUE(f->btnwzzdmodeldele->isHidden());
    // The drill-down lists several days for one card, so the day column hidden above is now
    // needed.
    EXPECT_TRUE(g.columnVisible("PCDATA"));

    auto p = run.open("khqssjcbhz");
    EXPECT_EQ(p->DBG_khktjcb_sp->column("Z_QSS3")->title, "预收|桶A");
    EXPECT_TRUE(p->DBG_khktjcb_sp->columnVisible("Z_QSS3"));
    // Slot 11 does have a title, 桶B, and is shown in the other ledger; here the limit of ten
    // decides.
    EXPECT_FALSE(p->DBG_khktjcb_sp->columnVisible("Z_QSS11")) << "prepaid slots end at 10";
    EXPECT_FALSE(p->DTP_khktjcb_to->isHidden());
    EXPECT_TRUE(p->cb_glhh->isHidden());

    auto m = run.open("khxsnian");
    EXPECT_FALSE(m->pan_khxsnian->isHidden());
    EXPECT_TRUE(m->pan_khktjcb->isHidden());
    // The name is built from CCSYUE, a two-digit month and the slot: 03 and 3 give March for 桶A,
    // and CCSYUE123 is slot 3 of December.
    EXPECT_EQ(m->DBG_khxsnian->column("CCSYUE033")->title, "三月|桶A");
    EXPECT_TRUE(m->DBG_khxsnian->columnVisible("CCSYUE123"));
    EXPECT_EQ(m->cb_khxsnian->currentText(), "2010");
}

TEST(WorksLedgers, UnitConditionLocksAndDeleteDay) {
    StockRun run;
    auto f = run.open("khktjcb");
    f->cb_khktjcbdwselected->setChecked(false);
    f->btnbbgc_khktjcbcxClick();
    EXPECT_TRUE(run.lastSql("BBGC_KHKTJCB").contains("1 = 0")) << "no unit picked: no rows";

    // Lock and unlock act on the user's unit then, for the from day only.
    f->btnkhktjcblockedClick();
    // The query found no unit and read nothing, yet the lock uses unit 01. In a day mode the from
    // day fills both halves of the range, 5 March twice.
    EXPECT_EQ(run.server.calls.last().second, QStringList({"01", "2024030520240305", "locked"}));
    EXPECT_EQ(run.ui.m.texts().last(), "加锁成功! ");

    // Posted rows on the day refuse the deletion.
    f->cb_khktjcbdwselected->setChecked(true);
    f->DBL_khktjcbdwselected->setCurrentIndex(1);
    // Two posted rows on the day; the count is asked for the picked unit 02, not the user's.
    run.server.tables["QRNLDZL"] = table({"N:float"}, {{2.0}});
    run.server.calls.clear();
    run.ui.m.shown.clear();
    f->btnwzzdmodeldeleClick();
    EXPECT_EQ(run.ui.m.texts(), QStringList{"不能删除,本日有入账记录! "});
    EXPECT_TRUE(run.server.calls.isEmpty());
    const auto& count = run.server.opens.last();
    EXPECT_EQ(count.params.value("dh").toString(), "02");
    EXPECT_EQ(count.params.value("d0").toDate(), QDate(2024, 3, 5));

    run.server.tables["QRNLDZL"] = table({"N:float"}, {{0.0}});
    f->btnwzzdmodeldeleClick();
    // One call per table, in this order: customer ledger, prepaid ledger, day book. The 27 and 23
    // below are the lengths of the expected beginnings.
    ASSERT_EQ(run.server.calls.size(), 3);
    EXPECT_EQ(run.server.calls[0].second,
              QStringList{"DELETE FROM BBGC_KHKTJCB WHERE PCDATA = '20240305' AND DH = '02'"});
    EXPECT_EQ(run.server.calls[1].second[0].left(27), "DELETE FROM BBGC_KHKTJCB_SP");
    EXPECT_EQ(run.server.calls[2].second[0].left(23), "DELETE FROM QRNWZZDDATA");
    EXPECT_TRUE(run.lastSql("FROM BBGC_KHKTJCB WHERE").startsWith("SELECT")) << "the day query runs again";

    // A count that cannot be read deletes nothing.
    run.server.calls.clear();
    // Without the table the count fails. That must not be taken for a count of 0, or the day would
    // be deleted unchecked.
    run.server.tables.remove("QRNLDZL");
    f->btnwzzdmodeldeleClick();
    EXPECT_TRUE(run.server.calls.isEmpty());
}

TEST(WorksLedgers, DrillDownFooterColours) {
    StockRun run;
    auto f = run.open("khktjcb");
    f->cb_glhh->setChecked(true);
    f->cb_glhhClick();
    f->edit_glhh->setText("A-1");
    f->btnbbgc_khktjcbcxglhhClick();
    ASSERT_GE(run.server.opens.size(), 2);
    // The drill-down sends two statements in a fixed order: first the ledger rows by card text,
    // then a query by customer number.
    EXPECT_EQ(run.server.opens[0].params.value("glhh").toString(), "A-1");
    EXPECT_EQ(run.server.opens[1].params.value("hh").toDouble(), 0) << "no such card: customer 0";
    EXPECT_EQ(f->DBG_khktjcb->footerColor("DQKC_YTS20"), QColor(Qt::white));
    f->cb_glhh->setChecked(false);
    f->cb_glhhClick();
    f->btnbbgc_khktjcbcxClick();
    // An invalid QColor means the footer has no colour of its own, so the white set by the
    // drill-down is gone.
    EXPECT_FALSE(f->DBG_khktjcb->footerColor("QCS").isValid()) << "the day query restores the colour";
}

TEST(StockProfit, GenerationOneUnitAndEveryUnit) {
    StockRun run;
    run.server.tables["QRNWZZDDATALR"] = table({"SPCODE", "X_SPS:float"}, {});
    WzzdlrPanel p;
    p.FormShow();
    EXPECT_EQ(p.DTP_kccxlr_from->date(), QDate(2024, 3, 1));
    EXPECT_EQ(p.DTP_kccxlr_to->date(), QDate(2024, 3, 31));
    // No answer has been queued, and the question then counts as no.
    p.btnkccxlrscClick();  // no to the question
    EXPECT_EQ(run.ui.m.questions, QStringList{"提示: 真的生成吗?"});
    EXPECT_TRUE(run.server.calls.isEmpty());

    // Answers are used up in order, one per question; the run over every unit therefore needs two.
    run.ui.m.answers << true;
    p.DBL_kccxlrselect->setCurrentIndex(1);
    p.btnkccxlrscClick();
    ASSERT_EQ(run.server.calls.size(), 1);
    // For one unit the last argument is cc; in the run over every unit below it is empty.
    EXPECT_EQ(run.server.calls[0].second,
              QStringList({"02", "20240301", "20240331", "", "", "kccxhzlr", "cc"}));
    // After success the summary is read again for the same unit and the joined period key.
    EXPECT_EQ(run.server.opens.last().params.value("key").toString(), "2024030120240331");
    EXPECT_EQ(run.server.opens.last().params.value("dh").toString(), "02");

    // Every unit: a second question, then one call per unit, going on past a refusal.
    run.answer = "服务器太忙";
    run.server.calls.clear();
    run.ui.m.questions.clear();
    p.cb_kccxlrselect->setChecked(false);
    run.ui.m.answers << true << true;
    p.btnkccxlrscClick();
    EXPECT_EQ(run.ui.m.questions,
              QStringList({"提示: 真的生成吗?", "提示: 真的生成所有店的报表吗,要较长时间?"}));
    // One call for each of the two units in the unit list, the second sent although the first was
    // refused; each refusal shows its own message.
    ASSERT_EQ(run.server.calls.size(), 2);
    EXPECT_EQ(run.server.calls[1].second,
              QStringList({"02", "20240301", "20240331", "", "", "kccxhzlr", ""}));
    EXPECT_EQ(run.ui.m.texts(), QStringList({"服务器太忙", "服务器太忙"}));
    // The summary is read even after refusals, grouped by product because no unit is picked.
    EXPECT_TRUE(run.server.opens.last().sql.contains("GROUP BY SPCODE"));
}

TEST(StockProfit, QueryConditionsAndRatios) {
    KccxlrInput in;
    in.from = QDate(2024, 3, 1);
    in.to = QDate(2024, 3, 31);
    in.unit = "01";
    in.units = false;
    EXPECT_TRUE(kccxlrquery(in).sql.contains("1 = 0")) << "an empty unit list reads no rows";
    in.byclass = true;
    in.lb = "------";
    // The dashes are bound like any class text and do not switch the class filter off.
    EXPECT_EQ(kccxlrquery(in).params.value("lb").toString(), "%------%");
    in.oneunit = false;
    const QString all = kccxlrquery(in).sql;
    // Prices take the maximum and amounts the sum: with a price of 2 in two units a sum would show
    // 4.
    EXPECT_TRUE(all.contains("MAX(QCS_DJ) AS QCS_DJ"));
    EXPECT_TRUE(all.contains("SUM(QCS_JE) AS QCS_JE"));
    EXPECT_FALSE(all.contains("DH ="));

    struct Case {
        double amount, base, factor, expect;
    };
    // 1 / 3 is rounded to 0.33, 25 / 200 * 100 gives 12.5, and a base of 0 gives 0 instead of a
    // division. 0.125 is exact in binary and becomes 0.12, so a half goes to the even digit and
    // not up to 0.13.
    const Case cases[] = {
        {1, 3, 1, 0.33}, {5, 0, 1, 0}, {25, 200, 100, 12.5}, {7, 0, 100, 0}, {0.125, 1, 1, 0.12}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(kccxlrratio(c.amount, c.base, c.factor), c.expect);
}
