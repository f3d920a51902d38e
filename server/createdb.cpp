#include "createdb.h"

#include "ddl.h"
#include "defaultcodes.h"
#include "numtext.h"
#include "password.h"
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
    QString insert(const QString& sql, QVariantList values) {
        values.prepend(double(++lastKey_));
        const QString err = db_.exec(sql, values);
        return err.isEmpty() ? QString() : sql + QStringLiteral(": ") + err;
    }
    qint64 lastKey() const { return lastKey_; }

  private:
    db::Database& db_;
    qint64 lastKey_ = 0;
};

QString fill(db::Database& db, const QString& passwordHash) {
    Filler f(db);
    QString err =
        f.insert(QStringLiteral("INSERT INTO QRNXTCS (XH, DH, MC, NEXTVALGLHH) VALUES (?, ?, ?, ?)"),
                 {QStringLiteral("01"), QStringLiteral("本店"), 1.0});
    if (!err.isEmpty()) return err;
    err = f.insert(
        QStringLiteral(
            "INSERT INTO YGZL (XH, DM, SM, MM, DH, LB, QQ, DMONLINE) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {QStringLiteral("ADMIN"), QStringLiteral("管理员"), passwordHash, QStringLiteral("01"), 0.0,
         QStringLiteral("有"), 0});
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

QString createdb(db::Database& db, const QString& adminPassword) {
    if (!db.tables().isEmpty()) return QStringLiteral("数据库已存在");
    if (adminPassword.isEmpty()) return QStringLiteral("管理员密码为空, 数据库未建立");
    const QString hash = hashPassword(adminPassword);
    if (hash.isEmpty()) return QStringLiteral("管理员密码无法加密, 数据库未建立");

    db::Transaction tx(db);
    if (!tx.ok()) return tx.error();
    const auto engine = schemaEngine(db.engine());
    for (const auto& sql : schema::createSchemaSql(engine)) {
        if (QString err = db.exec(sql); !err.isEmpty()) return sql + QStringLiteral(": ") + err;
    }
    if (QString err = fill(db, hash); !err.isEmpty()) return err;
    return tx.commit();
}

}  // namespace qrn::server
