// The desk client against a running system (scktsrvr and qrnsmain on a temporary database):
// logging in through the login dialog, the session it starts, a dataset edited and saved, a
// failing SELECT, a lost server, the local socket server and the single-instance guard.
#include <gtest/gtest.h>
#include <signal.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include "dataaccess.h"
#include "definevar.h"
#include "fakes.h"
#include "frmlogin.h"
#include "inifile.h"
#include "login.h"
#include "password.h"
#include "passwordstore.h"
#include "qrndm.h"
#include "serverfixture.h"
#include "serverpins.h"
#include "settings.h"
#include "singleinstance.h"

using namespace qrn::client;
using namespace qrn::client::test;
using qrn::db::Engine;
using qrn::test::ServerFixture;

namespace {

// A client program folder and the session state of one run, for a system on port.
class ClientRun {
  public:
    // port: the socket server the desk connects to, when not the system's own. trusted: the
    // desk trusts the server's certificate already (else it asks at its first connection).
    explicit ClientRun(const ServerFixture& sys, quint16 port = 0, bool trusted = true) {
        // Port 0 stands for the system's own port. It is settled first because the trusted
        // certificate is filed under the port the desk will really connect to.
        if (!port) port = sys.port();
        resetSession();
        clearSettings();
        appdir = dir.path();
        // The trust is written into the program folder, so appdir must be set before this.
        if (trusted) sys.trustIn(appdir, port);
        // Points per-user configuration into the temporary folder, so a run neither reads nor
        // changes the files of the person running the tests.
        qputenv("XDG_CONFIG_HOME", (dir.path() + "config").toUtf8());
        setSecretStoreEnabled(false);
        qputenv("QRN_PORT", QByteArray::number(port));
        // The data module is made after the folder and the environment are in place, so whatever
        // it reads while being built belongs to this run.
        dm = std::make_unique<Tfrmqrndm>();
        frmqrndm = dm.get();
    }
    ~ClientRun() {
        // The global pointer is cleared before the module is destroyed, so it never points to a
        // dead object. The environment is process-wide and would otherwise carry over into the
        // next test.
        frmqrndm = nullptr;
        dm.reset();
        appdir.clear();
        qunsetenv("QRN_PORT");
        qunsetenv("XDG_CONFIG_HOME");
    }
    // One press of OK in a login dialog with these entries.
    void press(Tfrmlogin& d, const QString& user, const QString& password, bool remember = false) {
        // Fills the widgets and calls the click handler directly, so the dialog need not be shown
        // or active. The address is always this machine; the port comes from the constructor.
        d.ed_ip->setEditText("127.0.0.1");
        d.ed_user->setText(user);
        d.ed_password->setText(password);
        d.cb_password->setChecked(remember);
        d.btnokClick();
    }
    QStringList log() const { return errorLogValues(appdir); }
    qrn::test::TempDir dir;
    MessengerScope ui;
    std::unique_ptr<Tfrmqrndm> dm;
};

// Gives the first column of the first row. An empty result gives an invalid QVariant, whose
// toInt() is 0.
QVariant one(qrn::db::Database& d, const QString& sql, const QVariantList& params = {}) {
    qrn::db::ResultSet rs;
    EXPECT_EQ(d.select(sql, params, &rs), "") << sql.toStdString();
    return rs.rows.isEmpty() ? QVariant() : rs.rows[0][0];
}

class ClientE2E : public ::testing::TestWithParam<Engine> {};

}  // namespace

