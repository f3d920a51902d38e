// Delivery-slip returns: the query's criteria, the default returns and their limits, printing
// that writes nothing, reopening a line's document, and posting every listed line on a running
// system (both engines), driven through the form's widgets.
#include "xszllist.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "customerrun.h"
#include "dataaccess.h"
#include "definevar.h"
#include "documentactions.h"
#include "qrndm.h"
#include "qrngrid.h"
#include "reportprint.h"

using namespace qrn::client;
using namespace qrn::client::test;
using qrn::db::Engine;

namespace {

// Two plain functions are checked first: the one that builds the slip query and the one that
// decides whether a line gets a default return. The parameterised tests then start a client on the
// engine under test, insert lines straight into QRNLDZL and click through Tfrmxszllist as a user
// would. Results are read from two places: the list set in the global data module, which the form
// fills on a query, and the table itself through run.one. The steps inside a test build on each
// other, because the ticked boxes, the listed rows and pstr_bbdm carry over from one click to the
// next.
TEST(SlipQuery, CriteriaAndParameters) {
    const QDate day(2026, 3, 2);
    using By = SlipQueryInput::By;
    // The where text is the part between the fixed SELECT and the fixed ORDER BY, and params is
    // the number of bound values, for example two day bounds plus :f plus :dh make 4.
    struct Case {
        SlipQueryInput in;
        const char* where;
        int params;
    };
    // Two inputs must match nothing instead of everything, and both do it with 1=2: the day
    // condition switched off, and a multiple choice with an empty list, which would otherwise give
    // an empty IN ().
    const Case cases[] = {
        {{true, day, By::Card, "", {}, ""}, "RZBZ = 0 AND JYDATA >= :d0 AND JYDATA < :d1", 2},
        {{true, day, By::Card, " K1 ", {}, "01"},
         "RZBZ = 0 AND JYDATA >= :d0 AND JYDATA < :d1 AND GLHH = :f AND DH = :dh",
         4},
        {{false, day, By::Number, "D1", {}, ""}, "RZBZ = 0 AND 1=2 AND DJHM = :f", 1},
        {{true, day, By::Cards, "", {"K1", "K'2"}, ""},
         "RZBZ = 0 AND JYDATA >= :d0 AND JYDATA < :d1 AND GLHH IN (:f0, :f1)",
         4},
        {{true, day, By::Numbers, "", {}, ""}, "RZBZ = 0 AND JYDATA >= :d0 AND JYDATA < :d1 AND 1=2", 2},
    };
    for (const Case& c : cases) {
        const SlipQuery q = buildslipquery(c.in);
        EXPECT_EQ(q.sql,
                  QString("SELECT * FROM QRNLDZL WHERE ") + c.where + " ORDER BY JYDATA DESC, DJHM DESC");
        EXPECT_EQ(q.params.size(), c.params) << c.where;
    }
    // The fourth case lists two cards, so f1 is the second one. Its quote arrives unchanged as a
    // value, while the SQL text holds only the placeholder.
    EXPECT_EQ(buildslipquery(cases[3].in).params.value("f1").toString(), "K'2")
        << "typed values stay parameters";
}

TEST(SlipQuery, DefaultReturnRule) {
    struct Case {
        const char* spcode;
        const char* jylx;
        double hts;
        bool wanted;
    };
    // Each refused case breaks one condition: 押桶 as the kind of business, 2001 as the product, and
    // 2 returns already present. The leading blank in " 1002" does not stop the product from
    // counting.
    for (const Case& c :
         {Case{"1001", "销售", 0, true}, Case{"1001", "调出", 0, true}, Case{"1001", "押桶", 0, false},
          Case{"2001", "销售", 0, false}, Case{"1001", "送货", 2, false}, Case{" 1002", "赠送", 0, true}})
        EXPECT_EQ(needsdefaultreturn(c.spcode, c.jylx, c.hts), c.wanted) << c.spcode << c.jylx << c.hts;
}

// The fixture holds nothing itself. It only carries the engine, so each TEST_P on it runs once per
// value given at the end of the file.
class SlipReturns : public ::testing::TestWithParam<Engine> {};

// A line of unit 01 straight into the database.
void line(CustomerRun& run, int xh, int hh, const QString& glhh, const QString& djhm, const QString& jylx,
          const QString& spcode, double sl, const QDate& day, int hts = 0, const QString& djlx = "X") {
    // The values are bound in column order, so djlx goes before jylx although it is the last
    // argument of the helper. The price is fixed at 10, so a quantity of 3 stores 30 in both JE
    // and SS, and the line starts unposted with RZBZ 0.
    const QString e = run.db->exec(
        "INSERT INTO QRNLDZL (XH, HH, DH, GLHH, DJHM, DJLX, JYLX, FKFS, SPCODE, SPNAME, SL, DJ, JE, SS, "
        "JYDATA, "
        "RZBZ, LOCKED, HTS, SL1, JSR) VALUES (?, ?, '01', ?, ?, ?, ?, '现金', ?, '桶装水', ?, 10, ?, ?, ?, "
        "0, 0, "
        "?, 0, '管理员')",
        {xh, hh, glhh, djhm, djlx, jylx, spcode, sl, sl * 10, sl * 10, day, hts});
    // A fatal assertion in a helper leaves only the helper; the calling test records the failure
    // and runs on.
    ASSERT_EQ(e, "") << e.toStdString();
}

// Keys come back in the order of the list, so comparisons also check the sorting. A closed set
// gives the same empty result as a query without rows.
QList<int> listedKeys() {
    QList<int> out;
    const ClientDataSet& l = frmqrndm->CdsQrnldzlcx1;
    for (int r = 0; l.active() && r < l.recordCount(); ++r) out << l.value(r, "XH").toInt();
    return out;
}

void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }

