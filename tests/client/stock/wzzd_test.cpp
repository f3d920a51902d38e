// The station day-book form over a stand-in server: its statements and columns, the range
// refusal, the loops over every unit of locking and deleting a day, the initial-entry query with
// a failing initialisation, and the initial day without a chosen unit.
#include "wzzd.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "definevar.h"
#include "fakes.h"
#include "qrndm.h"
#include "qrngrid.h"
#include "settings.h"
#include "testdb.h"
#include "wzzdcolumns.h"
#include "wzzdlrpanel.h"
#include "wzzdsql.h"

using namespace qrn::client;
using namespace qrn::client::test;

// The column lists and the figure list must agree, since the grids look their fields up by these
// names. Of the 111 daily columns 108 are figures, which leaves three head columns, so index 3 is
// the first figure.
TEST(WzzdColumns, GridsHoldTheirColumnsAndTheRangeNames) {
    EXPECT_EQ(kccxcolumns().size(), 111);
    EXPECT_EQ(kccxhzktcolumns().size(), 40);
    EXPECT_EQ(wzzdcolumns().size(), 18);
    const QStringList figures = wzzdfigures();
    EXPECT_EQ(figures.size(), 108);
    // A set drops duplicates, so equal sizes prove that no figure is listed twice.
    EXPECT_EQ(QSet<QString>(figures.begin(), figures.end()).size(), 108);
    // Every figure of the daily grid is a day-book figure, each once.
    QStringList daily;
    for (const WzzdColumn& c : kccxcolumns())
        if (!kWzzdHeads.contains(c.field)) daily << c.field;
    // Compared as sets, so a difference in order between the grid and the figure list does not
    // matter.
    EXPECT_EQ(QSet<QString>(daily.begin(), daily.end()), QSet<QString>(figures.begin(), figures.end()));
    EXPECT_EQ(kccxcolumns()[3].title, "上日结存|仓库|商品");
    EXPECT_EQ(kccxcolumns()[83].title, "本日结存|水厂|借桶");
    EXPECT_EQ(sumname("QCS_SCJTS"), "SUMQCS_SCJTS");
    // A range groups by SPCODE alone, so the name needs an aggregate and becomes MAXSPNAME, while
    // the group key below keeps its own name.
    EXPECT_EQ(sumname("SPNAME"), "MAXSPNAME");
    EXPECT_EQ(sumname("SPCODE"), "SPCODE");
}

