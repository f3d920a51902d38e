// The water-ticket form against a running system: issue with its seals, sale from issued tickets
// and direct sale, collection that books the prepaid water, and the register's query, status
// change, delete and authenticity check.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>

#include "customerrun.h"
#include "dataaccess.h"
#include "definevar.h"
#include "qrnlp.h"
#include "reportqrn.h"
#include "settings.h"
#include "ticketrules.h"

using namespace qrn::client;
using namespace qrn::client::test;
using qrn::db::Engine;

namespace {

// Runs the ticket form in the modes lp, mp, sp and pc against a started client, once per database
// engine. A test seeds tickets, and a document line where it needs one, then opens the form
// through Form, fills widgets and calls the click and enter handlers directly. Results are read in
// two places: the shared dataset CdsQrnsp holds the current list, and the database shows what was
// booked. Settings and pstr_user are global, so they are set after the client has started and
// before the form opens.
class Tickets : public ::testing::TestWithParam<Engine> {};

// A document line of customer 7 for the ticket functions, loaded into CdsQrnldzl.
void openDocument(CustomerRun& run, const QString& jylx, double sl, double dj) {
    // An ASSERT_ in a helper returns from the helper only, so after a failed insert the calling
    // test still runs on. YDSL 10 is the prepaid quantity that the direct collection test sees
    // fall to 7.
    ASSERT_EQ(
        run.db->exec("INSERT INTO QRNYHZL (XH, HH, DH, GLHH, MC, YDSL) VALUES (7, 7, '01', 'K7', '甲', 10)"),
        "");
    run.addRow(800, 7, "T1", jylx, dj, QDate::currentDate());
    ASSERT_EQ(
        run.db->exec("UPDATE QRNLDZL SET SL = ?, DJ = ?, GLHH = 'K7', MC = '甲' WHERE XH = 800", {sl, dj}),
        "");
    ASSERT_TRUE(Openwithsql(frmqrndm->CdsQrnldzl, "SELECT * FROM QRNLDZL WHERE XH = 800"));
}

// Inserts straight into the table, past the form's checks, so a test can start from a chosen
// state. Card K7, unit 01, product 1001 and quantity 1 are fixed; hh stays 0 unless a test names a
// customer.
void addTicket(CustomerRun& run, int xh, const QString& sphm, const QString& stat, const QString& pch = "P1",
               double hh = 0) {
    ASSERT_EQ(run.db->exec("INSERT INTO QRNSP (XH, SPHM, STAT, PCH, SPCODE, HH, GLHH, DH, SL) "
                           "VALUES (?, ?, ?, ?, '1001', ?, 'K7', '01', 1)",
                           {xh, sphm, stat, pch, hh}),
              "");
}

TicketCall call(const char* mode, const QString& title) {
    TicketCall c;
    c.mode = mode;
    c.title = title;
    c.djhm = "T1";
    return c;
}

// A form in a mode, shown as its opener shows it.
struct Form {
    explicit Form(const TicketCall& c) {
        // The member f is constructed before this body runs, so mode and call are handed over
        // afterwards, and FormShow, called last, finds both in place.
        pstr_bbdm.BBDM = c.mode;
        pstr_bbdm.BBMC = c.title;
        f.takecall(c);
        f.FormShow();
    }
    // Tests that put a Form in an inner block rely on this to have it closed before they read the
    // database.
    ~Form() { f.close(); }
    Tfrmqrnlp f;
};

// A closed dataset and an open one without rows both give an empty list; a test that needs the
// difference must ask active() itself.
QStringList listed() {
    QStringList s;
    ClientDataSet& t = frmqrndm->CdsQrnsp;
    for (int r = 0; t.active() && r < t.recordCount(); ++r) s << t.value(r, "SPHM").toString();
    return s;
}

}  // namespace