TEST_P(SlipReturns, QueryDefaultReturnsPrintAndPostEveryLine) {
    QRN_START_CLIENT(sys, run);
    const QDate day = QDate::currentDate().addDays(-2);
    ASSERT_EQ(run.db->exec("INSERT INTO QRNWZZDMODEL (XH, SPCODE, SPNAME, UNIT, LB, DJ, AQKC) VALUES "
                           "(900001, '1001', '桶装水', '桶', '产成品', 10, 0)"),
              "");
    // The day books of the posting day and the next one, so that the roll-forward shows.
    QString r;
    ASSERT_TRUE(frmqrndm->server().call("initwzzd", {"01", day.toString("yyyyMMdd")}, &r));
    ASSERT_EQ(r, "Y");
    ASSERT_TRUE(frmqrndm->server().call("initwzzd", {"01", day.addDays(1).toString("yyyyMMdd")}, &r));
    ASSERT_EQ(r, "Y");
    // Each line stands for one rule: 601 is a plain sale that should get returns, 602 is 押桶, 603
    // is another product, 604 already has 2 returns, and 605 lies one day earlier and must stay
    // out of the list.
    line(run, 601, 7, "K7", "D1", "销售", "1001", 3, day);
    line(run, 602, 7, "K7", "D1", "押桶", "1001", 1, day);
    line(run, 603, 8, "K8", "D2", "销售", "2001", 2, day);
    line(run, 604, 9, "K9", "D3", "送货", "1001", 4, day, 2);
    line(run, 605, 9, "K9", "D4", "销售", "1001", 1, day.addDays(-1));

    pstr_bbdm.BBDM = "ldzlhd";
    Tfrmxszllist f;
    f.show();
    f.DTP_djcx_from->setDate(day);
    // The click toggles the box, so this relies on the form opening with it ticked; the assertion
    // after it confirms the state before the query runs.
    click(f.cb_ldzldjcx);
    ASSERT_FALSE(f.cb_ldzldjcx->isChecked());
    click(f.btnjdrefresh);
    EXPECT_TRUE(listedKeys().isEmpty()) << "交易日期 unticked: nothing";
    click(f.cb_ldzldjcx);
    // Card K9 has both 604 and 605, so the day condition is what leaves 604 alone.
    f.edit_qrnmain_glhh->setText("K9");
    click(f.btnjdrefresh);
    EXPECT_EQ(listedKeys(), QList<int>{604}) << "one card, exact, the day only";
    click(f.rb_qrnmain_djhm_mulit);
    // The blank line and the final line break must not count as document numbers. Both lines share
    // the day, so D3 comes before D2 by the descending DJHM.
    f.edit_qrnmain_djhm_mulit->setPlainText("D2\n\nD3\n");
    click(f.btnjdrefresh);
    EXPECT_EQ(listedKeys(), QList<int>({604, 603}));
    click(f.rb_qrnmain_glhh);
    // An empty card field sets no card condition, which brings back all four lines of the day.
    f.edit_qrnmain_glhh->clear();
    click(f.btnjdrefresh);
    ASSERT_EQ(listedKeys().size(), 4);
    EXPECT_EQ(pstr_bbdm.BBDM, "ldzlhd");

    QStringList printed;
    // The handler stores captions in a local list by reference, so it is removed again right after
    // the click.
    setReportOutput([&](qrn::report::Report&, const QString& caption) { printed << caption; });
    click(f.btnjdprint);
    setReportOutput(nullptr);
    EXPECT_EQ(printed.size(), 1) << "打印 prints the list";
    EXPECT_EQ(run.one("SELECT HTS FROM QRNLDZL WHERE XH = 601").toInt(), 0) << "and writes nothing";

    // The default return copies the delivered quantity and product: 601 has SL 3, so HTS becomes 3
    // and SPCODEH becomes 1001.
    click(f.bsSkinButton1);
    EXPECT_EQ(run.one("SELECT HTS FROM QRNLDZL WHERE XH = 601").toInt(), 3);
    EXPECT_EQ(run.one("SELECT SPCODEH FROM QRNLDZL WHERE XH = 601").toString(), "1001");
    EXPECT_EQ(run.one("SELECT HTS FROM QRNLDZL WHERE XH = 602").toInt(), 0) << "押桶 is no delivery";
    EXPECT_EQ(run.one("SELECT HTS FROM QRNLDZL WHERE XH = 603").toInt(), 0) << "not barrel water";
    EXPECT_EQ(run.one("SELECT HTS FROM QRNLDZL WHERE XH = 604").toInt(), 2) << "returns already entered";

    // A posted line carries RZBZ 3. The pass works on the listed lines, which is why the list had
    // to be widened to all four first.
    click(f.btnjdrz);
    EXPECT_EQ(run.one("SELECT COUNT(*) FROM QRNLDZL WHERE RZBZ = 3 AND XH IN (601, 602, 603, 604)").toInt(),
              4)
        << run.ui.m.texts().join("|").toStdString();
    EXPECT_EQ(run.one("SELECT RZBZ FROM QRNLDZL WHERE XH = 605").toInt(), 0) << "not listed, not posted";
    EXPECT_TRUE(listedKeys().isEmpty()) << "the list is queried again";
    EXPECT_EQ(run.one("SELECT DQKC FROM QRNWZZDDATA WHERE DH = '01' AND SPCODE = '1001' AND PCDATA = ?",
                      {day.addDays(1).toString("yyyyMMdd")})
                  .toDouble(),
              run.one("SELECT DQKC FROM QRNWZZDDATA WHERE DH = '01' AND SPCODE = '1001' AND PCDATA = ?",
                      {day.toString("yyyyMMdd")})
                  .toDouble())
        << "the next day's book was rolled forward from the posted day";

    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible()) << "Esc closes the form";
    // The set and the mode are global and outlive the form, so closing has to reset both.
    EXPECT_FALSE(frmqrndm->CdsQrnldzlcx1.active());
    EXPECT_EQ(pstr_bbdm.BBDM, "");
}

