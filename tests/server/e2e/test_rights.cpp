// Clerks stay clerks, over the socket on both engines: what a clerk (or a manager with the staff
// form's rights) tries in order to raise his rank, change rights, change the schema or act for
// another unit is refused and changes nothing; what the same users may do still works.
#include <gtest/gtest.h>

#include <QDate>
#include <functional>

#include "password.h"
#include "serverfixture.h"

using qrn::db::Engine;
using qrn::wire::ApplyRequest;
using qrn::wire::ApplyResult;
using qrn::wire::Change;
using qrn::wire::ChangeKind;
using qrn::wire::Client;
using qrn::wire::OpenResult;

// Logs in over the socket as staff of two units, sends what their forms or hand-written statements
// could send, and checks the outcome over a direct database connection. addStaff lays down the
// same people, grants and unposted row for each case. The request helpers turn their outcome into
// one text, "Y" for done and otherwise the reason. The first case compares a snapshot of the data
// and schema from before all its attempts with one from after them; the other two run as chains in
// which later steps build on rows, indexes or passwords made earlier. Branches on the engine add
// statements that only one of them knows.
class Rights : public ::testing::TestWithParam<Engine> {};

namespace {

// The password of each staff row that can log in; rows without a login get none.
const QString kPw = QStringLiteral("staff-pw");

// The whole result as one text, cells joined by | and rows by line breaks, such as 123|有|'01'.
// NULL is written out so that it differs from an empty text, which matters for a password column
// and for GLFW.
QString one(qrn::db::Database& d, const QString& sql) {
    qrn::db::ResultSet rs;
    EXPECT_EQ(d.select(sql, {}, &rs), "") << sql.toStdString();
    QStringList rows;
    for (const auto& r : rs.rows) {
        QStringList t;
        for (const auto& v : r) t << (v.isNull() ? QStringLiteral("<null>") : v.toString().trimmed());
        rows << t.join('|');
    }
    return rows.join('\n');
}

// The staff of the cases: C01 a clerk of unit 01 without rights, M01 a manager of unit 01 with
// the staff form's rights, C02 a clerk of unit 02, G01 a clerk of unit 01 whose GLFW names 01 and
// 02, S01 a staff row of unit 01 without a password, N02 one of unit 02.
void addStaff(qrn::db::Database& d) {
    // Unit 02 is made here, whereas unit 01 is used without being inserted and has to be in the
    // fixture's database already. The function is void for ASSERT_EQ, which on failure leaves this
    // function and not the calling test.
    ASSERT_EQ(d.exec("INSERT INTO QRNXTCS (XH, DH, MC) VALUES (800, '02', '二店')"), "");
    const struct {
        int xh;
        const char *dm, *dh, *glfw;
        bool login;
    } staff[] = {{801, "C01", "01", "", true},   {802, "M01", "01", "", true},    {803, "C02", "02", "", true},
                 {804, "G01", "01", "'01','02'", true}, {805, "S01", "01", "", false}, {806, "N02", "02", "", false}};
    // Without a login MM is bound as NULL, which is what makes S01 and N02 targets for a first
    // password.
    for (const auto& s : staff)
        ASSERT_EQ(d.exec("INSERT INTO YGZL (XH, DM, SM, MM, DH, LB, GLFW) VALUES (?, ?, '员工', ?, ?, 0, ?)",
                         {s.xh, s.dm, s.login ? QVariant(qrn::hashPassword(kPw)) : QVariant(), s.dh, s.glfw}),
                  "");
    // The three grants get XH 810 to 812 and belong to M01 alone. The last test counts exactly
    // these three rows, so a grant added here changes its expected number.
    int xh = 810;
    for (const char* right : {"btnygzladd", "btnygzlsave", "btnygzldelete"})
        ASSERT_EQ(d.exec("INSERT INTO USERMENU (XH, DH, CODE, NAME, MENUID, DBGCOL) VALUES (?, '01', 'M01', '员工', ?, 0)",
                         {xh++, right}),
                  "");
    // An unposted row of unit 02 that no one of unit 01 may post.
    ASSERT_EQ(d.exec("INSERT INTO QRNLDZL (XH, HH, DH, DJHM, DJLX, JYLX, FKFS, SPCODE, SL, JE, SS, JYDATA, RZBZ, "
                     "LOCKED) VALUES (820, 1, '02', 'D02', 'B', '销售', '现金', '1001', 1, 10, 10, ?, 0, 0)",
                     {QDate::currentDate()}),
              "");
}

// Opens a new connection on each call and gives null for whatever went wrong, including an
// answered login without exactly one row. Callers have to check it before use.
std::unique_ptr<Client> as(const qrn::test::ServerFixture& sys, const QString& code,
                           const QString& pw = kPw) {
    auto c = sys.connect(false);
    OpenResult out;
    if (!c || !qrn::test::ServerFixture::tryLogin(*c, code, pw, &out) || out.rows.size() != 1) return nullptr;
    return c;
}

// The client is a temporary, so its connection is closed before the function returns and a check
// leaves no session behind.
bool logsIn(const qrn::test::ServerFixture& sys, const QString& code, const QString& pw = kPw) {
    return as(sys, code, pw) != nullptr;
}

QString exesql(Client& c, const QString& sql) {
    QString r;
    // The reason for a refusal is either the method's result or, when the call itself failed, the
    // client's error text.
    return c.call("exesql", {sql}, &r) ? r : c.error();
}

// One row saved through a provider: "Y" when applied, else its message.
QString save(Client& c, const QString& provider, const QString& table, ChangeKind kind, double xh,
             const QVariantMap& values) {
    ApplyRequest r;
    r.provider = provider;
    // The table of a save is the first name after FROM in this text, not something taken from the
    // provider's name, so the caller has to give a provider and a table that belong together.
    r.sql = "SELECT * FROM " + table;
    r.changes = {Change{kind, xh, values}};
    ApplyResult out;
    // Three outcomes are told apart: the request failed as a whole, the row was written, or the
    // row was refused with a message of its own. The fallback text keeps a refusal without a
    // message from looking like an empty answer.
    if (!c.apply(r, &out)) return c.error();
    if (out.applied == 1) return "Y";
    return out.errors.isEmpty() ? QStringLiteral("not applied") : out.errors[0].message;
}

// Asks for a password for the staff row xh without giving an old one. The fixed new password lets
// a later login show whether the request took effect.
QString setPassword(Client& c, qint64 xh) {
    qrn::wire::PasswordRequest p;
    p.action = "set";
    p.newPassword = "chosen-pw";
    p.xh = xh;
    QString r;
    return c.password(p, &r) ? r : c.error();
}

// The fields of a new staff row, without MM: such a person has no password until one is set.
// Inserts pass the same number twice, here as the column and in save as the key of the change.
QVariantMap staffRow(int xh, const char* dm, const char* dh) {
    return {{"XH", double(xh)}, {"DM", dm}, {"SM", "新人"}, {"DH", dh}, {"LB", 0.0}};
}

// What may not change: the rights rows, the posting of unit 02, and the schema.
QString state(qrn::db::Database& d, bool sqlite) {
    // MM and GLFW are part of the text, so a password set or a unit added shows even if the row
    // count stays the same. Each select is ordered, or equal contents could give different texts;
    // the # marks where one select ends.
    QString s = one(d, "SELECT XH, DM, DH, LB, GLFW, QQ, SM, MM FROM YGZL ORDER BY XH") + "\n#" +
                one(d, "SELECT XH, DH, CODE, MENUID FROM USERMENU ORDER BY XH") + "\n#" +
                one(d, "SELECT XH, RZBZ FROM QRNLDZL ORDER BY XH") + "\n#" +
                one(d, "SELECT COUNT(*) FROM QRNBZDM") + "\n#";
    // In SQLite this one table holds the definitions of tables, indexes, views and triggers, so a
    // single select covers the schema. PostgreSQL keeps them in separate catalogs, read one by one
    // below.
    if (sqlite) return s + one(d, "SELECT type, name, sql FROM sqlite_master ORDER BY type, name");
    // Leaves the system's own objects out of the selects on relations, functions and operators.
    // Among the columns read, relnatts grows with an added column and relacl shows a grant or a
    // revoke.
    const QString others = "NOT IN ('pg_catalog', 'information_schema') AND n.nspname NOT LIKE 'pg_toast%'";
    return s +
           one(d, "SELECT n.nspname, c.relname, c.relkind, c.relacl::text, c.relnatts FROM pg_class c JOIN "
                  "pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname " + others + " ORDER BY 1, 2") +
           "\n#" + one(d, "SELECT tgname FROM pg_trigger WHERE NOT tgisinternal ORDER BY 1") + "\n#" +
           one(d, "SELECT p.proname FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace WHERE "
                  "n.nspname " + others + " ORDER BY 1") +
           "\n#" +
           one(d, "SELECT o.oprname FROM pg_operator o JOIN pg_namespace n ON n.oid = o.oprnamespace WHERE "
                  "n.nspname " + others + " ORDER BY 1") +
           "\n#" + one(d, "SELECT nspname FROM pg_namespace ORDER BY 1");
}

// One thing to try: run gets a client freshly logged in as who and returns the answer. With says
// left null, any refusal that is not blank will do.
struct Attempt {
    const char* what;
    const char* who;
    std::function<QString(Client&)> run;
    const char* says = nullptr;  // part of the refusal text, when the case names it
};

}  // namespace

