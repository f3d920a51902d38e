/*
 * Creates a separate database for each test object, a SQLite file in a temporary folder or a
 * PostgreSQL database on the server named by environment variables, and removes it afterwards. An
 * administrative connection, or the setup script when the cluster has an owner role, creates the
 * PostgreSQL database, and the object then connects to it by its unique name. When that does not
 * work, the object keeps a null connection and a reason, which the skip macros turn into a skip or
 * a failure.
 */
#include "testdb.h"

#include <unistd.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <atomic>

namespace qrn::test {

namespace {
// An unset variable and an empty one both come back as an empty string, which the callers treat as
// "not configured".
QString env(const char* name) { return QString::fromLocal8Bit(qgetenv(name)); }

// Points at the "postgres" database because a database cannot be created or dropped over a
// connection to itself. TestDb reuses the result with another name filled in.
db::AliasConfig pgAdminConfig() {
    db::AliasConfig c;
    c.engine = db::Engine::PostgreSQL;
    c.host = env("QRN_PG_HOST");
    c.port = env("QRN_PG_PORT").isEmpty() ? 5432 : env("QRN_PG_PORT").toInt();
    c.user = env("QRN_PG_USER").isEmpty() ? QStringLiteral("postgres") : env("QRN_PG_USER");
    c.database = QStringLiteral("postgres");
    return c;
}
}  // namespace

std::vector<db::Engine> engines() { return {db::Engine::SQLite, db::Engine::PostgreSQL}; }

// The result becomes part of the test's name, where GoogleTest allows only letters, digits and
// underscores.
std::string engineParamName(const ::testing::TestParamInfo<db::Engine>& info) {
    return info.param == db::Engine::SQLite ? "SQLite" : "PostgreSQL";
}

bool postgresAvailable() { return !env("QRN_PG_HOST").isEmpty(); }

bool postgresRequired() { return env("QRN_REQUIRE_PG") == QLatin1String("1"); }

QString pgServerUser() { return env("QRN_PG_SERVER_USER"); }
QString pgAuthUser() { return env("QRN_PG_AUTH_USER"); }
QString pgOwnerUser() { return env("QRN_PG_OWNER_USER"); }

// Returns -1 when the script cannot start, crashes or runs beyond 120 s, which keeps these cases
// apart from its own exit codes. The output includes standard error and is also handed over after
// a timeout, as far as it got.
int runPgSetup(const QStringList& args, QString* output) {
    const db::AliasConfig c = pgAdminConfig();
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("PGHOST"), c.host);
    e.insert(QStringLiteral("PGPORT"), QString::number(c.port));
    e.insert(QStringLiteral("PGUSER"), c.user);
    p.setProcessEnvironment(e);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(QRN_SCRIPTS_DIR "/pgsetup.sh"), args);
    const bool done = p.waitForFinished(120000);
    if (output) *output = QString::fromLocal8Bit(p.readAll());
    if (!done) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Twelve random hex digits keep folders of parallel runs apart. The trailing slash belongs to
// path_, as file() simply appends the name.
TempDir::TempDir() {
    QString base = QDir::tempPath() + QStringLiteral("/qrntest-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    QDir().mkpath(base);
    path_ = base + QLatin1Char('/');
}

TempDir::~TempDir() {
    if (qgetenv("QRN_KEEP_TEST_FILES").isEmpty()) QDir(path_).removeRecursively();
}

TestDb::TestDb(db::Engine e) : engine_(e) {
    QString err;
    if (e == db::Engine::SQLite) {
        cfg_.engine = e;
        cfg_.file = dir_.file(QStringLiteral("wpqrn.db"));
        db_ = db::Database::open(cfg_, &err);
        if (!db_) skip_ = QStringLiteral("SQLite database could not be opened: ") + err;
        // pgName_ stays empty here, which tells the destructor that there is nothing to drop.
        return;
    }
    if (!postgresAvailable()) {
        // Without a configured server only the reason is set, and the macros decide. The failures
        // further down also call ADD_FAILURE, so a server that is configured but does not work
        // fails the test instead of passing as a skip.
        skip_ = QStringLiteral("PostgreSQL not available (QRN_PG_HOST unset): PostgreSQL case skipped");
        return;
    }
    static std::atomic<int> counter{0};
    // Gives names such as qrnt_4711_0_a1b2c3: the process id separates parallel runs, the counter
    // the objects of one run, and the random part guards against a reused id. Lower-case letters,
    // digits and underscores let the SQL use the name unquoted.
    pgName_ = QStringLiteral("qrnt_%1_%2_%3")
                  .arg(getpid())
                  .arg(counter++)
                  .arg(QUuid::createUuid().toString(QUuid::Id128).left(6));
    if (!pgOwnerUser().isEmpty()) {
        // Made as docs/security.md sets a database up.
        QString out;
        if (runPgSetup({QStringLiteral("database"), pgName_}, &out) != 0) {
            skip_ = QStringLiteral("scripts/pgsetup.sh database failed: ") + out;
            ADD_FAILURE() << skip_.toStdString();
            return;
        }
    } else {
        auto admin = db::Database::open(pgAdminConfig(), &err);
        if (!admin) {
            skip_ = QStringLiteral("PostgreSQL server named by QRN_PG_HOST cannot be reached: ") + err;
            ADD_FAILURE() << skip_.toStdString();
            return;
        }
        // template0 is needed because PostgreSQL accepts a differing encoding or locale only from
        // it. The C locale makes text sort by bytes, whatever the machine's own locale is.
        QString r = admin->exec(
            QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'")
                .arg(pgName_));
        if (!r.isEmpty()) {
            skip_ = r;
            ADD_FAILURE() << "CREATE DATABASE failed: " << r.toStdString();
            return;
        }
    }
    cfg_ = pgAdminConfig();
    cfg_.database = pgName_;
    db_ = db::Database::open(cfg_, &err);
    if (!db_) {
        skip_ = err;
        ADD_FAILURE() << "PostgreSQL test database could not be opened: " << err.toStdString();
    }
}

TestDb::~TestDb() {
    // The object's own connection closes first. FORCE ends others still open, such as those from
    // connectAgain(), which would otherwise block the drop, and IF EXISTS covers a name whose
    // database was never created.
    db_.reset();
    if (!pgName_.isEmpty()) {
        QString err;
        auto admin = db::Database::open(pgAdminConfig(), &err);
        if (admin) admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(pgName_));
    }
}

// Gives null when the connection fails and drops the error text, so callers must check the result.
std::unique_ptr<db::Database> TestDb::connectAgain() const {
    QString err;
    return db::Database::open(cfg_, &err);
}

}  // namespace qrn::test
