#include "methods.h"

#include <sqlite3.h>

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDriver>
#include <array>
#include <optional>

#include "definevarfunser.h"
#include "inifile.h"
#include "posting/changekc.h"
#include "posting/postingrun.h"
#include "posting/wzzd.h"
#include "posting/yjsf.h"
#include "qrndmser.h"
#include "reports/genreport.h"

namespace qrn::server {

namespace {

// Setting of the server naming one more folder that backups may be written to.
const QString kBackupFolderSetting = QStringLiteral("备份文件夹");

QString canonicalFolder(const QString& path) {
    const QFileInfo fi(path);
    const QString c = fi.canonicalFilePath();
    return QDir::cleanPath(c.isEmpty() ? fi.absoluteFilePath() : c);
}

// Folders a backup may go to: bak/ beside the server program, and the one the settings name.
bool backupFolderAllowed(const Session& s, const QString& folder) {
    QStringList allowed{s.apppath() + QStringLiteral("bak")};
    const QString extra = IniFile(s.apppath() + QStringLiteral("PC.INI")).value(kBackupFolderSetting, QStringLiteral("substr"));
    if (!extra.trimmed().isEmpty()) allowed.append(extra.trimmed());
    const QString f = canonicalFolder(folder);
    for (const auto& a : allowed)
        if (canonicalFolder(a) == f) return true;
    return false;
}

// Online backup of the open SQLite database into target (never a raw copy of an open file).
bool sqliteBackup(db::Database& d, const QString& target) {
    const QVariant h = d.handle().driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) return false;
    sqlite3* src = *static_cast<sqlite3* const*>(h.constData());
    sqlite3* dst = nullptr;
    const QByteArray path = QFile::encodeName(target);
    bool ok = sqlite3_open_v2(path.constData(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
        ok = b && sqlite3_backup_step(b, -1) == SQLITE_DONE;
        if (b) ok = sqlite3_backup_finish(b) == SQLITE_OK && ok;
    }
    sqlite3_close(dst);
    return ok;
}

// The PostgreSQL database written by the engine's own dump tool (custom format) into target, as
// the role of the password routines when there is one (it may read every table, docs/security.md).
bool postgresDump(Session& s, db::Database& d, const QString& target) {
    const db::AliasConfig& c = d.config();
    const QString user = c.authUser.isEmpty() ? c.user : c.authUser;
    const QString pwFile = c.authUser.isEmpty() ? c.passwordFile : c.authPasswordFile;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!pwFile.isEmpty()) {
        QFile f(pwFile);
        if (!f.open(QIODevice::ReadOnly)) return false;
        env.insert(QStringLiteral("PGPASSWORD"), QString::fromUtf8(f.readAll()).trimmed());
    }
    const QString part = target + QStringLiteral(".part");
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    QStringList args{QStringLiteral("--format=custom"), QStringLiteral("--file=") + part,
                     QStringLiteral("--dbname=") + c.database};
    if (!c.host.isEmpty()) args << QStringLiteral("--host=") + c.host;
    args << QStringLiteral("--port=") + QString::number(c.port);
    if (!user.isEmpty()) args << QStringLiteral("--username=") + user;
    args << QStringLiteral("--no-password");
    p.start(QStringLiteral("pg_dump"), args);
    const bool ran = p.waitForStarted() && p.waitForFinished(30 * 60 * 1000);
    const bool ok = ran && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ok) {
        if (p.state() != QProcess::NotRunning) p.kill(), p.waitForFinished();
        s.log().write(QStringLiteral("pg_dump: ") +
                      (ran ? QString::fromLocal8Bit(p.readAll()).trimmed() : p.errorString()));
        QFile::remove(part);
        return false;
    }
    // The backup of the same weekday a week ago is replaced only by a complete one.
    QFile::remove(target);
    return QFile::rename(part, target);
}

// Why a client statement of someone not an administrator may not stay: it changed the schema
// (wrote the system catalogs) or the rights tables; empty when it may.
QString writesRefusal(const db::PgWrites& before, const db::PgWrites& after) {
    if (!before.ok() || !after.ok()) return QStringLiteral("无法检查语句的修改(track_counts 未打开),语句未执行");
    if (after.catalog != before.catalog) return db::kSchemaRefused;
    if (after.rights != before.rights) return db::kRightsRefused;
    return {};
}

QString argAt(const QStringList& a, int i) { return i < a.size() ? a[i] : QString(); }

QString callExesql(Session& s, const QStringList& a) { return exesql(s, argAt(a, 0)); }
QString callBackupqrn(Session& s, const QStringList& a) { return backupqrn(s, argAt(a, 0)); }
// The posting methods run as one transaction each: one that the database broke off in a
// conflict with another station's is run again before its error is shown.
QString callChangekc(Session& s, const QStringList& a) {
    return retriedWhole(s, [&] {
        return changekc(s, argAt(a, 0), argAt(a, 1), argAt(a, 2), argAt(a, 3), argAt(a, 4), argAt(a, 5), argAt(a, 6));
    });
}
QString callLocked(Session& s, const QStringList& a) {
    return retriedWhole(s, [&] { return lockedandunlocked(s, argAt(a, 0), argAt(a, 1), argAt(a, 2)); });
}
QString callYjsf(Session& s, const QStringList& a) {
    return retriedWhole(s, [&] { return yjsf(s, a); });
}
QString callGenreport(Session& s, const QStringList& a) {
    return genreport(s, ReportArgs{argAt(a, 0), argAt(a, 1), argAt(a, 2), argAt(a, 3), argAt(a, 4), argAt(a, 5), argAt(a, 6)});
}
QString callLoginhost(Session& s, const QStringList& a) { return loginhost(s, argAt(a, 0), argAt(a, 5)); }
QString callIfchange(Session& s, const QStringList& a) {
    return retriedWhole(s, [&] { return ifchange(s, argAt(a, 0), argAt(a, 1)); });
}
QString callInitwzzd(Session& s, const QStringList& a) {
    return retriedWhole(s, [&] { return initwzzd(s, argAt(a, 0), argAt(a, 1)); });
}

