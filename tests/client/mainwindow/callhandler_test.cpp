// The call handler against a running system: known, unknown and too-short callers in both states
// of the customer index, the call-log row, the automatic order copy, the safety-stock warning
// and the forwarded number.
#include "callhandler.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <algorithm>

#include "dataaccess.h"
#include "definevar.h"
#include "deskflags.h"
#include "deskrun.h"
#include "deskview.h"
#include "formopeners.h"
#include "gbktext.h"
#include "orderdesk.h"
#include "inifile.h"
#include "qrngrid.h"
#include "settings.h"
#include "soundplayer.h"
#include "statusbitmaps.h"

using namespace qrn::client;
using namespace qrn::client::test;
using qrn::db::Engine;

namespace {

class CallHandlerTest : public ::testing::TestWithParam<Engine> {};

}  // namespace

TEST_P(CallHandlerTest, CallersAreFoundShownAndLogged) {
    QRN_START_SERVER(sys);
    DeskRun run(sys, false);
    run.customer(101, "A001", "13912345678/0571-888", "张三");
    struct Case {
        const char* number;
        const char* dhhm;  // the log row's DHHM, 15 bytes
        const char* sm;
        double hh;
        const char* glhh;
        const char* wait;
    };
    const Case cases[] = {
        {"13912345678", "来:13912345678 ", "张三", 101, "A001", "来电号码"},
        {"02188889999", "来:2188889999  ", "新来电话", 0, "0", "新来电话"},  // the leading 0 is dropped
        {"9123", "来:未收到号码  ", "新来电话", 0, "0", "新来电话"},
        {"1391234567890", "来:139123456789", "新来电话", 0, "0", "新来电话"},
    };
    for (const char* inMemory : {"1", "0"}) {
        SCOPED_TRACE(inMemory);
        run.sql("DELETE FROM QRNLDLS");
        run.start();
        setSetting("客户端一次读取客户资料", inMemory);
        run.win->desk().loadyhzl("refresh", {"1=1", {}});
        qint64 xh = 5000;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.number);
            run.win->calls().newcall(c.number, "来", "0", {}, ++xh);
            EXPECT_EQ(callbusy, 0);
            EXPECT_EQ(run.win->lab_wait->text(), c.wait);
            EXPECT_EQ(run.one("SELECT DHHM FROM QRNLDLS WHERE XH = ?", {xh}).toString(), c.dhhm);
            EXPECT_EQ(run.one("SELECT SM FROM QRNLDLS WHERE XH = ?", {xh}).toString(), c.sm);
            EXPECT_EQ(run.one("SELECT HH FROM QRNLDLS WHERE XH = ?", {xh}).toDouble(), c.hh);
            EXPECT_EQ(run.one("SELECT GLHH FROM QRNLDLS WHERE XH = ?", {xh}).toString(), c.glhh);
            EXPECT_EQ(run.one("SELECT DH FROM QRNLDLS WHERE XH = ?", {xh}).toString(), "01");
            EXPECT_EQ(callerfound, c.hh > 0 ? 1 : 0);
            if (c.hh > 0) {
                // The caller's customer is selected with his history, and keeps the number.
                EXPECT_EQ(run.dm->CdsQrnyhzlindex.recordCount(), 1);
                EXPECT_EQ(run.dm->CdsQrnyhzlindex.text("GLHH"), "A001");
                EXPECT_EQ(run.dm->CdsQrnyhzlindex.text("HTBH"), "13912345678");
                EXPECT_TRUE(run.dm->CdsQrnldzl.active())
                    << errorLogValues(appdir).join("\n").toStdString() << run.win->activeTab().toStdString();
                EXPECT_EQ(pstr_yhzl.CALLGLHH, "A001");
                EXPECT_EQ(run.one("SELECT SMSHM FROM QRNYHZL WHERE HH = 101").toString(), "13912345678");
            } else {
                EXPECT_EQ(run.one("SELECT DZ FROM QRNLDLS WHERE XH = ?", {xh}).toString(), "0");
            }
        }
        // A number of zeros only: nothing at all.
        callbusy = 7;
        run.win->calls().newcall("00000000000", "来", "0", {}, 6000);
        EXPECT_EQ(callbusy, 7);
        callbusy = 0;
        EXPECT_EQ(run.one("SELECT COUNT(*) FROM QRNLDLS").toInt(), 4);
        // The call list shows the day's calls; its status cycle.
        run.win->calls().pop_refreshClick();
        EXPECT_EQ(run.dm->CdsQrnldls.recordCount(), 4);
        QStringList marks;
        for (int i = 0; i < 4; ++i) {
            run.win->calls().DBG_ldlsCellClick("STATUS");
            marks << run.dm->CdsQrnldls.text("STATUS");
        }
        EXPECT_EQ(marks, QStringList({"送出", "无人", "", "送出"}));
        // The STATUS cell carries the picture of its state; other cells none.
        const StatusBitmaps b = makeStatusBitmaps();
        for (const QPixmap& expected : {b.image2, b.image4, b.image0}) {
            run.win->calls().DBG_ldlsCellClick("STATUS");
            const int row = run.dm->CdsQrnldls.recNo();
            EXPECT_EQ(run.win->DBG_ldls->cellPicture(row, "STATUS").toImage(), expected.toImage())
                << run.dm->CdsQrnldls.text("STATUS").toStdString();
            EXPECT_TRUE(run.win->DBG_ldls->cellPicture(row, "DHHM").isNull());
        }
    }
}

