/*
 * Prepares a database and a server session in-process, and gives posting tests a way to state
 * exactly which counters a booking may change. A test takes snapshot(), posts, and compares
 * changesSince() with expected(), both rendered by show(), so an unexpected change anywhere in the
 * covered tables fails the comparison. The remaining helpers seed rows, build bookings or install
 * triggers that force write errors. Everything after SetUp() runs on the session's own connection.
 */
#include "postingfixture.h"

#include <QRegularExpression>

#include "createdb.h"
#include "daybook.h"
#include "inifile.h"

namespace qrn::test {

namespace {

// Columns reported with any other type name stay out of the snapshots, so changes to them go
// unnoticed.
bool numeric(const db::Column& c) { return c.type == u"integer" || c.type == u"float"; }

// Adds one entry per numeric column, keyed by prefix, key values joined with "/", a dot and the
// column name: customer 1 with prefix C gives "C1.YE". keyCols must identify a row within the
// select, since a second row with the same key overwrites the first.
void addRows(db::Database& d, const QString& select, const QStringList& keyCols, const QString& prefix,
             Counters* out) {
    db::ResultSet rs;
    ASSERT_EQ(d.select(select, {}, &rs), "") << select.toStdString();
    for (int r = 0; r < rs.rows.size(); ++r) {
        QStringList key;
        for (const QString& k : keyCols) key << rs.value(r, k).toString().trimmed();
        for (int c = 0; c < rs.columns.size(); ++c) {
            // PostgreSQL folds unquoted names to lower case, so upper-casing gives both engines
            // the same keys. XH is left out as a row key, not a counter.
            const QString name = rs.columns[c].name.toUpper();
            if (!numeric(rs.columns[c]) || name == u"XH") continue;
            (*out)[prefix + key.join(u'/') + u'.' + name] = rs.rows[r][c].toDouble();
        }
    }
}

}  // namespace

// The schema must exist before the session is used, and the session gets a second connection from
// connectAgain(). Goods and customers go in before the day is initialised for units 01, 02 and @1.
void PostingTest::SetUp() {
    db_ = std::make_unique<TestDb>(GetParam());
    QRN_SKIP_NO_DB(*db_);
    ASSERT_EQ(server::createdb(*db_->db(), QStringLiteral("test-pw")), "");
    session_ = std::make_unique<server::Session>(db_->dir().path(), db_->connectAgain());
    ASSERT_TRUE(session_->db());
    addGood("1001", "桶装水甲", "产成品");
    addGood("1002", "桶装水乙", "产成品");
    addGood("2001", "水票", "其它类");
    addGood("3001", "饮水机", "饮水机");
    addGood("4001", "配件", "配件类");
    addGood("5001", "原料", "原材料");
    addCustomer(1, "01", "000001");
    addCustomer(2, "01", "000002");
    for (const char* dh : {"01", "02", "@1"}) ASSERT_EQ(server::initwzzdday(s(), dh, kDay), "Y");
}

void PostingTest::sql(const QString& statement, const QVariantList& params) {
    ASSERT_EQ(d().exec(statement, params), "") << statement.toStdString();
}

// No row gives an invalid QVariant, which number() turns into 0; use value() where the two must be
// told apart.
QVariant PostingTest::value(const QString& select, const QVariantList& params) {
    db::ResultSet rs;
    EXPECT_EQ(d().select(select, params, &rs), "") << select.toStdString();
    return rs.rows.isEmpty() ? QVariant() : rs.rows[0][0];
}

// The counter value is carried as a double, which is exact for integers up to 2^53.
double PostingTest::key() {
    QString err;
    const double k = double(d().nextval(&err));
    EXPECT_EQ(err, "");
    return k;
}

void PostingTest::addGood(const QString& spcode, const QString& spname, const QString& lb, int aqkc) {
    sql(QStringLiteral(
            "INSERT INTO QRNWZZDMODEL (XH, SPCODE, SPNAME, UNIT, LB, DJ, AQKC) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {key(), spcode, spname, QStringLiteral("桶"), lb, 10.0, aqkc});
}

// Every later statement finds the customer by HH alone, so hh must be unique across units; a
// repeated number would also have its existing balances zeroed.
void PostingTest::addCustomer(double hh, const QString& dh, const QString& glhh, const QString& extra) {
    sql(QStringLiteral("INSERT INTO QRNYHZL (XH, HH, DH, GLHH, MC, KHLX) VALUES (?, ?, ?, ?, ?, ?)"),
        {key(), hh, dh, glhh, QStringLiteral("客户%1").arg(hh), QStringLiteral("水店")});
    // Balances start at 0, as every writer of customers fills them.
    sql(QStringLiteral(
            "UPDATE QRNYHZL SET YE = 0, YJ = 0, YDSL = 0, CPSL = 0, KPSL = 0, ZPSL = 0, JPSL = 0, "
            "QPSL = 0, QPS = 0, JJSL = 0, SJSL = 0, MJSL = 0, YJSL = 0, XFJE = 0, XFJF = 0, YD1 = 0, "
            "YD2 = 0, YD3 = 0, YD4 = 0, YD5 = 0, QPSL1 = 0, QPSL2 = 0, QPSL3 = 0, QPSL4 = 0, QPSL5 = 0 "
            "WHERE HH = ?"),
        {hh});
    // Runs after the zeroing, which would otherwise wipe the extra values. The check avoids an
    // UPDATE with an empty SET list.
    if (!extra.isEmpty()) setCustomer(hh, extra);
}

void PostingTest::setCustomer(double hh, const QString& assignments) {
    sql(QStringLiteral("UPDATE QRNYHZL SET %1 WHERE HH = ?").arg(assignments), {hh});
}

// The assignments are SQL text that replaces values; to increase one, write "COL = COL + 1". Being
// an UPDATE, it needs the day row to exist already.
void PostingTest::setDayRow(const QString& dh, const QString& spcode, const QString& assignments,
                            const QString& day) {
    sql(QStringLiteral("UPDATE QRNWZZDDATA SET %1 WHERE DH = ? AND SPCODE = ? AND PCDATA = ?")
            .arg(assignments),
        {dh, spcode, day});
}

void PostingTest::writeSetting(const QString& section, const QString& value) {
    ASSERT_TRUE(writeinistr(s().apppath(), section, value));
}

// The prefixes keep the four tables apart in one map. Day books and BBGC_KHKTJCB are read for kDay
// only, so a posting to another day does not show up here.
Counters PostingTest::snapshot() {
    Counters c;
    addRows(d(), QStringLiteral("SELECT * FROM QRNWZZDDATA WHERE PCDATA = '%1'").arg(kDay), {"DH", "SPCODE"},
            {}, &c);
    addRows(d(), QStringLiteral("SELECT * FROM QRNYHZL"), {"HH"}, QStringLiteral("C"), &c);
    addRows(d(), QStringLiteral("SELECT * FROM QRNYHZLJJ"), {"HH", "SPCODE"}, QStringLiteral("J"), &c);
    addRows(d(), QStringLiteral("SELECT * FROM BBGC_KHKTJCB WHERE PCDATA = '%1'").arg(kDay), {"HH", "DH"},
            QStringLiteral("K"), &c);
    return c;
}

// A key missing from before counts as 0, so a new row shows just its non-zero columns. Differences
// up to 1e-9 are dropped as rounding noise. For example, 10 before and 4 now gives -6.
Counters PostingTest::changesSince(const Counters& before) {
    const Counters now = snapshot();
    Counters diff;
    for (auto it = now.begin(); it != now.end(); ++it) {
        const double d = it.value() - before.value(it.key(), 0);
        if (std::abs(d) > 1e-9) diff[it.key()] = d;
    }
    // Catches rows deleted since the snapshot: a counter that stood at 10 is reported as -10.
    for (auto it = before.begin(); it != before.end(); ++it)
        if (!now.contains(it.key()) && it.value() != 0) diff[it.key()] = -it.value();
    return diff;
}

server::Booking PostingTest::booking(const QString& djlx, const QString& jylx, const QString& spcode,
                                     double sl, double je, double ss) const {
    server::Booking b;
    b.hh = QStringLiteral("1");
    b.dh = QStringLiteral("01");
    b.spcode = spcode;
    b.djlx = djlx;
    b.jylx = jylx;
    b.day = kDay;
    b.sl = sl;
    b.je = je;
    b.ss = ss;
    b.fkfs = QStringLiteral("现金");
    return b;
}

// Works on a copy. Quantities and amounts change sign and the cancel flag is set, while goods,
// customer, day and types stay, so the cancel meets the same counters as the posting.
server::Booking PostingTest::negated(server::Booking b) {
    b.sl = -b.sl;
    b.je = -b.je;
    b.ss = -b.ss;
    b.hts = -b.hts;
    b.sl1 = -b.sl1;
    b.qxrzbz = server::kCancel;
    return b;
}

// The value is spliced in as an SQL literal, so text needs its own quotes. Trigger names contain
// the table but not the column, so one table can hold only one such condition until allowWrites()
// is called.
void PostingTest::failWrites(const QString& table, const QString& column, const QString& value) {
    if (GetParam() == db::Engine::SQLite) {
        // A SQLite trigger handles a single event, hence one for INSERT and one for UPDATE, named
        // fail_<table>_INSERT and fail_<table>_UPDATE.
        for (const char* ev : {"INSERT", "UPDATE"})
            sql(QStringLiteral("CREATE TRIGGER fail_%1_%2 BEFORE %2 ON %1 WHEN NEW.%3 = %4 "
                               "BEGIN SELECT RAISE(ABORT, 'forced failure'); END")
                    .arg(table, QString::fromLatin1(ev), column, value));
        return;
    }
    // PostgreSQL triggers must call a function. OR REPLACE lets several tables, or repeated calls,
    // share this one. The exception also aborts the surrounding transaction, whereas SQLite's
    // ABORT undoes just the failing statement.
    sql(
        QStringLiteral("CREATE OR REPLACE FUNCTION qrn_fail() RETURNS trigger LANGUAGE plpgsql AS "
                       "$$ BEGIN RAISE EXCEPTION 'forced failure'; END $$"));
    sql(QStringLiteral("CREATE TRIGGER fail_%1 BEFORE INSERT OR UPDATE ON %1 FOR EACH ROW WHEN (NEW.%2 = %3) "
                       "EXECUTE FUNCTION qrn_fail()")
            .arg(table, column, value));
}

// Covers UPDATE only, because the condition may compare OLD with NEW and an INSERT has no OLD row.
// Its trigger names clash with those of failWrites(), so use one or the other on a table.
void PostingTest::failUpdates(const QString& table, const QString& condition) {
    if (GetParam() == db::Engine::SQLite) {
        sql(QStringLiteral("CREATE TRIGGER fail_%1_UPDATE BEFORE UPDATE ON %1 WHEN %2 "
                           "BEGIN SELECT RAISE(ABORT, 'forced failure'); END")
                .arg(table, condition));
        return;
    }
    sql(
        QStringLiteral("CREATE OR REPLACE FUNCTION qrn_fail() RETURNS trigger LANGUAGE plpgsql AS "
                       "$$ BEGIN RAISE EXCEPTION 'forced failure'; END $$"));
    sql(QStringLiteral(
            "CREATE TRIGGER fail_%1 BEFORE UPDATE ON %1 FOR EACH ROW WHEN (%2) EXECUTE FUNCTION qrn_fail()")
            .arg(table, condition));
}

// There is no IF EXISTS, so the triggers must be present. On SQLite both are dropped, which fits
// failWrites() but not failUpdates(), which creates no INSERT trigger there.
void PostingTest::allowWrites(const QString& table) {
    if (GetParam() == db::Engine::SQLite) {
        for (const char* ev : {"INSERT", "UPDATE"})
            sql(QStringLiteral("DROP TRIGGER fail_%1_%2").arg(table, QString::fromLatin1(ev)));
        return;
    }
    sql(QStringLiteral("DROP TRIGGER fail_%1 ON %1").arg(table));
}

// "C1.YE -10, C1.YE +4" gives C1.YE = -6, since repeated keys add up. The sign is required, and
// empty text means no changes. Avoid "+0": changesSince() omits unchanged counters, so such an
// entry cannot match.
Counters expected(const QString& text) {
    Counters c;
    static const QRegularExpression item(QStringLiteral(R"(^(\S+)\s*([+-]\s*[0-9.]+)$)"));
    for (const QString& part : text.split(u',', Qt::SkipEmptyParts)) {
        const auto m = item.match(part.trimmed());
        EXPECT_TRUE(m.hasMatch()) << part.toStdString();
        // Spaces between sign and digits are removed first, so "- 10" parses as -10.
        c[m.captured(1)] += m.captured(2).remove(u' ').toDouble();
    }
    return c;
}

}  // namespace qrn::test

namespace qrn::test {

// QMap iterates in key order, so equal contents print alike however they were filled. Twelve
// significant digits hide binary noise: 0.30000000000000004 prints as 0.3. An empty map gives "",
// which expectPostAndCancel() relies on after the cancel.
std::string show(const Counters& c) {
    QStringList l;
    for (auto it = c.begin(); it != c.end(); ++it)
        l << it.key() + (it.value() < 0 ? QStringLiteral(" -") : QStringLiteral(" +")) +
                 QString::number(std::abs(it.value()), 'g', 12);
    return l.join(QStringLiteral(", ")).toStdString();
}

}  // namespace qrn::test
