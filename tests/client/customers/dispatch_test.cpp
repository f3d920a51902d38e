// Packages and split delivery against a running system on both engines: a package expands into
// its lines with their kinds and amounts, the package form keeps its rules on Enter, and a
// delivery is shared among delivery staff with their commissions.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "bbvar.h"
#include "customerrun.h"
#include "dataaccess.h"
#include "definevar.h"
#include "qrngrid.h"
#include "qrntc.h"
#include "reportprint.h"
#include "screenshot.h"
#include "sessionlists.h"
#include "settings.h"
#include "xszl.h"
#include "xszldd.h"
#include "xszlssy.h"
#include "ygzldb.h"

using namespace qrn::client;
using namespace qrn::client::test;
using qrn::db::Engine;

namespace {

// A TEST_P of this suite runs once per database engine; the instantiation at the end of the file
// supplies the engines.
class Packages : public ::testing::TestWithParam<Engine> {};

// Rows are written past the client, so loadwzzd has to reload its product list at the end. An
// ASSERT in here leaves just this helper; the calling test goes on.
void insertProducts(CustomerRun& run) {
    for (auto [xh, code, name] : std::vector<std::tuple<int, const char*, const char*>>{
             {1, "1001", "纯净水"}, {2, "2001", "饮水机"}, {3, "2002", "水杯"}})
        ASSERT_EQ(run.db->exec("INSERT INTO QRNWZZDMODEL (XH, BH, SPCODE, SPNAME, UNIT, MODEL) VALUES (?, 1, "
                               "?, ?, '个', '')",
                               {xh, code, QString::fromUtf8(name)}),
                  "");
    ASSERT_EQ(run.db->exec("INSERT INTO QRNYHZL (XH, HH, DH, MC, GLHH) VALUES (7, 7, '01', '张三', 'K7')"),
              "");
    loadwzzd();
}

// Clicks on row of grid, in its first shown column.
void clickRow(qrn::grid::QrnGrid& g, int row) {
    int c = 0;
    while (c < g.model()->columnCount() && g.isColumnHidden(c)) ++c;
    const QRect r = g.visualRect(g.model()->index(row, c));
    QTest::mouseClick(g.viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
}

// Puts the grid's cursor on field's cell of the current row.
void setCell(qrn::grid::QrnGrid& g, const QString& field) {
    // Columns are found by the field name kept in the header under Qt::UserRole + 1, ignoring
    // case, and not by position. If no column has the field, the cursor stays where it is.
    auto* m = g.model();
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal, Qt::UserRole + 1)
                .toString()
                .compare(field, Qt::CaseInsensitive) == 0)
            g.setCurrentIndex(m->index(g.currentIndex().row(), c));
}

// Runs body on the next modal dialog that opens.
void onNextModal(std::function<void(QWidget*)> body) {
    // Has to be called before the click that opens the dialog: a modal dialog runs its own event
    // loop inside that click, and the timer fires there. If no dialog is up yet, the function
    // queues itself again. The body must close the dialog, or the click does not return.
    QTimer::singleShot(0, [body] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w) {
            onNextModal(body);
            return;
        }
        body(w);
    });
}

}  // namespace

TEST(PackageRules, LineKindsAndEvenSplits) {
    struct K {
        const char *kind, *code, *ywsp, *type;
    };
    // The kind 买 or 送, the product and whether water tickets are in use decide the line's type.
    // 1001 and 1002 change with the ticket setting, 预收 or 售票 and 预赠 or 送票, while 2001 gives plain
    // 销售 or 赠送.
    for (const K& k :
         {K{"买", "1001", "无", "预收"}, K{"买", "1001", "有", "售票"}, K{"买", "2001", "无", "销售"},
          K{"送", "2001", "有", "赠送"}, K{"送", "1002", "无", "预赠"}, K{"送", "1002", "有", "送票"}})
        EXPECT_EQ(tclinetype(QString::fromUtf8(k.kind), k.code, QString::fromUtf8(k.ywsp)),
                  QString::fromUtf8(k.type))
            << k.kind << k.code << k.ywsp;
    struct S {
        double q;
        int n;
        std::vector<double> sl;
    };
    // Each share is rounded to a whole number and the last person takes the rest: 10 / 3 gives 3,
    // 3 and 10 - 6 = 4. Halves go to the even neighbour, so 5 / 2 starts with 2 and 7 / 2 with 4.
    // The commission is the share times the rate, 4 x 0.1 = 0.4.
    for (const S& s : {S{10, 3, {3, 3, 4}}, S{5, 2, {2, 3}}, S{7, 2, {4, 3}}, S{6.4, 1, {6}}}) {
        const auto shares = evensplit(s.q, s.n, 0.1);
        ASSERT_EQ(shares.size(), int(s.sl.size()));
        for (int i = 0; i < shares.size(); ++i) {
            EXPECT_DOUBLE_EQ(shares[i].sl, s.sl[size_t(i)]) << s.q << "/" << s.n << " row " << i;
            EXPECT_DOUBLE_EQ(shares[i].tc, s.sl[size_t(i)] * 0.1);
        }
    }
    EXPECT_TRUE(evensplit(5, 0, 0.1).isEmpty());
    EXPECT_DOUBLE_EQ(splitrate("司机"), 0.1);
    EXPECT_DOUBLE_EQ(splitrate("送水员"), 0.09);
}

