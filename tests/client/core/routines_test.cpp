// The data routines, settings and session lists over a fake server, and the small helpers.
#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>

#include "clientformats.h"
#include "dataaccess.h"
#include "definevar.h"
#include "errorlog.h"
#include "fakes.h"
#include "helpers.h"
#include "inifile.h"
#include "qrndm.h"
#include "sessionlists.h"
#include "settings.h"
#include "testdb.h"

using namespace qrn::client;
using namespace qrn::client::test;

namespace {

// Each test gets its own temporary program folder, so the INI files, the error log and the
// templates it writes do not reach another test. The folder is declared first and so is destroyed
// last, after the data module and the server.
class Routines : public ::testing::Test {
  protected:
    void SetUp() override {
        resetSession();
        clearSettings();
        appdir = dir.path();
        frmqrndm = &dm;
    }
    void TearDown() override {
        frmqrndm = nullptr;
        appdir.clear();
    }
    QStringList logValues() { return errorLogValues(appdir); }
    qrn::test::TempDir dir;
    MessengerScope ui;
    FakeServer server;
    Tfrmqrndm dm{nullptr, &server};
};

}  // namespace

// The same call fails in two ways. A refused statement returns false and leaves three log entries;
// a lost connection also logs 网络错误, shows a message and asks for the program to end.
TEST_F(Routines, OpenwithsqlLogsFailuresAndEndsOnlyOnALostConnection) {
    // An SQL error whose text names SPCODE and PCDATA: logged, the client goes on.
    server.failNext(RemoteFailure::Refused, "no such column: SPCODEX (PCDATA)");
    EXPECT_FALSE(Openwithsql(dm.CdsQrntemp1, "SELECT SPCODEX FROM QRNLDZL"));
    EXPECT_FALSE(dm.CdsQrntemp1.active());
    EXPECT_EQ(logValues(), QStringList({"Openwithsql-ls_sql:SELECT SPCODEX FROM QRNLDZL",
                                        "Openwithsql-E.ClassType.ClassName:EDatabaseError",
                                        "Openwithsql-E.Message:no such column: SPCODEX (PCDATA)"}));
    EXPECT_TRUE(ui.m.shown.isEmpty());
    EXPECT_FALSE(programEndRequested());

    // A lost connection: three entries, "网络错误", the message for 5 s, the end of the program.
    server.failNext(RemoteFailure::Connection, "the connection to the server was lost");
    EXPECT_FALSE(Openwithsql(dm.CdsQrntemp1, "SELECT * FROM QRNXTCS"));
    const QStringList log = logValues();
    // The log keeps the three entries of the first failure, so the second one starts at index 3: 3
    // + 4 = 7 entries, with its class name at 4 and the network line at 6.
    ASSERT_EQ(log.size(), 7);
    EXPECT_EQ(log[4], "Openwithsql-E.ClassType.ClassName:ESocketError");
    EXPECT_EQ(log[6], "网络错误");
    ASSERT_EQ(ui.m.shown.size(), 1);
    EXPECT_EQ(ui.m.shown[0].text, kNetworkLost);
    EXPECT_EQ(ui.m.shown[0].seconds, 5);
    EXPECT_EQ(ui.m.shown[0].kind, "no");
    EXPECT_TRUE(programEndRequested());
}

TEST_F(Routines, OpenwithsqlDropsTheFilterAndSendsTheParameters) {
    server.tables.insert("QRNBZDM", table({"bm", "sm"}, {{"DY", "东区"}, {"LD", "一路"}}));
    ClientDataSet& list = dm.cds_dy;  // design filter BM='DY'
    ASSERT_TRUE(list.filtered());
    ASSERT_TRUE(Openwithsql(list, "SELECT * FROM QRNBZDM WHERE BM <> :bm", {{"bm", "X"}}));
    // With the design filter still on, just the DY row of the two would be counted.
    EXPECT_EQ(list.recordCount(), 2) << "a list opened this way shows every row";
    EXPECT_FALSE(list.filtered());
    EXPECT_EQ(server.opens.last().params, (QVariantMap{{"bm", "X"}}));
    EXPECT_EQ(server.opens.last().provider, "PQrnbzdm");
}

