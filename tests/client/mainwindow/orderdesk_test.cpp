// The order desk against a running system: the same-day check of a new order in its three forms,
// the refusals of changing and deleting rows, the deletion of customers, and the unit switch
// between a shop and a works unit.
#include "orderdesk.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <algorithm>
#include <QToolBar>

#include "dataaccess.h"
#include "definevar.h"
#include "deskflags.h"
#include "deskrun.h"
#include "formopeners.h"
#include "indexloader.h"
#include "settings.h"

using namespace qrn::client;
using namespace qrn::client::test;
using qrn::db::Engine;

namespace {

// Drives the order desk and its index loader against a fresh server on each engine, and checks
// three places: the messages shown, the client datasets and the tables. A case fills the tables
// through DeskRun, presses the desk's buttons by calling their slots, then reads back what
// changed. Where DeskRun is built with false, the case calls run.start() itself, after its rows
// are in, so the desk starts on them. The forms a slot would open are replaced through
// formOpeners() by lambdas that record the call, and the answers to questions are queued in
// run.ui.m before the slot runs.
class OrderDeskTest : public ::testing::TestWithParam<Engine> {};

}  // namespace

// The cached index arrives in pages: more customers than one page are all there, in order.
TEST_P(OrderDeskTest, CachedIndexLoadsEveryPage) {
    QRN_START_SERVER(sys);
    DeskRun run(sys);
    // Seven rows more than a page, so the last page is only partly filled and a loader that stops
    // after the first one fails the count.
    const int n = OrderDesk::kIndexPageRows + 7;
    // The card numbers start at 100001 to keep their digits equal in number: text order is then
    // number order, which the first and last row checks below rely on. With plain numbers P10
    // would sort before P2.
    run.sql(
        "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < ?) "
        "INSERT INTO QRNYHZL (XH, HH, DH, LX, GLHH, MC, DHHM) SELECT 90000 + i, 90000 + i, '01', 0, "
        "'P' || (100000 + i), '客户' || i, '139' || i FROM k",
        {n});
    setSetting("客户端一次读取客户资料", "1");
    run.win->desk().loadyhzl("refresh", {"1=1", {}});
    const ClientDataSet& idx = run.dm->CdsQrnyhzlindex;
    ASSERT_EQ(idx.recordCount(), n);
    EXPECT_FALSE(idx.hasMore());
    EXPECT_EQ(idx.value(0, "GLHH").toString(), "P100001");
    EXPECT_EQ(idx.value(n - 1, "GLHH").toString(), QString("P%1").arg(100000 + n));
    EXPECT_EQ(idx.value(n - 1, "MC").toString(), QString("客户%1").arg(n));
}

