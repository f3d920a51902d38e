#include "session.h"

#include "inifile.h"

namespace qrn::server {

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
    if (!hasRole(d->config(), role) || role == PgRole::Client) {
        if (!d->isOpen()) *error = d->reopen();
        if (error->isEmpty()) db_ = d;
        return;
    }
    own_ = openRole(d->config(), role, error);
    if (!own_) return;
    // The password routines' statements are the server's own; an administrator's are his text.
    own_->setTrust(role == PgRole::Staff ? db::Trust::Server : db::Trust::Client);
    db_ = own_.get();
}

QString Session::setting(const QString& section, const QString& def) const {
    return readinistr(apppath_, section, def);
}

}  // namespace qrn::server
