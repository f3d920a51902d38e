// What the desk shows is what it saves, prints and keeps, driven by keys and clicks against a
// running system: the slip printed (or not) on a machine without a printer, F11 saving the field
// still being typed, F5 refreshing the call list, the history row that looks selected being the
// one a new order copies.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintPreviewDialog>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include "callhandler.h"
#include "dataaccess.h"
#include "definevar.h"
#include "deskflags.h"
#include "deskrun.h"
#include "formmessenger.h"
#include "formopeners.h"
#include "gridfit.h"
#include "maincommands.h"
#include "messenger.h"
#include "installopeners.h"
#include "qrngrid.h"
#include "qtwait.h"
#include "reportqrn.h"
#include "sessionlists.h"
#include "screenshot.h"
#include "settings.h"
#include "xszl.h"

using namespace qrn::client;
using namespace qrn::client::test;
using qrn::db::Engine;

namespace {

class OperatorTest : public ::testing::TestWithParam<Engine> {};

// Runs the step for each modal window that comes up while it lives, in order: step i gets the
// i-th window (nested ones included) once it is active.
class ModalSteps {
  public:
    explicit ModalSteps(QList<std::function<void(QWidget*)>> steps) : steps_(std::move(steps)) {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
    }
    int done() const { return done_; }

  private:
    void poll() {
        QWidget* m = QApplication::activeModalWidget();
        if (!m || m == last_ || done_ >= steps_.size()) return;
        m->activateWindow();
        if (!QTest::qWaitForWindowActive(m)) return;
        last_ = m;
        // The step runs outside this timer's slot: a timer never fires inside its own slot, and a
        // step may open the next window in a nested event loop.
        const int i = done_++;
        QTimer::singleShot(0, m, [this, i, m] { steps_[i](m); });
    }
    QList<std::function<void(QWidget*)>> steps_;
    QTimer timer_;
    QPointer<QWidget> last_;
    int done_ = 0;
};

void copyTemplates() {
    const QDir from(qEnvironmentVariable("QRN_SOURCE_DIR") + QStringLiteral("/fr3"));
    QDir().mkpath(appdir + QStringLiteral("fr3"));
    for (const QString& f : from.entryList({QStringLiteral("*.fr3")}))
        QFile::copy(from.filePath(f), appdir + QStringLiteral("fr3/") + f);
}

// A desk with the program's forms, the shipped templates and the report host's own output.
struct Desk {
    explicit Desk(const qrn::test::ServerFixture& sys) : run(sys, false) {
        run.sql(
            "INSERT INTO QRNWZZDMODEL (XH, BH, SPCODE, SPNAME, UNIT, JJ, DJ) VALUES (1, 1, '1001', '纯净水', "
            "'桶', 6, 12)");
        run.sql(
            "INSERT INTO QRNWZZDMODEL (XH, BH, SPCODE, SPNAME, UNIT, JJ, DJ) VALUES (2, 2, '1002', '矿泉水', "
            "'桶', 8, 15)");
        run.customer(101, "A001", "13800000001", "张三", "FKFS = ?, PP1 = ?, DJ1 = ?", {"现金", "1001", 12});
        loadwzzd();
        loadbzdm();
        setSetting("直接入帐", "1");
        copyTemplates();
        formOpeners() = installedFormOpeners();
        createReportHost(run.win.get());
        run.start();
        run.win->show();
        run.win->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(run.win.get()));
    }
    ~Desk() {
        delete frmreportqrn;
        formOpeners() = FormOpeners{};
    }
    // Whole numbers of the customer's sale line, joined by "/" ("" without one).
    QString sale(const QStringList& cols) {
        QStringList parts;
        for (const QString& c : cols) parts << "CAST(COALESCE(" + c + ", 0) AS INTEGER)";
        return run.one("SELECT " + parts.join(" || '/' || ") + " FROM QRNLDZL WHERE HH = 101 AND JYLX = '销售'")
            .toString();
    }
    void ring() { run.win->calls().newcall("13800000001", "来", "0", {}, getnextval("genxh")); }
    DeskRun run;
};