// Read in slices of card numbers side by side, the index holds the rows and the order of the one
// statement: repeated card numbers, empty and NULL ones (first on SQLite, last on PostgreSQL)
// included, and rows outside the condition left out.
TEST_P(OrderDeskTest, TheIndexReadInSlicesIsTheIndexReadInOne) {
    QRN_START_SERVER(sys);
    DeskRun run(sys);
    // Of i = 1 to 40, the four multiples of 9 go to unit 02 with LX 0 and so fail both halves of
    // the condition. Multiples of 7 get a NULL card number, and 11, 22 and 33 an empty one. The
    // rest share P0 to P12, so that numbers repeat.
    run.sql(
        "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 40) "
        "INSERT INTO QRNYHZL (XH, HH, DH, LX, GLHH, MC, DHHM) SELECT 90000 + i, 90000 + i, "
        "CASE WHEN i % 9 = 0 THEN '02' ELSE '01' END, 0, "
        "CASE WHEN i % 7 = 0 THEN NULL WHEN i % 11 = 0 THEN '' ELSE 'P' || (i % 13) END, '客户' || i, '139' || i "
        "FROM k");
    // Runs the same query with only sliceFrom changed and returns its rows as "card/XH" in the
    // order they arrived, so two runs can be compared directly.
    const auto read = [&](qint64 sliceFrom) {
        IndexQuery q;
        q.provider = run.dm->CdsQrnyhzlindex.providerName();
        q.columns = "XH, GLHH";
        q.where = "DH = :udh OR LX = 1";
        q.params = {{"udh", "01"}};
        q.order = " ORDER BY GLHH";
        q.packet = 3;
        // Has to agree with where the engine itself sorts NULL in an ascending ORDER BY, or the
        // sliced rows would be put together in another order than the single statement's.
        q.nullsFirst = GetParam() == Engine::SQLite;
        q.sliceFrom = sliceFrom;
        IndexLoader loader;
        // Starts false, so a loader that never reports finished fails here as well as one that
        // reports an error.
        bool ok = false;
        QObject::connect(&loader, &IndexLoader::finished, [&](bool done, const QString&) { ok = done; });
        loader.start(run.dm->midas, q);
        loader.finishNow();
        EXPECT_TRUE(ok);
        QStringList rows;
        ClientDataSet& r = loader.rows();
        // NULL is spelled out because toString() would make it look like an empty card number: i =
        // 7 gives "<null>/90007", i = 11 gives "/90011".
        for (int i = 0; i < r.recordCount(); ++i)
            rows << (r.value(i, "GLHH").isNull() ? "<null>" : r.value(i, "GLHH").toString()) + "/" +
                        QString::number(r.value(i, "XH").toDouble());
        return rows;
    };
    // A threshold far above the 40 rows gives the single read; the 1 passed below gives the sliced
    // one.
    const QStringList whole = read(1000000);
    EXPECT_EQ(whole.size(), 40 - 4);
    EXPECT_EQ(whole.front().startsWith("<null>"), GetParam() == Engine::SQLite) << whole.join(' ').toStdString();
    QStringList sliced = read(1);
    EXPECT_EQ(sliced.size(), whole.size());
    // Rows of one card number may come in another order; the card numbers' order is the same.
    const auto cards = [](QStringList rows) {
        // Keeps what stands before the first slash: "P3/90016" becomes "P3".
        for (QString& r : rows) r = r.section('/', 0, 0);
        return rows;
    };
    EXPECT_EQ(cards(sliced), cards(whole));
    // Sorted only after the card order was compared, since this destroys the order of arrival.
    // Equal sorted lists mean that no row was lost, doubled or given another card number.
    std::sort(sliced.begin(), sliced.end());
    QStringList sorted = whole;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sliced, sorted);
}

TEST_P(OrderDeskTest, SecondOrderOfTheDayAsksIsRefusedOrGoesOn) {
    QRN_START_SERVER(sys);
    DeskRun run(sys, false);
    run.customer(101, "A001", "13912345678");
    run.customer(102, "S001", "0571-1", "供应商", "LX = ?", {1});
    // Today's delivery makes the next order of A001 a second one; the supplier gets a purchase of
    // today too, so that its case below is a real repeat.
    run.line(1, 101, "D100", "送货", QDate::currentDate());
    run.line(2, 102, "D101", "购入", QDate::currentDate());
    run.start();
    QStringList opened;
    formOpeners().openDocumentForm = [&](const QString& caption) { opened << caption; };
    int next = 900;
    // Stands in for the creation of a new document: appends one row and applies it to the server,
    // where the SELECT below finds it. XH reads next before DJHM raises it, as a braced list is
    // evaluated left to right, so the first document has XH 900 and number D900.
    formOpeners().newldzl = [&](const QString& hh, const QString&, const QString& djlx, const QString& djlxsm,
                                const QString& mode) {
        ClientDataSet& doc = run.dm->CdsQrnldzl;
        doc.append();
        for (auto [f, v] : {std::pair<const char*, QVariant>{"XH", double(next)},
                            {"HH", hh.toDouble()},
                            {"DJHM", "D" + QString::number(next++)},
                            {"DJLX", djlx},
                            {"DJLXSM", djlxsm},
                            {"DH", "01"},
                            {"JYDATA", QDate::currentDate()}})
            doc.setValue(f, v);
        doc.post();
        EXPECT_EQ(mode, "new");
        const ApplyOutcome out = doc.applyUpdates(0);
        EXPECT_TRUE(out.ok()) << out.messages.join("|").toStdString() << out.error.toStdString();
    };
    auto& desk = run.win->desk();
    run.select("A001");
    const QString question = "提示: " + QDate::currentDate().toString("yyyy/MM/dd") + kRepeatOrderQuestion;

    // With 0 the repeat is refused by a message; with 1 it is asked about, and the answer decides.
    setSetting("允许重复下单提示", "0");
    desk.btnqrnmainaddxszlClick();
    EXPECT_EQ(run.ui.m.texts(), QStringList{kNoRepeatOrder});
    EXPECT_TRUE(opened.isEmpty());

    setSetting("允许重复下单提示", "1");
    run.ui.m.answers = {false};
    desk.btnqrnmainaddxszlClick();
    EXPECT_EQ(run.ui.m.questions, QStringList{question});
    EXPECT_TRUE(opened.isEmpty());

    run.ui.m.answers = {true};
    desk.btnqrnmainaddxszlClick();
    EXPECT_EQ(opened, QStringList{"出仓单录入"});
    EXPECT_EQ(run.one("SELECT COUNT(*) FROM QRNLDZL WHERE DJHM = 'D900'").toInt(), 1);
    EXPECT_EQ(deskflags().xszlopen, 0);

    // A supplier is never asked.
    run.ui.m.questions.clear();
    // The setting is still 1 here, so the missing question is due to the supplier and not to the
    // setting.
    run.win->setshopmode("jh");
    run.select("S001");
    desk.btnqrnmainaddxszlClick();
    EXPECT_TRUE(run.ui.m.questions.isEmpty());
    EXPECT_EQ(opened.last(), "进仓单录入");
}

