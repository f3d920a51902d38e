// The order desk driven as an operator drives it, against a running system: a call pops up its
// customer, a click on his row loads his history and debt, 增加新单 opens the document form, the
// quantity is typed, 打印 prints the delivery slip and posts the order; then the desk's other
// controls: the search box with Enter, 高级查询 through the filter dialog's keys, 修改 with a
// customer added on the card, the print of the card, the barcode box and the function keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "callhandler.h"
#include "customerforms.h"
#include "customerhooks.h"
#include "dataaccess.h"
#include "definevar.h"
#include "deskflags.h"
#include "deskrun.h"
#include "filterdialog.h"
#include "formopeners.h"
#include "installopeners.h"
#include "qrngrid.h"
#include "qtwait.h"
#include "reportprint.h"
#include "reportqrn.h"
#include "sessionlists.h"
#include "settings.h"
#include "xszl.h"
#include "yhzl.h"

using namespace qrn::client;
using namespace qrn::client::test;
using qrn::db::Engine;

namespace {

class DeskRoadTest : public ::testing::TestWithParam<Engine> {};

// Runs fn once on the first modal dialog of type T that is shown, from inside its event loop.
template <class T>
void onModal(std::function<void(T&)> fn) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, fn] {
        auto* d = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible()) return;
        d->activateWindow();
        if (!QTest::qWaitForWindowActive(d)) return;
        timer->stop();
        timer->deleteLater();
        QPointer<T> open(d);
        fn(*d);
        // A step that failed returned early: close the dialog so that the test goes on and reports.
        if (open && open->isVisible()) static_cast<QDialog*>(open.data())->reject();
    });
    timer->start();
}

// A left click on a row of a grid, in its first visible column.
void clickRow(qrn::grid::QrnGrid& g, int row) {
    int col = 0;
    while (col < g.model()->columnCount() && g.isColumnHidden(col)) ++col;
    const QRect r = g.visualRect(g.model()->index(row, col));
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, r.center());
}

// The card numbers of the customer index's rows, in their order.
QStringList cardsOf(const ClientDataSet& idx) {
    QStringList c;
    for (int r = 0; r < idx.recordCount(); ++r) c << idx.value(r, "GLHH").toString();
    return c;
}

// Picks the entry text of a combo box by opening its list and activating the entry with Enter.
void pickByKeys(QComboBox* box, const QString& text) {
    box->showPopup();
    QAbstractItemView* list = box->view();
    const int row = box->findText(text);
    ASSERT_GE(row, 0) << text.toStdString();
    list->setCurrentIndex(box->model()->index(row, 0));
    QTest::keyClick(list, Qt::Key_Return);
}

QString pdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The shipped templates in the program folder's fr3/.
void copyTemplates() {
    const QDir from(qEnvironmentVariable("QRN_SOURCE_DIR") + QStringLiteral("/fr3"));
    QDir().mkpath(appdir + QStringLiteral("fr3"));
    for (const QString& f : from.entryList({QStringLiteral("*.fr3")}))
        QFile::copy(from.filePath(f), appdir + QStringLiteral("fr3/") + f);
}

// A desk with the program's forms and routines installed and the report host printing to pdf.
struct Road {
    explicit Road(const qrn::test::ServerFixture& sys) : run(sys, false) {
        run.sql(
            "INSERT INTO QRNWZZDMODEL (XH, BH, SPCODE, SPNAME, UNIT, JJ, DJ) VALUES (1, 1, '1001', '纯净水', "
            "'桶', 6, 12)");
        run.customer(101, "A001", "13800000001", "张三", "FKFS = ?, PP1 = ?, DJ1 = ?", {"现金", "1001", 12});
        run.customer(102, "A002", "13912345678", "李四", "YE = ?", {-20});
        loadwzzd();
        loadbzdm();
        setSetting("直接入帐", "1");
        setSetting("打印预览", "预览");
        copyTemplates();
        formOpeners() = installedFormOpeners();
        createReportHost(run.win.get());
        frmreportqrn->setOutput([this](qrn::report::Report& r, const QString& caption) {
            printed << caption;
            return r.printToPdf(pdf).isEmpty();
        });
        run.start();
    }
    ~Road() {
        delete frmreportqrn;
        formOpeners() = FormOpeners{};
    }
    DeskRun run;
    const QString pdf = run.dir.path() + QStringLiteral("printed.pdf");
    QStringList printed;
};

}  // namespace