// The document form opened by F12 on the desk, the quantity typed where the focus is.
void typeQuantity(Tfrmxszl& f, const char* sl) {
    QWidget* at = QApplication::focusWidget();
    ASSERT_TRUE(at == f.xszlxdsl || at == f.xszlxdsl->findChild<QLineEdit*>()) << "F12 focuses the quantity";
    f.xszlxdsl->selectAll();
    QTest::keyClicks(QApplication::focusWidget(), sl);
}

QString pdfInfo(const QString& pdf) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

// With 打印预览 = 打印 and no printer: the report engine's own answer reaches the operator, the
// preview is offered, and only a slip written from it (a PDF of the slip's own sheet) marks the
// line printed and posts it.
TEST_P(OperatorTest, PrintWithoutAPrinterSaysSoAndOffersThePreview) {
    qputenv("CUPS_SERVER", "/nonexistent/cups.sock");
    ASSERT_TRUE(QPrinterInfo::defaultPrinter().isNull()) << "this case needs a machine without a printer";
    QRN_START_SERVER(sys);
    Desk desk(sys);
    setSetting("打印预览", "打印");
    Tfrmqrnmain& w = *desk.run.win;
    const QString pdf = desk.run.dir.path() + QStringLiteral("slip.pdf");

    // First the preview is closed unprinted: nothing is marked, nothing posted, the form stays.
    bool stillOpen = false, printEnabled = false;
    QString previewCaption;
    ModalSteps closeUnprinted({[&](QWidget* m) {
                                   auto& f = *qobject_cast<Tfrmxszl*>(m);
                                   typeQuantity(f, "2");
                                   QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::AltModifier);
                                   stillOpen = f.isVisible();
                                   printEnabled = f.btnxdprint->isEnabled();
                                   f.close();
                               },
                               [&](QWidget* m) {
                                   previewCaption = m->windowTitle();
                                   static_cast<QDialog*>(m)->reject();
                               }});
    desk.ring();
    QTest::keyClick(w.Edit1, Qt::Key_F12);
    EXPECT_EQ(closeUnprinted.done(), 2) << "the preview was offered";
    EXPECT_EQ(previewCaption, "送货单打印");
    EXPECT_TRUE(desk.run.ui.m.texts().contains("没有默认打印机")) << desk.run.ui.m.texts().join("|").toStdString();
    EXPECT_TRUE(stillOpen) << "a print that did not happen posts nothing";
    EXPECT_TRUE(printEnabled) << "打印 may be tried again";
    EXPECT_EQ(desk.sale({"SL", "PRINTBZ", "RZBZ"}), "2/0/0");

    // Then the preview's print button writes the slip to a PDF: printed, posted, on the slip's sheet.
    desk.run.sql("DELETE FROM QRNLDZL");
    desk.run.ui.m.shown.clear();
    ModalSteps printFromPreview({[&](QWidget* m) {
                                     auto& f = *qobject_cast<Tfrmxszl*>(m);
                                     typeQuantity(f, "3");
                                     QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::AltModifier);
                                     if (f.isVisible()) f.close();
                                 },
                                 [&](QWidget* m) {
                                     qrn::test::shotIfAsked(m, "preview.png");
                                     if (auto* pdfButton = m->findChild<QAction*>("qrnPrintToPdf"))
                                         return pdfButton->trigger();
                                     ADD_FAILURE() << "no PDF button in the preview";
                                     static_cast<QDialog*>(m)->reject();
                                 },
                                 [&](QWidget* m) {
                                     auto* files = qobject_cast<QFileDialog*>(m);
                                     ASSERT_NE(files, nullptr) << m->metaObject()->className();
                                     auto* name = files->findChild<QLineEdit*>("fileNameEdit");
                                     ASSERT_NE(name, nullptr);
                                     name->setText(pdf);
                                     QTest::keyClick(name, Qt::Key_Return);
                                 }});
    desk.ring();
    QTest::keyClick(w.Edit1, Qt::Key_F12);
    EXPECT_EQ(printFromPreview.done(), 3);
    EXPECT_EQ(desk.sale({"SL", "PRINTBZ", "RZBZ"}), "3/1/3");
    const QString info = pdfInfo(pdf);
    EXPECT_TRUE(info.contains("Page size:       720 x 264 pts"))
        << pdf.toStdString() << ": " << info.toStdString();
    qunsetenv("CUPS_SERVER");
}

