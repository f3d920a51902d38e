#pragma once
// The state of one server process, which serves one client: program folder, database
// connection, dialect, statement buffer, error log and the login of its client.
#include <QString>
#include <memory>

#include "database.h"
#include "errorlog.h"

namespace qrn::server {

class Session {
public:
    // apppath: the program folder, with a trailing "/". db may be null (no connection).
    Session(QString apppath, std::unique_ptr<db::Database> db);

    const QString& apppath() const { return apppath_; }
    // Null when the database could not be opened.
    db::Database* db() { return db_.get(); }
    void setDb(std::unique_ptr<db::Database> db) { db_ = std::move(db); }
    // Closes every connection of the session (a connection without a login holds none between its
    // attempts); the next request opens them again.
    void closeDatabases() {
        staffDb_.reset();
        db_.reset();
    }

    // The SQL dialect: empty until the database is open, then "MDB"; loginhost sets the client's.
    QString dbtype;
    // The statement being built (logged by the day-book initialisation when it fails).
    QString sqlstr;
    // The status caption: the client unit's name + "服务器端" once loginhost ran.
    QString caption = QStringLiteral("正在运行,请勿关闭。");

    ErrorLog& log() { return log_; }
    // A server setting from PC.INI in the program folder, with the default rule.
    QString setting(const QString& section, const QString& def) const;

    // The client's login (the login gate of the wire protocol).
    bool loggedIn() const { return !userDm_.isEmpty(); }
    const QString& userDm() const { return userDm_; }
    const QString& userDh() const { return userDh_; }
    void setUser(const QString& dm, const QString& dh = {}) {
        userDm_ = dm;
        userDh_ = dh;
    }
    // An administrator holds every right: his code contains "ADMIN" or "EDITOR".
    bool isAdministrator() const {
        return userDm_.contains(QLatin1String("ADMIN")) || userDm_.contains(QLatin1String("EDITOR"));
    }
    // The client's address ("127.0.0.1"), empty when unknown.
    QString peer;

    // The connection of the password routines, the only one that reads or writes YGZL.MM: on
    // PostgreSQL a connection of the alias's authuser (opened on first use), else db().
    db::Database* staffDb(QString* error);

  private:
    QString apppath_;
    std::unique_ptr<db::Database> db_;
    std::unique_ptr<db::Database> staffDb_;
    QString userDh_;
    ErrorLog log_;
    QString userDm_;
};

}  // namespace qrn::server