TEST_P(Packages, PackageExpandedOnSaveThroughTheDocumentForm) {
    QRN_START_CLIENT(sys, run);
    insertProducts(run);
    struct L {
        int bh;
        const char *code, *kind;
        double sl, dj, je;
        const char* bz;
    };
    // These are the contents of one package. SPNAME is empty here, so the names checked at the end
    // have to come from the product list.
    for (const L& l : {L{1, "1001", "买", 3, 10, 30, "三桶水"}, L{2, "2001", "送", 1, 5, 5, "送机"},
                       L{3, "2002", "买", 2, 4, 8, "杯"}})
        ASSERT_EQ(run.db->exec("INSERT INTO QRNTC (XH, TCBH, BH, SPCODE, SPNAME, JYLX, SL, DJ, JE, BZ) "
                               "VALUES (?, 'TC01', ?, ?, '', ?, ?, ?, ?, ?)",
                               {100 + l.bh, l.bh, l.code, QString::fromUtf8(l.kind), l.sl, l.dj, l.je,
                                QString::fromUtf8(l.bz)}),
                  "");
    const QString ins =
        "INSERT INTO QRNLDZL (XH, HH, DH, DJHM, DJLX, JYLX, FKFS, SPCODE, SPNAME, SL, DJ, JE, SS, JYDATA, "
        "RZBZ, "
        "LOCKED, JSR, GLHH, MC) VALUES (500, 7, '01', 'P1', 'X', '套餐', '现金', 'TC01', '', 2, 43, 43, 43, "
        "?, 0, 0, "
        "'管理员', 'K7', '张三')";
    ASSERT_EQ(run.db->exec(ins, {QDate::currentDate()}), "");
    curdjlx = "X";
    curdjlxsm = "销售";
    // The form has no document argument: it works on what this set and curdjlx hold, so both are
    // prepared before it is created.
    ASSERT_TRUE(Openwithsql(frmqrndm->CdsQrnldzl, "SELECT * FROM QRNLDZL WHERE DJHM = 'P1' ORDER BY SPCODE"));
    {
        Tfrmxszl f;
        f.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
        // Saving is what expands the package; up to this click the document has its single TC01
        // line.
        QTest::mouseClick(f.btnxdsave, Qt::LeftButton);
        f.close();
    }
    qrn::db::ResultSet rs;
    ASSERT_EQ(
        run.db->select("SELECT SPCODE, JYLX, SL, DJ, JE, SS, TC, BZ, SPHMFROM, GLHH, SPNAME FROM QRNLDZL "
                       "WHERE DJHM = 'P1' ORDER BY SPCODE",
                       {}, &rs),
        "");
    ASSERT_EQ(rs.rows.size(), 3) << "the package line became the package's three lines";
    struct E {
        const char *code, *type;
        double sl, dj, je, tc;
        const char *bz, *name;
    };
    // The document orders 2 packages, so quantities and amounts double and prices stay: 3 at 10
    // becomes 6 at 10 with 60. SS and TC equal the amount. The types are those tclinetype gives
    // without tickets, and the note is 套餐, the package code and the package line's note joined by
    // colons.
    const E want[] = {{"1001", "预收", 6, 10, 60, 60, "套餐:TC01:三桶水", "纯净水"},
                      {"2001", "赠送", 2, 5, 10, 10, "套餐:TC01:送机", "饮水机"},
                      {"2002", "销售", 4, 4, 16, 16, "套餐:TC01:杯", "水杯"}};
    for (int i = 0; i < 3; ++i) {
        const auto& r = rs.rows[i];
        const E& e = want[i];
        EXPECT_EQ(r[0].toString(), e.code);
        EXPECT_EQ(r[1].toString(), QString::fromUtf8(e.type)) << e.code;
        EXPECT_DOUBLE_EQ(r[2].toDouble(), e.sl) << e.code;
        EXPECT_DOUBLE_EQ(r[3].toDouble(), e.dj) << e.code;
        EXPECT_DOUBLE_EQ(r[4].toDouble(), e.je) << e.code;
        EXPECT_DOUBLE_EQ(r[5].toDouble(), e.je) << e.code;
        EXPECT_DOUBLE_EQ(r[6].toDouble(), e.tc) << e.code;
        EXPECT_EQ(r[7].toString(), QString::fromUtf8(e.bz));
        EXPECT_EQ(r[8].toString().trimmed(), "TC01");
        EXPECT_EQ(r[9].toString().trimmed(), "K7");
        EXPECT_EQ(r[10].toString().trimmed(), QString::fromUtf8(e.name));
    }
}

