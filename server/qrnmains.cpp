/*
 * Turns the first command line argument into one run of the server program. parseSwitch picks the
 * mode and runServer works through the modes in order: unregistering leaves first, then the class
 * is registered, then the one-off jobs for certificate, database and demo data end the process.
 * What remains is serving: one connection on descriptor 3, or standing idle until a stop signal.
 * The one-off jobs report through say and fail and exit with 0 or 1; a bad switch gives 2.
 */
#include "qrnmains.h"

#include <signal.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QSocketNotifier>
#include <cstdio>

#include "createdb.h"
#include "demodata.h"
#include "iclass_qrn.h"
#include "inifile.h"
#include "pgroles.h"
#include "qrndmser.h"
#include "registry.h"
#include "session.h"
#include "tls.h"
#include "tlsidentity.h"
#include "wirehandler.h"

namespace qrn::server {

namespace {

QString classId() { return QString::fromLatin1(kClassId.data(), qsizetype(kClassId.size())); }
QString progId() { return QString::fromLatin1(kProgId.data(), qsizetype(kProgId.size())); }

void say(const QString& text) { fprintf(stderr, "qrnsmain: %s\n", text.toLocal8Bit().constData()); }

// Fails with a message both on the terminal and in the error log.
int fail(const QString& apppath, const QString& text) {
    ErrorLog(apppath, kOriginServer).write(text);
    say(text);
    return 1;
}

int createDatabase(const QString& apppath) {
    const QString pw = QString::fromLocal8Bit(qgetenv("QRN_ADMIN_PASSWORD"));
    if (pw.isEmpty()) return fail(apppath, QStringLiteral("CREATEDB: 请在环境变量 QRN_ADMIN_PASSWORD 中给出管理员 ADMIN 的密码"));
    const db::AliasConfig cfg = aliasForCreate(apppath);
    // Refusing an existing SQLite file here is also what allows the removal further down: after
    // this test the file is one that this run made.
    if (cfg.engine == db::Engine::SQLite && QFileInfo::exists(cfg.file))
        return fail(apppath, QStringLiteral("CREATEDB: 数据库已存在,不会改动: %1").arg(cfg.file));
    QString err;
    auto d = db::Database::open(cfg, &err);
    if (!d) return fail(apppath, QStringLiteral("CREATEDB: ") + err);
    // The roles are checked before anything is made: a database the server would refuse to
    // serve is not created either.
    if (err = checkRoles(*d); !err.isEmpty()) return fail(apppath, QStringLiteral("CREATEDB: ") + err);
    std::unique_ptr<db::Database> staff, owner;
    // If staff cannot be opened, owner stays null as well, so the single test of owner covers both
    // failures. Without a staff role both stay null and createdb gets null pointers.
    if (hasRole(cfg, PgRole::Staff)) {
        staff = openRole(cfg, PgRole::Staff, &err);
        if (staff) owner = openRole(cfg, PgRole::Owner, &err);
        if (!owner) return fail(apppath, QStringLiteral("CREATEDB: ") + err);
    }
    err = createdb(*d, pw, staff.get(), owner.get());
    if (!err.isEmpty()) {
        // The connection object goes before its file is removed, so that a half-made SQLite
        // database does not block the next CREATEDB.
        d.reset();
        if (cfg.engine == db::Engine::SQLite) QFile::remove(cfg.file);
        return fail(apppath, QStringLiteral("CREATEDB: ") + err);
    }
    say(QStringLiteral("database created: %1").arg(cfg.engine == db::Engine::SQLite ? cfg.file : cfg.database));
    return 0;
}

int insertDemo(const QString& apppath) {
    Session s(apppath, nullptr);
    const QString err = connectdb(s);
    if (!err.isEmpty()) return fail(apppath, QStringLiteral("DEMODATA: ") + err);
    // connectdb leaves the connection at Client trust, and the insertion runs at Server trust. The
    // scope is declared after the session, so it is destroyed while the connection still exists.
    db::TrustScope trusted(*s.db(), db::Trust::Server);
    const QString r = insertDemoData(*s.db());
    if (!r.isEmpty()) return fail(apppath, QStringLiteral("DEMODATA: ") + r);
    say(QStringLiteral("demo data inserted"));
    return 0;
}

// The TLS certificate of the wire, made once; its fingerprint is what operators compare when the
// desk asks them to trust the server.
int makeCertificate(const QString& apppath) {
    bool made = false;
    const QString e = ensureTlsIdentity(apppath, &made);
    if (!e.isEmpty()) return fail(apppath, QStringLiteral("REGSERVER: ") + e);
    wire::TlsIdentity id;
    QString err;
    // Loaded back after ensureTlsIdentity, so the fingerprint printed is that of the stored
    // certificate, whether made now or kept.
    if (!wire::loadIdentity(apppath, &id, &err)) return fail(apppath, QStringLiteral("REGSERVER: ") + err);
    say(QStringLiteral("%1 %2, SHA-256 %3")
            .arg(made ? QStringLiteral("certificate made:") : QStringLiteral("certificate kept:"),
                 wire::certificateFile(apppath), wire::fingerprint(id.certificate)));
    return 0;
}

int stopPipe[2] = {-1, -1};
// A signal can interrupt any code, so the handler does no more than write one byte, which is
// allowed there; the notifier in runServer turns the byte into quit() inside the event loop.
void onStopSignal(int) {
    const char c = 1;
    if (write(stopPipe[1], &c, 1) < 0) {
    }
}

}  // namespace

// Looks at the argument after the program name and ignores later ones. Example: -Embedding loses
// its first character, becomes EMBEDDING and gives Switch::Embedding; a word without / or - is
// Unknown, no argument is None.
Switch parseSwitch(const QStringList& args) {
    if (args.size() < 2) return Switch::None;
    const QString& a = args[1];
    if (!a.startsWith(QLatin1Char('/')) && !a.startsWith(QLatin1Char('-'))) return Switch::Unknown;
    const QString n = a.mid(1).toUpper();
    if (n == QLatin1String("REGSERVER")) return Switch::RegServer;
    if (n == QLatin1String("UNREGSERVER")) return Switch::UnregServer;
    if (n == QLatin1String("AUTOMATION")) return Switch::Automation;
    if (n == QLatin1String("EMBEDDING")) return Switch::Embedding;
    if (n == QLatin1String("CREATEDB")) return Switch::CreateDb;
    if (n == QLatin1String("DEMODATA")) return Switch::DemoData;
    return Switch::Unknown;
}

int runServer(const QString& apppath, Switch sw) {
    if (sw == Switch::Unknown) {
        say(QStringLiteral("usage: qrnsmain [/REGSERVER | /UNREGSERVER | /AUTOMATION | /EMBEDDING | /CREATEDB | /DEMODATA]"));
        return 2;
    }
    registry::RegistryStore reg;
    if (sw == Switch::UnregServer) {
        const QString e = reg.unregisterClass(classId());
        if (!e.isEmpty()) return fail(apppath, QStringLiteral("UNREGSERVER: ") + e);
        return 0;
    }
    // The registration is written again at every start; only REGSERVER cares whether it worked.
    const QString regErr = reg.registerClass(classId(), progId(), QCoreApplication::applicationFilePath());
    if (sw == Switch::RegServer) {
        if (!regErr.isEmpty()) return fail(apppath, QStringLiteral("REGSERVER: ") + regErr);
        return makeCertificate(apppath);
    }
    if (sw == Switch::CreateDb) return createDatabase(apppath);
    if (sw == Switch::DemoData) return insertDemo(apppath);

    // 服务器可见: the status window exists only as this headless process's caption.
    readinistr(apppath, QStringLiteral("服务器可见"), QStringLiteral("0"));

    db::AliasConfig cfg;
    // Tested before a session exists: with neither alias nor default file, the program ends with 1
    // in the serving modes.
    if (readAlias(apppath, &cfg) == AliasState::None)
        return fail(apppath, QStringLiteral("没有数据库: 未定义别名 wpqrn, 程序目录 %1 下也没有 wpqrn.db").arg(apppath));
    Session session(apppath, nullptr);
    // A connection's server opens the database for the client's first valid request.
    if (sw == Switch::Embedding || sw == Switch::Automation) return serveConnection(session, 3);
    const QString dbErr = connectdb(session);
    if (!dbErr.isEmpty()) session.log().write(dbErr);  // runs on; each request retries and answers the error
    if (!session.refusal().isEmpty()) say(session.refusal());

    // Standalone: serve nobody, run until told to stop.
    if (pipe(stopPipe) != 0) return 1;
    // The handlers are installed after the pipe exists, since they write to stopPipe[1], which is
    // -1 until then.
    signal(SIGTERM, onStopSignal);
    signal(SIGINT, onStopSignal);
    QSocketNotifier n(stopPipe[0], QSocketNotifier::Read);
    QObject::connect(&n, &QSocketNotifier::activated, [] { QCoreApplication::quit(); });
    say(QStringLiteral("running standalone on %1").arg(apppath));
    return QCoreApplication::exec();
}

}  // namespace qrn::server
