/*
 * Fills a fresh database with a small set of goods, customers and staff that refer to each other.
 * insertDemoData checks that unit 01 exists and that no goods do, reserves a run of keys from
 * DUAL, then passes each row of demoRows to insertRow, which builds the INSERT from the schema's
 * column list. The checks, the key draw and the inserts share one transaction, committed only
 * after the last step succeeds.
 */
#include "demodata.h"

#include <QDate>

#include "tables.h"

namespace qrn::server {

namespace {

struct DemoRow {
    const char* table;
    QVariantMap values;
};

bool isNumber(schema::ColType t) {
    return t == schema::ColType::Integer || t == schema::ColType::Double || t == schema::ColType::Float ||
           t == schema::ColType::Numeric;
}

// Inserts one row; numeric columns not given are written 0, since postings add to them.
QString insertRow(db::Database& db, const DemoRow& row, double xh) {
    const schema::TableDef* t = schema::findTable(QLatin1String(row.table));
    if (!t) return QStringLiteral("no table ") + QLatin1String(row.table);
    QStringList cols, marks;
    QVariantList values;
    for (const auto& c : t->columns) {
        // The loop follows the schema's columns, so a key of values that names no column is
        // dropped without an error. XH always comes from the xh argument.
        QVariant v = c.name == QLatin1String("XH") ? QVariant(xh) : row.values.value(c.name);
        // A missing text or date column is left out of the INSERT; a missing numeric one falls
        // through to the 0 below, because adding to NULL would give NULL.
        if (!v.isValid() && !isNumber(c.type)) continue;
        if (!v.isValid()) v = 0;
        cols << c.name;
        marks << QStringLiteral("?");
        values << v;
    }
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(t->name, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    const QString err = db.exec(sql, values);
    return err.isEmpty() ? QString() : QStringLiteral("%1: %2").arg(t->name, err);
}

// price fills both JJ and PFJJ, and bh fills both BH and BBCOL1, so product 1001 gets 1 in both.
QVariantMap product(const char* code, const char* name, const char* unit, const char* model, const char* lb,
                    double cost, double price, int bh) {
    return {{"SPCODE", code},
            {"SPNAME", QString::fromUtf8(name)},
            {"UNIT", QString::fromUtf8(unit)},
            {"MODEL", QString::fromUtf8(model)},
            {"LB", QString::fromUtf8(lb)},
            {"DJ", cost},
            {"JJ", price},
            {"PFJJ", price},
            {"BH", bh},
            {"BBCOL1", bh},
            {"BBTITLE1", QString::fromUtf8(name)}};
}

// brand is the SPCODE of one of the products in demoRows. ZTDJ1 is set 2 below price: 12 gives 10.
QVariantMap customer(const char* card, const char* name, const char* address, const char* phones,
                     const char* kind, const char* payment, const char* brand, double price) {
    return {{"GLHH", card},
            {"DH", "01"},
            {"MC", QString::fromUtf8(name)},
            {"DZ", QString::fromUtf8(address)},
            {"DHHM", phones},
            {"KHLX", QString::fromUtf8(kind)},
            {"FKFS", QString::fromUtf8(payment)},
            {"SHFS", QString::fromUtf8("送货")},
            {"VIPBZ", QString::fromUtf8("一般客户")},
            {"XHBZ", "0"},
            {"SSY", QString::fromUtf8("李明")},
            {"SSPD", 7},
            {"KHDATE", QDate::currentDate()},
            {"PP1", brand},
            {"DJ1", price},
            {"ZTDJ1", price - 2}};
}

QVariantMap staff(const char* code, const char* name, const char* position, const char* mobile) {
    return {{"DM", code},
            {"SM", QString::fromUtf8(name)},
            {"DH", "01"},
            {"LX", QString::fromUtf8(position)},
            {"QQ", QString::fromUtf8("无")},
            {"GX", "1"},
            {"SJ", mobile},
            {"ZT", QString::fromUtf8("在职")}};
}

// The rows refer to each other by text: PP1 names an SPCODE listed here and SSY matches the SM of
// staff row 0101, so change both sides together. The order of the rows decides their keys.
QVector<DemoRow> demoRows() {
    return {
        {"QRNWZZDMODEL", product("1001", "纯净水", "桶", "18.9L", "产成品", 6, 12, 1)},
        {"QRNWZZDMODEL", product("1002", "矿泉水", "桶", "18.9L", "产成品", 8, 15, 2)},
        {"QRNWZZDMODEL", product("1009", "空桶", "个", "18.9L", "其它类", 20, 30, 3)},
        {"QRNWZZDMODEL", product("2001", "饮水机", "台", "立式冷热", "设备类", 280, 380, 4)},
        {"QRNWZZDMODEL", product("3001", "纯净水水票", "张", "", "其它类", 10, 12, 5)},
        {"QRNYHZL", customer("011", "张三", "人民路1号3栋201", "13812345671", "家庭", "现金", "1001", 12)},
        {"QRNYHZL", customer("012", "李氏贸易公司", "中山路88号5楼", "02088886666 13923456782", "团体",
                             "月结", "1002", 14)},
        {"QRNYHZL", customer("013", "王五水店", "解放路12号", "13734567893", "水店", "预收", "1001", 10)},
        {"YGZL", staff("0101", "李明", "送水员", "13645670101")},
        {"YGZL", staff("0102", "王强", "送水员", "13656780102")},
        {"YGZL", staff("0103", "陈静", "接线员", "13667890103")},
    };
}

// *n is 0 on an error too, so only the returned text tells an empty table from a failed query.
QString countRows(db::Database& db, const QString& sql, const QVariantList& params, int* n) {
    db::ResultSet rs;
    const QString err = db.select(sql, params, &rs);
    *n = err.isEmpty() && !rs.rows.isEmpty() ? rs.rows[0][0].toInt() : 0;
    return err;
}

}  // namespace

QString insertDemoData(db::Database& db) {
    db::Transaction tx(db);
    if (!tx.ok()) return tx.error();
    int n = 0;
    if (QString err = countRows(db, QStringLiteral("SELECT COUNT(*) FROM QRNXTCS WHERE DH = ?"), {"01"}, &n);
        !err.isEmpty() || n == 0)
        return QStringLiteral("没有单位 01, 演示数据未加入");
    if (QString err = countRows(db, QStringLiteral("SELECT COUNT(*) FROM QRNWZZDMODEL"), {}, &n);
        !err.isEmpty())
        return err;
    if (n > 0) return QStringLiteral("数据库已有商品资料, 演示数据未加入");

    const auto rows = demoRows();
    // Reserve one key per row at once; customers take their key as customer number too.
    db::ResultSet rs;
    // The UPDATE goes through select() because RETURNING hands back a row. Raising and reading GID
    // in one statement leaves no gap in which another draw could take the same keys.
    if (QString err = db.select(QStringLiteral("UPDATE DUAL SET GID = GID + ? RETURNING GID"),
                                {double(rows.size())}, &rs);
        !err.isEmpty())
        return err;
    if (rs.rows.isEmpty()) return QStringLiteral("DUAL 没有记录");
    // GID now holds the last reserved key. With 11 rows and GID at 500 before, it returns 511, xh
    // starts at 500 and the rows get 501 to 511.
    double xh = rs.rows[0][0].toDouble() - rows.size();
    int customers = 0;
    // row is a copy, since HH is added to it while rows stays const.
    for (auto row : rows) {
        ++xh;
        if (QLatin1String(row.table) == QLatin1String("QRNYHZL")) {
            row.values.insert(QStringLiteral("HH"), xh);
            // Three customers bring this to 3, so NEXTVALGLHH becomes 4 below, the number after
            // card 013.
            ++customers;
        }
        if (QString err = insertRow(db, row, xh); !err.isEmpty()) return err;
    }
    // The demo cards 011-013 used the unit's card counter 1-3.
    if (QString err = db.exec(QStringLiteral("UPDATE QRNXTCS SET NEXTVALGLHH = ? WHERE DH = ?"),
                              {double(customers + 1), "01"});
        !err.isEmpty())
        return err;
    return tx.commit();
}

}  // namespace qrn::server
