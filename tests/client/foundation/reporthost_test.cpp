// The report host: a delivery slip printed through printdj into a PDF whose text is checked, the
// title of each kind of document, and the printed mark.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include "bbvar.h"
#include "definevar.h"
#include "fakes.h"
#include "printdoc.h"
#include "qrndm.h"
#include "reportqrn.h"
#include "settings.h"
#include "testdb.h"

using namespace qrn::client;
using namespace qrn::client::test;

// Prints one delivery slip from fake server data to a PDF, reads its text back, and checks how
// document kinds map to titles and templates. The print test fills the global data module,
// replaces the output step of the report host with its own function, and runs printdj before
// setprintbz, which marks the printed line on the server.
TEST(ReportHost, DeliverySlipPrintedToPdf) {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
    resetSession();
    clearSettings();
    qrn::test::TempDir dir;
    appdir = dir.path();
    QDir().mkpath(appdir + "fr3");
    // The slip's template comes from the source tree named by QRN_SOURCE_DIR; without that
    // variable the copy fails and the test stops here.
    ASSERT_TRUE(
        QFile::copy(qEnvironmentVariable("QRN_SOURCE_DIR") + "/fr3/ldzldj.fr3", appdir + "fr3/ldzldj.fr3"));
    MessengerScope ui;
    FakeServer server;
    Tfrmqrndm dm(nullptr, &server);
    // The report host has no parameter for its data, so it works through this global. It is reset
    // at the end because dm is a local.
    frmqrndm = &dm;
    const QStringList cols = {
        "XH:float", "DJHM",     "HH",       "DH",       "JYLX", "DJLX", "SPCODE", "SPNAME",
        "SL:float", "DJ:float", "JE:float", "SS:float", "MC",   "FKFS", "JSR",    "PRINTBZ:integer"};
    server.tables["SUM(JE)"] = table({"JE:float", "SS:float"}, {{120.0, 12.5}});
    server.tables["QRNYHZL"] = table({"V:float"}, {{0.0}});
    server.tables["QRNXTCS"] = table({"MC"}, {{"清泉水站"}});
    // 送货 with type X leads to the title 送货单 and so to ldzldj.fr3, the one template copied above.
    server.tables["FROM QRNLDZL"] =
        table(cols, {{1.0, "20260305001", "5", "01", "送货", "X", "1001", "桶装水", 2.0, 60.0, 120.0, 12.5,
                      "李四", "现金", "张三", 0}});
    ASSERT_TRUE(dm.CdsQrnxtcs.open());
    dm.CdsQrnldzl.setCommandText("SELECT * FROM QRNLDZL WHERE DJHM = '20260305001'");
    ASSERT_TRUE(dm.CdsQrnldzl.open());

    Tfrmreportqrn host;
    const QString pdf = appdir + "slip.pdf";
    QString caption;
    // This runs inside printdj, in place of the normal output. An empty string from printToPdf
    // means success.
    host.setOutput([&](qrn::report::Report& r, const QString& c) {
        caption = c;
        EXPECT_EQ(r.printToPdf(pdf), "");
        return true;
    });
    host.printdj();
    EXPECT_EQ(caption, "送货单打印");
    EXPECT_EQ(pstr_bbvar.ver1, "120");
    EXPECT_EQ(pstr_bbvar.ver2, "12.5");
    QProcess p;
    // The final dash makes pdftotext write to standard output, where the test reads it.
    p.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* s : {"清泉水站", "送货单", "20260305001", "桶装水", "120.00", "壹佰贰拾元整", "张三"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();

    // The printed mark on every line.
    host.setprintbz();
    // The slip has a single line, so one apply with one change is expected.
    ASSERT_EQ(server.applies.size(), 1);
    EXPECT_EQ(server.applies[0].changes.size(), 1);
    EXPECT_EQ(server.applies[0].changes[0].values.value("PRINTBZ").toInt(), 1);
    frmqrndm = nullptr;
    appdir.clear();
}

TEST(ReportHost, DocumentTitles) {
    struct Case {
        const char *jylx, *djlx, *spcode, *toolbar, *title, *file;
    };
    // The pairs differ in one input: 借出 gives 借机单 for code 3001 but 送货单 for 1001, and toolbar D
    // turns 收款 into 回桶单. Empty input falls back to the delivery slip.
    const Case cases[] = {
        {"收款", "X", "1001", "X", "收款单", "ldzldj_sk.fr3"},
        {"借出", "X", "3001", "X", "借机单", "ldzldj_jj.fr3"},
        {"借出", "X", "1001", "X", "送货单", "ldzldj.fr3"},
        {"送货", "J", "1001", "X", "进货单", "ldzldj_jh.fr3"},
        {"押机", "X", "1001", "X", "押机单", "ldzldj_yj.fr3"},
        {"收款", "X", "1001", "D", "回桶单", "ldzldj_ht.fr3"},
        {"", "", "", "", "送货单", "ldzldj.fr3"},
    };
    for (const auto& c : cases) {
        const QString title = documentTitle(c.jylx, c.djlx, c.spcode, c.toolbar);
        EXPECT_EQ(title, QString::fromUtf8(c.title)) << c.jylx;
        EXPECT_EQ(documentTemplate(title), c.file) << c.title;
    }
    EXPECT_EQ(shortestDecimal(120), "120");
    EXPECT_EQ(shortestDecimal(12.5), "12.5");
    EXPECT_EQ(shortestDecimal(-0.25), "-0.25");
}
