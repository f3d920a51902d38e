// The works' bucket-return desk on a running system (both engines), driven through its widgets:
// a vehicle's trip pre-fills one return line per delivery note and product, unsaved until 保存;
// saved lines are shown again and nothing is added; 入帐 posts the whole trip; closing the desk
// lets calls reach the order desk again.
#include "xszlsd.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <thread>

#include "clientdataset.h"
#include "definevar.h"
#include "deskflags.h"
#include "deskrun.h"
#include "qrngrid.h"
#include "reportqrn.h"

using namespace qrn::client;
using namespace qrn::client::test;
using qrn::db::Engine;

namespace {

class ReturnDesk : public ::testing::TestWithParam<Engine> {};

const QString kPlate = "粤A1";

// Vehicles, products, two works customers, trip T1 with three deliveries, and lines that must
// stay out: a posted delivery, a delivery of other goods, one of another trip.
void works(qrn::db::Database& d) {
    const auto sql = [&d](const QString& s, const QVariantList& p = {}) {
        const QString e = d.exec(s, p);
        ASSERT_EQ(e, "") << s.toStdString() << ": " << e.toStdString();
    };
    sql("INSERT INTO QRNBZDM (XH, BM, BH, DM, SM, QYBZ) VALUES (800001, 'CLZL', '1', '01', ?, '启用')",
        {kPlate});
    sql("INSERT INTO QRNBZDM (XH, BM, BH, DM, SM, QYBZ) VALUES (800002, 'CLZL', '2', '02', '粤B2', '启用')");
    int xh = 800100;
    for (const char* code : {"1001", "1002", "2001"})
        sql("INSERT INTO QRNWZZDMODEL (XH, SPCODE, SPNAME, UNIT, LB, DJ, AQKC) VALUES (?, ?, ?, '桶', "
            "'产成品', "
            "10, 0)",
            {++xh, code, QStringLiteral("水") + code});
    for (int hh : {11, 12})
        sql("INSERT INTO QRNYHZL (XH, HH, DH, LX, GLHH, MC, KHLX, PP1, YE, YJ, YDSL, CPSL, KPSL, ZPSL, JPSL, "
            "QPSL, QPS, JJSL, SJSL, MJSL, YJSL, XFJE, XFJF, YD1, YD2, YD3, YD4, YD5, QPSL1, QPSL2, QPSL3, "
            "QPSL4, "
            "QPSL5) VALUES (?, ?, '@1', 2, ?, ?, '水店', '1001', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
            "0, 0, "
            "0, 0, 0, 0, 0, 0, 0, 0, 0)",
            {++xh, hh, QString::number(100000 + hh), QStringLiteral("客户%1").arg(hh)});
    // A shop customer of the operator's unit, found by name.
    sql("INSERT INTO QRNYHZL (XH, HH, GLHH, DH, LX, MC, DZ, DHHM, PP1, LOCKED) VALUES (800200, 21, 'C21', "
        "'01', 0, "
        "'自提客户', '东街1号', '5550001', '1001', 0)");
    const QDate today = QDate::currentDate();
    struct L {
        int xh;
        const char *djhm, *jylx, *spcode, *xdhm;
        int hh, sl, rzbz;
    };
    for (const L& l :
         {L{700, "T1", "调度", "", "", 0, 0, 0}, L{701, "D1", "出仓", "1001", "T1", 11, 5, 0},
          L{702, "D1", "出仓", "1002", "T1", 11, 2, 0}, L{703, "D2", "出仓", "1001", "T1", 12, 3, 0},
          L{704, "D3", "出仓", "1001", "T1", 12, 1, 3}, L{705, "D4", "出仓", "2001", "T1", 12, 1, 0},
          L{706, "D5", "出仓", "1001", "T9", 12, 4, 0}})
        sql("INSERT INTO QRNLDZL (XH, HH, DH, GLHH, MC, DJHM, XDHM, DJLX, JYLX, FKFS, SPCODE, SPNAME, SL, "
            "DJ, JE, "
            "SS, JYDATA, RZBZ, LOCKED, SPHMFROM, SPHMTO, JSR) VALUES (?, ?, '@1', ?, ?, ?, ?, ?, ?, '现金', "
            "?, ?, ?, "
            "10, ?, ?, ?, ?, 0, ?, '王师傅', '管理员')",
            {l.xh, l.hh, QString::number(100000 + l.hh), QStringLiteral("客户%1").arg(l.hh), l.djhm, l.xdhm,
             l.hh ? "B" : "Q", l.jylx, l.spcode, QStringLiteral("水") + l.spcode, l.sl, l.sl * 10, l.sl * 10,
             today, l.rzbz, kPlate});
}

void clickRow(qrn::grid::QrnGrid* g, int row, const QString& field) {
    const QModelIndex cell = g->model()->index(row, g->sectionOf(field));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(cell).center());
}

