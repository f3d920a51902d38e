/*
 * Derives the connection settings of PostgreSQL roles, opens connections with them, and checks
 * what those roles may do. hasRole decides whether a separate role is configured, roleConfig turns
 * that into settings, and openRole connects with them and applies per-session settings. staffTable
 * later reads the same settings back from the open connection to name the right table, so both
 * sides must agree on the user. checkRoles gathers findings from the catalog helpers into one
 * refusal text, empty when there are none. isSchemaChange stands apart and looks only at the
 * statement text.
 */
#include "pgroles.h"

#include <QRegularExpression>

namespace qrn::server {

namespace {

// Identifiers cannot be bound as parameters, so a role name put into SQL text is quoted here. An
// inner quote is doubled: a"b becomes "a""b". Quoting also keeps upper case, which PostgreSQL
// would otherwise fold to lower case.
QString quoted(const QString& name) {
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// A client statement that waits for a lock longer than this fails (milliseconds).
constexpr int kOwnerLockTimeoutMs = 15000;

// What a role may do that no role of the server may: superuser, roles, the server's files and
// programs.
const char* const kRolePowers =
    "SELECT r.rolsuper, r.rolcreaterole, "
    "pg_catalog.pg_has_role(r.oid, 'pg_execute_server_program', 'MEMBER'), "
    "pg_catalog.pg_has_role(r.oid, 'pg_read_server_files', 'MEMBER'), "
    "pg_catalog.pg_has_role(r.oid, 'pg_write_server_files', 'MEMBER') "
    "FROM pg_catalog.pg_roles r WHERE r.rolname = CAST(? AS name)";

// What the client's role may do besides reading and writing rows: end or cancel other sessions
// (all desks share the role, and a role may signal its own sessions), own or create objects
// outside its temporary schema.
const char* const kClientPowers =
    "SELECT pg_catalog.has_function_privilege(r.oid, 'pg_catalog.pg_terminate_backend(integer, bigint)', "
    "'EXECUTE'), "
    "pg_catalog.has_function_privilege(r.oid, 'pg_catalog.pg_cancel_backend(integer)', 'EXECUTE'), "
    "(SELECT pg_catalog.string_agg(n.nspname, ', ' ORDER BY n.nspname) FROM pg_catalog.pg_namespace n "
    " WHERE (n.nspowner = r.oid OR pg_catalog.has_schema_privilege(r.oid, n.oid, 'CREATE')) "
    " AND n.nspname !~ '^pg_(toast_)?temp_'), "
    "(SELECT pg_catalog.count(*) FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n "
    " ON n.oid = c.relnamespace WHERE c.relowner = r.oid AND n.nspname !~ '^pg_(toast_)?temp_') + "
    "(SELECT pg_catalog.count(*) FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n "
    " ON n.oid = p.pronamespace WHERE p.proowner = r.oid AND n.nspname !~ '^pg_(toast_)?temp_') "
    "FROM pg_catalog.pg_roles r WHERE r.rolname = CAST(? AS name)";

// The first parameter is the member, the second the role it may belong to. MEMBER also counts
// indirect membership, whether or not the privileges are inherited.
const char* const kMemberOf = "SELECT pg_catalog.pg_has_role(CAST(? AS name), CAST(? AS name), 'MEMBER')";

bool yes(const QVariant& v) { return v.toBool() || v.toString() == QLatin1String("t"); }

// The returned text means that the query itself failed; what the query finds goes to *problems. A
// role that does not exist is therefore a finding, not an error.
QString rolePowers(db::Database& d, const QString& role, QStringList* problems) {
    db::ResultSet rs;
    if (QString err = d.select(QString::fromLatin1(kRolePowers), {role}, &rs); !err.isEmpty()) return err;
    if (rs.rows.isEmpty()) {
        problems->append(QStringLiteral("角色 %1 不存在").arg(role));
        return {};
    }
    const QVariantList& r = rs.rows[0];
    if (yes(r[0])) problems->append(QStringLiteral("角色 %1 是超级用户").arg(role));
    if (yes(r[1])) problems->append(QStringLiteral("角色 %1 可以建立角色 (CREATEROLE)").arg(role));
    // Must keep the order of the last three columns of kRolePowers, since the name is picked by
    // position: i = 1 reads column 3 and reports pg_read_server_files.
    const char* const files[] = {"pg_execute_server_program", "pg_read_server_files", "pg_write_server_files"};
    for (int i = 0; i < 3; ++i)
        if (yes(r[2 + i]))
            problems->append(QStringLiteral("角色 %1 属于 %2").arg(role, QLatin1String(files[i])));
    return {};
}

// Returns and reports like rolePowers. Column 2 holds the schema names joined by commas, column 3
// the number of owned tables and functions added together.
QString clientPowers(db::Database& d, const db::AliasConfig& cfg, QStringList* problems) {
    const QString& role = cfg.user;
    db::ResultSet rs;
    if (QString err = d.select(QString::fromLatin1(kClientPowers), {role}, &rs); !err.isEmpty()) return err;
    // checkRoles has already run rolePowers on this role, which reports a missing one, so nothing
    // is added here.
    if (rs.rows.isEmpty()) return {};
    const QVariantList& r = rs.rows[0];
    if (yes(r[0]) || yes(r[1]))
        problems->append(
            QStringLiteral("角色 %1 可以结束或取消其他会话 (pg_terminate_backend, pg_cancel_backend)").arg(role));
    // Without a password role an older set-up lets the client's role own the tables.
    if (!hasRole(cfg, PgRole::Staff)) return {};
    if (!hasRole(cfg, PgRole::Owner))
        problems->append(QStringLiteral("设置了 wpqrn.authuser 而没有 wpqrn.owneruser"));
    db::ResultSet backup;
    if (QString err = d.select(QString::fromLatin1(kMemberOf), {cfg.authUser, QStringLiteral("pg_read_all_data")}, &backup);
        !err.isEmpty())
        return err;
    if (backup.rows.isEmpty() || !yes(backup.rows[0][0]))
        problems->append(QStringLiteral("角色 %1 不属于 pg_read_all_data (备份读不到全部的表)").arg(cfg.authUser));
    // string_agg over no rows gives NULL, which reads as empty text: no schema to report.
    if (!r[2].toString().isEmpty())
        problems->append(QStringLiteral("角色 %1 可以在模式 %2 中建立对象").arg(role, r[2].toString()));
    if (r[3].toLongLong() > 0)
        problems->append(QStringLiteral("角色 %1 拥有 %2 个表或函数").arg(role).arg(r[3].toLongLong()));
    for (const PgRole other : {PgRole::Staff, PgRole::Owner}) {
        if (!hasRole(cfg, other)) continue;
        const QString name = roleConfig(cfg, other).user;
        // A role counts as a member of itself, so an equal name gets its own message and skips the
        // membership query, which would report it a second time.
        if (name == role) {
            problems->append(QStringLiteral("角色 %1 不能同时是服务器的其他角色").arg(role));
            continue;
        }
        db::ResultSet m;
        if (QString err = d.select(QString::fromLatin1(kMemberOf), {role, name}, &m); !err.isEmpty()) return err;
        if (!m.rows.isEmpty() && yes(m.rows[0][0]))
            problems->append(QStringLiteral("角色 %1 可以切换为角色 %2").arg(role, name));
    }
    return {};
}

}  // namespace

// The client role exists on every engine; the other two need PostgreSQL and a user name in the
// configuration.
bool hasRole(const db::AliasConfig& cfg, PgRole r) {
    if (r == PgRole::Client) return true;
    if (cfg.engine != db::Engine::PostgreSQL) return false;
    return !(r == PgRole::Staff ? cfg.authUser : cfg.ownerUser).isEmpty();
}

// A role that is not configured gets the settings unchanged, so the caller then connects as the
// client's user.
db::AliasConfig roleConfig(const db::AliasConfig& cfg, PgRole role) {
    db::AliasConfig a = cfg;
    if (!hasRole(cfg, role) || role == PgRole::Client) return a;
    a.user = role == PgRole::Staff ? cfg.authUser : cfg.ownerUser;
    a.passwordFile = role == PgRole::Staff ? cfg.authPasswordFile : cfg.ownerPasswordFile;
    // The copied password belongs to the client's user and must not go along with another role's
    // name and password file.
    a.password.clear();
    return a;
}

std::unique_ptr<db::Database> openRole(const db::AliasConfig& cfg, PgRole role, QString* error) {
    const db::AliasConfig a = roleConfig(cfg, role);
    auto d = db::Database::open(a, error);
    if (!d || a.engine != db::Engine::PostgreSQL || role == PgRole::Client) return d;
    QString err;
    // Without a password role the connection is the client's own, and a.user would put that user's
    // schema on the path, so the path is left alone. The owner branch has no such test: its lock
    // timeout is set even when the settings fell back to the client's.
    if (role == PgRole::Staff && hasRole(cfg, PgRole::Staff))
        err = d->exec(QStringLiteral("SET search_path TO %1, pg_catalog").arg(quoted(a.user)));
    else if (role == PgRole::Owner)
        err = d->exec(QStringLiteral("SET lock_timeout = %1").arg(kOwnerLockTimeoutMs));
    // A connection without its session setting is not handed out; leaving the function destroys
    // it.
    if (!err.isEmpty()) {
        *error = err;
        return nullptr;
    }
    return d;
}

QString staffTable(const db::Database& d) {
    // SQLite: the main database's table, never a temporary one of the same name.
    if (d.engine() != db::Engine::PostgreSQL) return QStringLiteral("main.YGZL");
    // The choice follows the connection, not the configuration alone. With authUser "pw", a
    // connection of user "pw" gets "pw".YGZL, while one of the client's user gets public.YGZL.
    const db::AliasConfig& c = d.config();
    // The password role's connection logs in as that role; the schema is named after it.
    if (!c.authUser.isEmpty() && c.user == c.authUser) return quoted(c.authUser) + QStringLiteral(".YGZL");
    return QStringLiteral("public.YGZL");
}

QString checkRoles(db::Database& d) {
    const db::AliasConfig& cfg = d.config();
    if (cfg.engine != db::Engine::PostgreSQL) return {};
    db::TrustScope trusted(d, db::Trust::Server);
    QStringList problems;
    // Each distinct user is examined once, so a name used for two roles does not repeat its
    // findings; clientPowers reports the client's name being shared.
    QStringList roles{cfg.user};
    for (const PgRole r : {PgRole::Staff, PgRole::Owner})
        if (hasRole(cfg, r) && !roles.contains(roleConfig(cfg, r).user)) roles << roleConfig(cfg, r).user;
    QString err;
    for (const QString& role : roles)
        if (err = rolePowers(d, role, &problems); !err.isEmpty()) break;
    if (err.isEmpty()) err = clientPowers(d, cfg, &problems);
    // A check that could not finish counts as a problem, so a failed query also leads to refusal.
    if (!err.isEmpty()) problems << QStringLiteral("角色无法检查: ") + err;
    if (problems.isEmpty()) return {};
    return QStringLiteral("PostgreSQL 的角色设置不安全, 服务器拒绝服务: %1。请按 docs/security.md 设置角色 "
                          "(scripts/pgsetup.sh)")
        .arg(problems.join(QStringLiteral("; ")));
}

bool isSchemaChange(const QString& sql) {
    // The first word after blanks, comments and opening brackets.
    static const QRegularExpression lead(QStringLiteral("^(?:\\s+|--[^\\n]*(?:\\n|$)|/\\*.*?\\*/|\\()*([A-Za-z]+)"),
                                         QRegularExpression::DotMatchesEverythingOption);
    // The word boundary keeps a longer word that merely begins with TEMP from passing as the
    // keyword.
    static const QRegularExpression temp(QStringLiteral("^\\s*CREATE\\s+(?:(?:GLOBAL|LOCAL)\\s+)?TEMP(?:ORARY)?\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto m = lead.match(sql);
    if (!m.hasMatch()) return false;
    const QString word = m.captured(1).toUpper();
    static const QStringList kinds{QStringLiteral("CREATE"),  QStringLiteral("ALTER"),   QStringLiteral("DROP"),
                                   QStringLiteral("COMMENT"), QStringLiteral("GRANT"),   QStringLiteral("REVOKE"),
                                   QStringLiteral("REINDEX"), QStringLiteral("CLUSTER"), QStringLiteral("SECURITY"),
                                   QStringLiteral("REFRESH")};
    if (!kinds.contains(word)) return false;
    return !temp.match(sql.mid(m.capturedStart(1))).hasMatch();
}

}  // namespace qrn::server
