// Receipts of monthly accounts over the socket: a batch saved and cancelled, prepayments,
// suppliers and works customers, day locks, and the modes that do nothing.
#include "e2efixture.h"

using qrn::test::kPostDate;
using qrn::test::Line;

// Drives the receipt call yjsf end to end against a prepared ledger and checks what each save or
// cancel leaves behind in the ledger rows, the customer balance and the day book figures. SetUp
// gives each test the same start: customer 1 with balance 100 and two open monthly lines, M1 and
// M2, of 40 each. A test then sends one yjsf call per settled line, calls with the same batch
// number forming one batch, and a cancel names the batch once. Expected values are therefore the
// start values plus or minus the amounts sent.
class Receipts : public qrn::test::PostingSystem {
  protected:
    // The return inside the base SetUp leaves the base function alone, so a skip or fatal failure
    // there must be tested again here before any SQL runs.
    void SetUp() override {
        PostingSystem::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Balances asserted later count from this 100: a receipt with 80 in cash leaves 20, and a
        // cancel must bring 100 back.
        sql("UPDATE QRNYHZL SET YE = 100 WHERE HH = 1");
        sql("DELETE FROM QRNBZDM WHERE BM = 'JF'");
        // The one JF row left after the delete, with SM 10, is what makes 80 in cash give an XFJF
        // of 8 below.
        sql("INSERT INTO QRNBZDM (XH, BM, SM, DJ, SSTC) VALUES (400001, 'JF', '10', 0, 1000)");
        // M1 has quantity 1 and M2 quantity 2, so a copied quantity shows which line it came from;
        // ss 0 leaves the full 40 open on both.
        for (int i = 1; i <= 2; ++i) {
            Line l;
            l.djhm = QStringLiteral("M%1").arg(i);
            l.jylx = "月结";
            l.fkfs = "月结";
            l.sl = i;
            l.je = 40;
            l.ss = 0;
            enter({l});
        }
        ASSERT_EQ(changekc("1", "M1"), "Y");
        ASSERT_EQ(changekc("1", "M2"), "Y");
    }
    // Format 'f' with no decimals writes the double as plain digits; the default format would turn
    // a long number into exponent notation.
    QString xhOf(const QString& djhm) {
        return QString::number(number("SELECT XH FROM QRNLDZL WHERE DJHM = ?", {djhm}), 'f', 0);
    }
    // The 21 texts of yjsf.
    QString yjsf(const QString& pch, const QString& jydata, const QString& hh, const QString& xh,
                 const QString& djhm, const QString& jke, const QString& xj, const QString& ss,
                 const QString& ye, const QString& delbz, const QString& jhxd = "xd",
                 const QString& wcbz = "已结", const QString& jylx = "月结", const QString& spcode = "1001") {
        // The order here is the order of the call, not of the parameters above: spcode goes
        // seventh and jylx last. Unit 01 and the second date are fixed; jydata, as month/day/year,
        // is the day the receipt is booked on.
        return call("yjsf", {pch, jydata, hh,    "01", xh,   djhm,   spcode, "收款", "03/01/2024", jke, xj,
                             ss,  ye,     delbz, jhxd, wcbz, "现金", "张三", "",     "",           jylx});
    }
    // A column name cannot be a bound parameter, so it is spliced into the text, while djhm is
    // bound.
    double col(const QString& c, const QString& djhm) {
        return number(QStringLiteral("SELECT %1 FROM QRNLDZL WHERE DJHM = ?").arg(c), {djhm});
    }
};