// A refused line does not stop the pass: the others are posted, each refusal is shown, and the end
// says how many were posted and refused (never "done" when one was refused).
TEST_P(SlipReturns, RefusedPostingIsShownAndThePassGoesOn) {
    QRN_START_CLIENT(sys, run);
    const QDate day = QDate::currentDate();
    line(run, 611, 7, "K7", "D1", "销售", "1001", 1, day);
    line(run, 612, 8, "K8", "D2", "销售", "1001", 1, day);
    line(run, 613, 9, "K9", "D3", "销售", "1001", 1, day);
    // The helper derives JE from the quantity, here 10, so the zero can only be set afterwards.
    ASSERT_EQ(run.db->exec("UPDATE QRNLDZL SET JE = 0 WHERE XH = 612"), "");  // a zero sale is refused
    Tfrmxszllist f;
    f.show();
    f.DTP_djcx_from->setDate(day);
    click(f.btnjdrefresh);
    ASSERT_EQ(listedKeys().size(), 3);
    // Earlier messages are dropped so that the counts and the last text below belong to the
    // posting pass alone.
    run.ui.m.shown.clear();
    click(f.btnjdrz);
    const QStringList shown = run.ui.m.texts();
    EXPECT_EQ(shown.filter("业务金额为零").size(), 1) << shown.join("|").toStdString();
    EXPECT_EQ(shown.last(), "入帐 2 张单据, 1 张未能入帐") << shown.join("|").toStdString();
    EXPECT_EQ(run.one("SELECT COUNT(*) FROM QRNLDZL WHERE RZBZ = 3 AND XH IN (611, 613)").toInt(), 2)
        << "the lines after the refused one are posted too";
    EXPECT_EQ(listedKeys(), QList<int>{612}) << "only the refused line is left";
    // The handler is called directly because a click gives no return value. Only 612 is still
    // listed and it is refused again, so the result is false.
    EXPECT_FALSE(f.btnjdrzClick()) << "a pass with a refusal is not reported as done";
}