TEST_P(ClientE2E, ThreeFailedAttemptsThenTheFourthPressRefuses) {
    QRN_START_SERVER(sys);
    ClientRun run(sys);
    Tfrmlogin d;
    // The empty password counts as an attempt like the two wrong ones, so all three give the same
    // message and use up the tries.
    for (const char* pw : {"wrong", "also wrong", ""}) run.press(d, "ADMIN", pw);
    EXPECT_EQ(run.ui.m.texts(), QStringList({"用户名或密码错误!", "用户名或密码错误!", "用户名或密码错误!"}));
    EXPECT_EQ(loginbz, "N");
    run.ui.m.shown.clear();
    run.press(d, "ADMIN", ServerFixture::kAdminPassword);  // right, but the fourth press
    EXPECT_EQ(run.ui.m.texts(), QStringList{"你无权使用本系统!"});
    EXPECT_EQ(loginbz, "N");
    EXPECT_EQ(d.result(), QDialog::Rejected);
    // The refusal leaves the user record empty, so no half-made session remains.
    EXPECT_TRUE(pstr_user.DM.isEmpty());
}

TEST_P(ClientE2E, RememberedUserTypesThePasswordAndAWrongOneIsCleared) {
    QRN_START_SERVER(sys);
    ClientRun run(sys);
    // These entries have to be in the file before the dialog is constructed, because its
    // constructor fills the boxes from them.
    qrn::writeinistr(appdir, "username", "ADMIN");
    qrn::writeinistr(appdir, "hostip", "127.0.0.1");
    Tfrmlogin d;
    d.show();
    d.activateWindow();
    // Focus and typed keys depend on an active window, so the test waits for it before looking at
    // focusWidget().
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    EXPECT_EQ(d.ed_user->text(), "ADMIN");
    EXPECT_EQ(d.focusWidget(), d.ed_password);
    QTest::keyClicks(d.ed_password, "wrong");
    QTest::keyClick(d.ed_password, Qt::Key_Return);
    EXPECT_EQ(run.ui.m.texts(), QStringList{"用户名或密码错误!"});
    // The box must be empty for the second try: the keys are typed at the cursor, and leftover
    // text would end up in the next password.
    EXPECT_EQ(d.ed_password->text(), "");
    EXPECT_TRUE(d.isVisible());
    QTest::keyClicks(d.ed_password, ServerFixture::kAdminPassword);
    QTest::keyClick(d.ed_password, Qt::Key_Return);
    EXPECT_EQ(loginbz, "Y") << run.ui.m.texts().join("|").toStdString();
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST_P(ClientE2E, LoginStartsTheSession) {
    QRN_START_SERVER(sys);
    auto db = sys.database();
    ASSERT_TRUE(db);
    // The test writes the stored hash itself, so it knows the plain password. GLFW is stored with
    // its quotes as part of the text, and they are expected again in pstr_user.GLFW.
    ASSERT_EQ(db->exec("UPDATE YGZL SET MM = ?, GLFW = ? WHERE DM = ?",
                       {qrn::hashPassword("plain-pw"), "'01'", "ADMIN"}),
              "");
    ClientRun run(sys);
    Tfrmlogin d;
    run.press(d, "ADMIN", "  plain-pw ", true);  // the password is trimmed
    ASSERT_EQ(loginbz, "Y") << run.ui.m.texts().join("|").toStdString();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(one(*db, "SELECT DMONLINE FROM YGZL WHERE DM = 'ADMIN'").toInt(), 1);

    // The records of the login.
    EXPECT_EQ(pstr_user.DM, "ADMIN");
    EXPECT_EQ(pstr_user.SM, "管理员");
    EXPECT_EQ(pstr_user.DH, "01");
    EXPECT_EQ(pstr_user.GLFW, "'01'");
    EXPECT_EQ(pstr_user.QQ, "有");
    // The record keeps the trimmed plain password, while the table holds only its hash.
    EXPECT_EQ(pstr_user.MM, "plain-pw");
    EXPECT_EQ(pstr_xtcs.DBTYPE, "MDB");
    EXPECT_EQ(pstr_xtcs.MC, "本店");
    EXPECT_EQ(pstr_xtcs.SYSDATA, QDate::currentDate());
    EXPECT_EQ(pstr_xtcs.JYDATA, pstr_xtcs.SYSDATA);
    EXPECT_EQ(pstr_xtcs.MONTHFROM, QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1));
    // Going to the first of the next month and one day back works for every month length: from
    // 2024-02-01 to 2024-03-01, then 2024-02-29.
    EXPECT_EQ(pstr_xtcs.MONTHTO, pstr_xtcs.MONTHFROM.addMonths(1).addDays(-1));

    // Settings: every shared row exists now, with its default.
    EXPECT_EQ(setting("打印预览"), "打印");
    EXPECT_EQ(setting("统一送水员"), "1");
    EXPECT_EQ(setting("录音路径"), appdir + "wav");
    int shared = 0;
    // Adds a bool as 0 or 1, so the sum is the number of shared settings. The display texts are
    // stored under the same BM, so they are added to the expected row count.
    for (const auto& s : settingDefs()) shared += s.shared;
    EXPECT_EQ(one(*db, "SELECT COUNT(*) FROM QRNBZDM WHERE BM = 'PC.INI'").toInt(),
              shared + displayTextDefs().size());
    EXPECT_EQ(one(*db, "SELECT DM FROM QRNBZDM WHERE BM = 'PC.INI' AND SM = ?", {"卡号编号"}).toString(),
              "0");

    // Session lists from the seeded codes, staff and the unit.
    EXPECT_GT(frmqrndm->cds_jylx.recordCount(), 0);
    EXPECT_GT(frmqrndm->cds_fkfs.recordCount(), 0);
    EXPECT_EQ(frmqrndm->cds_ywy.recordCount(), 1);
    EXPECT_EQ(frmqrndm->cds_xtcs.recordCount(), 1);
    // MCMC joins the unit's code and its name with a colon.
    EXPECT_EQ(frmqrndm->cds_xtcs.text("MCMC"), "01:本店");
    EXPECT_TRUE(frmqrndm->CdsUsermenu.active());
    EXPECT_TRUE(frmqrndm->cds_qrntc.active());

    // The dialog's values are stored; the password never in plain.
    qrn::IniFile ini(appdir + "PC.INI");
    EXPECT_EQ(ini.value("hostip", "substr"), "127.0.0.1");
    EXPECT_EQ(ini.value("保存密码", "substr"), "1");
    const QString stored = ini.value("用户密码", "substr");
    EXPECT_FALSE(stored.contains("plain-pw"));
    // Reading the password back needs the same XDG_CONFIG_HOME as storing it, so this has to
    // happen while run is alive.
    EXPECT_EQ(rememberedPassword(stored), "plain-pw");
    EXPECT_TRUE(run.log().isEmpty()) << run.log().join("\n").toStdString();
}

