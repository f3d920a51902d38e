// The head-office and works report forms over a stand-in server: what each generation sends
// (unit, days, bz), which questions it asks, the all-units loop going on past refusals, and the
// slot headings' limits.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>

#include "dataaccess.h"
#include "definevar.h"
#include "fakes.h"
#include "frmqrnreportgc.h"
#include "frmqrnreportzgs.h"
#include "gcpanels.h"
#include "qrndm.h"
#include "reportpanel.h"
#include "testdb.h"
#include "zgspanels.h"

using namespace qrn::client;
using namespace qrn::client::test;

namespace {
// Drives the two report forms against a FakeServer and a scripted messenger, then compares the
// recorded calls, questions and messages with the expected ones. A test that needs a form builds a
// HoRun, which points the global frmqrndm at its own data module, opens the form through it,
// queues the answers and calls generate(). The user, the report code and the folder also travel in
// globals, so a form must be gone before its HoRun. Headings and keys are checked as plain
// function results, with no form at all.
const QString kRefusal = QStringLiteral("服务器太忙,请稍候...");

// A stand-in system with the units 01 and 02 in the unit lists, answering genreport with answer.
struct HoRun {
    // resetSession() comes first, and the globals are filled after it. The tables must stand in
    // the server before the two Openwithsql calls, which load the unit lists from QRNXTCS.
    explicit HoRun(const QString& answer) : dm(nullptr, &server) {
        resetSession();
        appdir = dir.path();
        frmqrndm = &dm;
        pstr_user.DH = "01";
        pstr_user.SM = "管理员";
        pstr_xtcs.MONTHFROM = QDate(2024, 3, 1);
        pstr_xtcs.MONTHTO = QDate(2024, 3, 31);
        pstr_xtcs.JYDATA = QDate(2024, 3, 5);
        // The order of the rows matters: setCurrentIndex(1) in the tests picks the second one,
        // unit 02, while the user's own unit is 01.
        server.tables["QRNXTCS"] = table({"DH", "MCMC"}, {{"01", "01:一店"}, {"02", "02:二店"}});
        server.tables["QRNWZZDMODEL"] = table({"MAXBBTITLE", "BBCOL:float"}, {});
        server.tables["QRNBZDM"] = table({"BH:float", "SM"}, {});
        // The report tables have columns but no rows, because the tests look at which SELECT was
        // sent and not at what came back.
        for (const char* t : {"BB_LHTJB", "BB_SKMX", "BB_XJXSLRB", "BBGC_JXCQKB", "BBGC_KHSJQPB", "BB_YHSSK"})
            server.tables[t] = table({"DH", "MC"}, {});
        Openwithsql(dm.CdsQrnxtcs, "SELECT DH FROM QRNXTCS");
        Openwithsql(dm.cds_xtcs, "SELECT DH, MCMC FROM QRNXTCS");
        // The lambda copies answer, since the parameter is a reference that may be gone by the
        // time the server is called.
        server.onCall = [answer](const QString&, const QStringList&) { return answer; };
    }
    // Runs before the members are destroyed, so the global pointer is cleared while dm still
    // exists and never dangles.
    ~HoRun() {
        frmqrndm = nullptr;
        appdir.clear();
    }
    // Sets the report code before the form is built and shown, and then fixes the period to March
    // 2024. The SELECTs sent while opening are dropped at the end, so queried() and opens.last()
    // see only what the test itself sets off.
    template <class Form>
    std::unique_ptr<Form> open(const QString& code) {
        pstr_bbdm = {code, {}};
        auto f = std::make_unique<Form>();
        f->FormShow();
        f->current()->from->setDate({2024, 3, 1});
        f->current()->to->setDate({2024, 3, 31});
        server.opens.clear();
        return f;
    }
    // Matches the name anywhere in the SQL text and with its case, so the tables are given in
    // capitals here while the report codes are in small letters.
    bool queried(const QString& table) const {
        for (const auto& o : server.opens)
            if (o.sql.contains(table)) return true;
        return false;
    }
    qrn::test::TempDir dir;
    MessengerScope ui;
    // Declared before dm, which gets its address: members are built in this order and destroyed in
    // reverse, so the server outlives the data module.
    FakeServer server;
    Tfrmqrndm dm;
};

const QStringList kAskOne{"提示: 真的生成吗?"};
const QStringList kAskBoth{"提示: 真的生成吗?", "提示: 真的生成所有店的报表吗?"};
}  // namespace

