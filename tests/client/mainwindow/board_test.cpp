// The dispatch board (the customer list form in mode "ldzljd") against a running system on both
// engines: the day's open orders, a status from the pop-up, 入帐 of the selected lines, 回单, and
// a batch print that keeps vehicle marks and other stations' later batches.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "customerforms.h"
#include "dataaccess.h"
#include "definevar.h"
#include "deskrun.h"
#include "ldzljd.h"
#include "qrngrid.h"
#include "qrnmain.h"
#include "reportprint.h"
#include "screenshot.h"
#include "settings.h"
#include "yhzllist.h"

using namespace qrn::client;
using namespace qrn::client::test;

namespace {

// Parameterized by database engine, so the whole scenario runs once for each. The steps share one
// board and are order-dependent: posting relies on the marks the print left, and the final row
// count on what was posted.
class Board : public ::testing::TestWithParam<qrn::db::Engine> {};

// One seeded order. ddbz and pch together give its batch state: 9 with a number is in a printed
// batch, 1 with 0 is on a vehicle, 0 with 0 is free.
struct Line {
    int xh;
    const char *djhm, *jylx, *code, *name;
    double sl;
    int ddbz;
    double pch;
};

// Every order goes to customer 7 with RZBZ 0, JSBZ 2 and SSY 老李, so later checks can tell what
// each button changed. sl is bound twice because the price is fixed at 1: B1 has quantity 5 and
// amount 5. The date is today's, since the board shows the day's orders.
void setUp(DeskRun& run) {
    run.customer(7, "K7001", "13900000007");
    const QString ins =
        "INSERT INTO QRNLDZL (XH, HH, DH, DJHM, DJLX, JYLX, FKFS, SPCODE, SPNAME, SL, DJ, JE, SS, JYDATA, "
        "RZBZ, "
        "LOCKED, JSR, GLHH, MC, SHFS, DDBZ, PCH, SSY, JSBZ, DJLXSM) VALUES (?, 7, '01', ?, 'X', ?, '现金', "
        "?, ?, ?, 1, "
        "?, 0, ?, 0, 0, '管理员', 'K7001', '张三', '送货', ?, ?, '老李', 2, '正下单')";
    const QDate today = QDate::currentDate();
    for (const Line& l : {Line{901, "B1", "销售", "1001", "纯净水", 5, 0, 0},
                          Line{902, "B2", "赠送", "2001", "饮水机", 1, 0, 0},
                          Line{903, "B3", "销售", "1001", "纯净水", 2, 9, 555},
                          Line{904, "B4", "销售", "1001", "纯净水", 3, 1, 0},
                          Line{905, "B5", "销售", "1002", "矿泉水", 4, 9, 556}})
        run.sql(ins, {l.xh, l.djhm, QString::fromUtf8(l.jylx), l.code, QString::fromUtf8(l.name), l.sl, l.sl,
                      today, l.ddbz, l.pch});
}

// Looks the row up afresh by XH without moving the current record, because positions can shift
// when the board reloads. Returns -1 if the order is not on the board.
int rowOf(const ClientDataSet& b, int xh) {
    for (int r = 0; r < b.recordCount(); ++r)
        if (b.value(r, "XH").toInt() == xh) return r;
    return -1;
}

// Clicks the first visible column, as a hidden one has no rectangle to hit. The row number comes
// from the dataset, so grid and dataset must be in the same order.
void clickRow(qrn::grid::QrnGrid& g, int row, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    int c = 0;
    while (c < g.model()->columnCount() && g.isColumnHidden(c)) ++c;
    QTest::mouseClick(g.viewport(), Qt::LeftButton, mods, g.visualRect(g.model()->index(row, c)).center());
}

}  // namespace