TEST_P(ClientE2E, AFailedSessionStartIsNoLogin) {
    QRN_START_SERVER(sys);
    auto db = sys.database();
    // The user and the password stay valid, so it is the start of the session after the user check
    // that fails, not the check itself.
    ASSERT_EQ(db->exec("DROP TABLE USERMENU"), "");
    ClientRun run(sys);
    Tfrmlogin d;
    run.press(d, "ADMIN", ServerFixture::kAdminPassword);
    EXPECT_EQ(loginbz, "N") << "Cancel now ends the program";
    EXPECT_EQ(d.result(), 0) << "the dialog stays open";
    ASSERT_FALSE(run.ui.m.shown.isEmpty());
    // Only the last message is examined, as the failure may show others before it.
    EXPECT_EQ(run.ui.m.shown.last().seconds, 2);
    EXPECT_FALSE(programEndRequested());
}

TEST_P(ClientE2E, DatasetEditedSavedAndReread) {
    QRN_START_SERVER(sys);
    ClientRun run(sys);
    // The connection comes before the login, and both calls answer "Y" for success and some other
    // text for failure. The tests that work without the dialog begin with this pair.
    ASSERT_EQ(connecthost("127.0.0.1"), "Y");
    ASSERT_EQ(loginuser("ADMIN", ServerFixture::kAdminPassword), "Y");
    ClientDataSet& c = frmqrndm->CdsQrnyhzl;
    const QString sql = "SELECT * FROM QRNYHZL WHERE DH = :dh ORDER BY XH";
    const QVariantMap dh{{"dh", "01"}};
    ASSERT_TRUE(Openwithsql(c, sql, dh));
    EXPECT_TRUE(c.isEmpty());
    for (const char* mc : {"张三", "李四"}) {
        ASSERT_TRUE(c.append());
        // Each row takes a new number from genxh and uses it for XH and HH. ORDER BY XH then
        // returns the rows as they were appended, 张三 before 李四, and the steps below rely on that
        // order.
        c.setValue("XH", double(getnextval("genxh")));
        c.setValue("HH", c.value("XH"));
        c.setValue("DH", "01");
        c.setValue("MC", QString::fromUtf8(mc));
        c.setValue("KHDATE", QDate(2024, 2, 29));
    }
    ASSERT_TRUE(savecds(c)) << run.ui.m.texts().join("|").toStdString();
    // The dataset is opened again after saving, so the values checked come from the server and not
    // from the rows still held in the client.
    ASSERT_TRUE(Openwithsql(c, sql, dh));
    ASSERT_EQ(c.recordCount(), 2);
    EXPECT_EQ(c.text("MC"), "张三");
    EXPECT_EQ(c.value("KHDATE").toDate(), QDate(2024, 2, 29)) << "dates cross as dates";
    c.setValue("MC", "张三丰");
    // Moves off the changed row first, so the deletion hits 李四. One savecds then carries an update
    // and a deletion together, and one row is left.
    c.next();
    c.deleteRecord();
    ASSERT_TRUE(savecds(c));
    ASSERT_TRUE(Openwithsql(c, sql, dh));
    ASSERT_EQ(c.recordCount(), 1);
    EXPECT_EQ(c.text("MC"), "张三丰");
    EXPECT_TRUE(run.ui.m.shown.isEmpty());

    // A refused row: the message, one log entry with the command text, the row kept.
    c.setValue("DH", "toolong");
    EXPECT_FALSE(savecds(c));
    EXPECT_EQ(run.ui.m.texts(), QStringList{kSaveError});
    // The logged text is the dataset's own SELECT with its :dh placeholder, not a statement built
    // for the update.
    EXPECT_EQ(run.log(), QStringList{sql});
    // The refused change still counts as pending, so it is neither lost nor taken as saved.
    EXPECT_EQ(c.changeCount(), 1);
}