TEST(HoForms, GoodsReceivedYearReportOverEveryUnitGoesOnPastRefusals) {
    HoRun run(kRefusal);
    auto f = run.open<Tfrmqrnreportzgs>("bb_lhtjbnb");
    // This box chooses years over months: ticked, the last argument is "yearyear" and the key
    // holds years only; unticked, they become "yearyue" and year with month.
    f->cb_lhtjbnb->setChecked(true);
    f->current()->unitBox->setChecked(false);

    // No to the all-units question: nothing is called.
    run.ui.m.answers << true << false;
    // The answers are used in order: yes to generating, no to all units. Both questions are
    // therefore recorded although no call follows.
    f->generate();
    EXPECT_EQ(run.ui.m.questions, kAskBoth);
    EXPECT_TRUE(run.server.calls.isEmpty());

    run.ui.m.questions.clear();
    run.ui.m.answers << true << true;
    f->generate();
    EXPECT_EQ(run.ui.m.questions, kAskBoth);
    // An ASSERT, because the next lines index into the list and must not run when a call is
    // absent.
    ASSERT_EQ(run.server.calls.size(), 2);
    // The arguments are the unit, the first and last day as yyyyMMdd, two empty ones, the report
    // code and a value that depends on the panel.
    EXPECT_EQ(run.server.calls[0].second,
              QStringList({"01", "20240301", "20240331", "", "", "bb_lhtjbnb", "yearyear"}));
    EXPECT_EQ(run.server.calls[1].second[0], "02");
    // The messages were not cleared since the start, so a count of two also proves that the run
    // answered with no showed none.
    ASSERT_EQ(run.ui.m.shown.size(), 2) << "every unit's refusal is shown";
    EXPECT_EQ(run.ui.m.shown[1].text, kRefusal);
    EXPECT_EQ(run.ui.m.shown[1].seconds, 2);
    EXPECT_EQ(run.ui.m.shown[1].kind, kMsgNo);
    ASSERT_FALSE(run.server.opens.isEmpty()) << "the query runs anyway";
    EXPECT_EQ(run.server.opens.last().params.value("key").toString(), "20242024");

    // Months: one call for the picked unit with "yearyue".
    run.server.calls.clear();
    // The messenger keeps adding to its list, so the old questions must go before the next
    // comparison.
    run.ui.m.questions.clear();
    f->cb_lhtjbnb->setChecked(false);
    f->current()->unitBox->setChecked(true);
    f->current()->unitLookup->setCurrentIndex(1);
    run.ui.m.answers << true;
    f->generate();
    EXPECT_EQ(run.ui.m.questions, kAskOne);
    ASSERT_EQ(run.server.calls.size(), 1);
    EXPECT_EQ(run.server.calls[0].second,
              QStringList({"02", "20240301", "20240331", "", "", "bb_lhtjbnb", "yearyue"}));
    EXPECT_EQ(run.server.opens.last().params.value("key").toString(), "202403202403");
}

TEST(HoForms, GenerationPerPanel) {
    struct Case {
        QString code;
        bool headOffice;
        bool unitBox;  // 单位选择 ticked
        QStringList questions;
        QStringList args;  // of the one call
        QString table;     // read again afterwards, empty: not
    };
    const QString day = "20240301";
    const QString end = "20240331";
    const Case cases[] = {
        {"bb_skmx", true, true, kAskOne, {"01", day, end, "", "", "bb_skmx", ""}, "BB_SKMX"},
        // The profit report with 单位选择: the picked unit.
        {"bb_xjxslrb", true, true, kAskOne, {"02", day, end, "", "", "bb_xjxslrb", ""}, "BB_XJXSLRB"},
        {"bbgc_xtjxcqkb", false, true, kAskOne, {"01", day, end, "", "", "bbgc_xtjxcqkb", ""}, "BBGC_JXCQKB"},
        // The owed bottles: no question, an empty to-day.
        {"bbgc_khsjqpb", false, true, {}, {"01", day, "", "", "", "bbgc_khsjqpb", ""}, "BBGC_KHSJQPB"},
        // Goods-in: the picked unit, no query afterwards; without 单位选择 the user's unit.
        {"bb_yhssk", false, true, {}, {"02", day, end, "", "", "bb_yhssk", ""}, ""},
        {"bb_yhssk", false, false, {}, {"01", day, end, "", "", "bb_yhssk", ""}, ""},
    };
    // Each case gets a new HoRun, so no call, question or message is carried over from the case
    // before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        HoRun run("Y");
        // Declared after run, so the form is destroyed first, while the data module and the
        // globals it uses are still there.
        std::unique_ptr<QWidget> keep;
        ReportPanel* p = nullptr;
        std::function<void()> generate;
        if (c.headOffice) {
            auto f = run.open<Tfrmqrnreportzgs>(c.code);
            p = f->current();
            // The raw pointer is taken before f is moved from. Moving the unique_ptr does not move
            // the form, so g and p stay valid as long as keep holds it.
            generate = [g = f.get()] { g->generate(); };
            keep = std::move(f);
        } else {
            auto f = run.open<Tfrmqrnreportgc>(c.code);
            p = f->current();
            generate = [g = f.get()] { g->generate(); };
            keep = std::move(f);
        }
        p->unitBox->setChecked(c.unitBox);
        // Unit 02 is picked in every case. An expected "01" therefore shows that the panel sends
        // the user's unit and ignores the pick.
        p->unitLookup->setCurrentIndex(1);
        // Queued for the panels without a question too, where it stays unused; the comparison of
        // the questions tells the two kinds apart.
        run.ui.m.answers << true;
        generate();
        EXPECT_EQ(run.ui.m.questions, c.questions);
        ASSERT_EQ(run.server.calls.size(), 1);
        EXPECT_EQ(run.server.calls[0].first, "genreport");
        EXPECT_EQ(run.server.calls[0].second, c.args);
        EXPECT_TRUE(run.ui.m.shown.isEmpty());
        // An empty table turns the check round: the goods-in cases must not have read BB_YHSSK.
        EXPECT_EQ(run.queried(c.table.isEmpty() ? "BB_YHSSK" : c.table), !c.table.isEmpty());
    }
}

