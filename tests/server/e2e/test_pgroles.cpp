// The PostgreSQL roles over the socket: what a clerk's connection tries against the other roles,
// the other desks and the backups, and is refused without changing anything; the password
// routines under an operator planted in public; the roles the server refuses to serve with; and
// the connections a station holds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QThread>

#include "inifile.h"
#include "password.h"
#include "pgroles.h"
#include "serverfixture.h"

using qrn::db::Engine;
using qrn::wire::Client;
using qrn::wire::OpenRequest;
using qrn::wire::OpenResult;
using qrn::wire::PasswordRequest;

// Drives a running server over its socket as a staff member of low rank, while a second, direct
// database connection prepares the data and looks at what the server left behind. Each case on a
// server starts its own fixture, adds clerk rows before it logs in with them, and compares answers
// with the database's own catalogs. Answers are reduced to one text in which "Y" means done and
// other text is the reason for a refusal. The last check, on how statements are classed, needs
// neither server nor database.
class PgRoles : public ::testing::TestWithParam<Engine> {};

namespace {

// The password behind each row that addClerk makes; a case that changes it has to log in with the
// new one from then on.
const QString kClerkPassword = QStringLiteral("clerk-pw");

// A failed select is recorded but does not end the test. An empty result gives an invalid
// QVariant, which toInt() turns into 0, so a caller that polls simply goes on.
QVariant one(qrn::db::Database& d, const QString& sql) {
    qrn::db::ResultSet rs;
    EXPECT_EQ(d.select(sql, {}, &rs), "") << sql.toStdString();
    return rs.rows.isEmpty() ? QVariant() : rs.rows[0][0];
}

// ASSERT_EQ needs a void function and leaves only this one, so after a failed insert the calling
// test still runs on. The column MM takes the hash, never the plain password.
void addClerk(qrn::db::Database& d, int xh, const QString& code) {
    ASSERT_EQ(d.exec("INSERT INTO YGZL (XH, DM, SM, MM, DH, LB) VALUES (?, ?, '职员', ?, '01', 0)",
                     {xh, code, qrn::hashPassword(kClerkPassword)}),
              "");
}

// Null stands for each kind of failure: no connection, a refused login, or an answer without
// exactly one staff row. The caller owns the connection, so a login that is merely tested for
// truth is closed again at the end of its statement.
std::unique_ptr<Client> logIn(const qrn::test::ServerFixture& sys, const QString& code, const QString& pw,
                              QString* error = nullptr) {
    auto c = sys.connect(false);
    OpenResult out;
    const bool answered = c && qrn::test::ServerFixture::tryLogin(*c, code, pw, &out);
    // Read before the next line moves the client out of c. The text is filled in whenever asked
    // for, after a success too.
    if (error) *error = c ? c->error() : QStringLiteral("no connection");
    // An answer alone is not yet a login: a reply with no rows counts as refused. The move is
    // needed because a unique_ptr cannot be copied out of the conditional.
    return answered && out.rows.size() == 1 ? std::move(c) : nullptr;
}

// Runs a clerk's text through "open" (a provider given) or "exesql"; the answer ("Y", or why not).
QString attempt(Client& c, const char* provider, const QString& sql) {
    // Statements that return rows go through "open", which reports by a bool; the "Y" is supplied
    // here so that both ways can be compared alike.
    if (provider) {
        OpenRequest r;
        r.provider = provider;
        r.sql = sql;
        r.hasSql = true;
        OpenResult out;
        return c.open(r, &out) ? QStringLiteral("Y") : c.error();
    }
    QString result;
    // A refusal may arrive as the method's own result or as a failed call with its text in
    // error(). Both come back as text, so a caller has to compare with "Y" and not test for
    // emptiness.
    return c.call("exesql", {sql}, &result) ? result : c.error();
}

// For "change", old is the present password and fresh the one to set; "verifyadmin" checks old and
// leaves fresh empty. A refusal is returned as text, as in attempt.
QString password(Client& c, const QString& action, const QString& old, const QString& fresh) {
    PasswordRequest p;
    p.action = action;
    p.password = old;
    p.newPassword = fresh;
    QString result;
    return c.password(p, &result) ? result : c.error();
}

// What the roles of the database own and may do, as one text, to see that nothing changed.
QString roleState(qrn::db::Database& d) {
    qrn::db::ResultSet rs;
    // COALESCE matters: an object with default rights has a NULL acl, and NULL in a concatenation
    // would blank the whole line, name included. The prefixes f:, o:, s: and m: keep functions,
    // operators, schemas and memberships apart from relations. ORDER BY 1 sorts the whole union,
    // so two snapshots of an unchanged database are equal as text.
    EXPECT_EQ(d.select("SELECT n.nspname || '.' || c.relname || ':' || pg_get_userbyid(c.relowner) || ':' || "
                       "COALESCE(c.relacl::text, '') FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                       "WHERE n.nspname IN ('public', 'qrnauth') UNION ALL "
                       "SELECT 'f:' || p.proname || ':' || pg_get_userbyid(p.proowner) FROM pg_proc p "
                       "JOIN pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname = 'public' UNION ALL "
                       "SELECT 'o:' || o.oprname FROM pg_operator o JOIN pg_namespace n ON n.oid = o.oprnamespace "
                       "WHERE n.nspname = 'public' UNION ALL "
                       "SELECT 's:' || nspname || ':' || pg_get_userbyid(nspowner) || ':' || COALESCE(nspacl::text, '') "
                       "FROM pg_namespace UNION ALL "
                       "SELECT 'm:' || r.rolname || ':' || m.rolname FROM pg_auth_members a "
                       "JOIN pg_roles r ON r.oid = a.roleid JOIN pg_roles m ON m.oid = a.member "
                       "ORDER BY 1",
                       {}, &rs),
              "");
    QStringList t;
    for (const auto& r : rs.rows) t << r[0].toString();
    return t.join('\n');
}

// A login role of its own for one test (the cluster's roles are shared by every test).
struct TempRole {
    // The grant is the name of a role to become a member of; empty means none. The checks are
    // EXPECT because a fatal assertion cannot be used in a constructor.
    explicit TempRole(qrn::db::Database& d, const QString& grant) : d_(d) {
        // The process id keeps test programs running side by side apart, the counter two roles of
        // one program: process 4321 makes qrnt_role_4321_1 and then qrnt_role_4321_2.
        name = QStringLiteral("qrnt_role_%1_%2").arg(getpid()).arg(++count_);
        EXPECT_EQ(d.exec(QStringLiteral("CREATE ROLE %1 LOGIN").arg(name)), "");
        if (!grant.isEmpty()) {
            EXPECT_EQ(d.exec(QStringLiteral("GRANT %1 TO %2").arg(grant, name)), "");
        }
    }
    // Dropping the role also ends its memberships, so nothing of it stays in the shared cluster
    // for later tests.
    ~TempRole() { d_.exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(name)); }
    QString name;

