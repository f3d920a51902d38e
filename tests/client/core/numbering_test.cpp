// Document and card numbering and the new-row factories over a fake server.
#include "numbering.h"

#include <gtest/gtest.h>

#include <QDate>

#include "dataaccess.h"
#include "definevar.h"
#include "fakes.h"
#include "qrndm.h"
#include "settings.h"

using namespace qrn::client;
using namespace qrn::client::test;

namespace {

// SetUp fixes the unit to 01 and the business date to 5 March 2026, so the expected document
// numbers below start with 20260305. The server is declared before dm, which is given its address;
// C++ destroys members in reverse order, so dm goes first.
class Numbering : public ::testing::Test {
  protected:
    void SetUp() override {
        resetSession();
        clearSettings();
        // The routines under test take no data module argument and reach it through this global,
        // so TearDown has to clear it before dm is destroyed.
        frmqrndm = &dm;
        pstr_user.DH = "01";
        pstr_user.SM = "张三";
        pstr_xtcs.JYDATA = QDate(2026, 3, 5);
    }
    void TearDown() override { frmqrndm = nullptr; }
    MessengerScope ui;
    FakeServer server;
    Tfrmqrndm dm{nullptr, &server};
};

}  // namespace

TEST(NumberingText, IncnumAndIncnum3) {
    MessengerScope ui;
    struct Case {
        QString in, out;
        bool message;
    };
    // The trailing digits go up by one and keep their padding: A0099 becomes A0100, and 99 grows
    // to 100. Text without a digit at the end is refused and returned unchanged, and so is K12A5,
    // which has a letter between its digits.
    const Case cases[] = {{"A0099", "A0100", false},
                          {"123", "124", false},
                          {"99", "100", false},
                          {"", "", false},
                          {"ABC", "ABC", true},
                          {"K12A5", "K12A5", true},
                          {"X00000000000000000009999", "X00000000000000000010000", false}};
    for (const auto& c : cases) {
        ui.m.shown.clear();
        EXPECT_EQ(incnum(c.in), c.out) << c.in.toStdString();
        EXPECT_EQ(ui.m.texts() == QStringList{kIncnumMessage}, c.message) << c.in.toStdString();
    }
    // incnum3 reports success by its return value and writes the number through the pointer. Empty
    // input succeeds without writing and a failure does not write either, so r still holds the
    // previous result both times.
    QString r = "kept";
    EXPECT_TRUE(incnum3("", 1, &r));
    EXPECT_EQ(r, "kept");
    EXPECT_TRUE(incnum3("20260305009", 1, &r));
    EXPECT_EQ(r, "20260305010");
    EXPECT_TRUE(incnum3("20260305999", 1, &r));
    EXPECT_EQ(r, "202603051000");
    EXPECT_FALSE(incnum3("2026030500X", 1, &r));
    EXPECT_EQ(r, "202603051000");
}

TEST_F(Numbering, DateSequenceFindsTheBusinessDatesHighestByValue) {
    setSetting("单据编号", "1");
    server.tables["DISTINCT DJHM"] = table({"DJHM"}, {});
    EXPECT_EQ(newdjhm("new"), "20260305001");
    EXPECT_TRUE(server.opens.last().sql.contains("LIKE"));
    EXPECT_EQ(server.opens.last().params.value("p").toString(), "20260305%");

    // Compared as text, 20260305999 beats 202603051000, and the next number would be 202603051000
    // a second time. By value the longer one wins and 202603051001 follows.
    server.tables["DISTINCT DJHM"] = table({"DJHM"}, {{"20260305999"}, {"202603051000"}, {"20260305998"}});
    EXPECT_EQ(newdjhm("new"), "202603051001");
    server.tables["DISTINCT DJHM"] = table({"DJHM"}, {{"20260305009"}, {"202603051999"}});
    EXPECT_EQ(nextdjhm("20260305"), "202603052000");

    // With setting 0 the number comes from the server's counter instead: it stands at 41, is
    // raised and gives 42.
    setSetting("单据编号", "0");
    server.counter = 41;
    EXPECT_EQ(newdjhm("new"), "42");
}

TEST_F(Numbering, HighestCardNumberIsNumeric) {
    setSetting("卡号编号", "0");
    server.tables["QRNYHZL"] = table({"GLHH"}, {{"9"}, {"10"}, {"8"}});
    EXPECT_EQ(genglhh(), "11");  // as text "9" would win and give "10" twice
    // Without a card on file there is nothing to count up from, so the result is empty.
    server.tables["QRNYHZL"] = table({"GLHH"}, {});
    EXPECT_EQ(genglhh(), "");
    // A purchase takes suppliers (LX 1) even with the counter scheme.
    setSetting("卡号编号", "1");
    curdjlx = "J";
    server.tables["QRNYHZL"] = table({"GLHH"}, {{"G7"}});
    EXPECT_EQ(genglhh(), "G8");
    EXPECT_EQ(server.opens.last().params.value("lx").toInt(), 1);
}