// One filter is carried through all the modes, so a field set for one mode stays set for the next
// unless it is changed. Several checks depend on that.
TEST(WzzdSql, StatementsByModeAndFilter) {
    WzzdFilter f;
    f.mode = "kccx";
    f.from = QDate(2024, 3, 1);
    f.unit = "01";
    f.code = "10 ";
    f.nonZero = true;
    WzzdStatement s = wzzdstatement(f);
    EXPECT_TRUE(
        s.sql.startsWith("SELECT * FROM QRNWZZDDATA WHERE PCDATA = :day AND DH = :dh AND SPCODE LIKE :code"))
        << s.sql.toStdString();
    EXPECT_TRUE(s.sql.contains("QCS_SCJTS <> 0)"));
    EXPECT_TRUE(s.sql.endsWith("ORDER BY SPCODE"));
    EXPECT_EQ(s.params.value("code").toString(), "10 %") << "the code as typed, a prefix";
    // The day is bound as eight-digit text, the form PCDATA is stored in. Text order is then date
    // order, which the range's >= and <= rely on.
    EXPECT_EQ(s.params.value("day").toString(), "20240301");

    // pclr: day, unit and product only; a blank code is no condition; the class matches inside.
    f.mode = "pclr";
    f.code = "  ";
    // business is switched on and nonZero is still on from above, yet the statement below has
    // neither condition: this mode ignores both.
    f.business = true;
    s = wzzdstatement(f);
    EXPECT_EQ(s.sql, "SELECT * FROM QRNWZZDDATA WHERE PCDATA = :day AND DH = :dh ORDER BY SPCODE");
    f.byClass = true;
    f.lb = "产成品";
    EXPECT_EQ(wzzdstatement(f).params.value("lb").toString(), "%产成品%");

    // A range sums every figure under its SUM name, grouped by product, for every unit.
    f.mode = "kccxhz";
    f.unit.clear();
    // The class filter goes off, but nonZero and business stay on, which is why both bracketed
    // conditions are expected below. The blank code adds no condition here either.
    f.byClass = false;
    f.to = QDate(2024, 3, 31);
    s = wzzdstatement(f);
    EXPECT_TRUE(s.sql.startsWith(
        "SELECT SPCODE, MAX(SPNAME) AS MAXSPNAME, MAX(UNIT) AS MAXUNIT, SUM(QCS) AS SUMQCS,"));
    EXPECT_TRUE(s.sql.contains("PCDATA >= :from AND PCDATA <= :to AND (DQKC <> 0"));
    EXPECT_TRUE(s.sql.contains("QCS_SCJTS <> 0) AND (J_JHJE <> 0")) << "不等于零 and 本日业务";
    EXPECT_FALSE(s.sql.contains("DH ="));
    EXPECT_TRUE(s.sql.endsWith("GROUP BY SPCODE ORDER BY SPCODE"));
    // One SUM for each entry of wzzdfigures(), so a figure added there changes this count too.
    EXPECT_EQ(s.sql.count("SUM("), 108);
    // The edge sums read one product on one day, with 12 sums in place of 108. With false as the
    // last argument they include the closing balances, such as DQKC_KTS.
    s = wzzdedgesums("01", "1001", "20240302", false);
    EXPECT_EQ(s.sql.count("SUM("), 12);
    EXPECT_TRUE(s.sql.contains("SUM(DQKC_KTS) AS SUMDQKC_KTS"));
    EXPECT_TRUE(s.sql.endsWith("WHERE SPCODE = :sp AND PCDATA = :day AND DH = :dh"));
}

