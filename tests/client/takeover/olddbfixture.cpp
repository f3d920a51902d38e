/*
 * One writing connection, db_, carries the work: the constructor opens it and creates the tables,
 * add() inserts through it, and alias() closes it, so rows come first.
 */
#include "olddbfixture.h"

#include <gtest/gtest.h>

#include "ddl.h"

namespace qrn::client::test {

OldDbFixture::OldDbFixture(const QString& path, schema::OldEdition e) : path_(path) {
    db::AliasConfig cfg;
    cfg.file = path;
    QString error;
    db_ = db::Database::open(cfg, &error);
    EXPECT_TRUE(db_) << error.toStdString();
    // EXPECT_TRUE records the failure but does not return, and the loop dereferences db_.
    if (!db_) return;
    for (const schema::TableDef& t : schema::oldEditionTables(e))
        EXPECT_EQ(db_->exec(schema::createTableSql(t, schema::SchemaEngine::SQLite)), "");
}

void OldDbFixture::add(const QString& table, const QVariantMap& values) {
    if (!db_) return;
    QStringList marks(values.size(), QStringLiteral("?"));
    QVariantList params;
    // Values iterate in key order, matching keys(): {b: 2, a: 1} gives (a,b) VALUES (?,?) bound to
    // 1, 2.
    for (const QVariant& v : values) params << v;
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(table, values.keys().join(u','), marks.join(u','));
    EXPECT_EQ(db_->exec(sql, params), "") << sql.toStdString();
}

db::AliasConfig OldDbFixture::alias() {
    // After this, add() returns without inserting.
    db_.reset();
    db::AliasConfig cfg;
    cfg.file = path_;
    cfg.readOnly = true;
    return cfg;
}

}  // namespace qrn::client::test
