// The message window, the login dialog without a server, the start-up guard and the handler of
// unhandled errors.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <stdexcept>

#include "chmessage.h"
#include "definevar.h"
#include "fakes.h"
#include "frmlogin.h"
#include "inifile.h"
#include "loginflow.h"
#include "passwordstore.h"
#include "qrndm.h"
#include "settings.h"
#include "singleinstance.h"
#include "testdb.h"

using namespace qrn::client;
using namespace qrn::client::test;

namespace {
// Tests the message window, the login dialog, the password store, the start-up guard and the
// handler of unhandled errors, all without a real server. These parts share global state such as
// appdir, pstr_user, sqltext and frmqrndm. Folder therefore resets the session, gives a test its
// own program folder for PC.INI and the error log, and clears appdir at the end. Settings have to
// be written after Folder exists and before the dialog that reads them is constructed.
struct Folder {
    Folder() {
        resetSession();
        appdir = dir.path();
    }
    ~Folder() { appdir.clear(); }
    qrn::test::TempDir dir;
};
}  // namespace

TEST(Tfrmmessage, KindsColoursAndCaption) {
    // The caption shows the name of the logged-in user, so it is set before the window is prepared
    // and cleared at the end for later tests.
    pstr_user.SM = "张三";
    Tfrmmessage w;
    const struct {
        QString kind;
        bool yesPicture;
        QColor color;
    } kinds[] = {{"yes", true, Qt::blue}, {"no", false, Qt::red}, {"caution", false, Qt::green}};
    for (const auto& k : kinds) {
        w.prepare("保存成功", 2, k.kind);
        // The window is never shown here, so isVisible() would be false for both pictures;
        // isVisibleTo() tells whether they would appear with it.
        EXPECT_EQ(w.img_yes->isVisibleTo(&w), k.yesPicture) << k.kind.toStdString();
        EXPECT_EQ(w.img_no->isVisibleTo(&w), !k.yesPicture);
        EXPECT_EQ(w.MessageEdit->toPlainText(), "保存成功");
        EXPECT_EQ(w.MessageEdit->textColor(), k.color);
        // Seconds become milliseconds: 2 gives 2000.
        EXPECT_EQ(w.Timer1->interval(), 2000);
    }
    EXPECT_EQ(w.windowTitle(), "信息提示：操作员：张三");
    EXPECT_EQ(w.Button1->text(), "确认");
    EXPECT_EQ(w.MessageEdit->size(), QSize(351, 39));
    pstr_user = {};
}

TEST(Tfrmmessage, ClosesAfterItsSecondsOrWaitsForTheButton) {
    Tfrmmessage w;
    QElapsedTimer t;
    t.start();
    w.showmsg("一秒", 1, "no");
    // The lower limit is below one second because a timer may fire slightly early; the wide upper
    // limit allows for a slow machine.
    EXPECT_GE(t.elapsed(), 900);
    EXPECT_LT(t.elapsed(), 5000);
    // 0 seconds: only the button closes it.
    bool clicked = false;
    // The click is arranged beforehand because showmsg does not return until the window closes. At
    // 1500 ms it comes later than the one second of the previous message, so a timer still running
    // from that one would have closed the window already.
    QTimer::singleShot(1500, &w, [&] {
        EXPECT_TRUE(w.isVisible());
        clicked = true;
        w.Button1->click();
    });
    w.showmsg("等待", 0, "caution");
    EXPECT_TRUE(clicked);
    EXPECT_FALSE(w.Timer1->isActive());
}