TEST_P(ClientE2E, ReadingEveryPageGivesEveryRowInOrder) {
    QRN_START_SERVER(sys);
    ClientRun run(sys);
    ASSERT_EQ(connecthost("127.0.0.1"), "Y");
    ASSERT_EQ(loginuser("ADMIN", ServerFixture::kAdminPassword), "Y");
    auto d = sys.database();
    ClientDataSet& c = frmqrndm->CdsQrnyhzl;
    // Pages of 5: the last one short, then a last page that is full.
    for (const int customers : {23, 25}) {
        // With pages of 5, 23 rows make four full pages and one of three, and 25 rows make exactly
        // five full pages. The trace puts the row count into every failure message of the round.
        SCOPED_TRACE(customers);
        ASSERT_EQ(d->exec("DELETE FROM QRNYHZL"), "");
        // The number i is XH, HH and part of the name at once, so both columns of a row can be
        // worked out from its position. The rows go straight into the database, past the client
        // being tested.
        for (int i = 1; i <= customers; ++i)
            ASSERT_EQ(d->exec("INSERT INTO QRNYHZL (XH, HH, DH, MC) VALUES (?, ?, '01', ?)",
                              {i, i, QString("客户%1").arg(i)}),
                      "");
        // The page size is set before the open because the open already fetches the first page;
        // the count of 5 right after it shows that the rest is still waiting.
        c.setPacketRecords(5);
        ASSERT_TRUE(Openwithsql(c, "SELECT XH, MC FROM QRNYHZL ORDER BY XH DESC"));
        EXPECT_EQ(c.recordCount(), 5);
        EXPECT_TRUE(c.fetchAll()) << c.lastError().toStdString();
        ASSERT_EQ(c.recordCount(), customers);
        for (int row = 0; row < customers; ++row) {
            c.setRecNo(row);
            // Row positions start at 0 and the order is descending: with 23 customers, row 0 holds
            // 23 and row 22 holds 1.
            ASSERT_EQ(c.value("XH").toInt(), customers - row);
            ASSERT_EQ(c.text("MC"), QString("客户%1").arg(customers - row));
        }
        EXPECT_GT(getnextval("genxh"), 0) << "the connection answers the next request";
        c.setPacketRecords(-1);
    }
    EXPECT_TRUE(run.ui.m.shown.isEmpty());
}

