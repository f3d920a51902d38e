#pragma once
// A running system for end-to-end tests: a program folder with a copy of qrnsmain and a fresh
// database (SQLite file beside it, or a new PostgreSQL database named in its PC.INI), a registry
// store of its own, and scktsrvr listening on a free port.
#include <QProcess>
#include <QSslSocket>
#include <QString>
#include <memory>

#include "client.h"
#include "testdb.h"

namespace qrn::test {

class ServerFixture {
public:
    static inline const QString kAdminPassword = QStringLiteral("test-admin-pw");

    explicit ServerFixture(db::Engine e, const QStringList& scktsrvrArgs = {});
    ~ServerFixture();

    // Empty when the system runs; else why not (the caller skips or fails).
    const QString& problem() const { return problem_; }
    quint16 port() const { return port_; }
    // The server's program folder (with a trailing "/").
    const QString& apppath() const { return dir_.path(); }
    // The environment the system's programs run with (QRN_REGISTRY of the fixture).
    QProcessEnvironment environment() const;
    // A connected client (TLS, the server's certificate checked against its file); logged in as
    // ADMIN unless login is false. Null on failure.
    std::unique_ptr<wire::Client> connect(bool login = true, QString* error = nullptr) const;
    // How a client of this system connects: TLS accepting exactly the server's certificate.
    wire::Client::Transport transport() const;
    // The fingerprint of the server's certificate (empty when it has none).
    QString fingerprint() const;
    // A raw TLS connection to the system (the server's certificate checked), for bytes of a test's
    // own making. Null when it cannot be made.
    std::unique_ptr<QSslSocket> rawConnection() const;
    // Lets the desk whose program folder is deskFolder trust this server without asking, as if its
    // operator had accepted the certificate at the first connection.
    // port: the port the desk connects to, when not the fixture's own socket server.
    void trustIn(const QString& deskFolder, quint16 port = 0) const;
    // Logs c in as code, trying again for a while when the server is still checking another login
    // of the address (parallel logins of one test). True when the staff row came back.
    static bool login(wire::Client& c, const QString& code, const QString& password, QString* error = nullptr);
    // The same as c.login (true when answered, the row in *staff when the password matched), waiting
    // out the server's refusals of a moment (another check running, the delay after a failure).
    static bool tryLogin(wire::Client& c, const QString& code, const QString& password, wire::OpenResult* staff);
    // A direct connection to the system's database (on PostgreSQL as the superuser, with the staff
    // table itself before the server role's view of it, docs/security.md).
    std::unique_ptr<db::Database> database() const;
    // Lets the server's role use a table the test made through database() (PostgreSQL: moves it to
    // the schema public and grants it).
    void shareTable(const QString& table) const;
    // Runs qrnsmain of the program folder with one switch; returns its exit code.
    int runServer(const QString& sw, const QProcessEnvironment& env, QString* output = nullptr) const;

private:
    // Writes to stderr the socket server's output other than its routine log lines.
    void showUnusualOutput() const;

    TempDir dir_;
    db::AliasConfig cfg_;
    std::unique_ptr<TestDb> pg_;
    QProcess sock_;
    quint16 port_ = 0;
    QString problem_;
};

// A raw TCP connection to 127.0.0.1:port from the loopback address from (the socket server counts
// per address); -1 when it fails.
int rawConnect(const char* from, quint16 port);
// Everything the peer sends until it closes, or until timeoutMs pass with nothing more.
QByteArray readToClose(int fd, int timeoutMs);
// The error text of the frame that bytes begin with; empty when there is none.
QString frameError(const QByteArray& bytes);

// Makes sure a QCoreApplication exists (the wire client needs one).
void ensureCoreApplication();

// A port free on every address for a server that another process opens later. It lies below the
// kernel's range for port 0 and outgoing connections (and below the test clusters' ports), so
// that no listener or connection of another test running meanwhile is given it.
quint16 unassignedPort();

// In a TEST_P over engines: declares ServerFixture var and skips when the engine is missing.
#define QRN_START_SERVER(var) QRN_START_SERVER_WITH(var, QStringList())
// The same with more arguments for scktsrvr (its limits).
#define QRN_START_SERVER_WITH(var, args)                                                      \
    ::qrn::test::ServerFixture var(GetParam(), args);                                         \
    if (!var.problem().isEmpty()) {                                                           \
        if (GetParam() == ::qrn::db::Engine::PostgreSQL && !::qrn::test::postgresAvailable()) \
            QRN_SKIP_PG(var.problem().toStdString());                           \
        FAIL() << var.problem().toStdString();                                  \
    }

}  // namespace qrn::test