namespace {

// The form in a mode over a stand-in server with three units; the day-book answers come from
// the test's tables, every call answers from onCall.
struct WzzdRun {
    // grants: the user's rights rows are loaded with these grants (else no rights set is open).
    explicit WzzdRun(const QString& code, const QStringList& grants = {}) : dm(nullptr, &server) {
        // Session and settings are global and outlive a test, so they are cleared before this run
        // sets its own. All globals have to be in place before the form is built at the end.
        resetSession();
        clearSettings();
        // The blanks around 0 check that the setting is trimmed before it is read as off; 日报借桶 is
        // on. The column checks in the daily view depend on this pair.
        setSetting("日报水票", " 0 ");
        setSetting("日报借桶", "1");
        appdir = dir.path();
        frmqrndm = &dm;
        pstr_user = {"U1", "张三", {}, "01", {}, {}};
        // The business day, 5 March, is what the daily view opens on, and the business month, 1 to
        // 31 March, is what a range opens on. Tests that set no date rely on these.
        pstr_xtcs.JYDATA = QDate(2024, 3, 5);
        pstr_xtcs.MONTHFROM = QDate(2024, 3, 1);
        pstr_xtcs.MONTHTO = QDate(2024, 3, 31);
        // Work done for every unit walks these three rows in this order, so the expected calls run
        // 01, 02, 03.
        server.tables["QRNXTCS"] =
            table({"DH", "MCMC"}, {{"01", "01:一店"}, {"02", "02:二店"}, {"03", "03:三店"}});
        dm.cds_xtcs.setProviderName("PQrnxtcs");
        dm.cds_xtcs.setCommandText("SELECT DH, MCMC FROM QRNXTCS");
        dm.cds_xtcs.open();
        // The one day-book row is flagged as initial day, is not locked and has two figures other
        // than zero, DQKC 5 and X_LSS 2. The later checks on the green row, the refused print and
        // the visible columns rest on these values.
        server.tables["QRNWZZDDATA"] = table({"XH:float", "DH", "PCDATA", "SPCODE", "SPNAME", "INITBZ:float",
                                              "LOCKED:float", "DQKC:float", "X_LSS:float"},
                                             {{1, "01", "20240305", "1001", "纯净水", 1, 0, 5, 2}});
        // The count of posted rows is 0 by default, so a day may be deleted unless a test answers
        // otherwise.
        server.tables["QRNLDZL"] = table({"HS:float"}, {{0}});
        // answer is looked up at the moment of each call, so a test can set or replace it after
        // the form is built. Until then every call gets "Y", which the form takes as success.
        server.onCall = [this](const QString& m, const QStringList& a) {
            return answer ? answer(m, a) : QStringLiteral("Y");
        };
        if (!grants.isEmpty()) {
            QVector<QVariantList> rows;
            for (const QString& g : grants) rows << QVariantList{g};
            server.tables["USERMENU"] = table({"MENUID"}, rows);
            dm.CdsUsermenu.setCommandText("SELECT MENUID FROM USERMENU");
            dm.CdsUsermenu.open();
        }
        // The form takes its mode from pstr_bbdm, so the code must be set before the form is built
        // and shown.
        pstr_bbdm = {code, {}};
        form = std::make_unique<Tfrmwzzd>();
        form->setWindowTitle("日报");
        form->FormShow();
    }
    // The form goes first, while frmqrndm still points at dm. Left to the members' own
    // destruction, it would end only after this body had already cleared the pointer.
    ~WzzdRun() {
        form.reset();
        frmqrndm = nullptr;
        appdir.clear();
    }
    // The arguments of each call to one method, joined by commas in call order, as in
    // "01,20240305".
    QStringList calls(const QString& method) const {
        QStringList out;
        for (const auto& c : server.calls)
            if (c.first == method) out << c.second.join(",");
        return out;
    }
    // The order of these members matters: dm is built with a pointer to server, so server has to
    // come before it and is destroyed after it.
    qrn::test::TempDir dir;
    MessengerScope ui;
    FakeServer server;
    Tfrmqrndm dm;
    std::function<QString(const QString&, const QStringList&)> answer;
    std::unique_ptr<Tfrmwzzd> form;
};

}  // namespace

TEST(WzzdForm, RangeWithItsSecondDayFirstIsRefusedBeforeAnythingIsRead) {
    WzzdRun run("kccxhz");
    EXPECT_EQ(run.form->DTP_kccx_from->date(), QDate(2024, 3, 1));
    EXPECT_FALSE(run.form->DTP_kccx_to->isHidden());
    EXPECT_TRUE(run.form->btnwzzdmodelsave->isHidden());
    EXPECT_TRUE(run.form->DBG_kccx->column("SUMQCS")) << "the range grid shows the SUM names";
    run.form->DTP_kccx_from->setDate(QDate(2024, 3, 10));
    run.form->DTP_kccx_to->setDate(QDate(2024, 3, 9));
    // Building and showing the form may already have read something. Clearing the list makes the
    // empty check below speak for the refresh alone.
    run.server.opens.clear();
    run.form->btnwzzdrefreshClick();
    EXPECT_EQ(run.ui.m.texts(), QStringList{"从:20240310到:20240309日期无效!"});
    EXPECT_EQ(run.ui.m.shown[0].seconds, 2);
    EXPECT_TRUE(run.server.opens.isEmpty());
}

