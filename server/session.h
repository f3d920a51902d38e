#pragma once
// The state of one server process, which serves one client: program folder, database
// connection, dialect, statement buffer, error log and the login of its client.
#include <QString>
#include <QStringList>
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
    void setDb(std::unique_ptr<db::Database> db);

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
    QStringList glfwUnits_;
    bool administrator_ = false;
};

// Whether a staff code is an administrator's: it contains "ADMIN" or "EDITOR" (case-sensitive).
bool isAdministratorCode(const QString& dm);
// The unit codes of a GLFW text ("'01','02'"): each trimmed, without its quotes; none when the text
// is 2 bytes or shorter.
QStringList unitsOfGlfw(const QString& glfw);

}  // namespace qrn::server
