// The branch report form over a stand-in server: the month rules of the large-customer panel
// before any SELECT or call, the rotating month and the day columns, the all-units question, and
// a code that no panel serves.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QProcess>
#include <QPushButton>

#include "definevar.h"
#include "fakes.h"
#include "frmqrnreportfgs.h"
#include "qrndm.h"
#include "qrngrid.h"
#include "reportpanel.h"
#include "reportprint.h"
#include "settings.h"
#include "testdb.h"

using namespace qrn::client;
using namespace qrn::client::test;

namespace {
// Runs the branch form on one report code against a FakeServer, with the session globals, tables
// and answers it needs. The constructor opens the form, which already sends its first query; a
// test then sets the period, queues answers, calls query(), generate() or a click handler, and
// reads the recorded SELECTs, calls and messages. The form reaches the data module through the
// global frmqrndm, so the destructor deletes the form before it clears that pointer. Output and
// popup hooks are global too, and a test that sets one removes it again.
struct FormRun {
    // Globals and tables must be complete before the form is built, because FormShow() queries at
    // once.
    explicit FormRun(const QString& code) : dm(nullptr, &server) {
        resetSession();
        appdir = dir.path();  // the error log of refused SELECTs goes there
        frmqrndm = &dm;
        pstr_user.DH = "01";
        pstr_user.SM = "管理员";
        // The form takes its first period from here: the commission test never sets one and still
        // expects 20100301 to 20100331 in the calls.
        pstr_xtcs.MONTHFROM = QDate(2010, 3, 1);
        pstr_xtcs.MONTHTO = QDate(2010, 3, 31);
        pstr_bbdm = {code, {}};
        server.tables["BB_DKHTJB"] = table({"DH", "GLHH", "X_SKS:float", "X_MKS:float"}, {});
        server.tables["BB_KHXSRMXHZ"] = table({"DH", "GLHH", "HJ:float"}, {});
        server.tables["BB_YJKHMXB"] =
            table({"DH", "HH:float", "GLHH", "LOCKED:float"}, {{"01", 12, "C12", 1}});
        server.tables["BB_SSTC"] = table({"DH", "SSY", "SSYDM", "HJSSSL:float", "HJSSTC:float", "HJTC:float"},
                                         {{"01", "李四", "S01", 12, 6, 6}});
        server.tables["BB_SPXSHZ"] = table({"DH", "SPCODE", "SRJE:float", "MLJE:float"}, {});
        server.onCall = [](const QString&, const QStringList&) { return QStringLiteral("Y"); };
        form = std::make_unique<Tfrmqrnreportfgs>();
        form->FormShow();
    }
    ~FormRun() {
        form.reset();
        frmqrndm = nullptr;
        appdir.clear();
    }
    // The report SELECTs sent, without the column-rights lookups.
    QList<qrn::wire::OpenRequest> reportOpens() const {
        // Builds a copy in sending order, so last() is the newest report SELECT and clearing
        // server.opens later does not change a list already taken.
        QList<qrn::wire::OpenRequest> out;
        for (const auto& o : server.opens)
            if (!o.sql.contains("USERMENU")) out << o;
        return out;
    }
    void period(QDate from, QDate to) {
        form->current()->from->setDate(from);
        form->current()->to->setDate(to);
    }
    qrn::test::TempDir dir;
    MessengerScope ui;
    FakeServer server;
    Tfrmqrndm dm;
    std::unique_ptr<Tfrmqrnreportfgs> form;
};
}  // namespace