TEST_P(CallHandlerTest, TheBalloonShowsTheWholeNumberAndNewCallsGoFirst) {
    QRN_START_SERVER(sys);
    DeskRun run(sys);
    run.customer(101, "A001", "13912345678", "张三");
    run.win->desk().loadyhzl("refresh", {"1=1", {}});
    // The balloon, as a desk view records it.
    struct Balloons : DeskView {
        void trayBalloon(const QString& title, const QString& text, int seconds) override {
            shown << title + "|" + text + "|" + QString::number(seconds);
        }
        QStringList shown;
    } view;
    CallHandler calls(*run.dm, run.win->desk(), view);
    calls.newcall("02188889999", "来", "yes", {}, 0);
    calls.newcall("13912345678", "来", "yes", {}, 0);
    EXPECT_EQ(view.shown, QStringList({"来电提示,现存余水数量:0|2188889999|30",
                                       "来电提示,现存余水数量:0|卡号:A001/名称:张三/地址:东街1号/地域:城东区/"
                                       "结算:月结 13912345678|30"}));

    // After a refresh the call list is newest first, and a new call takes the top row.
    Tfrmqrnmain& w = *run.win;
    w.calls().newcall("13912345678", "来", "0", {}, 7001);
    QTest::qWait(1100);  // call times differ by a second at least
    w.calls().newcall("02188889999", "来", "0", {}, 7002);
    w.calls().pop_refreshClick();
    QTest::qWait(1100);
    w.calls().newcall("02155556666", "来", "0", {}, 7003);
    QStringList shown;
    for (int r = 0; r < w.DBG_ldls->model()->rowCount(); ++r)
        shown << w.DBG_ldls->cellText(r, "DHHM").trimmed();
    EXPECT_EQ(shown, QStringList({"来:2155556666", "来:2188889999", "来:13912345678"}));
}

TEST_P(CallHandlerTest, TheDeskShowsTheCallersCustomersOfThePartyTypeInEitherState) {
    QRN_START_SERVER(sys);
    DeskRun run(sys);
    run.customer(203, "C203", "13955550000", "供应商", "LX = 1");
    run.customer(202, "C202", "0571-13955550000/13800000000");
    run.customer(204, "C204", "13955550000", "外单位", "DH = '02'");
    run.customer(205, "C205", "13955550000", "外单位供应商", "DH = '02', LX = 1");
    run.customer(201, "C201", "13955550000");
    run.customer(206, "C206", "13955550001");
    const auto shown = [&] {
        QStringList cards;
        for (int r = 0; r < run.dm->CdsQrnyhzlindex.recordCount(); ++r)
            cards << run.dm->CdsQrnyhzlindex.value(r, "GLHH").toString();
        return cards;
    };
    // The desk's own search over the server shows what a call must show, in the server's order.
    const auto searched = [&] {
        setSetting("客户端一次读取客户资料", "0");
        run.win->desk().cxyhzl(" ", {"DHHM LIKE :n", {{"n", "%13955550000%"}}}, {}, {});
        return shown();
    };
    for (const char* mode : {"xd", "jh"}) {  // customers of the unit; suppliers of every unit
        SCOPED_TRACE(mode);
        run.win->desk().setshopmode(mode);
        const QStringList expected = searched();
        QStringList cards = expected;
        std::sort(cards.begin(), cards.end());
        EXPECT_EQ(cards,
                  QString(mode) == "xd" ? QStringList({"C201", "C202"}) : QStringList({"C203", "C205"}));
        for (const char* inMemory : {"1", "0"}) {
            SCOPED_TRACE(inMemory);
            setSetting("客户端一次读取客户资料", inMemory);
            run.win->desk().loadyhzl("refresh", {"1=1", {}});
            run.win->calls().newcall("13955550000", "来", "yes", {}, 7000);
            EXPECT_EQ(shown(), QString(inMemory) == "1" ? cards : expected) << "the cached index is by card";
            EXPECT_EQ(run.dm->CdsQrnyhzlindex.text("HTBH"), "13955550000");
            EXPECT_FALSE(run.dm->CdsQrnyhzlindextemp.active());
        }
    }
    run.win->desk().setshopmode("xd");
}

