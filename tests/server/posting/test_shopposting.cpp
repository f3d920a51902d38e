// Shop posting: every step of the shop tables against the schema, the meaning of the step
// groups, the receiving side of transfers, packages, and two writers at once.
#include <QFile>
#include <thread>

#include "postingfixture.h"
#include "postingrun.h"
#include "shopposting.h"

using qrn::server::Booking;
using qrn::test::kDay;

// Posts hand-built bookings through changewzzd and compares what they moved in the unit's day rows
// (QRNWZZDDATA) and on the customer's card (QRNYHZL) with a list of expected changes. A cancel is
// the same booking posted again with its figures negated. changewzzd answers "Y" or the text of a
// failure, and it leaves begin, commit and rollback to its caller, so tests that depend on one
// transaction open it themselves.
class ShopPosting : public qrn::test::PostingTest {
  protected:
    auto post() {
        return [this](const Booking& b) { return qrn::server::changewzzd(s(), b); };
    }
    QString errorLog() {
        QFile f(s().log().path());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

TEST_P(ShopPosting, TablesAreSound) { EXPECT_EQ(qrn::server::shopTableFault(), ""); }

// Every class and type word of the tables, on bucket water with returned buckets, a dispenser
// and a ticket product (paid already): each posts without a database error and its cancel brings
// every counter back.
TEST_P(ShopPosting, EveryStepPostsAndItsCancelRestoresEveryCounter) {
    // The literals are joined before the split, so each piece but the last ends in a space;
    // without it two words would merge into one unknown type.
    const QStringList types = QStringLiteral(
                                  "收款 付款 返利 购入 调入 补水 赠送 回桶 买桶 退回 押桶 退桶 借桶 还桶 "
                                  "新桶 其它 制票 调票 领票 补差 税金 费用 "
                                  "水电 电话 租金 工资 交通 兑换 销售 送货 收票 调出 自用 月结 促销 补漏 "
                                  "代送 批发 分销 预收 预赠 售票 送票 押机 "
                                  "退机 多回 少回 自备 借出 还回 卖桶 转出 转入 换入 换出 入桶 出桶 洗机 "
                                  "消毒 修机 换芯 安装 换水 代运 转票 入票 "
                                  "出票 欠票 回票 收回 盘盈 盘亏 盈桶 亏桶 卡大 卡小 退户 套餐 欠款 欠桶")
                                  .split(' ');
    // These two lines make 1001 a package as well, so that its 套餐 booking has lines to unfold: 2
    // of 1002 and 1 of 3001.
    sql("INSERT INTO QRNTC (XH, BH, TCBH, SPCODE, JYLX, SL) VALUES (?, 1, '1001', '1002', '买', 2)", {key()});
    sql("INSERT INTO QRNTC (XH, BH, TCBH, SPCODE, JYLX, SL) VALUES (?, 2, '1001', '3001', '送', 1)", {key()});
    // As the driver does: one run with its prepared statements, one transaction.
    qrn::server::PostingRun run(s());
    ASSERT_EQ(d().begin(), "");
    const auto before = snapshot();
    int posted = 0;
    // Three classes, 80 types and three products make 720 bookings, each followed by its cancel.
    for (const char* cls : {"J", "X", "Y"})
        for (const QString& type : types)
            for (const char* code : {"1001", "3001", "2001"}) {
                // Returned buckets and a receiving unit are filled in for each type, so that the
                // steps for returns and transfers run too. 30.25 and 20.5 are exact binary
                // fractions: adding and taking them away leaves no rounding rest.
                Booking b = to(returns(booking(cls, type, code, 3, 30.25, 20.5), "1002", 1, "1001", 2), "02");
                if (b.spcode == u"2001") b.fkfs = "已收";
                ASSERT_EQ(qrn::server::changewzzd(s(), b), "Y") << cls << type.toStdString() << code;
                ASSERT_EQ(qrn::server::changewzzd(s(), negated(b)), "Y") << cls << type.toStdString() << code;
                ++posted;
            }
    // Compared before the rollback, since afterwards the tables would match whatever the bookings
    // had done.
    EXPECT_EQ(qrn::test::show(changesSince(before)), "");
    EXPECT_EQ(posted, 3 * types.size() * 3);
    ASSERT_EQ(d().rollback(), "");
}

TEST_P(ShopPosting, StepGroupsBookTheirCounters) {
    // PP1 ties product 1001 to the customer's first numbered columns: 10 of 1001 in and 2 of 1002
    // back move QPSL by +8 but QPSL1 by +10.
    setCustomer(1, "PP1 = '1001', FKFS = '预收'");
    sql("INSERT INTO QRNTC (XH, BH, TCBH, SPCODE, JYLX, SL) VALUES (?, 2, '9001', '3001', '送', 1)", {key()});
    sql("INSERT INTO QRNTC (XH, BH, TCBH, SPCODE, JYLX, SL) VALUES (?, 1, '9001', '1001', '买', 2)", {key()});
    sql("INSERT INTO QRNTC (XH, BH, TCBH, SPCODE, JYLX, SL) VALUES (?, 0, '9002', '1001', '换', 2)", {key()});
    sql("INSERT INTO QRNTC (XH, BH, TCBH, SPCODE, JYLX, SL) VALUES (?, 1, '9002', '1002', '买', 1)", {key()});
    // 10.125 lies exactly between two cents. The balance YE falls by the rounded 10.12 and the
    // sales amount keeps the rest, 10.125 - 10.12 = 0.005.
    Booking paid = booking("X", "其它", "3001", 1, 10.125);
    paid.fkfs = "已收";
    struct Case {
        const char* name;
        Booking b;
        // A change reads unit/product.column for a day row and C1.column for the card of customer
        // 1. An empty string demands that nothing moves.
        const char* want;
    };
    // Half cents go to the even cent: the rebate books 12.345 as 12.34 and 12.355 as 12.36. The
    // deposit of 30.004 enters J_JHJE unrounded but YJ as 30. A package multiplies its lines: 3 of
    // 9001 give 3 × 2 = 6 of 1001 and 3 × 1 = 3 of 3001. In the goods transfer 5 go from 01 to 02
    // while the returned bucket goes the other way, so QPSL moves by 5 - 1 = 4.
    const Case cases[] = {
        {"goods in with returned buckets (steps 4, 8, 10)",
         returns(booking("J", "购入", "1001", 10, 100, 80), "1002", 2),
         "01/1001.DQKC +10, 01/1001.J_GRS +10, 01/1001.J_JHJE +100, 01/1001.J_SFJE +80, 01/1001.DQKC_SCQTS "
         "+10,"
         "01/1002.DQKC_KTS -2, 01/1002.DQKC_SCQTS -2, 01/1002.J_TTS +2, C1.QPSL +8, C1.QPSL1 +10"},
        {"class J rebate books once (step 3, not 23)", booking("J", "返利", "2001", 0, 12.345, 12.355),
         "01/2001.X_XSJE +12.34, 01/2001.X_SSJE +12.36"},
        {"class X rebate (step 23)", booking("X", "返利", "2001", 0, 5, 0), "01/2001.X_XSJE +5"},
        {"purchase of buckets (step 12)", booking("J", "买桶", "1001", 4, 40),
         "01/1001.DQKC_SCQTS -4, 01/1001.J_GTS +4, 01/1001.J_JHJE +40, C1.KPSL +4, C1.QPSL -4, C1.QPSL1 -4"},
        {"goods returned to the supplier (step 13)", booking("J", "退回", "1001", 2),
         "01/1001.DQKC -2, 01/1001.J_TFS +2, 01/1001.DQKC_SCQTS -2, C1.QPSL -2, C1.QPSL1 -2"},
        {"deposit at the works (step 14)", booking("J", "押桶", "1001", 3, 30.004),
         "01/1001.J_YTS +3, 01/1001.DQKC_SCYTS +3, 01/1001.DQKC_SCQTS -3, 01/1001.J_JHJE +30.004, C1.ZPSL +3,"
         "C1.YJ +30, C1.QPSL -3, C1.QPSL1 -3"},
        {"expenses (step 24)", booking("X", "租金", "5001", 1, 300), "01/5001.FY +300"},
        {"a receipt (step 1)", booking("X", "收款", "5001", 0, 0, 40),
         "01/5001.S_SSS +40, 01/5001.X_SSJE +40"},
        {"bucket-water sale (steps 29, 38)", booking("X", "销售", "1001", 3, 30, 30),
         "01/1001.DQKC -3, 01/1001.X_LSS +3, 01/1001.X_XSJE +30, 01/1001.X_SSJE +30, C1.QPSL +3, C1.QPSL1 "
         "+3"},
        {"dispenser sale earns points (steps 38, points)", booking("X", "销售", "3001", 1, 500, 500),
         "01/3001.DQKC -1, 01/3001.X_LSS +1, 01/3001.X_XSJE +500, 01/3001.X_SSJE +500, C1.MJSL +1,"
         "C1.XFJF +300, C1.XFJE +500"},
        {"dispenser given (step 39)", booking("X", "赠送", "3001", 1),
         "01/3001.DQKC -1, 01/3001.X_ZSS +1, C1.SJSL +1"},
        {"dispenser lent and back (steps 46, 47)", booking("X", "借出", "3001", 2),
         "01/3001.DQKC -2, 01/3001.X_JCS +2, C1.JJSL +2"},
        {"", booking("X", "还回", "3001", 2), "01/3001.DQKC +2, 01/3001.H_HHS +2, C1.JJSL -2"},
        {"delivery of prepaid water with returns (steps 26, 29, 30)",
         returns(booking("X", "送货", "1001", 2), "1001", 2),
         "01/1001.DQKC_KTS +2, 01/1001.X_HTS +2, 01/1001.DQKC_QSS -2, 01/1001.DQKC -2, 01/1001.X_SKS +2,"
         "C1.YDSL -2, C1.YD1 -2"},
        {"prepaid water sold (step 32)", booking("X", "预收", "1001", 5, 50, 50),
         "01/1001.DQKC_QSS +5, 01/1001.X_MKS +5, 01/1001.X_XSJE +50, 01/1001.X_SSJE +50, C1.YDSL +5, C1.YD1 "
         "+5"},
        {"paid already lowers the amount by cents (step 31)", paid,
         "01/3001.DQKC +0, 01/3001.X_QTS +1, 01/3001.DQKC -1, 01/3001.X_XSJE +0.005, C1.YE -10.12"},
        {"deposit by a sale document (step 82)", booking("X", "押桶", "1001", 2, 40),
         "01/1001.DQKC_KTS -2, 01/1001.DQKC_YTS +2, 01/1001.Y_YTSL +2, 01/1001.Y_YTJE +40, C1.ZPSL +2, C1.YJ "
         "+40"},
        {"deposit by another document (step 83)", booking("Y", "押桶", "1001", 2, 40),
         "01/1001.DQKC_YTS +2, 01/1001.Y_YTSL +2, 01/1001.Y_YTJE +40, C1.ZPSL +2, C1.YJ +40"},
        {"buckets lent (step 85)", booking("X", "借桶", "1001", 2),
         "01/1001.DQKC_KTS -2, 01/1001.DQKC_JTS +2, 01/1001.H_JTS +2, C1.JPSL +2"},
        {"surplus of a ticket product (step 77)", booking("X", "盈桶", "2001", 2),
         "01/2001.DQKC +2, 01/2001.X_YTS +2"},
        {"surplus of a dispenser books nothing (step 77)", booking("X", "盈桶", "3001", 2), ""},
        {"a type no step names", booking("X", "欠款", "3001", 2, 20), ""},
        {"package: lines in order, amounts with the first (step 89)", booking("X", "套餐", "9001", 3, 90, 60),
         "01/1001.DQKC_QSS +6, 01/1001.X_MKS +6, 01/1001.X_XSJE +90, 01/1001.X_SSJE +60, C1.YDSL +6,"
         "01/3001.DQKC -3, 01/3001.X_ZSS +3, C1.MJSL +3"},
        {"package whose first line is of another kind (step 89)", booking("X", "套餐", "9002", 1, 90, 60),
         "01/1002.DQKC_QSS +1, 01/1002.X_MKS +1, C1.YDSL +1"},
        {"ticket transfer to another unit (step 21)", to(booking("J", "调票", "2001", 10), "02"),
         "01/2001.DQKC_SPS -10, 01/2001.J_DPS +10, 02/2001.DQKC_SPS +10, 02/2001.X_RPS +10"},
        {"receiving unit of one character is not booked (step 21)", to(booking("J", "调票", "2001", 10), "2"),
         "01/2001.DQKC_SPS -10, 01/2001.J_DPS +10"},
        {"goods transfer with returned buckets (steps 26, 29, 52)",
         to(returns(booking("X", "调出", "1001", 5), "1002", 1), "02"),
         "01/1002.DQKC_KTS +1, 01/1002.X_HTS +1, 01/1001.DQKC -5, 01/1001.X_DCS +5, 02/1001.DQKC +5,"
         "02/1001.DQKC_GSQTS +5, 02/1001.J_DRS +5, 02/1002.DQKC_KTS -1, 02/1002.DQKC_GSQTS -1, 02/1002.H_GST "
         "+1,"
         "C1.QPSL +4, C1.QPSL1 +5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectPostAndCancel(post(), c.b, c.want);
    }
}

TEST_P(ShopPosting, DatesAndClosingMarksAreSetAndStaySetOnCancel) {
    // Both fields start from values the booking has to remove; from empty ones the two checks
    // below would prove nothing.
    sql("UPDATE QRNYHZL SET XHBZ = '其它', XHDATA = ? WHERE HH = 1", {QDate(2024, 1, 1)});
    ASSERT_EQ(qrn::server::changewzzd(s(), booking("Y", "押桶", "1001", 1, 10)), "Y");
    EXPECT_TRUE(value("SELECT XHDATA FROM QRNYHZL WHERE HH = 1").isNull());
    EXPECT_EQ(value("SELECT XHBZ FROM QRNYHZL WHERE HH = 1").toString(), "0");

    const Booking closing = booking("X", "退户", "1001", 1, 10);
    // These fields are set, not counted up and down, so the negated booking takes nothing back:
    // day and mark must read the same after it.
    for (const Booking& b : {closing, negated(closing)}) {
        ASSERT_EQ(qrn::server::changewzzd(s(), b), "Y");
        EXPECT_EQ(value("SELECT XHDATA FROM QRNYHZL WHERE HH = 1").toDate(), QDate(2024, 3, 5));
        EXPECT_EQ(value("SELECT XHBZ FROM QRNYHZL WHERE HH = 1").toString(), "其它");
    }
    ASSERT_EQ(qrn::server::changewzzd(s(), booking("X", "销售", "1001", 1, 10)), "Y");
    EXPECT_EQ(value("SELECT SSDATE FROM QRNYHZL WHERE HH = 1").toDate(), QDate(2024, 3, 5));
    ASSERT_EQ(qrn::server::changewzzd(s(), booking("X", "洗机", "3001", 1, 10)), "Y");
    EXPECT_EQ(value("SELECT XJDATE FROM QRNYHZL WHERE HH = 1").toDate(), QDate(2024, 3, 5));
}

TEST_P(ShopPosting, ABookingWithoutADayRowIsLoggedAndTheCustomerStillBooked) {
    const auto before = snapshot();
    // 4001 is no shop good: the unit's day book has no row for it.
    ASSERT_EQ(qrn::server::changewzzd(s(), booking("X", "借出", "4001", 2)), "Y");
    // The answer above is still "Y": a missing day row goes to the log and does not refuse the
    // booking. For this type and product the card has nothing to move either.
    EXPECT_EQ(qrn::test::show(changesSince(before)), "");
    EXPECT_TRUE(errorLog().contains("产品=4001")) << errorLog().toStdString();
    // Unlike the loan, this type moves the card for 4001 too, so KPSL rises although the day row
    // is missing.
    ASSERT_EQ(qrn::server::changewzzd(s(), booking("X", "卖桶", "4001", 2)), "Y");
    EXPECT_EQ(qrn::test::show(changesSince(before)), "C1.KPSL +2");
}

TEST_P(ShopPosting, TheFirstFailureStopsTheChainWithTheDatabaseText) {
    setCustomer(1, "PP1 = '1001'");
    // The condition limits the forced failure to updates that really change KPSL, which the bucket
    // sale does.
    failUpdates("QRNYHZL", "NEW.KPSL <> OLD.KPSL");
    // changewzzd does not undo the part of a failed booking that already ran, so an open
    // transaction is needed to take it back.
    ASSERT_EQ(d().begin(), "");
    const QString r = qrn::server::changewzzd(s(), booking("X", "卖桶", "1001", 2, 20));
    EXPECT_TRUE(r.contains("forced failure")) << r.toStdString();
    // The day-book statement of the step ran before the customer statement failed (PostgreSQL
    // answers nothing more inside a failed transaction).
    if (GetParam() == qrn::db::Engine::SQLite) {
        EXPECT_EQ(number("SELECT X_MTS FROM QRNWZZDDATA WHERE DH = '01' AND SPCODE = '1001' AND PCDATA = ?",
                         {kDay}),
                  2);
    }
    ASSERT_EQ(d().rollback(), "");
    EXPECT_EQ(
        number("SELECT X_MTS FROM QRNWZZDDATA WHERE DH = '01' AND SPCODE = '1001' AND PCDATA = ?", {kDay}),
        0);
}

// Two connections posting sales of the same product and customer at once, each in its own
// transactions: every relative update lands.
TEST_P(ShopPosting, TwoWritersAtOnceLoseNothing) {
    setCustomer(1, "PP1 = '1001'");
    constexpr int kEach = 25;
    // Each thread has a session on its own connection and its own failure string, so neither needs
    // a lock.
    auto writer = [this](QString* failure) {
        qrn::server::Session w(s().apppath(), db_->connectAgain());
        for (int i = 0; i < kEach && failure->isEmpty(); ++i) {
            if (QString e = w.db()->begin(); !e.isEmpty()) *failure = e;
            const QString r = qrn::server::changewzzd(w, booking("X", "销售", "1001", 1, 10, 10));
            if (r != "Y") *failure = r;
            // After a failed booking the comma expression rolls back and yields an empty string,
            // so the text already in *failure stays; otherwise the commit's own error, if there is
            // one, ends the loop.
            if (QString e = failure->isEmpty() ? w.db()->commit() : (w.db()->rollback(), QString());
                !e.isEmpty())
                *failure = e;
        }
    };
    QString f1, f2;
    std::thread t1(writer, &f1), t2(writer, &f2);
    t1.join();
    t2.join();
    EXPECT_EQ(f1, "");
    EXPECT_EQ(f2, "");
    // Two writers with 25 sales of one piece give 50. An update that read a value and wrote back a
    // sum could overwrite the other writer's and end lower.
    EXPECT_EQ(
        number("SELECT X_LSS FROM QRNWZZDDATA WHERE DH = '01' AND SPCODE = '1001' AND PCDATA = ?", {kDay}),
        2 * kEach);
    EXPECT_EQ(
        number("SELECT DQKC FROM QRNWZZDDATA WHERE DH = '01' AND SPCODE = '1001' AND PCDATA = ?", {kDay}),
        -2 * kEach);
    EXPECT_EQ(number("SELECT QPSL1 FROM QRNYHZL WHERE HH = 1"), 2 * kEach);
}

// The tests run once per engine that engines() returns; GetParam() tells a test which one it has.
INSTANTIATE_TEST_SUITE_P(Engines, ShopPosting, ::testing::ValuesIn(qrn::test::engines()),
                         qrn::test::engineParamName);
