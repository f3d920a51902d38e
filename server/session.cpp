/*
 * Keeps the login of one client together with its database connection and lends or opens
 * connections for other database roles. setUser derives the administrator flag and the unit list
 * from the staff row, and mayActFor answers from them. The flag is passed to the connection both
 * at login and when the connection is replaced, so either may come first.
 */
#include "session.h"

#include "inifile.h"

namespace qrn::server {

// log_ is built from the member apppath_, which works because the class declares apppath_ before
// log_.
Session::Session(QString apppath, std::unique_ptr<db::Database> db)
    : apppath_(std::move(apppath)), db_(std::move(db)), log_(apppath_, kOriginServer) {
    if (db_) dbtype = QStringLiteral("MDB");
}

RoleConnection::RoleConnection(Session& s, PgRole role, QString* error) {
    db::Database* d = s.db();
    if (!d) {
        *error = s.refusal().isEmpty() ? QStringLiteral("数据库未连接") : s.refusal();
        return;
    }
    // The session's own connection is lent, reopened if need be. *error must be empty on entry,
    // since an old text would leave get() null.
    if (!hasRole(d->config(), role) || role == PgRole::Client) {
        if (!d->isOpen()) *error = d->reopen();
        if (error->isEmpty()) db_ = d;
        return;
    }
    own_ = openRole(d->config(), role, error);
    if (!own_) return;
    // The password routines' statements are the server's own; an administrator's are his text.
    own_->setTrust(role == PgRole::Staff ? db::Trust::Server : db::Trust::Client);
    own_->setAdministrator(d->administrator());
    db_ = own_.get();
}

void Session::setDb(std::unique_ptr<db::Database> db) {
    db_ = std::move(db);
    if (db_) db_->setAdministrator(administrator_);
}

void Session::setUser(const QString& dm, const QString& dh, const QString& glfw) {
    userDm_ = dm;
    userDh_ = dh;
    administrator_ = isAdministratorCode(dm);
    glfwUnits_ = unitsOfGlfw(glfw);
    if (db_) db_->setAdministrator(administrator_);
}

bool Session::mayActFor(const QString& unit) const {
    if (administrator_) return true;
    const QString u = unit.trimmed();
    return !u.isEmpty() && (u == userDh_ || glfwUnits_.contains(u));
}

bool isAdministratorCode(const QString& dm) {
    return dm.contains(QLatin1String("ADMIN")) || dm.contains(QLatin1String("EDITOR"));
}

QStringList unitsOfGlfw(const QString& glfw) {
    QStringList units;
    // An unquoted "01" therefore names no unit, while "'01','02','01'" gives 01 and 02.
    if (glfw.trimmed().toUtf8().size() <= 2) return units;
    for (QString u : glfw.split(QLatin1Char(','))) {
        u = u.trimmed();
        if (u.startsWith(QLatin1Char('\'')) && u.endsWith(QLatin1Char('\'')) && u.size() >= 2) u = u.mid(1, u.size() - 2);
        u = u.trimmed();
        if (!u.isEmpty() && !units.contains(u)) units << u;
    }
    return units;
}

QString Session::setting(const QString& section, const QString& def) const {
    return readinistr(apppath_, section, def);
}

}  // namespace qrn::server