TEST_F(Routines, SavecdsReportsRefusedRowsAndKeepsThem) {
    server.tables.insert("QRNYHZL", table({"xh:float", "mc"}, {{1.0, "甲"}}));
    ClientDataSet& c = dm.CdsQrnyhzl;
    ASSERT_TRUE(Openwithsql(c, "SELECT * FROM QRNYHZL"));
    EXPECT_TRUE(savecds(c));
    EXPECT_TRUE(server.applies.isEmpty()) << "nothing to save sends nothing";
    EXPECT_TRUE(ui.m.shown.isEmpty());

    c.setValue("MC", "乙");
    // The call itself succeeds and the refusal is in the error list, so savecds has to look at
    // both. The changed row stays pending, which allows another save.
    server.onApply = [](const qrn::wire::ApplyRequest&, qrn::wire::ApplyResult* out) {
        out->errors.append({0, "locked"});
        return true;
    };
    EXPECT_FALSE(savecds(c));
    EXPECT_EQ(ui.m.texts(), QStringList{kSaveError});
    EXPECT_EQ(logValues(), QStringList{"SELECT * FROM QRNYHZL"});
    EXPECT_EQ(c.changeCount(), 1);

    // A new row whose key came back 0 is refused before it is sent, with its reason.
    c.append();
    c.setValue("XH", double(getnextval("genxh")));
    // From here the counter yields 0, so the batch holds the pending MC change, one row with a
    // real key and one without. The size of 1 checked below is still the apply from the refused
    // save.
    server.onNextval = [](const QString&) { return 0; };
    c.append();
    c.setValue("XH", double(getnextval("genxh")));
    EXPECT_FALSE(savecds(c));
    EXPECT_EQ(ui.m.texts().last(), kSaveError + kNoKeyRefusal);
    EXPECT_EQ(server.applies.size(), 1) << "the batch with a keyless row is not sent";
}

TEST_F(Routines, GetnextvalDrawsFromTheCounterAndGivesUpOnZero) {
    EXPECT_EQ(getnextval("genxh"), 1001);
    EXPECT_EQ(getnextval("gendjhm"), 1002);
    EXPECT_EQ(server.nextvals, QStringList({"genxh", "gendjhm"}));
    int asked = 0;
    server.onNextval = [&](const QString&) {
        ++asked;
        return 0;
    };
    // A counter that keeps answering 0 is asked kNextvalAttempts times before the routine returns
    // 0. A lost connection gives 0 too, so callers must treat 0 as no key.
    EXPECT_EQ(getnextval("genxh"), 0);
    EXPECT_EQ(asked, kNextvalAttempts);
    server.failNext(RemoteFailure::Connection, "lost");
    EXPECT_EQ(getnextval("genxh"), 0);
    EXPECT_TRUE(ui.m.shown.isEmpty());
}

