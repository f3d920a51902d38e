// Customer balance postings: brand slots, owed buckets of shop and works customers, prepaid
// water and tickets, filter-change dates, loyalty points.
#include "balances.h"
#include "postingfixture.h"

using qrn::server::Booking;
using qrn::test::kDay;

// Posts single bookings through the balance functions and compares the resulting changes as text.
// In that text C2.YD1 is column YD1 of the customer with HH 2, and J2/1001.SL is SL of the
// QRNYHZLJJ row for HH 2 and product 1001.
class Balances : public qrn::test::PostingTest {
  protected:
    // Reads the slots in order PP1 to PP5. A NULL slot comes out as an empty string, and an HH
    // without a row gives an empty list because value(0) falls back to a default row.
    QStringList slotsOf(double hh) {
        qrn::db::ResultSet rs;
        EXPECT_EQ(d().select("SELECT PP1, PP2, PP3, PP4, PP5 FROM QRNYHZL WHERE HH = ?", {hh}, &rs), "");
        QStringList l;
        for (const auto& v : rs.rows.value(0)) l << v.toString();
        return l;
    }
    // Binds the session of the fixture, leaving a callable that needs just the booking. It
    // captures this, so it must not outlive the test.
    auto qp() {
        return [this](const Booking& b) { return qrn::server::changeqp(s(), b); };
    }
    auto qpgc() {
        return [this](const Booking& b) { return qrn::server::changeqpgc(s(), b); };
    }
    auto yd() {
        return [this](const Booking& b) { return qrn::server::changeyd(s(), b); };
    }
};

TEST_P(Balances, SetppFillsTheFirstFreeSlot) {
    struct Case {
        const char* pp;  // PP1..PP5 separated by "|"
        const char* dh;
        const char* want;
    };
    const Case cases[] = {
        {"||||", "01", "1001||||"},
        {"1002|1003|x||", "01", "1002|1003|1001||"},                     // one character counts as free
        {"1002|1003|1004|1005|1006", "01", "1002|1003|1004|1005|1001"},  // all taken: PP5
        {"1002|1001|||", "01", "1002|1001|||"},                          // already in a slot
        {"||||", "02", "||||"},                                          // a customer of another unit
    };
    for (const Case& c : cases) {
        // split keeps empty parts, so "||||" gives five empty entries. A pp text needs exactly
        // four bars, or pp[4] below would be out of range.
        const QStringList pp = QString(c.pp).split('|');
        // All five slots and the unit are rewritten for each case, so no case depends on what the
        // one before it left in the row.
        setCustomer(1, QStringLiteral("DH = '%1', PP1 = '%2', PP2 = '%3', PP3 = '%4', PP4 = '%5', PP5 = '%6'")
                           .arg(c.dh, pp[0], pp[1], pp[2], pp[3], pp[4]));
        // The answer is "Y" even where nothing is written, as with a code already in a slot or a
        // customer of unit 02. The slots therefore have to be read back.
        EXPECT_EQ(qrn::server::setpp(s(), "1", "01", "1001"), "Y");
        EXPECT_EQ(slotsOf(1).join('|'), c.want) << c.pp << " " << c.dh;
    }
}

TEST_P(Balances, OwedBucketsOfAShopCustomerByRule) {
    // 1001 sits in two slots, 1002 in one and 1003 in none, which gives the cases below three
    // different patterns of slot changes.
    setCustomer(1, "PP1 = '1002', PP2 = '1001', PP4 = '1001'");
    struct Case {
        Booking b;
        const char* want;
    };
    // In the first case 3 of 1001 and 2 of 1002 come back: the total falls by 5, once, although
    // slots 2 and 4 each fall by 3 and slot 1 by 2. In the X sale with a returned bucket, the 4
    // sold leave the debt alone and the 1 returned lowers it.
    const Case cases[] = {
        // rules 1 and 2: a code in slots 2 and 4 moves both, the returned brand its own slot
        {returns(booking("X", "多回", "1001", 3), "1002", 2),
         "C1.QPSL -5, C1.QPSL2 -3, C1.QPSL4 -3, C1.QPSL1 -2"},
        {booking("Y", "少回", "1001", 2), "C1.QPSL +2, C1.QPSL2 +2, C1.QPSL4 +2"},
        {returns(booking("X", "销售", "1001", 4), "", 0, "1002", 1), "C1.QPSL -1, C1.QPSL1 -1"},
        {booking("J", "购入", "1001", 4), "C1.QPSL +4, C1.QPSL2 +4, C1.QPSL4 +4"},
        {returns(booking("J", "回桶", "1001", 1), "1002", 1),
         "C1.QPSL -2, C1.QPSL2 -1, C1.QPSL4 -1, C1.QPSL1 -1"},
        {booking("Y", "欠桶", "1003", 2), "C1.QPSL +2"},  // in no slot: the total only
        {booking("X", "销售", "1001", 4), ""},
        {booking("J", "购入", "2001", 4), ""},  // rules 1-6 are for bucket products only
    };
    for (const Case& c : cases) {
        // The cases have no names, so the expected text identifies the one that failed.
        SCOPED_TRACE(c.want);
        expectPostAndCancel(qp(), c.b, c.want);
    }
}