TEST_P(Tickets, IssueNumbersTheSeriesSealsItAndStopsAtAnExistingNumber) {
    QRN_START_CLIENT(sys, run);
    openDocument(run, "领票", 3, 0);
    TicketCall c = call("lp", "领票");
    // The end box shows start + quantity - 1: 98 + 3 - 1 = 100, padded to 0100.
    c.first = "0098";
    c.sl = 3;
    c.jydata = "03/05/2026";
    {
        Form form(c);
        Tfrmqrnlp& f = form.f;
        EXPECT_EQ(f.windowTitle(), "领票:从公司总部领水票");
        EXPECT_EQ(f.editlp_end->text(), "0100");
        EXPECT_EQ(f.DTP_lpdate->date(), QDate(2026, 3, 5)) << "the issue date stays the opener's";
        f.DBL_lpr->setCurrentText("张三");
        // Batch and check code are both missing, but a click reports just the first gap; the code
        // is asked for on the next click.
        f.btnlplpClick();
        EXPECT_EQ(run.ui.m.texts(), QStringList{"请输入领票批次号! "});
        f.editlp_pch->setText("B7");
        f.btnlplpClick();
        EXPECT_EQ(run.ui.m.texts().last(), "请输入本次校验码! ");
        f.editlp_xym->setText("k9");
        run.ui.m.shown.clear();
        f.btnlplpClick();
        EXPECT_TRUE(run.ui.m.shown.isEmpty());
        EXPECT_EQ(listed(), QStringList({"0098", "0099", "0100"}));
        f.btnlpsaveClick();
    }
    EXPECT_EQ(run.one("SELECT COUNT(*) FROM QRNSP WHERE DPDJHM = 'T1' AND STAT = '领票' AND PCH = 'B7' "
                      "AND LPR = '张三' AND DH = '01' AND SPNAME = '纯净水'")
                  .toInt(),
              3);
    EXPECT_EQ(run.one("SELECT MMW FROM QRNSP WHERE SPHM = '0099'").toString(), ticketseal("0099", "k9"));
    EXPECT_EQ(run.one("SELECT LPDATE FROM QRNSP WHERE SPHM = '0099'").toDate(), QDate(2026, 3, 5));

    // A second issue runs into 0099.
    c.first = "0097";
    Form again(c);
    again.f.DBL_lpr->setCurrentText("张三");
    again.f.editlp_pch->setText("B8");
    again.f.editlp_xym->setText("k9");
    again.f.editlp_sl->setText("3");
    // 0097 is free and gets listed; 0098 was issued above, so the run ends there and 0097 alone
    // remains in the list.
    again.f.btnlplpClick();
    EXPECT_EQ(run.ui.m.texts().last(), "0098已存在");
    EXPECT_EQ(listed(), QStringList{"0097"});
    // Issued tickets of the document: only those may go from the list.
    again.f.btnlpcxClick();
    EXPECT_EQ(listed(), QStringList({"0098", "0099", "0100"}));
    ASSERT_EQ(run.db->exec("UPDATE QRNSP SET STAT = '卖出' WHERE SPHM = '0098'"), "");
    // The sale was written behind the form's back, so the list is read again before the delete is
    // tried on its first row, 0098.
    again.f.btnlpcxClick();
    again.f.btnlpfpClick();
    EXPECT_EQ(run.ui.m.texts().last(), "此水票因卖出或收回不能删除! ");
    frmqrndm->CdsQrnsp.next();
    again.f.btnlpfpClick();
    again.f.btnlpsaveClick();
    // Three issued less the deleted 0099 leaves two. 0097 is not among them: the query replaced it
    // in the list before any save.
    EXPECT_EQ(run.one("SELECT COUNT(*) FROM QRNSP WHERE DPDJHM = 'T1'").toInt(), 2);
}

TEST_P(Tickets, DirectSaleCreatesTheRangeUnlessItOverlaps) {
    QRN_START_CLIENT(sys, run);
    openDocument(run, "售票", 10, 6.5);
    setSetting("直接卖票", "1");
    TicketCall c = call("mp", "售票/送票");
    c.caption = "售票数量:10张";
    c.first = "101";
    c.last = "110";
    {
        Form form(c);
        EXPECT_EQ(form.f.windowTitle(), "售票数量:10张");
        EXPECT_EQ(form.f.DBL_mpr->currentText(), pstr_user.SM);
        form.f.DBL_mpr->setCurrentText("李四");
        // Added once the form is open, so the overlap has to be found at the click and not from
        // data read earlier.
        addTicket(run, 905, "105", "卖出");
        form.f.btnmpmpClick();
        EXPECT_EQ(run.ui.m.texts(), QStringList{"顺序号从101到110包括已领号码,\n如:105"});
        EXPECT_TRUE(listed().isEmpty());
        ASSERT_EQ(run.db->exec("DELETE FROM QRNSP WHERE XH = 905"), "");
        form.f.btnmpmpClick();
        EXPECT_EQ(listed().size(), 10);
        EXPECT_EQ(listed().first(), "101");
        EXPECT_EQ(listed().last(), "110");
        form.f.btnmpsaveClick();
    }
    // JE is the price of one ticket, 6.5, not the 65 of the whole line.
    EXPECT_EQ(
        run.one("SELECT COUNT(*) FROM QRNSP WHERE STAT = '卖出' AND HH = 7 AND GLHH = 'K7' AND MPR = '李四' "
                "AND DJHM = 'T1' AND SPCODE = '1001' AND JE = 6.5")
            .toInt(),
        10);
}