TEST(ReportForm, LargeCustomerMonthRulesStopQueryAndGenerate) {
    FormRun run("bb_dkhtjb");
    ASSERT_TRUE(run.form->current());
    EXPECT_EQ(run.reportOpens().size(), 1) << "the opening query";
    run.ui.m.shown.clear();
    run.server.opens.clear();
    struct Case {
        QDate from, to;
        QString message;
    };
    // The first range ends before it starts. The second counts 13 months, November to November.
    // The third lies within one year but runs backwards, and it gets the year message as well.
    const Case cases[] = {{{2011, 1, 1}, {2010, 12, 1}, "年份选择不对"},
                          {{2010, 11, 1}, {2011, 11, 1}, "统计月份不能超过12个月"},
                          {{2010, 8, 1}, {2010, 3, 1}, "年份选择不对"}};
    for (const Case& c : cases) {
        run.ui.m.shown.clear();
        run.period(c.from, c.to);
        run.form->query();
        // The answer is there in case generate() asks, yet the rules must stop it earlier, as the
        // empty list of questions shows below.
        run.ui.m.answers << true;
        run.form->generate();
        // The same message twice: once from query() and once from generate().
        EXPECT_EQ(run.ui.m.texts(), QStringList({c.message, c.message})) << c.from.toString().toStdString();
        EXPECT_EQ(run.ui.m.shown.front().seconds, 5);
    }
    EXPECT_TRUE(run.reportOpens().isEmpty());
    EXPECT_TRUE(run.server.calls.isEmpty());
    EXPECT_TRUE(run.ui.m.questions.isEmpty());

    // Twelve months across a year end pass; the months run from the from-month on.
    run.ui.m.answers.clear();
    run.ui.m.shown.clear();
    run.period({2010, 3, 1}, {2011, 2, 1});
    run.form->query();
    EXPECT_TRUE(run.ui.m.shown.isEmpty());
    ASSERT_EQ(run.reportOpens().size(), 1);
    EXPECT_TRUE(run.reportOpens()[0].sql.contains("BB_DKHTJB"));
    // The key is the two months as yyyyMM put together, 201003 and 201102, without days.
    EXPECT_EQ(run.reportOpens()[0].params.value("key").toString(), "201003201102");
    qrn::grid::QrnGrid& g = *run.form->current()->grid;
    // The month columns start at index 7 with the from-month, March. Index 30 is the last of the
    // panel's 31 columns and holds February, the to-month.
    EXPECT_EQ(g.fieldAt(7), "X_SKS3");
    EXPECT_EQ(g.column("X_SKS3")->title, "3月份|送货");
    EXPECT_EQ(g.fieldAt(30), "X_MKS2");
    run.ui.m.answers << true;
    run.form->generate();
    ASSERT_EQ(run.server.calls.size(), 1);
    // The call carries the days exactly as picked, so the to-date stays the first of February and
    // is not moved to the month's end.
    EXPECT_EQ(run.server.calls[0].second,
              QStringList({"01", "20100301", "20110201", "", "", "bb_dkhtjb", ""}));
}

TEST(ReportForm, DayColumnsFollowThePeriod) {
    FormRun run("bb_khxsrmxhz");
    qrn::grid::QrnGrid& g = *run.form->current()->grid;
    run.period({2010, 1, 20}, {2010, 2, 10});
    run.form->query();
    // The day columns start at index 6. From 20 January to 10 February there are 12 + 10 = 22
    // days, so the last one sits at 6 + 21 = 27.
    EXPECT_EQ(g.fieldAt(6), "DAY20");
    EXPECT_EQ(g.column("DAY20")->title, "01.20");
    EXPECT_EQ(g.fieldAt(27), "DAY10");
    EXPECT_EQ(g.column("DAY10")->title, "02.10");
    int shown = 0;
    // Adds up the visible flags over all 31 day fields, which proves that days outside the period
    // are hidden and not just moved.
    for (int d = 1; d <= 31; ++d) shown += g.columnVisible(QStringLiteral("DAY%1").arg(d));
    EXPECT_EQ(shown, 22);
    EXPECT_FALSE(g.columnVisible("KHLX")) << "按商品汇总 is checked";
}

TEST(ReportForm, AllUnitsAnsweredNoCallsNothing) {
    FormRun run("bb_spxshz");
    run.form->current()->unitBox->setChecked(false);
    run.form->generate();
    EXPECT_EQ(run.ui.m.questions, QStringList{"提示: 真的生成所有店的报表吗?"});
    EXPECT_TRUE(run.server.calls.isEmpty());
}

TEST(ReportForm, CodeWithoutPanelLeavesTheFormEmpty) {
    FormRun run("bb_none");
    // With no panel there is no current(), so query() and generate() have to return before they
    // use it.
    EXPECT_EQ(run.form->current(), nullptr);
    run.form->query();
    run.form->generate();
    EXPECT_TRUE(run.reportOpens().isEmpty());
    EXPECT_TRUE(run.ui.m.shown.isEmpty());
}

