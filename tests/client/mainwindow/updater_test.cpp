// The updater against a local HTTP server of the test: a signed build replaces the program and
// writes "版本信息"; a build of 3833 bytes, a bad signature and a server error leave the program
// and the version as they were; the menu command ends the desk after an update.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "definevar.h"
#include "deskrun.h"
#include "fakes.h"
#include "inifile.h"
#include "maincommands.h"
#include "modalwatch.h"
#include "qrnhttp.h"
#include "settings.h"
#include "testdb.h"
#include "updatesign.h"

using namespace qrn::client;
using namespace qrn::client::test;

namespace {

// Serves fixed answers by path, one request per connection.
class TinyHttp : public QTcpServer {
  public:
    struct Answer {
        int status = 200;
        QByteArray body;
        bool stall = false;  // sends the head and half the body, then nothing more
    };
    QHash<QString, Answer> answers;

    TinyHttp() {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    const QByteArray head = s->peek(8192);
                    if (!head.contains("\r\n\r\n")) return;
                    const QString path = QString::fromLatin1(head.split(' ').value(1));
                    const Answer a = answers.value(path, {404, "not found"});
                    const QByteArray reply = "HTTP/1.1 " + QByteArray::number(a.status) + " X\r\nContent-Length: " +
                                            QByteArray::number(a.body.size()) + "\r\nConnection: close\r\n\r\n";
                    if (a.stall) {
                        s->write(reply + a.body.left(a.body.size() / 2));
                        return;
                    }
                    s->write(reply + a.body);
                    s->disconnectFromHost();
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/softdown/ver3/mdb").arg(serverPort()); }
};

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class UpdaterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        appdir = dir.path();
        clearSettings();
        ASSERT_TRUE(qrn::makeUpdateKeys(&publicKey, &secretKey));
        writeini(kUpdateKeyKey, publicKey);
        writeini(QStringLiteral("版本信息"), QStringLiteral("3.1"));
        writeFile(updateProgramPath(), "old program");
        pstr_xtcs.HTTPBZ = QStringLiteral("3.2");
        pstr_xtcs.HTTPIP = http.base();
        updatebz = 0;
    }
    void TearDown() override {
        pstr_xtcs = {};
        updatebz = 0;
        appdir.clear();
    }
    // Publishes a build of size bytes with its signature (by key, the right one unless given).
    void publish(int size, const QString& key = {}) {
        const QByteArray program(size, 'x');
        http.answers["/softdown/ver3/mdb/qrncmain"] = {200, program};
        http.answers["/softdown/ver3/mdb/qrncmain.sig"] = {
            200, qrn::signUpdate("3.2", program, key.isEmpty() ? secretKey : key).toLatin1()};
    }
    // Opens the updater, starts the download and waits until it closed or gave its error.
    void download(bool expectClose = true) {
        Tfrmqrnhttp form;
        form.show();
        QTest::mouseClick(form.btngetfile, Qt::LeftButton);
        EXPECT_FALSE(form.btngetfile->isEnabled());
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !form.isVisible() || !ui.m.errors.isEmpty() || !ui.m.infos.isEmpty(); }, 10000));
        EXPECT_EQ(form.isVisible(), !expectClose);
    }
    void expectNothingReplaced() {
        EXPECT_EQ(updatebz, 0);
        EXPECT_EQ(fileBytes(updateProgramPath()), "old program");
        EXPECT_FALSE(QFile::exists(updateDownloadPath()));
        EXPECT_EQ(readini(QStringLiteral("版本信息"), {}), "3.1");
        ASSERT_EQ(ui.m.errors.size(), 1);
        EXPECT_TRUE(ui.m.errors[0].startsWith(kUpdateError)) << ui.m.errors[0].toStdString();
    }

    qrn::test::TempDir dir;
    MessengerScope ui;
    TinyHttp http;
    QString publicKey, secretKey;
};

}  // namespace

