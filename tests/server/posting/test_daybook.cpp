// Day books: creating and carrying forward a unit's day, re-initialising later days, day locks.
#include <thread>

#include "daybook.h"
#include "postingfixture.h"
#include "wzzd.h"

using qrn::db::Engine;
using qrn::test::kDay;
using qrn::test::kPrevDay;

namespace {
// The day after kDay. Days are eight-digit year, month, day texts, so they sort as text in date
// order.
const QString kNext = QStringLiteral("20240306");
}

class DayBook : public qrn::test::PostingTest {
  protected:
    // Returns the product codes in sorted order, so a comparison with a literal list finds
    // missing, extra and doubled rows alike.
    QStringList goodsOfDay(const QString& dh, const QString& day) {
        qrn::db::ResultSet rs;
        EXPECT_EQ(d().select("SELECT SPCODE FROM QRNWZZDDATA WHERE DH = ? AND PCDATA = ? ORDER BY SPCODE",
                             {dh, day}, &rs),
                  "");
        QStringList l;
        for (const auto& r : rs.rows) l << r[0].toString();
        return l;
    }
    // The column name goes in through arg because it cannot be bound; the other three values are
    // bound.
    double figure(const QString& col, const QString& spcode, const QString& day, const QString& dh = "01") {
        return number(
            QStringLiteral("SELECT %1 FROM QRNWZZDDATA WHERE DH = ? AND SPCODE = ? AND PCDATA = ?").arg(col),
            {dh, spcode, day});
    }
};

TEST_P(DayBook, FirstDayHasEveryQualifyingGoodAtZero) {
    addGood("0000", "零号", "产成品");  // codes and names must sort above "0000"
    addGood("6001", "0000", "产成品");
    ASSERT_EQ(qrn::server::initwzzdday(s(), "03", kDay), "Y");
    // Neither 0000 nor 6001, whose name is "0000", is in the list. 3001 belongs to the shop's
    // goods and 4001 to the works unit's.
    EXPECT_EQ(goodsOfDay("03", kDay), QStringList({"1001", "1002", "2001", "3001", "5001"}));
    // A works unit takes its own categories.
    EXPECT_EQ(goodsOfDay("@1", kDay), QStringList({"1001", "1002", "2001", "4001", "5001"}));
    // ABS keeps a positive and a negative figure from cancelling out in the sum, so 0 means that
    // every figure added here is zero.
    EXPECT_EQ(
        number("SELECT SUM(ABS(QCS) + ABS(DQKC) + ABS(GC_CPDQKC) + ABS(X_LSS) + LOCKED) FROM QRNWZZDDATA "
               "WHERE DH = '03'"),
        0);
    EXPECT_EQ(value("SELECT SPNAME FROM QRNWZZDDATA WHERE DH = '03' AND SPCODE = '3001'").toString(),
              "饮水机");
}

TEST_P(DayBook, NextDayCarriesClosingsAndPicksUpNewAndRenamedGoods) {
    setDayRow("01", "1001", "DQKC = 10, DQKC_KTS = 4, GC_CPDQKC = 3, DQKC_GSQTS = 2");
    ASSERT_EQ(qrn::server::initwzzdday(s(), "01", kNext), "Y");
    // A fresh day has no movements yet, so the previous closing of 10 is both its opening QCS and
    // its closing DQKC.
    EXPECT_EQ(figure("QCS", "1001", kNext), 10);
    EXPECT_EQ(figure("DQKC", "1001", kNext), 10);
    EXPECT_EQ(figure("QCS_KTS", "1001", kNext), 4);
    EXPECT_EQ(figure("GC_CPQCS", "1001", kNext), 3);
    EXPECT_EQ(figure("DQKC_GSQTS", "1001", kNext), 2);

    // A good added afterwards gets its row at the next call, carrying its previous closing if any.
    addGood("1003", "桶装水丙", "产成品");
    sql("UPDATE QRNWZZDMODEL SET SPNAME = '甲改名' WHERE SPCODE = '1001'");
    // The second call finds the day already there: it adds the row of the new good and updates the
    // name.
    ASSERT_EQ(qrn::server::initwzzdday(s(), "01", kNext), "Y");
    EXPECT_TRUE(goodsOfDay("01", kNext).contains("1003"));
    EXPECT_EQ(figure("DQKC", "1003", kNext), 0);
    EXPECT_EQ(
        value("SELECT SPNAME FROM QRNWZZDDATA WHERE DH = '01' AND SPCODE = '1001' AND PCDATA = ?", {kNext})
            .toString(),
        "甲改名");
    // Other days keep their names until they are prepared themselves.
    EXPECT_EQ(
        value("SELECT SPNAME FROM QRNWZZDDATA WHERE DH = '01' AND SPCODE = '1001' AND PCDATA = ?", {kDay})
            .toString(),
        "桶装水甲");
}

