// The system-parameter form on a running system: the password change stored as the login reads
// it, the counters, and the deletion groups.
#include "xtcs.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "clientsession.h"
#include "dataaccess.h"
#include "definevar.h"
#include "fakes.h"
#include "login.h"
#include "passwordstore.h"
#include "qrndm.h"
#include "serverfixture.h"
#include "settings.h"
#include "xtcsops.h"

using namespace qrn::client;
using namespace qrn::client::test;
using qrn::test::ServerFixture;

namespace {

// Drives the parameter form against a real server on each engine, and against a fake one for the
// deletion groups and the choice of panel. The function code in pstr_bbdm.BBDM picks the panel, so
// each test sets it before making the form. Results are checked three ways: by the messages shown,
// by the session's globals, and by reading the tables over the test's own database connection.
class Xtcs : public ::testing::TestWithParam<qrn::db::Engine> {};

// First column of the first row, or a null value when there is no row. A failed select is recorded
// as a failure but does not stop the test, and then gives null too.
QVariant one(qrn::db::Database& d, const QString& sql) {
    qrn::db::ResultSet rs;
    EXPECT_EQ(d.select(sql, {}, &rs), "") << sql.toStdString();
    return rs.rows.isEmpty() ? QVariant() : rs.rows[0][0];
}

// Shown, laid out and active, as the operator meets it.
bool showActive(QWidget& f) {
    f.show();
    // The tests that type and tab need the active window, as the focus checks depend on it. The
    // wait returns false if the window does not become active in time, so callers assert on the
    // result.
    QApplication::setActiveWindow(&f);
    return QTest::qWaitForWindowActive(&f);
}

}  // namespace

TEST_P(Xtcs, PasswordChangeAndCounters) {
    QRN_START_SERVER(sys);
    auto db = sys.database();
    ClientSession s(sys);
    auto& ui = s.ui;
    ASSERT_TRUE(s.login("ADMIN", ServerFixture::kAdminPassword));
    {
        pstr_bbdm.BBDM = "modipassword";
        {
            Tfrmxtcs f;
            f.show();
            EXPECT_EQ(f.shownPanel(), f.pan_modipassword);
            // The new passwords agree here, so the message can only come from the old one. The
            // next try has the right old password and two different new ones; the last has " new1
            // ", which matches "new1" once trimmed.
            f.edit_oldpass->setText("wrong");
            f.edit_newpass->setText("new1");
            f.edit_renewpass->setText("new1");
            f.btnpasswordsaveClick();
            EXPECT_EQ(ui.m.texts(), QStringList{kOldPasswordWrong});
            f.edit_oldpass->setText(ServerFixture::kAdminPassword);
            f.edit_renewpass->setText("new2");
            f.btnpasswordsaveClick();
            EXPECT_EQ(ui.m.texts().last(), kPasswordsDiffer);
            f.edit_renewpass->setText(" new1 ");
            f.btnpasswordsaveClick();
            EXPECT_EQ(ui.m.texts().last(), kPasswordSaved);
        }
        EXPECT_TRUE(one(*db, "SELECT MM FROM YGZL WHERE DM = 'ADMIN'").toString().startsWith("$argon2id$"));
        // The new password is the session's now, and a dropped connection logs in again with it.
        EXPECT_EQ(pstr_user.MM, "new1");
        s.dm->midas.disconnect();
        EXPECT_TRUE(Openwithsql(frmqrndm->CdsQrntemp1, "SELECT * FROM QRNXTCS"));

        // The document counter only rises (it is the key counter too).
        ui.m.shown.clear();
        // Asking for the next value moves the counter to it, so the counter now stands at this
        // number. Five less is refused, a hundred more is taken, and the next call then gives
        // before + 101.
        const qint64 before = getnextval("gendjhm");
        EXPECT_FALSE(setDocumentCounter(QString::number(before - 5)));
        EXPECT_FALSE(setDocumentCounter("12x"));
        EXPECT_TRUE(setDocumentCounter(QString::number(before + 100)));
        EXPECT_EQ(getnextval("gendjhm"), before + 101);
        EXPECT_TRUE(setCardCounter("500"));
        // Text that is not purely a number is refused whole, so the 500 saved just before is still
        // in the table.
        EXPECT_FALSE(setCardCounter("5; DELETE FROM QRNYHZL"));
        EXPECT_EQ(one(*db, "SELECT NEXTVALGLHH FROM QRNXTCS WHERE DH = '01'").toInt(), 500);
        // One message for each of the five calls, in their order: two refusals, two saves, one
        // refusal.
        EXPECT_EQ(ui.m.texts(), QStringList({kSaveFailed, kSaveFailed, kSaved, kSaved, kSaveFailed}));
    }
    // The login reads the new password, trimmed as typed.
    EXPECT_FALSE(s.login("ADMIN", ServerFixture::kAdminPassword));
    EXPECT_TRUE(s.login("ADMIN", "new1"));
}

