// The rights model on a running system: grants made and removed through the editor and seen by
// the staff member after his next login, column denials, the Ctrl-click hook, and the
// administrator password checked by the server.
#include "rights.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include "clientsession.h"
#include "dataaccess.h"
#include "definevar.h"
#include "defright.h"
#include "fakes.h"
#include "login.h"
#include "password.h"
#include "passwordstore.h"
#include "qrndm.h"
#include "qrngrid.h"
#include "rightsmodel.h"
#include "serverfixture.h"
#include "sessionlists.h"
#include "settings.h"

using namespace qrn::client;
using namespace qrn::client::test;
using qrn::test::ServerFixture;

namespace {

// A form with a button disabled and a label hidden unless granted, and a slider (a class the
// rules do not cover) with the disabling tag.
struct TestForm {
    QWidget w;
    QPushButton* btnsave = new QPushButton("保存", &w);
    QLabel* labcost = new QLabel("成本", &w);
    QSlider* sld = new QSlider(&w);
    TestForm() {
        btnsave->setObjectName("btnsave");
        btnsave->setProperty(kRightsTagProperty, kTagDisabledUnlessGranted);
        labcost->setObjectName("labcost");
        labcost->setProperty(kRightsTagProperty, kTagHiddenUnlessGranted);
        sld->setObjectName("sld");
        sld->setProperty(kRightsTagProperty, kTagDisabledUnlessGranted);
        w.show();
    }
};

class Rights : public ::testing::TestWithParam<qrn::db::Engine> {};

// A staff member of unit 01 with the stored form of his password.
QString addStaff(qrn::db::Database& db, int xh, const QString& dm, const QString& sm, const QString& pw) {
    return db.exec("INSERT INTO YGZL (XH, DM, SM, MM, DH, LB) VALUES (?, ?, ?, ?, ?, ?)",
                   {xh, dm, sm, qrn::hashPassword(pw), "01", 0});
}

}  // namespace

TEST_P(Rights, GrantedAndRemovedThroughTheEditorSeenAfterRelogin) {
    QRN_START_SERVER(sys);
    auto db = sys.database();
    ASSERT_EQ(addStaff(*db, 9001, "U1", "王五", "u1-pw"), "");
    ASSERT_EQ(addStaff(*db, 9002, "U2", "赵六", "u2-pw"), "");
    ClientSession s(sys);
    ASSERT_TRUE(s.login("ADMIN", ServerFixture::kAdminPassword));
    {
        TestForm f;
        applyrights(&f.w);
        EXPECT_TRUE(f.btnsave->isEnabled()) << "an administrator holds every right";
        EXPECT_TRUE(f.labcost->isVisible());
    }
    {
        // Grant btnsave to U1 only through the editor: ">" on his row, then again ("已定义!"),
        // stored at once; "退出" leaves.
        Tfrmdefright e;
        e.whichone("btnsave", "", "", "", "");
        e.show();
        ASSERT_EQ(e.model().staff.recordCount(), 2) << "administrators are not listed";
        ASSERT_TRUE(e.model().staff.locate("DM", {"U1"}));
        e.btnright->click();
        e.btnright->click();
        EXPECT_EQ(s.ui.m.questions, QStringList{"警告: 已定义!"});
        EXPECT_EQ(e.model().rows.recordCount(), 1);
        e.BitBtn2->click();
    }
    ASSERT_TRUE(s.login("U1", "u1-pw"));
    {
        TestForm f;
        f.sld->setEnabled(true);
        applyrights(&f.w);
        EXPECT_TRUE(f.btnsave->isEnabled());
        EXPECT_FALSE(f.labcost->isVisible());
        EXPECT_TRUE(f.sld->isEnabled()) << "a class outside the rules keeps its state";
    }
    ASSERT_TRUE(s.login("U2", "u2-pw"));
    {
        TestForm f;
        applyrights(&f.w);
        EXPECT_FALSE(f.btnsave->isEnabled());
    }
    // "<<" then "保存" removes every grant of the right from the table.
    ASSERT_TRUE(s.login("ADMIN", ServerFixture::kAdminPassword));
    {
        Tfrmdefright e;
        e.whichone("btnsave", "", "", "", "");
        e.show();
        ASSERT_EQ(e.model().rows.recordCount(), 1);
        e.btnallleft->click();
        e.BitBtn1->click();
        EXPECT_TRUE(s.ui.m.shown.isEmpty()) << s.ui.m.texts().join("|").toStdString();
    }
    ASSERT_TRUE(s.login("U1", "u1-pw"));
    TestForm f;
    applyrights(&f.w);
    EXPECT_FALSE(f.btnsave->isEnabled());
}

