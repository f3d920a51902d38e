/*
 * Turns one alias of an INI file into an AliasConfig: the engine value, matched in any letter
 * case, picks the branch, and only that engine's fields are written, so the others keep what the
 * caller had in cfg.
 */
#include "aliasini.h"

#include <QFileInfo>

namespace qrn::db {

namespace {
// Plain concatenation, so folder must end with a separator: "/app/" and "a.db" give "/app/a.db",
// while "/data/a.db" stays as it is.
QString inFolder(const QString& folder, const QString& file) {
    return QFileInfo(file).isRelative() ? folder + file : file;
}
}  // namespace

QString aliasIniValue(const IniFile& ini, const QString& alias, const char* key) {
    return ini.value(alias + QLatin1Char('.') + QLatin1String(key), QStringLiteral("substr")).trimmed();
}

bool readAliasIni(const IniFile& ini, const QString& alias, const QString& folder, const QString& defaultFile,
                  AliasConfig* cfg) {
    const QString engine = aliasIniValue(ini, alias, "engine");
    if (engine.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0) {
        cfg->engine = Engine::PostgreSQL;
        cfg->host = aliasIniValue(ini, alias, "host");
        const QString port = aliasIniValue(ini, alias, "port");
        cfg->port = port.isEmpty() ? 5432 : port.toInt();
        cfg->database = aliasIniValue(ini, alias, "database");
        cfg->user = aliasIniValue(ini, alias, "user");
        const QString pw = aliasIniValue(ini, alias, "passwordfile");
        // Tested for empty first, as inFolder would turn an empty name into the folder itself;
        // with passwordFile empty, Database::open uses cfg.password instead.
        cfg->passwordFile = pw.isEmpty() ? QString() : inFolder(folder, pw);
        cfg->authUser = aliasIniValue(ini, alias, "authuser");
        const QString apw = aliasIniValue(ini, alias, "authpasswordfile");
        cfg->authPasswordFile = apw.isEmpty() ? QString() : inFolder(folder, apw);
        cfg->ownerUser = aliasIniValue(ini, alias, "owneruser");
        const QString opw = aliasIniValue(ini, alias, "ownerpasswordfile");
        cfg->ownerPasswordFile = opw.isEmpty() ? QString() : inFolder(folder, opw);
        return true;
    }
    if (engine.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0) {
        cfg->engine = Engine::SQLite;
        const QString f = aliasIniValue(ini, alias, "file");
        // The default passes through inFolder too, so it may be relative or absolute.
        cfg->file = inFolder(folder, f.isEmpty() ? defaultFile : f);
        return true;
    }
    // Reached with cfg untouched, also when the engine value is empty.
    return false;
}

}  // namespace qrn::db
