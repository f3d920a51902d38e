#pragma once
// A running system for end-to-end tests: a program folder with a copy of qrnsmain and a fresh
// database (SQLite file beside it, or a new PostgreSQL database named in its PC.INI), a registry
// store of its own, and scktsrvr listening on a free port.
#include <QProcess>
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
    // A connected client; logged in as ADMIN unless login is false. Null on failure.
    std::unique_ptr<wire::Client> connect(bool login = true, QString* error = nullptr) const;
    // A direct connection to the system's database (on PostgreSQL as the superuser, with the staff
    // table itself before the server role's view of it, docs/security.md).
    std::unique_ptr<db::Database> database() const;
    // Lets the server's role use a table the test made through database() (PostgreSQL: moves it to
    // the schema public and grants it).
    void shareTable(const QString& table) const;
    // Runs qrnsmain of the program folder with one switch; returns its exit code.
    int runServer(const QString& sw, const QProcessEnvironment& env, QString* output = nullptr) const;

private:
    TempDir dir_;
    db::AliasConfig cfg_;
    std::unique_ptr<TestDb> pg_;
    QProcess sock_;
    quint16 port_ = 0;
    QString problem_;
};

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
