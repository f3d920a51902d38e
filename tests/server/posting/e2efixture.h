#pragma once
// A running system for the posting tests over the socket: scktsrvr and qrnsmain on a fresh
// database with a few goods and customers, a logged-in client, and a direct connection to check
// day books and counters.
#include <gtest/gtest.h>

#include <QDate>
#include <QVector>
#include <memory>

#include "client.h"
#include "serverfixture.h"

namespace qrn::test {

inline const QDate kPostDate(2024, 3, 5);

// One transaction row as the client enters it.
struct Line {
    QString djhm;
    double hh = 1;
    QString dh = QStringLiteral("01");
    QString djlx = QStringLiteral("X");
    QString jylx = QStringLiteral("销售");
    QString spcode = QStringLiteral("1001");
    double sl = 1, je = 10, ss = 10;
    QString fkfs = QStringLiteral("现金");
    QDate day = kPostDate;
    QString drdh, spcodeh, spcode1;
    double hts = 0, sl1 = 0;
};

class PostingSystem : public ::testing::TestWithParam<db::Engine> {
  protected:
    void SetUp() override;

    // Enters rows through the transaction-row provider; each gets a new XH.
    void enter(const QVector<Line>& lines, wire::Client* client = nullptr);
    // changekc over the socket.
    QString changekc(const QString& hh, const QString& djhm, const QString& dh = QStringLiteral("01"),
                     bool cancel = false, const QString& where = {}, wire::Client* client = nullptr);
    QString call(const QString& method, const QStringList& args);

    void sql(const QString& statement, const QVariantList& params = {});
    double number(const QString& select, const QVariantList& params = {});
    // A figure of the day book (kPostDate unless given).
    double figure(const QString& dh, const QString& spcode, const QString& col, const QDate& day = kPostDate);
    double customer(double hh, const QString& col);
    void setting(const QString& section, const QString& value);

    std::unique_ptr<ServerFixture> sys_;
    std::unique_ptr<wire::Client> c_;
    std::unique_ptr<db::Database> d_;
};

// "yyyymmdd" of a date.
QString dayText(const QDate& d);

}  // namespace qrn::test