TEST_P(Board, BatchPrintStatusPostAndReopen) {
    QRN_START_SERVER(sys);
    DeskRun run(sys);
    setUp(run);
    ASSERT_TRUE(QDir().mkpath(appdir + "fr3"));
    // QFile::copy does not overwrite, so the template must not be in appdir yet.
    ASSERT_TRUE(QFile::copy(qEnvironmentVariable("QRN_SOURCE_DIR") + "/fr3/ldzldjcd.fr3",
                            appdir + "fr3/ldzldjcd.fr3"));
    QStringList printed;
    setReportOutput([&](qrn::report::Report&, const QString& caption) { printed << caption; });
    // Set before the form is constructed, because this global selects its mode.
    pstr_bbdm.BBDM = "ldzljd";
    Tfrmqrnyhzllist f;
    f.setWindowTitle("仓库接单");
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    Tldzljdboard& b = *f.pan_ldzljd;
    ClientDataSet& set = frmqrndm->CdsQrnldzlcx;
    ASSERT_TRUE(b.isVisible());
    EXPECT_TRUE(b.Timer4->isActive());
    EXPECT_EQ(b.Timer4->interval(), 600000);
    EXPECT_EQ(set.recordCount(), 5);

    // The first click takes the day off and empties the board; the second brings it back with a
    // new query.
    QTest::mouseClick(b.cb_ldzldjcx, Qt::LeftButton);
    EXPECT_TRUE(set.isEmpty()) << "no day, no board";
    QTest::mouseClick(b.cb_ldzldjcx, Qt::LeftButton);
    ASSERT_EQ(set.recordCount(), 5);

    // B1 and B2 selected; B3 is in an earlier batch, B4 on a vehicle, B5 in a batch that another
    // station renumbers after the board's query.
    clickRow(*b.DBG_ldzljd, rowOf(set, 901));
    clickRow(*b.DBG_ldzljd, rowOf(set, 902), Qt::ControlModifier);
    ASSERT_EQ(b.selectedRows().size(), 2);
    // Changes only the table: the board still holds 556 for B5 while the row now says 777, so
    // clearing the old batch must not touch it.
    run.sql("UPDATE QRNLDZL SET PCH = 777 WHERE XH = 905");
    QTest::mouseClick(b.btnjdprint, Qt::LeftButton);
    ASSERT_GT(b.lastBatch, 0);
    // Reads the table rather than the board's dataset, giving DDBZ/PCH/SSY, for example "9/777/老李"
    // for B5.
    const auto mark = [&](int xh) {
        qrn::db::ResultSet rs;
        run.db->select("SELECT DDBZ, PCH, SSY FROM QRNLDZL WHERE XH = ?", {xh}, &rs);
        return QString("%1/%2/%3")
            .arg(rs.rows[0][0].toInt())
            .arg(rs.rows[0][1].toLongLong())
            .arg(rs.rows[0][2].toString().trimmed());
    };
    const QString batch = QString::number(b.lastBatch);
    EXPECT_EQ(mark(901), "9/" + batch + "/") << "selected, no delivery man chosen: SSY cleared";
    EXPECT_EQ(mark(902), "9/" + batch + "/");
    EXPECT_EQ(mark(903), "0/0/老李") << "an earlier batch the board showed is cleared";
    EXPECT_EQ(mark(904), "1/0/老李") << "a vehicle's mark stays";
    EXPECT_EQ(mark(905), "9/777/老李") << "another station's later batch stays";
    EXPECT_EQ(printed.size(), 1) << run.ui.m.texts().join("|").toStdString();
    // Only the selected lines count: the water total is B1's 5, not the 10 that B3 and B4 would
    // make it.
    EXPECT_EQ(b.lastList, "1  :  纯净水 : 5\n--------------\n桶装水出货总数: 5\n" + QString(46, ' ') +
                              "\n1  :  饮水机 : 1\n--------------\n其它物品出货总数: 1");

    qrn::test::shotIfAsked(&f, "dispatch-board.png");

    // 收到 from the pop-up on B1: the order, its message and the board row.
    ASSERT_GE(rowOf(set, 901), 0);
    // The pop-up acts on the current record, so the dataset is moved there first.
    set.setRecNo(rowOf(set, 901));
    b.pop_sd->trigger();
    EXPECT_EQ(run.one("SELECT DJLXSM FROM QRNLDZL WHERE XH = 901").toString(), "已接收");
    EXPECT_EQ(run.one("SELECT JSBZ FROM QRNLDZL WHERE XH = 901").toInt(), 3);
    EXPECT_EQ(set.text("DJLXSM"), "已接收");

    // 回单 on B2 opens the document form in mode ldzljd with the refresh stopped.
    QStringList opened;
    // Starts true so that the later false proves the form was really seen open.
    bool timerWhileOpen = true;
    // Queued before the click, which does not return until the modal form closes; the shot fires
    // inside that form's event loop.
    QTimer::singleShot(0, [&] {
        std::function<void()> look = [&] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w) {
                QTimer::singleShot(10, look);
                return;
            }
            opened << w->windowTitle();
            timerWhileOpen = b.Timer4->isActive();
            w->close();
        };
        look();
    });
    clickRow(*b.DBG_ldzljd, rowOf(set, 902));
    QTest::mouseClick(b.btnjdchange, Qt::LeftButton);
    EXPECT_EQ(opened, QStringList{"接单录入"});
    EXPECT_FALSE(timerWhileOpen);
    EXPECT_TRUE(b.Timer4->isActive());

    // 入帐 of B1 and B4: posted, off the board.
    clickRow(*b.DBG_ldzljd, rowOf(set, 901));
    clickRow(*b.DBG_ldzljd, rowOf(set, 904), Qt::ControlModifier);
    QTest::mouseClick(b.btnjdrz, Qt::LeftButton);
    // All five orders started with RZBZ 0, so the two found are this posting's, leaving 5 - 2 = 3
    // on the board.
    EXPECT_EQ(run.one("SELECT COUNT(*) FROM QRNLDZL WHERE RZBZ = 3").toInt(), 2)
        << run.ui.m.texts().join("|").toStdString();
    EXPECT_EQ(set.recordCount(), 3);
    f.close();
    EXPECT_FALSE(b.Timer4->isActive());
    // The handler refers to the local list printed, so it is removed before that list goes out of
    // scope.
    setReportOutput(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Engines, Board, ::testing::ValuesIn(qrn::test::engines()),
                         qrn::test::engineParamName);