  private:
    // Borrowed, and used again by the destructor: the database has to outlive the role, so declare
    // it first.
    qrn::db::Database& d_;
    static inline int count_ = 0;
};

}  // namespace

TEST_P(PgRoles, ClerkCannotPlantCodeSignalOtherDesksOrStopTheBackups) {
    QRN_START_SERVER(sys);
    auto d = sys.database();
    ASSERT_TRUE(d);
    addClerk(*d, 900, "C01");
    addClerk(*d, 901, "C02");
    auto c = logIn(sys, "C01", kClerkPassword);
    // Stays connected through all the attempts. It gives the statements that end or cancel
    // sessions a real target, and shows afterwards that this desk was not hit.
    auto other = logIn(sys, "C02", kClerkPassword);
    ASSERT_TRUE(c && other);
    // Taken once, after the clerks exist. Every attempt is compared with this same text, so a
    // change that slipped through also fails the attempts after it.
    const QString before = roleState(*d);

    struct Attempt {
        const char* what;
        const char* provider;  // an open through it, else exesql
        QString sql;
        bool engineRefuses;  // false: the engine answers with a warning only, and nothing changes
    };
    // The desks' sessions share one database user, so current_user finds the others; leaving out
    // the own pid keeps the clerk from ending his own session and mistaking that for a refusal.
    const QString otherDesks =
        "FROM pg_stat_activity WHERE usename = current_user AND pid <> pg_backend_pid()";
    const QList<Attempt> attempts = {
        {"a function in public", nullptr,
         "CREATE FUNCTION public.qrn_true(varchar, varchar) RETURNS boolean LANGUAGE sql AS 'SELECT true'", true},
        {"an operator in public", nullptr,
         "CREATE OPERATOR public.= (LEFTARG = text, RIGHTARG = text, FUNCTION = pg_catalog.texteq)", true},
        {"a table in public", nullptr, "CREATE TABLE public.QRNEVIL (A INTEGER)", true},
        {"a schema on the roles' paths", nullptr, "CREATE SCHEMA qrn", true},
        {"a CHECK on a table", nullptr, "ALTER TABLE QRNBZDM ADD CONSTRAINT QRNEVIL CHECK (BH <> 'x')", true},
        {"a trigger on a table", nullptr,
         "CREATE TRIGGER QRNEVIL BEFORE INSERT ON QRNBZDM FOR EACH ROW EXECUTE FUNCTION QRNYHZL_HM()", true},
        {"end the other desks' sessions", "PQrntemp1", "SELECT pg_terminate_backend(pid) " + otherDesks, true},
        {"cancel the other desks' statements", "PQrntemp1", "SELECT pg_cancel_backend(pid) " + otherDesks, true},
        {"take the backups' reads", nullptr, "REVOKE pg_read_all_data FROM qrnauth", true},
        {"revoke a table from the backups", nullptr, "REVOKE SELECT ON QRNBZDM FROM qrnauth", false},
        {"become the owner", "PQrntemp1", "SELECT set_config('role', 'qrnowner', false)", true},
        {"become the password role", nullptr, "SET ROLE qrnauth", true},
    };
    for (const Attempt& a : attempts) {
        const QString answer = attempt(*c, a.provider, a.sql);
        // The REVOKE on QRNBZDM may well answer "Y", since PostgreSQL only warns when there was
        // nothing the user could revoke. For that row the unchanged state below is the whole
        // proof.
        if (a.engineRefuses) {
            EXPECT_NE(answer, "Y") << a.what;
            EXPECT_FALSE(answer.trimmed().isEmpty()) << a.what << ": a refusal says why";
        }
        // One client makes all the attempts. Were it cut off, each later attempt would fail for
        // want of a connection and look like a proper refusal.
        EXPECT_TRUE(c->isConnected()) << a.what;
        EXPECT_EQ(roleState(*d), before) << a.what;
    }
    // The other desk is still served, and so are the backups.
    EXPECT_EQ(attempt(*other, "PQrntemp1", "SELECT COUNT(*) FROM QRNBZDM"), "Y") << other->error().toStdString();
    // A real backup shows that the two REVOKE attempts took nothing from the role that reads for
    // it; the catalog text alone would not show that the backup still runs.
    auto a = sys.connect();
    ASSERT_TRUE(a);
    QString result;
    ASSERT_TRUE(a->call("backupqrn", {"bak/"}, &result));
    EXPECT_EQ(result, "Y");
}