TEST(Tfrmlogin, CreationFillsTheDialogFromPcIni) {
    Folder f;
    writeini("hostip", "srv-a");
    writeini("hostip1", "10.0.0.5");
    writeini("username", "0101");
    writeini("登录主界面单位", "一二三四五六七八九十");
    writeini("来电说明", "0");
    Tfrmlogin d;
    EXPECT_EQ(d.windowTitle(), "用户登录窗口");
    EXPECT_EQ(d.ed_ip->count(), 2);
    EXPECT_EQ(d.ed_ip->currentText(), "srv-a");
    EXPECT_EQ(d.ed_user->text(), "0101");
    // A Chinese character takes two bytes in GBK, so 12 bytes are the first six characters.
    EXPECT_EQ(d.lab_login2->text(), "一二三四五六\n七八九十")
        << "the first 12 GBK bytes, a line break, the rest";
    // No welcome text was written to the settings, so the default appears.
    EXPECT_EQ(d.lab_login1->text(), kWelcomeDefault);
    EXPECT_FALSE(d.ed_ip->isVisibleTo(&d));
    EXPECT_FALSE(d.lab_ip->isVisibleTo(&d));
    EXPECT_FALSE(d.cb_password->isChecked());
    for (const char* sub : {"wav", "bak", "xls"}) EXPECT_TRUE(QDir(appdir + sub).exists()) << sub;
    for (const char* name : {"ed_ip", "ed_user", "ed_password", "cb_password", "lab_login", "lab_login1",
                             "lab_login2", "statuspanel", "btnok", "btncancel", "Image1"})
        EXPECT_NE(d.findChild<QWidget*>(name), nullptr) << name;
    // Letters of the code are forced to upper case.
    QTest::keyClicks(d.ed_user, "ab1");
    // The typed letters are added after the 0101 from the settings, and only they change: ab1
    // becomes AB1.
    EXPECT_EQ(d.ed_user->text(), "0101AB1");
}

TEST(Tfrmlogin, EmptyHostIsThisComputerAndTheRememberedPasswordComesBack) {
    Folder f;
    setSecretStoreEnabled(false);
    // The password key is kept per user below this folder, so the variable must be set before
    // protectPassword and stay the same until the dialog has read the password.
    qputenv("XDG_CONFIG_HOME", (f.dir.path() + "config").toUtf8());
    writeini("保存密码", "1");
    writeini("用户密码", protectPassword("s3cret"));
    EXPECT_FALSE(qrn::IniFile(appdir + "PC.INI").value("用户密码", "substr").contains("s3cret"));
    Tfrmlogin d;
    EXPECT_EQ(d.ed_ip->itemText(0), "本机");
    EXPECT_EQ(d.ed_ip->count(), 1);
    EXPECT_TRUE(d.cb_password->isChecked());
    EXPECT_EQ(d.ed_password->text(), "s3cret");
    // The older scrambled form is read; anything else leaves the box empty.
    writeini("用户密码", scramblestr("older"));
    // A new dialog is made for each stored value because the box is filled only during
    // construction.
    EXPECT_EQ(Tfrmlogin().ed_password->text(), "older");
    writeini("用户密码", "garbage");
    EXPECT_EQ(Tfrmlogin().ed_password->text(), "");
    qunsetenv("XDG_CONFIG_HOME");
}

TEST(PasswordStore, ProtectedPerUserNeverPlain) {
    qrn::test::TempDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + "cfg").toUtf8());
    setSecretStoreEnabled(false);
    // Long enough that the random base64 text cannot hold it by chance.
    const QString pw = QStringLiteral("密码pw-never-in-the-clear");
    const QString stored = protectPassword(pw);
    ASSERT_TRUE(stored.startsWith("box:"));
    EXPECT_FALSE(stored.contains("pw-never-in-the-clear"));
    // Base64 alone would hide the password from the search above, so the encoded form is looked
    // for too.
    EXPECT_FALSE(stored.contains(QString::fromLatin1(pw.toUtf8().toBase64())));
    QString back;
    ASSERT_TRUE(unprotectPassword(stored, &back));
    EXPECT_EQ(back, pw);
    EXPECT_NE(protectPassword(pw), stored) << "a fresh nonce each time";
    const QFileInfo key(passwordKeyPath());
    EXPECT_TRUE(key.exists());
    // The mask picks out the read and write bits of group and others; a result of 0 means that
    // none of them is set.
    EXPECT_EQ(
        key.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), 0);
    // Another user's key (here: a new one) does not open it.
    QFile::remove(passwordKeyPath());
    // Called for its side effect: with the key file gone, protecting any password makes a new key.
    protectPassword("x");
    EXPECT_FALSE(unprotectPassword(stored, &back));
    EXPECT_EQ(rememberedPassword(stored), "") << "not the older form either";
    // The older form keeps at most 30 characters, so 40 go in and 30 come back.
    EXPECT_EQ(unscramblestr(scramblestr(QString(40, 'a'))), QString(30, 'a'));
    qunsetenv("XDG_CONFIG_HOME");
}

