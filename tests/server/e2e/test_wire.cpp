// The wire and the login over the socket on both engines, as an attacker tries them: guessing,
// parallel tries, forged codes, silent connections and dense frames are refused and change
// nothing; the login crosses encrypted and a recording of it logs nobody in; plain TCP only when
// both sides allow it.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCborValue>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QtEndian>
#include <atomic>
#include <functional>
#include <latch>
#include <thread>

#include "frame.h"
#include "inifile.h"
#include "logintexts.h"
#include "requests.h"
#include "serverfixture.h"

using qrn::db::Engine;
using qrn::test::ServerFixture;
using qrn::wire::Client;
using qrn::wire::OpenResult;

class Wire : public ::testing::TestWithParam<Engine> {};

namespace {

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What an attempt must leave as it was: the failure counts and the staff rows (hashes included).
QString state(const ServerFixture& sys) {
    QString s = QString::fromUtf8(fileBytes(sys.apppath() + "loginfail.dat"));
    auto d = sys.database();
    qrn::db::ResultSet rs;
    EXPECT_EQ(d->select("SELECT XH, DM, DH, MM FROM YGZL ORDER BY XH", {}, &rs), "");
    for (const auto& row : rs.rows)
        for (const QVariant& v : row) s += '|' + v.toString();
    return s;
}

// The server processes of the system now running.
QList<int> serverProcesses(const ServerFixture& sys) {
    QList<int> pids;
    const QString exe = QFileInfo(sys.apppath() + "qrnsmain").canonicalFilePath();
    for (const QString& e : QDir("/proc").entryList(QDir::Dirs)) {
        bool ok = false;
        const int pid = e.toInt(&ok);
        if (ok && QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() == exe) pids << pid;
    }
    return pids;
}

// A field of /proc/PID/status in kB (VmHWM, VmRSS); -1 when the process is gone.
qint64 statusKb(int pid, const char* field) {
    for (const QByteArray& line : fileBytes(QStringLiteral("/proc/%1/status").arg(pid)).split('\n'))
        if (line.startsWith(field)) return line.mid(qstrlen(field) + 1).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// A relay between one client and the system that keeps what the client sent.
class Recorder {
  public:
    explicit Recorder(quint16 target) {
        listen_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
        bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(listen_, 1);
        socklen_t len = sizeof a;
        getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this, target] { relay(target); });
    }
    ~Recorder() {
        if (thread_.joinable()) thread_.join();
        close(listen_);
    }
    quint16 port() const { return port_; }
    // What the client sent, once it has closed.
    QByteArray sent() {
        if (thread_.joinable()) thread_.join();
        return sent_;
    }

  private:
    void relay(quint16 target) {
        const int c = accept(listen_, nullptr, nullptr);
        const int s = qrn::test::rawConnect("127.0.0.1", target);
        pollfd p[2] = {{c, POLLIN, 0}, {s, POLLIN, 0}};
        char buf[65536];
        for (bool open = true; open && poll(p, 2, 10000) > 0;) {
            for (int i = 0; i < 2 && open; ++i) {
                if (!p[i].revents) continue;
                const ssize_t n = recv(p[i].fd, buf, sizeof buf, 0);
                if (n <= 0) {
                    open = false;
                    break;
                }
                if (i == 0) sent_.append(buf, n);
                send(p[1 - i].fd, buf, size_t(n), MSG_NOSIGNAL);
            }
        }
        close(c);
        close(s);
    }

    int listen_ = -1;
    quint16 port_ = 0;
    std::thread thread_;
    QByteArray sent_;
};

// The counts of loginfail.dat for one key.
int failures(const ServerFixture& sys, const QString& key) {
    for (const QByteArray& line : fileBytes(sys.apppath() + "loginfail.dat").split('\n')) {
        const QList<QByteArray> f = line.split('\t');
        if (f.size() == 4 && QByteArray::fromPercentEncoding(f[0]) == key.toUtf8()) return f[1].toInt();
    }
    return 0;
}

QVariant keyCounter(const ServerFixture& sys) {
    qrn::db::ResultSet rs;
    sys.database()->select("SELECT GID FROM DUAL", {}, &rs);
    return rs.rows.value(0).value(0);
}

}  // namespace