TEST_P(Receipts, ABatchIsSavedAndCancelledWhole) {
    const double before = figure("01", "1001", "S_SSS");
    // The batch's whole cash of 80 travels with the first line, of which 40 settles M1; the M2
    // line sends cash 0 and settles 30 of its 40, so it stays 月结.
    EXPECT_EQ(yjsf("777", "03/05/2024", "1", xhOf("M1"), "M1", "100", "80", "40", "20", "save"), "Y");
    EXPECT_EQ(yjsf("777", "03/05/2024", "1", xhOf("M2"), "M2", "0", "0", "30", "0", "save", "xd", "月结"),
              "Y");
    // The filter on 收款 matters: settled lines carry the batch number too, as the check on M2
    // shows.
    EXPECT_EQ(number("SELECT COUNT(*) FROM QRNLDZL WHERE PCH = 777 AND JYLX = '收款' AND RZBZ = 3"), 2);
    // A receipt is numbered after the line it settles with _1 added, and its XDHM points back to
    // that line's XH.
    EXPECT_EQ(col("XDHM", "M1_1"), number("SELECT XH FROM QRNLDZL WHERE DJHM = 'M1'"));
    // SS of a receipt is the cash sent, while TC is the part that settles the line: 80 against 40
    // for M1, 0 against 30 for M2.
    EXPECT_EQ(col("SS", "M1_1"), 80);
    EXPECT_EQ(col("TC", "M2_1"), 30);
    EXPECT_EQ(col("SL", "M1_1"), 0) << "实际数量 0: no quantity";
    EXPECT_EQ(col("SS", "M1"), 40);
    EXPECT_EQ(col("PCH", "M2"), 777);
    EXPECT_EQ(number("SELECT COUNT(*) FROM QRNLDZL WHERE DJHM = 'M1' AND FKFS = '已结'"), 1);
    EXPECT_EQ(customer(1, "YE"), 20);
    EXPECT_EQ(figure("01", "1001", "S_SSS"), before + 80) << "the cash once";
    EXPECT_EQ(figure("01", "1001", "X_SSJE"), 80);
    EXPECT_EQ(customer(1, "XFJF"), 8);

    // A cancel needs the batch, the customer and the mode; the remaining varying texts go empty.
    EXPECT_EQ(yjsf("777", "", "1", "", "", "", "", "", "", "cancel"), "Y");
    // No filter on the kind here, so this also proves that M1 and M2 no longer carry the batch
    // number.
    EXPECT_EQ(number("SELECT COUNT(*) FROM QRNLDZL WHERE PCH = 777"), 0);
    EXPECT_EQ(col("SS", "M1"), 0);
    EXPECT_EQ(col("SS", "M2"), 0);
    EXPECT_EQ(
        number(
            "SELECT COUNT(*) FROM QRNLDZL WHERE DJHM IN ('M1', 'M2') AND FKFS = '月结' AND XDDATA IS NULL"),
        2);
    EXPECT_EQ(customer(1, "YE"), 100) << "the balance before the batch";
    EXPECT_EQ(figure("01", "1001", "S_SSS"), before);
    EXPECT_EQ(customer(1, "XFJF"), 0);
}

TEST_P(Receipts, PrepaymentsSuppliersAndWorksCustomers) {
    setting("实际数量", "1");
    // With xh 0 there is no line to settle, so XDHM is 0 and the quantity stays 0 although the
    // setting to copy it is on.
    EXPECT_EQ(yjsf("801", "03/05/2024", "1", "0", "预收", "100", "50", "50", "150", "save"), "Y");
    EXPECT_EQ(col("XDHM", "预收_1"), 0);
    EXPECT_EQ(col("SL", "预收_1"), 0);
    EXPECT_EQ(customer(1, "YE"), 150);
    EXPECT_EQ(yjsf("802", "03/05/2024", "1", xhOf("M2"), "M2", "0", "0", "10", "0", "save", "xd", "月结"),
              "Y");
    EXPECT_EQ(col("SL", "M2_1"), 2) << "实际数量 1 copies the quantity";

    // A payment to a supplier books what was paid; a rebate is written as a receipt, still class J.
    const double paid = figure("01", "1001", "J_SFJE");
    EXPECT_EQ(yjsf("803", "03/05/2024", "2", "0", "付", "0", "25", "25", "0", "save", "jh"), "Y");
    EXPECT_EQ(figure("01", "1001", "J_SFJE"), paid + 25);
    EXPECT_EQ(number("SELECT COUNT(*) FROM QRNLDZL WHERE DJHM = '付_1' AND DJLX = 'J' AND JYLX = '付款'"), 1);
    // The rebate adds its 5 to J_SFJE as well: paid + 25 becomes paid + 30, and cancelling batch
    // 803 takes 25 off again, leaving paid + 5.
    EXPECT_EQ(yjsf("804", "03/05/2024", "2", "0", "返", "0", "5", "5", "0", "save", "jh", "已结", "返利"),
              "Y");
    EXPECT_EQ(number("SELECT COUNT(*) FROM QRNLDZL WHERE DJHM = '返_1' AND DJLX = 'J' AND JYLX = '收款' AND "
                     "DJLXSM = '收款单' AND SPNAME = '收返利'"),
              1);
    // A works customer: class Q, the cash into the works unit's day book.
    EXPECT_EQ(yjsf("805", "03/05/2024", "11", "0", "W", "0", "30", "30", "0", "save"), "Y");
    // The call still sends unit 01; the unit @1 on the receipt comes from the customer, not from
    // the caller.
    EXPECT_EQ(number("SELECT COUNT(*) FROM QRNLDZL WHERE DJHM = 'W_1' AND DJLX = 'Q' AND DH = '@1'"), 1);
    EXPECT_EQ(figure("@1", "1001", "S_SSS"), 30);

    EXPECT_EQ(yjsf("803", "", "2", "", "", "", "", "", "", "cancel"), "Y");
    EXPECT_EQ(figure("01", "1001", "J_SFJE"), paid + 5) << "the rebate of batch 804 stays";
    EXPECT_EQ(yjsf("801", "03/05/2024", "999", "0", "预收", "0", "1", "1", "0", "save"), "无此用户...");
}