TEST_P(Tickets, SaleFromIssuedTicketsMarksTheSelectedOnes) {
    QRN_START_CLIENT(sys, run);
    openDocument(run, "售票", 3, 5);
    setSetting("直接卖票", "0");
    addTicket(run, 901, "0001", "领票", "P1");
    addTicket(run, 902, "0002", "领票", "P1");
    addTicket(run, 903, "0003", "卖出", "P1");
    addTicket(run, 904, "0009", "领票", "P2");
    Form form(call("mp", "售票/送票"));
    Tfrmqrnlp& f = form.f;
    f.editmp_sphm->setText("0009");
    f.editmpSphmEnter();
    f.editmp_sphm->setText("0003");
    f.editmpSphmEnter();
    EXPECT_EQ(run.ui.m.texts(), QStringList{"无此水票号! "}) << "0003 is sold already";
    EXPECT_TRUE(f.editmp_sphm->text().isEmpty());
    f.editmp_pch->setText("P1");
    f.editmpPchEnter();
    f.editmp_pch->setText("P2");
    // P1 gave 0001 and 0002, its 0003 being sold. P2 holds only 0009, which is listed already, so
    // this adds nothing.
    f.editmpPchEnter();
    EXPECT_EQ(listed(), QStringList({"0009", "0001", "0002"})) << "listed once each, in the order added";
    f.editmp_begin->setText("0002");
    f.editmpEndEnterFocus();
    EXPECT_EQ(f.editmp_end->text(), "0004") << "start + the line's quantity - 1";
    // 0002 to 0004 covers 0003, which is sold, and 0004, which does not exist, so one ticket
    // remains.
    f.editmpEndEnter();
    EXPECT_EQ(listed(), QStringList{"0002"}) << "the range replaces the list";
    f.editmp_begin->setText("0001");
    f.editmp_end->setText("0009");
    f.editmpEndEnter();
    ASSERT_EQ(listed(), QStringList({"0001", "0002", "0009"}));
    f.N5->trigger();  // selects five rows down from the first: all three
    f.DBL_mpr->setCurrentText("");
    f.btnmpmpClick();
    EXPECT_EQ(run.ui.m.texts().last(), "请选择卖票人! ");
    f.DBL_mpr->setCurrentText("李四");
    f.btnmpmpClick();
    // A ticket added after the marks leaves them in place.
    addTicket(run, 906, "0010", "领票", "P2");
    f.editmp_sphm->setText("0010");
    f.editmpSphmEnter();
    f.btnmpsaveClick();
    // Counts 0001, 0002 and 0009; 0003 was seeded as sold too, but with customer 0 and no seller.
    EXPECT_EQ(run.one("SELECT COUNT(*) FROM QRNSP WHERE STAT = '卖出' AND MPR = '李四' AND HH = 7").toInt(),
              3);
    EXPECT_EQ(run.one("SELECT STAT FROM QRNSP WHERE XH = 906").toString(), "领票");
}

