#include "qrndmser.h"

#include <QFileInfo>

#include "aliasini.h"
#include "inifile.h"
#include "pgroles.h"

namespace qrn::server {

AliasState readAlias(const QString& apppath, db::AliasConfig* cfg) {
    const IniFile ini(apppath + QStringLiteral("PC.INI"));
    if (db::readAliasIni(ini, QStringLiteral("wpqrn"), apppath, QStringLiteral("wpqrn.db"), cfg))
        return AliasState::Defined;
    *cfg = db::AliasConfig();
    cfg->engine = db::Engine::SQLite;
    cfg->file = apppath + QStringLiteral("wpqrn.db");
    return QFileInfo::exists(cfg->file) ? AliasState::DefaultFile : AliasState::None;
}

db::AliasConfig aliasForCreate(const QString& apppath) {
    // The alias when one is defined, else wpqrn.db in the program folder (also when the alias
    // names no engine of ours).
    db::AliasConfig cfg;
    const IniFile ini(apppath + QStringLiteral("PC.INI"));
    if (db::readAliasIni(ini, QStringLiteral("wpqrn"), apppath, QStringLiteral("wpqrn.db"), &cfg)) return cfg;
    cfg = db::AliasConfig();
    cfg.engine = db::Engine::SQLite;
    cfg.file = apppath + QStringLiteral("wpqrn.db");
    return cfg;
}

QString connectdb(Session& s) {
    db::AliasConfig cfg;
    if (readAlias(s.apppath(), &cfg) == AliasState::None)
        return QStringLiteral("没有数据库: 未定义别名 wpqrn, 程序目录下也没有 wpqrn.db");
    // An SQLite file must exist: opening would otherwise create an empty database silently.
    if (cfg.engine == db::Engine::SQLite && !QFileInfo::exists(cfg.file))
        return QStringLiteral("数据库文件不存在: %1").arg(cfg.file);
    QString err;
    auto d = db::Database::open(cfg, &err);
    if (!d) return err;
    if (!d->openNotice().isEmpty()) s.log().write(d->openNotice());
    // A role that could reach the machine, the other desks or the other roles serves nobody.
    if (QString why = checkRoles(*d); !why.isEmpty()) {
        s.setRefusal(why);
        return why;
    }
    // Everything but the server's own password routines runs under the guard of client statements.
    d->setTrust(db::Trust::Client);
    s.setDb(std::move(d));
    s.dbtype = QStringLiteral("MDB");
    return {};
}

}  // namespace qrn::server