TEST_P(OrderDeskTest, ChangeAndDeleteRefusalsSayWhy) {
    QRN_START_SERVER(sys);
    DeskRun run(sys, false);
    run.customer(101, "A001", "13912345678");
    // Each row is there for one refusal: D1 carries 3, D2 is a receipt, and D3 carries 0 but names
    // another operator than the one set below.
    const QDate d = QDate::currentDate().addDays(-3);
    run.line(1, 101, "D1", "送货", d, 3);
    run.line(2, 101, "D2", "收款", d.addDays(-1));
    run.line(3, 101, "D3", "送货", d.addDays(-2), 0, "王五");
    run.start();
    int opened = 0;
    formOpeners().openDocumentForm = [&](const QString&) { ++opened; };
    formOpeners().checkmodipass = [] { return 0; };
    pstr_user.DM = "U01";  // an operator without the administrator's rights
    pstr_user.SM = "李四";
    pstr_user.QQ = "";
    auto& desk = run.win->desk();
    run.select("A001");
    ClientDataSet& h = run.dm->CdsQrnldzl;
    ASSERT_EQ(h.recordCount(), 3);
    struct Case {
        const char* djhm;
        const char* change;
        const char* remove;
    };
    const Case cases[] = {
        {"D1", "已下单、已出单或已回单后不能修改! ", "已下单、已出单或已回单后不能删除! "},
        {"D2", "收款纪录不能修改! ", "收款纪录不能删除! "},
        {"D3", "不是你下的单,你不能修改,请联系管理员! ", "不是你下的单,你不能删除,请联系管理员! "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.djhm);
        // The buttons work on the current row of the history, so the row is located before each
        // press, and again before the delete in case the change moved it.
        ASSERT_TRUE(h.locate("DJHM", {c.djhm}));
        run.ui.m.shown.clear();
        desk.btnqrnmainchangexszlClick();
        EXPECT_EQ(run.ui.m.texts(), QStringList{c.change});
        run.ui.m.shown.clear();
        // A yes is queued so that a confirmation, if one is asked, cannot be what keeps the row.
        run.ui.m.answers = {true};
        ASSERT_TRUE(h.locate("DJHM", {c.djhm}));
        desk.btnqrnmaindeletexszlClick();
        EXPECT_EQ(run.ui.m.texts(), QStringList{c.remove});
    }
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(run.one("SELECT COUNT(*) FROM QRNLDZL").toInt(), 3);
    // The same operator with QQ "有" may change another's row.
    pstr_user.QQ = "有";
    ASSERT_TRUE(h.locate("DJHM", {"D3"}));
    desk.btnqrnmainchangexszlClick();
    EXPECT_EQ(opened, 1);
}