TEST_F(Numbering, CounterCardNumberIsDrawnOnce) {
    setSetting("卡号编号", "1");
    curdjlx = "X";
    double counter = 7;
    bool raceOnce = true;
    auto refresh = [&] {
        server.tables["NEXTVALGLHH FROM QRNXTCS"] = table({"NEXTVALGLHH:float"}, {{counter}});
    };
    refresh();
    server.onCall = [&](const QString& method, const QStringList& args) -> QString {
        if (method != "exesql") return "Y";
        const QString sql = args[0];
        // The update must name both the new value and the value it read, so that it changes
        // nothing if the counter moved in between. A minus sign is allowed because a held counter
        // is negative.
        const QRegularExpression re("SET NEXTVALGLHH = (-?\\d+) WHERE DH = '01' AND NEXTVALGLHH = (-?\\d+)$");
        const auto m = re.match(sql);
        if (!m.hasMatch()) return "bad statement";
        if (raceOnce) {  // another station draws between our read and our swap
            raceOnce = false;
            counter += 1;
        }
        // Y is answered even when the condition matched no row, so genglhh has to find a lost swap
        // by reading the counter again.
        if (counter == m.captured(2).toDouble()) counter = m.captured(1).toDouble();
        refresh();
        return "Y";
    };
    // The first swap expects 7 but finds 8 and changes nothing. The retry draws 8, which the unit
    // 01 turns into 018, and leaves 9.
    EXPECT_EQ(genglhh(), "018");
    EXPECT_EQ(counter, 9);
    EXPECT_EQ(genglhh(), "019");
    EXPECT_EQ(counter, 10);
    EXPECT_TRUE(ui.m.shown.isEmpty());

    // A counter left held by a station that died: no number, and the operator is told.
    counter = -5;
    refresh();
    EXPECT_EQ(genglhh(), "");
    EXPECT_EQ(ui.m.texts(), QStringList{kCardCounterBusy});
}

TEST_F(Numbering, NewLineDefaults) {
    server.tables["QRNWZZDMODEL"] = table({"SPNAME"}, {{"桶装水"}});
    server.tables["WHERE 1 = 0"] =
        table({"XH:float", "DJHM", "HH", "DH", "JYLX", "FKFS", "SPCODE", "SPNAME", "SL", "BZ", "JSR", "DJLX",
               "SHFS", "SPCODEH", "JYDATA:date", "DHHM"},
              {});
    struct Case {
        QString fkfs, khlx, pp1, djlx, djlxsm, wuSp, jylx, fkfsOut, spcode;
    };
    // Ticket payment gives 收票 with tickets in use and 送货 without. The 经销商 customer has no PP1, so
    // the product falls back to 1001. 预收 is stored as 已收, and 费用 overrides the customer's 月结 with
    // 现金.
    const Case cases[] = {
        {"水票", "家庭客户", "1002", "X", "", "有", "收票", "水票", "1002"},
        {"水票", "家庭客户", "1002", "X", "", "无", "送货", "水票", "1002"},
        {"现金", "经销商", "", "X", "", "无", "分销", "现金", "1001"},
        {"预收", "家庭客户", "1002", "X", "", "无", "送货", "已收", "1002"},
        {"月结", "家庭客户", "1002", "B", "仓库进货", "无", "进仓", "月结", "1002"},
        {"月结", "家庭客户", "1002", "Q", "调度", "无", "调度", "月结", "1002"},
        {"月结", "家庭客户", "1002", "X", "费用", "无", "费用", "现金", "1002"},
    };
    for (const auto& c : cases) {
        setSetting("有无水票", c.wuSp);
        server.tables["FROM QRNYHZL"] =
            table({"DH", "HH", "FKFS", "KHLX", "PP1", "LX:integer", "HTBH", "DHHM", "SHFS", "BZ"},
                  {{"01", "5", c.fkfs, c.khlx, c.pp1, 0, "123", "88776655", "", "备注"}});
        dm.CdsQrnldzl.close();
        ASSERT_TRUE(newldzl("5", "01", c.djlx, c.djlxsm, "new")) << c.jylx.toStdString();
        const ClientDataSet& l = dm.CdsQrnldzl;
        EXPECT_EQ(l.text("JYLX"), c.jylx);
        EXPECT_EQ(l.text("FKFS"), c.fkfsOut);
        EXPECT_EQ(l.text("SPCODE"), c.spcode);
        EXPECT_EQ(l.text("DHHM"), "88776655");  // the contract number is too short
        EXPECT_EQ(l.text("SHFS"), "送货");
        EXPECT_EQ(l.text("BZ"), " ");
        EXPECT_EQ(l.text("JSR"), "张三");
        EXPECT_EQ(l.text("SL"), c.jylx == "调度" || c.jylx == "费用" ? "0" : "1");
    }
}

TEST_F(Numbering, CopyReportsAFailedSave) {
    server.tables["WHERE 1 = 0"] = table({"XH:float", "DJHM", "HH", "SPCODE", "BZ", "JYDATA:date"}, {});
    server.tables["DJHM = :djhm"] = table({"XH:float", "DJHM", "HH", "SPCODE", "BZ", "JYDATA:date"},
                                          {{1.0, "77", "5", "1001", "x"}, {2.0, "77", "5", "1002", "y"}});
    EXPECT_EQ(copydj("5", "77", "78", "手工自动下单"), "Y");
    ASSERT_EQ(server.applies.size(), 1);
    EXPECT_EQ(server.applies.last().changes.size(), 2);
    // The apply as a whole fails here, and copydj must pass that on as an answer other than Y.
    server.onApply = [&](const qrn::wire::ApplyRequest&, qrn::wire::ApplyResult*) {
        return server.fail(RemoteFailure::Refused, "disk full");
    };
    EXPECT_NE(copydj("5", "77", "79", "手工自动下单"), "Y");
}
