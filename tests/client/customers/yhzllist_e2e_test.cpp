// The customer list and the call log against a running system on both engines: the query's
// criteria, days, unit and party reach the right rows, grid edits and the phone clean-up are
// stored, and deleting every call of a result leaves the other units' calls.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "customerrun.h"
#include "definevar.h"
#include "yhzllist.h"

using namespace qrn::client;
using namespace qrn::client::test;
using qrn::db::Engine;

namespace {

// Both list views are run against a real database here, so a condition counts as right when the
// expected rows come back, not when its text looks right. Rows are inserted first, the mode is put
// in pstr_bbdm before the form is built, and the form's handlers then fill the sets of the global
// data module. Edits and deletions are checked by reading the tables again. Filter settings stay
// in force between the steps of a test, so the order of the steps matters.
class CustomerListE2e : public ::testing::TestWithParam<Engine> {};

// Row order is kept, so a comparison checks the sorting by card as well as the selection.
QStringList cards(const ClientDataSet& c) {
    QStringList out;
    for (int r = 0; r < c.recordCount(); ++r) out << c.value(r, "GLHH").toString();
    return out;
}

}  // namespace

TEST_P(CustomerListE2e, CustomerQueryEditsAndCleanUp) {
    QRN_START_CLIENT(sys, run);
    const QString ins =
        "INSERT INTO QRNYHZL (XH, HH, GLHH, MC, DH, LX, KHDATE, XHBZ, XHDATA, YD1, DJ1, DHHM) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    // A null that still has the date type, so that a missing retirement day is bound as a date and
    // not as an untyped value.
    const QVariant none{QMetaType(QMetaType::QDate)};
    struct Row {
        int xh;
        const char *glhh, *mc, *dh;
        int lx;
        QDate khdate;
        const char* xhbz;
        QDate xhdata;
    };
    // The rows differ in what the filters look at: A2 has LX 1, A3 has LX 2 and is retired, A4
    // belongs to unit 02, and A1 has a quote in its name.
    for (const Row& r : {Row{1, "A1", "王's 水店", "01", 0, {2026, 3, 1}, "标准", {}},
                         Row{2, "A2", "李", "01", 1, {2026, 3, 1}, "标准", {}},
                         Row{3, "A3", "张", "01", 2, {2026, 3, 5}, "退户", {2026, 2, 1}},
                         Row{4, "A4", "赵", "02", 0, {2026, 3, 1}, "标准", {}}}) {
        const QString e =
            run.db->exec(ins, {r.xh, r.xh, r.glhh, QString::fromUtf8(r.mc), r.dh, r.lx, r.khdate,
                               QString::fromUtf8(r.xhbz), r.xhdata.isValid() ? QVariant(r.xhdata) : none, 3,
                               2.5, "2345678"});
        ASSERT_EQ(e, "") << e.toStdString();
    }
    pstr_bbdm.BBDM = "yhzlcx";
    Tfrmqrnyhzllist f;
    f.show();
    ClientDataSet& c = frmqrndm->CdsQrnyhzlcx;
    // The first 查询 as the form opens: every customer of the unit, whatever his opening day.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    QTest::mouseClick(f.btnyhzlcx, Qt::LeftButton);
    // A2 drops out through its LX and A4 through its unit.
    EXPECT_EQ(cards(c), QStringList({"A1", "A3"}));
    f.cb_date->setChecked(true);
    f.DTP_yhzlcx_from->setDate({2026, 3, 1});
    f.DTP_yhzlcx_to->setDate({2026, 3, 5});
    f.btnyhzlcxClick();
    ASSERT_TRUE(c.active());
    EXPECT_EQ(cards(c), QStringList({"A1", "A3"})) << "the to-day included, the unit's customers and works";
    // JE1 is no stored column but is computed by the query: YD1 3 times DJ1 2.5 gives 7.5.
    EXPECT_DOUBLE_EQ(c.value(0, "JE1").toDouble(), 7.5);

    f.cb_lx->setChecked(false);
    f.btnyhzlcxClick();
    EXPECT_EQ(cards(c), QStringList{"A2"}) << "suppliers only";
    // Ticked again because the following steps expect customers, not suppliers.
    f.cb_lx->setChecked(true);

    f.rb_mc->setChecked(true);
    f.edit_mc->setText("王's");
    f.btnyhzlcxClick();
    EXPECT_EQ(cards(c), QStringList{"A1"});

    f.rb_mc->setChecked(false);
    f.rb_xhbz->setChecked(true);
    f.edit_xhbz->setCurrentText("退户");
    // With 退户 chosen the day range applies even though its box is off, and it tests XHDATA: A3 was
    // opened on 5 March but retired on 1 February.
    f.cb_date->setChecked(false);
    f.DTP_yhzlcx_from->setDate({2026, 2, 1});
    f.DTP_yhzlcx_to->setDate({2026, 2, 1});
    f.btnyhzlcxClick();
    EXPECT_EQ(cards(c), QStringList{"A3"}) << "retired customers by their retirement day";

    f.rb_all->setChecked(true);
    f.rb_xhbz->setChecked(false);
    f.cb_date->setChecked(true);
    // The from-day is still 1 February, so the range now covers the opening days of both A1 and
    // A3.
    f.DTP_yhzlcx_to->setDate({2026, 3, 5});
    f.btnyhzlcxClick();
    ASSERT_EQ(cards(c), QStringList({"A1", "A3"}));
    // Record numbers count from zero. The new name exists only in the set until the Enter handler
    // stores it and steps to record 1.
    c.setRecNo(0);
    c.setValue("MC", "王家");
    f.DBG_YhzlEnter();
    EXPECT_EQ(c.recNo(), 1) << "Enter moves on";
    EXPECT_EQ(run.one("SELECT MC FROM QRNYHZL WHERE XH = 1").toString(), "王家");

    // The clean-up starts at the current row, here A3. Its seven digits get the prefix 0750, while
    // A1 above it keeps its number.
    c.setRecNo(1);
    f.Button1Click();
    EXPECT_EQ(run.one("SELECT DHHM FROM QRNYHZL WHERE XH = 3").toString(), "07502345678");
    EXPECT_EQ(run.one("SELECT DHHM FROM QRNYHZL WHERE XH = 1").toString(), "2345678");
    EXPECT_TRUE(run.ui.m.shown.isEmpty()) << run.ui.m.texts().join("|").toStdString();
}

