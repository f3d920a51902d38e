#include "serverfixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCborMap>
#include <QCborValue>
#include <QtEndian>

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <QDeadlineTimer>

#include "inifile.h"
#include "logintexts.h"
#include "tls.h"

namespace qrn::test {

namespace {
QString binDir() {
    const QByteArray b = qgetenv("QRN_BIN_DIR");
    return b.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../bin") : QString::fromLocal8Bit(b);
}

}  // namespace

int rawConnect(const char* from, quint16 port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, from, &a.sin_addr);
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return close(fd), -1;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) return close(fd), -1;
    return fd;
}

QByteArray readToClose(int fd, int timeoutMs) {
    QByteArray got;
    char buf[65536];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) break;
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        got.append(buf, n);
    }
    return got;
}

QString frameError(const QByteArray& bytes) {
    if (bytes.size() < 4) return {};
    return QCborValue::fromCbor(bytes.mid(4, qFromBigEndian<quint32>(bytes.constData())))
        .toMap()
        .value(QStringLiteral("error"))
        .toString();
}

quint16 unassignedPort() {
    for (int i = 0; i < 500; ++i) {
        const quint16 port = quint16(10000 + QRandomGenerator::global()->bounded(10000));
        QTcpServer s;
        if (s.listen(QHostAddress::Any, port)) return port;
    }
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

void ensureCoreApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "qrntest";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
}

QProcessEnvironment ServerFixture::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QRN_REGISTRY"), dir_.file(QStringLiteral("registry.ini")));
    env.remove(QStringLiteral("QRN_ADMIN_PASSWORD"));
    return env;
}

int ServerFixture::runServer(const QString& sw, const QProcessEnvironment& env, QString* output) const {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(dir_.file(QStringLiteral("qrnsmain")), {sw});
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    if (output) *output = QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

ServerFixture::ServerFixture(db::Engine e, const QStringList& scktsrvrArgs) {
    ensureCoreApplication();
    const QString exe = dir_.file(QStringLiteral("qrnsmain"));
    if (!QFile::copy(binDir() + QStringLiteral("/qrnsmain"), exe)) {
        problem_ = QStringLiteral("cannot copy qrnsmain from %1").arg(binDir());
        return;
    }
    if (e == db::Engine::PostgreSQL) {
        pg_ = std::make_unique<TestDb>(e);
        if (!pg_->db()) {
            problem_ = pg_->skipReason();
            return;
        }
        cfg_ = pg_->config();
        const QString ini = dir_.path();
        writeinistr(ini, QStringLiteral("wpqrn.engine"), QStringLiteral("PostgreSQL"));
        writeinistr(ini, QStringLiteral("wpqrn.host"), cfg_.host);
        writeinistr(ini, QStringLiteral("wpqrn.port"), QString::number(cfg_.port));
        writeinistr(ini, QStringLiteral("wpqrn.database"), cfg_.database);
        // The server runs as the ordinary roles; the fixture's own connection (database()) stays the
        // superuser's, to look at what the server did.
        // The server refuses a superuser: a cluster without the roles cannot run a server.
        if (pgServerUser().isEmpty() || pgAuthUser().isEmpty() || pgOwnerUser().isEmpty()) {
            problem_ = QStringLiteral("the PostgreSQL cluster has not the roles of scripts/pgsetup.sh");
            return;
        }
        writeinistr(ini, QStringLiteral("wpqrn.user"), pgServerUser());
        writeinistr(ini, QStringLiteral("wpqrn.authuser"), pgAuthUser());
        writeinistr(ini, QStringLiteral("wpqrn.owneruser"), pgOwnerUser());
    } else {
        cfg_.engine = e;
        cfg_.file = dir_.file(QStringLiteral("wpqrn.db"));
    }
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("QRN_ADMIN_PASSWORD"), kAdminPassword);
    QString out;
    if (runServer(QStringLiteral("/CREATEDB"), env, &out) != 0) {
        problem_ = QStringLiteral("qrnsmain /CREATEDB failed: ") + out;
        return;
    }
    if (runServer(QStringLiteral("/REGSERVER"), environment(), &out) != 0) {
        problem_ = QStringLiteral("qrnsmain /REGSERVER failed: ") + out;
        return;
    }
    port_ = unassignedPort();
    sock_.setProcessEnvironment(environment());
    // Its log lines (a connection, an ending, for each client) would bury a failure's message in
    // the test's output; they go to a file, of which the destructor shows what is not routine
    // (the server processes' own errors and sanitizer reports come through this channel too).
    sock_.setStandardOutputFile(dir_.file(QStringLiteral("scktsrvr.stderr")));
    sock_.setProcessChannelMode(QProcess::MergedChannels);
    QStringList args =
        QStringList{QStringLiteral("--port"), QString::number(port_),
                    QStringLiteral("--bind"), QStringLiteral("127.0.0.1"),
                    QStringLiteral("--log"),  dir_.file(QStringLiteral("scktsrvr.log"))} +
        scktsrvrArgs;
    // Every client of a test comes from 127.0.0.1, many at once: more of them may wait for their
    // login, or be served while the processes of clients just gone still end, than the defaults
    // let one address (tests of those limits set them themselves).
    if (!scktsrvrArgs.contains(QStringLiteral("--max-waiting-per-peer")))
        args << QStringLiteral("--max-waiting-per-peer") << QStringLiteral("60");
    if (!scktsrvrArgs.contains(QStringLiteral("--max-per-peer")))
        args << QStringLiteral("--max-per-peer") << QStringLiteral("60");
    sock_.start(binDir() + QStringLiteral("/scktsrvr"), args);
    if (!sock_.waitForStarted()) {
        problem_ = QStringLiteral("scktsrvr did not start");
        return;
    }
    for (int i = 0; i < 200; ++i) {
        QTcpSocket probe;
        probe.connectToHost(QStringLiteral("127.0.0.1"), port_);
        if (probe.waitForConnected(100)) {
            probe.abort();
            return;
        }
        QThread::msleep(20);
    }
    problem_ = QStringLiteral("scktsrvr does not answer on port %1").arg(port_);
}

