// The posting driver over the socket: rows entered through the provider, posted and cancelled
// with changekc, every refusal of the driver, and its mended guards.
#include <QRegularExpression>

#include "e2efixture.h"

using qrn::test::kPostDate;
using qrn::test::Line;

namespace {
// Builds one row of a document. Amount and payment default to 10, so cases that are not about
// money do not run into the refusal of zero amounts. Fields without a parameter keep the defaults
// of Line.
Line line(const QString& djhm, const QString& jylx, const QString& spcode, double sl, double je = 10,
          double ss = 10) {
    Line l;
    l.djhm = djhm;
    l.jylx = jylx;
    l.spcode = spcode;
    l.sl = sl;
    l.je = je;
    l.ss = ss;
    return l;
}
}  // namespace

class Changekc : public qrn::test::PostingSystem {
  protected:
    // Counts the rows of a document that carry RZBZ 3, the mark of a posted row. Equal to the row
    // count it means posted whole, and 0 means untouched or cancelled.
    double posted(const QString& djhm) {
        return number("SELECT COUNT(*) FROM QRNLDZL WHERE DJHM = ? AND RZBZ = 3", {djhm});
    }
};

TEST_P(Changekc, PostsAndCancelsAShopDocument) {
    enter({line("D1", "销售", "1001", 2, 20, 20), line("D1", "销售", "1002", 1, 10, 0),
           line("D1", "销售", "3001", 1, 300, 300)});
    EXPECT_EQ(changekc("1", "D1"), "Y");
    EXPECT_EQ(posted("D1"), 3);
    EXPECT_EQ(figure("01", "1001", "X_LSS"), 2);
    // The day starts at zero, so selling 2 leaves -2: without the safety-stock setting a sale is
    // not refused for lack of stock.
    EXPECT_EQ(figure("01", "1001", "DQKC"), -2);
    EXPECT_EQ(figure("01", "3001", "X_XSJE"), 300);
    // The 2 of 1001 and 1 of 1002 are owed as buckets; the 3001 in the same document counts in
    // MJSL instead.
    EXPECT_EQ(customer(1, "QPSL"), 3);
    EXPECT_EQ(customer(1, "MJSL"), 1);
    EXPECT_EQ(customer(1, "XFJF"), 120);  // 300 paid: 40 points per 100
    qrn::db::ResultSet rs;
    ASSERT_EQ(d_->select("SELECT DJLXSM, SPHMTO FROM QRNLDZL WHERE DJHM = 'D1'", {}, &rs), "");
    EXPECT_EQ(rs.rows[0][0].toString(), "已入账");
    // SPHMTO receives the time of posting, which differs from run to run, so just its form is
    // checked.
    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d$").match(rs.rows[0][1].toString()).hasMatch());

    EXPECT_EQ(changekc("1", "D1"), "") << "posted rows are not selected again";
    EXPECT_EQ(changekc("1", "D1", "01", true), "Y");
    EXPECT_EQ(posted("D1"), 0);
    EXPECT_EQ(figure("01", "1001", "X_LSS"), 0);
    EXPECT_EQ(figure("01", "3001", "X_XSJE"), 0);
    EXPECT_EQ(customer(1, "QPSL"), 0);
    EXPECT_EQ(customer(1, "XFJF"), 0);
    // Sorting by XH fixes the row order, so that rows[1] below is the 1002 row, entered with
    // nothing paid.
    ASSERT_EQ(d_->select("SELECT DJLXSM, SPHMTO, SS FROM QRNLDZL WHERE DJHM = 'D1' ORDER BY XH", {}, &rs),
              "");
    EXPECT_EQ(rs.rows[0][0].toString(), "入账取消");
    // Cancelling replaces the time with "0" and does not restore an empty value.
    EXPECT_EQ(rs.rows[0][1].toString(), "0");
    EXPECT_EQ(rs.rows[1][2].toDouble(), 0);
    EXPECT_EQ(changekc("1", "D1", "01", true), "");
}

