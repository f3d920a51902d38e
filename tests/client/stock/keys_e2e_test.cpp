// The master-data forms driven by the keyboard and the mouse on a running system: Enter in the
// goods search boxes searches, Ctrl+Enter in a staff box searches by it, Enter in 备注资料 saves,
// Enter elsewhere moves on; a title click in the code tables sorts, with Shift it does nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "bzdmwh.h"
#include "customerrun.h"
#include "definevar.h"
#include "qrngrid.h"
#include "wzzdmodel.h"

using namespace qrn::client;
using namespace qrn::client::test;
using qrn::db::Engine;

namespace {

// Sends key and mouse events through QTest to windows that are really shown, so focus and
// activation decide what happens. showActive gives a form the keyboard, type focuses a box and
// fills it, and values reads a column afterwards, which tells whether a search or sort has run.
// The form to open is chosen through the global pstr_bbdm, and the same Tfrmwzzdmodel class serves
// goods or staff depending on it.
class KeysE2e : public ::testing::TestWithParam<Engine> {};

// Trims the values, so blanks around a stored code do not affect the comparison.
QStringList values(ClientDataSet& ds, const char* field) {
    QStringList out;
    for (int r = 0; r < ds.recordCount(); ++r) out << ds.value(r, field).toString().trimmed();
    return out;
}

// ASSERT_EQ returns from this helper alone: a failing statement marks the test as failed, but the
// caller carries on.
void exec(CustomerRun& run, const QString& sql, const QVariantList& v = {}) {
    const QString e = run.db->exec(sql, v);
    ASSERT_EQ(e, "") << e.toStdString();
}

// Shows form and gives it the keyboard.
void showActive(QWidget& form) {
    form.show();
    form.activateWindow();
    // activateWindow is just a request, so the wait is needed before focus can be relied on.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
}

void type(QWidget* box, const QString& text) {
    // qobject_cast gives null for a null pointer or another widget type, and the assertion stops
    // before it is used.
    auto* e = qobject_cast<QLineEdit*>(box);
    ASSERT_TRUE(e);
    e->setFocus();
    e->setText(text);
}

}  // namespace

TEST_P(KeysE2e, EnterSearchesTheGoodsAndServesTheStaffBoxes) {
    QRN_START_CLIENT(sys, run);
    for (const auto& [xh, code, name] :
         {std::tuple{1, "1001", "桶装甲"}, {2, "1002", "桶装乙"}, {3, "2001", "支装"}})
        exec(run, "INSERT INTO QRNWZZDMODEL (XH, SPCODE, SPNAME, LB) VALUES (?, ?, ?, '产成品')",
             {xh, code, name});
    {
        // The enclosing braces destroy the goods form before the same class is opened for staff.
        pstr_bbdm.BBDM = "wzzdmodel";
        Tfrmwzzdmodel goods;
        showActive(goods);
        ClientDataSet& g = frmqrndm->CdsQrnwzzdmodel;
        ASSERT_EQ(values(g, "SPCODE"), (QStringList{"1001", "1002", "2001"}));
        type(goods.edit_spcode, "2");
        QTest::keyClick(goods.edit_spcode, Qt::Key_Return);
        EXPECT_EQ(values(g, "SPCODE"), QStringList{"2001"}) << "Enter in the code box searches";
        type(goods.edit_spname, "桶装");
        // The keypad's Enter is a different key code from Return and must search too. The code box
        // was last given 2, yet 1001 and 1002 come back, so the name search does not combine with
        // it.
        QTest::keyClick(goods.edit_spname, Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_EQ(values(g, "SPCODE"), (QStringList{"1001", "1002"})) << "Enter in the name box searches";
        goods.close();
    }

    exec(run, "INSERT INTO YGZL (XH, DM, SM, DH, LB) VALUES (101, '0101', '王一', '01', 0)");
    exec(run, "INSERT INTO YGZL (XH, DM, SM, DH, LB) VALUES (102, '0201', '王二', '02', 0)");
    pstr_bbdm.BBDM = "ygzl";
    Tfrmwzzdmodel staff;
    showActive(staff);
    ClientDataSet& s = frmqrndm->CdsQrnygzl;
    ASSERT_EQ(values(s, "DM"), QStringList{"0101"}) << "the unit's staff at opening";
    QWidget* name = staff.editor("SM");
    // Plain Enter in a box moves on and searches nothing.
    name->setFocus();
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), name);
    EXPECT_EQ(values(s, "DM"), QStringList{"0101"});
    // Ctrl+Enter searches by the box over every unit.
    type(name, "王");
    QTest::keyClick(name, Qt::Key_Return, Qt::ControlModifier);
    // 0201 belongs to unit 02 and was not listed at opening; 王 matches both names.
    EXPECT_EQ(values(s, "DM"), (QStringList{"0101", "0201"}));
    // Enter in 备注资料 saves the row.
    ASSERT_TRUE(s.locate("DM", {"0101"}));
    type(staff.editor("BZ"), "夜班");
    QTest::keyClick(staff.editor("BZ"), Qt::Key_Return);
    EXPECT_EQ(run.one("SELECT BZ FROM YGZL WHERE DM = '0101'").toString(), "夜班");
    EXPECT_TRUE(run.ui.m.shown.isEmpty()) << run.ui.m.texts().join("|").toStdString();
}

TEST_P(KeysE2e, CodeTableTitleClickSortsAndShiftClickDoesNothing) {
    QRN_START_CLIENT(sys, run);
    exec(run, "DELETE FROM QRNBZDM WHERE BM = 'DY'");
    // DM runs against BH: xh 1, 2, 3 get DM 3, 2, 1. The opening order therefore differs from the
    // sorted one, and a sort is visible.
    for (const auto& [xh, sm] : {std::pair{1, "西区"}, {2, "东区"}, {3, "北区"}})
        exec(run, "INSERT INTO QRNBZDM (XH, BH, DM, BM, SM) VALUES (?, ?, ?, 'DY', ?)",
             {9000 + xh, xh, QString::number(4 - xh), sm});
    pstr_bbdm.BBDM = "DY";
    Tfrmbzdmwh form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ClientDataSet& c = frmqrndm->CdsQrnbzdm;
    ASSERT_EQ(values(c, "DM"), (QStringList{"3", "2", "1"}));
    // The Shift click comes first, while the rows still stand in their unsorted order.
    clickTitle(*form.DBG_other, "DM", Qt::ShiftModifier);
    EXPECT_EQ(values(c, "DM"), (QStringList{"3", "2", "1"})) << "Shift: no sort";
    EXPECT_TRUE(form.DBG_other->hasFixedTitleColor("DM"));
    clickTitle(*form.DBG_other, "DM");
    EXPECT_EQ(values(c, "DM"), (QStringList{"1", "2", "3"}));
    // The sort marks its column with a red title.
    EXPECT_EQ(form.DBG_other->titleColor("DM"), QColor(Qt::red));
}

INSTANTIATE_TEST_SUITE_P(Engines, KeysE2e, ::testing::ValuesIn(qrn::test::engines()),
                         qrn::test::engineParamName);
