// The staff, guarantor and unit modes of the master-data form and the default rights, offscreen
// against a running system on both engines.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "customerrun.h"
#include "dataaccess.h"
#include "definevar.h"
#include "login.h"
#include "masterdata.h"
#include "qrngrid.h"
#include "wzzdmodel.h"
#include "ygzldb.h"

using namespace qrn::client;
using namespace qrn::client::test;
using qrn::db::Engine;

namespace {

// The fixture holds no state. The parameter is the database engine, and each test starts its own
// system and client, so rows added by one test do not reach the next.
class StaffForms : public ::testing::TestWithParam<Engine> {};

// Sorted as text, so the expected lists do not depend on the order the rows were read in; digits
// come before letters, as in "0201", "ADMIN", "EDITOR1".
QStringList column(ClientDataSet& ds, const char* field) {
    QStringList out;
    for (int r = 0; r < ds.recordCount(); ++r) out << ds.value(r, field).toString();
    out.sort();
    return out;
}

// An empty string from exec means success. The ASSERT leaves only this helper, so a failed insert
// marks the test as failed but lets it run on. lb is 0 for staff and 1 for a guarantor.
void addStaff(CustomerRun& run, int xh, const char* dm, const char* sm, const char* dh, int lb = 0) {
    ASSERT_EQ(run.db->exec("INSERT INTO YGZL (XH, DM, SM, DH, LB) VALUES (?, ?, ?, ?, ?)", {xh, dm, sm, dh, lb}), "");
}

}  // namespace

TEST_P(StaffForms, StaffOfTheUnitSearchesOverAllUnitsAndGuarantors) {
    QRN_START_CLIENT(sys, run);
    addStaff(run, 101, "0101", "王一", "01");
    addStaff(run, 102, "0201", "王二", "02");
    addStaff(run, 103, "EDITOR1", "王编辑", "01");
    addStaff(run, 104, "0102", "李四", "01");
    // A guarantor row carries the DM of the member it stands for, here 0102 of row 104, and only
    // LB tells the two apart.
    addStaff(run, 105, "0102", "担保人", "01", 1);
    ClientDataSet& s = frmqrndm->CdsQrnygzl;
    pstr_bbdm.BBDM = "ygzl";
    Tfrmwzzdmodel form;
    form.FormShow();
    EXPECT_EQ(form.windowTitle(), "员工资料");
    // 0102 appears once, so the guarantor row is left out, and EDITOR1 is missing although it
    // belongs to unit 01.
    EXPECT_EQ(column(s, "DM"), QStringList({"0101", "0102"}));

    // Ctrl+Enter on the name: every unit, and an EDITOR-prefixed account too.
    static_cast<QLineEdit*>(form.editor("SM"))->setText(" 王 ");
    form.searchstaff("SM");
    EXPECT_EQ(column(s, "DM"), QStringList({"0101", "0201", "EDITOR1"}));

    // Staff without a guarantor: every unit and kind, administrators included.
    form.btnygzlnodbClick();
    // 0102 drops out because row 105 is its guarantor; 0201 stays although it belongs to another
    // unit.
    EXPECT_EQ(column(s, "DM"), QStringList({"0101", "0201", "ADMIN", "EDITOR1"}));

    // A new member takes the typed initial password only as its stored hash.
    run.ui.m.inputs << " 7 ";
    // The password must be queued before this click, which asks for it. The code and name are then
    // typed into the new row, and the save writes it.
    form.btnygzladdClick();
    s.setValue("DM", "0103");
    s.setValue("SM", "新人");
    form.btnygzlsaveClick();
    EXPECT_TRUE(run.ui.m.shown.isEmpty()) << run.ui.m.texts().join("|").toStdString();
    // Only the prefix can be compared: an Argon2 hash holds a random salt, so its full text
    // differs on each run.
    EXPECT_TRUE(run.one("SELECT MM FROM YGZL WHERE DM = '0103'").toString().startsWith("$argon2id$"));
    // The test never set DH or LB; the form fills in the unit and the staff kind for a new member.
    EXPECT_EQ(run.one("SELECT DH FROM YGZL WHERE DM = '0103'").toString(), "01");
    EXPECT_EQ(run.one("SELECT LB FROM YGZL WHERE DM = '0103'").toInt(), 0);

    // A guarantor row of the member: no password.
    ASSERT_TRUE(s.locate("DM", {"0103"}));
    {
        // The dialog takes the member's code from the current row, which is why the locate above
        // has to succeed first. The block ends the dialog's life before its data set is checked.
        Tfrmygzldb db(s.text("DM"));
        db.FormShow();
        db.btnygzldbaddClick();
        // Only the name is typed; the dialog itself supplies DM 0103 and LB 1, as the counts below
        // show.
        frmqrndm->CdsQrnygzldb.setValue("SM", "保人");
        db.btnygzldbsaveClick();
        db.close();
    }
    EXPECT_FALSE(frmqrndm->CdsQrnygzldb.active());
    EXPECT_EQ(run.one("SELECT COUNT(*) FROM YGZL WHERE DM = '0103' AND LB = 1").toInt(), 1);
    EXPECT_TRUE(run.one("SELECT MM FROM YGZL WHERE DM = '0103' AND LB = 1").isNull());
    form.close();

    // The guarantor row is no login, whatever is typed; the member logs in with its password.
    EXPECT_NE(loginuser("0103", ""), "Y");
    // Two rows now carry DM 0103, so the login has to settle on the member's. The password typed
    // as " 7 " is accepted as "7", so the blanks were dropped before hashing.
    EXPECT_EQ(loginuser("0103", "7"), "Y");
}

