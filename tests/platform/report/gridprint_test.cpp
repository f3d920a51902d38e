// The grid print: the grid fitted to the page width, headers and page numbers on every page,
// the texts before and after the grid with their substitutions.
#include "gridprint.h"

#include <gtest/gtest.h>

#include "pdftext.h"
#include "qtprint.h"
#include "testdb.h"

using namespace qrn::report;

TEST(GridPrint, PagesCarryHeaderTitlesAndNumbers) {
    // The macro returns from the function it stands in when pdftotext is missing, so it has to
    // stand in the test body itself and not in a helper.
    QRN_NEED_PDFTOTEXT();
    qrn::test::TempDir dir;
    GridPrintData g;
    g.titles = QStringList{"卡号", "名称", "余额"};
    g.alignments = {Qt::AlignLeft, Qt::AlignLeft, Qt::AlignRight};
    // Padding to four digits, K0001 to K0090, keeps one card number from being part of another, so
    // a count of exactly one shows that no row is lost or repeated at a page break.
    for (int i = 1; i <= 90; ++i)
        g.rows.append({QStringLiteral("K%1").arg(i, 4, 10, QChar('0')), "客户", "1.00"});
    g.footer = QStringList{"", "", "90.00"};
    GridPrint gp;
    gp.setGrid(g);
    gp.setPageHeader("客户清单\n第二行");
    gp.setSubstitutions({{"%[Today]", "打印日期:2026年03月05日"}, {"%[Zbr]", "制表人:张三"}});
    gp.setLandscape(true);
    Report& r = gp.prepared();
    // No title is set here: the first line of the page header serves as the report's title.
    EXPECT_EQ(r.title(), "客户清单");
    int pages = 0;
    ASSERT_EQ(r.printToPdf(dir.file("g.pdf"), &pages), "");
    ASSERT_GE(pages, 2);
    const QString all = qrn::test::pdfText(dir.file("g.pdf"));
    for (int i = 1; i <= 90; ++i)
        EXPECT_EQ(all.count(QStringLiteral("K%1").arg(i, 4, 10, QChar('0'))), 1) << i;
    for (int page = 1; page <= pages; ++page) {
        const QString text = qrn::test::pdfText(dir.file("g.pdf"), page, page);
        EXPECT_TRUE(text.startsWith("客户清单\n第二行\n")) << text.toStdString();
        EXPECT_TRUE(text.contains("卡号名称余额")) << "titles on page " << page;
        EXPECT_TRUE(text.contains(QStringLiteral("共%1页,第%2页").arg(pages).arg(page)))
            << text.toStdString();
        // The date stands in the text before the grid and so prints on page 1 only; the other
        // substituted text follows the grid and prints on the last page only.
        EXPECT_EQ(text.contains("打印日期:2026年03月05日"), page == 1);
        EXPECT_EQ(text.contains("制表人:张三"), page == pages);
    }
    EXPECT_TRUE(all.contains("90.00\n制表人:张三"));
}

TEST(GridPrint, AWideGridIsScaledToThePageWidth) {
    GridPrintData g;
    for (int c = 0; c < 30; ++c) g.titles << QStringLiteral("很长很长的列标题%1").arg(c);
    g.rows.append(QStringList(30, "内容"));
    GridPrint gp;
    gp.setGrid(g);
    const ReportTemplate& t = gp.prepared().reportTemplate();
    // std::get throws, and so fails the test, if body entry 1 is not a data section.
    const DataSection& d = std::get<DataSection>(t.body.at(1));
    ASSERT_EQ(d.header.objects.size(), 30);
    EXPECT_NEAR(d.header.objects.last().rect.right(), 206, 0.01) << "portrait A4 less 2 mm on each side";
    EXPECT_LT(d.header.objects.first().font.pointSize, 9) << "the text shrinks with the grid";

    GridPrintData narrow;
    narrow.titles = QStringList{"卡号"};
    narrow.rows.append({"K1"});
    // The same GridPrint takes a second grid, and the scaling of the wide one must not carry over
    // to its widths or its 9 point text.
    gp.setGrid(narrow);
    const DataSection& n = std::get<DataSection>(gp.prepared().reportTemplate().body.at(1));
    EXPECT_LT(n.header.objects.last().rect.right(), 30) << "a narrow grid keeps its widths";
    EXPECT_EQ(n.header.objects.first().font.pointSize, 9);
}