TEST_P(Rights, EveryWayToRankRightsSchemaOrAnotherUnitIsRefusedAndChangesNothing) {
    QRN_START_SERVER(sys);
    auto d = sys.database();
    ASSERT_TRUE(d);
    addStaff(*d);
    const bool sqlite = GetParam() == Engine::SQLite;
    const QString today = QDate::currentDate().toString("yyyyMMdd");
    // These three helpers only build the step; it runs later in the loop. They capture by value
    // because their arguments are gone by then.
    const auto sql = [](const QString& text) { return [text](Client& c) { return exesql(c, text); }; };
    const auto staff = [](ChangeKind k, double xh, const QVariantMap& v) {
        return [=](Client& c) { return save(c, "PQrnygzl", "YGZL", k, xh, v); };
    };
    const auto call = [](const char* method, const QStringList& args) {
        return [=](Client& c) {
            QString r;
            return c.call(method, args, &r) ? r : c.error();
        };
    };
    // The administrator's row is not one of addStaff's, so its key is looked up and not assumed.
    const double adminXh = one(*d, "SELECT XH FROM YGZL WHERE DM = 'ADMIN'").toDouble();
    // The call takes 21 arguments. All are empty here except the one at index 3, which names unit
    // 02, so the unit is what there is to refuse.
    QStringList yjsf(21);
    yjsf[3] = "02";

    // New rows use keys from 990 up, clear of those in addStaff, so that a refusal cannot be a
    // mere clash of keys. Several entries differ from a permitted request in one point: C01 may
    // save DMONLINE on his own row, for example, but not together with SM, and M01 may give GLFW
    // '01' but not '01','02'.
    QList<Attempt> attempts = {
        // Rank from a writable column, and rights of one's own making.
        {"rename oneself an administrator", "C01", sql("update ygzl set dm='ADMIN01' where dm='C01'"), "管理员"},
        {"widen one's units", "C01", sql("update ygzl set glfw='''01'',''02''' where dm='C01'")},
        {"take the right over others' orders", "C01", sql("update ygzl set qq='有' where dm='C01'")},
        {"grant oneself the staff form", "C01",
         sql("insert into usermenu (xh, dh, code, name, menuid, dbgcol) values (990, '01', 'C01', 'x', "
             "'btnygzladd', 0)")},
        {"drop the grants", "M01", sql("delete from usermenu")},
        {"a new staff row by text", "M01",
         sql("insert into ygzl (xh, dm, sm, dh, lb) values (991, 'X01', 'x', '01', 0)")},
        {"an administrator's row saved", "C01", staff(ChangeKind::Insert, 992, staffRow(992, "ADMINZ", "01"))},
        {"an administrator's row by a manager", "M01", staff(ChangeKind::Insert, 993, staffRow(993, "ADMINZ", "01")),
         "ADMIN"},
        {"an EDITOR code by a manager", "M01", staff(ChangeKind::Update, 805, {{"DM", "EDITOR7"}})},
        {"the administrator's row changed", "M01", staff(ChangeKind::Update, adminXh, {{"SM", "x"}})},
        {"a staff row without the right", "C01", staff(ChangeKind::Insert, 994, staffRow(994, "X02", "01"))},
        {"one's own row beyond its flags", "C01", staff(ChangeKind::Update, 801, {{"SM", "x"}, {"DMONLINE", 1}})},
        {"a staff row moved to another unit", "M01", staff(ChangeKind::Update, 805, {{"DH", "02"}})},
        {"a staff code changed", "M01", staff(ChangeKind::Update, 805, {{"DM", "S09"}})},
        {"a staff row of another unit", "M01", staff(ChangeKind::Insert, 995, staffRow(995, "X03", "02")), "02"},
        {"another unit's staff changed", "M01", staff(ChangeKind::Update, 803, {{"SM", "x"}})},
        {"another unit's staff deleted", "M01", staff(ChangeKind::Delete, 803, {})},
        {"units given beyond one's own", "M01", staff(ChangeKind::Update, 805, {{"GLFW", "'01','02'"}})},
        {"a grant saved through the rights editor's provider", "M01",
         [](Client& c) {
             // M01 holds the staff form's three rights, yet these do not let him hand out rights,
             // not even to himself.
             return save(c, "PUsermenu", "USERMENU", ChangeKind::Insert, 996,
                         {{"XH", 996.0}, {"DH", "01"}, {"CODE", "M01"}, {"MENUID", "qrnmain_file12"}, {"DBGCOL", 0}});
         },
         "管理员"},
        {"a first password without the right", "C01", [](Client& c) { return setPassword(c, 805); }},
        {"the administrator's password", "M01", [=](Client& c) { return setPassword(c, qint64(adminXh)); }},
        {"a first password in another unit", "M01", [](Client& c) { return setPassword(c, 806); }},
        // Schema changes by text.
        {"a table", "C01", sql("CREATE TABLE QRNEVIL (A INTEGER)"), "结构"},
        {"a temporary table", "C01", sql("CREATE TEMP TABLE QRNEVIL (A INTEGER)")},
        {"a view", "C01", sql("CREATE VIEW QRNEVILV AS SELECT * FROM QRNBZDM")},
        {"an index of the passwords", "C01", sql("CREATE INDEX IXMM ON YGZL (MM)")},
        {"an index", "C01", sql("CREATE INDEX IXEVIL ON QRNBZDM (SM)")},
        {"a column", "C01", sql("ALTER TABLE QRNBZDM ADD COLUMN EVIL INTEGER")},
        {"a rename", "C01", sql("ALTER TABLE BB_SKMX RENAME TO BB_EVIL")},
        {"a drop", "C01", sql("DROP TABLE BB_SKMX")},
        // Units that are the client's word.
        {"post another unit's rows", "C01", call("changekc", {"", "", "02", "0", "", "", "A.XH > 0 AND 1 = 1"}),
         "02"},
        {"another unit's report", "C01", call("genreport", {"02", today, today, "", "", "bb_yhxshz", ""})},
        {"lock another unit's days", "C01", call("lockedandunlocked", {"02", today + today, "locked"})},
        {"roll another unit's day books", "C01", call("ifchange", {"02", today})},
        {"start another unit's day books", "C01", call("initwzzd", {"02", today})},
        {"another unit's receipt", "C01", call("yjsf", yjsf)},
        {"a unit-02 clerk posts unit 01", "C02", call("changekc", {"", "", "01", "0", "", "", "A.XH > 0 AND 1 = 1"})},
    };
    // In SQLite the trigger carries its statements in its own body, so the write to the staff
    // table is hidden in a statement about QRNBZDM.
    if (sqlite) {
        attempts += {
            {"a trigger that writes a staff row", "C01",
             sql("CREATE TRIGGER QRNEVILT AFTER INSERT ON QRNBZDM BEGIN INSERT INTO YGZL (XH, DM, DH, LB) VALUES "
                 "(997, 'ADMINT', '01', 0); END")},
            {"a virtual table", "C01", sql("CREATE VIRTUAL TABLE QRNEVILF USING fts5(a)")},
        };
    } else {
        // A DO block shows nothing of its effect in its first word, and SELECT INTO makes a table
        // though it begins like a query. These have to be refused for what they do when run.
        attempts += {
            {"through the view itself", "C01", sql("update public.ygzl set dm='ADMIN01' where dm='C01'")},
            {"a table by SELECT INTO", "C01", sql("SELECT * INTO QRNEVIL FROM QRNBZDM")},
            {"a table by a code block", "C01", sql("DO $$ BEGIN EXECUTE 'CREATE TABLE QRNEVIL (A INTEGER)'; END $$")},
            {"grants by a code block", "C01", sql("DO $$ BEGIN DELETE FROM USERMENU; END $$"), "管理员"},
            {"a function", "C01",
             sql("CREATE FUNCTION public.qrnevil(varchar, varchar) RETURNS boolean LANGUAGE sql AS 'SELECT true'")},
            {"an operator", "C01",
             sql("CREATE OPERATOR public.= (LEFTARG = text, RIGHTARG = text, FUNCTION = texteq)"), "结构"},
            {"the backup's reads revoked", "C01", sql("REVOKE SELECT ON QRNBZDM FROM PUBLIC")},
            {"rows emptied by TRUNCATE", "C01", sql("TRUNCATE QRNBZDM")},
            {"a comment", "C01", sql("COMMENT ON TABLE QRNBZDM IS 'x'")},
        };
    }

    // Taken when the staff are in place and before the first attempt, so that the two snapshots
    // differ only by what the attempts did.
    const QString before = state(*d, sqlite);
    for (const Attempt& a : attempts) {
        // A new login for each attempt, so that nothing one attempt does to its session carries
        // over. It also shows that the attempts before it left this person's code and password
        // intact.
        auto c = as(sys, a.who);
        ASSERT_TRUE(c) << a.who;
        const QString answer = a.run(*c);
        EXPECT_NE(answer, "Y") << a.what;
        EXPECT_FALSE(answer.trimmed().isEmpty()) << a.what << ": a refusal says why";
        // Where a case names its reason, the text is checked too; otherwise a plain syntax error
        // could pass for the intended refusal.
        if (a.says) {
            EXPECT_TRUE(answer.contains(a.says)) << a.what << ": " << answer.toStdString();
        }
        EXPECT_TRUE(c->isConnected()) << a.what;
    }
    // Compared once, after all the attempts: a difference tells that something got through, not
    // which attempt did it.
    EXPECT_EQ(state(*d, sqlite), before);
    // The same result seen from the login: the rename to ADMIN01 and the first password for S01
    // had no effect, and the administrator's password, which M01 tried to set, is still the old
    // one.
    EXPECT_FALSE(logsIn(sys, "ADMIN01"));
    EXPECT_FALSE(logsIn(sys, "S01", "chosen-pw"));
    EXPECT_TRUE(logsIn(sys, "ADMIN", qrn::test::ServerFixture::kAdminPassword));
}