TEST_P(Changekc, PostsAndCancelsAWorksDocumentWithItsBucketDayBook) {
    // A works row: 5 of 1001 go out and 2 buckets of the same product come back, which leaves a
    // net 3 for the customer.
    Line out = line("W1", "出仓", "1001", 5, 50, 50);
    out.dh = "@1";
    out.hh = 11;
    out.djlx = "B";
    out.spcodeh = "1001";
    out.hts = 2;
    enter({out});
    EXPECT_EQ(changekc("11", "W1", "@1"), "Y");
    // The two movements are booked apart: product stock falls by the 5 out, and the stock of
    // empties rises by the 2 back.
    EXPECT_EQ(figure("@1", "1001", "GC_CPDQKC"), -5);
    EXPECT_EQ(figure("@1", "1001", "GC_KTDQKC"), 2);
    // %1 takes a column name, which cannot be bound as a parameter; the customer number can, so
    // one text serves both cards.
    const QString k = "SELECT %1 FROM BBGC_KHKTJCB WHERE HH = ? AND DH = '@1' AND PCDATA = '20240305'";
    EXPECT_EQ(number(k.arg("DQKC"), {11}), 3);  // 5 out, 2 back (mode "2")
    EXPECT_EQ(number(k.arg("DQKC1"), {11}), 3);
    // Card 12 takes the opposite of customer 11's +3, so the two rows of the day sum to zero.
    // Cancelling has to bring both back to 0.
    EXPECT_EQ(number(k.arg("DQKC"), {12}), -3);  // the balancing card
    EXPECT_EQ(customer(11, "QPSL"), 3);
    EXPECT_EQ(changekc("11", "W1", "@1", true), "Y");
    EXPECT_EQ(figure("@1", "1001", "GC_CPDQKC"), 0);
    EXPECT_EQ(number(k.arg("DQKC"), {11}), 0);
    EXPECT_EQ(number(k.arg("DQKC"), {12}), 0);
    EXPECT_EQ(customer(11, "QPSL"), 0);
}