TEST_P(DeskRoadTest, CallCustomerNewOrderPostAndSlip) {
    QRN_START_SERVER(sys);
    Road road(sys);
    const QString& pdf = road.pdf;
    Tfrmqrnmain& w = *road.run.win;
    ClientDataSet& idx = road.run.dm->CdsQrnyhzlindex;

    // A call from a mobile with a run of zeros pops up its customer.
    w.calls().newcall("13800000001", "来", "0", {}, getnextval("genxh"));
    EXPECT_EQ(w.lab_dhhm->text(), "13800000001");
    ASSERT_EQ(idx.recordCount(), 1);
    EXPECT_EQ(idx.text("GLHH"), "A001");
    EXPECT_EQ(w.DBG_Yhzl->rowStyle(0).background, QColor(Qt::blue)) << "the caller's row";
    // The index is read-only: typing on a cell edits nothing.
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.DBG_Yhzl->setFocus();
    w.DBG_Yhzl->setCurrentIndex(w.DBG_Yhzl->model()->index(0, 1));
    QTest::keyClick(w.DBG_Yhzl, Qt::Key_X);
    EXPECT_EQ(QApplication::focusWidget(), w.DBG_Yhzl) << "no cell editor opened";
    EXPECT_EQ(idx.text("GLHH"), "A001");

    // A click on his row loads his history and his debt.
    road.run.dm->CdsQrnldzl.close();
    w.LL_QK->clear();
    clickRow(*w.DBG_Yhzl, 0);
    EXPECT_TRUE(road.run.dm->CdsQrnldzl.active());
    EXPECT_EQ(w.LL_QK->text(), "0.00");

    // 增加新单: the document form on a new line of his brand; the quantity typed, then 打印.
    QString caption, shownName;
    onModal<Tfrmxszl>([&](Tfrmxszl& f) {
        caption = f.windowTitle();
        shownName = f.qrnldzl_mc->text();
        f.xszlxdsl->setFocus();
        f.xszlxdsl->selectAll();
        QTest::keyClicks(f.xszlxdsl, "3");
        QTest::keyClick(f.xszlxdsl, Qt::Key_Return);
        QTest::mouseClick(f.btnxdsave, Qt::LeftButton);
        QTest::mouseClick(f.btnxdprint, Qt::LeftButton);  // prints the slip and posts (直接入帐)
        if (f.isVisible()) QTest::mouseClick(f.btnxszlxdexit, Qt::LeftButton);
    });
    QTest::mouseClick(w.btnqrnmainaddxszl, Qt::LeftButton);
    EXPECT_EQ(caption, "出仓单录入");
    EXPECT_EQ(shownName, "张三");
    EXPECT_EQ(deskflags().xszlopen, 0);
    const auto count = [&](const char* where) {
        return road.run.one(QStringLiteral("SELECT COUNT(*) FROM QRNLDZL WHERE HH = 101 AND ") + where)
            .toInt();
    };
    EXPECT_EQ(count("SPCODE = '1001' AND SL = 3 AND JYLX = '销售'"), 1)
        << road.run
               .one("SELECT SPCODE || '/' || SL || '/' || JYLX || '/' || RZBZ FROM QRNLDZL WHERE HH = 101")
               .toString()
               .toStdString()
        << road.printed.join("|").toStdString() << road.run.ui.m.texts().join("|").toStdString();
    EXPECT_EQ(count("RZBZ = 3"), 1) << "posted";
    EXPECT_EQ(count("PRINTBZ = 1"), 1) << "the slip was printed";
    ASSERT_EQ(road.printed.size(), 1);
    const QString slip = pdfText(pdf);
    EXPECT_TRUE(slip.contains("张三")) << slip.toStdString();
    EXPECT_TRUE(slip.contains("纯净水")) << slip.toStdString();
}

