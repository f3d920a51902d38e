// Works posting and the customer bucket day book of works units.
#include "bucketdaybook.h"
#include "postingfixture.h"
#include "postingrun.h"
#include "worksposting.h"

using qrn::server::Booking;
using qrn::test::kDay;
using qrn::test::kPrevDay;

// Posts bookings of the works unit @1 into two sets of tables: changewzzdgc moves the unit's day
// rows and the customer's card, changekhktjcb the customer bucket day book BBGC_KHKTJCB. The
// latter moves rows that exist already, so initkhktjcb has to prepare the day first. The setting
// 客户存桶, rewritten between cases, picks the rules for customers' buckets in both. A cancel is the
// same booking negated.
class WorksPosting : public qrn::test::PostingTest {
  protected:
    void SetUp() override {
        PostingTest::SetUp();
        // A skip or fatal failure in the base class only returns from its own SetUp, so without
        // this check the inserts below would run with no usable database.
        if (IsSkipped() || HasFatalFailure()) return;
        addCustomer(11, "@1", "100001", "PP1 = '1001', PP2 = '1003'");
        addCustomer(12, "@1", "000002");  // the unit's balancing card
        addCustomer(13, "@1", "100003", "KHLX = '供应商'");
        addCustomer(14, "@1", "100004", "KHLX = '零售'");  // a kind without bucket rows
    }
    Booking works(const QString& djlx, const QString& jylx, const QString& spcode, double sl, double je = 0,
                  double ss = 0, double hh = 11) const {
        Booking b = booking(djlx, jylx, spcode, sl, je, ss);
        b.dh = "@1";
        b.hh = QString::number(hh);
        return b;
    }
    auto post() {
        return [this](const Booking& b) { return qrn::server::changewzzdgc(s(), b); };
    }
    auto bucket() {
        return [this](const Booking& b) { return qrn::server::changekhktjcb(s(), b); };
    }
    double bucketFigure(const QString& col, double hh, const QString& day) {
        return number(
            QStringLiteral("SELECT %1 FROM BBGC_KHKTJCB WHERE HH = ? AND DH = '@1' AND PCDATA = ?").arg(col),
            {hh, day});
    }
};

TEST_P(WorksPosting, TablesAreSound) {
    EXPECT_EQ(qrn::server::worksTableFault(), "");
    EXPECT_EQ(qrn::server::bucketTableFault(), "");
}

// Every class and type of the works tables in every bucket mode: no database error, and the
// cancel of each brings every counter back.
TEST_P(WorksPosting, EveryStepPostsAndItsCancelRestoresEveryCounter) {
    const QStringList types =
        QStringLiteral(
            "出仓 赠送 调出 补水 送货 收票 进仓 费用 收款 退料 退仓 调入 报废 盘盈 盘亏 预收 售票 预赠 送票 "
            "自用 买桶 卖桶 "
            "借桶 押桶 送桶 借出 还回 回桶 退漏 退水 烂桶 杂桶 换桶 修桶 还桶 退桶 盈桶 亏桶 存桶 欠桶 欠款")
            .split(' ');
    // With the setting below at "1" this line makes outgoing 1001 draw on 5001 as well, so the
    // material steps fall under the cancel check too.
    sql("INSERT INTO QRNWZZDMODELBOM (XH, SPCODE, SPCODEBOM, SL) VALUES (?, '1001', '5001', 1.5)", {key()});
    writeSetting("成品出仓材料自动减少", "1");
    setCustomer(11, "FKFS = '预收'");
    qrn::server::PostingRun run(s());
    ASSERT_EQ(d().begin(), "");
    // Without rows for the day changekhktjcb would find nothing to move for customers 11 and 13,
    // and the cancel check would cover too little.
    ASSERT_EQ(qrn::server::initkhktjcb(s(), "", "@1", kDay), "Y");
    const auto before = snapshot();
    // Every product kind in mode "2"; the bucket modes "1" and "0" and a supplier on bucket water.
    struct Pass {
        const char* mode;
        QStringList codes;
        double hh;
    };
    const Pass passes[] = {
        {"2", {"1001", "3001", "2001"}, 11}, {"2", {"1001"}, 13}, {"1", {"1001"}, 11}, {"0", {"1001"}, 11}};
    // Six product entries over the passes, times 4 classes and 41 types, give 984 bookings, each
    // posted and cancelled.
    for (const Pass& p : passes) {
        writeSetting("客户存桶", p.mode);
        for (const char* cls : {"A", "B", "D", "Q"})
            for (const QString& type : types)
                for (const QString& code : p.codes) {
                    Booking b = returns(works(cls, type, code, 3, 30.25, 20.5, p.hh), "1002", 1, "1001", 2);
                    b.ssy = "张三";
                    if (b.spcode == u"2001") b.fkfs = "已收";
                    // The cancel follows at once and goes through the same books in the same
                    // order, so each pair ends where it began before the next type is tried.
                    for (const Booking& x : {b, negated(b)}) {
                        ASSERT_EQ(qrn::server::changewzzdgc(s(), x), "Y")
                            << p.mode << cls << type.toStdString();
                        // The bucket day book is given bucket water alone, since its slot comes
                        // from the digits of the code; 2001 and 3001 go only to changewzzdgc.
                        if (x.spcode.startsWith('1')) {
                            ASSERT_EQ(qrn::server::changekhktjcb(s(), x), "Y")
                                << p.mode << cls << type.toStdString();
                        }
                    }
                }
    }
    EXPECT_EQ(qrn::test::show(changesSince(before)), "");
    ASSERT_EQ(d().rollback(), "");
}

