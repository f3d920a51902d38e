// Rendering: a delivery slip printed to PDF and read back, pages with repeated headers and
// page numbers, a long text cut between its lines, groups with sums, unknown names, the
// printer choice and the preview window.
#include <gtest/gtest.h>

#include <QPrintPreviewDialog>
#include <QPrinter>
#include <functional>

#include "pdftext.h"
#include "qtprint.h"
#include "report.h"
#include "scriptfunctions.h"
#include "templatefiles.h"
#include "testdb.h"

using namespace qrn::report;

namespace {

// The columns of the slip's dataset. The order is shared with slipLine, which gives its 20 values
// by position, so a name added or moved here needs the same change there.
const QStringList kSlipFields = {"HH",   "DH",      "DJHM",   "JYDATA", "GLHH", "MC", "DZ",
                                 "DHHM", "SSY",     "SPNAME", "UNIT",   "SL",   "DJ", "JE",
                                 "SS",   "SPNAMEH", "HTS",    "BZ",     "FKFS", "JSR"};

// One row in the order of kSlipFields. The amount JE is worked out as sl * dj, so the two lines
// used below give 2 * 10 = 20 and 5 * 20 = 100, together the 120 that the test passes as the
// total.
QVariantList slipLine(const QString& product, double sl, double dj) {
    return {123.0,
            "01",
            "D20260305001",
            QDate(2026, 3, 5),
            "K0088",
            "张三",
            "东风路12号",
            "13800138000",
            "李四",
            product,
            "桶",
            sl,
            dj,
            sl * dj,
            0.0,
            "怡宝",
            1.0,
            "",
            "欠款",
            "王五"};
}

// Database answers for returnqk: a balance of 20 and 90.50 of posted debt.
std::optional<QVariantList> fakeQuery(const QString& sql, const QVariantMap&) {
    // The answer is picked by a piece of the SQL text, and the order of the checks counts: a
    // statement naming QRNLDZL gets the debt even if it also sums QPSL. The slip's 欠款:70.50 is
    // 90.50 less the 20.00 of the last answer, and 欠桶:3 comes from the second.
    if (sql.contains("QRNLDZL")) return QVariantList{2, 90.5};
    if (sql.contains("SUM(QPSL)")) return QVariantList{1, 3};
    return QVariantList{1, 20.0};
}

// What one print run gave. The text stays empty when printing failed or produced no page, so tests
// look at the error first.
struct Printout {
    QString error;
    int pages = 0;
    QString text;
};

// Prints to out.pdf in the test's folder and reads pages first to last back, 0 meaning no limit.
// The file stays there, so a test can read single pages from it afterwards; a second call in the
// same folder overwrites it.
Printout printToText(Report& r, const qrn::test::TempDir& dir, int first = 0, int last = 0) {
    Printout p;
    const QString file = dir.file("out.pdf");
    p.error = r.printToPdf(file, &p.pages);
    if (p.error.isEmpty() && p.pages > 0) p.text = qrn::test::pdfText(file, first, last);
    return p;
}

}  // namespace

TEST(ReportRender, DeliverySlipPrintsToPdf) {
    QRN_NEED_PDFTOTEXT();
    qrn::test::TempDir dir;
    // The path is checked on the next line because findfr3 may also answer with a file beside the
    // program, while this test is about the copy in fr3/.
    const QString path = findfr3(qEnvironmentVariable("QRN_BIN_DIR"), "ldzldj.fr3", "ldzldj.fr3");
    ASSERT_TRUE(path.endsWith("/fr3/ldzldj.fr3")) << "the build copies the templates: " << path.toStdString();
    MemoryDataSource data;
    data.setDataset("系统参数", {"DH", "MC"}, {{"01", "清泉水站"}});
    data.setDataset("交易资料", kSlipFields, {slipLine("桶装纯净水", 2, 10), slipLine("天然矿泉水", 5, 20)});
    Report r;
    ASSERT_EQ(r.loadFromFile(path), "");
    ReportVariables vars;
    vars[0] = "120";
    vars[1] = "100";
    r.setVariables(vars);
    // The handler keeps the address of fns, and fns reads the variables through a reference to r
    // at the time of the call. Both objects, and the data source, therefore have to live until
    // printing is done.
    ScriptFunctions fns([&r] { return r.variables(); }, fakeQuery);
    r.setFunctionHandler(std::bind_front(&ScriptFunctions::call, &fns));
    r.setDataSource(&data);

    const Printout p = printToText(r, dir);
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.pages, 1);
    // Unknown names do not make printing fail, they only leave warnings, so an empty list is what
    // shows that the template's fields, functions and variables were all resolved.
    EXPECT_TRUE(r.warnings().isEmpty()) << r.warnings().join("; ").toStdString();
    for (const char* expected : {"清泉水站送货单",
                                 "单号:D20260305001",
                                 "日期:2026-03-05",
                                 "卡号:K0088",
                                 "送水员:李四",
                                 "客户:张三",
                                 "地址:东风路12号",
                                 "桶装纯净水",
                                 "天然矿泉水",
                                 "10.00",
                                 "20.00",
                                 "100.00",
                                 "怡宝1",
                                 "合计金额:120.00",
                                 "大写:壹佰贰拾元整",
                                 "实收:100.00",
                                 "欠款:70.50",
                                 "欠桶:3",
                                 "经手人:王五",
                                 "共1页,第1页"})
        EXPECT_TRUE(p.text.contains(QString::fromUtf8(expected))) << expected << "\n" << p.text.toStdString();
}