TEST_F(UpdaterTest, ASignedBuildReplacesTheProgramAndWritesTheVersion) {
    publish(5000);
    download();
    EXPECT_EQ(updatebz, 1);
    EXPECT_EQ(fileBytes(updateProgramPath()), QByteArray(5000, 'x'));
    EXPECT_TRUE(QFile::permissions(updateProgramPath()) & QFileDevice::ExeOwner);
    EXPECT_FALSE(QFile::exists(updateDownloadPath()));
    EXPECT_EQ(readini(QStringLiteral("版本信息"), {}), "3.2");
    // A success is told in a plain box, not in the error box.
    EXPECT_EQ(ui.m.infos, QStringList{kUpdateDone});
    EXPECT_EQ(ui.m.errors, QStringList{});
}

TEST_F(UpdaterTest, ABuildOf3833BytesIsRefused) {
    publish(int(kSmallestUpdate));
    download();
    expectNothingReplaced();
}

TEST_F(UpdaterTest, ABadSignatureIsRefused) {
    QString otherPublic, otherSecret;
    ASSERT_TRUE(qrn::makeUpdateKeys(&otherPublic, &otherSecret));
    publish(5000, otherSecret);
    download();
    expectNothingReplaced();
    EXPECT_TRUE(ui.m.errors[0].endsWith("签名与程序或版本不符")) << ui.m.errors[0].toStdString();
    // Without a public key in the settings nothing is trusted either.
    ui.m.errors.clear();
    publish(5000);
    writeini(kUpdateKeyKey, QString());
    download();
    expectNothingReplaced();
}

// A build of the same or an older version is not fetched at all; a stalled download is given up
// after the time-out, one past the size cap is dropped; every reason is the operator's language.
TEST_F(UpdaterTest, OlderBuildsStallsAndOversizedFilesAreRefused) {
    struct Case {
        const char* label;
        const char* installed;
        bool fetched;
    } labels[] = {{"3.1", "3.1", false}, {"3.0.9", "3.1", false}, {"abc", "3.1", false},
                  {"3.10", "3.9", true},  {"3.2", "", true}};
    for (const Case& c : labels) {
        SCOPED_TRACE(c.label);
        const QString no = updateVersionRefusal(c.label, c.installed);
        EXPECT_EQ(no.isEmpty(), c.fetched) << no.toStdString();
    }
    // Signed as 3.1 and published as 3.1: refused before anything is fetched.
    const QByteArray program(5000, 'x');
    http.answers["/softdown/ver3/mdb/qrncmain"] = {200, program};
    http.answers["/softdown/ver3/mdb/qrncmain.sig"] = {200, qrn::signUpdate("3.1", program, secretKey).toLatin1()};
    pstr_xtcs.HTTPBZ = QStringLiteral("3.1");
    download(false);
    expectNothingReplaced();
    EXPECT_TRUE(ui.m.errors[0].contains("版本 3.1 不比当前版本 3.1 新")) << ui.m.errors[0].toStdString();

    pstr_xtcs.HTTPBZ = QStringLiteral("3.2");
    ui.m.errors.clear();
    writeini(kUpdateTimeoutKey, QStringLiteral("1"));
    publish(5000);
    http.answers["/softdown/ver3/mdb/qrncmain"].stall = true;
    download(false);
    expectNothingReplaced();
    EXPECT_TRUE(ui.m.errors[0].contains("下载超时")) << ui.m.errors[0].toStdString();

    ui.m.errors.clear();
    writeini(kUpdateCapKey, QStringLiteral("1"));
    publish(3 << 20);
    download(false);
    expectNothingReplaced();
    EXPECT_TRUE(ui.m.errors[0].contains("文件超过上限 1 MB")) << ui.m.errors[0].toStdString();
}

TEST_F(UpdaterTest, AServerErrorLeavesTheFormOpenAndTheProgramAlone) {
    http.answers["/softdown/ver3/mdb/qrncmain"] = {500, QByteArray(5000, 'x')};
    download(false);
    expectNothingReplaced();
}