TEST_P(DayBook, AlignmentMovesOpeningAndClosingTogetherExceptOnAnInitialDay) {
    ASSERT_EQ(qrn::server::initwzzdday(s(), "01", kNext), "Y");
    setDayRow("01", "1001", "DQKC = 10");
    // The day has an opening of 7 and a closing of 12, a movement of 5. The previous day closes at
    // 10, so both figures shift by 3, to 10 and 15, and the movement is kept.
    setDayRow("01", "1001", "QCS = 7, DQKC = 12", kNext);
    setDayRow("01", "1002", "DQKC_QSS = 5");
    // The previous closing is 5, but INITBZ = 1 makes this opening a starting point of its own, so
    // both figures stay at 1.
    setDayRow("01", "1002", "QCS_QSS = 1, DQKC_QSS = 1, INITBZ = 1", kNext);
    ASSERT_EQ(qrn::server::initwzzdday(s(), "01", kNext), "Y");
    EXPECT_EQ(figure("QCS", "1001", kNext), 10);
    EXPECT_EQ(figure("DQKC", "1001", kNext), 15);
    EXPECT_EQ(figure("QCS_QSS", "1002", kNext), 1);
    EXPECT_EQ(figure("DQKC_QSS", "1002", kNext), 1);
}

TEST_P(DayBook, PreviousDayIsTheLatestEarlierDayWithRows) {
    QString err;
    // No day between kDay and the 10th has rows, so the search goes back over the gap to kDay.
    EXPECT_EQ(qrn::server::getpredate(s(), "01", "20240310", "qrnwzzddata", &err), kDay);
    // The day itself does not count as earlier. An empty result with an empty err means there is
    // no previous day, which is not an error.
    EXPECT_EQ(qrn::server::getpredate(s(), "01", kDay, "qrnwzzddata", &err), "");
    EXPECT_EQ(err, "");
    setDayRow("01", "1001", "DQKC = 6");
    ASSERT_EQ(qrn::server::initwzzdday(s(), "01", "20240310"), "Y");
    EXPECT_EQ(figure("QCS", "1001", "20240310"), 6);
}

TEST_P(DayBook, InitwzzdLeavesNothingBehindWhenItFails) {
    // The failure hits one good of the five, so rows of the others that may already be written
    // have to go as well.
    failWrites("QRNWZZDDATA", "SPCODE", "'3001'");
    const QString r = qrn::server::initwzzd(s(), "03", kDay);
    EXPECT_NE(r, "Y");
    EXPECT_TRUE(r.contains("forced failure")) << r.toStdString();
    EXPECT_TRUE(goodsOfDay("03", kDay).isEmpty());
    // A transaction left open would make later calls on this connection fail or join it.
    EXPECT_FALSE(d().inTransaction());
    allowWrites("QRNWZZDDATA");
    // The same call succeeds once writes are allowed, so the failure left nothing in the way of a
    // retry.
    EXPECT_EQ(qrn::server::initwzzd(s(), "03", kDay), "Y");
    EXPECT_EQ(goodsOfDay("03", kDay).size(), 5);
}

TEST_P(DayBook, IfchangeRollsForwardUpToTheNextInitialDay) {
    // The 8th has no rows, so rolling forward must follow the days that exist and not the
    // calendar.
    for (const char* day : {"20240306", "20240307", "20240309", "20240310"})
        ASSERT_EQ(qrn::server::initwzzdday(s(), "01", day), "Y");
    setDayRow("01", "1001", "INITBZ = 1", "20240309");
    // The later days were created while this closing was 0, so they are out of date from here on.
    setDayRow("01", "1001", "DQKC = 8");
    const QString r = qrn::server::ifchange(s(), "01", kDay);
    // The answer names the initial day that stopped the run, but the days before it are still
    // updated: the 6th and 7th get 8, while the 9th and 10th stay at 0.
    EXPECT_EQ(r, "20240309为初始日不能修改该日期以后的日报...");
    EXPECT_EQ(figure("DQKC", "1001", "20240306"), 8);
    EXPECT_EQ(figure("DQKC", "1001", "20240307"), 8);
    EXPECT_EQ(figure("QCS", "1001", "20240309"), 0);
    EXPECT_EQ(figure("QCS", "1001", "20240310"), 0);
    EXPECT_FALSE(d().inTransaction());
    // No day follows the 10th, so there is nothing to stop at and the answer is "Y".
    EXPECT_EQ(qrn::server::ifchange(s(), "01", "20240310"), "Y");
}

