#include "qrndmser.h"

#include <QFileInfo>

#include "inifile.h"

namespace qrn::server {

namespace {
QString aliasValue(const IniFile& ini, const char* name) {
    return ini.value(QStringLiteral("wpqrn.") + QLatin1String(name), QStringLiteral("substr")).trimmed();
}

QString inFolder(const QString& apppath, const QString& file) {
    return QFileInfo(file).isRelative() ? apppath + file : file;
}
}  // namespace

AliasState readAlias(const QString& apppath, db::AliasConfig* cfg) {
    const IniFile ini(apppath + QStringLiteral("PC.INI"));
    const QString engine = aliasValue(ini, "engine");
    if (engine.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0) {
        cfg->engine = db::Engine::PostgreSQL;
        cfg->host = aliasValue(ini, "host");
        const QString port = aliasValue(ini, "port");
        cfg->port = port.isEmpty() ? 5432 : port.toInt();
        cfg->database = aliasValue(ini, "database");
        cfg->user = aliasValue(ini, "user");
        const QString pw = aliasValue(ini, "passwordfile");
        cfg->passwordFile = pw.isEmpty() ? QString() : inFolder(apppath, pw);
        cfg->authUser = aliasValue(ini, "authuser");
        const QString apw = aliasValue(ini, "authpasswordfile");
        cfg->authPasswordFile = apw.isEmpty() ? QString() : inFolder(apppath, apw);
        return AliasState::Defined;
    }
    if (engine.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0) {
        cfg->engine = db::Engine::SQLite;
        const QString f = aliasValue(ini, "file");
        cfg->file = inFolder(apppath, f.isEmpty() ? QStringLiteral("wpqrn.db") : f);
        return AliasState::Defined;
    }
    *cfg = aliasForCreate(apppath);
    return QFileInfo::exists(cfg->file) ? AliasState::DefaultFile : AliasState::None;
}

db::AliasConfig aliasForCreate(const QString& apppath) {
    db::AliasConfig cfg;
    const IniFile ini(apppath + QStringLiteral("PC.INI"));
    if (!aliasValue(ini, "engine").isEmpty()) {
        readAlias(apppath, &cfg);
        return cfg;
    }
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
    // Everything but the server's own password routines runs under the guard of client statements.
    d->setTrust(db::Trust::Client);
    s.setDb(std::move(d));
    s.dbtype = QStringLiteral("MDB");
    return {};
}

}  // namespace qrn::server