TEST_P(OrderDeskTest, CustomerWithPostedRowsIsNotDeleted) {
    QRN_START_SERVER(sys);
    DeskRun run(sys);
    run.customer(101, "A001", "1");
    run.customer(102, "A002", "2");
    run.customer(103, "A003", "3");
    // The three customers differ in their rows: 101 has one carrying 3, 102 one carrying 0, and
    // 103 has none.
    run.line(1, 101, "D1", "送货", QDate::currentDate(), 3);
    run.line(2, 102, "D2", "送货", QDate::currentDate(), 0);
    auto& desk = run.win->desk();
    // delyhzl answers with a text: the reason of a refusal, "No" when the operator declines, "Y"
    // when the customer is gone.
    EXPECT_EQ(desk.delyhzl("101"), kPostedCustomer);
    EXPECT_EQ(run.one("SELECT COUNT(*) FROM QRNYHZL WHERE HH = 101").toInt(), 1);
    EXPECT_EQ(run.one("SELECT COUNT(*) FROM QRNLDZL WHERE HH = 101").toInt(), 1);
    run.ui.m.answers = {false};
    EXPECT_EQ(desk.delyhzl("102"), "No");
    // The list holds this one question, which also shows that the refusal for 101 came without
    // asking.
    EXPECT_EQ(run.ui.m.questions, QStringList{"重要提示: 真的删除交易记录吗?"});
    run.ui.m.answers = {true};
    EXPECT_EQ(desk.delyhzl("102"), "Y");
    EXPECT_EQ(run.one("SELECT COUNT(*) FROM QRNLDZL WHERE HH = 102").toInt(), 0);
    EXPECT_EQ(desk.delyhzl("103"), "Y");
    EXPECT_EQ(run.one("SELECT COUNT(*) FROM QRNYHZL WHERE HH IN (102, 103)").toInt(), 0);
}

TEST_P(OrderDeskTest, UnitSwitchBetweenShopAndWorks) {
    QRN_START_SERVER(sys);
    auto db = sys.database();
    // Added before DeskRun is built, so the desk starts with two units, this one and the 01 that
    // is already there.
    ASSERT_EQ(db->exec("INSERT INTO QRNXTCS (XH, DH, MC) VALUES (2, '@1', '水厂')"), "");
    DeskRun run(sys, false);
    run.customer(101, "A001", "1");
    run.sql("INSERT INTO QRNYHZL (XH, HH, GLHH, DH, LX, MC) VALUES (201, 201, 'W001', '@1', 2, '经销商甲')");
    run.start();
    Tfrmqrnmain& w = *run.win;
    ASSERT_EQ(run.dm->cds_xtcs.recordCount(), 2);
    // isVisibleTo tells whether the bar would show if the window did, so the check does not depend
    // on the window being on screen.
    EXPECT_TRUE(w.CoolBar_sd->isVisibleTo(&w));
    EXPECT_FALSE(w.CoolBar_sc->isVisibleTo(&w));
    EXPECT_EQ(curdjlx, "X");
    EXPECT_EQ(run.dm->CdsQrnyhzlindex.text("GLHH"), "A001");

    // Picked in the unit box.
    ASSERT_EQ(w.DBL_xtcs->count(), 2);
    EXPECT_EQ(w.DBL_xtcs->currentData().toString(), "01");
    const int works = w.DBL_xtcs->findData("@1");
    ASSERT_GE(works, 0);
    EXPECT_EQ(w.DBL_xtcs->itemText(works), "@1:水厂");
    w.DBL_xtcs->setCurrentIndex(works);
    // setCurrentIndex does not emit activated, which Qt sends only for a choice made by the user,
    // so the pick is completed by hand.
    emit w.DBL_xtcs->activated(works);
    EXPECT_EQ(pstr_user.DH, "@1");
    EXPECT_EQ(pstr_xtcs.MC, "水厂");
    EXPECT_FALSE(w.CoolBar_sd->isVisibleTo(&w));
    EXPECT_TRUE(w.CoolBar_sc->isVisibleTo(&w));
    EXPECT_EQ(curdjlx, "B");
    EXPECT_EQ(curdjlxsm, "产品管理");
    EXPECT_EQ(w.pressedTool(), "btnqrnmaingc_cpgl");
    EXPECT_EQ(run.dm->CdsQrnyhzlindex.recordCount(), 1);
    EXPECT_EQ(run.dm->CdsQrnyhzlindex.text("GLHH"), "W001");

    // The same unit again changes nothing.
    run.dm->CdsQrnyhzlindex.close();
    w.DBL_xtcsCloseUp("@1 ");
    EXPECT_FALSE(run.dm->CdsQrnyhzlindex.active());

    // A real change of unit opens the index closed above and brings back the shop's bar, document
    // type and customer.
    w.DBL_xtcsCloseUp("01");
    EXPECT_TRUE(w.CoolBar_sd->isVisibleTo(&w));
    EXPECT_EQ(curdjlx, "X");
    EXPECT_EQ(run.dm->CdsQrnyhzlindex.text("GLHH"), "A001");
}

INSTANTIATE_TEST_SUITE_P(Engines, OrderDeskTest, ::testing::Values(Engine::SQLite, Engine::PostgreSQL));
