#pragma once
// Test databases on both engines. SQLite always; PostgreSQL when the test script has started a
// throwaway cluster and named it in QRN_PG_HOST (socket folder), QRN_PG_PORT and QRN_PG_USER.
// Without it the PostgreSQL cases skip with a clear line.
#include <gtest/gtest.h>

#include <QString>
#include <memory>
#include <vector>

#include "database.h"
#include "qtprint.h"

namespace qrn::test {

// Both engines, for INSTANTIATE_TEST_SUITE_P(..., ::testing::ValuesIn(engines()), engineParamName).
std::vector<db::Engine> engines();
std::string engineParamName(const ::testing::TestParamInfo<db::Engine>& info);
bool postgresAvailable();
// True when QRN_REQUIRE_PG=1 (CI): a PostgreSQL case that cannot run is a failure, not a skip.
bool postgresRequired();

// Skips the current test because PostgreSQL is missing, or fails it when PostgreSQL is required.
#define QRN_SKIP_PG(msg)                                                      \
    do {                                                                      \
        if (::qrn::test::postgresRequired()) {                                \
            FAIL() << "QRN_REQUIRE_PG=1 but the PostgreSQL case cannot run: " << (msg); \
        } else {                                                              \
            GTEST_SKIP() << (msg);                                            \
        }                                                                     \
    } while (0)

// Skips (or fails, see QRN_SKIP_PG) when a TestDb could not be opened.
#define QRN_SKIP_NO_DB(t)                                                     \
    do {                                                                      \
        if (!(t).db()) {                                                      \
            if ((t).engine() == ::qrn::db::Engine::SQLite) FAIL() << (t).skipReason().toStdString(); \
            QRN_SKIP_PG((t).skipReason().toStdString());                      \
        }                                                                     \
    } while (0)

// The ordinary roles of the throwaway cluster (scripts/pgcluster.sh): the server's, the password
// routines' and the owner of the databases. Empty when the cluster has none.
QString pgServerUser();
QString pgAuthUser();
QString pgOwnerUser();
// Runs scripts/pgsetup.sh with args as the cluster's superuser; its exit code, and its output in
// *output when given.
int runPgSetup(const QStringList& args, QString* output = nullptr);

// A fresh temporary folder, removed when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    // Folder path with a trailing "/".
    const QString& path() const { return path_; }
    QString file(const QString& name) const { return path_ + name; }

private:
    QString path_;
};

// A new empty database: a SQLite file in its own temp folder, or a new PostgreSQL database
// (dropped when the object goes).
class TestDb {
public:
    explicit TestDb(db::Engine e);
    ~TestDb();
    // Null when the engine is not available (see skipReason()).
    db::Database* db() { return db_.get(); }
    const db::AliasConfig& config() const { return cfg_; }
    const QString& skipReason() const { return skip_; }
    db::Engine engine() const { return engine_; }
    // Folder that belongs to this database (program folder of a server run on it).
    const TempDir& dir() const { return dir_; }
    // Opens a second, independent connection to the same database.
    std::unique_ptr<db::Database> connectAgain() const;

private:
    db::AliasConfig cfg_;
    TempDir dir_;
    std::unique_ptr<db::Database> db_;
    QString skip_;
    QString pgName_;
    db::Engine engine_;
};

// In a TEST_P over engines: `QRN_OPEN_TEST_DB(t)` declares TestDb t and skips when unavailable.
#define QRN_OPEN_TEST_DB(var)                                                   \
    ::qrn::test::TestDb var(GetParam());                                        \
    QRN_SKIP_NO_DB(var)

}  // namespace qrn::test
