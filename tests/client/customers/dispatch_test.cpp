// Packages and split delivery against a running system on both engines: a package expands into
// its lines with their kinds and amounts, the package form keeps its rules on Enter, and a
// delivery is shared among delivery staff with their commissions.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "customerrun.h"
#include "dataaccess.h"
#include "definevar.h"
#include "qrngrid.h"
#include "qrntc.h"
#include "sessionlists.h"
#include "settings.h"
#include "xszl.h"
#include "xszlssy.h"
#include "ygzldb.h"

using namespace qrn::client;
using namespace qrn::client::test;
using qrn::db::Engine;

namespace {

class Packages : public ::testing::TestWithParam<Engine> {};

void insertProducts(CustomerRun& run) {
    for (auto [xh, code, name] : std::vector<std::tuple<int, const char*, const char*>>{
             {1, "1001", "纯净水"}, {2, "2001", "饮水机"}, {3, "2002", "水杯"}})
        ASSERT_EQ(
            run.db->exec("INSERT INTO QRNWZZDMODEL (XH, BH, SPCODE, SPNAME, UNIT) VALUES (?, 1, ?, ?, '个')",
                         {xh, code, QString::fromUtf8(name)}),
            "");
    ASSERT_EQ(run.db->exec("INSERT INTO QRNYHZL (XH, HH, DH, MC, GLHH) VALUES (7, 7, '01', '张三', 'K7')"),
              "");
    loadwzzd();
}

// Clicks on the row of grid that holds text in column 0.
void clickRow(qrn::grid::QrnGrid& g, int row) {
    const QRect r = g.visualRect(g.model()->index(row, 0));
    QTest::mouseClick(g.viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
}

// Puts the grid's cursor on field's cell of the current row.
void setCell(qrn::grid::QrnGrid& g, const QString& field) {
    auto* m = g.model();
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal, Qt::UserRole + 1)
                .toString()
                .compare(field, Qt::CaseInsensitive) == 0)
            g.setCurrentIndex(m->index(g.currentIndex().row(), c));
}

// Runs body on the next modal dialog that opens.
void onNextModal(std::function<void(QWidget*)> body) {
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
    ASSERT_TRUE(Openwithsql(frmqrndm->CdsQrnldzl, "SELECT * FROM QRNLDZL WHERE DJHM = 'P1' ORDER BY SPCODE"));
    {
        Tfrmxszl f;
        f.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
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
    ClientDataSet& d = frmqrndm->CdsQrntc;
    ASSERT_EQ(d.recordCount(), 1);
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
    setCell(*f.DBG_qrntc, "SPCODE_DROP");
    QTest::keyClick(f.DBG_qrntc, Qt::Key_Return);
    EXPECT_EQ(d.text("SPNAME"), "饮水机") << "the product's name is copied";
    d.edit();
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
    f.close();
    EXPECT_FALSE(d.active());
    EXPECT_TRUE(frmqrndm->cds_qrntc.locate("TCBH", {"TC09"})) << "the package list is reloaded";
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
        s.setRecNo(2);
        s.edit();
        s.setValue("SSTC", 0.14);  // a rate picked in the grid
        s.post();
        QTest::mouseClick(ssy->btnssyok, Qt::LeftButton);
    });
    QTest::mouseClick(f.lbl_ssy, Qt::LeftButton);
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0], "多人送水分配表纯净水\\饮水机总数:10");
    EXPECT_DOUBLE_EQ(f.sszsl, 10) << "the 押桶 line is not delivered";
    qrn::db::ResultSet rs;
    ASSERT_EQ(run.db->select(
                  "SELECT SSY, SPNAMEH, SL, TC, RZBZ, JYLX, JE FROM QRNLDZL WHERE DJHM = 'S1_tc' ORDER BY "
                  "XH",
                  {}, &rs),
              "");
    ASSERT_EQ(rs.rows.size(), 3);
    const double sl[] = {3, 3, 4}, rate[] = {0.1, 0.09, 0.14};
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(rs.rows[i][2].toDouble(), sl[i]) << "the total 10 is shared, not the last line's 6";
        EXPECT_NEAR(rs.rows[i][3].toDouble(), sl[i] * rate[i], 1e-9) << "TC = SSTC x SL";
        EXPECT_EQ(rs.rows[i][4].toInt(), 3);
        EXPECT_EQ(rs.rows[i][5].toString(), "提成");
    }
    EXPECT_EQ(rs.rows[0][0].toString(), "老王");
    EXPECT_EQ(rs.rows[0][1].toString(), "司机");
    EXPECT_EQ(frmqrndm->CdsQrnldzl.text("SSY"), "多人送货");

    // Deleting a posted split row cancels its posting and removes it, after the question.
    run.ui.m.answers = {true};
    onNextModal([&](QWidget* dlg) {
        auto* ssy = qobject_cast<Tfrmxszlssy*>(dlg);
        ASSERT_NE(ssy, nullptr);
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

INSTANTIATE_TEST_SUITE_P(Engines, Packages, ::testing::ValuesIn(qrn::test::engines()),
                         qrn::test::engineParamName);