TEST(Tfrmlogin, TheFourthPressRefuses) {
    Folder f;
    MessengerScope ui;
    FakeServer server;
    // The login table has its columns but no rows, so the check of the user runs normally and
    // finds nobody.
    server.tables.insert("PQrnLogin", table({"xh:float", "dm", "sm"}, {}));
    Tfrmqrndm dm(nullptr, &server);
    frmqrndm = &dm;
    // Nothing answers on this port and no socket server lies beside the program: every press
    // fails to connect, then the check of the user fails.
    dm.midas.setPort(1);
    Tfrmlogin d;
    d.ed_ip->setEditText("本机");
    for (int i = 0; i < 3; ++i) d.btnokClick();
    EXPECT_EQ(logincount, 3);
    EXPECT_EQ(ui.m.texts().count("用户名或密码错误!"), 3);
    EXPECT_EQ(ui.m.texts().count(appdir + "scktsrvr文件不存在"), 3);
    EXPECT_FALSE(d.lab_login->isVisibleTo(&d));
    // From now on the user would be found, so only the count of presses can be the reason for the
    // refusal.
    server.tables["PQrnLogin"] = table({"xh:float", "dm", "sm"}, {{1.0, "ADMIN", "管理员"}});
    ui.m.shown.clear();
    const int opens = server.opens.size();
    d.btnokClick();
    EXPECT_EQ(ui.m.texts(), QStringList{"你无权使用本系统!"});
    // The number of opens is unchanged, so the refusal comes before the server is asked.
    EXPECT_EQ(server.opens.size(), opens) << "the fourth press tries nothing";
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(loginbz, "N");
    // The address is stored although no login succeeded, so the next start offers it again.
    EXPECT_EQ(qrn::IniFile(appdir + "PC.INI").value("hostip", "substr"), "本机");
    // The module is a local object, so the global pointer must be cleared before it goes out of
    // scope.
    frmqrndm = nullptr;
}

TEST(StartupGuard, OneClientUnlessTheSettingAllowsMore) {
    Folder f;
    MessengerScope ui;
    const QString lock = f.dir.path() + "qrn.lock";
    // first stays in scope to the end of the test and holds the lock while second and third try.
    SingleInstance first(lock);
    ASSERT_TRUE(startupGuard(first));
    SingleInstance second(lock);
    EXPECT_FALSE(startupGuard(second));
    EXPECT_EQ(ui.m.errors, QStringList{kAlreadyRunning});
    writeini("重复启动", "1");
    SingleInstance third(lock);
    // The lock is still taken, so it is the setting alone that lets the third one in.
    EXPECT_TRUE(startupGuard(third));
}

namespace {
// Throws for the User event only and passes all others on, so the exception comes exactly when the
// test sends that event.
class Thrower : public QObject {
  public:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) throw std::runtime_error("boom");
        return QObject::event(e);
    }
};
}  // namespace

TEST(UnhandledErrors, AreLoggedInThreeEntriesAndTheProgramGoesOn) {
    Folder f;
    sqltext = "SELECT 1";
    Thrower t;
    QEvent e(QEvent::User);
    // sendEvent delivers at once and returns after the handler, so the error is already logged on
    // the next line. An exception that got through would end the test here.
    QCoreApplication::sendEvent(&t, &e);
    qrn::IniFile log(appdir + "PCERRORLOG.INI");
    // Label and value are joined without a separator, as in E.Message followed by boom. The third
    // entry carries the global sqltext, which is why the test sets it first.
    EXPECT_EQ(errorLogValues(appdir),
              QStringList({"ApplicationEvents1:E.ClassType.ClassNamestd::runtime_error",
                           "ApplicationEvents2:E.Messageboom", "ApplicationEvents3:ps_sqlSELECT 1"}));
    EXPECT_TRUE(log.sections()[0].startsWith("客户端信息"));
    EXPECT_TRUE(log.sections()[0].endsWith("-1"));
    sqltext.clear();
}