TEST_P(WorksPosting, StepGroupsBookTheirCounters) {
    writeSetting("客户存桶", "1");  // no owed buckets: the works columns alone
    // The half quantities pin down that rounding comes per unit, before the multiplication: 3 of
    // 1001 take 3 × 2 = 6 of 5001, not 3 × 1.5 = 4.5, and none of 4001, as 0.5 rounds to the even
    // 0.
    sql("INSERT INTO QRNWZZDMODELBOM (XH, SPCODE, SPCODEBOM, SL) VALUES (?, '1001', '5001', 1.5)", {key()});
    sql("INSERT INTO QRNWZZDMODELBOM (XH, SPCODE, SPCODEBOM, SL) VALUES (?, '1001', '4001', 0.5)", {key()});
    sql("INSERT INTO QRNWZZDMODELBOM (XH, SPCODE, SPCODEBOM, SL) VALUES (?, '1001', '1002', 2.5)", {key()});
    // FKFS decides whether an expense touches the balance: 12.345 lowers YE of customer 11 by
    // 12.34, while the same expense for customer 14 changes nothing.
    setCustomer(11, "FKFS = '预收'");
    Booking paid = works("A", "出仓", "5001", 2, 10.125);
    paid.fkfs = "已收";
    struct Case {
        const char* name;
        const char* bom;
        Booking b;
        const char* want;
    };
    // Returned buckets follow the direction of the booking: with goods going out, 1 of 1002 adds 1
    // to GC_KTDQKC; with production it takes 1 away. The class matters as well as the type: a 卖桶
    // of 2 lowers GC_KTDQKC by 2 in class D and leaves it alone in class B. Prepaid water
    // delivered moves both stock columns of 1001, DQKC and GC_CPDQKC, by -2.
    const Case cases[] = {
        {"finished goods out with the bill of material (steps 1, 18, 38, 39)", "1",
         returns(works("B", "出仓", "1001", 3, 30, 20), "1002", 1, "1001", 2),
         "@1/5001.GC_CPDQKC -6, @1/5001.GC_CPCCS +6, @1/5001.GC_CPCHJ +6,"  // 1.5 rounds to 2 per unit
         "@1/1002.GC_CPDQKC -6, @1/1002.GC_CPCCS +6, @1/1002.GC_CPCHJ +6,"  // 2.5 rounds to 2, 0.5 to 0
         "@1/1001.GC_CPDQKC -3, @1/1001.GC_CPCCS +3, @1/1001.GC_CPCHJ +3, @1/1001.GC_CPXSJE +30, "
         "@1/1001.GC_CPSSJE +20,"
         "@1/1002.GC_KTDQKC +1, @1/1002.GC_KTHTS +1, @1/1002.GC_KTJHJ +1,"
         "@1/1001.GC_KTDQKC +2, @1/1001.GC_KTHTS +2, @1/1001.GC_KTJHJ +2"},
        {"without the setting only the product itself (step 18)", "0", works("B", "出仓", "1001", 3, 30, 20),
         "@1/1001.GC_CPDQKC -3, @1/1001.GC_CPCCS +3, @1/1001.GC_CPCHJ +3, @1/1001.GC_CPXSJE +30, "
         "@1/1001.GC_CPSSJE +20"},
        {"production takes the returned buckets out (steps 2, 26, 40)", "1",
         returns(works("B", "进仓", "1001", 4), "1002", 1),
         "@1/1001.GC_KTDQKC -4, @1/1001.GC_KTCCS +4, @1/1001.GC_KTCHJ +4, @1/1001.GC_CPDQKC +4, "
         "@1/1001.GC_CPJCS +4,"
         "@1/1001.GC_CPJHJ +4, @1/1002.GC_KTDQKC -1, @1/1002.GC_KTHTS -1, @1/1002.GC_KTJHJ -1"},
        {"returns count the other way for materials (step 6)", "0", works("A", "退料", "5001", 2),
         "@1/5001.GC_CPDQKC -2, @1/5001.GC_CPTHS +2, @1/5001.GC_CPCHJ +2"},
        {"and for finished goods (step 21)", "0", works("B", "退料", "1001", 2),
         "@1/1001.GC_CPDQKC -2, @1/1001.GC_CPTCS +2, @1/1001.GC_CPCHJ +2"},
        {"an expense of a prepaying customer (step 3)", "0", works("Q", "费用", "5001", 1, 12.345),
         "C11.YE -12.34"},
        {"an expense of another customer changes nothing", "0", works("Q", "费用", "5001", 1, 12.345, 0, 14),
         ""},
        {"paid already: the sales amount falls once (steps 7, 19)", "0", paid,
         "@1/5001.GC_CPDQKC -2, @1/5001.GC_CPCCS +2, @1/5001.GC_CPCHJ +2, @1/5001.GC_CPXSJE +0.005, C11.YE "
         "-10.12"},
        {"empty buckets back (step 42)", "0", works("D", "回桶", "1001", 5, 0, 0),
         "@1/1001.GC_KTDQKC +5, @1/1001.GC_KTHTS +5, @1/1001.GC_KTJHJ +5"},
        {"class B bucket sale leaves the bucket stock (step 30)", "0", works("B", "卖桶", "1001", 2, 20, 20),
         "@1/1001.GC_KTMTS +2, @1/1001.GC_KTXSJE +20, @1/1001.GC_KTSSJE +20, C11.KPSL +2"},
        {"class D bucket sale lowers it (step 53)", "0", works("D", "卖桶", "1001", 2, 20, 20),
         "@1/1001.GC_KTDQKC -2, @1/1001.GC_KTMTS +2, @1/1001.GC_KTCHJ +2, @1/1001.GC_KTXSJE +20, "
         "@1/1001.GC_KTSSJE +20,"
         "C11.KPSL +2"},
        {"prepaid water delivered (step 17)", "0", works("B", "送货", "1001", 2),
         "@1/1001.DQKC_QSS -2, @1/1001.DQKC -2, @1/1001.X_SKS +2, @1/1001.GC_CPDQKC -2, @1/1001.GC_CPCCS +2,"
         "@1/1001.GC_CPCHJ +2, C11.YDSL -2, C11.YD1 -2"},
        {"a dispenser lent (step 36)", "0", works("B", "借出", "3001", 1),
         "C11.JJSL +1"},  // 3001 is no works good: no day-book row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written before the posting and left alone until its cancel is done; a change between the
        // two would let the cancel miss the materials.
        writeSetting("成品出仓材料自动减少", c.bom);
        expectPostAndCancel(post(), c.b, c.want);
    }
    // SSDATE is a date and not a counter, so it is checked apart from the cases.
    ASSERT_EQ(qrn::server::changewzzdgc(s(), works("D", "回桶", "1001", 1)), "Y");
    EXPECT_EQ(value("SELECT SSDATE FROM QRNYHZL WHERE HH = 11").toDate(), QDate(2024, 3, 5));
}