TEST_P(ClientE2E, AFailingSelectIsLoggedAndTheClientGoesOn) {
    QRN_START_SERVER(sys);
    ClientRun run(sys);
    ASSERT_EQ(connecthost("本机"), "Y");
    ASSERT_EQ(loginuser("ADMIN", ServerFixture::kAdminPassword), "Y");
    // Neither column exists, and both names contain PC. The check of the message below therefore
    // holds whichever of the two an engine reports, and in whatever letter case.
    const QString bad = "SELECT SPCODEX, PCDATAX FROM QRNLDZL";
    EXPECT_FALSE(Openwithsql(frmqrndm->CdsQrntemp1, bad));
    const QStringList log = run.log();
    // A failing statement leaves three entries: the SQL, the error class and the message. A lost
    // connection adds a fourth, as ALostServerEndsTheClient shows.
    ASSERT_EQ(log.size(), 3);
    EXPECT_EQ(log[0], "Openwithsql-ls_sql:" + bad);
    EXPECT_EQ(log[1], "Openwithsql-E.ClassType.ClassName:EDatabaseError");
    EXPECT_TRUE(log[2].startsWith("Openwithsql-E.Message:"));
    EXPECT_TRUE(log[2].contains("PC", Qt::CaseInsensitive)) << "the message names the column";
    EXPECT_TRUE(run.ui.m.shown.isEmpty());
    EXPECT_FALSE(programEndRequested());
    // The same dataset is used again, which shows that the failure left both it and the connection
    // usable.
    EXPECT_TRUE(Openwithsql(frmqrndm->CdsQrntemp1, "SELECT * FROM QRNXTCS"));
    EXPECT_EQ(frmqrndm->CdsQrntemp1.recordCount(), 1);
}

TEST_P(ClientE2E, ALostServerEndsTheClient) {
    QRN_START_SERVER(sys);
    ClientRun run(sys);
    ASSERT_EQ(connecthost("127.0.0.1"), "Y");
    ASSERT_EQ(loginuser("ADMIN", ServerFixture::kAdminPassword), "Y");
    // The server process of this connection, from the socket server's log.
    QFile logFile(sys.apppath() + "scktsrvr.log");
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    const auto matches =
        QRegularExpression("served by process (\\d+)").globalMatch(QString::fromUtf8(logFile.readAll()));
    qint64 pid = 0;
    // Each match overwrites the one before, so pid ends as the process of the newest connection in
    // the log.
    for (auto it = matches; it.hasNext();) pid = it.next().captured(1).toLongLong();
    ASSERT_GT(pid, 0);
    // SIGKILL cannot be handled, so the process gets no chance to end the connection in an orderly
    // way or to tell the client.
    ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);
    // Signal 0 sends nothing and only asks whether the process exists. The loop waits up to 100
    // times 20 ms, two seconds, so the next request does not meet a server that is still going
    // down.
    for (int i = 0; i < 100 && ::kill(pid_t(pid), 0) == 0; ++i) QThread::msleep(20);

    EXPECT_FALSE(Openwithsql(frmqrndm->CdsQrntemp1, "SELECT * FROM QRNXTCS"));
    ASSERT_EQ(run.ui.m.shown.size(), 1);
    EXPECT_EQ(run.ui.m.shown[0].text, "网络断线,系统自动退出,请重新登录系统。");
    EXPECT_EQ(run.ui.m.shown[0].seconds, 5);
    EXPECT_EQ(run.ui.m.shown[0].kind, "no");
    // This is what sets a lost server apart from a failing SELECT: there the flag stays false and
    // no message is shown.
    EXPECT_TRUE(programEndRequested());
    const QStringList log = run.log();
    // The three usual entries of Openwithsql come first, and the network error follows as the
    // fourth.
    ASSERT_EQ(log.size(), 4);
    EXPECT_EQ(log[1], "Openwithsql-E.ClassType.ClassName:ESocketError");
    EXPECT_EQ(log[3], "网络错误");
    // The loss was told once; a further open connects anew and logs in again by itself.
    EXPECT_TRUE(Openwithsql(frmqrndm->CdsQrntemp1, "SELECT * FROM QRNXTCS"));
}