TEST(WzzdForm, DailyViewShowsTheLockAndPrintsOnlyALockedDay) {
    WzzdRun run("kccx");
    EXPECT_TRUE(run.form->DTP_kccx_to->isHidden());
    EXPECT_TRUE(run.form->cb_dyzero->isChecked());
    EXPECT_TRUE(run.form->btnwzzddatachange->isHidden());
    EXPECT_FALSE(run.form->btnjylx->isHidden());
    run.form->btnwzzdrefreshClick();
    EXPECT_TRUE(run.form->img_locked->isHidden());
    qrn::grid::QrnGrid& g = *run.form->DBG_kccx;
    EXPECT_TRUE(g.columnVisible("X_LSS"));
    EXPECT_FALSE(g.columnVisible("J_GRS")) << "a movement without a total is hidden";
    EXPECT_TRUE(g.columnVisible("QCS_JTS")) << "日报借桶 shows its pair";
    EXPECT_FALSE(g.columnVisible("DQKC_SPS")) << "日报水票 hides its pair";
    EXPECT_EQ(g.footerText("SPCODE"), "合计");
    // The footer under the name holds the number of rows.
    EXPECT_EQ(g.footerText("SPNAME"), "1");
    run.form->btnkccxprintClick();
    EXPECT_EQ(run.ui.m.texts(), QStringList{"本日业务没有加锁,不能打印!"});
    EXPECT_EQ(run.ui.m.shown[0].seconds, 5);
    EXPECT_EQ(pstr_bbdm.BBDM, "kccx");
    run.form->reject();
    EXPECT_FALSE(run.dm.CdsQrnwzzd.active()) << "closing the form closes the day book";
}

TEST(WzzdForm, LockingEveryUnitGoesOnPastAFailingUnitAndQueriesOnce) {
    WzzdRun run("kccxhz");
    // a[0] is the unit of the call. Any answer other than "Y" counts as a failure, and its text is
    // shown to the user.
    run.answer = [](const QString&, const QStringList& a) {
        return a[0] == "02" ? QStringLiteral("服务器太忙,请稍候...") : QStringLiteral("Y");
    };
    // Unchecked means every unit; checked means only the current one of cds_xtcs.
    run.form->cb_rzdwselectcd->setChecked(false);
    run.server.opens.clear();
    run.form->btnwzzdlockedClick();
    // The period is both days run together: 20240301 and 20240331 give 2024030120240331. Unit 03
    // is still called after 02 has failed.
    EXPECT_EQ(run.calls("lockedandunlocked"),
              QStringList({"01,2024030120240331,locked", "02,2024030120240331,locked",
                           "03,2024030120240331,locked"}));
    EXPECT_EQ(run.ui.m.texts(),
              QStringList({"01加锁成功! ", "02加锁错误! 服务器太忙,请稍候...", "03加锁成功! "}));
    EXPECT_EQ(run.ui.m.shown[1].seconds, 5);
    // Only the range summary groups by SPCODE, so this counts refreshes: one after the loop, not
    // one for each unit.
    int grouped = 0;
    for (const auto& o : run.server.opens) grouped += o.sql.contains("GROUP BY SPCODE");
    EXPECT_EQ(grouped, 1);

    // One unit: an unlock refused shows the server's text and reads nothing.
    run.form->cb_rzdwselectcd->setChecked(true);
    run.dm.cds_xtcs.setRecNo(1);
    run.ui.m.shown.clear();
    run.server.opens.clear();
    run.form->btnwzzdunlockedClick();
    EXPECT_EQ(run.ui.m.texts(), QStringList{"02解锁错误! 服务器太忙,请稍候..."});
    EXPECT_TRUE(run.server.opens.isEmpty());
}