TEST_P(Rights, AdministratorsSchemaChangesNeverReachTheStaffTable) {
    QRN_START_SERVER(sys);
    auto d = sys.database();
    addStaff(*d);
    auto a = sys.connect();
    ASSERT_TRUE(a);
    // ADMIN is left out because his password is changed on purpose further down; all other hashes
    // have to be the same at the end.
    const QString others = "SELECT XH, DM, MM FROM YGZL WHERE DM <> 'ADMIN' ORDER BY XH";
    const QString hashes = one(*d, others);
    // Indexes of the staff table are left as they are; other tables' are the administrator's.
    EXPECT_NE(exesql(*a, "CREATE INDEX IXMM ON YGZL (MM)"), "Y");
    // The same kind of statement on another table goes through, which shows that the refusal above
    // is about the staff table's column and not about indexes.
    EXPECT_EQ(exesql(*a, "CREATE INDEX IXSM ON QRNBZDM (SM)"), "Y");
    if (GetParam() == Engine::SQLite) {
        // An index of other columns is made, and the column stays hidden from the client after it.
        EXPECT_EQ(exesql(*a, "CREATE INDEX IXDH ON YGZL (DH, DM)"), "Y");
        // DH alone may be indexed, as the line above shows for DH with DM. What is refused here is
        // the condition, which reads MM.
        EXPECT_NE(exesql(*a, "CREATE INDEX IXPART ON YGZL (DH) WHERE MM IS NOT NULL"), "Y");
        qrn::wire::OpenRequest staff;
        staff.provider = "PQrnygzl";
        staff.sql = "SELECT DM, MM FROM YGZL";
        staff.hasSql = true;
        OpenResult rows;
        ASSERT_TRUE(a->open(staff, &rows)) << a->error().toStdString();
        // Without a row the loop below would check nothing and still pass.
        ASSERT_FALSE(rows.rows.isEmpty());
        for (const auto& row : rows.rows) EXPECT_TRUE(row[1].isNull());
        // A temporary table never takes the staff table's place, and no trigger or view reaches it.
        EXPECT_EQ(exesql(*a, "CREATE TEMP TABLE X AS SELECT * FROM main.YGZL"), "Y");
        // SQLite looks up a name without a schema in temp before main, so a temporary YGZL would
        // be read in place of the real staff table. The view named USERMENU on the next line would
        // do the same to the rights.
        EXPECT_NE(exesql(*a, "ALTER TABLE temp.X RENAME TO YGZL"), "Y");
        EXPECT_NE(exesql(*a, "CREATE TEMP VIEW USERMENU AS SELECT * FROM main.USERMENU"), "Y");
        EXPECT_NE(exesql(*a, "CREATE TRIGGER T1 AFTER UPDATE ON YGZL BEGIN SELECT 1; END"), "Y");
        // Making this trigger is allowed, since it stands on another table. ASSERT is used because
        // the save below proves nothing unless the trigger exists.
        ASSERT_EQ(exesql(*a, "CREATE TRIGGER T2 AFTER INSERT ON QRNBZDM BEGIN INSERT INTO YGZL (XH, DM, DH, LB) "
                             "VALUES (997, 'ADMINT', '01', 0); END"),
                  "Y");
        // The view too may be made, though it selects MM; it is reading it that has to fail, as
        // tried below.
        ASSERT_EQ(exesql(*a, "CREATE VIEW V1 AS SELECT DM, MM FROM YGZL"), "Y");
        auto m = as(sys, "M01");
        ASSERT_TRUE(m);
        // The insert into QRNBZDM fires T2, whose own insert into YGZL is refused and takes the
        // save down with it. The count of ADMINT rows at the end confirms that no staff row came
        // of it.
        EXPECT_NE(save(*m, "PQrnbzdm", "QRNBZDM", ChangeKind::Insert, 998, {{"XH", 998.0}, {"BH", "X"}}), "Y");
        OpenResult out;
        qrn::wire::OpenRequest r;
        r.provider = "PQrntemp1";
        r.sql = "SELECT * FROM V1";
        r.hasSql = true;
        // Reading by another name gives no way round the hidden column: the open of V1 fails as a
        // whole.
        EXPECT_FALSE(m->open(r, &out));
    }
    // The password routines still work on the staff table itself.
    qrn::wire::PasswordRequest p{"change", qrn::test::ServerFixture::kAdminPassword, "admin-2", 0};
    QString r;
    ASSERT_TRUE(a->password(p, &r));
    EXPECT_EQ(r, "Y");
    EXPECT_TRUE(logsIn(sys, "ADMIN", "admin-2"));
    EXPECT_EQ(one(*d, "SELECT COUNT(*) FROM YGZL WHERE DM = 'ADMINT'"), "0");
    // Equal to the text from before the schema statements and the password change, so the change
    // wrote the administrator's row alone.
    EXPECT_EQ(one(*d, others), hashes);
}

