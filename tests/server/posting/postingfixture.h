#pragma once
// A fresh database with the whole schema, a server session on it, and a small world to post
// into: shop unit "01" (and "02" for transfers), works unit "@1", a few goods, two customers.
// Counters are compared as snapshots: every numeric column of the day books and customer rows.
#include <gtest/gtest.h>

#include <QMap>
#include <QString>
#include <QVariantList>
#include <memory>

#include "booking.h"
#include "session.h"
#include "testdb.h"

namespace qrn::test {

// The day the fixture posts into, and the day before it.
inline const QString kDay = QStringLiteral("20240305");
inline const QString kPrevDay = QStringLiteral("20240304");

// key -> value; keys: "<dh>/<spcode>.<COL>" (QRNWZZDDATA of kDay), "C<hh>.<COL>" (QRNYHZL),
// "J<hh>/<spcode>.<COL>" (QRNYHZLJJ), "K<hh>/<dh>.<COL>" (BBGC_KHKTJCB of kDay).
using Counters = QMap<QString, double>;

// Expected changes written as "key +v, key -v, ..." (keys as in Counters).
Counters expected(const QString& text);
// Counters in that same notation, in key order (for comparisons that print well).
std::string show(const Counters& c);

class PostingTest : public ::testing::TestWithParam<db::Engine> {
  protected:
    void SetUp() override;

    server::Session& s() { return *session_; }
    db::Database& d() { return *session_->db(); }

    // Runs a statement on the session's connection and expects it to succeed.
    void sql(const QString& statement, const QVariantList& params = {});
    // The first value of a one-row select (invalid QVariant when there is no row).
    QVariant value(const QString& select, const QVariantList& params = {});
    double number(const QString& select, const QVariantList& params = {}) {
        return value(select, params).toDouble();
    }

    // A new row key from the key counter.
    double key();
    void addGood(const QString& spcode, const QString& spname, const QString& lb, int aqkc = 0);
    // A customer of unit dh; extra is "COL=value, ..." for further columns.
    void addCustomer(double hh, const QString& dh, const QString& glhh, const QString& extra = {});
    // Sets "COL=value, ..." on a customer.
    void setCustomer(double hh, const QString& assignments);
    // Adds "COL=value, ..." to the day-book row of dh/spcode on day.
    void setDayRow(const QString& dh, const QString& spcode, const QString& assignments,
                   const QString& day = kDay);
    void writeSetting(const QString& section, const QString& value);

    Counters snapshot();
    // The counters that changed from before to now, "key" -> difference.
    Counters changesSince(const Counters& before);

    // A booking of customer 1 in unit "01" on kDay.
    server::Booking booking(const QString& djlx, const QString& jylx, const QString& spcode, double sl,
                            double je = 0, double ss = 0) const;
    // b with returned buckets of two brands.
    static server::Booking returns(server::Booking b, const QString& spcodeh, double hts,
                                   const QString& spcode1 = {}, double sl1 = 0) {
        b.spcodeh = spcodeh;
        b.hts = hts;
        b.spcode1 = spcode1;
        b.sl1 = sl1;
        return b;
    }
    // b of a transfer to unit drdh.
    static server::Booking to(server::Booking b, const QString& drdh) {
        b.drdh = drdh;
        return b;
    }
    // The same booking as the driver passes it for a cancel.
    static server::Booking negated(server::Booking b);

    // Runs post(b), expects "Y" and exactly the changes want; then post(negated(b)) and
    // expects every counter back at its start.
    template <typename Post>
    void expectPostAndCancel(Post post, const server::Booking& b, const QString& want) {
        const Counters before = snapshot();
        ASSERT_EQ(post(b), "Y");
        EXPECT_EQ(show(changesSince(before)), show(expected(want)));
        ASSERT_EQ(post(negated(b)), "Y");
        EXPECT_EQ(show(changesSince(before)), "");
    }

    // Makes every INSERT or UPDATE of table fail while column equals value (a trigger).
    void failWrites(const QString& table, const QString& column, const QString& value);
    // Makes every UPDATE of table fail while condition (on OLD and NEW) holds.
    void failUpdates(const QString& table, const QString& condition);
    // Removes the triggers of failWrites on table.
    void allowWrites(const QString& table);

    std::unique_ptr<TestDb> db_;
    std::unique_ptr<server::Session> session_;
};

}  // namespace qrn::test