TEST(WzzdForm, DeletingTheDayOfEveryUnitStopsAtTheFirstWithPostedRows) {
    WzzdRun run("kccx");
    run.form->cb_rzdwselectcd->setChecked(false);
    // This handler answers every read in place of the tables: a count gives 3 posted rows for unit
    // 02 and 0 for the others, and any other read gets the day-book row.
    run.server.onOpen = [&run](const qrn::wire::OpenRequest& r, qrn::wire::OpenResult* out) {
        const bool posted = r.sql.contains("COUNT(*)") && r.params.value("dh").toString() == "02";
        const Table t = r.sql.contains("COUNT(*)") ? table({"HS:float"}, {{posted ? 3 : 0}})
                                                   : run.server.tables["QRNWZZDDATA"];
        out->columns = t.columns;
        out->rows = t.rows;
        return true;
    };
    // No answer is queued, and the messenger takes that as no.
    run.form->btnwzzdmodeldeleClick();
    EXPECT_TRUE(run.calls("exesql").isEmpty()) << "answered no";
    run.ui.m.answers << true;
    run.form->btnwzzdmodeldeleClick();
    // Two clicks give two questions: it is asked once for all units, not once for each.
    EXPECT_EQ(run.ui.m.questions, QStringList({"提示: 删除单位日报吗?", "提示: 删除单位日报吗?"}));
    // Unit 01 is checked and deleted before 02 is looked at, so its deletion stands when 02 stops
    // the loop, and 03 is never reached. The refusal is then the only message.
    EXPECT_EQ(run.calls("exesql"),
              QStringList{"DELETE FROM QRNWZZDDATA WHERE PCDATA = '20240305' AND DH = '01'"});
    EXPECT_EQ(run.ui.m.texts(), QStringList{"不能删除,本日有入账记录,请取消本日所有入账记录! "});
}

TEST(WzzdForm, InitialEntryGoesOnAfterAFailedInitialisation) {
    WzzdRun run("pclr");
    // Only the initialisation fails; the other calls still succeed, so whatever the form does
    // afterwards is not disturbed.
    run.answer = [](const QString& m, const QStringList&) {
        return m == "initwzzd" ? QStringLiteral("数据库错误") : QStringLiteral("Y");
    };
    EXPECT_FALSE(run.form->DBG_wzzd->isHidden());
    EXPECT_TRUE(run.form->cb_dyzero->isHidden());
    EXPECT_FALSE(run.form->btnwzzddatachange->isHidden());
    EXPECT_TRUE(run.form->btnwzzdlocked->isHidden());
    run.form->DTP_kccx_from->setDate(QDate(2024, 3, 5));
    run.form->btnwzzdrefreshClick();
    EXPECT_EQ(run.calls("initwzzd"), QStringList{"01,20240305"});
    EXPECT_EQ(run.ui.m.texts(), QStringList{"初始本日数据错误! "});
    // The day's rows are read even though the initialisation failed, so the user can still work on
    // what is there.
    EXPECT_EQ(run.dm.CdsQrnwzzd.recordCount(), 1);
    // One flagged row is an initial day; the first row carries it, so the button cancels.
    EXPECT_EQ(run.form->lab_initpcdata->text(), "初始日是:20240305");
    EXPECT_EQ(run.form->btnwzzdmodelinit->text(), "取消本日初始日");
    EXPECT_EQ(run.form->DBG_wzzd->rowStyle(0).background, QColor(Qt::green));
    EXPECT_TRUE(run.form->DBG_wzzd->columnVisible("DQKC"));
    EXPECT_FALSE(run.form->DBG_wzzd->columnVisible("GC_CPDQKC")) << "a station";

    // Without a chosen unit the initial-day statements match no row.
    run.form->cb_rzdwselectcd->setChecked(false);
    run.server.calls.clear();
    run.form->btnwzzdmodelinitClick();
    // The button stands at cancel, so both statements set INITBZ to 0. "1 = 0" takes the place of
    // the unit condition: without a unit they change nothing, not every unit's rows.
    EXPECT_EQ(run.calls("exesql"),
              QStringList({"UPDATE QRNWZZDDATA SET INITBZ = 0 WHERE 1 = 0 AND PCDATA = '20240305'",
                           "UPDATE BBGC_KHKTJCB SET INITBZ = 0 WHERE 1 = 0 AND PCDATA = '20240305'"}));

    // 调整 re-chains from the user's unit without a chosen unit; a refusal is a save error.
    run.server.calls.clear();
    run.ui.m.shown.clear();
    run.answer = [](const QString&, const QStringList&) {
        return QStringLiteral("20240306为初始日不能修改该日期以后的日报...");
    };
    run.form->btnwzzddatachangeClick();
    // The unit 01 comes from pstr_user, since none is chosen; the initial-day statements above do
    // not fall back on it.
    EXPECT_EQ(run.calls("ifchange"), QStringList{"01,20240305"});
    // The server's text is not passed on here; the user sees only the general save error.
    EXPECT_EQ(run.ui.m.texts(), QStringList{"保存错误! "});
}