TEST(HoForms, CashProfitOverEveryUnitAsksOnce) {
    HoRun run("Y");
    auto f = run.open<Tfrmqrnreportzgs>("bb_xjxslrb");
    f->current()->unitBox->setChecked(false);
    run.ui.m.answers << true;
    f->generate();
    // Here the all-units question replaces the plain one, while the year report asks both in turn.
    EXPECT_EQ(run.ui.m.questions, QStringList{"提示: 真的生成所有店的报表吗?"});
    ASSERT_EQ(run.server.calls.size(), 2);
    EXPECT_EQ(run.server.calls[1].second[0], "02");
}

TEST(HoForms, SlotHeadingLimits) {
    // Returns the first match or null. The pointer leads into the vector passed in, so a temporary
    // result may be used only within the same expression.
    const auto find = [](const QVector<ColChange>& cs, const QString& f) -> const ColChange* {
        for (const ColChange& c : cs)
            if (c.field == f) return &c;
        return nullptr;
    };
    // Customer sources past the tenth title no column.
    const auto xz = zgsheadings("bb_xzkhtjb", {{10, "介绍"}, {11, "越界"}});
    EXPECT_EQ(find(xz, "BYZSL10")->title, "其中|介绍");
    EXPECT_EQ(xz.size(), 1);
    // Goods out and empty buckets in put slots past the tenth on the tenth.
    const auto out = gcheadings("bbgc_khspccrbb", {{13, "桶"}});
    ASSERT_TRUE(find(out, "GC_CPCCS10"));
    EXPECT_EQ(find(out, "GC_CPZYS10")->title, "桶|自用");
    EXPECT_EQ(find(gcheadings("bbgc_khktjcrbb", {{11, "桶"}}), "GC_KTGTS10")->title, "桶|买桶");
    // Customer sales and the statement title nothing past the twentieth.
    EXPECT_TRUE(gcheadings("bbgc_yhxsmx", {{21, "越界"}}).isEmpty());
    EXPECT_TRUE(gcheadings("bbgc_jxsjxcmx", {{21, "越界"}}).isEmpty());
    EXPECT_EQ(find(gcheadings("bbgc_jxsjxcmx", {{20, "桶"}}), "DQKC20")->title, "本日|桶");
    // The year report's keys.
    EXPECT_EQ(lhtjbkey("bb_lhtjbnb", {2024, 1, 1}, {2024, 3, 31}, true), "20242024");
    EXPECT_EQ(lhtjbkey("bb_lhtjbnb", {2024, 1, 1}, {2024, 3, 31}, false), "202401202403");
    // The year flag has no effect for this code: the key is built from both full days.
    EXPECT_EQ(lhtjbkey("bb_lhtjbmx", {2024, 1, 1}, {2024, 3, 31}, true), "2024010120240331");
}

TEST(HoForms, RightsTagsOfThePanels) {
    HoRun run("Y");
    pstr_user.DM = "U1";
    run.server.tables["USERMENU"] =
        table({"MENUID"}, {{"cb_lhtjbselectcd"}, {"cb_skmxselectcd"}, {"btngc_jxcqkbsc"}});
    // The rights are loaded before a form is opened, since the forms are checked right after
    // opening with no further step.
    ASSERT_TRUE(Openwithsql(run.dm.CdsUsermenu, "SELECT * FROM USERMENU"));

    auto z = run.open<Tfrmqrnreportzgs>("bb_lhtjbnb");
    ReportPanel* p = z->current();
    EXPECT_FALSE(p->btnsc->isEnabled());
    EXPECT_FALSE(p->btnprint->isEnabled());
    EXPECT_FALSE(p->btnexcel->isEnabled());
    EXPECT_TRUE(p->btncx->isEnabled()) << "查询 needs no right";
    EXPECT_FALSE(p->unitBox->isHidden()) << "granted";
    EXPECT_TRUE(p->unitLookup->isHidden()) << "not granted";
    EXPECT_TRUE(z->panel("skmx")->unitBox->isHidden()) << "a panel without a unit choice, granted or not";

    auto g = run.open<Tfrmqrnreportgc>("bbgc_xtjxcqkb");
    p = g->current();
    EXPECT_TRUE(p->btnsc->isEnabled()) << "granted";
    EXPECT_TRUE(p->btnprint->isEnabled()) << "only the goods-in panel guards 打印";
    EXPECT_TRUE(p->btnexcel->isEnabled());
    EXPECT_FALSE(g->panel("yhssk")->btnprint->isEnabled());
    EXPECT_TRUE(g->panel("yhssk")->unitBox->isHidden());
}