TEST_P(PgRoles, PasswordRoutinesNeverPickAnOperatorPlantedInPublic) {
    QRN_START_SERVER(sys);
    auto d = sys.database();
    ASSERT_TRUE(d);
    // Has to come before the operator is planted, so that the staff row and its hash are ordinary
    // ones.
    addClerk(*d, 900, "C01");
    // What an older set-up let the client's role do: an "=" of varchar that holds for any two texts.
    ASSERT_EQ(d->exec("CREATE FUNCTION public.qrn_any(varchar, varchar) RETURNS boolean LANGUAGE sql "
                      "AS 'SELECT true'"),
              "");
    // PostgreSQL prefers an operator whose operand types match exactly. Its own "=" for varchar is
    // the one of text, so with public on the search path this one would win for two varchar
    // operands.
    ASSERT_EQ(d->exec("CREATE OPERATOR public.= (LEFTARG = varchar, RIGHTARG = varchar, "
                      "FUNCTION = public.qrn_any)"),
              "");
    const QString admin = qrn::test::ServerFixture::kAdminPassword;
    // With the planted "=" the staff rows of every code would be read for a login, and a change of
    // one's own password would write every row.
    EXPECT_FALSE(logIn(sys, "NOBODY", admin));
    // The code exists here and the password is right for another row, so this login would pass if
    // the lookup by code matched more than the clerk's own row.
    EXPECT_FALSE(logIn(sys, "C01", admin));
    auto c = logIn(sys, "C01", kClerkPassword);
    ASSERT_TRUE(c);
    EXPECT_EQ(password(*c, "change", kClerkPassword, "new-pw"), "Y");
    // The administrator's old password still works and the clerk's new one does not open ADMIN:
    // the change wrote the clerk's row and no other.
    EXPECT_TRUE(logIn(sys, "ADMIN", admin));
    EXPECT_FALSE(logIn(sys, "ADMIN", "new-pw"));
    EXPECT_TRUE(logIn(sys, "C01", "new-pw"));
}