TEST_F(Routines, CallchangekcRollsTheDocumentsUnitForward) {
    pstr_user.DH = "01";
    // The dates follow the clock of the machine because callchangekc compares the document's day
    // with the current one.
    const QString today = QDate::currentDate().toString("yyyyMMdd");
    const QString earlier = QDate::currentDate().addDays(-3).toString("yyyyMMdd");
    // A document dated before today needs a second call, ifchange, for its unit and day. None is
    // made for a document of today, for a cancellation, or for a day that is empty or incomplete,
    // such as 202401. An empty unit reaches changekc as it is, while ifchange gets the operator's
    // 01.
    const struct {
        QString dh, qxrzbz, day;
        QStringList ifchange;  // the arguments of ifchange, empty when it must not be called
    } cases[] = {
        {"02", "", earlier, {"02", earlier}},  // another unit's document: its own day books
        {"", "", earlier, {"01", earlier}},    // a WHERE-selected set: the operator's unit
        {"02", "", today, {}},
        {"02", "cancel", earlier, {}},
        {"02", "", "202401", {}},
        {"02", "", "", {}},
    };
    for (const auto& c : cases) {
        server.calls.clear();
        EXPECT_EQ(callchangekc("K1", "D1", c.dh, c.qxrzbz, "", "", "", "", c.day), "Y");
        ASSERT_GE(server.calls.size(), 1);
        EXPECT_EQ(server.calls[0].first, "changekc");
        EXPECT_EQ(server.calls[0].second, QStringList({"K1", "D1", c.dh, c.qxrzbz, "", "", ""}));
        if (c.ifchange.isEmpty()) {
            EXPECT_EQ(server.calls.size(), 1) << c.day.toStdString();
        } else {
            ASSERT_EQ(server.calls.size(), 2);
            EXPECT_EQ(server.calls[1].first, "ifchange");
            EXPECT_EQ(server.calls[1].second, c.ifchange);
        }
    }
    EXPECT_TRUE(ui.m.shown.isEmpty());
    // Answers other than "Y" are shown for 5 s, the roll-forward's too.
    server.onCall = [](const QString& m, const QStringList&) {
        return m == "changekc" ? QString("已入帐") : QString("日期已锁定");
    };
    // The caller gets changekc's answer even though the roll-forward refused as well. Both texts
    // appear, so ifchange runs even after changekc has answered something other than Y.
    EXPECT_EQ(callchangekc("K1", "D1", "01", "", "", "", "", "", earlier), "已入帐");
    EXPECT_EQ(ui.m.texts(), QStringList({"已入帐", "日期已锁定"}));
    EXPECT_EQ(ui.m.shown[0].seconds, 5);
}

TEST_F(Routines, RemoteCallWrappersPassTheirArguments) {
    server.onCall = [](const QString& m, const QStringList& a) { return m + ":" + a.join(","); };
    EXPECT_EQ(callexesql("UPDATE X SET A = 1"), "exesql:UPDATE X SET A = 1");
    EXPECT_EQ(callgenreport("01", "20240101", "20240131", "2024", "01", "bb_skmx", "1"),
              "genreport:01,20240101,20240131,2024,01,bb_skmx,1");
    server.failNext(RemoteFailure::Connection, "lost");
    EXPECT_EQ(callexesql("X"), "lost") << "a failed call answers the transport's text";
    EXPECT_TRUE(ui.m.shown.isEmpty());
}

TEST_F(Routines, ChecktabcolAndZeroifempty) {
    // This lookup goes by provider name and parameter without SQL text, hence the key PTablecolumn
    // and the check on hasSql.
    server.tables.insert("PTablecolumn", table({"tname", "cname"}, {{"QRNYHZL", "MC"}}));
    EXPECT_EQ(checktabcol("QRNYHZL"), "Y");
    EXPECT_EQ(server.opens.last().params.value("p_tname").toString(), "QRNYHZL");
    EXPECT_FALSE(server.opens.last().hasSql);
    // An empty answer means the table has no columns to filter on; the operator is told and the
    // result is N.
    server.tables["PTablecolumn"] = table({"tname", "cname"}, {});
    EXPECT_EQ(checktabcol("QRNNONE"), "N");
    EXPECT_EQ(ui.m.questions, QStringList{"提示: 表QRNNONE无列属性,退出过滤器"});
    EXPECT_EQ(zeroifempty(""), "0");
    EXPECT_EQ(zeroifempty(" "), " ");
    EXPECT_EQ(zeroifempty("12"), "12");
}

TEST_F(Routines, ReadiniWritesMissingValuesWithTheirDefault) {
    // Reading a missing key stores the default in the file: 2 is returned and then found under the
    // section 来电选择, entry substr. A later read takes the stored value and ignores the default.
    EXPECT_EQ(readini("来电选择", "2"), "2");
    EXPECT_EQ(qrn::IniFile(appdir + "PC.INI").value("来电选择", "substr"), "2");
    writeini("来电选择", "0");
    EXPECT_EQ(readini("来电选择", "2"), "0");
    writeini("电话录音", "   ");
    EXPECT_EQ(readini("电话录音", "0"), "   ") << "blanks are a value";
    EXPECT_EQ(readini("hostip", "", "PCGRIDCOL.INI"), "");
    EXPECT_TRUE(qrn::IniFile(appdir + "PCGRIDCOL.INI").hasSection("hostip"));
}