// F11 while the quantity is still being typed saves what the form shows: the quantity's rules
// run as if it had been left (price, amount and received sum of the customer's price).
TEST_P(OperatorTest, F11SavesTheFieldBeingTyped) {
    QRN_START_SERVER(sys);
    Desk desk(sys);
    QString shown;
    ModalSteps steps({[&](QWidget* m) {
        auto& f = *qobject_cast<Tfrmxszl*>(m);
        typeQuantity(f, "12");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F11);
        shown = QString::number(f.xszlxdsl->value()) + "/" + f.xszlxddj->text() + "/" + f.xszlxdje->text() + "/" +
                f.xszlxdss->text();
        f.close();
    }});
    desk.ring();
    QTest::keyClick(desk.run.win->Edit1, Qt::Key_F12);
    ASSERT_EQ(steps.done(), 1);
    EXPECT_EQ(shown, "12/12/144/144");
    EXPECT_EQ(desk.sale({"SL", "DJ", "JE", "SS"}), "12/12/144/144")
        << "stored as shown, not SL 1 and no price";
}

// F5 on the desk reads the day's calls again (one action holds the key).
TEST_P(OperatorTest, F5RefreshesTheCallList) {
    QRN_START_SERVER(sys);
    Desk desk(sys);
    Tfrmqrnmain& w = *desk.run.win;
    desk.ring();
    ClientDataSet& calls = desk.run.dm->CdsQrnldls;
    ASSERT_EQ(calls.recordCount(), 1);
    desk.run.sql(
        "INSERT INTO QRNLDLS (XH, DH, DHHM, LDDATA, TIM, SM) VALUES (900, '01', '13999999999', ?, '08:00:00', "
        "'来')",
        {QDate::currentDate()});
    QTest::keyClick(w.Edit1, Qt::Key_F5);
    EXPECT_EQ(calls.recordCount(), 2) << "F5 read the new call";
}

// After a call the history's newest row is the current and the selected one: 增加新单 (F12)
// takes its product and quantity, without a click on it first.
TEST_P(OperatorTest, TheNewestHistoryRowIsTheOneANewOrderCopies) {
    QRN_START_SERVER(sys);
    Desk desk(sys);
    const QDate day = QDate::currentDate().addDays(-3);
    desk.run.sql(
        "INSERT INTO QRNLDZL (XH, HH, DH, GLHH, MC, DJHM, JYLX, JYDATA, TIM, RZBZ, JSR, DJLX, DJLXSM, "
        "SPCODE, SPNAME, SL, DJ, JE, SS, LOCKED, FKFS) VALUES (500, 101, '01', 'A001', '张三', 'D500', "
        "'销售', ?, '17:01:23', 3, '管理员', 'X', '正下单', '1002', '矿泉水', 4, 15, 60, 60, 0, '现金')",
        {day});
    Tfrmqrnmain& w = *desk.run.win;
    desk.ring();
    ASSERT_EQ(desk.run.dm->CdsQrnldzl.recordCount(), 1);
    EXPECT_TRUE(w.historyRowSelected()) << "the row painted selected is the current row";
    // The date as the pickers show it, and the date, time and code whole in their columns.
    EXPECT_EQ(w.DBG_Ldzl->cellText(0, "JYDATA"), day.toString("yyyy.MM.dd"));
    for (const char* f : {"JYDATA", "TIM", "SPCODE", "SPNAME", "SL", "JE"}) {
        EXPECT_TRUE(qrn::test::cellTextWhole(*w.DBG_Ldzl, 0, f)) << f << " " << w.DBG_Ldzl->fieldWidth(f);
        EXPECT_TRUE(qrn::test::titleWhole(*w.DBG_Ldzl, f)) << f;
    }
    qrn::test::shotIfAsked(w.DBG_Ldzl, "history.png");
    QString offered;
    ModalSteps steps({[&](QWidget* m) {
        auto& f = *qobject_cast<Tfrmxszl*>(m);
        offered = frmqrndm->CdsQrnldzl.text("SPCODE") + "/" + frmqrndm->CdsQrnldzl.text("SPNAME") + "/" +
                  QString::number(f.xszlxdsl->value());
        f.close();
    }});
    QTest::keyClick(w.Edit1, Qt::Key_F12);
    ASSERT_EQ(steps.done(), 1);
    EXPECT_EQ(offered, "1002/矿泉水/4") << "the last order's line, not the customer's brand 1001";
}