// Phone lists as operators write them, and calls that must find the customers whose list holds
// the number: the cached index and the server query (through the trigram index) give the same
// customers, in the same order, on both engines.
TEST_P(CallHandlerTest, BothWaysFindEveryCustomerWhoseListHoldsTheNumber) {
    QRN_START_SERVER(sys);
    DeskRun run(sys, false);
    run.customer(301, "C301", "0571-87654321");             // area code and a separator
    run.customer(302, "C302", "057187654321");              // area code without one
    run.customer(303, "C303", "+8613800001111");            // country code
    run.customer(304, "C304", "13911112222/13922223333");   // several numbers, each separator
    run.customer(305, "C305", "13933334444,13944445555");
    run.customer(306, "C306", "13955556666，13966667777");
    run.customer(307, "C307", "0571-87650000-8012");        // an extension
    run.customer(308, "C308", "87654321");                  // inside the others' numbers
    run.customer(309, "C309", "13900001111", "外单位", "DH = '02'");  // not of the station's unit
    run.start();
    const struct {
        const char* number;
        QStringList cards;
    } calls[] = {
        {"87654321", {"C301", "C302", "C308"}},
        {"057187654321", {"C302"}},  // dialled with the area code: "57187654321" is looked up
        {"13800001111", {"C303"}},
        {"8613800001111", {"C303"}},
        {"13922223333", {"C304"}},
        {"13944445555", {"C305"}},
        {"13966667777", {"C306"}},
        {"87650000", {"C307"}},
        {"87650000-8012", {"C307"}},
        {"55556666，1396", {"C306"}},
        {"13900001111", {}},
        {"8012", {}},  // too short: "未收到号码"
    };
    for (const char* inMemory : {"1", "0"}) {
        SCOPED_TRACE(inMemory);
        setSetting("客户端一次读取客户资料", inMemory);
        run.win->desk().loadyhzl("refresh", {"1=1", {}});
        for (const auto& c : calls) {
            SCOPED_TRACE(c.number);
            run.win->calls().newcall(c.number, "来", "yes", {}, 0);
            QStringList shown;
            for (int r = 0; r < run.dm->CdsQrnyhzlindex.recordCount(); ++r)
                shown << run.dm->CdsQrnyhzlindex.value(r, "GLHH").toString();
            EXPECT_EQ(shown, c.cards);
            EXPECT_EQ(callerfound, c.cards.isEmpty() ? 0 : 1);
            if (!c.cards.isEmpty()) EXPECT_EQ(pstr_yhzl.CALLGLHH, c.cards[0]);
        }
    }
}

