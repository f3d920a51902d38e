#pragma once
// The state of one server process, which serves one client: program folder, database
// connection, dialect, statement buffer, error log and the login of its client.
#include <QString>
#include <QStringList>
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
    void setDb(std::unique_ptr<db::Database> db);
    // Closes the session's connection (a connection without a login holds none between its
    // attempts); the next request opens it again.
    void closeDatabases() { db_.reset(); }

    // The SQL dialect: empty until the database is open, then "MDB"; loginhost sets the client's.
    QString dbtype;
    // The statement being built (logged by the day-book initialisation when it fails).
    QString sqlstr;
    // The status caption: the client unit's name + "服务器端" once loginhost ran.
    QString caption = QStringLiteral("正在运行,请勿关闭。");

    ErrorLog& log() { return log_; }
    // A server setting from PC.INI in the program folder, with the default rule.
    QString setting(const QString& section, const QString& def) const;

    // The client's login (the login gate of the wire protocol): the code, unit and GLFW of the
    // staff row the server read by key when the password verified.
    bool loggedIn() const { return !userDm_.isEmpty(); }
    const QString& userDm() const { return userDm_; }
    const QString& userDh() const { return userDh_; }
    void setUser(const QString& dm, const QString& dh = {}, const QString& glfw = {});
    // An administrator holds every right: his code contains "ADMIN" or "EDITOR".
    bool isAdministrator() const { return administrator_; }
    // The units the user acts for besides his own: the codes listed in his GLFW.
    const QStringList& glfwUnits() const { return glfwUnits_; }
    // Whether the user may act for the unit (an administrator for every unit).
    bool mayActFor(const QString& unit) const;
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
    QStringList glfwUnits_;
    bool administrator_ = false;
};

// Whether a staff code is an administrator's: it contains "ADMIN" or "EDITOR" (case-sensitive).
bool isAdministratorCode(const QString& dm);
// The unit codes of a GLFW text ("'01','02'"): each trimmed, without its quotes; none when the text
// is 2 bytes or shorter.
QStringList unitsOfGlfw(const QString& glfw);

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