TEST_P(DeskRoadTest, SearchFilterCardAndKeysThroughTheDesksControls) {
    QRN_START_SERVER(sys);
    Road road(sys);
    const QString& pdf = road.pdf;
    Tfrmqrnmain& w = *road.run.win;
    ClientDataSet& idx = road.run.dm->CdsQrnyhzlindex;
    const auto cards = [&] { return cardsOf(idx); };
    ASSERT_EQ(cards(), (QStringList{"A001", "A002"}));

    // The search field picked from its list, the card typed, Enter searches.
    pickByKeys(w.ComboBox1, "卡号");
    w.Edit1->setFocus();
    QTest::keyClicks(w.Edit1, "A002");
    QTest::keyClick(w.Edit1, Qt::Key_Return);
    EXPECT_EQ(cards(), QStringList{"A002"});
    EXPECT_EQ(w.qrnyhzl_hs->text(), "1");
    // 查找 with an empty box shows every customer again.
    w.Edit1->clear();
    QTest::mouseClick(w.btnsearchok, Qt::LeftButton);
    EXPECT_EQ(cards().size(), 2);

    // 高级查询: the filter dialog walked by its keys, 预收余额 小于 -5.
    QString memo;
    onModal<Tfrmfilter>([&](Tfrmfilter& f) {
        QRN_WAIT_FOR(f.CB_Field->view()->isVisible());  // entering the column box drops its list
        const int ye = f.CB_Field->findText("预收余额");
        ASSERT_GE(ye, 0);
        f.CB_Field->view()->setCurrentIndex(f.CB_Field->model()->index(ye, 0));
        QTest::keyClick(f.CB_Field->view(), Qt::Key_Return);
        QRN_WAIT_FOR(!f.CB_Field->view()->isVisible());
        QTest::qWait(50);
        EXPECT_FALSE(f.CB_Field->view()->isVisible()) << "the list does not drop again";
        QTest::keyClick(f.CB_Field, Qt::Key_Return);
        QRN_WAIT_FOR(f.CB_Opertor->view()->isVisible());
        f.CB_Opertor->view()->setCurrentIndex(
            f.CB_Opertor->model()->index(f.CB_Opertor->findText("小于"), 0));
        QTest::keyClick(f.CB_Opertor->view(), Qt::Key_Return);
        QTest::keyClick(f.CB_Opertor, Qt::Key_Return);
        EXPECT_TRUE(f.Edit_Value->hasFocus());
        QTest::keyClicks(f.Edit_Value, "-5");
        QTest::keyClick(f.Edit_Value, Qt::Key_Return);
        QRN_WAIT_FOR(f.CB_Opertion->view()->isVisible());
        QTest::keyClick(f.CB_Opertion->view(), Qt::Key_Escape);  // the list goes, 确认 stays chosen
        QTest::keyClick(f.CB_Opertion, Qt::Key_Return);
        memo = f.M_where->toPlainText();
        EXPECT_TRUE(f.btnok->hasFocus());
        QTest::mouseClick(f.btnok, Qt::LeftButton);
    });
    QTest::mouseClick(w.btnsearch, Qt::LeftButton);
    EXPECT_EQ(memo, "(YE < -5)");
    EXPECT_EQ(cards(), QStringList{"A002"});
    w.Edit1->clear();
    QTest::mouseClick(w.btnqrnmainrefreshyhzl, Qt::LeftButton);
    ASSERT_EQ(cards().size(), 2);

    // 修改 on A001; the card adds A009 and prints; after it both stay in the index.
    clickRow(*w.DBG_Yhzl, 0);
    ASSERT_EQ(idx.text("GLHH"), "A001");
    onModal<Tfrmqrnyhzl>([&](Tfrmqrnyhzl& card) {
        QTest::mouseClick(card.btnqrnmainprintyhzl, Qt::LeftButton);
        QTest::mouseClick(card.btnyhzladd, Qt::LeftButton);
        auto* glhh = static_cast<QLineEdit*>(card.editor("GLHH"));
        glhh->setFocus();
        glhh->selectAll();
        QTest::keyClicks(glhh, "A009");
        QTest::keyClick(glhh, Qt::Key_Tab);
        QTest::mouseClick(card.btnyhzlsave, Qt::LeftButton);
        if (card.isVisible()) card.close();
    });
    QTest::mouseClick(w.btnqrnmainchangeyhzl, Qt::LeftButton);
    EXPECT_EQ(road.printed, QStringList{"客户资料卡"});
    EXPECT_TRUE(pdfText(pdf).contains("A001")) << "the card's row is printed";
    EXPECT_EQ(road.run.one("SELECT COUNT(*) FROM QRNYHZL WHERE GLHH = 'A009'").toInt(), 1);
    QStringList now = cards();
    now.sort();
    EXPECT_EQ(now, (QStringList{"A001", "A002", "A009"})) << "the card's first customer stays";
    EXPECT_EQ(idx.text("GLHH"), "A009");

    // F12 stands for 增加新单.
    clickRow(*w.DBG_Yhzl, 0);
    QString caption;
    onModal<Tfrmxszl>([&](Tfrmxszl& f) {
        caption = f.windowTitle();
        QTest::mouseClick(f.btnxszlxdexit, Qt::LeftButton);
    });
    w.Edit1->setFocus();
    QTest::keyClick(w.Edit1, Qt::Key_F12);
    EXPECT_EQ(caption, "出仓单录入");
}