TEST_F(Routines, ReadconfigInsertsMissingRowsAndReadsExistingOnes) {
    server.tables.insert("BM = 'PC.INI'", table({"xh:float", "bm", "sm", "dm", "bz"},
                                                {{1.0, "PC.INI", "统一送水员", "0 ", "desc"},
                                                 {2.0, "PC.INI", "关于第一行", "0", "第一行文字"}}));
    // A condition that is never true returns the column layout without rows, which is what the
    // insert of a missing row needs.
    server.tables.insert("1=2", table({"xh:float", "bm", "sm", "dm", "bz", "qybz", "bh:float"}, {}));
    // readconfig looks keys up in this loaded list. A row it inserts goes through another data
    // set, provider PQrntemp2, and does not appear here, which is why the repeated request at the
    // end inserts again.
    ASSERT_TRUE(Openwithsql(dm.cds_pc, "SELECT * FROM QRNBZDM WHERE BM = 'PC.INI'"));
    EXPECT_EQ(readconfig("统一送水员", "1", "PC.INI", "d"), "0 ") << "not trimmed";
    // The last argument picks the column to return; without it the value comes from dm.
    EXPECT_EQ(readconfig("关于第一行", "0", "PC.INI", "d", "bz"), "第一行文字");
    EXPECT_TRUE(server.applies.isEmpty());

    EXPECT_EQ(readconfig("卡号编号", "0", "PC.INI", "0表示从最大号加一编号"), "0");
    ASSERT_EQ(server.applies.size(), 1);
    const auto& a = server.applies[0];
    EXPECT_EQ(a.provider, "PQrntemp2");
    EXPECT_EQ(a.maxerrors, -1);
    ASSERT_EQ(a.changes.size(), 1);
    const QVariantMap v = a.changes[0].values;
    EXPECT_EQ(v.value("xh").toDouble(), 1001.0);
    EXPECT_EQ(v.value("bm").toString(), "PC.INI");
    EXPECT_EQ(v.value("sm").toString(), "卡号编号");
    EXPECT_EQ(v.value("dm").toString(), "0");
    EXPECT_EQ(v.value("bz").toString(), "0表示从最大号加一编号");
    EXPECT_EQ(v.value("qybz").toString(), "启用");
    EXPECT_EQ(v.value("bh").toInt(), 0);
    // Until the list is read again, a second request inserts a second row.
    readconfig("卡号编号", "0", "PC.INI", "x");
    EXPECT_EQ(server.applies.size(), 2);
}

TEST_F(Routines, ReadsettingsLoadsEveryKeyTrimmed) {
    server.tables.insert("BM = 'PC.INI'", table({"xh:float", "bm", "sm", "dm", "bz"},
                                                {{1.0, "PC.INI", "统一送水员", " 0 ", ""}}));
    server.tables.insert("1=2", table({"xh:float", "bm", "sm", "dm", "bz", "qybz", "bh:float"}, {}));
    server.tables.insert("FROM QRNBZDM ORDER BY XH",
                         table({"bh:float", "smsm", "bm", "sm", "dm", "qybz"}, {}));
    writeini("呼叫中心", "  ");
    readsettings();
    // readsettings trims what readconfig would return as it stands, so the stored 0 with blanks
    // around it compares equal to a bare 0.
    EXPECT_EQ(setting("统一送水员"), "0");
    EXPECT_EQ(setting("呼叫中心"), "") << "a value of blanks only becomes empty";
    EXPECT_EQ(setting("录音路径"), appdir + "wav");
    EXPECT_EQ(setting("打印预览"), "打印");
    EXPECT_EQ(settingDefs().size(), 74);
    // Adding the bool counts 1 per shared key. Of these just 统一送水员 has a row, hence shared - 1
    // inserts, plus one for each display text, since none of those is in the fake table.
    int shared = 0;
    for (const auto& d : settingDefs()) shared += d.shared;
    EXPECT_EQ(server.applies.size(), shared - 1 + displayTextDefs().size()) << "one insert per missing row";
}