TEST_P(WorksPosting, AFailureOfTheWorksCustomersBucketsStopsThePosting) {
    writeSetting("客户存桶", "2");
    // The failure is tied to QPSL alone, so the booking fails just where mode "2" moves the
    // buckets on the card.
    failUpdates("QRNYHZL", "NEW.QPSL <> OLD.QPSL");
    const QString r = qrn::server::changewzzdgc(s(), works("B", "出仓", "1001", 3));
    EXPECT_TRUE(r.contains("forced failure")) << r.toStdString();
    // No rule of the customer's buckets applies: the posting goes on.
    writeSetting("客户存桶", "1");
    // The forced failure is still in place, so "Y" shows that mode "1" did not change QPSL.
    EXPECT_EQ(qrn::server::changewzzdgc(s(), works("B", "出仓", "1001", 3)), "Y");
}

TEST_P(WorksPosting, BucketDayRowsAreCreatedCarriedAndAligned) {
    ASSERT_EQ(qrn::server::initkhktjcb(s(), "", "@1", kPrevDay), "Y");
    // Customers of the listed kinds get rows, at 0 on the first day.
    EXPECT_EQ(number("SELECT COUNT(*) FROM BBGC_KHKTJCB WHERE DH = '@1' AND PCDATA = ?", {kPrevDay}), 3);
    EXPECT_EQ(number("SELECT COUNT(*) FROM BBGC_KHKTJCB WHERE HH = 14"), 0);
    EXPECT_EQ(value("SELECT GLHH FROM BBGC_KHKTJCB WHERE HH = 11").toString(), "100001");
    EXPECT_EQ(value("SELECT DHHM FROM BBGC_KHKTJCB WHERE HH = 11").toString(), "0");
    // One total, one slot and the last slot of the YTS group are set; 7 and 2 keep the two groups
    // apart when the next day takes them over.
    sql("UPDATE BBGC_KHKTJCB SET DQKC = 7, DQKC3 = 7, DQKC_YTS20 = 2 WHERE HH = 11");
    sql("UPDATE BBGC_KHKTJCB SET DQKC = 4 WHERE HH = 13");
    // Customer 12's rows of an older day count for nothing: he has no row on the previous day.
    sql("DELETE FROM BBGC_KHKTJCB WHERE HH = 12");

    ASSERT_EQ(qrn::server::initkhktjcb(s(), "", "@1", kDay), "Y");
    EXPECT_EQ(bucketFigure("QCS", 11, kDay), 7);
    EXPECT_EQ(bucketFigure("DQKC3", 11, kDay), 7);
    EXPECT_EQ(bucketFigure("QCS_YTS20", 11, kDay), 2);
    EXPECT_EQ(bucketFigure("DQKC", 12, kDay), 0);

    // The previous day changes; a new preparation realigns, except on an initial day.
    sql("UPDATE BBGC_KHKTJCB SET DQKC = DQKC + 3 WHERE PCDATA = ?", {kPrevDay});
    // This is the day's own movement: the closing of customer 11 goes from 7 to 8 while the
    // opening stays 7. Realigning has to keep this 1.
    sql("UPDATE BBGC_KHKTJCB SET DQKC = DQKC + 1 WHERE PCDATA = ? AND HH = 11", {kDay});
    sql("UPDATE BBGC_KHKTJCB SET INITBZ = 1 WHERE PCDATA = ? AND HH = 13", {kDay});
    ASSERT_EQ(qrn::server::initkhktjcb(s(), "", "@1", kDay), "Y");
    // The day before now closes at 10 instead of 7, so opening and closing both move by 3: 7
    // becomes 10 and 8 becomes 11.
    EXPECT_EQ(bucketFigure("QCS", 11, kDay), 10);
    EXPECT_EQ(bucketFigure("DQKC", 11, kDay), 11);
    // INITBZ = 1 holds the opening at 4 although the day before now closes at 7.
    EXPECT_EQ(bucketFigure("QCS", 13, kDay), 4);
}

