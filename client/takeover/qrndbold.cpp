/*
 * Opens the older database named by an alias in PC.INI and answers queries on it through the one
 * object that qrndbold() returns. select, missingColumns and identity share the read-only
 * connection made by open(). The only write is in identity(), which stores a random ID over a
 * second connection when the older database has none.
 */
#include "qrndbold.h"

#include <QFileInfo>
#include <QRandomGenerator>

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
    // Only PostgreSQL needs the password decrypted; an empty one is accepted.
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
        // Drops an earlier connection, so that select() reports the alias error instead of
        // answering from the former database.
        db_.reset();
        return false;
    }
    return open(std::move(cfg));
}

bool OldDatabase::open(db::AliasConfig cfg) {
    db_.reset();
    error_.clear();
    // The cached identity belongs to the database opened before and must not carry over to the
    // next.
    identity_.clear();
    cfg.readOnly = true;
    cfg_ = cfg;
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
    // After a failed open this returns its reason; before any open it says 未打开.
    if (!db_) return error_.isEmpty() ? QStringLiteral("%1: 未打开").arg(kAlias) : error_;
    return db_->select(sql, params, out);
}

QStringList OldDatabase::missingColumns(const QString& table, const QStringList& wanted) {
    QStringList have;
    // Without a connection the list stays empty, and every wanted column is reported missing.
    if (db_)
        for (const QString& c : db_->columns(table)) have << c.toUpper();
    QStringList missing;
    for (const QString& w : wanted)
        if (!have.contains(w.toUpper())) missing << w.toUpper();
    return missing;
}

QString OldDatabase::identity(QString* error) {
    if (!identity_.isEmpty()) return identity_;
    const QString read = QStringLiteral("SELECT ID FROM QRNSDDB");
    db::ResultSet rs;
    if (!db_) {
        *error = error_.isEmpty() ? QStringLiteral("%1: 未打开").arg(kAlias) : error_;
        return {};
    }
    if (db_->select(read, {}, &rs).isEmpty() && !rs.rows.isEmpty() &&
        !rs.value(0, QStringLiteral("ID")).toString().trimmed().isEmpty()) {
        identity_ = rs.value(0, QStringLiteral("ID")).toString().trimmed();
        return identity_;
    }
    // None yet: give it one, on a connection of its own that may write.
    db::AliasConfig w = cfg_;
    w.readOnly = false;
    QString e;
    std::unique_ptr<db::Database> writer = db::Database::open(w, &e);
    // 64 random bits as 16 hex digits, padded with zeros: 0x1f becomes "000000000000001f", which
    // fits VARCHAR(20).
    const QString id = QString::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, u'0');
    if (writer) {
        db::Transaction tx(*writer);
        e = writer->exec(QStringLiteral("CREATE TABLE QRNSDDB (ID VARCHAR(20))"));
        if (e.isEmpty()) e = writer->exec(QStringLiteral("INSERT INTO QRNSDDB (ID) VALUES (?)"), {id});
        if (e.isEmpty()) e = tx.commit();
    }
    // If another desk created the table first, CREATE fails here, and reading again lets both
    // desks use the same ID.
    if (!e.isEmpty()) {
        // Another desk may have given it one a moment ago.
        if (db_->select(read, {}, &rs).isEmpty() && !rs.rows.isEmpty() &&
            !rs.value(0, QStringLiteral("ID")).toString().trimmed().isEmpty())
            return identity_ = rs.value(0, QStringLiteral("ID")).toString().trimmed();
        *error = QStringLiteral("%1: 旧数据库没有标识(QRNSDDB),也无法写入: %2").arg(kAlias, e);
        return {};
    }
    identity_ = id;
    return identity_;
}

OldDatabase& qrndbold() {
    static OldDatabase d;
    return d;
}

}  // namespace qrn::client
