/*
 * Starts a server on the engine under test, seeds goods and customers by plain SQL, and lets a
 * test drive it like a user. Input travels through the client: enter() sends transaction rows and
 * changekc() posts or cancels them. Results are read back over the separate connection d_, so
 * checks do not depend on what the server reports. SetUp() must have succeeded before any helper
 * runs, because they all dereference sys_, c_ or d_.
 */
#include "e2efixture.h"

#include "inifile.h"

namespace qrn::test {

// 2024-03-05 becomes "20240305", the text form in which figure() matches PCDATA. An invalid date
// gives an empty string.
QString dayText(const QDate& d) { return d.toString(QStringLiteral("yyyyMMdd")); }

void PostingSystem::SetUp() {
    sys_ = std::make_unique<ServerFixture>(GetParam());
    if (!sys_->problem().isEmpty()) {
        // Only an unreachable PostgreSQL skips the test. With a reachable one, or on any other
        // engine, the same problem is a failure.
        if (GetParam() == db::Engine::PostgreSQL && !postgresAvailable())
            QRN_SKIP_PG(sys_->problem().toStdString());
        FAIL() << sys_->problem().toStdString();
    }
    QString err;
    c_ = sys_->connect(true, &err);
    ASSERT_TRUE(c_) << err.toStdString();
    d_ = sys_->database();
    ASSERT_TRUE(d_);
    // Seed rows take fixed keys through the pre-increment: goods get 500001 to 500005, customers
    // 500006 to 500009. Rows from enter() draw theirs from genxh instead.
    int xh = 500000;
    for (auto [code, lb] : {std::pair{"1001", "产成品"},
                            {"1002", "产成品"},
                            {"2001", "其它类"},
                            {"3001", "饮水机"},
                            {"5001", "原材料"}})
        sql("INSERT INTO QRNWZZDMODEL (XH, SPCODE, SPNAME, UNIT, LB, DJ, AQKC) VALUES (?, ?, ?, '桶', ?, 10, "
            "0)",
            {++xh, code, QStringLiteral("产品") + code, lb});
    // Customers 1 and 2 belong to unit 01, 11 and 12 to unit @1. Customer 12 carries the same GLHH
    // as customer 2, "000002".
    for (auto [hh, dh, glhh] :
         {std::tuple{1, "01", "000001"}, {2, "01", "000002"}, {11, "@1", "100001"}, {12, "@1", "000002"}})
        sql("INSERT INTO QRNYHZL (XH, HH, DH, GLHH, MC, KHLX, PP1, YE, YJ, YDSL, CPSL, KPSL, ZPSL, JPSL, "
            "QPSL, QPS, "
            "JJSL, SJSL, MJSL, YJSL, XFJE, XFJF, YD1, YD2, YD3, YD4, YD5, QPSL1, QPSL2, QPSL3, QPSL4, QPSL5) "
            "VALUES (?, ?, ?, ?, '客户', '水店', '1001', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
            "0, 0, 0, "
            "0, 0, 0, 0, 0)",
            {++xh, hh, dh, glhh});
}

// Collects all lines into one request, so a failed key fetch returns before anything is sent. The
// ASSERTs leave only this function; the calling test runs on unless it checks for fatal failures.
void PostingSystem::enter(const QVector<Line>& lines, wire::Client* client) {
    wire::Client& c = client ? *client : *c_;
    wire::ApplyRequest a;
    a.provider = QStringLiteral("PQrnldzl");
    a.sql = QStringLiteral("SELECT * FROM QRNLDZL");
    for (const Line& l : lines) {
        qint64 xh = 0;
        ASSERT_TRUE(c.nextval(QStringLiteral("genxh"), &xh)) << c.error().toStdString();
        wire::Change ch;
        ch.kind = wire::ChangeKind::Insert;
        ch.xh = double(xh);
        // The new key goes into both ch.xh and the XH column. GLHH is HH without decimals,
        // zero-padded to six places, so 1 gives "000001".
        ch.values = {{"XH", double(xh)},
                     {"DJHM", l.djhm},
                     {"HH", l.hh},
                     {"DH", l.dh},
                     {"GLHH", QStringLiteral("%1").arg(l.hh, 6, 'f', 0, QChar('0'))},
                     {"DJLX", l.djlx},
                     {"JYLX", l.jylx},
                     {"SPCODE", l.spcode},
                     {"SL", l.sl},
                     {"JE", l.je},
                     {"SS", l.ss},
                     {"FKFS", l.fkfs},
                     {"JYDATA", l.day},
                     {"DRDH", l.drdh},
                     {"SPCODEH", l.spcodeh},
                     {"HTS", l.hts},
                     {"SPCODE1", l.spcode1},
                     {"SL1", l.sl1},
                     {"RZBZ", 0},
                     {"LOCKED", 0}};
        a.changes << ch;
    }
    wire::ApplyResult out;
    ASSERT_TRUE(c.apply(a, &out)) << c.error().toStdString();
    // The message after << is evaluated only when the assertion fails, so errors[0] is never read
    // from an empty list.
    ASSERT_TRUE(out.errors.isEmpty()) << out.errors[0].message.toStdString();
}

// Arguments are positional: where is the seventh, so two empty ones fill the gap after the cancel
// flag. A failed call is recorded as a test failure and whatever r holds is still returned.
QString PostingSystem::changekc(const QString& hh, const QString& djhm, const QString& dh, bool cancel,
                                const QString& where, wire::Client* client) {
    wire::Client& c = client ? *client : *c_;
    QString r;
    EXPECT_TRUE(c.call(QStringLiteral("changekc"),
                       {hh, djhm, dh, cancel ? QStringLiteral("cancel") : QString(), {}, {}, where}, &r))
        << c.error().toStdString();
    return r;
}

QString PostingSystem::call(const QString& method, const QStringList& args) {
    QString r;
    EXPECT_TRUE(c_->call(method, args, &r)) << c_->error().toStdString();
    return r;
}

void PostingSystem::sql(const QString& statement, const QVariantList& params) {
    ASSERT_EQ(d_->exec(statement, params), "") << statement.toStdString();
}

// Uses EXPECT because ASSERT needs a void function. No row also yields 0, so a 0 does not prove
// that the row exists.
double PostingSystem::number(const QString& select, const QVariantList& params) {
    db::ResultSet rs;
    EXPECT_EQ(d_->select(select, params, &rs), "") << select.toStdString();
    return rs.rows.isEmpty() ? 0 : rs.rows[0][0].toDouble();
}

// A column name cannot be a bound parameter, so col is spliced into the statement and must be a
// plain column name.
double PostingSystem::figure(const QString& dh, const QString& spcode, const QString& col, const QDate& day) {
    return number(
        QStringLiteral("SELECT %1 FROM QRNWZZDDATA WHERE DH = ? AND SPCODE = ? AND PCDATA = ?").arg(col),
        {dh, spcode, dayText(day)});
}

// Looks up by HH alone, which works because the seeded numbers differ across units.
double PostingSystem::customer(double hh, const QString& col) {
    return number(QStringLiteral("SELECT %1 FROM QRNYHZL WHERE HH = ?").arg(col), {hh});
}

void PostingSystem::setting(const QString& section, const QString& value) {
    ASSERT_TRUE(writeinistr(sys_->apppath(), section, value));
}

}  // namespace qrn::test