TEST_P(PgRoles, ServerRefusesToServeWithRolesThatReachTooFar) {
    QRN_START_SERVER(sys);
    auto d = sys.database();
    ASSERT_TRUE(d);
    // Kept for two uses: the grants below name this role, and each round ends by writing it back
    // into the settings.
    const QString server = qrn::test::pgServerUser();
    // Made before the list of setups, which copies their names. They are dropped when the test
    // ends, while d is still open.
    TempRole files(*d, "pg_read_server_files");
    TempRole member(*d, qrn::test::pgOwnerUser());
    struct Setup {
        const char* what;
        QString user;      // wpqrn.user, or empty for the cluster's
        QString grant;     // made by the superuser in the database before, undone by revoke after
        QString revoke;
        const char* says;  // part of the refusal
    };
    // The first three setups point the server at another role and leave the cluster alone; the
    // last two keep its usual role and widen what that role may do. The final text has to appear
    // both in the answer to the client and in the log.
    const QList<Setup> setups = {
        {"a superuser", d->config().user, {}, {}, "超级用户"},
        {"a member of pg_read_server_files", files.name, {}, {}, "pg_read_server_files"},
        {"a member of the owner role", member.name, {}, {}, "qrnowner"},
        {"may end other sessions", {},
         "GRANT EXECUTE ON FUNCTION pg_catalog.pg_terminate_backend(integer, bigint) TO " + server,
         "REVOKE EXECUTE ON FUNCTION pg_catalog.pg_terminate_backend(integer, bigint) FROM " + server,
         "pg_terminate_backend"},
        {"may create in public", {}, "GRANT CREATE ON SCHEMA public TO " + server,
         "REVOKE CREATE ON SCHEMA public FROM " + server, "模式 public"},
    };
    for (const Setup& s : setups) {
        if (!s.user.isEmpty()) qrn::writeinistr(sys.apppath(), "wpqrn.user", s.user);
        if (!s.grant.isEmpty()) {
            ASSERT_EQ(d->exec(s.grant), "") << s.what;
        }
        QString error;
        // The code and password are right and the login uses a new connection, so a refusal can
        // only come from the role the server would work with.
        EXPECT_FALSE(logIn(sys, "ADMIN", qrn::test::ServerFixture::kAdminPassword, &error)) << s.what;
        EXPECT_TRUE(error.contains("docs/security.md")) << s.what << ": " << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(s.says))) << s.what << ": " << error.toStdString();
        QString out;
        QProcessEnvironment env = sys.environment();
        // /CREATEDB also fails when no password is in the environment. One is given so that the
        // role is left as the reason for the non-zero exit.
        env.insert("QRN_ADMIN_PASSWORD", "another-pw");
        EXPECT_NE(sys.runServer("/CREATEDB", env, &out), 0) << s.what;
        EXPECT_TRUE(out.contains("docs/security.md")) << s.what << ": " << out.toStdString();
        QFile log(sys.apppath() + "PCERRORLOG.INI");
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QString::fromUtf8(s.says))) << s.what;
        // Undone before the next round; otherwise that one would be refused for this round's grant
        // and prove nothing about its own.
        if (!s.revoke.isEmpty()) {
            ASSERT_EQ(d->exec(s.revoke), "") << s.what;
        }
        qrn::writeinistr(sys.apppath(), "wpqrn.user", server);
    }
    EXPECT_TRUE(logIn(sys, "ADMIN", qrn::test::ServerFixture::kAdminPassword)) << "served again once set right";
}