TEST_P(Packages, PackageFormChecksEnterAndSaves) {
    QRN_START_CLIENT(sys, run);
    insertProducts(run);
    Tfrmqrntc f;
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    EXPECT_EQ(f.windowTitle(), "套餐录入");
    QTest::mouseClick(f.btnqrntcadd, Qt::LeftButton);
    // The grid edits this same set, so the test writes values straight into it and uses the grid
    // for the Enter key.
    ClientDataSet& d = frmqrndm->CdsQrntc;
    ASSERT_EQ(d.recordCount(), 1);
    // A new line starts with product code 0, which counts as no product: Enter on 品名 still refuses
    // it below.
    EXPECT_EQ(d.text("SPCODE"), "0");
    // An empty package code is refused on Enter and the cursor stays.
    QTest::keyClick(f.DBG_qrntc, Qt::Key_Return);
    EXPECT_TRUE(run.ui.m.texts().contains("套餐编号不能为空")) << run.ui.m.texts().join("|").toStdString();
    d.edit();
    d.setValue("TCBH", "TC09");
    d.setValue("BH", 1);
    d.post();
    QTest::keyClick(f.DBG_qrntc, Qt::Key_Return);  // 套餐编号 -> 序号
    QTest::keyClick(f.DBG_qrntc, Qt::Key_Return);  // 序号 -> 品名
    run.ui.m.shown.clear();
    QTest::keyClick(f.DBG_qrntc, Qt::Key_Return);
    EXPECT_TRUE(run.ui.m.texts().contains("品名不能为空")) << run.ui.m.texts().join("|").toStdString();
    d.edit();
    d.setValue("SPCODE", "2001");
    d.post();
    // Enter runs the rule of the column the cursor is on, and the product is chosen in the lookup
    // column SPCODE_DROP, not in SPCODE.
    setCell(*f.DBG_qrntc, "SPCODE_DROP");
    QTest::keyClick(f.DBG_qrntc, Qt::Key_Return);
    EXPECT_EQ(d.text("SPNAME"), "饮水机") << "the product's name is copied";
    d.edit();
    // The cursor is not placed again here. The check relies on the Enter above having moved on to
    // the column whose rule accepts just 买 and 送.
    d.setValue("JYLX", "卖");
    d.post();
    run.ui.m.shown.clear();
    QTest::keyClick(f.DBG_qrntc, Qt::Key_Return);
    EXPECT_TRUE(run.ui.m.texts().contains("类型只能为买/送"));
    d.edit();
    d.setValue("JYLX", "送");
    d.post();
    QTest::mouseClick(f.btnqrntcsave, Qt::LeftButton);
    EXPECT_EQ(run.one("SELECT JYLX FROM QRNTC WHERE TCBH = 'TC09'").toString(), "送");
    // The query button reads the rows back from the server, so the checks after it see the stored
    // line and not the edited one.
    QTest::mouseClick(f.btnqrntccx, Qt::LeftButton);
    ASSERT_EQ(d.recordCount(), 1);
    EXPECT_TRUE(d.text("SPCODE_DROP").contains("饮水机")) << "the product in 品名";
    qrn::test::shotIfAsked(&f, "packages.png");
    f.close();
    EXPECT_FALSE(d.active());
    EXPECT_TRUE(frmqrndm->cds_qrntc.locate("TCBH", {"TC09"})) << "the package list is reloaded";
}