TEST_P(SlipReturns, ReopenLoadsTheLinesClassOnly) {
    QRN_START_CLIENT(sys, run);
    const QDate day = QDate::currentDate();
    line(run, 621, 7, "K7", "D1", "销售", "1001", 1, day);
    // Same card, document number and day as 621; the class Y is what must keep this line out of
    // the reopened document.
    line(run, 622, 7, "K7", "D1", "销售", "1002", 1, day, 0, "Y");
    Tfrmxszllist f;
    f.show();
    f.DTP_djcx_from->setDate(day);
    click(f.btnjdrefresh);
    ClientDataSet& l = frmqrndm->CdsQrnldzlcx1;
    int row = -1;
    // Both lines tie on day and document number, the only sort columns, so the row of 621 has to
    // be searched for.
    for (int r = 0; r < l.recordCount(); ++r)
        if (l.value(r, "XH").toInt() == 621) row = r;
    ASSERT_GE(row, 0);
    qrn::grid::QrnGrid* g = f.DBG_ldzllist;
    const QModelIndex cell = g->model()->index(row, g->sectionOf("MC"));
    // Item views take mouse input on their viewport. The click must also move the set's current
    // record, since that record decides which document is reopened.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(cell).center());
    ASSERT_EQ(l.value("XH").toInt(), 621);
    QString mode;
    QList<int> opened;
    int open = -1;
    // Queued before the click because the document form is modal and the click does not return
    // until it closes. The timer fires inside that form's event loop, notes the state while the
    // document is open, then closes it.
    QTimer::singleShot(0, [&] {
        mode = pstr_bbdm.BBDM;
        open = deskflags().xszlopen;
        const ClientDataSet& d = frmqrndm->CdsQrnldzl;
        for (int r = 0; r < d.recordCount(); ++r) opened << d.value(r, "XH").toInt();
        if (QWidget* w = QApplication::activeModalWidget()) w->close();
    });
    click(f.btnjdchange);
    EXPECT_EQ(mode, "ldzlhd") << "the document form shows the return columns";
    EXPECT_EQ(open, 1);
    EXPECT_EQ(opened, QList<int>{621}) << "only class X of the document";
    EXPECT_EQ(listedKeys().size(), 2) << "the list is queried again";
}

// Every test of the suite is repeated for each engine that engines() returns.
INSTANTIATE_TEST_SUITE_P(Engines, SlipReturns, ::testing::ValuesIn(qrn::test::engines()),
                         qrn::test::engineParamName);

}  // namespace