TEST_P(Rights, ColumnDenialsAndTheAdministratorPassword) {
    QRN_START_SERVER(sys);
    auto db = sys.database();
    ASSERT_EQ(addStaff(*db, 9001, "U1", "王五", "u1-pw"), "");
    ClientSession s(sys);
    ASSERT_TRUE(s.login("ADMIN", ServerFixture::kAdminPassword));
    pstr_bbdm.BBDM = "xszl";
    {
        DefRight e;
        e.whichone("xszl", "DBGrid1", "2", "JE", "yes");
        e.loadStaff();
        ASSERT_TRUE(e.staff.locate("DM", {"U1"}));
        ASSERT_TRUE(e.grant());
    }
    // The administrator's password, trimmed as the login trims it; the session's own login stays.
    EXPECT_TRUE(verifyAdminPassword("  " + ServerFixture::kAdminPassword + " "));
    EXPECT_FALSE(verifyAdminPassword("u1-pw"));
    EXPECT_FALSE(verifyAdminPassword("' OR '1'='1"));

    ASSERT_TRUE(s.login("U1", "u1-pw"));
    EXPECT_EQ(deniedFields("DBGrid1", "xszl"), QStringList{"JE"});
    EXPECT_TRUE(deniedFields("DBGrid1", "other").isEmpty());
    qrn::grid::QrnGrid g;
    g.setObjectName("DBGrid1");
    g.addColumn("SL");
    g.addColumn("JE");
    applycolright(g, "xszl");
    EXPECT_FALSE(g.columnVisible("JE"));
    EXPECT_TRUE(g.columnVisible("SL"));
}

TEST_P(Rights, AdministratorPromptThroughItsWidgets) {
    QRN_START_SERVER(sys);
    auto db = sys.database();
    ASSERT_EQ(addStaff(*db, 9001, "U1", "王五", "u1-pw"), "");
    ClientSession s(sys);
    ASSERT_TRUE(s.login("U1", "u1-pw"));
    // The prompt is typed into and confirmed with Enter; the server compares the hashes.
    const auto answer = [](const QString& typed) {
        QTimer::singleShot(0, [typed] {
            QWidget* d = QApplication::activeModalWidget();
            auto* ed = d ? d->findChild<QLineEdit*>("ed_password") : nullptr;
            if (!ed) return;
            QTest::keyClicks(ed, typed);
            QTest::keyClick(ed, Qt::Key_Return);
        });
        return checkmodipass();
    };
    EXPECT_TRUE(answer(" " + ServerFixture::kAdminPassword + " "));
    EXPECT_TRUE(s.ui.m.questions.isEmpty());
    EXPECT_FALSE(answer("u1-pw"));
    EXPECT_EQ(s.ui.m.questions, QStringList{"修改提示: 管理员密码错误,不能修改资料!"});
}

INSTANTIATE_TEST_SUITE_P(Engines, Rights, ::testing::ValuesIn(qrn::test::engines()),
                         qrn::test::engineParamName);

TEST(RightsHook, CtrlClickNeverReachesTheHandler) {
    MessengerScope ui;
    resetSession();
    installRightsHook();
    pstr_user.DM = "U1";
    QWidget w;
    auto* b = new QPushButton("保存", &w);
    b->setObjectName("btnsave");
    w.show();
    int clicks = 0;
    QObject::connect(b, &QPushButton::clicked, [&] { ++clicks; });
    QTest::mouseClick(b, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(clicks, 0);
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(ctrlname(b), "btnsave:保存");
    qrn::grid::QrnGrid g;
    g.setObjectName("DBGrid1");
    EXPECT_EQ(ctrlname(&g), "DBGrid1");

    // An administrator's Ctrl-click opens the editor for the button's grant, and nothing else.
    FakeServer server;
    server.tables["USERMENU"] = table({"XH:float", "DH", "CODE", "NAME", "MENUID"}, {});
    server.tables["YGZL"] = table({"DH", "DM", "SM"}, {{"01", "U1", "王五"}});
    Tfrmqrndm dm(nullptr, &server);
    frmqrndm = &dm;
    pstr_user.DM = "ADMIN";
    QString title;
    QTimer::singleShot(0, [&] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            title = d->windowTitle();
            d->reject();
        }
    });
    QTest::mouseClick(b, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(title, "定义:'保存'权限");
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(server.opens.first().params.value("id").toString(), "btnsave");
    frmqrndm = nullptr;
}