// Right after login the cached index is still being read behind the desk: a call is answered by
// the server with the same customers, and the index, once in, takes over what the desk shows
// (not while a desk form works on the index's rows).
TEST_P(CallHandlerTest, ACallBeforeTheIndexIsInIsAnsweredByTheServer) {
    QRN_START_SERVER(sys);
    DeskRun run(sys, false);
    run.customer(301, "C301", "0571-87654321");
    run.customer(302, "C302", "13911112222");
    run.customer(308, "C308", "87654321");
    run.start(false);
    OrderDesk& desk = run.win->desk();
    ClientDataSet& idx = run.dm->CdsQrnyhzlindex;
    const auto shown = [&] {
        QStringList cards;
        for (int r = 0; r < idx.recordCount(); ++r) cards << idx.value(r, "GLHH").toString();
        return cards;
    };
    ASSERT_TRUE(desk.indexLoading());
    EXPECT_FALSE(desk.inMemory());
    EXPECT_TRUE(run.win->indexPanel()->text().startsWith("正在读取客户资料"))
        << run.win->indexPanel()->text().toStdString();
    run.win->calls().newcall("87654321", "来", "yes", {}, 0);
    EXPECT_EQ(shown(), QStringList({"C301", "C308"}));
    EXPECT_EQ(pstr_yhzl.CALLGLHH, "C301");
    idx.next();

    deskflags().xszlopen = 1;  // a document form is open: the rows wait
    desk.finishIndexLoad();
    EXPECT_TRUE(desk.indexLoading());
    EXPECT_EQ(idx.heldRecordCount(), 2);
    deskflags().xszlopen = 0;
    desk.finishIndexLoad();
    EXPECT_FALSE(desk.indexLoading());
    EXPECT_TRUE(desk.inMemory());
    EXPECT_EQ(idx.heldRecordCount(), 3);
    EXPECT_EQ(shown(), QStringList({"C301", "C308"}));
    EXPECT_EQ(idx.text("GLHH"), "C308") << "the customer on the desk stays current";
    EXPECT_EQ(idx.text("HTBH"), "87654321");
    EXPECT_EQ(run.win->indexPanel()->text(), "客户资料: 3");
    run.win->calls().newcall("13911112222", "来", "yes", {}, 0);
    EXPECT_EQ(shown(), QStringList({"C302"}));
}

TEST_P(CallHandlerTest, AutomaticOrderAndSafetyStockBySettings) {
    QRN_START_SERVER(sys);
    DeskRun run(sys, false);
    run.customer(101, "A001", "13912345678", "张三", "YDSL = ?, AQCS = ?", {3, 10});
    run.line(1, 101, "D050", "送货", QDate::currentDate().addDays(-9));
    run.line(2, 101, "D100", "送货", QDate::currentDate().addDays(-2));
    run.line(3, 101, "D200", "借桶", QDate::currentDate().addDays(-30));
    run.line(4, 101, "D300", "借桶", QDate::currentDate());
    run.start();
    QStringList copies;
    formOpeners().newdjhm = [](const QString&) { return QStringLiteral("D900"); };
    formOpeners().copydj = [&](const QString& hh, const QString& djhm, const QString& nd,
                               const QString& note) {
        copies << QStringList{hh, djhm, nd, note}.join(",");
        return QStringLiteral("Y");
    };
    setSetting("来电增加", "1");
    setSetting("安全存量", "1");
    auto& calls = run.win->calls();
    calls.newcall("13912345678", "来", "0", {}, 7001);
    EXPECT_EQ(copies, QStringList{"101,D100,D900,来电自动下单"});
    EXPECT_EQ(run.ui.m.texts(), QStringList{kSafetyStockWarning});
    EXPECT_EQ(run.ui.m.shown.value(0).kind, "caution");
    calls.newcall("13912345678", "来", "0", {}, 7002);  // second call of the day
    calls.newcall("02188889999", "来", "0", {}, 7003);  // unknown caller
    EXPECT_EQ(copies.size(), 1);

    setSetting("来电增加", "0");
    setSetting("安全存量", "0");
    run.ui.m.shown.clear();
    run.sql("DELETE FROM QRNLDLS");
    calls.newcall("13912345678", "来", "0", {}, 7004);
    EXPECT_EQ(copies.size(), 1);
    EXPECT_TRUE(run.ui.m.texts().isEmpty());
    // Four order days spread over 30 days: 7.5, rounded half to even.
    EXPECT_EQ(run.one("SELECT SSPD FROM QRNYHZL WHERE HH = 101").toInt(), 8);
}