TEST(WzzdForm, RightsKeepHiddenAndDisabledWhatTheModeShows) {
    // Rights go by control name. Once a rights set is open, a control not granted is hidden or
    // disabled even where the mode would show it; the run above, with no set open, shows 调整.
    WzzdRun run("pclr", {"btnwzzddeleteinit"});
    EXPECT_TRUE(run.form->btnwzzddatachange->isHidden()) << "调整 needs its right";
    EXPECT_TRUE(run.form->cb_rzdwselectcd->isHidden());
    EXPECT_TRUE(run.form->DBL_rzxtcscd->isHidden());
    EXPECT_FALSE(run.form->btnwzzdmodelsave->isEnabled());
    EXPECT_FALSE(run.form->btnwzzdmodelinit->isEnabled());
    EXPECT_TRUE(run.form->btnwzzddeleteinit->isEnabled());
    EXPECT_FALSE(run.form->btnwzzddeleteinit->isHidden());
    // Without 保存 the grid selects whole rows and edits nothing; the unit is the user's own.
    run.server.opens.clear();
    run.form->btnwzzdrefreshClick();
    EXPECT_EQ(run.form->DBG_wzzd->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(run.form->DBG_wzzd->selectionBehavior(), QAbstractItemView::SelectRows);
    // last() on an empty list is undefined in Qt, so the list is checked first with an ASSERT.
    ASSERT_FALSE(run.server.opens.isEmpty());
    EXPECT_EQ(run.server.opens.last().params.value("dh").toString(), "01");
}

TEST(WzzdForm, TransactionListComesBackToTheDayBook) {
    WzzdRun run("kccx");
    QString seen;
    // The timer has to be set before the click. The list opens as a modal window with its own
    // event loop, and the click returns only when that window closes; the timer fires inside the
    // loop, notes the mode and closes it.
    QTimer::singleShot(0, [&seen] {
        seen = pstr_bbdm.BBDM;
        if (QWidget* w = QApplication::activeModalWidget()) w->close();
    });
    run.form->btnjylxClick();
    // The list borrows the global mode while it is open, and the day book has to get its own back,
    // since its later steps go by it.
    EXPECT_EQ(seen, "ldzlrz");
    EXPECT_EQ(pstr_bbdm.BBDM, "kccx");
}

TEST(WzzdForm, StockAndProfitModeShowsTheSummaryPanelInPlaceOfTheDayBook) {
    WzzdRun run("kccxhzlr");
    ASSERT_TRUE(run.form->pan_wzzdlr);
    EXPECT_TRUE(run.form->pan_wzzd->isHidden());
    EXPECT_FALSE(run.form->pan_wzzdlr->isHidden());
    EXPECT_EQ(run.form->pan_wzzdlr->DTP_kccxlr_from->date(), QDate(2024, 3, 1)) << "the business month";
    EXPECT_EQ(run.form->pan_wzzdlr->DBL_kccxlrselect->count(), 3);
    // The temporary run takes over the globals and clears frmqrndm and appdir when it ends, so
    // this has to stay the last check of the test.
    EXPECT_FALSE(WzzdRun("kccx").form->pan_wzzdlr) << "other modes hold no summary panel";
}
