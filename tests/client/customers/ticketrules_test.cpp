// Ticket number series, seals and the register's query conditions.
#include "ticketrules.h"

#include <gtest/gtest.h>

using namespace qrn::client;

// Pins the string rules behind ticket numbers without a database or a form: counting a series,
// sealing a number and building the register's SQL. The functions are called directly with literal
// input and checked against fixed expectations; the tests share no state and can run in any order.
TEST(TicketRules, NumberSeries) {
    struct Case {
        const char* start;
        qint64 offset;
        const char* want;
    };
    // AB199999999 becomes AB1100000000: 99999999 + 1 grows to nine digits behind an unchanged AB1,
    // just as 99 grows to 100, while 0098 keeps its leading zero.
    for (const Case& c : {Case{"0001", 9, "0010"}, Case{"1", 9, "10"}, Case{"0098", 2, "0100"},
                          Case{"99", 1, "100"}, Case{"A0000000099", 1, "A0000000100"},
                          Case{"AB199999999", 1, "AB1100000000"}, Case{"0098", 0, "0098"}}) {
        QString out;
        ASSERT_TRUE(gensphm(c.start, c.offset, &out)) << c.start;
        EXPECT_EQ(out, c.want) << c.start << " + " << c.offset;
    }
    // Preset to show that a failed call leaves the output untouched.
    QString out = "kept";
    EXPECT_FALSE(gensphm("12A4", 1, &out));
    EXPECT_FALSE(gensphm("", 1, &out));
    EXPECT_EQ(out, "kept");

    // The end is start + count - 1: 101 + 10 - 1 = 110, padded back to four digits.
    ASSERT_TRUE(ticketrangeend("0101", 10, &out));
    EXPECT_EQ(out, "0110");
    ASSERT_TRUE(ticketrangeend("", 3, &out));
    EXPECT_EQ(out, "2") << "an empty start counts as 0";
    EXPECT_FALSE(ticketrangeend("x1", 3, &out));
}

TEST(TicketRules, SealIsTheMd5OfNumberAndCode) {
    EXPECT_EQ(ticketseal("0001", "abc"), "06d3a64cdf7a23ba000787c74fb2affa");
    EXPECT_EQ(ticketseal("0001", "码"), "06f69a73717a172552a2d4348c8df1c5") << "GBK bytes of the code";
    EXPECT_NE(ticketseal("0001", "abd"), ticketseal("0001", "abc"));
}

TEST(TicketRules, QueryConditions) {
    using C = TicketQueryInput;
    TicketQueryInput in;
    in.choice = C::Card;
    TicketQuery q = ticketquery(in);
    EXPECT_TRUE(q.sql.contains("WHERE 1 = 0")) << "an empty card matches nothing";
    EXPECT_TRUE(q.params.isEmpty());
    in.choice = C::IssueDoc;
    in.text = " D1 ";
    q = ticketquery(in);
    EXPECT_EQ(q.params.value("v").toString(), "D1");
    in.choice = C::Seller;
    in.person = "王";
    in.dated = true;
    // The upper bound is exclusive, so :d1 is the day after in.to.
    in.from = in.to = QDate(2026, 3, 1);
    q = ticketquery(in);
    EXPECT_EQ(q.sql, "SELECT * FROM QRNSP WHERE MPR = :v AND MPDATE >= :d0 AND MPDATE < :d1 ORDER BY SPHM");
    EXPECT_EQ(q.params.value("d1").toDate(), QDate(2026, 3, 2)) << "one day is the whole day";
    const TicketQuery u = unitdayquery("02", QDate(2026, 3, 1), false);
    EXPECT_TRUE(u.sql.contains("SPDH = :dh AND STAT = :st"));
    EXPECT_EQ(u.params.value("st").toString(), "收回");
}