TEST_P(Tickets, DirectCollectionBooksThePrepaidWaterAndLeavesTheTickets) {
    QRN_START_CLIENT(sys, run);
    openDocument(run, "收票", 3, 0);
    setSetting("直接收票", "1");
    for (int i = 1; i <= 3; ++i) addTicket(run, 910 + i, QString("S%1").arg(i), "卖出", "P5", 7);
    // S9 shares the batch but is only issued, not sold, so the batch pick has to leave it out.
    addTicket(run, 920, "S9", "领票", "P5", 7);
    {
        Form form(call("sp", "收票"));
        Tfrmqrnlp& f = form.f;
        EXPECT_EQ(f.windowTitle(), "水票回收:收票");
        EXPECT_FALSE(f.N5->isVisible());
        f.btnspspClick();
        EXPECT_TRUE(run.ui.m.shown.isEmpty()) << "an empty list does nothing";
        f.editsp_pch->setText("P5");
        f.editspPchEnter();
        EXPECT_EQ(listed(), QStringList({"S1", "S2", "S3"}));
        f.DBL_spr->setCurrentText("王五");
        f.btnspspClick();
    }
    // The click itself books one row per ticket, with no save after it. The document's own line
    // has quantity 3, so SL = 1 keeps it out of the count. The prepaid water then drops by three
    // tickets of one each, from 10 to 7.
    EXPECT_EQ(run.one("SELECT COUNT(*) FROM QRNLDZL WHERE HH = 7 AND JYLX = '收票' AND BZ = '水票自动回收' "
                      "AND RZBZ = 3 AND FKFS = '水票' AND DJLXSM = '水票' AND SL = 1 AND SPCODE = '1001'")
                  .toInt(),
              3);
    EXPECT_EQ(run.one("SELECT SPHMFROM FROM QRNLDZL WHERE HH = 7 AND BZ = '水票自动回收' ORDER BY SPHMFROM")
                  .toString(),
              "S1");
    EXPECT_EQ(run.one("SELECT YDSL FROM QRNYHZL WHERE HH = 7").toInt(), 7);
    EXPECT_EQ(run.one("SELECT COUNT(*) FROM QRNSP WHERE STAT = '卖出'").toInt(), 3);
}

TEST_P(Tickets, CollectionMarksSelectedTickets) {
    QRN_START_CLIENT(sys, run);
    setSetting("直接收票", "0");
    for (int i = 1; i <= 3; ++i) addTicket(run, 930 + i, QString("C%1").arg(i), "卖出", "P6", 7);
    // The operator's unit is what the collected tickets get as SPDH.
    pstr_user.DH = "01";
    Form form(call("sp", "收票"));
    Tfrmqrnlp& f = form.f;
    f.editsp_begin->setText("C1");
    f.editsp_end->setText("C2");
    f.editspEndEnter();
    ASSERT_EQ(listed(), QStringList({"C1", "C2"}));
    f.Nall->trigger();
    f.DBL_spr->setCurrentText("王五");
    f.btnspspClick();
    f.btnspsaveClick();
    EXPECT_EQ(
        run.one("SELECT COUNT(*) FROM QRNSP WHERE STAT = '收回' AND SPR = '王五' AND SPDH = '01'").toInt(),
        2);
    EXPECT_EQ(run.one("SELECT COUNT(*) FROM QRNLDZL").toInt(), 0) << "no collection rows";
    f.editsp_begin->setText("C7");
    f.editsp_end->setText("C8");
    f.editspEndEnter();
    EXPECT_EQ(run.ui.m.texts().last(), "无此条件水票号! ");
    f.reject();  // Esc
    EXPECT_FALSE(frmqrndm->CdsQrnsp.active());
}