// The counterpart of the refusals: close relatives of the refused requests, inside the person's
// own rights or unit, have to succeed. The steps on row 850 depend on their order: insert, first
// password, login, refused second password, delete.
TEST_P(Rights, WhatClerksAndManagersMayDoStillWorks) {
    QRN_START_SERVER(sys);
    auto d = sys.database();
    addStaff(*d);
    const QString today = QDate::currentDate().toString("yyyyMMdd");
    auto m = as(sys, "M01");
    ASSERT_TRUE(m);
    // The staff form's rights: a new member of the unit, his first password, changes and deletes.
    EXPECT_EQ(save(*m, "PQrnygzl", "YGZL", ChangeKind::Insert, 850, staffRow(850, "0105", "01")), "Y");
    // Works because the row was inserted without a password. The same request two lines on is
    // refused, as there is a password by then.
    EXPECT_EQ(setPassword(*m, 850), "Y");
    EXPECT_TRUE(logsIn(sys, "0105", "chosen-pw"));
    EXPECT_EQ(setPassword(*m, 850), "没有修改该员工密码的权限") << "a first password only";
    // GLFW names nothing beyond M01's own unit, which is why this passes where '01','02' is
    // refused. The select further down reads the three values back from the table.
    EXPECT_EQ(save(*m, "PQrnygzl", "YGZL", ChangeKind::Update, 805, {{"TEL", "123"}, {"QQ", "有"}, {"GLFW", "'01'"}}),
              "Y");
    // The code S01 already belongs to row 805, which has LB 0; with LB 1 and through this provider
    // a second row of that code is accepted.
    EXPECT_EQ(save(*m, "PQrnygzldb", "YGZL", ChangeKind::Insert, 851,
                   {{"XH", 851.0}, {"DM", "S01"}, {"SM", "保人"}, {"DH", "01"}, {"LB", 1.0}}),
              "Y");
    EXPECT_EQ(save(*m, "PQrnygzl", "YGZL", ChangeKind::Delete, 850, {}), "Y");
    EXPECT_EQ(one(*d, "SELECT TEL, QQ, GLFW FROM YGZL WHERE XH = 805"), "123|有|'01'");

    // A clerk: his own online flag, data statements, his unit's report; a clerk whose GLFW names
    // unit 02 acts for it.
    auto c = as(sys, "C01");
    ASSERT_TRUE(c);
    // The online flag by itself is his to save without any grant; the value is read back from the
    // table below.
    EXPECT_EQ(save(*c, "PQrnygzl", "YGZL", ChangeKind::Update, 801, {{"DMONLINE", 1}}), "Y");
    // Statements by text are not closed to a clerk as such: this one changes data in a table that
    // holds neither staff nor rights.
    EXPECT_EQ(exesql(*c, "UPDATE QRNXTCS SET DZ = '北街' WHERE DH = '01'"), "Y");
    QString r;
    ASSERT_TRUE(c->call("genreport", {"01", today, today, "", "", "bb_yhxshz", ""}, &r));
    EXPECT_EQ(r, "Y");
    // G01 belongs to unit 01 like C01, and the same report on unit 02 is refused to C01. The
    // difference is the '02' in his GLFW.
    auto g = as(sys, "G01");
    ASSERT_TRUE(g);
    ASSERT_TRUE(g->call("genreport", {"02", today, today, "", "", "bb_yhxshz", ""}, &r));
    EXPECT_EQ(r, "Y");
    // The second argument is two days of eight digits run together, sixteen characters; here both
    // are today.
    ASSERT_TRUE(g->call("lockedandunlocked", {"02", today + today, "unlocked"}, &r));
    EXPECT_EQ(r, "Y");
    EXPECT_EQ(one(*d, "SELECT DMONLINE FROM YGZL WHERE XH = 801"), "1");

    // A connection that logs in again is the new user's alone.
    auto a = sys.connect();
    ASSERT_TRUE(a);
    OpenResult out;
    // The second login is made on the administrator's open connection, without reconnecting.
    // Whatever that connection was allowed before has to end here.
    ASSERT_TRUE(qrn::test::ServerFixture::tryLogin(*a, "C01", kPw, &out));
    EXPECT_NE(exesql(*a, "DELETE FROM USERMENU"), "Y");
    // M01's three grants from addStaff are all still there, so the refused DELETE removed none.
    EXPECT_EQ(one(*d, "SELECT COUNT(*) FROM USERMENU"), "3");
}

// Runs each case once for every engine that engines() returns; GetParam() then picks the
// statements and catalogs that belong to it.
INSTANTIATE_TEST_SUITE_P(Engines, Rights, ::testing::ValuesIn(qrn::test::engines()), qrn::test::engineParamName);