// Every refusal of the driver, each leaving the document and the day book as they were.
TEST_P(Changekc, RefusesWithItsTexts) {
    const QString day = "20240305";
    sql("DELETE FROM QRNBZDM WHERE BM = 'JF'");
    // Day books of the day exist (and carry a stock of 6 from the day before).
    EXPECT_EQ(call("initwzzd", {"01", "20240304"}), "Y");
    // This has to stand between the two calls, because the 5th takes its opening figures from the
    // closings of the 4th. The 6 and the 2 are the stocks quoted by cases M11 and M12.
    sql("UPDATE QRNWZZDDATA SET DQKC = 6, DQKC_KTS = 2 WHERE DH = '01' AND SPCODE = '1001'");
    EXPECT_EQ(call("initwzzd", {"01", day}), "Y");
    EXPECT_EQ(call("initwzzd", {"02", day}), "Y");
    EXPECT_EQ(call("initwzzd", {"@1", day}), "Y");
    sql("UPDATE QRNWZZDMODEL SET AQKC = 5 WHERE SPCODE = '1001'");

    // One refusal: the rows to enter, an optional step that brings about the obstacle, and the
    // exact text expected. The setup runs after the rows are entered and before posting.
    struct Case {
        const char* name;
        QVector<Line> lines;
        std::function<void()> setup;
        QString want;
    };
    // Changes a copy of the row and returns it, for fields that line() has no parameter for, such
    // as day, drdh or djlx.
    auto with = [](Line l, auto change) {
        change(l);
        return l;
    };
    // A type of one character is refused like an empty one. In M11 the stock of 6 less the safety
    // stock of 5 leaves 1 to sell, so 3 is refused; in M12 the 2 empties in stock do not cover the
    // 3 to be handed out.
    const Case cases[] = {
        {"M1", {line("R1", "", "1001", 1)}, {}, "业务类型不能为空:R1:000001"},
        {"M1 one character", {line("R1", "销", "1001", 1)}, {}, "业务类型不能为空:R1:000001"},
        {"M3",
         {line("R3", "送货", "1001", 3), line("R3", "送货", "1001", 3)},
         [&] {
             setting("余水总数", "1");
             sql("UPDATE QRNYHZL SET YDSL = 8 WHERE HH = 1");
         },
         "000001:现存余水(水票)总数小于本次送水注意和客户沟通,否则不能入账。"},
        {"M4", {line("R4", "月结", "1001", 1, 0, 0)}, {}, "卡号:000001单号:R4月结业务金额为零,不能入账!..."},
        {"M5",
         {with(line("R5", "调出", "1001", 1), [](Line& l) { l.drdh = "02"; })},
         [&] { sql("UPDATE QRNWZZDDATA SET LOCKED = 1 WHERE DH = '02'"); },
         day + "02调入单位日报表已经加锁,不能做调出业务..."},
        {"M6",
         {line("R6", "销售", "1001", 1)},
         [&] { sql("UPDATE QRNWZZDDATA SET INITBZ = 1 WHERE DH = '01' AND PCDATA = ?", {day}); },
         day + "为初始日,不能入账和取消入账..."},
        {"M8",
         {line("R8", "销售", "1001", 1)},
         [&] { sql("UPDATE QRNWZZDDATA SET LOCKED = 1 WHERE DH = '01' AND PCDATA = ?", {day}); },
         day + "日报表已经加锁,不能入帐或取消入帐..."},
        {"M9",
         {line("R9", "销售", "1001", 1)},
         [&] {
             // The locked row belongs to another document of the same unit and day. One such
             // posted row is enough to close the day for R9, whose own row is not locked.
             sql("INSERT INTO QRNLDZL (XH, DJHM, HH, DH, JYDATA, RZBZ, LOCKED) VALUES (999999, 'X', 1, '01', "
                 "?, 3, 1)",
                 {kPostDate});
         },
         "03/05/2024交易记录已经加锁,不能入帐或取消入帐..."},
        {"M10",
         {line("R10", "销售", "1001", 1),
          with(line("R10", "销售", "1001", 1), [](Line& l) { l.day = l.day.addDays(1); })},
         {},
         "同一单据不能有不同日期交易:R10:000001"},
        {"M11",
         {line("R11", "销售", "1001", 3)},
         [&] { setting("安全库存", "2"); },
         "1001安全库存是:5，当前库存是:6，本次出仓数:3，最多出仓数:1,不能入账"},
        {"M12",
         {with(line("R12", "回桶", "1001", 3), [](Line& l) { l.djlx = "J"; })},
         [&] { setting("安全库存", "2"); },
         "1001当前库存空桶数是:2,空桶不能出:3,不能入账"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        enter(c.lines);
        // The function is empty for cases whose rows alone cause the refusal, and calling an empty
        // std::function would throw.
        if (c.setup) c.setup();
        const double before = figure("01", "1001", "DQKC") + figure("01", "1001", "DQKC_KTS");
        EXPECT_EQ(changekc("1", c.lines[0].djhm), c.want);
        EXPECT_EQ(posted(c.lines[0].djhm), 0);
        EXPECT_EQ(figure("01", "1001", "DQKC") + figure("01", "1001", "DQKC_KTS"), before);
        // Back to an open day for the next case.
        sql("UPDATE QRNWZZDDATA SET LOCKED = 0, INITBZ = 0");
        sql("DELETE FROM QRNLDZL WHERE XH = 999999");
        setting("余水总数", "0");
        setting("安全库存", "0");
    }
    // A row without a customer (selected by a condition) and a works day locked or initial.
    Line nobody = line("R2", "销售", "1001", 1);
    enter({nobody});
    // The customer is removed after entry. A NULL HH matches no customer number, so the row can be
    // reached just through the condition passed below.
    sql("UPDATE QRNLDZL SET HH = NULL WHERE DJHM = 'R2'");
    EXPECT_EQ(changekc("", "", "01", false, "A.DJHM = 'R2'"), "电脑编号不能为空:R2:000001");
    Line w = with(line("R7", "出仓", "1001", 1), [](Line& l) {
        l.dh = "@1";
        l.hh = 11;
        l.djlx = "B";
    });
    enter({w});
    // The row is posted while the day is open, so the two refusals that follow concern cancelling.
    EXPECT_EQ(changekc("11", "R7", "@1"), "Y");
    sql("UPDATE BBGC_KHKTJCB SET LOCKED = 1");
    EXPECT_EQ(changekc("11", "R7", "@1", true), day + "客户日报表已经加锁,不能入帐或取消入帐...");
    // LOCKED is still 1 here, so the initial-day text shows that this check comes before the one
    // for the lock.
    sql("UPDATE BBGC_KHKTJCB SET INITBZ = 1");
    EXPECT_EQ(changekc("11", "R7", "@1", true), day + "为初始日,不能入账和取消入账...");
    EXPECT_EQ(posted("R7"), 1);
    // With 安全库存 "1" the sale goes through below the safety stock.
    setting("安全库存", "1");
    // Selling 3 of 6 leaves 3, below the safety stock of 5, which is what M11 was refused for
    // under setting "2".
    enter({line("R13", "销售", "1001", 3)});
    EXPECT_EQ(changekc("1", "R13"), "Y");
    EXPECT_EQ(posted("R13"), 1);
}

// A condition over several days checks and prepares every one of them; an OR in it cannot
// reach rows of other units or rows already posted.
TEST_P(Changekc, AConditionIsEnclosedAndEveryDayOfItIsCheckedAndPrepared) {
    Line later = line("C2", "销售", "1001", 2);
    later.day = kPostDate.addDays(2);
    Line other = line("C3", "销售", "1001", 4);
    other.dh = "02";
    enter({line("C1", "销售", "1001", 1), later, other});
    // The later day needs rows before the lock can be set on them.
    EXPECT_EQ(call("initwzzd", {"01", qrn::test::dayText(later.day)}), "Y");
    sql("UPDATE QRNWZZDDATA SET LOCKED = 1 WHERE PCDATA = ?", {qrn::test::dayText(later.day)});
    // AND binds tighter than OR in SQL. Appended without parentheses, the driver's own tests on
    // unit and posting mark would not cover the C3 branch, and the row of unit 02 would be posted.
    const QString where = "A.HH = 1 AND A.JYLX = '销售' OR A.DJHM = 'C3'";
    EXPECT_EQ(changekc("", "", "01", false, where),
              qrn::test::dayText(later.day) + "日报表已经加锁,不能入帐或取消入帐...");
    // C1 lies on an open day, yet it stays unposted because one day of the selection is locked.
    EXPECT_EQ(posted("C1"), 0);

    sql("UPDATE QRNWZZDDATA SET LOCKED = 0");
    // With its rows gone, the later day has to be created by the posting itself.
    sql("DELETE FROM QRNWZZDDATA WHERE PCDATA = ?", {qrn::test::dayText(later.day)});
    EXPECT_EQ(changekc("", "", "01", false, where), "Y");
    EXPECT_EQ(posted("C1"), 1);
    EXPECT_EQ(posted("C2"), 1);
    EXPECT_EQ(posted("C3"), 0) << "a row of another unit";
    EXPECT_EQ(figure("01", "1001", "X_LSS"), 1);
    EXPECT_EQ(figure("01", "1001", "X_LSS", later.day), 2) << "the later day was prepared and booked";
    EXPECT_EQ(changekc("", "", "01", false, where), "") << "posted rows stay out";
    // A condition of fewer than 6 characters gives way to the document key.
    EXPECT_EQ(changekc("1", "C1", "01", true, " 1=1 "), "Y");
    EXPECT_EQ(posted("C1"), 0);
    // C2 is still posted, so " 1=1 " was not used as the condition; it would have selected C2 as
    // well.
    EXPECT_EQ(posted("C2"), 1);
    EXPECT_EQ(changekc("", "", "01", true, where), "Y");
    EXPECT_EQ(posted("C2"), 0);
    EXPECT_EQ(figure("01", "1001", "X_LSS", later.day), 0);
}

// A row that another client posts while this posting runs is not booked a second time: the
// marking finds it posted, and the whole posting is rolled back.
TEST_P(Changekc, ARowPostedMeanwhileIsNotBookedTwice) {
    enter({line("RACE", "销售", "1001", 2)});
    // The day is prepared before the trigger exists, so updates made by this call cannot fire it.
    EXPECT_EQ(call("initwzzd", {"01", "20240305"}), "Y");
    // Stands in for the other client: the first day-book change of this posting marks the row.
    if (GetParam() == qrn::db::Engine::SQLite) {
        sql("CREATE TRIGGER race AFTER UPDATE ON QRNWZZDDATA BEGIN "
            "UPDATE QRNLDZL SET RZBZ = 3 WHERE DJHM = 'RACE'; END");
    } else {
        // PostgreSQL needs a separate function for a trigger, where SQLite takes the statements
        // inline.
        sql("CREATE FUNCTION race() RETURNS trigger LANGUAGE plpgsql AS "
            "$$ BEGIN UPDATE QRNLDZL SET RZBZ = 3 WHERE DJHM = 'RACE'; RETURN NEW; END $$");
        sql("CREATE TRIGGER race AFTER UPDATE ON QRNWZZDDATA FOR EACH ROW EXECUTE FUNCTION race()");
    }
    EXPECT_EQ(changekc("1", "RACE"), "该单据已被其他用户入账或取消入账,请刷新后重试:RACE");
    // The trigger wrote its mark inside the posting's own transaction, so the rollback removes
    // that mark too and the count is 0.
    EXPECT_EQ(posted("RACE"), 0);
    EXPECT_EQ(figure("01", "1001", "X_LSS"), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, Changekc, ::testing::ValuesIn(qrn::test::engines()),
                         qrn::test::engineParamName);