// Values typed into cell editors and committed with Enter are kept: the Enter rule of the column
// runs on them, and the cursor moves on as it says (Tab never lost them).
TEST_P(Packages, CellsTypedAndEnteredKeepTheirValues) {
    QRN_START_CLIENT(sys, run);
    insertProducts(run);
    Tfrmqrntc f;
    f.show();
    f.activateWindow();
    // Waiting for the window to be active, not just exposed, matters here:
    // QApplication::focusWidget gives no editor while the application's window lacks the keyboard
    // focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    QTest::mouseClick(f.btnqrntcadd, Qt::LeftButton);
    ClientDataSet& d = frmqrndm->CdsQrntc;
    ASSERT_EQ(d.recordCount(), 1);
    const auto typeInto = [&](const char* field, const QString& text) {
        setCell(*f.DBG_qrntc, field);
        QTest::keyClick(f.DBG_qrntc, Qt::Key_F2);  // opens the cell editor
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, f.DBG_qrntc) << field << ": no editor";
        // Chinese characters have no key code of their own, so each character is sent as the text
        // of an unknown key.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::keyClick(editor, Qt::Key_Return);
    };
    typeInto("TCBH", "TC03");
    EXPECT_EQ(d.text("TCBH"), "TC03");
    // The refusal would appear if the Enter rule ran before the typed text had reached the data
    // set.
    EXPECT_FALSE(run.ui.m.texts().contains("套餐编号不能为空")) << run.ui.m.texts().join("|").toStdString();
    EXPECT_EQ(f.DBG_qrntc->model()->headerData(f.DBG_qrntc->currentIndex().column(), Qt::Horizontal,
                                              Qt::UserRole + 1)
                  .toString()
                  .toUpper(),
              "BH")
        << "Enter moved on to 序号";
    // No save button is pressed in this test; Enter in the note column is what stores the line.
    typeInto("BZ", "两桶送杯");
    EXPECT_EQ(d.text("BZ"), "两桶送杯");
    EXPECT_EQ(run.one("SELECT TCBH || ':' || BZ FROM QRNTC").toString(), "TC03:两桶送杯") << "and saved";
    f.close();
}