TEST_P(ClientE2E, TheDeskAsksOnceToTrustTheServerAndRefusesAChangedCertificate) {
    QRN_START_SERVER(sys);
    // Port 0 keeps the system's own port; false leaves its certificate unknown to the desk, so the
    // first connection has to ask.
    ClientRun run(sys, 0, false);
    const QString fp = sys.fingerprint();
    // An empty text is contained in every string, so without this check the search for the
    // fingerprint in the question would prove nothing.
    ASSERT_FALSE(fp.isEmpty());
    // The operator says no: no connection, nothing kept.
    const QString no = connecthost("127.0.0.1");
    EXPECT_TRUE(no.contains("没有信任")) << no.toStdString();
    ASSERT_EQ(run.ui.m.questions.size(), 1);
    EXPECT_TRUE(run.ui.m.questions[0].contains(fp)) << "the question shows the fingerprint";
    EXPECT_EQ(pinnedFingerprint("127.0.0.1", sys.port()), "");
    // Yes: connected, pinned, and not asked again.
    run.ui.m.answers = {true};
    ASSERT_EQ(connecthost("127.0.0.1"), "Y");
    EXPECT_EQ(pinnedFingerprint("127.0.0.1", sys.port()), fp);
    ASSERT_EQ(connecthost("127.0.0.1"), "Y");
    EXPECT_EQ(loginuser("ADMIN", ServerFixture::kAdminPassword), "Y");
    // The count covers the whole test so far: one question refused, one accepted, and none for the
    // connection after the pin was made.
    EXPECT_EQ(run.ui.m.questions.size(), 2);

    // The server's certificate made anew (another server on the address, or a new key): refused
    // without a question, and the pin stays.
    frmqrndm->midas.disconnect();
    // Certificate and key are removed together, and /REGSERVER then makes a new pair. The
    // comparison of fingerprints confirms that they really differ before the refusal is tested.
    ASSERT_TRUE(QFile::remove(sys.apppath() + "qrnsmain.crt"));
    ASSERT_TRUE(QFile::remove(sys.apppath() + "qrnsmain.key"));
    ASSERT_EQ(sys.runServer("/REGSERVER", sys.environment()), 0);
    ASSERT_NE(sys.fingerprint(), fp);
    const QString changed = connecthost("127.0.0.1");
    EXPECT_TRUE(changed.contains("证书与第一次连接时信任的不同")) << changed.toStdString();
    EXPECT_EQ(run.ui.m.questions.size(), 2);
    // The old pin has to survive the refusal; if the new fingerprint replaced it, the next attempt
    // would be accepted without a question.
    EXPECT_EQ(pinnedFingerprint("127.0.0.1", sys.port()), fp);

    // Plain TCP from the desk while the server takes TLS only: refused with the reason.
    writeini("不加密连接", "1");
    const QString plain = connecthost("127.0.0.1");
    EXPECT_TRUE(plain.contains("只接受加密连接")) << plain.toStdString();
}