// Driven through the widgets: a wrong old password takes the focus back, 确定 on the number
// shown saves it, and the SMS account's password is kept protected and shown back as "*".
TEST_P(Xtcs, PanelsThroughTheirWidgets) {
    QRN_START_SERVER(sys);
    auto db = sys.database();
    ClientSession s(sys);
    // Points the process at a configuration folder inside the test's own directory, so the user's
    // own is left alone. It holds for the whole process, hence the unset at the end.
    qputenv("XDG_CONFIG_HOME", (s.dir.path() + "config").toUtf8());
    setSecretStoreEnabled(false);
    auto& ui = s.ui;
    ASSERT_TRUE(s.login("ADMIN", ServerFixture::kAdminPassword));
    {
        pstr_bbdm.BBDM = "modipassword";
        Tfrmxtcs f;
        ASSERT_TRUE(showActive(f));
        f.edit_oldpass->setFocus();
        QTest::keyClicks(f.edit_oldpass, "wrong");
        QTest::keyClick(f.edit_oldpass, Qt::Key_Tab);
        // Lets events still queued after the Tab run before the message and the focus are looked
        // at.
        QApplication::processEvents();
        EXPECT_EQ(ui.m.texts(), QStringList{kOldPasswordWrong});
        EXPECT_TRUE(f.edit_oldpass->hasFocus());
        EXPECT_EQ(f.edit_oldpass->displayText(), "*****");
    }
    ui.m.shown.clear();
    {
        pstr_bbdm.BBDM = "djbh";
        Tfrmxtcs f;
        ASSERT_TRUE(showActive(f));
        const qint64 shown = f.edit_djbh->text().toLongLong();
        ASSERT_GT(shown, 0);
        // Nothing is typed: the number offered is saved as it stands, which the counter must
        // accept. The next value is then one above it.
        QTest::mouseClick(f.btndjbhok, Qt::LeftButton);
        EXPECT_EQ(ui.m.texts(), QStringList{kSaved});
        EXPECT_EQ(getnextval("gendjhm"), shown + 1);
    }
    const QString pw = "sms-Secret9";
    loadxtcs();
    {
        pstr_bbdm.BBDM = "fetion";
        Tfrmxtcs f;
        ASSERT_TRUE(showActive(f));
        EXPECT_EQ(f.bde_FETIONPASS->text(), "");
        f.bde_FETIONHOSTID->setText("13900000001");
        QTest::keyClicks(f.bde_FETIONPASS, pw);
        QTest::mouseClick(f.bsSkinButton5, Qt::LeftButton);
    }
    EXPECT_EQ(pstr_xtcs.fetionpass, pw);
    // The account number goes to the shared table, while the password column there stays empty;
    // the password itself is looked for in the station's PC.INI below.
    EXPECT_EQ(one(*db, "SELECT FETIONHOSTID FROM QRNXTCS WHERE DH = '01'").toString().trimmed(),
              "13900000001");
    EXPECT_EQ(one(*db, "SELECT FETIONPASS FROM QRNXTCS WHERE DH = '01'").toString().trimmed(), "");
    QFile ini(appdir + "PC.INI");
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_FALSE(ini.readAll().contains(pw.toUtf8())) << "not in the clear";
    // A new session of this station sends with it and shows it back as "*".
    pstr_xtcs.fetionpass.clear();
    ASSERT_TRUE(s.login("ADMIN", ServerFixture::kAdminPassword));
    loadsysinfo("");
    // The global was emptied before the login, so the value can only have been read back from
    // where it is kept, not left over in memory.
    EXPECT_EQ(pstr_xtcs.fetionpass, pw);
    {
        pstr_bbdm.BBDM = "fetion";
        Tfrmxtcs f;
        ASSERT_TRUE(showActive(f));
        EXPECT_EQ(f.bde_FETIONPASS->text(), pw);
        // One star for each character, eleven for this password, while text() still holds the real
        // value.
        EXPECT_EQ(f.bde_FETIONPASS->displayText(), QString(pw.size(), '*'));
    }
    qunsetenv("XDG_CONFIG_HOME");
}