TEST_P(Packages, DeliverySharedAmongStaffWithCommissions) {
    QRN_START_CLIENT(sys, run);
    insertProducts(run);
    for (auto [xh, dm, sm, lx] : std::vector<std::tuple<int, const char*, const char*, const char*>>{
             {901, "S1", "老王", "司机"}, {902, "S2", "小李", "送水员"}, {903, "S3", "小张", "送水员"}})
        ASSERT_EQ(run.db->exec("INSERT INTO YGZL (XH, DM, SM, LX, DH) VALUES (?, ?, ?, ?, '01')",
                               {xh, dm, QString::fromUtf8(sm), QString::fromUtf8(lx)}),
                  "");
    const QString ins =
        "INSERT INTO QRNLDZL (XH, HH, DH, DJHM, DJLX, JYLX, FKFS, SPCODE, SPNAME, SL, DJ, JE, SS, JYDATA, "
        "RZBZ, "
        "LOCKED, JSR, SSTC, SHFS) VALUES (?, 7, '01', 'S1', 'X', ?, '现金', ?, ?, ?, 10, 0, 0, ?, 0, 0, "
        "'管理员', 0.2, "
        "'送货')";
    // 4 and 6 make the delivered total of 10; the 3 of 押桶 do not count. 2001 sorts last, so a
    // total taken from the last line would be 6.
    ASSERT_EQ(run.db->exec(ins, {600, "销售", "1001", "纯净水", 4, QDate::currentDate()}), "");
    ASSERT_EQ(run.db->exec(ins, {601, "押桶", "1002", "押桶", 3, QDate::currentDate()}), "");
    ASSERT_EQ(run.db->exec(ins, {602, "送货", "2001", "饮水机", 6, QDate::currentDate()}), "");
    curdjlx = "X";
    curdjlxsm = "销售";
    ASSERT_TRUE(Openwithsql(frmqrndm->CdsQrnldzl, "SELECT * FROM QRNLDZL WHERE DJHM = 'S1' ORDER BY SPCODE"));
    Tfrmxszl f;
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    // In the dialog: add the driver and two deliverers through the staff picker, share evenly, OK.
    QStringList seen;
    std::function<void(int)> pick;
    // The staff picker is a second modal dialog on top of the first, so its handler is queued
    // before the click that opens it.
    const auto addPerson = [&](QWidget* dlg, int row) {
        auto* ssy = qobject_cast<Tfrmxszlssy*>(dlg);
        ASSERT_NE(ssy, nullptr);
        onNextModal([row](QWidget* w) {
            auto* sel = qobject_cast<Tfrmygzlselect*>(w);
            ASSERT_NE(sel, nullptr);
            clickRow(*sel->DBG_ygzlselect, row);
            QTest::mouseClick(sel->btnygzlselectok, Qt::LeftButton);
        });
        QTest::mouseClick(ssy->btnssyadd, Qt::LeftButton);
    };
    onNextModal([&](QWidget* dlg) {
        seen << dlg->windowTitle();
        auto* ssy = qobject_cast<Tfrmxszlssy*>(dlg);
        ASSERT_NE(ssy, nullptr);
        for (int row : {0, 1, 2}) addPerson(dlg, row);
        ClientDataSet& s = frmqrndm->CdsQrnldzlcx1;
        EXPECT_EQ(s.recordCount(), 3);
        EXPECT_DOUBLE_EQ(s.value(0, "SL").toDouble(), 10) << "each is offered the delivered total";
        EXPECT_DOUBLE_EQ(s.value(0, "SSTC").toDouble(), 0.1) << "a driver";
        EXPECT_DOUBLE_EQ(s.value(1, "SSTC").toDouble(), 0.09);
        QTest::mouseClick(ssy->btnssyavg, Qt::LeftButton);
        // Record numbers start at 0, so this is the third person. The rate changed by hand
        // replaces 0.09 and is used for the commission when the dialog is confirmed.
        s.setRecNo(2);
        s.edit();
        s.setValue("SSTC", 0.14);  // a rate picked in the grid
        s.post();
        qrn::test::shotIfAsked(dlg, "split-delivery.png");
        QTest::mouseClick(ssy->btnssyok, Qt::LeftButton);
    });
    QTest::mouseClick(f.lbl_ssy, Qt::LeftButton);
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0], "多人送水分配表纯净水\\饮水机总数:10");
    EXPECT_DOUBLE_EQ(f.sszsl, 10) << "the 押桶 line is not delivered";
    qrn::db::ResultSet rs;
    // The shares are stored as rows of their own under the document number with _tc added, in the
    // order the people were added.
    ASSERT_EQ(run.db->select(
                  "SELECT SSY, SPNAMEH, SL, TC, RZBZ, JYLX, JE FROM QRNLDZL WHERE DJHM = 'S1_tc' ORDER BY "
                  "XH",
                  {}, &rs),
              "");
    ASSERT_EQ(rs.rows.size(), 3);
    // The commissions come to 3 x 0.1 = 0.3, 3 x 0.09 = 0.27 and 4 x 0.14 = 0.56. The 0.2 in the
    // document's own SSTC plays no part.
    const double sl[] = {3, 3, 4}, rate[] = {0.1, 0.09, 0.14};
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(rs.rows[i][2].toDouble(), sl[i]) << "the total 10 is shared, not the last line's 6";
        EXPECT_NEAR(rs.rows[i][3].toDouble(), sl[i] * rate[i], 1e-9) << "TC = SSTC x SL";
        EXPECT_EQ(rs.rows[i][4].toInt(), 3);
        EXPECT_EQ(rs.rows[i][5].toString(), "提成");
    }
    EXPECT_EQ(rs.rows[0][0].toString(), "老王");
    EXPECT_EQ(rs.rows[0][1].toString(), "司机");
    // The document line itself names no single person once the delivery is shared.
    EXPECT_EQ(frmqrndm->CdsQrnldzl.text("SSY"), "多人送货");

    // Deleting a posted split row cancels its posting and removes it, after the question.
    run.ui.m.answers = {true};
    onNextModal([&](QWidget* dlg) {
        auto* ssy = qobject_cast<Tfrmxszlssy*>(dlg);
        ASSERT_NE(ssy, nullptr);
        // Row 0 is 老王, the first one added. The delete question is answered by the true queued in
        // answers, and the dialog is then left by its exit button, so the other two shares stay.
        clickRow(*ssy->DBG_ssy, 0);
        QTest::mouseClick(ssy->btnssydel, Qt::LeftButton);
        QTest::mouseClick(ssy->btnssyexit, Qt::LeftButton);
    });
    QTest::mouseClick(f.lbl_ssy, Qt::LeftButton);
    EXPECT_EQ(run.one("SELECT COUNT(*) FROM QRNLDZL WHERE DJHM = 'S1_tc'").toInt(), 2)
        << run.ui.m.texts().join("|").toStdString();
    EXPECT_EQ(run.one("SELECT COUNT(*) FROM QRNLDZL WHERE DJHM = 'S1_tc' AND SSY = '老王'").toInt(), 0);
    f.close();
}

class VehicleDispatch : public ::testing::TestWithParam<Engine> {};