TEST_P(Tickets, QueryChangeDeleteAndCheck) {
    QRN_START_CLIENT(sys, run);
    addTicket(run, 941, "Q1", "收回", "P7", 7);
    addTicket(run, 942, "Q2", "领票", "P7");
    // Today's date puts Q1 inside the range the form opens with; the seal made from z1 serves the
    // checks at the end.
    ASSERT_EQ(run.db->exec("UPDATE QRNSP SET SPR = '王五', SPDATE = ?, MMW = ? WHERE XH = 941",
                           {QDate::currentDate(), ticketseal("Q1", "z1")}),
              "");
    Form form(call("pc", QString()));
    Tfrmqrnlp& f = form.f;
    EXPECT_EQ(f.windowTitle(), "水票查询");
    EXPECT_TRUE(f.rb_lpr->isChecked());
    f.rb_glhh->setChecked(true);
    f.btnpccxClick();
    EXPECT_TRUE(listed().isEmpty()) << "an empty card lists nothing";
    f.editpc_glhh->setText("K7");
    f.btnpccxClick();
    EXPECT_EQ(listed(), QStringList({"Q1", "Q2"}));
    // click() also emits the clicked signal, as an operator's click does, while setChecked() does
    // not; the date boxes are expected to follow it.
    f.rb_spr->click();
    EXPECT_TRUE(f.cb_sprdate->isChecked());
    EXPECT_FALSE(f.cb_lprdate->isChecked());
    f.DBL_pcspr->setCurrentText("王五");
    f.btnpccxClick();
    ASSERT_EQ(listed(), QStringList{"Q1"});
    f.cb_stat->setCurrentText("卖出");
    // Going back from 收回 to 卖出 undoes the collection alone: collector and date are cleared, the
    // customer's card stays.
    f.btnpcchangeClick();
    EXPECT_EQ(run.one("SELECT STAT FROM QRNSP WHERE XH = 941").toString(), "卖出");
    EXPECT_TRUE(run.one("SELECT SPR FROM QRNSP WHERE XH = 941").isNull());
    EXPECT_TRUE(run.one("SELECT SPDATE FROM QRNSP WHERE XH = 941").isNull());
    EXPECT_EQ(run.one("SELECT GLHH FROM QRNSP WHERE XH = 941").toString(), "K7");

    f.rb_sphm->setChecked(true);
    f.editpc_sphm->setText("Q1");
    f.btnpccxClick();
    f.btnpcdeleteClick();
    EXPECT_EQ(run.ui.m.texts().last(), "此水票因卖出或收回不能删除! ");
    f.cb_stat->setCurrentText("作废");
    f.btnpcchangeClick();
    EXPECT_EQ(run.one("SELECT FPDATE FROM QRNSP WHERE XH = 941").toDate(), QDate::currentDate());
    EXPECT_TRUE(run.one("SELECT GLHH FROM QRNSP WHERE XH = 941").isNull());
    f.editpc_sphm->setText("Q2");
    f.btnpccxClick();
    f.btnpcdeleteClick();
    EXPECT_EQ(run.one("SELECT COUNT(*) FROM QRNSP WHERE XH = 942").toInt(), 0);

    struct Check {
        const char *sphm, *code, *want;
    };
    // Q1 is void by now and still passes: the result depends on number and code, not on the
    // ticket's state.
    for (const Check& c : {Check{"Q1", "z1", "检查通过"}, Check{"Q1", "z2", "检查不能通过"},
                           Check{"Q9", "z1", "无此水票号码"}}) {
        f.edit_checksphm->setText(c.sphm);
        f.edit_checkxym->setText(c.code);
        f.BitBtn2Click();
        EXPECT_EQ(f.edit_checkresult->text(), c.want) << c.sphm << c.code;
    }
}

TEST_P(Tickets, PrintFollowsTheSettingAndPreviewAlwaysPreviews) {
    QRN_START_CLIENT(sys, run);
    QDir().mkpath(appdir + "fr3");
    ASSERT_TRUE(
        QFile::copy(qEnvironmentVariable("QRN_SOURCE_DIR") + "/fr3/qrnsp.fr3", appdir + "fr3/qrnsp.fr3"));
    addTicket(run, 951, "P0001", "卖出", "P8", 7);
    Tfrmreportqrn host;
    // The global points at a local object, so it is cleared again once the form that prints is
    // closed.
    frmreportqrn = &host;
    QStringList runs;  // caption, title and the print choice in force
    const QString pdf = appdir + "tickets.pdf";
    host.setOutput([&](qrn::report::Report& r, const QString& caption) {
        // The setting is recorded during the run because the preview changes it only for its own
        // duration.
        runs << caption + "|" + r.title() + "|" + setting("打印预览");
        EXPECT_EQ(r.printToPdf(pdf), "");
        return true;
    });
    setSetting("打印预览", "打印");
    {
        Form form(call("pc", QString()));
        form.f.rb_pch->setChecked(true);
        form.f.editpc_pch->setText("P8");
        form.f.btnpccxClick();
        form.f.btnlpprintClick();
        form.f.btnlppreviewClick();
    }
    frmreportqrn = nullptr;
    EXPECT_EQ(runs, QStringList({"水票打印|水票打印|打印", "水票预览|水票预览|预览"}));
    EXPECT_EQ(setting("打印预览"), "打印") << "the choice comes back";
    // Without the tool the check of the printed text is left out and the test ends here.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) return;
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput()).contains("P0001"));
}

INSTANTIATE_TEST_SUITE_P(Engines, Tickets, ::testing::ValuesIn(qrn::test::engines()),
                         qrn::test::engineParamName);