TEST_P(Balances, BucketsOfAWorksCustomerByMode) {
    setCustomer(1, "PP1 = '1001'");
    struct Case {
        const char* mode;
        Booking b;
        const char* want;
    };
    // The amount of 20.004 has to show up as YJ +20. Mode "2" also takes the two buckets off the
    // debt, while mode "1" leaves QPSL untouched.
    Booking deposit = booking("D", "押桶", "1001", 2, 20.004);
    // Mode "2" raises QPSL for buckets going out and lowers it for buckets coming back; mode "0"
    // does the reverse. So 1 back plus 2 returned gives -3 in mode "2", and 1 delivered with 2
    // returned gives -1 + 2 = +1 in mode "0". The last case moves the total without slot 1,
    // although 1001 is in that slot.
    const Case cases[] = {
        {"2", booking("B", "出仓", "1001", 5), "C1.QPSL +5, C1.QPSL1 +5"},
        {"0", booking("B", "出仓", "1001", 5), "C1.QPSL -5, C1.QPSL1 -5"},
        {"0", booking("D", "回桶", "1001", 5), "C1.QPSL +5, C1.QPSL1 +5"},
        {"2", returns(booking("B", "回桶", "1001", 1), "1001", 2), "C1.QPSL -3, C1.QPSL1 -3"},
        {"0", returns(booking("B", "送货", "1001", 1), "1001", 2), "C1.QPSL +1, C1.QPSL1 +1"},
        {"2", deposit, "C1.QPSL -2, C1.QPSL1 -2, C1.ZPSL +2, C1.YJ +20"},
        {"1", deposit, "C1.ZPSL +2, C1.YJ +20"},
        {"1", booking("B", "卖桶", "1001", 3), "C1.KPSL +3"},
        {"1", booking("B", "退桶", "1001", 1, 10), "C1.ZPSL -1, C1.YJ -10"},
        {"1", booking("B", "借桶", "1001", 4), "C1.JPSL +4"},
        {"1", booking("B", "还桶", "1001", 4), "C1.JPSL -4"},
        {"1", booking("B", "存桶", "1001", 6), "C1.CPSL +6"},
        {"1", booking("B", "欠桶", "1001", 2), "C1.QPSL +2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.want);
        // The mode has to be stored before the booking is posted, since the same booking gives
        // opposite signs under "2" and "0".
        writeSetting("客户存桶", c.mode);
        expectPostAndCancel(qpgc(), c.b, c.want);
    }
    // No rule applies: an empty answer, nothing changed.
    writeSetting("客户存桶", "1");
    const auto before = snapshot();
    EXPECT_EQ(qrn::server::changeqpgc(s(), booking("B", "出仓", "1001", 5)), "");
    EXPECT_EQ(qrn::test::show(changesSince(before)), "");
}

TEST_P(Balances, PrepaidWaterGoesToTheHolderAndTicketsMoveBetweenOwnerAndBearer) {
    addCustomer(3, "01", "000003", "PP1 = '1001'");
    addCustomer(4, "02", "000004", "PP2 = '1001'");
    // Customer 1's prepaid water is held by customer 2 (card 000002).
    setCustomer(1, "BBGLHH = '000002', PP1 = '1001'");
    // This is the holder's row for product 1001; its SL is what the cases below report as
    // J2/1001.SL.
    sql("INSERT INTO QRNYHZLJJ (XH, HH, DH, SPCODE, SL) VALUES (?, 2, '01', '1001', 0)", {key()});
    // Customer 1 brings three tickets of other owners: two of customer 3 and one of customer 4.
    // The owners lose 2 and 1, and customer 1 gains the sum of 3. Customer 4 has 1001 in slot 2,
    // so YD2 moves there instead of YD1.
    for (double owner : {3.0, 3.0, 4.0})
        sql("INSERT INTO QRNSP (XH, HH, SPHH, SPDH, SPDATE) VALUES (?, ?, 1, '01', ?)",
            {key(), owner, QDate(2024, 3, 5)});
    // Here owner and bearer are the same customer, so this fourth ticket must not change the +3
    // expected for customer 1.
    sql("INSERT INTO QRNSP (XH, HH, SPHH, SPDH, SPDATE) VALUES (?, 1, 1, '01', ?)",
        {key(), QDate(2024, 3, 5)});

    // The holder gets the bucket product into a brand slot first.
    expectPostAndCancel(yd(), booking("X", "收票", "1001", 5),
                        "C2.YDSL -5, C2.YD1 -5, J2/1001.SL -5,"
                        "C3.YDSL -2, C3.YD1 -2, C4.YDSL -1, C4.YD2 -1, C1.YDSL +3, C1.YD1 +3");
    // The change text above does not mention the slot, so it is checked by itself. The YD1 changes
    // of the next booking depend on it.
    EXPECT_EQ(slotsOf(2).value(0), "1001");
    expectPostAndCancel(yd(), booking("X", "预收", "1001", 6), "C2.YDSL +6, C2.YD1 +6, J2/1001.SL +6");
    // Owed tickets are counted in QPS alone; the prepaid figures YDSL and YD1 and the QRNYHZLJJ
    // row stay as they are.
    expectPostAndCancel(yd(), booking("X", "欠票", "1001", 2), "C2.QPS +2");
    expectPostAndCancel(yd(), booking("X", "回票", "1001", 2), "C2.QPS -2");

    // Without a holder the customer himself; a card that names nobody leaves him the holder.
    setCustomer(1, "BBGLHH = '999999'");
    expectPostAndCancel(yd(), booking("X", "送货", "1001", 2), "C1.YDSL -2, C1.YD1 -2");
}

TEST_P(Balances, FilterChangeDates) {
    // With 3001 in slot 2, its change date belongs in HXDATE2, and HXDATE1 has to stay NULL.
    setCustomer(1, "PP2 = '3001'");
    sql("INSERT INTO QRNYHZLJJ (XH, HH, DH, SPCODE) VALUES (?, 1, '01', '3001')", {key()});
    sql("INSERT INTO QRNYHZLJJ (XH, HH, DH, SPCODE) VALUES (?, 1, '01', '3002')", {key()});
    ASSERT_EQ(qrn::server::changehxdate(s(), booking("X", "换芯", "3001", 1)), "Y");
    EXPECT_EQ(value("SELECT HXDATE2 FROM QRNYHZL WHERE HH = 1").toDate(), QDate(2024, 3, 5));
    EXPECT_TRUE(value("SELECT HXDATE1 FROM QRNYHZL WHERE HH = 1").isNull());
    EXPECT_EQ(number("SELECT COUNT(*) FROM QRNYHZLJJ WHERE HXDATE IS NOT NULL"), 1);
    // 3009 is in no slot and has no QRNYHZLJJ row, yet an installation dates all five slots and
    // both product rows of the customer.
    Booking install = booking("X", "安装", "3009", 1);
    // A different day makes it visible that the date written by the filter change is overwritten
    // too.
    install.day = "20240306";
    ASSERT_EQ(qrn::server::changehxdate(s(), install), "Y");
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(value(QStringLiteral("SELECT HXDATE%1 FROM QRNYHZL WHERE HH = 1").arg(n)).toDate(),
                  QDate(2024, 3, 6));
    EXPECT_EQ(number("SELECT COUNT(*) FROM QRNYHZLJJ WHERE HXDATE = ?", {QDate(2024, 3, 6)}), 2);
}

TEST_P(Balances, LoyaltyPointsByBracket) {
    // Brackets already in the table would compete with the two inserted here and change the
    // points.
    sql("DELETE FROM QRNBZDM WHERE BM = 'JF'");
    // DJ is the lower bound of a bracket and belongs to it, SSTC is the upper bound and does not,
    // and SM is the points per 100. Thus 99 earns 99 * 10 / 100 = 9.9 before rounding, while 500
    // lies outside both brackets.
    sql("INSERT INTO QRNBZDM (XH, BM, SM, DJ, SSTC) VALUES (?, 'JF', '10', 0, 100)", {key()});
    sql("INSERT INTO QRNBZDM (XH, BM, SM, DJ, SSTC) VALUES (?, 'JF', '5', 100, 500)", {key()});
    struct Case {
        const char* type;
        double amount;
        const char* want;
    };
    const Case cases[] = {
        {"收款", 100, "C1.XFJF +5, C1.XFJE +100"},   // the upper bracket: 100 is its lower bound
        {"销售", 250, "C1.XFJF +12, C1.XFJE +250"},  // 12.5 rounds to the even 12
        {"预存", 99, "C1.XFJF +10, C1.XFJE +99"},    // 9.9 rounds to 10
        {"月结", 500, ""},                           // no bracket: nothing at all
        {"送货", 200, ""},                           // a type that earns no points
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        const auto before = snapshot();
        ASSERT_EQ(qrn::server::changejf(s(), "1", c.type, c.amount), "Y");
        EXPECT_EQ(qrn::test::show(changesSince(before)), qrn::test::show(qrn::test::expected(c.want)));
        // Taking back uses the negated amount, so -250 must find the same bracket as 250 and round
        // 12.5 to 12 again. Otherwise a remainder would stay in XFJF.
        ASSERT_EQ(qrn::server::changejf(s(), "1", c.type, -c.amount), "Y");
        EXPECT_EQ(qrn::test::show(changesSince(before)), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, Balances, ::testing::ValuesIn(qrn::test::engines()),
                         qrn::test::engineParamName);