// With the customer index cached (it holds the desk's columns only), the desk's readers still find
// what they read: every column of the customer grid and the balance panel in the index, 高级查询 by
// a column it does not hold answered by the server, and 修改 showing the card's full row.
TEST_P(DeskRoadTest, CachedIndexServesTheGridPanelFilterAndCard) {
    QRN_START_SERVER(sys);
    Road road(sys);
    Tfrmqrnmain& w = *road.run.win;
    ClientDataSet& idx = road.run.dm->CdsQrnyhzlindex;
    const auto cards = [&] { return cardsOf(idx); };
    road.run.sql("UPDATE QRNYHZL SET YDSL = 7, LXR = '王经理' WHERE HH = 102");
    setSetting("客户端一次读取客户资料", "1");
    QTest::mouseClick(w.btnqrnmainrefreshyhzl, Qt::LeftButton);
    ASSERT_EQ(cards(), (QStringList{"A001", "A002"}));
    EXPECT_FALSE(idx.hasField("LXR"));
    for (const QString& f : w.DBG_Yhzl->fieldOrder()) EXPECT_TRUE(idx.hasField(f)) << f.toStdString();
    clickRow(*w.DBG_Yhzl, 0);
    EXPECT_EQ(w.dbl_pp1->text(), "纯净水");
    clickRow(*w.DBG_Yhzl, 1);
    EXPECT_EQ(w.pal_pop->findChild<QLabel*>("yhzl_ydsl")->text(), "7");

    formOpeners().openFilter = [](const QString&) { return QStringLiteral("(YE < -5)"); };
    QTest::mouseClick(w.btnsearch, Qt::LeftButton);
    EXPECT_EQ(cards(), QStringList{"A002"});
    formOpeners().openFilter = [](const QString&) { return QStringLiteral("(YE > 1000)"); };
    QTest::mouseClick(w.btnsearch, Qt::LeftButton);
    EXPECT_TRUE(cards().isEmpty());

    // The search box filters the cached rows again; 修改 on A002 shows his stored row whole.
    w.Edit1->clear();
    QTest::mouseClick(w.btnsearchok, Qt::LeftButton);
    ASSERT_EQ(cards().size(), 2);
    clickRow(*w.DBG_Yhzl, 1);
    QString contact;
    onModal<Tfrmqrnyhzl>([&](Tfrmqrnyhzl& card) {
        auto* lxr = qobject_cast<QLineEdit*>(card.editor("LXR"));
        ASSERT_TRUE(lxr);
        contact = lxr->text();
        card.close();
    });
    QTest::mouseClick(w.btnqrnmainchangeyhzl, Qt::LeftButton);
    EXPECT_EQ(contact, "王经理");
    EXPECT_EQ(idx.text("GLHH"), "A002");
    EXPECT_EQ(cards().size(), 2);
}