TEST_P(WorksPosting, BucketDayBookByMode) {
    ASSERT_EQ(qrn::server::initkhktjcb(s(), "", "@1", kDay), "Y");
    struct Case {
        const char* mode;
        Booking b;
        // K11/@1 is the row of customer 11 in the bucket day book of unit @1, C11 his card.
        const char* want;
    };
    // Mode "2" books against the balancing card: 5 of 1003 out give customer 11 +5 in the total
    // and in slot 3, customer 12 -5 in both, and CPSL -5. Mode "0" takes the 5 off customer 11
    // instead and has no balancing entry. Returned buckets add to the total: 1 of 1001 with 2 of
    // 1002 makes 3, while slots 1 and 2 move by 1 and 2. In mode "9" 存桶 is booked and 出仓 is not.
    const Case cases[] = {
        {"2", works("B", "出仓", "1003", 5, 50, 30),
         "K11/@1.DQKC +5, K11/@1.DQKC3 +5, K11/@1.CCS +5, K11/@1.CCS3 +5, K11/@1.JE +50, K11/@1.SS +30,"
         "K12/@1.DQKC -5, K12/@1.DQKC3 -5, C11.CPSL -5"},
        {"0", works("B", "出仓", "1003", 5, 50, 30),
         "K11/@1.DQKC -5, K11/@1.DQKC3 -5, K11/@1.CCS +5, K11/@1.CCS3 +5, K11/@1.JE +50, K11/@1.SS +30"},
        {"1", works("D", "回桶", "1025", 2),
         "K11/@1.DQKC -2, K11/@1.DQKC20 -2, K11/@1.JCS +2, K11/@1.JCS20 +2"},
        // Returned buckets in their own slots; not for production in mode "2".
        {"2", returns(works("D", "回桶", "1001", 1), "1002", 2),
         "K11/@1.DQKC -3, K11/@1.DQKC1 -1, K11/@1.DQKC2 -2, K11/@1.JCS +3, K11/@1.JCS1 +1, K11/@1.JCS2 +2,"
         "K12/@1.DQKC +3, K12/@1.DQKC1 +1, K12/@1.DQKC2 +2, C11.CPSL +3"},
        {"2", returns(works("B", "进仓", "1001", 1), "1002", 2), ""},
        {"2", works("B", "进仓", "1001", 4, 0, 0, 13),
         "K13/@1.DQKC -4, K13/@1.DQKC1 -4, K13/@1.JCS +4, K13/@1.JCS1 +4, K12/@1.DQKC +4, K12/@1.DQKC1 +4, "
         "C13.CPSL +4"},
        {"2", returns(works("B", "出仓", "1001", 1, 0, 0, 13), "1002", 2),
         ""},  // a supplier's returns are not booked
        {"0", works("B", "押桶", "1001", 2),
         "K11/@1.DQKC +2, K11/@1.DQKC1 +2, K11/@1.JCS +2, K11/@1.JCS1 +2, K11/@1.YTS +2"},
        {"2", works("B", "押桶", "1001", 2, 20),
         "K11/@1.DQKC -2, K11/@1.DQKC1 -2, K11/@1.DQKC_YTS +2, K11/@1.DQKC_YTS1 +2, K11/@1.YTS +2, "
         "K11/@1.YTS1 +2,"
         "K11/@1.JE +20"},
        {"9", works("B", "存桶", "1001", 2), "K11/@1.DQKC +2, K11/@1.DQKC1 +2"},
        {"9", works("B", "出仓", "1001", 2), ""},
        // A customer without a row of the day: only the balancing row and his stored buckets move.
        {"2", works("B", "出仓", "1001", 2, 0, 0, 14), "K12/@1.DQKC -2, K12/@1.DQKC1 -2, C14.CPSL -2"},
    };
    for (const Case& c : cases) {
        // The cases have no names, so mode and expected changes label a failure.
        SCOPED_TRACE(std::string(c.mode) + " " + c.want);
        writeSetting("客户存桶", c.mode);
        expectPostAndCancel(bucket(), c.b, c.want);
    }
}