TEST_P(CustomerListE2e, CallLogQueryAndDeleteAll) {
    QRN_START_CLIENT(sys, run);
    const QDate day(2026, 3, 2);
    // Call 2 has the name of a new caller, call 3 falls on the next day and call 4 belongs to unit
    // 02; call 1 is the ordinary one.
    for (int i = 1; i <= 4; ++i) {
        const QString e = run.db->exec(
            "INSERT INTO QRNLDLS (XH, LDDATA, TIM, DHHM, DH, GLHH, SM, DM) VALUES (?, ?, '10:00:00', ?, ?, "
            "?, ?, "
            "'ADMIN')",
            {i, i == 3 ? day.addDays(1) : day, "880" + QString::number(i), i == 4 ? "02" : "01",
             "K" + QString::number(i), i == 2 ? "新来电话" : "甲"});
        ASSERT_EQ(e, "") << e.toStdString();
    }
    pstr_bbdm.BBDM = "ldls";
    Tfrmqrnyhzllist f;
    f.FormShow();
    ClientDataSet& l = frmqrndm->CdsQrnldls;
    f.DTP_ldls_from->setDate(day);
    f.DTP_ldls_to->setDate(day.addDays(1));
    f.btnldlscxClick();
    // Call 3 is in because the to-day counts in full; call 4 is out because of its unit.
    ASSERT_EQ(l.recordCount(), 3);
    f.rb_ldls_new->setChecked(true);
    f.btnldlscxClick();
    ASSERT_EQ(l.recordCount(), 1);
    EXPECT_EQ(l.value(0, "XH").toInt(), 2);
    f.rb_ldls_dhhm->setChecked(true);
    f.edit_ldlsdhhm->setText("8803");
    f.btnldlscxClick();
    ASSERT_EQ(l.recordCount(), 1);
    // The deletion takes the listed calls, so the list is first widened from the single call 3
    // back to all calls of the unit.
    f.rb_ldls_all->setChecked(true);
    f.btnldlscxClick();
    f.btnldlsdelallClick();
    // Four calls were stored and three were listed, so the one of unit 02 must survive.
    EXPECT_EQ(run.one("SELECT COUNT(*) FROM QRNLDLS").toInt(), 1);
    EXPECT_EQ(run.one("SELECT DH FROM QRNLDLS").toString(), "02");
    EXPECT_TRUE(run.ui.m.shown.isEmpty()) << run.ui.m.texts().join("|").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, CustomerListE2e, ::testing::ValuesIn(qrn::test::engines()),
                         qrn::test::engineParamName);