// A form of the menus closes the datasets it read its rows into; the desk's call list and the
// customer's history are read again, not left empty.
TEST_P(OperatorTest, ClosingAListLeavesTheDesksViewsAsTheyWere) {
    QRN_START_SERVER(sys);
    Desk desk(sys);
    Tfrmqrnmain& w = *desk.run.win;
    desk.run.sql(
        "INSERT INTO QRNLDZL (XH, HH, DH, GLHH, MC, DJHM, JYLX, JYDATA, RZBZ, JSR, DJLX, DJLXSM, SPCODE, "
        "SPNAME, SL, DJ, JE, SS, LOCKED, FKFS) VALUES (500, 101, '01', 'A001', '张三', 'D500', '销售', ?, 0, "
        "'管理员', 'X', '正下单', '1002', '矿泉水', 4, 15, 60, 60, 0, '现金')",
        {QDate::currentDate().addDays(-3)});
    desk.ring();
    ClientDataSet& calls = desk.run.dm->CdsQrnldls;
    ClientDataSet& history = desk.run.dm->CdsQrnldzl;
    ASSERT_EQ(calls.recordCount(), 1);
    ASSERT_EQ(history.recordCount(), 1);
    const int columns = w.DBG_ldls->model()->columnCount();
    for (const char* command : {"qrnmain_jxc2", "qrnmain_jxc9"}) {  // 发货管理, 单据查询
        SCOPED_TRACE(command);
        QAction* a = w.commands().action(command);
        ASSERT_NE(a, nullptr);
        ModalSteps close({[](QWidget* m) { QTest::keyClick(m, Qt::Key_Escape); }});
        a->trigger();
        ASSERT_EQ(close.done(), 1);
        EXPECT_EQ(calls.recordCount(), 1) << "the call list stays";
        EXPECT_EQ(w.DBG_ldls->model()->columnCount(), columns);
        EXPECT_EQ(history.recordCount(), 1) << "the history stays";
    }
}

// Esc on the desk asks the quit question; Esc on the question only takes it away (否 would
// minimise the desk). The caller-ID device window stands clear of the number display and the
// customer list, and Esc closes it.
TEST_P(OperatorTest, EscOnTheQuitQuestionAndTheDeviceWindow) {
    QRN_START_SERVER(sys);
    Desk desk(sys);
    Tfrmqrnmain& w = *desk.run.win;
    FormMessenger real;
    setMessenger(&real);
    QString question;
    ModalSteps answer({[&](QWidget* m) {
        question = m->findChild<QLabel*>("qt_msgbox_label") ? m->findChild<QLabel*>("qt_msgbox_label")->text() : "";
        QTest::keyClick(m, Qt::Key_Escape);
    }});
    QTest::keyClick(w.Edit1, Qt::Key_Escape);
    setMessenger(&desk.run.ui.m);
    ASSERT_EQ(answer.done(), 1);
    EXPECT_EQ(question, kQuitQuestion);
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.isMinimized()) << "Esc is not 否";
    EXPECT_FALSE(programEndRequested());

    w.commands().action("qrnmain_file18")->trigger();  // 设备管理
    QListWidget* log = w.commands().deviceLog();
    ASSERT_TRUE(log->isVisible());
    const QRect covered = log->frameGeometry();
    for (QWidget* kept : std::initializer_list<QWidget*>{w.lab_dhhm, w.DBG_Yhzl}) {
        const QRect at(kept->mapToGlobal(QPoint(0, 0)), kept->size());
        EXPECT_FALSE(covered.intersects(at)) << kept->objectName().toStdString();
    }
    log->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(log));
    QTest::keyClick(log, Qt::Key_Escape);
    EXPECT_FALSE(log->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Engines, OperatorTest, ::testing::ValuesIn(qrn::test::engines()),
                         qrn::test::engineParamName);
