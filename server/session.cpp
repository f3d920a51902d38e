#include "session.h"

#include "inifile.h"

namespace qrn::server {

Session::Session(QString apppath, std::unique_ptr<db::Database> db)
    : apppath_(std::move(apppath)), db_(std::move(db)), log_(apppath_, kOriginServer) {
    if (db_) dbtype = QStringLiteral("MDB");
}

db::Database* Session::staffDb(QString* error) {
    if (!db_) {
        *error = QStringLiteral("数据库未连接");
        return nullptr;
    }
    const db::AliasConfig& cfg = db_->config();
    if (cfg.engine != db::Engine::PostgreSQL || cfg.authUser.isEmpty()) return db_.get();
    if (!staffDb_ || !staffDb_->isOpen()) {
        db::AliasConfig a = cfg;
        a.user = cfg.authUser;
        a.passwordFile = cfg.authPasswordFile;
        staffDb_ = db::Database::open(a, error);
        if (staffDb_) staffDb_->setTrust(db::Trust::Server);
    }
    return staffDb_.get();
}

QString Session::setting(const QString& section, const QString& def) const {
    return readinistr(apppath_, section, def);
}

}  // namespace qrn::server