TEST_P(DeskRoadTest, ColumnRightsReachTheModeSwitchAndTheTransactionList) {
    QRN_START_SERVER(sys);
    Road road(sys);
    Tfrmqrnmain& w = *road.run.win;
    ASSERT_TRUE(w.DBG_Ldzl->columnVisible("JE"));
    // A column denied while the desk runs is hidden at the next mode switch.
    const auto deny = [&](int xh, const char* menu, const char* grid, const char* field) {
        road.run.sql(
            "INSERT INTO USERMENU (XH, DH, CODE, MENUID, DBGNAME, DBGCOL, DBGCOLNAME) "
            "VALUES (?, '01', 'ADMIN', ?, ?, '1', ?)",
            {xh, menu, grid, field});
    };
    deny(1, "qrnmain_dbgldzl", "DBG_Ldzl", "JE");
    auto* wash = w.findChild<QToolButton*>("btnqrnmainxj");
    ASSERT_NE(wash, nullptr);
    QTest::mouseClick(wash, Qt::LeftButton);
    EXPECT_EQ(curdjlxsm, "洗机");
    EXPECT_FALSE(w.DBG_Ldzl->columnVisible("JE"));

    // The posting list applies the rights of its mode.
    deny(2, "ldzlrz", "DBG_Ldzl", "SS");
    bool ssShown = true, jeShown = false;
    onModal<QDialog>([&](QDialog& list) {
        auto* g = list.findChild<qrn::grid::QrnGrid*>("DBG_Ldzl");
        ssShown = g->columnVisible("SS");
        jeShown = g->columnVisible("JE");
        // 打印 opens its menu; both entries print.
        for (const char* entry : {"自定义格式", "自动格式"}) {
            auto* popup = new QTimer(&list);
            popup->setInterval(20);
            QObject::connect(popup, &QTimer::timeout, [popup, entry] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                if (!menu) return;
                popup->stop();
                for (QAction* a : menu->actions())
                    if (a->text() == QString::fromUtf8(entry)) menu->setActiveAction(a);
                QTest::keyClick(menu, Qt::Key_Return);
            });
            popup->start();
            QTest::mouseClick(list.findChild<QPushButton*>("btncxprint"), Qt::LeftButton);
        }
        list.close();
    });
    QStringList gridPrints;
    setReportOutput([&](qrn::report::Report&, const QString& caption) { gridPrints << caption; });
    pstr_bbdm.BBDM = "ldzlrz";
    showqrnldzllist("ldzlrz", "入账查询");
    setReportOutput(nullptr);
    EXPECT_FALSE(ssShown);
    EXPECT_TRUE(jeShown) << "the desk's denial is not the list's";
    EXPECT_EQ(road.printed, QStringList{"交易清单"}) << "the template print";
    EXPECT_EQ(gridPrints, QStringList{"交易清单"}) << "the grid print";
}

INSTANTIATE_TEST_SUITE_P(Engines, DeskRoadTest, ::testing::Values(Engine::SQLite, Engine::PostgreSQL));