TEST_P(DayBook, LocksAndUnlocksDays) {
    ASSERT_EQ(qrn::server::initwzzdday(s(), "01", kNext), "Y");
    // One unposted row (RZBZ 0) and one posted row (RZBZ 3) on the same day, to tell which of them
    // a lock reaches.
    for (int rzbz : {0, 3})
        sql("INSERT INTO QRNLDZL (XH, DH, HH, JYDATA, RZBZ, LOCKED) VALUES (?, '01', 1, ?, ?, 0)",
            {key(), QDate(2024, 3, 5), rzbz});
    sql("INSERT INTO BB_XJRBB (XH, DH, DATABB, LOCKED) VALUES (?, '01', ?, 0)", {key(), kDay});
    auto locked = [&](const QString& sqlText) { return number(sqlText); };

    // The day argument is a first and a last day joined into one text. The action word is
    // case-sensitive: "Locked" gives an empty answer and changes nothing.
    EXPECT_EQ(qrn::server::lockedandunlocked(s(), "01", kDay + kDay, "Locked"), "");
    EXPECT_EQ(locked("SELECT SUM(LOCKED) FROM QRNWZZDDATA"), 0);

    EXPECT_EQ(qrn::server::lockedandunlocked(s(), "01", kDay + kDay, "locked"), "Y");
    EXPECT_EQ(locked("SELECT COUNT(*) FROM QRNWZZDDATA WHERE LOCKED = 1 AND PCDATA = '20240305'"), 5);
    EXPECT_EQ(locked("SELECT COUNT(*) FROM QRNWZZDDATA WHERE LOCKED = 1"), 5);  // that day only
    EXPECT_EQ(locked("SELECT COUNT(*) FROM QRNLDZL WHERE LOCKED = 1"), 1);      // posted rows only
    EXPECT_EQ(locked("SELECT COUNT(*) FROM QRNLDZL WHERE LOCKED = 1 AND RZBZ = 3"), 1);
    EXPECT_EQ(locked("SELECT SUM(LOCKED) FROM BB_XJRBB"), 1);

    // Locking skipped the unposted row, so it is locked by hand here to show that unlocking
    // reaches it.
    sql("UPDATE QRNLDZL SET LOCKED = 1");
    EXPECT_EQ(qrn::server::lockedandunlocked(s(), "01", kPrevDay + kNext, "unlocked"), "Y");
    EXPECT_EQ(locked("SELECT SUM(LOCKED) FROM QRNWZZDDATA"), 0);
    EXPECT_EQ(locked("SELECT SUM(LOCKED) FROM QRNLDZL"), 0);  // unposted rows too
    EXPECT_EQ(locked("SELECT SUM(LOCKED) FROM BB_XJRBB"), 0);

    EXPECT_EQ(qrn::server::lockedandunlocked(s(), "01", kDay + kNext, "locked"), "Y");
    // Five goods on each of the two days of the range make 10 rows.
    EXPECT_EQ(locked("SELECT COUNT(*) FROM QRNWZZDDATA WHERE LOCKED = 1 AND DH = '01'"), 10);

    // A transaction already open on the session makes the call answer with the busy text, so it
    // has to be ended afterwards.
    ASSERT_EQ(d().begin(), "");
    EXPECT_EQ(qrn::server::lockedandunlocked(s(), "01", kDay + kDay, "unlocked"), "服务器太忙,请稍候...");
    ASSERT_EQ(d().rollback(), "");
}

// Two servers preparing the same new day at once: both succeed, each good has one row.
TEST_P(DayBook, TwoServersPreparingOneDayAtOnce) {
    setDayRow("01", "1001", "DQKC = 9");
    for (int round = 0; round < 5; ++round) {
        // Each round prepares a new day, from the 10th to the 14th, and the 9 is carried on from
        // round to round.
        const QString day = QStringLiteral("2024031%1").arg(round);
        QString r1, r2;
        auto prepare = [&](QString* r) {
            // Each thread gets its own session on its own connection, since the clash to be tested
            // arises between two separate transactions.
            qrn::server::Session w(s().apppath(), db_->connectAgain());
            *r = w.db()->begin();
            if (r->isEmpty()) *r = qrn::server::initwzzdday(w, "01", day);
            // Commits on "Y" alone. Otherwise the comma expression rolls back and yields an empty
            // text, so the error already in r is kept.
            const QString c = *r == u"Y" ? w.db()->commit() : (w.db()->rollback(), QString());
            // A failed commit replaces the "Y", so a conflict found that late still fails the
            // test.
            if (!c.isEmpty()) *r = c;
        };
        std::thread a(prepare, &r1), b(prepare, &r2);
        a.join();
        b.join();
        EXPECT_EQ(r1, "Y");
        EXPECT_EQ(r2, "Y");
        // Five rows for five goods: neither server added a second row for a good the other had
        // prepared.
        EXPECT_EQ(goodsOfDay("01", day).size(), 5);
        EXPECT_EQ(figure("QCS", "1001", day), 9);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, DayBook, ::testing::ValuesIn(qrn::test::engines()),
                         qrn::test::engineParamName);