// Picks text in a lookup combo by opening its list and activating the entry.
void pickEntry(QComboBox* box, const QString& text) {
    // The entry is chosen through the list view because QComboBox::setCurrentIndex does not emit
    // the activated signal that a user's choice does.
    box->showPopup();
    const int row = box->findText(text);
    ASSERT_GE(row, 0) << text.toStdString();
    box->view()->setCurrentIndex(box->view()->model()->index(row, 0));
    QTest::keyClick(box->view(), Qt::Key_Return);
}

// One entry per row, so an order with two lines appears twice.
QStringList djhms(const ClientDataSet& c) {
    QStringList out;
    for (int r = 0; r < c.recordCount(); ++r) out << c.value(r, "DJHM").toString().trimmed();
    return out;
}

TEST_P(VehicleDispatch, OrdersLoadedOnAVehicleReleasedAndPrinted) {
    QRN_START_CLIENT(sys, run);
    insertProducts(run);
    ASSERT_EQ(
        run.db->exec(
            "INSERT INTO QRNYHZL (XH, HH, DH, MC, GLHH, DZ, DY) VALUES (8, 8, '02', '李四', 'K8', '', '')"),
        "");
    // The address is set on the customer and not on the order lines, so a pending list that shows
    // it must have taken it from the customer.
    ASSERT_EQ(run.db->exec("UPDATE QRNYHZL SET DZ = '东街', DY = '东区' WHERE HH = 7"), "");
    ASSERT_EQ(run.db->exec("INSERT INTO QRNBZDM (XH, BM, DM, SM) VALUES (990, 'CLZL', '01', '京A123')"), "");
    ASSERT_EQ(run.db->exec("INSERT INTO YGZL (XH, DM, SM, LX, DH) VALUES (991, 'S1', '老王', '司机', '01')"),
              "");
    // The vehicle and the driver were inserted after login, so the lists the two combos offer have
    // to be loaded again.
    loadbzdm();
    ASSERT_EQ(loadygzl(), "");
    const QDate today = QDate::currentDate();
    const QString ins =
        "INSERT INTO QRNLDZL (XH, HH, DH, DJHM, DJLX, JYLX, FKFS, SPCODE, SPNAME, SL, DJ, JE, SS, JYDATA, "
        "RZBZ, "
        "LOCKED, JSR, SHFS, DDBZ, SMSNUM) VALUES (?, ?, ?, ?, 'X', ?, '现金', ?, ?, ?, 0, 0, 0, ?, 0, 0, "
        "'管理员', ?, 0, '')";
    struct O {
        int xh, hh;
        const char *dh, *djhm, *jylx, *code, *name;
        double sl;
        int daysBack;
        const char* shfs;
    };
    // O1 and O2 are the orders that qualify. The others each miss one condition: O3 has a kind
    // that is not loaded, O4 is marked 自提 and not 送货, O5 belongs to unit 02 and O6 is dated
    // yesterday.
    for (const O& o : {O{801, 7, "01", "O1", "出仓", "1001", "纯净水", 5, 0, "送货"},
                       O{802, 7, "01", "O1", "出仓", "1002", "矿泉水", 3, 0, "送货"},
                       O{803, 7, "01", "O2", "赠送", "2001", "饮水机", 2, 0, "送货"},
                       O{804, 7, "01", "O3", "销售", "1001", "纯净水", 1, 0, "送货"},
                       O{805, 7, "01", "O4", "出仓", "1001", "纯净水", 1, 0, "自提"},
                       O{806, 8, "02", "O5", "出仓", "1001", "纯净水", 1, 0, "送货"},
                       O{807, 7, "01", "O6", "补水", "1001", "纯净水", 4, 1, "送货"}})
        ASSERT_EQ(run.db->exec(ins, {o.xh, o.hh, o.dh, o.djhm, QString::fromUtf8(o.jylx), o.code,
                                     QString::fromUtf8(o.name), o.sl, today.addDays(-o.daysBack),
                                     QString::fromUtf8(o.shfs)}),
                  "");
    ASSERT_EQ(run.db->exec(
                  "INSERT INTO QRNLDZL (XH, HH, DH, DJHM, DJLX, DJLXSM, JYLX, SL, JYDATA, RZBZ, LOCKED, JSR, "
                  "SHFS, DDBZ, TIM) VALUES (800, 7, '01', 'DD1', 'Q', '调度', '调度', 0, ?, 0, 0, '管理员', "
                  "'送货', 0, '08:00:00')",
                  {today}),
              "");
    pstr_xtcs.JYDATA = today;
    curdjlx = "Q";
    curdjlxsm = "调度";
    // DD1 is the dispatch note the form works on; loaded order lines get its number in XDHM.
    ASSERT_TRUE(Openwithsql(frmqrndm->CdsQrnldzl, "SELECT * FROM QRNLDZL WHERE DJHM = 'DD1'"));
    Tfrmxszldd f;
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    EXPECT_EQ(f.windowTitle(), "车辆调度");
    ClientDataSet& pending = frmqrndm->CdsQrnldzlcx;
    ClientDataSet& loaded = frmqrndm->CdsQrnldzlcx1;
    EXPECT_EQ(djhms(pending), QStringList({"O1", "O1", "O2"}))
        << "of the unit, delivered, of the run's kinds, today";
    EXPECT_EQ(pending.text("DZ"), "东街") << "the customer's address, not the line's copy";
    // Lifting the date limit adds O6, so 2 + 1 + 1 = 4 rows. The second click puts the limit back
    // for the steps below.
    QTest::mouseClick(f.cb_ldzldjcx, Qt::LeftButton);
    EXPECT_EQ(djhms(pending).size(), 4) << "every date";
    QTest::mouseClick(f.cb_ldzldjcx, Qt::LeftButton);

    // No vehicle, no driver: refused.
    QTest::mouseClick(f.btnxszlddadd, Qt::LeftButton);
    EXPECT_TRUE(run.ui.m.texts().contains("请选择调度车辆!"));
    pickEntry(f.xszldd_sphmfrom, "京A123");
    QTest::mouseClick(f.btnxszlddadd, Qt::LeftButton);
    EXPECT_TRUE(run.ui.m.texts().contains("请选择驾驶员!"));
    pickEntry(f.xszldd_sphmto, "老王");
    EXPECT_EQ(run.one("SELECT COUNT(*) FROM QRNLDZL WHERE DDBZ = 1").toInt(), 0);

    // Load O1 (both lines), then the last row O2: the cursor stays on the new last row.
    clickRow(*f.DBG_ldzl_ddd, 0);
    QTest::mouseClick(f.btnxszlddadd, Qt::LeftButton);
    // The click was on one row of O1, but the whole order is loaded: both lines get the mark, the
    // note's number, the vehicle and the driver.
    EXPECT_EQ(djhms(pending), QStringList{"O2"});
    EXPECT_EQ(
        run.one("SELECT COUNT(*) FROM QRNLDZL WHERE DJHM = 'O1' AND DDBZ = 1 AND XDHM = 'DD1' AND SPHMFROM = "
                "'京A123' AND SPHMTO = '老王' AND SMSNUM = '已调度'")
            .toInt(),
        2);
    clickRow(*f.DBG_ldzl_ddd, 0);
    QTest::mouseClick(f.btnxszlddadd, Qt::LeftButton);
    EXPECT_TRUE(pending.isEmpty());
    EXPECT_EQ(loaded.recordCount(), 3) << "grouped by order and product";

    // A list read before another station put O7 on its run: 增加 moves nothing and says so.
    ASSERT_EQ(run.db->exec(ins, {809, 7, "01", "O7", QStringLiteral("出仓"), "1001", QStringLiteral("纯净水"), 2,
                                 today, QStringLiteral("送货")}),
              "");
    QTest::mouseClick(f.btnxszlddcx, Qt::LeftButton);
    ASSERT_EQ(djhms(pending), QStringList{"O7"});
    // A second connection plays the other station. It changes the row after the pending list was
    // read, so the client still shows O7 as free.
    auto other = sys.connect();
    ASSERT_TRUE(other);
    QString answer;
    ASSERT_TRUE(other->call("exesql",
                            {"UPDATE QRNLDZL SET DDBZ = 1, XDHM = 'DD9', SPHMFROM = '京B9' WHERE DJHM = 'O7'"},
                            &answer));
    ASSERT_EQ(answer, "Y");
    run.ui.m.shown.clear();
    clickRow(*f.DBG_ldzl_ddd, 0);
    QTest::mouseClick(f.btnxszlddadd, Qt::LeftButton);
    // The message has to appear exactly once. O7 also leaves the pending list although this note
    // did not get it, and the loaded list stays at three rows.
    EXPECT_TRUE(run.ui.m.texts().filter("已由其他工作站调度").size() == 1) << run.ui.m.texts().join("|").toStdString();
    EXPECT_EQ(run.one("SELECT XDHM || '/' || SPHMFROM FROM QRNLDZL WHERE XH = 809").toString(), "DD9/京B9")
        << "the other station's run kept";
    EXPECT_EQ(loaded.recordCount(), 3);
    EXPECT_TRUE(pending.isEmpty());
    qrn::test::shotIfAsked(&f, "vehicle-dispatch.png");

    // The loading sheet: water per product with its total, then the other goods.
    QVariantMap p;
    const QString sheet = ldzlddsheet("DD1", f.dateWhere(&p), p);
    // 1001 and 1002 are listed as water, 5 + 3 = 8, and 2001 goes into the second block with its
    // own total of 2. The numbering starts again at 1 in each block.
    EXPECT_EQ(sheet, QString("1  :  纯净水  数量: 5\n2  :  矿泉水  数量: 3\n") + QString(46, '-') +
                         "\n          桶装水出货总数: 8\n" + QString(46, ' ') + "\n1  :  饮水机  数量: 2\n" +
                         QString(46, '-') + "\n          其它物品出货总数: 2");

    // Release O2: back in the pending list, SMSNUM kept; a row of another unit under the same
    // customer and number keeps its run.
    ASSERT_EQ(
        run.db->exec(
            "INSERT INTO QRNLDZL (XH, HH, DH, DJHM, DJLX, JYLX, SPCODE, SL, JYDATA, RZBZ, LOCKED, SHFS, "
            "DDBZ, XDHM) VALUES (808, 7, '02', 'O2', 'X', '出仓', '1001', 1, ?, 0, 0, '送货', 1, 'X9')",
            {today}),
        "");
    // The button releases the order of the current row, so the cursor is put on O2 first. Row 808
    // shares its customer and number but not its unit, so the release has to match the unit as
    // well.
    ASSERT_TRUE(loaded.locate("DJHM", {"O2"}));
    QTest::mouseClick(f.btnxszldddele, Qt::LeftButton);
    EXPECT_EQ(djhms(pending), QStringList{"O2"});
    EXPECT_EQ(run.one("SELECT DDBZ FROM QRNLDZL WHERE XH = 803").toInt(), 0);
    EXPECT_EQ(run.one("SELECT SMSNUM FROM QRNLDZL WHERE XH = 803").toString(), "已调度");
    EXPECT_EQ(ldzlddsheet("DD1", f.dateWhere(&p), p).count("其它物品"), 0) << "no other goods left";
    EXPECT_EQ(run.one("SELECT XDHM FROM QRNLDZL WHERE XH = 808").toString(), "X9")
        << "another unit's row kept";

    QTest::mouseClick(f.btnxszlddsave, Qt::LeftButton);
    // Saving the form writes the chosen vehicle into the note's own row, not just into the order
    // lines.
    EXPECT_EQ(run.one("SELECT SPHMFROM FROM QRNLDZL WHERE XH = 800").toString(), "京A123");

    // 打印: the sheet goes to the template as ver1 under its title.
    ASSERT_TRUE(QDir().mkpath(appdir + "fr3"));
    // The program folder is a temporary one without templates, so the template is copied in from
    // the source tree before printing.
    ASSERT_TRUE(
        QFile::copy(qEnvironmentVariable("QRN_SOURCE_DIR") + "/fr3/ldzldd.fr3", appdir + "fr3/ldzldd.fr3"));
    QStringList printed;
    // The replaced output receives the report instead of a printer or preview. It captures a local
    // list by reference and is taken out again right after the click.
    setReportOutput(
        [&](qrn::report::Report&, const QString& caption) { printed << caption + "|" + pstr_bbvar.ver1; });
    QTest::mouseClick(f.btnxszlddprint, Qt::LeftButton);
    setReportOutput(nullptr);
    ASSERT_EQ(printed.size(), 1) << run.ui.m.texts().join("|").toStdString();
    EXPECT_TRUE(printed[0].startsWith("车辆调度单打印|1  :  纯净水  数量: 5")) << printed[0].toStdString();

    // 发送 posts the note and closes the form.
    QTest::mouseClick(f.btnxszlddrz, Qt::LeftButton);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(run.one("SELECT RZBZ FROM QRNLDZL WHERE XH = 800").toInt(), 3)
        << run.ui.m.texts().join("|").toStdString();
    EXPECT_FALSE(pending.active());
    EXPECT_FALSE(loaded.active());
}

// Without an instantiation the TEST_P bodies would not run. engineParamName supplies the part of
// each test's name that tells the engines apart.
INSTANTIATE_TEST_SUITE_P(Engines, VehicleDispatch, ::testing::ValuesIn(qrn::test::engines()),
                         qrn::test::engineParamName);

INSTANTIATE_TEST_SUITE_P(Engines, Packages, ::testing::ValuesIn(qrn::test::engines()),
                         qrn::test::engineParamName);