TEST_P(WorksPosting, BucketDayBookDeliveryManAndSlots) {
    ASSERT_EQ(qrn::server::initkhktjcb(s(), "", "@1", kDay), "Y");
    Booking b = works("B", "欠款", "1001", 1);
    // A name of one character is not stored, yet the booking answers "Y". The longer one below is
    // stored without the spaces around it.
    b.ssy = "张";
    ASSERT_EQ(qrn::server::changekhktjcb(s(), b), "Y");
    EXPECT_TRUE(value("SELECT SSY FROM BBGC_KHKTJCB WHERE HH = 11").toString().isEmpty());
    b.ssy = " 张三 ";
    ASSERT_EQ(qrn::server::changekhktjcb(s(), b), "Y");
    EXPECT_EQ(value("SELECT SSY FROM BBGC_KHKTJCB WHERE HH = 11").toString(), "张三");

    int slot = 0;
    QString err;
    // The slot is the number after the first character of the code: "012" gives 12. Higher numbers
    // share the last slot, so 1099 gives 20, as 1025 does in the cases by mode.
    EXPECT_TRUE(qrn::server::bucketSlot("1012", &slot, &err));
    EXPECT_EQ(slot, 12);
    EXPECT_TRUE(qrn::server::bucketSlot("1099", &slot, &err));
    EXPECT_EQ(slot, 20);
    // The length of the code counts as well as its digits: "10000001" is refused although the rest
    // after its first character would read as 1.
    for (const char* bad : {"1", "10000001", "10A"})
        EXPECT_FALSE(qrn::server::bucketSlot(bad, &slot, &err)) << bad;
    // The text of the failed conversion becomes the answer. It names "0A", the rest after the
    // first character, and not the whole code.
    const QString r = qrn::server::changekhktjcb(s(), works("B", "出仓", "10A", 1));
    EXPECT_EQ(r, "'0A' is not a valid integer value");
}

INSTANTIATE_TEST_SUITE_P(Engines, WorksPosting, ::testing::ValuesIn(qrn::test::engines()),
                         qrn::test::engineParamName);