TEST_P(Receipts, LockedDaysRefuseSavesAndCancels) {
    EXPECT_EQ(yjsf("901", "03/05/2024", "1", xhOf("M1"), "M1", "100", "40", "40", "60", "save"), "Y");
    // The lock is kept per unit and day, with the day as yyyymmdd, so 20240305 matches the
    // 03/05/2024 sent by the calls.
    sql("UPDATE QRNWZZDDATA SET LOCKED = 1 WHERE DH = '01' AND PCDATA = '20240305'");
    const QString locked = "日报表已经加锁,不能保存或取消收款...";
    EXPECT_EQ(yjsf("902", "03/05/2024", "1", xhOf("M2"), "M2", "60", "40", "40", "20", "save"), locked);
    // The cancel sends no day; the receipt's own day is locked all the same.
    EXPECT_EQ(yjsf("901", "", "1", "", "", "", "", "", "", "cancel"), locked);
    // The two rows are the receipt M1_1 and the settled line M1; the refused cancel left both in
    // the batch.
    EXPECT_EQ(number("SELECT COUNT(*) FROM QRNLDZL WHERE PCH = 901"), 2);
    EXPECT_EQ(customer(1, "YE"), 60);
    // A mode that is neither save nor cancel does nothing and says so with an empty answer.
    sql("UPDATE QRNWZZDDATA SET LOCKED = 0");
    // The lock was lifted first, so the empty answer comes from the unknown mode and not from a
    // refusal.
    EXPECT_EQ(yjsf("901", "", "1", "", "", "", "", "", "", "delete"), "");
    EXPECT_EQ(number("SELECT COUNT(*) FROM QRNLDZL WHERE PCH = 901"), 2);
    EXPECT_EQ(yjsf("901", "", "1", "", "", "", "", "", "", "cancel"), "Y");
    EXPECT_EQ(customer(1, "YE"), 100);
}

// A second cancel of a batch finds nothing to cancel: it says so and leaves the balance (it
// once set YE to the sum of no receipts, 0). A save without a day books nothing.
TEST_P(Receipts, SecondCancelAndSaveWithoutADayChangeNothing) {
    EXPECT_EQ(yjsf("911", "03/05/2024", "1", xhOf("M1"), "M1", "100", "40", "40", "60", "save"), "Y");
    EXPECT_EQ(yjsf("911", "", "1", "", "", "", "", "", "", "cancel"), "Y");
    EXPECT_EQ(customer(1, "YE"), 100);
    // 55 differs both from the restored 100 and from 0, so any write to the balance by the second
    // cancel would show.
    sql("UPDATE QRNYHZL SET YE = 55 WHERE HH = 1");
    const QString again = yjsf("911", "", "1", "", "", "", "", "", "", "cancel");
    EXPECT_NE(again, "Y");
    EXPECT_TRUE(again.contains("未作任何修改")) << again.toStdString();
    EXPECT_EQ(customer(1, "YE"), 55);

    const double receipts = number("SELECT COUNT(*) FROM QRNLDZL WHERE JYLX = '收款'");
    // The three days stand for no text, blanks alone, and a text in the right form whose month 13
    // and day 45 do not exist.
    for (const char* day : {"", "  ", "13/45/2024"}) {
        SCOPED_TRACE(day);
        const QString r = yjsf("912", day, "1", xhOf("M2"), "M2", "55", "40", "40", "15", "save");
        EXPECT_TRUE(r.startsWith("收款日期")) << r.toStdString();
    }
    EXPECT_EQ(number("SELECT COUNT(*) FROM QRNLDZL WHERE JYLX = '收款'"), receipts);
    // This also covers M2 itself, which would carry number 912 had the save got as far as settling
    // it.
    EXPECT_EQ(number("SELECT COUNT(*) FROM QRNLDZL WHERE PCH = 912"), 0);
    EXPECT_EQ(customer(1, "YE"), 55);
}

// Runs every Receipts test once per engine that engines() returns; engineParamName supplies the
// suffix that tells the runs apart in test names.
INSTANTIATE_TEST_SUITE_P(Engines, Receipts, ::testing::ValuesIn(qrn::test::engines()),
                         qrn::test::engineParamName);