TEST_F(Routines, SessionListsAreCopiesWithTheirOwnFilters) {
    server.tables.insert("FROM QRNBZDM ORDER BY XH", table({"bh:float", "smsm", "bm", "sm", "dm", "qybz"},
                                                           {{1.0, "1 : 销售", "JYLX", "销售", "1", "启用"},
                                                            {2.0, "2 : 回桶", "JYLX", "回桶", "2", "启用"},
                                                            {3.0, "3 : 停用", "JYLX", "旧", "3", "停用"},
                                                            {4.0, "1 : 押桶", "JYLXQT", "押桶", "1", "启用"},
                                                            {5.0, "1 : 东", "DY", "东区", "1", "启用"}}));
    server.tables.insert("BM = 'PC.INI'", table({"xh:float", "bm", "sm", "dm", "bz"}, {}));
    loadbzdm();
    // The third JYLX row is marked 停用 and left out, so two of three remain; the full list
    // CdsQrnbzdm still holds all five rows.
    EXPECT_EQ(dm.cds_jylx.recordCount(), 2);
    EXPECT_EQ(dm.cds_jylxqt.recordCount(), 2) << "its JYLXQT kinds and the return kind 回桶 of JYLX";
    EXPECT_EQ(dm.cds_dy.recordCount(), 1);
    EXPECT_EQ(dm.cdsdy.recordCount(), 1);
    EXPECT_EQ(dm.CdsQrnbzdm.recordCount(), 5);
    EXPECT_TRUE(server.opens[0].sql.contains("DM || ' : ' || SM || ' : ' || BZ"));
    EXPECT_EQ(server.opens.size(), 2) << "two queries fill every code list";

    // Staff: with 统一送水员 "1" the delivery lists keep the operator's unit without 送货员.
    server.tables.insert("FROM YGZL", table({"smsm", "dm", "sm", "lx", "zw", "dh"},
                                            {{"A : 甲", "A", "甲", "送水员", "", "01"},
                                             {"B : 乙", "B", "乙", "送货员", "", "01"},
                                             {"C : 丙", "C", "丙", "送水员", "", "02"},
                                             {"D : 丁", "D", "丁", "文员", "", "01"}}));
    pstr_user.DH = "01";
    setSetting("统一送水员", "1");
    EXPECT_EQ(loadygzl(), "");
    // A is the one row that passes: B is a 送货员, C belongs to unit 02 and D is a 文员. cds_ywy takes
    // all four rows without these conditions.
    EXPECT_EQ(dm.cds_ssy.recordCount(), 1);
    EXPECT_EQ(dm.cdsssy.value(0, "DM").toString(), "A");
    EXPECT_EQ(dm.cds_jsr.recordCount(), 1);
    EXPECT_EQ(dm.cds_ywy.recordCount(), 4);
    EXPECT_FALSE(dm.CdsQrntemp1.active());
    EXPECT_EQ(dm.CdsQrntemp1.packetRecords(), 20);
    server.failNext(RemoteFailure::Refused, "no table");
    EXPECT_FALSE(loadygzl().isEmpty()) << "a failed staff query reaches the caller";
}