TEST(ReportForm, ReceivablesRowOpensTheCustomersDebtsUnderItsOwnCode) {
    FormRun run("bb_yjkhmxb");
    QStringList seen;
    // Records the report code as it stands during the popup. It must be "yhzlpop" there and the
    // form's own code again afterwards, or later queries would run under the wrong one.
    setPopqk([&](const QString& hh) { seen << hh + ":" + pstr_bbdm.BBDM; });
    run.form->DBG_yjkhmxbDblClick();
    EXPECT_EQ(seen, QStringList{"12:yhzlpop"});
    EXPECT_EQ(pstr_bbdm.BBDM, "bb_yjkhmxb");
    // The payment kind "所有" adds no condition; without a unit list no unit matches.
    const auto open = run.reportOpens().last();
    EXPECT_FALSE(open.sql.contains("FKFS"));
    EXPECT_EQ(open.params.value("bbdm").toString(), "bb_yjkhmxb");
    EXPECT_TRUE(open.sql.contains(" 1=2 "));
    frmqrndm->Cdsbb_yjkhmxb.close();
    run.form->DBG_yjkhmxbDblClick();
    EXPECT_EQ(seen.size(), 1) << "a closed dataset opens nothing";
    // The hook holds a reference to the local list, so it must not outlive the test.
    setPopqk(nullptr);
}

TEST(ReportForm, CommissionTemplatePrintReadsThePeriodAndTheRows) {
    const QString bin = qEnvironmentVariable("QRN_BIN_DIR");
    if (bin.isEmpty()) GTEST_SKIP() << "QRN_BIN_DIR names no build with the shipped templates";
    FormRun run("bb_sstc");
    // The templates are read from the build's folder, so appdir leaves the temporary folder for
    // the print and is set back afterwards.
    appdir = bin + "/";
    setSetting("打印预览", "预览");
    qrn::test::TempDir out;
    QString pdf;
    // Takes the place of the real output and writes a PDF. A path that is still empty later means
    // that nothing was printed.
    setReportOutput([&](qrn::report::Report& r, const QString&) {
        pdf = out.path() + "sstc.pdf";
        r.printToPdf(pdf);
    });
    run.form->query();
    run.form->printself(false);
    setReportOutput(nullptr);
    clearSettings();
    appdir = run.dir.path();
    ASSERT_FALSE(pdf.isEmpty());
    QProcess p;
    // Needs the pdftotext tool; "-" sends the text to standard output, where the test reads it.
    p.start("pdftotext", {"-layout", pdf, "-"});
    p.waitForFinished();
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains("统计周期:2010年03月01日至2010年03月31日")) << text.toStdString();
    EXPECT_TRUE(text.contains("截止日期: 2010年03月31日")) << text.toStdString();
    EXPECT_TRUE(text.contains("李四")) << text.toStdString();
}

TEST(ReportForm, CommissionGeneratesPerDelivererAfterOneQuestion) {
    FormRun run("bb_sstc");
    run.form->dbl_sstc_ssy->addItem("李四", "S01");
    run.form->dbl_sstc_ssy->addItem("王五", "S02");
    // Unticked means every deliverer in the list. Each gets a call of its own, with the name and
    // not the code S01 as the last argument.
    run.form->cb_sstcssy->setChecked(false);
    run.ui.m.answers << true;
    run.form->generate();
    EXPECT_EQ(run.ui.m.questions, QStringList{"提示: 真的生成吗?"});
    ASSERT_EQ(run.server.calls.size(), 2);
    EXPECT_EQ(run.server.calls[0].second,
              QStringList({"01", "20100301", "20100331", "", "", "bb_sstc", "李四"}));
    EXPECT_EQ(run.server.calls[1].second.last(), "王五");
}

TEST(ReportForm, CashJournalWithoutUnitChoiceDisablesItsDayButtons) {
    FormRun run("bb_xjrbb");
    ReportPanel* p = run.form->current();
    EXPECT_EQ(p->from->date(), QDate::currentDate());
    p->unitBox->setChecked(false);
    run.form->cb_xjrbbselectcdClick();
    for (const char* name : {"btnxjrbbcx", "btnxjrbbprint", "btnxjrbbexcel", "btnxjrbbsave"})
        EXPECT_FALSE(p->findChild<QWidget*>(name)->isEnabled()) << name;
    EXPECT_TRUE(p->btnsc->isEnabled());
    EXPECT_TRUE(run.reportOpens().last().sql.contains(" 1=2 "));
    // 加锁 then acts on the user's own unit.
    run.form->btnwzzdlockedClick();
    ASSERT_FALSE(run.server.calls.isEmpty());
    EXPECT_EQ(run.server.calls.last().first, "lockedandunlocked");
    // The key is the same day twice, as for a period of one day, and "01" comes from pstr_user.DH.
    EXPECT_EQ(run.server.calls.last().second,
              QStringList({"01", p->from->date().toString("yyyyMMdd").repeated(2), "locked"}));
    EXPECT_EQ(run.ui.m.texts().last(), "加锁成功! ");
}
