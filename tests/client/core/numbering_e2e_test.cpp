// Numbering and new rows against a running system: the statements meet the real tables.
#include <gtest/gtest.h>

#include <QDate>

#include "clientsession.h"
#include "dataaccess.h"
#include "definevar.h"
#include "fakes.h"
#include "login.h"
#include "numbering.h"
#include "qrndm.h"
#include "serverfixture.h"
#include "settings.h"

using namespace qrn::client;
using namespace qrn::client::test;
using qrn::test::ServerFixture;

namespace {
class NumberingE2E : public ::testing::TestWithParam<qrn::db::Engine> {};
}  // namespace

TEST_P(NumberingE2E, CardsLinesCopiesAndDateNumbers) {
    QRN_START_SERVER(sys);
    ClientSession s(sys);
    ASSERT_TRUE(s.login("ADMIN", ServerFixture::kAdminPassword));
    Tfrmqrndm& dm = *s.dm;
    auto& ui = s.ui;
    pstr_xtcs.JYDATA = QDate(2026, 3, 5);
    ASSERT_EQ(callexesql("UPDATE QRNXTCS SET NEXTVALGLHH = 500 WHERE DH = '01'"), "Y");

    // Counter card numbers, drawn one after the other.
    setSetting("卡号编号", "1");
    curdjlx = "X";
    EXPECT_EQ(genglhh(), "01500");
    EXPECT_EQ(genglhh(), "01501");
    // The guarded set moves the counter only from the value it names.
    const auto counter = [&] {
        EXPECT_TRUE(Openwithsql(dm.CdsQrntemp1, "SELECT NEXTVALGLHH FROM QRNXTCS WHERE DH = '01'"));
        return dm.CdsQrntemp1.value("NEXTVALGLHH").toLongLong();
    };
    EXPECT_TRUE(setUnitCounter("01", 900, 501));
    EXPECT_EQ(counter(), 502);
    EXPECT_TRUE(setUnitCounter("01", 501, 502));
    EXPECT_EQ(counter(), 501);
    EXPECT_TRUE(setUnitCounter("01", 502));
    // A unit code holding a quote names no unit and changes nothing.
    EXPECT_TRUE(setUnitCounter("0'1", 7));
    EXPECT_EQ(counter(), 502);

    // A new customer saved, then the first line of a new order and a further line.
    setSetting("单据编号", "1");
    ASSERT_TRUE(Openwithsql(dm.CdsQrnyhzl, "SELECT * FROM QRNYHZL WHERE 1 = 0"));
    newyhzl("88776655");
    const QString hh = dm.CdsQrnyhzl.text("HH");
    dm.CdsQrnyhzl.setValue("MC", "李四");
    dm.CdsQrnyhzl.setValue("FKFS", "现金");
    EXPECT_EQ(dm.CdsQrnyhzl.text("GLHH"), "01502");
    ASSERT_TRUE(savecds(dm.CdsQrnyhzl)) << ui.m.texts().join("|").toStdString();
    dm.CdsQrnldzl.close();
    ASSERT_TRUE(newldzl(hh, "01", "X", "", "new")) << ui.m.texts().join("|").toStdString();
    EXPECT_EQ(dm.CdsQrnldzl.text("DJHM"), "20260305001");
    EXPECT_EQ(dm.CdsQrnldzl.text("JYLX"), "销售");
    ASSERT_TRUE(newldzl(hh, "01", "X", "", ""));
    EXPECT_EQ(dm.CdsQrnldzl.text("DJHM"), "20260305001");
    EXPECT_EQ(nextdjhm("20260305"), "20260305002");

    // The copy under a new number.
    EXPECT_EQ(copydj(hh, "20260305001", "20260305002", "手工自动下单"), "Y");
    ClientDataSet& t = dm.CdsQrntemp1;
    ASSERT_TRUE(Openwithsql(t, "SELECT COUNT(*) AS N FROM QRNLDZL WHERE DJHM = :d", {{"d", "20260305002"}}));
    EXPECT_EQ(t.value("N").toInt(), 2);
    EXPECT_EQ(nextdjhm("20260305"), "20260305003");
}

INSTANTIATE_TEST_SUITE_P(Engines, NumberingE2E, ::testing::ValuesIn(qrn::test::engines()),
                         qrn::test::engineParamName);