TEST_P(StaffForms, DefaultRightsAskBeforeReplacing) {
    QRN_START_CLIENT(sys, run);
    addStaff(run, 101, "0101", "O'Neil", "01");
    addStaff(run, 102, "9", "短码", "01");
    ClientDataSet& s = frmqrndm->CdsQrnygzl;
    ASSERT_TRUE(Openwithsql(s, "SELECT * FROM YGZL WHERE XH = 102"));
    EXPECT_EQ(defaultrights(s), 0) << "a code shorter than two characters gets nothing";
    ASSERT_TRUE(Openwithsql(s, "SELECT * FROM YGZL WHERE XH = 101"));
    const int n = defaultrights(s);
    // 273 is the whole default set, 202 menu grants and 71 grid columns, as counted in
    // MasterData.DefaultRightsSet.
    EXPECT_EQ(n, 273);
    // With no rights stored yet there is nothing to replace, so nothing is asked.
    EXPECT_TRUE(run.ui.m.questions.isEmpty());
    const QString count = "SELECT COUNT(*) FROM USERMENU WHERE CODE = '0101'";
    EXPECT_EQ(run.one(count).toInt(), n);
    // The doubled quote is SQL spelling for a single one: the stored name is O'Neil, in all 273
    // rows.
    EXPECT_EQ(run.one("SELECT COUNT(*) FROM USERMENU WHERE CODE = '0101' AND NAME = 'O''Neil' AND DH = '01'").toInt(),
              n);
    EXPECT_EQ(run.one("SELECT DBGCOLNAME FROM USERMENU WHERE MENUID = 'wzzdmodel' AND CODE = '0101'").toString(), "TM");

    // Answers are queued before the call that asks. Answering no leaves 273 old rows beside 273
    // new ones, 546 in all.
    run.ui.m.answers << false;  // keep them: the defaults come again on top
    defaultrights(s);
    EXPECT_EQ(run.ui.m.questions, QStringList{"删除提示: 已有权限,是否删除"});
    EXPECT_EQ(run.one(count).toInt(), 2 * n);
    run.ui.m.answers << true;
    defaultrights(s);
    // Answering yes removes all 546 rows before the set is written, which brings the count back to
    // 273.
    EXPECT_EQ(run.one(count).toInt(), n);
}

TEST_P(StaffForms, UnitsAndTheUnitChoice) {
    QRN_START_CLIENT(sys, run);
    // Unit 01 is already there from the started system, so this makes the second unit.
    ASSERT_EQ(run.db->exec("INSERT INTO QRNXTCS (XH, DH, MC, DZ) VALUES (2, '02', '二店', '南街')"), "");
    ClientDataSet& x = frmqrndm->CdsQrnxtcs;
    pstr_bbdm.BBDM = "dw";
    {
        // The block destroys this form before the picker is built, since both work on the same
        // CdsQrnxtcs.
        Tfrmwzzdmodel form;
        form.FormShow();
        EXPECT_EQ(form.windowTitle(), "单位资料");
        EXPECT_EQ(form.width(), 343);
        EXPECT_TRUE(form.btnxtcsok->isHidden());
        EXPECT_EQ(column(x, "DH"), QStringList({"01", "02"}));
        form.btnxtcsaddClick();
        x.setValue("DH", "03");
        x.setValue("MC", "三店");
        // click() goes through the button's connection, and Qt ignores it on a disabled button, so
        // this also shows that saving is enabled and wired.
        form.btnxtcssave->click();
        EXPECT_TRUE(run.ui.m.shown.isEmpty()) << run.ui.m.texts().join("|").toStdString();
        // Leaving the form copies the current row into pstr_xtcs, so the position set here decides
        // the unit checked below.
        ASSERT_TRUE(x.locate("DH", {"02"}));
        form.btnxtcsexitClick();
    }
    EXPECT_EQ(pstr_xtcs.MC, "二店");
    EXPECT_EQ(pstr_xtcs.DZ, "南街");
    EXPECT_EQ(run.one("SELECT MC FROM QRNXTCS WHERE DH = '03'").toString(), "三店");
    EXPECT_EQ(x.text("DH"), "01") << "closing reloads the unit lists on the user's unit";

    pstr_bbdm.BBDM = "glhhdw";
    Tfrmwzzdmodel picker;
    picker.FormShow();
    EXPECT_EQ(picker.windowTitle(), "增加客户单位选择");
    EXPECT_TRUE(picker.btnxtcsadd->isHidden());
    EXPECT_FALSE(picker.btnxtcsok->isHidden());
    // Unit 03 was added through the first form, so finding it here shows that the save reached the
    // database and the picker read it back.
    ASSERT_TRUE(x.locate("DH", {"03"}));
    picker.btnxtcsok->click();
    EXPECT_EQ(x.text("DH"), "03") << "the choice stays current for the card number";
    EXPECT_EQ(pstr_xtcs.DH, "03");
}

// The engines come from the shared test setup, and engineParamName builds the suffix of each
// test's name from the engine.
INSTANTIATE_TEST_SUITE_P(Engines, StaffForms, ::testing::ValuesIn(qrn::test::engines()),
                         qrn::test::engineParamName);