INSTANTIATE_TEST_SUITE_P(Engines, Xtcs, ::testing::ValuesIn(qrn::test::engines()),
                         qrn::test::engineParamName);

TEST(XtcsDeletion, GroupsInTheirOrderWithTheirOutcome) {
    MessengerScope ui;
    FakeServer server;
    Tfrmqrndm dm(nullptr, &server);
    frmqrndm = &dm;
    QStringList sent;
    server.onCall = [&](const QString&, const QStringList& a) -> QString {
        sent << a.value(0);
        return a.value(0).contains("QRNLDLS") ? "locked" : "Y";
    };
    // Two questions are answered for each deletion. A yes followed by a no leaves the result empty
    // and sends nothing.
    ui.m.answers = {true, false};
    EXPECT_TRUE(deleteGroups({"交易记录"}).isEmpty());
    EXPECT_TRUE(sent.isEmpty());
    ui.m.answers = {true, true};
    // The groups are passed calls first, customers second, yet run and are reported customers
    // first: the order is fixed and does not follow the argument. A group whose statements all
    // answer "Y" is reported as done, any other with the server's text.
    EXPECT_EQ(deleteGroups({"来电资料", "客户资料"}), QStringList({"客户资料: 完成", "来电资料: locked"}));
    // The customer group takes two statements, and its first one spares the rows whose GLHH
    // contains 00000.
    EXPECT_EQ(sent, QStringList({"DELETE FROM QRNYHZL WHERE GLHH NOT LIKE '%00000%'", "DELETE FROM QRNYHZLJJ",
                                 "DELETE FROM QRNLDLS"}));
    frmqrndm = nullptr;
}

TEST(XtcsPanels, TheFunctionCodeShowsItsOnePanel) {
    MessengerScope ui;
    FakeServer server;
    Tfrmqrndm dm(nullptr, &server);
    frmqrndm = &dm;
    resetSession();
    pstr_user.DM = "ADMIN";
    // The codes double as the names of the panels after "pan_", so a renamed panel fails here.
    // "Backup" differs from "backup" only in case and must show none.
    for (const char* code : {"modipassword", "backup", "djbh", "glhh", "jydata", "skins", "ycxz", "xtcsbz",
                             "fetion", "delzl", "Backup"}) {
        pstr_bbdm.BBDM = code;
        Tfrmxtcs f;
        ASSERT_TRUE(showActive(f));
        QWidget* p = f.shownPanel();
        if (QString(code) == "Backup") {
            EXPECT_EQ(p, nullptr) << "codes are compared exactly";
            continue;
        }
        ASSERT_NE(p, nullptr) << code;
        EXPECT_EQ(p->objectName(), QString("pan_") + code);
    }
    pstr_bbdm.BBDM = "djbh";
    // The panel shows the number after the counter's value: 41 gives 42.
    server.counter = 41;
    Tfrmxtcs f;
    f.show();
    EXPECT_EQ(f.edit_djbh->text(), "42");
    frmqrndm = nullptr;
}
