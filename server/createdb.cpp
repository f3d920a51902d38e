#include "createdb.h"

#include "ddl.h"
#include "defaultcodes.h"
#include "numtext.h"
#include "password.h"
#include "passwords.h"
#include "phonenumbers.h"
#include "tablecolumns.h"

namespace qrn::server {

namespace {

QString valueText(const QVariant& v) {
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::Double) return numtostr(v.toDouble());
    return v.toString();
}

// Inserts rows whose keys XH are numbered here; DUAL.GID is set to the last key at the end.
class Filler {
  public:
    explicit Filler(db::Database& db) : db_(db) {}
    // key: the row's XH when another Filler numbers the keys (0: this one's next).
    QString insert(const QString& sql, QVariantList values, qint64 key = 0) {
        values.prepend(double(key ? key : ++lastKey_));
        const QString err = db_.exec(sql, values);
        return err.isEmpty() ? QString() : sql + QStringLiteral(": ") + err;
    }
    qint64 lastKey() const { return lastKey_; }
    qint64 nextKey() { return ++lastKey_; }

  private:
    db::Database& db_;
    qint64 lastKey_ = 0;
};

QString fill(db::Database& db, db::Database& staff, const QString& passwordHash) {
    Filler f(db);
    Filler staffRows(staff);
    QString err =
        f.insert(QStringLiteral("INSERT INTO QRNXTCS (XH, DH, MC, NEXTVALGLHH) VALUES (?, ?, ?, ?)"),
                 {QStringLiteral("01"), QStringLiteral("本店"), 1.0});
    if (!err.isEmpty()) return err;
    err = staffRows.insert(
        QStringLiteral(
            "INSERT INTO YGZL (XH, DM, SM, MM, DH, LB, QQ, DMONLINE) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {QStringLiteral("ADMIN"), QStringLiteral("管理员"), passwordHash, QStringLiteral("01"), 0.0,
         QStringLiteral("有"), 0},
        f.nextKey());
    if (!err.isEmpty()) return err;
    for (const auto& c : schema::allDefaultCodes()) {
        err =
            f.insert(QStringLiteral("INSERT INTO QRNBZDM (XH, BH, DM, BM, SM, BZ, FIELDNAME, QYBZ, DJ, SSTC) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {c.bh, c.dm, c.bm, c.sm, c.bz, c.fieldname, c.qybz, c.dj, c.sstc});
        if (!err.isEmpty()) return err;
    }
    for (const auto& r : schema::tableColumnRows()) {
        err = f.insert(
            QStringLiteral(
                "INSERT INTO TABLECOLUMN (XH, TNAME, CNAME, CLABEL, COLTYPE) VALUES (?, ?, ?, ?, ?)"),
            {r.tname, r.cname, r.clabel, r.coltype});
        if (!err.isEmpty()) return err;
    }
    const QString dual = QStringLiteral("INSERT INTO DUAL (GID) VALUES (?)");
    err = db.exec(dual, {double(f.lastKey())});
    return err.isEmpty() ? QString() : dual + QStringLiteral(": ") + err;
}

}  // namespace

schema::SchemaEngine schemaEngine(db::Engine e) {
    return e == db::Engine::SQLite ? schema::SchemaEngine::SQLite : schema::SchemaEngine::PostgreSQL;
}

schema::ExecFn schemaExec(db::Database& db) {
    return [&db](const QString& sql) { return db.exec(sql); };
}

schema::QueryFn schemaQuery(db::Database& db) {
    return [&db](const QString& sql, QVector<QStringList>* rows) {
        db::ResultSet rs;
        const QString err = db.select(sql, {}, &rs);
        if (!err.isEmpty()) return err;
        rows->clear();
        for (const auto& r : rs.rows) {
            QStringList texts;
            for (const auto& v : r) texts << valueText(v);
            rows->push_back(texts);
        }
        return QString();
    };
}

namespace {

bool isStaffTableSql(const QString& sql) {
    return sql.contains(QLatin1String("TABLE YGZL (")) || sql.contains(QLatin1String(" ON YGZL ("));
}

QString quoted(const QString& name) {
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString runAll(db::Database& d, const QStringList& steps) {
    for (const auto& s : steps)
        if (QString err = d.exec(s); !err.isEmpty()) return s + QStringLiteral(": ") + err;
    return {};
}

// PostgreSQL with roles of their own (docs/security.md): the owner role owns the database, the
// schema public and every table; the password role owns its schema, named after it, with the
// staff table in it, and the view YGZL of public in its place for the others (the same columns,
// MM always NULL; inserts and updates of MM are refused by the engine). The client's role reads
// and writes the rows of public and creates nothing. The password role may create its schema and
// the view only while this runs.
QString createStaffTable(db::Database& client, db::Database& owner, db::Database& staff, const QStringList& sql) {
    const QString role = quoted(client.config().user);
    const QString auth = quoted(staff.config().user);
    const QString database = quoted(owner.config().database);
    if (QString err = runAll(owner, {QStringLiteral("GRANT CREATE ON DATABASE %1 TO %2").arg(database, auth),
                                     QStringLiteral("GRANT CREATE ON SCHEMA public TO %1").arg(auth)});
        !err.isEmpty())
        return err;
    const auto revoke = [&] {
        return runAll(owner, {QStringLiteral("REVOKE CREATE ON DATABASE %1 FROM %2").arg(database, auth),
                              QStringLiteral("REVOKE CREATE ON SCHEMA public FROM %1").arg(auth)});
    };
    {
        db::Transaction tx(staff);
        if (!tx.ok()) return revoke(), tx.error();
        QStringList steps{QStringLiteral("CREATE SCHEMA %1 AUTHORIZATION %1").arg(auth)};
        for (const auto& s : sql)
            if (isStaffTableSql(s)) steps << s;
        if (QString err = runAll(staff, steps); !err.isEmpty()) return revoke(), err;
        QStringList cols = staff.columns(QStringLiteral("YGZL"));
        for (QString& c : cols)
            if (c == QLatin1String("MM")) c = QStringLiteral("CAST(NULL AS VARCHAR(128)) AS MM");
        const QStringList view{
            QStringLiteral("CREATE VIEW public.YGZL AS SELECT %1 FROM %2.YGZL").arg(cols.join(QStringLiteral(", ")), auth),
            QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON public.YGZL TO %1, %2")
                .arg(role, quoted(owner.config().user))};
        if (QString err = runAll(staff, view); !err.isEmpty()) return revoke(), err;
        if (QString err = tx.commit(); !err.isEmpty()) return revoke(), err;
    }
    if (QString err = revoke(); !err.isEmpty()) return err;
    // Tables made later (an administrator's schema changes run as the owner) are the client's too.
    return runAll(owner, {QStringLiteral("ALTER DEFAULT PRIVILEGES IN SCHEMA public GRANT SELECT, INSERT, UPDATE, "
                                         "DELETE ON TABLES TO %1")
                              .arg(role)});
}

// The caller search's index (phonenumbers.h). On PostgreSQL pg_trgm must be there first: it is
// a trusted extension, which the owner of the database installs here.
QString createPhoneIndex(db::Database& db) {
    const auto engine = schemaEngine(db.engine());
    QString trigramSchema;
    if (engine == schema::SchemaEngine::PostgreSQL) {
        const QString ext = schema::trigramExtensionSql(engine);
        if (QString err = db.exec(ext); !err.isEmpty()) return ext + QStringLiteral(": ") + err;
        db::ResultSet rs;
        if (QString err = db.select(schema::trigramSchemaSql(), {}, &rs); !err.isEmpty()) return err;
        trigramSchema = rs.rows.isEmpty() ? QString() : rs.rows[0].value(0).toString();
        if (!schema::isPlainIdentifier(trigramSchema))
            return ext + QStringLiteral(": pg_trgm is not installed");
    }
    for (const QString& s : schema::phoneIndexSql(engine, trigramSchema))
        if (QString err = db.exec(s); !err.isEmpty()) return s + QStringLiteral(": ") + err;
    return {};
}

}  // namespace

QString createdb(db::Database& client, const QString& adminPassword, db::Database* staffDb, db::Database* ownerDb) {
    if (!client.tables().isEmpty()) return QStringLiteral("数据库已存在");
    if (adminPassword.isEmpty()) return QStringLiteral("管理员密码为空, 数据库未建立");
    const QString hash = hashPassword(adminPassword);
    if (hash.isEmpty()) return QStringLiteral("管理员密码无法加密, 数据库未建立");

    const bool split = staffDb && ownerDb;
    if (bool(staffDb) != bool(ownerDb)) return QStringLiteral("密码角色和所有者角色须同时给出, 数据库未建立");
    db::Database& db = split ? *ownerDb : client;
    db::Database& staff = split ? *staffDb : client;
    db::TrustScope trusted(db, db::Trust::Server);
    db::TrustScope trustedStaff(staff, db::Trust::Server);
    const auto engine = schemaEngine(db.engine());
    const QStringList sql = schema::createSchemaSql(engine);
    if (split) {
        if (QString err = createStaffTable(client, db, staff, sql); !err.isEmpty()) return err;
    }
    db::Transaction tx(db);
    if (!tx.ok()) return tx.error();
    for (const auto& s : sql) {
        if (split && isStaffTableSql(s)) continue;
        if (QString err = db.exec(s); !err.isEmpty()) return s + QStringLiteral(": ") + err;
    }
    if (QString err = createPhoneIndex(db); !err.isEmpty()) return err;
    if (QString err = fill(db, staff, hash); !err.isEmpty()) return err;
    if (QString err = hashPlainPasswords(staff); !err.isEmpty()) return err;
    return tx.commit();
}

}  // namespace qrn::server
