/*
 * Builds a test database with its schema, opens a server session on a second connection to it, and
 * turns small C++ values into rows for the report generators to read. The row helpers all end in
 * insert(), which ends in exec(); reading goes through rows(), on which value() and count() rest.
 * Both directions use the session's connection, so problem() has to be empty before any of them is
 * called.
 */
#include "reportdb.h"

#include <cmath>

#include "createdb.h"
#include "reports/genreport.h"

namespace qrn::test {

// An early return leaves session_ null or without a database, and db() and session() dereference
// it unchecked. That is why callers test problem_ first.
ReportDb::ReportDb(db::Engine e) : test_(std::make_unique<TestDb>(e)) {
    if (!test_->db()) {
        problem_ = test_->skipReason();
        return;
    }
    problem_ = server::createdb(*test_->db(), QStringLiteral("report-test"));
    if (!problem_.isEmpty()) return;
    session_ = std::make_unique<server::Session>(test_->dir().path(), test_->connectAgain());
    if (!session_->db()) {
        problem_ = QStringLiteral("second connection failed");
        return;
    }
}

void ReportDb::exec(const QString& sql, const QVariantList& params) {
    const QString r = db().exec(sql, params);
    // ASSERT leaves just this function: the failure is recorded as fatal, but the calling test
    // runs on.
    ASSERT_TRUE(r.isEmpty()) << sql.toStdString() << ": " << r.toStdString();
}

void ReportDb::insert(const QString& table, const QVariantMap& values) {
    QStringList cols, marks;
    QVariantList params;
    // One pass fills all three lists, so column n, mark n and value n belong together. {DH: "01",
    // XH: 1} gives (DH,XH) VALUES (?,?) with "01" and 1 bound in that order.
    for (auto it = values.begin(); it != values.end(); ++it) {
        cols.append(it.key());
        marks.append(QStringLiteral("?"));
        params.append(it.value());
    }
    exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(','), marks.join(',')),
         params);
}

double ReportDb::line(const LineSpec& l) {
    // The counter is shared with goods, customer and code; its first id is 900001, far above the
    // small XH values that tests insert by hand.
    const double xh = ++nextLine_;
    QVariantMap v{{"XH", xh},
                  {"HH", l.hh},
                  {"DH", QString::fromUtf8(l.dh)},
                  {"DJHM", QString::fromUtf8(l.djhm)},
                  {"GLHH", QString::fromUtf8(l.glhh)},
                  {"MC", QString::fromUtf8(l.mc)},
                  {"JYDATA", l.day},
                  {"SPCODE", QString::fromUtf8(l.spcode)},
                  {"SPNAME", QString::fromUtf8(l.spname)},
                  {"SL", l.sl},
                  {"JE", l.je},
                  {"SS", l.ss},
                  {"TC", l.tc},
                  {"JYLX", QString::fromUtf8(l.jylx)},
                  {"FKFS", QString::fromUtf8(l.fkfs)},
                  {"DJLX", QString::fromUtf8(l.djlx)},
                  {"RZBZ", l.rzbz},
                  {"SSY", QString::fromUtf8(l.ssy)},
                  {"BZ", QString::fromUtf8(l.bz)}};
    // Without a date the column is left out of the INSERT and takes its default.
    if (l.xddata.isValid()) v.insert("XDDATA", l.xddata);
    insert(QStringLiteral("QRNLDZL"), v);
    return xh;
}

void ReportDb::goods(const char* spcode, const char* spname, double dj, const QVariantMap& more) {
    // The fixed columns are set after the copy, so they win over the same keys in more.
    QVariantMap v = more;
    v.insert("XH", ++nextLine_);
    v.insert("SPCODE", QString::fromUtf8(spcode));
    v.insert("SPNAME", QString::fromUtf8(spname));
    v.insert("DJ", dj);
    insert(QStringLiteral("QRNWZZDMODEL"), v);
}

void ReportDb::customer(double hh, const char* glhh, const QVariantMap& more, const char* dh) {
    QVariantMap v = more;
    v.insert("XH", ++nextLine_);
    v.insert("HH", hh);
    v.insert("GLHH", QString::fromUtf8(glhh));
    v.insert("DH", QString::fromUtf8(dh));
    insert(QStringLiteral("QRNYHZL"), v);
}

void ReportDb::code(const char* bm, int bh, const char* sm, double sstc, double sstc1) {
    insert(QStringLiteral("QRNBZDM"), {{"XH", ++nextLine_},
                                       {"BM", QString::fromUtf8(bm)},
                                       {"BH", bh},
                                       {"SM", QString::fromUtf8(sm)},
                                       {"SSTC", sstc},
                                       {"SSTC1", sstc1}});
}

// Both dates are yyyymmdd text, and the tests take "Y" as success.
QString ReportDb::run(const char* bbdm, const char* from, const char* to, const char* bz, const char* dh) {
    return server::genreport(
        *session_, {QString::fromUtf8(dh), QString::fromUtf8(from), QString::fromUtf8(to), QString(),
                    QString(), QString::fromUtf8(bbdm), QString::fromUtf8(bz)});
}

db::ResultSet ReportDb::rows(const QString& sql, const QVariantList& params) {
    db::ResultSet rs;
    const QString r = db().select(sql, params, &rs);
    // EXPECT, since ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(r.isEmpty()) << sql.toStdString() << ": " << r.toStdString();
    return rs;
}

QVariant ReportDb::value(const QString& sql, const QVariantList& params) {
    const db::ResultSet rs = rows(sql, params);
    return rs.rows.isEmpty() ? QVariant() : rs.rows[0][0];
}

// The condition is pasted in as SQL text and params fill its marks. A failed query also gives 0,
// next to the failure that rows() records.
int ReportDb::count(const QString& table, const QString& where, const QVariantList& params) {
    return value(QStringLiteral("SELECT COUNT(*) FROM ") + table +
                     (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where),
                 params)
        .toInt();
}

// Takes away binary noise, as in 0.30000000000000004, which becomes 30 and then 0.3. NULL reads as
// 0.
double cents(const QVariant& v) { return std::round(v.toDouble() * 100) / 100; }

}  // namespace qrn::test