struct Line {
    QString djhm, spcode;
    int sl;
    bool operator==(const Line&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Line& l) {
    return os << l.djhm.toStdString() << "/" << l.spcode.toStdString() << " " << l.sl;
}

QList<Line> returnLines() {
    QList<Line> out;
    const ClientDataSet& r = frmqrndm->CdsQrnldzllist;
    for (int i = 0; r.active() && i < r.recordCount(); ++i)
        out << Line{r.value(i, "DJHM").toString(), r.value(i, "SPCODE").toString(), r.value(i, "SL").toInt()};
    return out;
}

const QList<Line> kTrip{{"D1", "1001", 5}, {"D1", "1002", 2}, {"D2", "1001", 3}};

TEST_P(ReturnDesk, TripPrefillSaveAndPost) {
    QRN_START_SERVER(sys);
    works(*sys.database());
    DeskRun run(sys);
    const QString returned = "SELECT COUNT(*) FROM QRNLDZL WHERE JYLX = '回桶'";
    {
        Tfrmxszlsd f;
        f.show();
        EXPECT_EQ(deskflags().xszlopen, 1);
        ASSERT_EQ(frmqrndm->cds_clzl.recordCount(), 2);
        clickRow(f.DBG_cph, 0, "SM");
        ASSERT_EQ(frmqrndm->CdsQrnldzlcx1.recordCount(), 1) << "trip T1";
        EXPECT_EQ(frmqrndm->CdsQrnldzlcx2.recordCount(), 3) << "unposted barrel water of T1 only";
        EXPECT_EQ(returnLines(), kTrip);
        const ClientDataSet& r = frmqrndm->CdsQrnldzllist;
        EXPECT_EQ(r.value(0, "JYLX").toString(), "回桶");
        EXPECT_EQ(r.value(0, "DJLX").toString(), "B");
        EXPECT_EQ(r.value(0, "XDHM").toString(), "T1");
        EXPECT_EQ(r.value(0, "SPHMTO").toString(), "王师傅");
        EXPECT_EQ(r.value(0, "HH").toInt(), 11);
        EXPECT_EQ(run.one(returned).toInt(), 0) << "not saved yet";
        QTest::keyClick(&f, Qt::Key_Escape);
        EXPECT_FALSE(f.isVisible());
    }
    EXPECT_EQ(run.one(returned).toInt(), 0) << "closing without 保存 stores nothing";
    EXPECT_EQ(deskflags().xszlopen, 0) << "calls reach the order desk again";

    Tfrmxszlsd f;
    f.show();
    clickRow(f.DBG_cph, 0, "SM");
    ASSERT_EQ(returnLines(), kTrip);
    // The first line's quantity changed; Enter in the grid moves to the next line.
    ClientDataSet& r = frmqrndm->CdsQrnldzllist;
    r.setRecNo(0);
    r.setValue("SL", 4);
    r.post();
    clickRow(f.DBG_Ldzllist, 0, "SL");
    QTest::keyClick(f.DBG_Ldzllist, Qt::Key_Return);
    EXPECT_EQ(r.recNo(), 1);
    QTest::mouseClick(f.btnxdsave, Qt::LeftButton);
    EXPECT_EQ(run.one(returned).toInt(), 3);
    EXPECT_EQ(
        run.one("SELECT SL FROM QRNLDZL WHERE JYLX = '回桶' AND DJHM = 'D1' AND SPCODE = '1001'").toInt(), 4);

    clickRow(f.DBG_dd, 0, "DJHM");
    EXPECT_EQ(returnLines(), QList<Line>({{"D1", "1001", 4}, {"D1", "1002", 2}, {"D2", "1001", 3}}))
        << "the saved lines again";
    EXPECT_EQ(run.one(returned).toInt(), 3) << "and none added";

    createReportHost(run.win.get());
    QStringList printed;
    frmreportqrn->setOutput([&](qrn::report::Report&, const QString& caption) {
        printed << caption;
        return true;
    });
    QTest::mouseClick(f.btnxdprint, Qt::LeftButton);
    EXPECT_EQ(printed.size(), 1);
    EXPECT_EQ(frmqrndm->CdsQrnldzl.recordCount(), 3) << "the return lines are the printed document";

    QTest::mouseClick(f.btnxdxd, Qt::LeftButton);
    // Every unposted line of the unit that carries the trip number: the three deliveries, the
    // three returns and the other goods' line the desk does not show; with the one posted before.
    EXPECT_EQ(run.one("SELECT COUNT(*) FROM QRNLDZL WHERE XDHM = 'T1' AND RZBZ = 3").toInt(), 8)
        << "deliveries and returns of the trip: " << run.ui.m.texts().join("|").toStdString();
    EXPECT_EQ(run.one("SELECT RZBZ FROM QRNLDZL WHERE XH = 706").toInt(), 0) << "another trip";
    EXPECT_EQ(frmqrndm->CdsQrnldzlcx2.recordCount(), 0) << "posted lines leave the lists";
    EXPECT_TRUE(returnLines().isEmpty());
    run.ui.m.shown.clear();
    QTest::mouseClick(f.btnxdxd, Qt::LeftButton);
    EXPECT_TRUE(run.ui.m.shown.isEmpty()) << "nothing to return: nothing is sent";
}

// Quantities typed into the return grid and committed with Enter stay on their lines: Enter
// stores the typed number, then moves to the next line's quantity.
TEST_P(ReturnDesk, QuantitiesTypedWithEnterStayOnTheirLines) {
    QRN_START_SERVER(sys);
    works(*sys.database());
    DeskRun run(sys);
    Tfrmxszlsd f;
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    clickRow(f.DBG_cph, 0, "SM");
    ASSERT_EQ(returnLines(), kTrip);
    qrn::grid::QrnGrid* g = f.DBG_Ldzllist;
    ASSERT_EQ(QApplication::focusWidget(), g) << "the pre-fill puts the cursor on the first quantity";
    for (const char* sl : {"4", "2"}) {
        QTest::keyClicks(QApplication::focusWidget(), sl);  // opens the cell's editor with the digit
        ASSERT_NE(QApplication::focusWidget(), g) << "an editor is open";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    EXPECT_EQ(returnLines(), (QList<Line>{{"D1", "1001", 4}, {"D1", "1002", 2}, {"D2", "1001", 3}}));
    QTest::mouseClick(f.btnxdsave, Qt::LeftButton);
    EXPECT_EQ(run.one("SELECT SL FROM QRNLDZL WHERE JYLX = '回桶' AND DJHM = 'D1' AND SPCODE = '1001'").toInt(),
              4);
    EXPECT_EQ(run.one("SELECT SL FROM QRNLDZL WHERE JYLX = '回桶' AND DJHM = 'D1' AND SPCODE = '1002'").toInt(),
              2);
    f.close();
}

// The pre-filled list of another station: the same lines under keys of its own.
QString otherStationsSave(qint64 firstKey) {
    ClientDataSet other;
    other.copyDataFrom(frmqrndm->CdsQrnldzllist);
    for (int r = 0; r < other.recordCount(); ++r) {
        other.setRecNo(r);
        other.setValue("XH", firstKey + r);
        other.post();
    }
    return prefillinsert(other, kPlate, "T1");
}

const QString kReturnsOfT1 = "SELECT COUNT(*) FROM QRNLDZL WHERE XDHM = 'T1' AND JYLX = '回桶'";

// Two stations open the same trip: the one that saves second finds the first one's returns,
// says so and shows them, instead of booking the trip's buckets twice.
TEST_P(ReturnDesk, SecondStationsPrefillIsNotSavedOverTheFirst) {
    QRN_START_SERVER(sys);
    works(*sys.database());
    DeskRun run(sys);
    Tfrmxszlsd f;
    f.show();
    clickRow(f.DBG_cph, 0, "SM");
    ASSERT_EQ(returnLines(), kTrip) << "pre-filled, not saved";
    // The other station saves its pre-fill of the trip while this one's is still on screen.
    auto other = sys.connect();
    ASSERT_TRUE(other);
    QString answer;
    ASSERT_TRUE(other->call("exesql", {otherStationsSave(810000)}, &answer));
    ASSERT_EQ(answer, "Y");
    ASSERT_EQ(run.one(kReturnsOfT1).toInt(), 3);
    run.ui.m.shown.clear();
    QTest::mouseClick(f.btnxdsave, Qt::LeftButton);
    EXPECT_EQ(run.ui.m.texts().filter("其他工作站").size(), 1) << run.ui.m.texts().join("|").toStdString();
    EXPECT_EQ(run.one(kReturnsOfT1).toInt(), 3) << "the other station's lines only";
    EXPECT_EQ(run.one("SELECT COUNT(*) FROM QRNLDZL WHERE XDHM = 'T1' AND JYLX = '回桶' AND XH >= 810000")
                  .toInt(),
              3);
    EXPECT_EQ(returnLines(), kTrip) << "the list shows what is stored";
    EXPECT_GE(frmqrndm->CdsQrnldzllist.value(0, "XH").toLongLong(), 810000);
    // The other station's statement again, now that lines exist: it stores nothing.
    ASSERT_TRUE(other->call("exesql", {otherStationsSave(820000)}, &answer));
    EXPECT_EQ(answer, "Y");
    // This station changes a quantity of the shown lines and saves: an ordinary update.
    QTest::mouseClick(f.btnxdsave, Qt::LeftButton);
    EXPECT_EQ(run.one(kReturnsOfT1).toInt(), 3);
    f.close();
}

// Both stations' saves of one trip's pre-fill sent at the same moment, round after round: exactly
// one of them goes in each time, whole, and both are answered.
TEST_P(ReturnDesk, SimultaneousPrefillSavesStoreExactlyOne) {
    QRN_START_SERVER(sys);
    works(*sys.database());
    DeskRun run(sys);
    Tfrmxszlsd f;
    f.show();
    clickRow(f.DBG_cph, 0, "SM");
    ASSERT_EQ(returnLines(), kTrip);
    constexpr int kRounds = 12;
    QStringList a, b;
    for (int i = 0; i < kRounds; ++i) {
        a << otherStationsSave(830000 + 10 * i);
        b << otherStationsSave(930000 + 10 * i);
    }
    std::atomic<int> ready{0}, round{-1};
    QString answers[2][kRounds];
    const auto station = [&](int who, const QStringList& saves) {
        auto c = sys.connect();
        ++ready;
        for (int i = 0; i < kRounds; ++i) {
            while (round.load() < i) std::this_thread::yield();
            if (c) c->call("exesql", {saves[i]}, &answers[who][i]);
            ++ready;
        }
    };
    std::thread s1(station, 0, a), s2(station, 1, b);
    const auto roundStored = [&](int i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(run.one(kReturnsOfT1).toInt(), 3) << "one station's lines, none of the other's";
        const int second = run.one(kReturnsOfT1 + " AND XH >= 930000").toInt();
        EXPECT_TRUE(second == 0 || second == 3) << second;
    };
    auto db = sys.database();
    for (int i = 0; i <= kRounds; ++i) {
        while (ready.load() < 2 * (i + 1)) std::this_thread::yield();
        if (i > 0) roundStored(i - 1);
        if (i == kRounds) break;
        EXPECT_EQ(db->exec("DELETE FROM QRNLDZL WHERE XDHM = 'T1' AND JYLX = '回桶'"), "");
        round = i;
    }
    s1.join();
    s2.join();
    for (int i = 0; i < kRounds; ++i) {
        EXPECT_EQ(answers[0][i], "Y") << i;
        EXPECT_EQ(answers[1][i], "Y") << i;
    }
    f.close();
}

TEST_P(ReturnDesk, NoIssueDatesNoTripsAndAddByCustomer) {
    QRN_START_SERVER(sys);
    works(*sys.database());
    DeskRun run(sys);
    Tfrmxszlsd f;
    f.show();
    QTest::mouseClick(f.cb_kdrq, Qt::LeftButton);
    clickRow(f.DBG_cph, 0, "SM");
    EXPECT_EQ(frmqrndm->CdsQrnldzlcx1.recordCount(), 0) << "开单日期 unticked: no trips";
    QTest::mouseClick(f.cb_kdrq, Qt::LeftButton);

    // A customer picked in the index, no return yet: a document of its own, collected by him.
    f.edit_mc->setText("自提");
    QTest::keyClick(f.edit_mc, Qt::Key_Return);
    ASSERT_EQ(frmqrndm->CdsQrnyhzlindex.recordCount(), 1);
    clickRow(f.DBG_Yhzl, 0, "MC");
    QTest::mouseClick(f.btnxdadd, Qt::LeftButton);
    ASSERT_EQ(run.one("SELECT COUNT(*) FROM QRNLDZL WHERE HH = 21 AND JYLX = '回桶'").toInt(), 1);
    const QString djhm = run.one("SELECT DJHM FROM QRNLDZL WHERE HH = 21").toString();
    EXPECT_FALSE(djhm.isEmpty());
    EXPECT_EQ(run.one("SELECT XDHM FROM QRNLDZL WHERE HH = 21").toString(), djhm);
    EXPECT_EQ(run.one("SELECT SPHMTO FROM QRNLDZL WHERE HH = 21").toString(), "自提");
    EXPECT_EQ(run.one("SELECT SPCODE FROM QRNLDZL WHERE HH = 21").toString(), "1001");
}

TEST_P(ReturnDesk, SearchesAndChangeOfDates) {
    QRN_START_SERVER(sys);
    works(*sys.database());
    DeskRun run(sys);
    Tfrmxszlsd f;
    f.show();
    const auto keys = [](const ClientDataSet& d) {
        QList<int> out;
        for (int r = 0; d.active() && r < d.recordCount(); ++r) out << d.value(r, "XH").toInt();
        std::sort(out.begin(), out.end());
        return out;
    };
    const ClientDataSet& deliveries = frmqrndm->CdsQrnldzlcx2;
    // By delivery note: unposted barrel water only; by card: every state and product.
    QTest::mouseClick(f.cb_djhm, Qt::LeftButton);
    f.edit_djhm->setText("D3");
    QTest::mouseClick(f.btnfhrefresh, Qt::LeftButton);
    EXPECT_TRUE(keys(deliveries).isEmpty()) << "D3 is posted";
    QTest::mouseClick(f.cb_djhm, Qt::LeftButton);
    QTest::mouseClick(f.cb_glhh, Qt::LeftButton);
    f.edit_glhh->setText("100012");
    QTest::mouseClick(f.btnfhrefresh, Qt::LeftButton);
    EXPECT_EQ(keys(deliveries), QList<int>({703, 704, 705, 706}));

    // 修改 with one delivery listed changes nothing; with several it gives each the return date.
    const QDate back = QDate::currentDate().addDays(-1);
    f.DTP_htdate_from->setDate(back);
    QTest::mouseClick(f.cb_glhh, Qt::LeftButton);
    QTest::mouseClick(f.cb_djhm, Qt::LeftButton);
    f.edit_djhm->setText("D2");
    QTest::mouseClick(f.btnfhrefresh, Qt::LeftButton);
    ASSERT_EQ(keys(deliveries), QList<int>{703});
    QTest::mouseClick(f.bsSkinButton2, Qt::LeftButton);
    EXPECT_EQ(run.one("SELECT JYDATA FROM QRNLDZL WHERE XH = 703").toDate(), QDate::currentDate());
    clickRow(f.DBG_cph, 0, "SM");
    ASSERT_EQ(keys(deliveries), QList<int>({701, 702, 703}));
    QTest::mouseClick(f.bsSkinButton2, Qt::LeftButton);
    EXPECT_EQ(
        run.one("SELECT COUNT(*) FROM QRNLDZL WHERE XH IN (701, 702, 703) AND JYDATA = ?", {back}).toInt(),
        3);
}

INSTANTIATE_TEST_SUITE_P(Engines, ReturnDesk, ::testing::ValuesIn(qrn::test::engines()),
                         qrn::test::engineParamName);

}  // namespace