TEST(ReportRender, RowsRunOverPagesWithHeadersAndPageNumbers) {
    QRN_NEED_PDFTOTEXT();
    qrn::test::TempDir dir;
    Report r;
    // The sheet is kept small, 100 by 60 mm, so that a few rows are enough to fill several pages.
    ASSERT_EQ(r.loadFromText(QStringLiteral(R"(<report title="清单">
  <page width="100" height="60" left="5" top="5" right="5" bottom="5"/>
  <pageheader height="6"><text w="90" h="6">清单第[Page]页</text></pageheader>
  <data dataset="行">
    <header height="6"><text w="90" h="6">表头标题</text></header>
    <row height="6"><text w="90" h="6">[Line]号[行."NAME"]</text></row>
    <footer height="6"><text w="90" h="6">合计[SUM(行."N")]</text></footer>
  </data>
  <pagefooter height="5"><text w="90" h="5">共[Pages]页,第[Page]页</text></pagefooter>
</report>)")),
              "");
    MemoryDataSource data;
    data.setDataset("行", {"NAME", "N"});
    for (int i = 1; i <= 14; ++i) data.appendRow("行", {QStringLiteral("甲%1乙").arg(i), i});
    r.setDataSource(&data);
    // 50 mm of body less 6 of page header and 5 of page footer: the table header and 5 rows a page.
    const Printout all = printToText(r, dir);
    ASSERT_EQ(all.error, "");
    // At 5 rows a page the 14 rows fall as 5, 5 and 4. On the third page the table header, four
    // rows and the footer take 6 + 24 + 6 = 36 of the 39 mm between page header and page footer,
    // so no fourth page is needed.
    EXPECT_EQ(all.pages, 3);
    // The 乙 after the number ends the name, so the search for row 1 does not also match rows 10 to
    // 14.
    for (int i = 1; i <= 14; ++i)
        EXPECT_EQ(all.text.count(QStringLiteral("%1号甲%1乙").arg(i)), 1) << i << all.text.toStdString();
    // 1 + 2 + ... + 14 = 105: the sum in the footer runs over the rows of all pages, not just
    // those of the last one.
    EXPECT_TRUE(all.text.contains("合计105"));
    for (int page = 1; page <= 3; ++page) {
        const QString text = qrn::test::pdfText(dir.file("out.pdf"), page, page);
        EXPECT_TRUE(text.contains(QStringLiteral("清单第%1页").arg(page))) << text.toStdString();
        EXPECT_TRUE(text.contains("表头标题")) << "page " << page;
        // The total of 3 already has to be right on page 1, so the page count must be known before
        // the first page footer is drawn.
        EXPECT_TRUE(text.contains(QStringLiteral("共3页,第%1页").arg(page))) << text.toStdString();
    }
    // Page 1 ends with row 5, so page 2 goes on with row 6 directly below the repeated page header
    // and table header.
    EXPECT_TRUE(qrn::test::pdfText(dir.file("out.pdf"), 2, 2).startsWith("清单第2页\n表头标题\n6号甲6乙"));
}

TEST(ReportRender, ALongTextIsCutBetweenItsLines) {
    QRN_NEED_PDFTOTEXT();
    qrn::test::TempDir dir;
    Report r;
    ASSERT_EQ(r.loadFromFile(findfr3(qEnvironmentVariable("QRN_BIN_DIR"), "ldzldd.fr3", "ldzldd.fr3")), "");
    QStringList lines;
    for (int i = 1; i <= 150; ++i)
        lines << QStringLiteral("%1  :  桶装水第%2行  数量: %3").arg(i).arg(i).arg(i % 7);
    ReportVariables vars;
    // The 150 lines reach the template as one variable, so the page break has to fall inside a
    // single text and not between rows of a dataset.
    vars[0] = lines.join('\n');
    r.setVariables(vars);
    MemoryDataSource data;
    data.setDataset("系统参数", {"MC"}, {{"清泉水站"}});
    r.setDataSource(&data);
    const Printout p = printToText(r, dir);
    ASSERT_EQ(p.error, "");
    EXPECT_GE(p.pages, 2);
    // The line breaks on both sides make a match only if the line stands alone and complete; a
    // line cut through its height or drawn on both pages would fail the count. The marker %1
    // occurs twice and one arg call fills both places.
    for (int i = 1; i <= 150; ++i)
        EXPECT_EQ(p.text.count(QStringLiteral("\n%1:桶装水第%1行数量:%2\n").arg(i).arg(i % 7)), 1)
            << "line " << i << " once and whole";
    EXPECT_TRUE(p.text.contains(QStringLiteral("共%1页,第%1页").arg(p.pages)));
}

TEST(ReportRender, GroupsCloseWithTheirOwnSums) {
    QRN_NEED_PDFTOTEXT();
    qrn::test::TempDir dir;
    Report r;
    // Inside the condition attribute the quotes around the field name are written as &quot;, since
    // a plain quote would end the attribute; in element text they can stand as they are.
    ASSERT_EQ(r.loadFromText(QStringLiteral(R"(<report>
  <page size="A4"/>
  <data dataset="交易资料">
    <group condition="[交易资料.&quot;DJHM&quot;]">
      <header height="6"><text w="100" h="6">单据[交易资料."DJHM"]</text></header>
      <footer height="6"><text w="100" h="6">小计[SUM(交易资料."JE")|0.00]末行[交易资料."SPNAME"]</text></footer>
    </group>
    <row height="6"><text w="100" h="6">[交易资料."SPNAME"]</text></row>
    <footer height="6"><text w="100" h="6">总计[SUM(交易资料."JE")|0.00]</text></footer>
  </data>
  <summary height="6"><text w="100" h="6">首行[交易资料."SPNAME"]</text></summary>
</report>)")),
              "");
    MemoryDataSource data;
    // The rows lie in order of DJHM, so each number forms one run and one group. D3 has two equal
    // amounts, which both have to count: 1 + 1 = 2.00.
    data.setDataset(
        "交易资料", {"DJHM", "SPNAME", "JE"},
        {{"D1", "甲", 10.0}, {"D1", "乙", 2.5}, {"D2", "丙", 7.0}, {"D3", "丁", 1.0}, {"D3", "戊", 1.0}});
    r.setDataSource(&data);
    const Printout p = printToText(r, dir);
    ASSERT_EQ(p.error, "");
    // The group sums start afresh, 12.50, 7.00 and 2.00, while the data footer adds up all rows to
    // 21.50. A group footer reads its fields from the last row of its own group, although the next
    // group's row is what ends it; the summary after the data reads the first row. Comparing the
    // whole text also rules out stray lines.
    EXPECT_EQ(p.text,
              "单据D1\n甲\n乙\n小计12.50末行乙\n单据D2\n丙\n小计7.00末行丙\n单据D3\n丁\n戊\n小计2.00末行戊\n"
              "总计21.50\n首行甲\n");
}

TEST(ReportRender, UnknownNamesAreReportedAndPrintEmpty) {
    QRN_NEED_PDFTOTEXT();
    qrn::test::TempDir dir;
    Report r;
    // The letters a to e stand between the expressions, so the printed text shows that each
    // unknown one leaves nothing behind.
    ASSERT_EQ(r.loadFromText(QStringLiteral(R"(<report title="标题">
  <summary height="6"><text w="150" h="6">[Title]a[交易资料."NOPE"]b[nosuch(1)]c[ver11]d[其它."X"]e[ver2]</text></summary>
</report>)")),
              "");
    MemoryDataSource data;
    // The dataset exists but has only the column JE, so NOPE is reported as an unknown field,
    // whereas 其它, which is not set at all, is reported as an unknown dataset.
    data.setDataset("交易资料", {"JE"});
    r.setDataSource(&data);
    ReportVariables vars;
    // Variables count from 0 here and from 1 in the template: index 1 is printed by [ver2].
    vars[1] = "二";
    r.setVariables(vars);
    const Printout p = printToText(r, dir);
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.text, "标题abcde二\n");
    // The warnings come in the order in which the names stand in the text.
    EXPECT_EQ(r.warnings(), QStringList({"未知字段: 交易资料.\"NOPE\"", "未知函数: nosuch", "未知变量: ver11",
                                         "未知数据集: 其它"}));
    // The title is set after loading and replaces the one from the template, both for [Title] and
    // for later runs of the same report.
    r.setTitle("送货单");
    EXPECT_EQ(printToText(r, dir).text, "送货单abcde二\n") << "the caller's title wins";
}

TEST(ReportRender, PrintingNeedsAnExistingPrinter) {
    Report r;
    ASSERT_EQ(r.loadFromText(QStringLiteral("<report><summary height=\"5\"/></report>")), "");
    EXPECT_EQ(r.print("没有这台打印机"), "找不到打印机: 没有这台打印机");
}

TEST(ReportRender, PreviewWindowShowsTheReport) {
    Report r;
    ASSERT_EQ(r.loadFromText(QStringLiteral(R"(<report>
  <page width="254" height="93.2"/><summary height="5"><text w="50" h="5">预览</text></summary></report>)")),
              "");
    // The printer is declared before the dialog that works on it, so that it is still there for as
    // long as the dialog uses it.
    QPrinter printer(QPrinter::HighResolution);
    auto dialog = r.createPreview(&printer, nullptr, "送货单打印");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), "送货单打印");
    // The 254 by 93.2 mm sheet is wider than high, so it is expected as a 93.2 by 254 sheet turned
    // on its side. Taking the expected size from QPageSize gives it the same rounding to whole
    // points.
    EXPECT_EQ(printer.pageLayout().fullRectPoints().size(),
              QPageSize(QSizeF(93.2, 254), QPageSize::Millimeter).sizePoints().transposed())
        << "the template's sheet, lying as the template has it";
}
