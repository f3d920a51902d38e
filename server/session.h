#pragma once
// The state of one server process, which serves one client: program folder, database
// connection, dialect, statement buffer, error log and the login of its client.
#include <QString>
#include <memory>

#include "database.h"
#include "errorlog.h"
#include "pgroles.h"

namespace qrn::server {

class Session {
public:
    // apppath: the program folder, with a trailing "/". db may be null (no connection).
    Session(QString apppath, std::unique_ptr<db::Database> db);

    const QString& apppath() const { return apppath_; }
    // Null when the database could not be opened.
    db::Database* db() { return db_.get(); }
    void setDb(std::unique_ptr<db::Database> db) { db_ = std::move(db); }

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

    // Why the server refuses to serve (a role set-up that docs/security.md forbids); empty when
    // it serves. Every request that needs the database answers it.
    const QString& refusal() const { return refusal_; }
    void setRefusal(const QString& why) { refusal_ = why; }

  private:
    QString apppath_;
    std::unique_ptr<db::Database> db_;
    QString refusal_;
    QString userDh_;
    ErrorLog log_;
    QString userDm_;
};

// A connection as another role of the alias (pgroles.h) for the length of one routine: opened
// when made, closed when it goes, so that between routines a station holds one connection. Without
// such a role (SQLite, or an alias that names none) it lends the session's own connection.
// Staff: the password routines, the only connection that reads or writes YGZL.MM. Owner: an
// administrator's schema changes.
class RoleConnection {
  public:
    RoleConnection(Session& s, PgRole role, QString* error);
    // Null when it could not be opened (*error says why).
    db::Database* get() const { return db_; }

  private:
    std::unique_ptr<db::Database> own_;
    db::Database* db_ = nullptr;
};

}  // namespace qrn::server