ServerFixture::~ServerFixture() {
    if (sock_.state() != QProcess::NotRunning) {
        sock_.terminate();
        if (!sock_.waitForFinished(5000)) {
            sock_.kill();
            sock_.waitForFinished();
        }
    }
    showUnusualOutput();
}

void ServerFixture::showUnusualOutput() const {
    QFile f(dir_.file(QStringLiteral("scktsrvr.stderr")));
    if (!f.open(QIODevice::ReadOnly)) return;
    static const QRegularExpression routine(QStringLiteral(
        "^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d (connection from .* served by process \\d+|server process \\d+ "
        "ended with code 0|listening on .*|stopped)$"));
    QByteArray shown;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine();
        if (!routine.match(QString::fromUtf8(line).trimmed()).hasMatch()) shown += line;
    }
    if (!shown.isEmpty()) fwrite(shown.constData(), 1, size_t(shown.size()), stderr);
}

QString ServerFixture::fingerprint() const {
    wire::TlsIdentity id;
    QString e;
    return wire::loadIdentity(dir_.path(), &id, &e) ? wire::fingerprint(id.certificate) : QString();
}

wire::Client::Transport ServerFixture::transport() const {
    wire::Client::Transport t;
    const QString expected = fingerprint();
    t.accept = [expected](const QSslCertificate& c, QString* e) {
        if (!expected.isEmpty() && wire::fingerprint(c) == expected) return true;
        *e = QStringLiteral("not the certificate of the test's server");
        return false;
    };
    return t;
}

std::unique_ptr<QSslSocket> ServerFixture::rawConnection() const {
    auto s = std::make_unique<QSslSocket>();
    s->setPeerVerifyMode(QSslSocket::VerifyNone);
    s->connectToHostEncrypted(QStringLiteral("127.0.0.1"), port_);
    if (!s->waitForEncrypted(10000) || wire::fingerprint(s->peerCertificate()) != fingerprint()) return nullptr;
    return s;
}

void ServerFixture::trustIn(const QString& deskFolder, quint16 port) const {
    // The desk's store of trusted servers (client/core/serverpins.h): a section per
    // "address:port" with the fingerprint under "substr".
    writeinistr(deskFolder, QStringLiteral("127.0.0.1:%1").arg(port ? port : port_), fingerprint(),
                QStringLiteral("PCSERVERCERT.INI"));
}

bool ServerFixture::tryLogin(wire::Client& c, const QString& code, const QString& password,
                             wire::OpenResult* staff) {
    // Stations of one test log in at once from one address, so they take turns; on a loaded
    // machine a turn (the password's hash) may take a second or more.
    const QDeadlineTimer until(90000);
    for (;;) {
        if (c.login(code, password, staff)) return true;
        // Another login of this address is being checked, or the delay after a failure runs: the
        // server refuses rather than waits. Every attempt opens the database, so waiters try again
        // at a pace, each after its own pause.
        const int wait = c.failure() == wire::Client::Failure::Refused ? loginRetrySeconds(c.error()) : -1;
        if (wait < 0 || until.hasExpired()) return false;
        QThread::msleep(QRandomGenerator::global()->bounded(50, wait > 0 ? 250 : 150));
    }
}

bool ServerFixture::login(wire::Client& c, const QString& code, const QString& password, QString* error) {
    wire::OpenResult staff;
    const bool answered = tryLogin(c, code, password, &staff);
    if (answered && !staff.rows.isEmpty()) return true;
    if (error) *error = QStringLiteral("login failed: ") + (answered ? QStringLiteral("no row") : c.error());
    return false;
}

std::unique_ptr<wire::Client> ServerFixture::connect(bool login, QString* error) const {
    auto c = std::make_unique<wire::Client>();
    c->setTransport(transport());
    if (!c->connectToHost(QStringLiteral("127.0.0.1"), port_)) {
        if (error) *error = c->error();
        return nullptr;
    }
    if (login && !ServerFixture::login(*c, QStringLiteral("ADMIN"), kAdminPassword, error)) return nullptr;
    return c;
}

void ServerFixture::shareTable(const QString& table) const {
    if (cfg_.engine != db::Engine::PostgreSQL || pgServerUser().isEmpty()) return;
    // database() finds the password role's schema first, where the test's CREATE TABLE landed.
    if (auto d = database()) {
        d->exec(QStringLiteral("ALTER TABLE %1 SET SCHEMA public").arg(table));
        d->exec(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON public.%1 TO %2").arg(table, pgServerUser()));
    }
}

std::unique_ptr<db::Database> ServerFixture::database() const {
    QString err;
    auto d = db::Database::open(cfg_, &err);
    // The staff table itself, not the server role's view of it (docs/security.md).
    if (d && cfg_.engine == db::Engine::PostgreSQL && !pgAuthUser().isEmpty())
        d->exec(QStringLiteral("SET search_path TO \"%1\", public").arg(pgAuthUser()));
    return d;
}

}  // namespace qrn::test
