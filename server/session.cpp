#include "session.h"

#include "inifile.h"

namespace qrn::server {

Session::Session(QString apppath, std::unique_ptr<db::Database> db)
    : apppath_(std::move(apppath)), db_(std::move(db)), log_(apppath_, kOriginServer) {
    if (db_) dbtype = QStringLiteral("MDB");
}

QString Session::setting(const QString& section, const QString& def) const {
    return readinistr(apppath_, section, def);
}

}  // namespace qrn::server
