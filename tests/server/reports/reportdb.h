#pragma once
// A fresh database with the whole schema for the report generators, a server session on it,
// and short ways to put in goods, customers, codes and transaction lines.
#include <QDate>
#include <QVariantMap>
#include <memory>

#include "database.h"
#include "reports/definevarfunserbb.h"
#include "session.h"
#include "testdb.h"

namespace qrn::test {

// One transaction line; unset texts stay empty.
struct LineSpec {
    const char* jylx = "";
    QDate day;
    const char* spcode = "";
    double sl = 0, je = 0, ss = 0, tc = 0;
    double hh = 0;
    const char* djlx = "X";
    const char* fkfs = "现金";
    double rzbz = 3;
    const char* dh = "01";
    const char* glhh = "";
    const char* djhm = "";
    const char* ssy = "";
    const char* mc = "";
    const char* bz = "";
    const char* spname = "";
    QDate xddata = {};
};

class ReportDb {
  public:
    explicit ReportDb(db::Engine e);
    // Empty when the database is ready.
    const QString& problem() const { return problem_; }
    server::Session& session() { return *session_; }
    db::Database& db() { return *session_->db(); }
    const TempDir& dir() const { return test_->dir(); }

    void exec(const QString& sql, const QVariantList& params = {});
    void insert(const QString& table, const QVariantMap& values);
    // A transaction line; returns its XH.
    double line(const LineSpec& l);
    // A product with cost price dj and further columns (slots BBCOLn, ...).
    void goods(const char* spcode, const char* spname, double dj, const QVariantMap& more = {});
    // A customer of unit dh with further columns (KHLX, DY, MC, ...).
    void customer(double hh, const char* glhh, const QVariantMap& more = {}, const char* dh = "01");
    void code(const char* bm, int bh, const char* sm, double sstc = 0, double sstc1 = 0);

    // genreport with the arguments of the branch form.
    QString run(const char* bbdm, const char* from, const char* to, const char* bz = "",
                const char* dh = "01");
    db::ResultSet rows(const QString& sql, const QVariantList& params = {});
    // The first value of the first row (invalid when there is none).
    QVariant value(const QString& sql, const QVariantList& params = {});
    int count(const QString& table, const QString& where = QString(), const QVariantList& params = {});

  private:
    std::unique_ptr<TestDb> test_;
    std::unique_ptr<server::Session> session_;
    QString problem_;
    double nextLine_ = 900000;
};

// A sum read back in cents (NUMERIC columns come back as floating numbers).
double cents(const QVariant& v);

#define QRN_OPEN_REPORT_DB(var)                                                               \
    ::qrn::test::ReportDb var(GetParam());                                                    \
    if (!var.problem().isEmpty()) {                                                           \
        if (GetParam() == ::qrn::db::Engine::PostgreSQL && !::qrn::test::postgresAvailable()) \
            QRN_SKIP_PG(var.problem().toStdString());                                         \
        FAIL() << var.problem().toStdString();                                                \
    }

}  // namespace qrn::test