TEST_F(UpdaterTest, AShortUnitAddressTakesTheDefaultOfTheDialect) {
    writeini(kUpdateAddressKey, QStringLiteral("http://updates.example"));
    pstr_xtcs.DBTYPE = QStringLiteral("MDB");
    pstr_xtcs.HTTPIP = QStringLiteral("http://a.example/xy");  // 19 bytes
    {
        Tfrmqrnhttp form;
        EXPECT_EQ(form.URLEdit->text(), "http://updates.example/softdown/ver3/mdb/qrncmain ");
        EXPECT_EQ(form.FileNameEdit->text(), updateDownloadPath() + " ");
    }
    pstr_xtcs.HTTPIP = QStringLiteral("http://a.example/xyz");  // 20 bytes
    Tfrmqrnhttp form;
    EXPECT_EQ(form.URLEdit->text(), "http://a.example/xyz/qrncmain ");
    EXPECT_EQ(defaultUpdateAddress("http://u.example/", "ORACLE"), "http://u.example/softdown/ver3/ora");
    EXPECT_EQ(defaultUpdateAddress("http://u.example", "IB"), "http://u.example/softdown/ver3/gdb");
    EXPECT_EQ(defaultUpdateAddress("", "MDB"), "");
    // "当前版本:" with a version never written is empty.
    writeini(QStringLiteral("版本信息"), QString());
    form.show();
    EXPECT_EQ(form.ver1->text(), "当前版本:");
    EXPECT_EQ(form.ver2->text(), "最新版本:3.2");
}

class UpdaterMenuTest : public ::testing::TestWithParam<qrn::db::Engine> {};

TEST_P(UpdaterMenuTest, TheMenuCommandEndsTheDeskAfterAnUpdate) {
    QRN_START_SERVER(sys);
    DeskRun run(sys);
    Tfrmqrnmain& w = *run.win;
    TinyHttp http;
    QString pk, sk;
    ASSERT_TRUE(qrn::makeUpdateKeys(&pk, &sk));
    writeini(kUpdateKeyKey, pk);
    writeFile(updateProgramPath(), "old program");
    pstr_xtcs.HTTPBZ = QStringLiteral("3.2");
    pstr_xtcs.HTTPIP = http.base();
    const QByteArray program(6000, 'n');
    http.answers["/softdown/ver3/mdb/qrncmain"] = {200, program};
    http.answers["/softdown/ver3/mdb/qrncmain.sig"] = {200, qrn::signUpdate("3.2", program, sk).toLatin1()};
    w.show();
    // Closed without a download: the desk goes on.
    {
        ModalWatch watch;
        w.commands().action("qrnmain_help2")->trigger();
        ASSERT_EQ(watch.seen.size(), 1);
        EXPECT_EQ(watch.seen[0].code, "http");
    }
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(programEndRequested());
    // With a download: "升级成功,退出系统! " and the desk closes without its quit question.
    ModalWatch watch;
    watch.closeIt = false;
    watch.act = [](QWidget* d) {
        QTest::mouseClick(d->findChild<QPushButton*>("btngetfile"), Qt::LeftButton);
    };
    w.commands().action("qrnmain_help2")->trigger();
    EXPECT_EQ(fileBytes(updateProgramPath()), program);
    EXPECT_TRUE(run.ui.m.texts().contains(kUpdatedQuit));
    EXPECT_TRUE(run.ui.m.questions.isEmpty());
    EXPECT_TRUE(programEndRequested());
    EXPECT_FALSE(w.isVisible());
    updatebz = 0;
    pstr_xtcs = {};
}

INSTANTIATE_TEST_SUITE_P(Engines, UpdaterMenuTest, ::testing::Values(qrn::db::Engine::SQLite),
                         qrn::test::engineParamName);