TEST_F(Routines, UnitListFollowsTheOperatorsRange) {
    server.tables.insert("FROM QRNXTCS",
                         table({"dh", "mcmc", "mc"}, {{"01", "01:本店", "本店"}, {"02", "02:二店", "二店"}}));
    // glfw holds the units as quoted, comma-separated text. An unquoted 01 is too short to count
    // as a range, so no condition is added, while '01' binds one value. For ADMIN and XEDITOR the
    // range is ignored.
    const struct {
        QString dm, glfw;
        QStringList params;  // the units bound to the IN list
    } cases[] = {
        {"0101", "", {}},         {"0101", "01", {}},  // 2 bytes or less: every unit
        {"0101", "'01'", {"01"}}, {"0101", "'01','02'", {"01", "02"}},
        {"ADMIN", "'01'", {}},  // an administrator sees every unit
        {"XEDITOR", "'02'", {}},
    };
    for (const auto& c : cases) {
        server.opens.clear();
        pstr_user.DM = c.dm;
        pstr_user.GLFW = c.glfw;
        // Unit 02 is the second row, so finding it current shows that the list was positioned and
        // not just left on its first row.
        pstr_user.DH = "02";
        loadxtcs();
        ASSERT_EQ(server.opens.size(), 2);
        QStringList bound;
        // Iterating a QVariantMap runs in key order, so the parameter names have to sort in the
        // order of the units.
        for (const auto& v : server.opens[0].params) bound << v.toString();
        EXPECT_EQ(bound, c.params) << c.glfw.toStdString();
        EXPECT_EQ(server.opens[0].params, server.opens[1].params);
        EXPECT_EQ(server.opens[0].sql.contains(" WHERE DH IN ("), !c.params.isEmpty());
        EXPECT_EQ(dm.cds_xtcs.text("DH"), "02") << "positioned on the operator's unit";
        EXPECT_EQ(dm.CdsQrnxtcs.text("DH"), "02");
    }
    // Quotes and blanks around each unit are removed, and the empty parts after the trailing
    // commas are dropped.
    EXPECT_EQ(glfwUnits(" '01', '02' ,,"), QStringList({"01", "02"}));
}

TEST_F(Routines, UsermenuIsReadWithBoundCodeAndUnit) {
    server.tables.insert("FROM USERMENU",
                         table({"xh:float", "code", "dh", "menuid"}, {{1.0, "O'B", "01", "btnxdsave"}}));
    // The apostrophe would end a quoted SQL literal, so the code has to travel as a bound value
    // and must not appear in the statement text.
    pstr_user.DM = "O'B";
    pstr_user.DH = "01";
    EXPECT_EQ(loadusermenu(), "");
    EXPECT_EQ(server.opens.last().params, (QVariantMap{{"code", "O'B"}, {"dh", "01"}}));
    EXPECT_FALSE(server.opens.last().sql.contains("O'B"));
    EXPECT_EQ(dm.CdsUsermenu.packetRecords(), 1);
}

TEST_F(Routines, ShowbzdmOpensTheFormAndReloadsTheCodes) {
    QString caption;
    // The opener stands in for the real form and records the caption. It captures a local by
    // reference, so it is taken out again before the test ends.
    setCodeTableFormOpener([&](const QString& c) { caption = c; });
    server.tables.insert("FROM QRNBZDM", table({"bh:float", "smsm", "bm", "sm", "dm", "qybz"}, {}));
    showbzdm("JYLX", "销售方式");
    setCodeTableFormOpener(nullptr);
    EXPECT_EQ(caption, "销售方式");
    EXPECT_EQ(pstr_bbdm.BBDM, "JYLX");
    EXPECT_TRUE(dm.CdsQrnbzdm.active());
}