TEST_P(ClientE2E, ConnecthostStartsTheLocalSocketServer) {
    QRN_START_SERVER(sys);
    // The desk gets a port other than the one sys listens on, so the running socket server cannot
    // answer in place of the one this test wants started.
    const quint16 port = qrn::test::unassignedPort();
    ClientRun run(sys, port);
    // Without the program beside the client: said so, and the connection fails.
    EXPECT_NE(connecthost("本机"), "Y");
    EXPECT_EQ(run.ui.m.texts(), QStringList{appdir + "scktsrvr文件不存在"});
    EXPECT_EQ(startedSocketServer(), 0);

    // The program is looked for in the client's own folder, as the path in the message above
    // shows, so a copy is placed there.
    ASSERT_TRUE(
        QFile::copy(QString::fromLocal8Bit(qgetenv("QRN_BIN_DIR")) + "/scktsrvr", appdir + "scktsrvr"));
    // The started socket server inherits this environment and through it uses the registry of the
    // test system. ClientRun does not clear this variable, so the test does so itself at its end.
    qputenv("QRN_REGISTRY", sys.environment().value("QRN_REGISTRY").toUtf8());
    frmqrndm->midas.setPort(port);
    const QString r = connecthost("");  // 3 bytes or less: this computer
    const qint64 pid = startedSocketServer();
    ASSERT_GT(pid, 0);
    EXPECT_EQ(r, "Y");
    EXPECT_EQ(frmqrndm->midas.address(), "127.0.0.1");
    EXPECT_EQ(loginuser("ADMIN", ServerFixture::kAdminPassword), "Y");
    // The client lets go of its connection before the socket server is stopped, so the end of the
    // server is not met as a lost connection.
    frmqrndm->midas.disconnect();
    ::kill(pid_t(pid), SIGTERM);
    for (int i = 0; i < 100 && ::kill(pid_t(pid), 0) == 0; ++i) QThread::msleep(20);
    qunsetenv("QRN_REGISTRY");
}

INSTANTIATE_TEST_SUITE_P(Engines, ClientE2E, ::testing::ValuesIn(qrn::test::engines()),
                         qrn::test::engineParamName);

TEST(ClientProgram, ASecondClientIsRefused) {
    qrn::test::TempDir first, second, runtime;
    ASSERT_TRUE(
        QFile::copy(QString::fromLocal8Bit(qgetenv("QRN_BIN_DIR")) + "/qrncmain", first.file("qrncmain")));
    // Set to 0, this entry allows one client only; startupGuard lets more than one run when it is
    // 1.
    qrn::writeinistr(first.path(), "重复启动", "0");
    qrn::writeinistr(first.path(), "最佳像素", "0");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The runtime folder decides where the client puts its lock, so a desk already running on this
    // machine does not disturb the test, nor the test the desk.
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("QRN_PORT", "1");
    QProcess client;
    client.setProcessEnvironment(env);
    client.start(first.file("qrncmain"), {});
    ASSERT_TRUE(client.waitForStarted());
    // The first client holds the lock once its login dialog is up.
    const QString lock = runtime.path() + "qrn.lock";
    // Waits up to 250 times 20 ms, five seconds, for the lock file to appear.
    for (int i = 0; i < 250 && !QFile::exists(lock); ++i) QThread::msleep(20);
    ASSERT_TRUE(QFile::exists(lock));

    resetSession();
    // This process now plays the second client with a program folder of its own. The two have only
    // the lock in common, so the refusal must come from it.
    appdir = second.path();
    MessengerScope ui;
    SingleInstance guard(lock);
    EXPECT_FALSE(startupGuard(guard));
    EXPECT_EQ(ui.m.errors, QStringList{"系统已在运行！"});
    appdir.clear();

    // The client is killed instead of closed, so it cannot tidy up. The lock must be free all the
    // same, or a crash would keep the desk from starting again.
    client.kill();
    client.waitForFinished();
    SingleInstance after(lock);
    EXPECT_TRUE(after.acquire()) << "the lock of an ended client is free";
}
