/*
 * Keeps one read-only connection to the old database, set up from its alias in PC.INI. open()
 * reads the alias and hands it to the other open, which connects; the last failure stays in
 * error_, and select returns it while there is no connection.
 */
#include "qrndbold.h"

#include <QFileInfo>

#include "aliasini.h"
#include "definevar.h"
#include "inifile.h"
#include "passwordstore.h"

namespace qrn::client {

namespace {
const QString kAlias = QStringLiteral("wpqrn_old");
}  // namespace

bool readOldAlias(db::AliasConfig* cfg, QString* error) {
    const IniFile ini(appdir + QStringLiteral("PC.INI"));
    cfg->readOnly = true;
    if (!db::readAliasIni(ini, kAlias, appdir, QString(), cfg)) {
        *error = QStringLiteral("%1: 未定义别名").arg(kAlias);
        return false;
    }
    const QString stored = db::aliasIniValue(ini, kAlias, "password");
    // Only PostgreSQL needs the password; an empty one is left alone instead of being decrypted.
    if (cfg->engine == db::Engine::PostgreSQL && !stored.isEmpty() &&
        !unprotectPassword(stored, &cfg->password)) {
        *error = QStringLiteral("%1: 密码无法解密").arg(kAlias);
        return false;
    }
    return true;
}

bool OldDatabase::open() {
    db::AliasConfig cfg;
    if (!readOldAlias(&cfg, &error_)) {
        // A bad alias also drops a connection opened earlier.
        db_.reset();
        return false;
    }
    return open(std::move(cfg));
}

bool OldDatabase::open(db::AliasConfig cfg) {
    db_.reset();
    error_.clear();
    // Set here again because a caller may pass a config that did not come from readOldAlias.
    cfg.readOnly = true;
    // Opening an SQLite file that is not there would make an empty one: name the file instead.
    if (cfg.engine == db::Engine::SQLite && !QFileInfo(cfg.file).isFile()) {
        error_ = QStringLiteral("%1: 文件不存在 %2").arg(kAlias, cfg.file);
        return false;
    }
    QString e;
    db_ = db::Database::open(cfg, &e);
    if (!db_) error_ = QStringLiteral("%1: %2").arg(kAlias, e);
    return db_ != nullptr;
}

QString OldDatabase::select(const QString& sql, const QVariantList& params, db::ResultSet* out) {
    *out = {};
    if (!db_) return error_.isEmpty() ? QStringLiteral("%1: 未打开").arg(kAlias) : error_;
    return db_->select(sql, params, out);
}

// Names are compared and returned in upper case. Without a connection every wanted column counts
// as missing.
QStringList OldDatabase::missingColumns(const QString& table, const QStringList& wanted) {
    QStringList have;
    if (db_)
        for (const QString& c : db_->columns(table)) have << c.toUpper();
    QStringList missing;
    for (const QString& w : wanted)
        if (!have.contains(w.toUpper())) missing << w.toUpper();
    return missing;
}

OldDatabase& qrndbold() {
    // Made on first use and shared by all callers.
    static OldDatabase d;
    return d;
}

}  // namespace qrn::client