TEST_F(Routines, Helpers) {
    QDir().mkpath(appdir + "fr3");
    const auto touch = [&](const QString& p) {
        QFile f(appdir + p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    touch("fr3/a.fr3");
    touch("fr3/fallback.fr3");
    // The search order is the wanted name in the program folder, then in fr3/, then the fallback
    // in fr3/, and an empty string if none exists. The files are created step by step so that each
    // place in turn is the first hit.
    EXPECT_EQ(findfr3("a.fr3", "fallback.fr3"), appdir + "fr3/a.fr3")
        << "the wanted name in fr3/ before the fallback";
    touch("a.fr3");
    EXPECT_EQ(findfr3("a.fr3", "fallback.fr3"), appdir + "a.fr3") << "the program folder first";
    EXPECT_EQ(findfr3("none.fr3", "fallback.fr3"), appdir + "fr3/fallback.fr3");
    EXPECT_EQ(findfr3("none.fr3", "none2.fr3"), "");
    EXPECT_EQ(findmsg("ring.wav"), appdir + "msg/ring.wav") << "msg/ whether it exists or not";
    touch("ring.wav");
    EXPECT_EQ(findmsg("ring.wav"), appdir + "ring.wav");

    // Digits, dots and Chinese characters do not count as letters; one Latin letter is enough, and
    // blanks around the name do not matter.
    for (const auto& [text, letter] :
         std::initializer_list<std::pair<const char*, bool>>{{"127.0.0.1", false},
                                                             {"host-1", true},
                                                             {"192.168.1.10", false},
                                                             {" server ", true},
                                                             {"本机", false},
                                                             {"", false}})
        EXPECT_EQ(hasletter(QString::fromUtf8(text)), letter) << text;

    // A null end marks input that has to be refused with out left unchanged: month 0, month 13, a
    // year that is no number, an empty month. 2024 is a leap year and gives 29 February, 2023
    // gives 28; the month may have one digit or two.
    const struct {
        const char *year, *month, *end;
    } months[] = {{"2024", "2", "02/29/2024"}, {"2026", "12", "12/31/2026"}, {"2023", "02", "02/28/2023"},
                  {"2024", "4", "04/30/2024"}, {"2024", "0", nullptr},       {"2024", "13", nullptr},
                  {"x", "1", nullptr},         {"2024", "", nullptr}};
    for (const auto& m : months) {
        QString out = "unchanged";
        EXPECT_EQ(monthend(m.year, m.month, &out), m.end != nullptr) << m.year << "/" << m.month;
        EXPECT_EQ(out, m.end ? QString(m.end) : QString("unchanged"));
    }
    EXPECT_EQ(strtodate("02/29/2024"), QDate(2024, 2, 29));
    EXPECT_EQ(strtodate("2/3/24"), QDate(2024, 2, 3));
    // In 2026, for example, 71 years back is 1955, written as 55. That lies just outside the
    // window, so the expected year is 1955 + 100 = 2055.
    EXPECT_EQ(strtodate("1/1/" + QString::number((QDate::currentDate().year() - 71) % 100)).year(),
              QDate::currentDate().year() - 71 + 100)
        << "two-digit years in the window of 70 years back";
    EXPECT_FALSE(strtodate("2024-02-29").isValid());
    EXPECT_EQ(datetostr(QDate(2024, 3, 5)), "03/05/2024");
}

TEST(LdzlRowColors, LaterRulesWin) {
    const QColor olive(0x80, 0x80, 0x00), green(0x00, 0x80, 0x00);
    // The rules run in the order 欠款, printed, posted, locked, and each one that applies replaces
    // the colours before it. The fifth row meets all four and ends white on green; from the second
    // to the fourth row the background goes yellow, olive, blue. Null fields meet no rule and
    // leave both colours invalid.
    const struct {
        QVariant locked, rzbz, printbz, fkfs;
        QColor font, background;
    } cases[] = {
        {0, 0, 0, "现金", QColor(), QColor()},
        {0, 0, 0, "欠款", Qt::black, Qt::yellow},
        {0, 0, 1, "欠款", Qt::white, olive},
        {0, 3, 1, "欠款", Qt::white, Qt::blue},
        {1, 3, 1, "欠款", Qt::white, green},
        {1, 0, 0, "现金", Qt::white, green},
        {QVariant(), QVariant(), QVariant(), QVariant(), QColor(), QColor()},
    };
    for (const auto& c : cases) {
        const RowColors r = ldzlRowColors(c.locked, c.rzbz, c.printbz, c.fkfs);
        EXPECT_EQ(r.font, c.font) << c.locked.toString().toStdString() << c.rzbz.toString().toStdString();
        EXPECT_EQ(r.background, c.background);
    }
}