TEST_P(CallHandlerTest, ForwardedNumberCarriesTheCustomerAndFitsItsColumn) {
    QRN_START_SERVER(sys);
    DeskRun run(sys, false);
    run.customer(101, "A001", "13912345678", "张三", "DZ = ?", {QString(60, QChar(0x4e1c))});
    qrn::writeinistr(appdir, "呼叫中心", "服务器");
    run.start();
    setSetting("呼叫中心", "服务器");
    setSetting("向客户端发送电话号码", "1");
    pstr_user.SM = QString(10, QChar(0x738b));
    run.win->calls().newcall("13912345678", "来", "0", {}, 8001);
    EXPECT_TRUE(run.ui.m.texts().isEmpty()) << run.ui.m.texts().join("|").toStdString();
    EXPECT_EQ(run.one("SELECT HH FROM YGZLMSG WHERE NEWBZ = 6").toDouble(), 101);
    EXPECT_EQ(run.one("SELECT GLHH FROM YGZLMSG WHERE NEWBZ = 6").toString(), "A001");
    EXPECT_EQ(run.one("SELECT DHHM FROM YGZLMSG WHERE NEWBZ = 6").toString(), "13912345678");
    const QString msg = run.one("SELECT SENDMSG FROM YGZLMSG WHERE NEWBZ = 6").toString();
    EXPECT_TRUE(msg.startsWith("信息来自:")) << msg.toStdString();
    EXPECT_LE(qrn::gbkLength(msg), 200);
}

TEST_P(CallHandlerTest, PlaybackPlaysTheRowsRecordingAndReportsAMissingOne) {
    QRN_START_SERVER(sys);
    DeskRun run(sys, false);
    for (int xh : {501, 502})
        run.sql(
            "INSERT INTO QRNLDLS (XH, LDDATA, TIM, DHHM, DH, HH) VALUES (?, ?, ?, '来:13912345678', '01', 0)",
            {xh, QDate::currentDate(), xh == 501 ? "09:00:00" : "10:00:00"});
    run.start();
    const QString folder = appdir + "rec";
    ASSERT_TRUE(QDir().mkpath(folder));
    setSetting("录音路径", folder);
    QFile wav(folder + "/wav501.wav");
    ASSERT_TRUE(wav.open(QIODevice::WriteOnly));
    wav.write("RIFF");
    wav.close();
    RecordingPlayer player;
    setSoundPlayer(&player);
    run.win->calls().pop_refreshClick();
    ClientDataSet& log = run.dm->CdsQrnldls;
    ASSERT_EQ(log.recordCount(), 2);

    ASSERT_TRUE(log.locate("XH", {501}));
    run.win->pop_play->trigger();
    EXPECT_EQ(player.played, QStringList{folder + "/wav501.wav"});
    EXPECT_FALSE(run.win->pop_play->isEnabled());
    EXPECT_TRUE(run.win->pop_stop->isEnabled());
    EXPECT_TRUE(run.ui.m.texts().isEmpty());
    const int stops = player.stops;
    run.win->pop_stop->trigger();
    EXPECT_GT(player.stops, stops);
    EXPECT_TRUE(run.win->pop_play->isEnabled());

    // No recording for the other call: said so, nothing played, the item usable again.
    ASSERT_TRUE(log.locate("XH", {502}));
    run.win->pop_play->trigger();
    EXPECT_EQ(player.played.size(), 1);
    EXPECT_EQ(run.ui.m.texts(), QStringList{"请检查录音文件:" + folder + "/wav502.wav是否存在"});
    EXPECT_EQ(run.ui.m.shown.value(0).kind, "caution");
    EXPECT_TRUE(run.win->pop_play->isEnabled());

    // A click on the row's status cell steps its mark.
    const QModelIndex status =
        run.win->DBG_ldls->model()->index(log.recNo(), run.win->DBG_ldls->sectionOf("STATUS"));
    emit run.win->DBG_ldls->clicked(status);
    EXPECT_EQ(run.one("SELECT STATUS FROM QRNLDLS WHERE XH = 502").toString(), "送出");
    // The status items mark the current row and store it.
    run.win->setwr->trigger();
    EXPECT_EQ(run.one("SELECT STATUS FROM QRNLDLS WHERE XH = 502").toString(), "无人");
    run.win->setqx->trigger();
    EXPECT_EQ(run.one("SELECT STATUS FROM QRNLDLS WHERE XH = 502").toString().trimmed(), "");
    setSoundPlayer(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Engines, CallHandlerTest, ::testing::Values(Engine::SQLite, Engine::PostgreSQL));