TEST_P(Wire, GuessesForgedCodesAndDenseFramesAreRefusedAndChangeNothing) {
    QRN_START_SERVER(sys);
    const QString pw = ServerFixture::kAdminPassword;
    const auto login = [&](const QString& code, const QString& password) {
        auto c = sys.connect(false);
        OpenResult out;
        if (!c) return QStringLiteral("no connection");
        if (!c->login(code, password, &out)) return c->error();
        return out.rows.isEmpty() ? QStringLiteral("no row") : QStringLiteral("logged in");
    };
    // A frame of one-byte integers after a login, of size bytes: {"id": 1, "op": "nextval", "name":
    // "genxh", "junk": [0, 0, ...]}. Returns the error frame's text; *peakKb the server's peak memory.
    const auto denseFrame = [&](qint64 size, qint64* peakKb) {
        auto raw = sys.rawConnection();
        if (!raw) return QStringLiteral("no connection");
        qrn::wire::OpenRequest r;
        r.provider = "PQrnLogin";
        r.params = {{"as_dm", "ADMIN"}, {"as_mm", pw}};
        QCborMap req = qrn::wire::buildOpen(r);
        req.insert(QStringLiteral("id"), 9);
        raw->write(qrn::wire::encodeFrame(req));
        raw->waitForBytesWritten(5000);
        raw->waitForReadyRead(10000);
        raw->readAll();
        const QList<int> pids = serverProcesses(sys);
        QByteArray body = QCborValue(QCborMap{{QStringLiteral("id"), 1},
                                              {QStringLiteral("op"), QStringLiteral("nextval")},
                                              {QStringLiteral("name"), QStringLiteral("genxh")}})
                              .toCbor();
        body[0] = char(0xa4);  // four pairs: the array follows
        body += QByteArray::fromHex("646a756e6b") + QByteArray::fromHex("9a");
        QByteArray count(4, '\0');
        const qint64 items = size - body.size() - 4;
        qToBigEndian<quint32>(quint32(items), count.data());
        body += count + QByteArray(items, '\0');
        std::atomic<bool> done{false};
        std::atomic<qint64> peak{0};
        std::thread watch([&] {
            while (!done) {
                for (int pid : pids) peak = qMax<qint64>(peak.load(), statusKb(pid, "VmHWM:"));
                QThread::msleep(2);
            }
        });
        raw->write(qrn::wire::frameOf(body));
        QByteArray got;
        while (raw->state() == QAbstractSocket::ConnectedState && raw->waitForReadyRead(30000)) got += raw->readAll();
        got += raw->readAll();
        done = true;
        watch.join();
        *peakKb = peak;
        return qrn::test::frameError(got);
    };

    // Six failures of ADMIN just now: its delay (8 s) runs.
    {
        QFile f(sys.apppath() + "loginfail.dat");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("dm%3AADMIN\t6\t" + QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + "\t0\n");
    }
    const struct {
        const char* what;
        std::function<QString()> attempt;
        QString refusal;  // contained in the answer
    } cases[] = {
        {"the right password inside the delay of failures", [&] { return login("ADMIN", pw); }, "秒后再试"},
        {"a code with a tab and line breaks, which would write lines of the failure file",
         [&] { return login("X\t-9\n0", "wrong"); }, "控制字符"},
        {"a code longer than YGZL.DM", [&] { return login("ADMIN0000000", pw); }, "过长"},
        {"a plain connection to a server that takes TLS only",
         [&] {
             Client c;
             c.setTransport({true, {}});
             if (!c.connectToHost("127.0.0.1", sys.port())) return c.error();
             OpenResult out;
             return c.login("ADMIN", pw, &out) ? QStringLiteral("answered") : c.error();
         },
         "只接受加密连接"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString before = state(sys);
        const QString answer = c.attempt();
        EXPECT_TRUE(answer.contains(c.refusal)) << answer.toStdString();
        EXPECT_EQ(state(sys), before) << "nothing changed";
    }

    // A frame denser than one item per two bytes is refused with the memory of its bytes alone.
    QFile::remove(sys.apppath() + "loginfail.dat");
    qint64 peakKb = 0;
    const QString e = denseFrame(20 << 20, &peakKb);
    const QString before = state(sys);
    EXPECT_TRUE(e.contains("items in")) << e.toStdString();
    EXPECT_GT(peakKb, 0);
#ifndef __SANITIZE_ADDRESS__  // the sanitizer's own bookkeeping is larger than the frame
    EXPECT_LT(peakKb, 160 * 1024) << "a 20 MiB frame of one-byte items";
#endif
    EXPECT_TRUE(sys.connect()) << "the system still serves";
    EXPECT_EQ(state(sys), before) << "the refused frame changed nothing";
}

TEST_P(Wire, ParallelTriesOfOneCodeAreCountedNotQueued) {
    QRN_START_SERVER(sys);
    constexpr int kTries = 19;
    std::atomic<int> checked{0}, refused{0}, other{0};
    // Each connects in its own thread, all try at once, and their connections stay open until the
    // test has looked at the database's.
    std::latch connected(kTries), tried(kTries + 1), release(1);
    std::vector<std::thread> th;
    for (int i = 0; i < kTries; ++i)
        th.emplace_back([&] {
            auto cl = sys.connect(false);
            connected.arrive_and_wait();
            OpenResult out;
            if (!cl) {
                other++;
            } else if (cl->login("ADMIN", "guess", &out)) {
                (out.rows.isEmpty() ? checked : other)++;
            } else {
                (qrn::loginRetrySeconds(cl->error()) >= 0 ? refused : other)++;
            }
            tried.count_down();
            release.wait();
        });
    tried.arrive_and_wait();
    EXPECT_EQ(other, 0);
    EXPECT_GE(checked, 1);
    EXPECT_GE(refused, 1);
    EXPECT_EQ(checked + refused, kTries);
    // Every check was counted, and only checks were.
    EXPECT_EQ(failures(sys, "dm:ADMIN"), checked.load());
    // After their attempts the connections, still open, hold no database connection.
    if (GetParam() == Engine::PostgreSQL) {
        qrn::db::ResultSet rs;
        sys.database()->select(
            "SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() AND usename <> current_user",
            {}, &rs);
        EXPECT_EQ(rs.rows.value(0).value(0).toInt(), 0);
    }
    release.count_down();
    for (auto& t : th) t.join();
}

TEST_P(Wire, SilentConnectionsCannotTakeTheProcessesOfALogin) {
    // The defaults of the waiting limits, on the command line.
    QRN_START_SERVER_WITH(sys, QStringList({"--max-waiting", "64", "--max-waiting-per-peer", "4"}));
    // 20 connections from each of 12 addresses that never send a byte.
    std::vector<int> silent;
    for (int a = 1; a <= 12; ++a)
        for (int i = 0; i < 20; ++i) {
            const int fd = qrn::test::rawConnect(qPrintable(QStringLiteral("127.0.1.%1").arg(a)), sys.port());
            ASSERT_GE(fd, 0);
            silent.push_back(fd);
        }
    int refused = 0;
    for (int fd : silent) refused += qrn::test::frameError(qrn::test::readToClose(fd, 100)).contains("未登录连接过多");
    EXPECT_EQ(refused, 12 * 16) << "four of each address wait";
    // They hold no database connection, and a waiting process's data is capped.
    const QList<int> waiting = serverProcesses(sys);
    EXPECT_GE(waiting.size(), 48);
    EXPECT_LE(waiting.size(), 49);  // and perhaps the fixture's probe, on its way out
    if (!waiting.isEmpty()) {
        // "Max data size  SOFT  HARD  bytes": the soft limit lets it grow by 256 MiB at most.
        qint64 soft = -1;
        for (const QByteArray& line : fileBytes(QStringLiteral("/proc/%1/limits").arg(waiting[0])).split('\n'))
            if (line.startsWith("Max data size")) soft = line.mid(13).simplified().split(' ').value(0).toLongLong();
        const qint64 data = statusKb(waiting[0], "VmData:") * 1024;
        EXPECT_GT(soft, 0);
        EXPECT_LE(soft - data, 256ll << 20);
    }
    if (GetParam() == Engine::PostgreSQL) {
        qrn::db::ResultSet rs;
        sys.database()->select(
            "SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() AND usename <> current_user",
            {}, &rs);
        EXPECT_EQ(rs.rows.value(0).value(0).toInt(), 0);
    }
    EXPECT_TRUE(sys.connect()) << "a real login still gets in";
    for (int fd : silent) close(fd);
}

// A password check that finds no memory says so: it is no wrong password. And the attempts that
// one connection has refused leave the memory for its next check (the engine does not matter).
TEST(WireMemory, ACheckWithoutMemoryIsSaidSoAndRefusalsLeaveRoomForTheNext) {
    ServerFixture sys(Engine::SQLite);
    ASSERT_EQ(sys.problem().toStdString(), "");
    // Less than the 64 MiB of one check before the login.
    ASSERT_TRUE(qrn::writeinistr(sys.apppath(), "登录前内存上限", "40"));
    OpenResult out;
    {
        auto c = sys.connect(false);
        ASSERT_TRUE(c);
        EXPECT_FALSE(c->login("ADMIN", ServerFixture::kAdminPassword, &out));
        EXPECT_EQ(c->error().toStdString(), qrn::kVerifyNoMemory.toStdString());
        const QString log = QString::fromUtf8(fileBytes(sys.apppath() + "PCERRORLOG.INI"));
        EXPECT_TRUE(log.contains("密码无法验证")) << log.toStdString();
        EXPECT_FALSE(log.contains("登录失败")) << log.toStdString();
    }
    ASSERT_TRUE(qrn::writeinistr(sys.apppath(), "登录前内存上限", "256"));
    auto c = sys.connect(false);
    ASSERT_TRUE(c);
    for (int i = 0; i < 200; ++i) c->login("C99", "guess", &out);  // refused while the delay runs
    EXPECT_TRUE(ServerFixture::tryLogin(*c, "ADMIN", ServerFixture::kAdminPassword, &out)) << c->error().toStdString();
    EXPECT_EQ(out.rows.size(), 1);
}

TEST_P(Wire, TheLoginCrossesEncryptedAndARecordingLogsNobodyIn) {
    QRN_START_SERVER(sys);
    const QByteArray pw = ServerFixture::kAdminPassword.toUtf8();
    QByteArray recorded;
    {
        Recorder rec(sys.port());
        Client c;
        c.setTransport(sys.transport());
        ASSERT_TRUE(c.connectToHost("127.0.0.1", rec.port())) << c.error().toStdString();
        ASSERT_TRUE(ServerFixture::login(c, "ADMIN", ServerFixture::kAdminPassword));
        qint64 key = 0;
        ASSERT_TRUE(c.nextval("genxh", &key));
        c.disconnectFromHost();
        recorded = rec.sent();
    }
    ASSERT_GT(recorded.size(), 100);
    EXPECT_FALSE(recorded.contains(pw));
    EXPECT_FALSE(recorded.contains("PQrnLogin"));
    // The same bytes again on a new connection: the handshake cannot be replayed, so neither the
    // login nor the key drawn after it happen again.
    const QVariant counter = keyCounter(sys);
    const int fd = qrn::test::rawConnect("127.0.0.1", sys.port());
    ASSERT_GE(fd, 0);
    send(fd, recorded.constData(), size_t(recorded.size()), MSG_NOSIGNAL);
    const QByteArray answer = qrn::test::readToClose(fd, 5000);
    close(fd);
    EXPECT_FALSE(answer.contains("ADMIN"));
    EXPECT_EQ(keyCounter(sys), counter);
    QThread::msleep(700);  // the socket server reaps its children twice a second
    EXPECT_FALSE(fileBytes(sys.apppath() + "scktsrvr.log").contains("killed by signal"))
        << "the server process ended the broken handshake, not a crash";
}

TEST_P(Wire, PlainTcpOnlyWhenBothSidesSaySo) {
    QRN_START_SERVER(sys);
    Client plain;
    plain.setTransport({true, {}});
    OpenResult out;
    ASSERT_TRUE(plain.connectToHost("127.0.0.1", sys.port()));
    EXPECT_FALSE(plain.login("ADMIN", ServerFixture::kAdminPassword, &out));
    EXPECT_TRUE(plain.error().contains("只接受加密连接")) << plain.error().toStdString();

    qrn::writeinistr(sys.apppath(), "不加密连接", "1");
    ASSERT_TRUE(plain.connectToHost("127.0.0.1", sys.port()));
    EXPECT_TRUE(ServerFixture::login(plain, "ADMIN", ServerFixture::kAdminPassword));
    qint64 key = 0;
    EXPECT_TRUE(plain.nextval("genxh", &key));
    EXPECT_TRUE(sys.connect()) << "TLS clients are still served";
    // What plain TCP means: the password crosses as it was typed.
    Recorder rec(sys.port());
    Client seen;
    seen.setTransport({true, {}});
    ASSERT_TRUE(seen.connectToHost("127.0.0.1", rec.port()));
    seen.login("ADMIN", ServerFixture::kAdminPassword, &out);
    seen.disconnectFromHost();
    EXPECT_TRUE(rec.sent().contains(ServerFixture::kAdminPassword.toUtf8()));
}

INSTANTIATE_TEST_SUITE_P(Engines, Wire, ::testing::ValuesIn(qrn::test::engines()), qrn::test::engineParamName);