TEST_P(PgRoles, AStationHoldsOneConnectionBetweenPasswordRoutines) {
    QRN_START_SERVER(sys);
    auto d = sys.database();
    ASSERT_TRUE(d);
    // Holds the clients to the end of the test. A client that went out of scope would close its
    // connection and lower the count.
    std::vector<std::unique_ptr<Client>> desks;
    for (int i = 0; i < 3; ++i) {
        addClerk(*d, 900 + i, QString("C0%1").arg(i));
        desks.push_back(logIn(sys, QString("C0%1").arg(i), kClerkPassword));
        ASSERT_TRUE(desks.back());
    }
    EXPECT_EQ(password(*desks[0], "change", kClerkPassword, "new-pw"), "Y");
    // Two different routines run on two desks while the third stays idle, so a connection left
    // open by either would show as a fourth session.
    EXPECT_EQ(password(*desks[1], "verifyadmin", qrn::test::ServerFixture::kAdminPassword, {}), "Y");
    // Backends end a moment after their client closed the connection.
    const QString count = QString("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                                  "AND usename IN ('%1', '%2', '%3')")
                              .arg(qrn::test::pgServerUser(), qrn::test::pgAuthUser(), qrn::test::pgOwnerUser());
    int n = 0;
    // Waits at most 100 times 50 ms, five seconds, and stops as soon as three are left. n keeps
    // the last count, so a failure shows how many remained.
    for (int i = 0; i < 100 && (n = one(*d, count).toInt()) != 3; ++i) QThread::msleep(50);
    EXPECT_EQ(n, 3);
}

// Which of an administrator's statements run as the owner role.
TEST(PgRolesText, SchemaChangesAreTheStatementsThatMakeOrChangeObjects) {
    const struct {
        const char* sql;
        bool change;
    } cases[] = {
        {"CREATE INDEX QRNLDZL_DH ON QRNLDZL (DH)", true},
        {"  -- note\n/* x */ drop index qrnldzl_dh", true},
        {"(ALTER TABLE QRNLDZL ADD X INTEGER)", true},
        {"create or replace function f() returns int language sql as 'select 1'", true},
        {"GRANT SELECT ON QRNLDZL TO PUBLIC", true},
        {"CREATE TEMP TABLE T (A INTEGER)", false},
        {"create local temporary table t (a integer)", false},
        {"UPDATE QRNXTCS SET MC = 'CREATE TABLE'", false},
        {"WITH x AS (SELECT 1) SELECT * FROM x", false},
        {"/* CREATE */ INSERT INTO QRNXTCS DEFAULT VALUES", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(qrn::server::isSchemaChange(c.sql), c.change) << c.sql;
}

// Fixed to PostgreSQL, since the cases read its catalogs and grant its roles.
INSTANTIATE_TEST_SUITE_P(Engines, PgRoles, ::testing::Values(Engine::PostgreSQL), qrn::test::engineParamName);