struct Body {
    std::string_view name;
    MethodBody body;
    int unit;  // position of as_dh, -1: none (loginhost's as_dh is the unit's name, for the caption)
};
constexpr std::array<Body, 9> kBodies{{
    {"exesql", callExesql, -1},
    {"backupqrn", callBackupqrn, -1},
    {"changekc", callChangekc, 2},
    {"lockedandunlocked", callLocked, 0},
    {"yjsf", callYjsf, 3},
    {"genreport", callGenreport, 0},
    {"loginhost", callLoginhost, -1},
    {"ifchange", callIfchange, 0},
    {"initwzzd", callInitwzzd, 0},
}};

}  // namespace

MethodBody methodBody(std::string_view name) {
    for (const auto& b : kBodies)
        if (b.name == name) return b.body;
    return nullptr;
}

int unitArgument(std::string_view name) {
    for (const auto& b : kBodies)
        if (b.name == name) return b.unit;
    return -1;
}

QString exesql(Session& s, const QString& as_sql) {
    QString e;
    db::Database* d = connection(s, &e);
    if (!d) return e;
    // An administrator's schema change runs as the owner of the tables, on a connection of its
    // own for this statement; everything else as the client's role, which owns nothing.
    std::optional<RoleConnection> owner;
    // PostgreSQL: the client's role may create nothing, so a clerk's schema change would only get
    // the engine's "permission denied"; say what the rule is instead.
    if (!s.isAdministrator() && d->engine() == db::Engine::PostgreSQL && isSchemaChange(as_sql)) {
        s.log().write(as_sql);
        return db::kSchemaRefused;
    }
    if (s.isAdministrator() && hasRole(d->config(), PgRole::Owner) && isSchemaChange(as_sql)) {
        owner.emplace(s, PgRole::Owner, &e);
        d = owner->get();
        if (!d) return e;
    }
    // One statement of the client's, never a list of them.
    if (e = d->checkOneStatement(as_sql, false, false); !e.isEmpty()) {
        s.log().write(as_sql);
        return e;
    }
    // Serializable, so that a statement that writes only where a condition holds ("no return
    // line of this trip yet") holds it against every other station's statement too. A run that
    // another came before is run again: it then sees what the other wrote.
    d->takeConflict();
    for (int attempt = 1;; ++attempt) {
        db::Transaction tx(*d, true);
        if (!tx.ok()) return tx.error();
        // PostgreSQL has no authorizer: what the statement wrote is read back from the engine's own
        // counts before it commits (SQLite's authorizer refuses these statements as they are prepared).
        const bool counted = d->engine() == db::Engine::PostgreSQL && !d->administrator();
        const db::PgWrites before = counted ? d->transactionWrites() : db::PgWrites{};
        QString err = d->exec(as_sql);
        if (err.isEmpty() && counted) err = writesRefusal(before, d->transactionWrites());
        if (err.isEmpty()) err = tx.commit();
        if (err.isEmpty()) return QStringLiteral("Y");
        const bool again = d->takeConflict() && attempt < 5;
        tx.rollback();
        if (again) continue;
        s.log().write(as_sql);
        return err;
    }
}

QString backupRefusal(const QString& path) {
    return QStringLiteral("备份文件夹不允许: %1 (只能备份到服务器程序目录下的 bak 文件夹或设置 备份文件夹 指定的文件夹)").arg(path);
}

QString backupqrn(Session& s, const QString& as_path) {
    const QString t = s.dbtype.trimmed();
    if (t.size() < 2 || t == QLatin1String("ORACLE")) return {};
    db::Database* d = s.db();
    if (!d) return {};
    const bool sqlite = d->engine() == db::Engine::SQLite;
    QString path = as_path;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QFileInfo(path).isRelative()) path = s.apppath() + path;
    const QString target = path + QStringLiteral("wpqrn") +
                           QString::number(QDate::currentDate().dayOfWeek() % 7) +
                           (sqlite ? QStringLiteral(".db") : QStringLiteral(".dump"));
    const QString folder = QFileInfo(target).absolutePath();
    if (!backupFolderAllowed(s, folder)) return backupRefusal(as_path);
    if (!QFileInfo(folder).isDir() && !QDir().mkdir(folder))
        return QStringLiteral("创建文件夹:") + as_path + QStringLiteral("'错误!')");
    if (!backupFolderAllowed(s, folder)) return backupRefusal(as_path);  // a link may lead elsewhere
    const bool ok = sqlite ? sqliteBackup(*d, target) : postgresDump(s, *d, target);
    if (ok) QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return ok ? QStringLiteral("Y") : QStringLiteral("备份错误！");
}

QString loginhost(Session& s, const QString& as_dh, const QString& as_dbtype) {
    if (db::Database* d = s.db(); d && !d->isOpen()) d->reopen();
    else if (!d) connectdb(s);
    s.dbtype = as_dbtype;
    s.caption = as_dh + QStringLiteral("服务器端");
    return {};
}

}  // namespace qrn::server
