// The desk's maintenance, staff form and SQL window for an administrator and for a manager who
// holds the staff form's rights, through their widgets against the real server on both engines:
// what the server's guard lets each of them do, and the refusals the desk shows.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "definevar.h"
#include "deskrun.h"
#include "guard.h"
#include "login.h"
#include "maincommands.h"
#include "password.h"
#include "qrnmain.h"
#include "rightsmodel.h"
#include "sessionlists.h"
#include "sqlexplorer.h"
#include "wzzdmodel.h"

using namespace qrn::client;
using namespace qrn::client::test;
using qrn::db::Engine;

namespace {

class ClerkDesk : public ::testing::TestWithParam<Engine> {};

const QString kPw = QStringLiteral("m01-pw");

void type(QWidget* box, const QString& text) {
    auto* e = qobject_cast<QLineEdit*>(box);
    ASSERT_TRUE(e);
    e->setFocus();
    e->clear();
    QTest::keyClicks(e, text);
    QTest::keyClick(e, Qt::Key_Return);
}

}  // namespace

TEST_P(ClerkDesk, MaintenanceIsTheAdministratorsAndTheStaffFormTheManagers) {
    QRN_START_SERVER(sys);
    DeskRun run(sys);
    Tfrmqrnmain& w = *run.win;
    // The administrator's 修改结构 and 数据优化 on a current database.
    w.commands().action("qrnmain_file12")->trigger();
    ASSERT_EQ(run.ui.m.shown.size(), 1);
    EXPECT_EQ(run.ui.m.shown.back().text, "结构修改完成! ");
    w.commands().action("qrnmain_file13")->trigger();
    ASSERT_EQ(run.ui.m.shown.size(), 2);
    EXPECT_EQ(run.ui.m.shown.back().text, "优化成功! ");

    // The manager of unit 01: the staff form's buttons, 默认权限 and the SQL window granted.
    run.sql("INSERT INTO YGZL (XH, DM, SM, MM, DH, LB, DMONLINE) VALUES (901, 'M01', 'Manager', ?, '01', 0, 0)",
            {qrn::hashPassword(kPw)});
    int xh = 910;
    for (const char* right : {"btnygzladd", "btnygzlsave", "btnygzldelete", "btnygzlright", "qrnmain_help10"})
        run.sql("INSERT INTO USERMENU (XH, CODE, NAME, DH, MENUID, DBGCOL) VALUES (?, 'M01', 'Manager', '01', ?, 0)",
                {xh++, right});
    ASSERT_EQ(loginuser("M01", kPw), "Y");
    loadusermenu();
    EXPECT_EQ(run.one("SELECT DMONLINE FROM YGZL WHERE DM = 'M01'").toInt(), 1) << "his own online flag";

    pstr_bbdm.BBDM = "ygzl";
    {
        Tfrmwzzdmodel form;
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        ASSERT_TRUE(form.btnygzladd->isEnabled());
        // A new member of his unit, his first password given by the server.
        run.ui.m.shown.clear();
        run.ui.m.inputs << "7";
        QTest::mouseClick(form.btnygzladd, Qt::LeftButton);
        type(form.editor("DM"), "0105");
        type(form.editor("SM"), "Xin");
        QTest::mouseClick(form.btnygzlsave, Qt::LeftButton);
        EXPECT_TRUE(run.ui.m.shown.isEmpty()) << run.ui.m.texts().join("|").toStdString();
        EXPECT_TRUE(run.one("SELECT MM FROM YGZL WHERE DM = '0105'").toString().startsWith("$argon2id$"));

        // An administrator's code is the server's to refuse, and the save says so.
        run.ui.m.inputs << "8";
        QTest::mouseClick(form.btnygzladd, Qt::LeftButton);
        type(form.editor("DM"), "ADMIN5");
        QTest::mouseClick(form.btnygzlsave, Qt::LeftButton);
        ASSERT_FALSE(run.ui.m.shown.isEmpty());
        EXPECT_EQ(run.ui.m.shown.back().kind, "no");
        EXPECT_EQ(run.one("SELECT COUNT(*) FROM YGZL WHERE DM = 'ADMIN5'").toInt(), 0);

        // 默认权限 is shown to him, and the refusal of grants comes back as its message.
        ASSERT_TRUE(form.btnygzlright->isVisible());
        const int grants = run.one("SELECT COUNT(*) FROM USERMENU").toInt();
        run.ui.m.shown.clear();
        ASSERT_TRUE(frmqrndm->CdsQrnygzl.locate("DM", {"0105"}));
        QTest::mouseClick(form.btnygzlright, Qt::LeftButton);
        EXPECT_EQ(run.ui.m.texts(), QStringList{qrn::db::kRightsRefused});
        EXPECT_EQ(run.one("SELECT COUNT(*) FROM USERMENU").toInt(), grants);
        form.close();
    }

    // The SQL window: his data statements run, schema and rights statements come back refused.
    Tfrmsqlexplorer x;
    x.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&x));
    const struct {
        const char* text;
        QString shown;
    } runs[] = {
        {"update qrnxtcs set dz = 'north' where dh = '01'", "OK"},
        {"create table qrnevil (a integer)", qrn::db::kSchemaRefused},
        {"update ygzl set dm = 'ADMIN01' where dm = 'M01'", qrn::db::kRightsRefused},
    };
    for (const auto& r : runs) {
        run.ui.m.shown.clear();
        x.mem_sql->setPlainText(r.text);
        QTest::mouseClick(x.sqlexplorer_btnrun, Qt::LeftButton);
        EXPECT_EQ(run.ui.m.texts(), QStringList{r.shown}) << r.text;
    }
    x.close();
    EXPECT_EQ(run.one("SELECT DZ FROM QRNXTCS WHERE DH = '01'").toString().toUpper(), "NORTH");
    EXPECT_EQ(run.one("SELECT COUNT(*) FROM YGZL WHERE DM = 'M01'").toInt(), 1);

    // Leaving the desk clears his online flag.
    setonline(0);
    EXPECT_EQ(run.one("SELECT DMONLINE FROM YGZL WHERE DM = 'M01'").toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, ClerkDesk, ::testing::ValuesIn(qrn::test::engines()),
                         qrn::test::engineParamName);
