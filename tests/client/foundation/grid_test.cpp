// The grid widget over a client dataset: columns by field, titles with levels, footers, number
// formats, frozen columns, title clicks, PCGRIDCOL.INI, and the grid helpers of the forms.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QDateEdit>
#include <QTest>

#include "clientdataset.h"
#include "definevar.h"
#include "exportxls.h"
#include "screenshot.h"
#include "workbook.h"
#include "ziparchive.h"
#include "fakes.h"
#include "gridheader.h"
#include "gridfit.h"
#include "gridhelpers.h"
#include "gridlayout.h"
#include "inifile.h"
#include "numberformat.h"
#include "qrngrid.h"
#include "testdb.h"

using namespace qrn::client;
using namespace qrn::client::test;
using qrn::grid::FooterKind;
using qrn::grid::QrnGrid;

namespace {

// Runs the grid widget against a client dataset fed by a fake server, and checks both what the
// grid shows and how the dataset reacts. The fixture opens the dataset, binds it to the grid and
// shows the grid; a test then declares columns, sets footers or calls a form helper such as
// dbgridsort, and reads the result from either side. Layout files and exports go to a temporary
// directory named by the global appdir. Members are destroyed in reverse order, so the grid goes
// before the dataset and the dataset before its server.
class GridTest : public ::testing::Test {
  protected:
    void SetUp() override {
        appdir = dir.path();
        // Rows 2, 3 and 4 carry one flag apiece (rzbz, locked, printbz) and row 1 none, which the
        // colouring test relies on. The sums expected further down come from here too: je is
        // 1234.5 + 0 - 20.25 + 0 = 1214.25 and sl is 2 + 1 + 5 + 0 = 8. Changing a figure changes
        // several tests.
        server.tables.insert("QRNLDZL", table({"xh:float", "djhm", "spcode", "sl:float", "je:float",
                                               "rzbz:float", "locked:float", "printbz:float", "fkfs"},
                                              {{1.0, "D1", "3001", 2.0, 1234.5, 0.0, 0.0, 0.0, "现金"},
                                               {2.0, "D2", "1001", 1.0, 0.0, 3.0, 0.0, 0.0, "欠款"},
                                               {3.0, "D3", "3002", 5.0, -20.25, 0.0, 1.0, 0.0, "现金"},
                                               {4.0, "D4", "2001", 0.0, 0.0, 0.0, 0.0, 1.0, "欠款"}}));
        ds.setRemote(&server);
        ds.setCommandText("SELECT * FROM QRNLDZL");
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs on a
        // closed dataset.
        ASSERT_TRUE(ds.open());
        // The object name is used again by the exports, as the start of the file name and as the
        // name of the sheet.
        grid.setObjectName("DBG_Ldzl");
        grid.resize(700, 300);
        bindGrid(grid, ds);
        // Child widgets report isVisible() only while their parent is shown, so the frozen column
        // test needs this call.
        grid.show();
    }
    // appdir is a global and outlives the fixture; left set, it would hand this test's directory
    // to the next one.
    void TearDown() override { appdir.clear(); }
    qrn::test::TempDir dir;
    MessengerScope ui;
    FakeServer server;
    ClientDataSet ds{"CdsQrnldzllist"};
    QrnGrid grid;
};

}  // namespace

TEST(NumberFormat, Cases) {
    // A tie goes to the even digit, judged on the decimal value: 0.125 gives 0.12, but 0.135 gives
    // 0.14 and 2.675 gives 2.68, although the double nearest to 2.675 lies slightly below it.
    // Sections split at semicolons: the negative section brings its own marks, so -3 becomes (3)
    // without a minus, and an empty quoted zero section shows nothing. A value that rounds to zero
    // loses its minus sign, and an empty format gives the plain number.
    const struct {
        double v;
        const char *format, *text;
    } cases[] = {
        {1234.5, "#,##0.00", "1,234.50"},
        {-1234.5, "#,##0.00", "-1,234.50"},
        {0.125, "0.00", "0.12"},
        {0.135, "0.00", "0.14"},
        {2.675, "0.00", "2.68"},
        {1234567, "#,##0", "1,234,567"},
        {5, "0.##", "5"},
        {5.1, "0.##", "5.1"},
        {0.5, "#.##", ".5"},
        {0, "#,##0.00;-#,##0.00;''", ""},
        {-3, "0;(0)", "(3)"},
        {12, "0元", "12元"},
        {7, "'No.'000", "No.007"},
        {-0.001, "0.00", "0.00"},
        {3.5, "", "3.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qrn::grid::formatNumber(c.v, c.format), c.text) << c.format << " " << c.v;
}

TEST_F(GridTest, ColumnsFollowTheModelUntilDeclared) {
    // With no column declared, the grid offers one column per dataset field, in the dataset's
    // order.
    EXPECT_EQ(grid.fieldOrder().size(), ds.fieldCount());
    EXPECT_EQ(grid.fieldAt(1), "djhm");
    // Declared columns: only those show, in their order, and survive reopening the dataset.
    grid.clearColumns();
    // The names differ in case from the dataset's lower-case fields, so matching has to ignore
    // case.
    grid.addColumn("DJHM", "单据号码");
    grid.addColumn("SL", "数量");
    grid.addColumn("JE", "金额");
    grid.addColumn("NOPE", "无");
    EXPECT_EQ(grid.fieldOrder(), QStringList({"DJHM", "SL", "JE", "NOPE"}));
    const QHeaderView* h = grid.horizontalHeader();
    int shown = 0;
    // The header is asked because NOPE has a place in fieldOrder() but no dataset field behind it:
    // four columns are declared and three are shown.
    for (int s = 0; s < h->count(); ++s) shown += !h->isSectionHidden(s);
    EXPECT_EQ(shown, 3);
    ASSERT_TRUE(grid.moveFieldTo("JE", 0));
    ASSERT_TRUE(grid.setFieldWidth("SL", 77));
    ds.close();
    ASSERT_TRUE(ds.open());
    // sectionOf gives the logical section, which moving a column does not change; visualIndex
    // turns it into the place on screen, 0 being leftmost.
    EXPECT_EQ(h->visualIndex(grid.sectionOf("JE")), 0) << "order kept across a reopen";
    EXPECT_EQ(grid.fieldWidth("SL"), 77);
    // An unknown field and a position past the last column are both refused with false.
    EXPECT_FALSE(grid.moveFieldTo("XX", 0));
    EXPECT_FALSE(grid.moveFieldTo("SL", 9));
    grid.setColumnVisible("SL", false);
    EXPECT_FALSE(grid.columnVisible("SL"));
    // The denial comes first and the request to show second, so this checks that a later
    // setColumnVisible(true) cannot undo it.
    grid.setColumnDenied("JE", true);
    grid.setColumnVisible("JE", true);
    EXPECT_FALSE(grid.columnVisible("JE")) << "a denied column stays hidden";
}

TEST_F(GridTest, TitlesWithLevelsAndNumberFormats) {
    grid.clearColumns();
    grid.addColumn("SPCODE", "第一品牌回桶|代码");
    grid.addColumn("SL", "第一品牌回桶|数量");
    grid.addColumn("JE", "金额");
    // The bar in a title separates its levels, and the header takes the depth of the deepest
    // title: 2 here, although the title of JE has one part.
    EXPECT_EQ(grid.gridHeader()->levels(), 2);
    EXPECT_EQ(grid.gridHeader()->titleParts(grid.sectionOf("SL")), QStringList({"第一品牌回桶", "数量"}));
    grid.setDisplayFormat("JE", "#,##0.00");
    EXPECT_EQ(grid.cellText(0, "JE"), "1,234.50");
    EXPECT_EQ(grid.cellText(0, "SPCODE"), "3001");
    // Grabbing makes the widget paint itself, so the drawing of the two-level header runs as well;
    // the picture's content is not compared.
    const QPixmap shot = grid.grab();
    EXPECT_FALSE(shot.isNull());
}

TEST_F(GridTest, FooterSumsAndCounts) {
    grid.setFooterVisible(true);
    ASSERT_TRUE(grid.setFooter("je", FooterKind::Sum, "0.00"));
    ASSERT_TRUE(grid.setFooter("djhm", FooterKind::Count));
    EXPECT_DOUBLE_EQ(grid.footerValue("JE").toDouble(), 1214.25);
    EXPECT_EQ(grid.footerText("JE"), "1214.25");
    EXPECT_EQ(grid.footerValue("DJHM").toInt(), 4);
    // Two of the four rows, D1 and D3, pass this filter. It stays on to the end of the test, so
    // the later figures count those two only.
    ds.setFilter("FKFS = '现金'");
    ds.setFiltered(true);
    EXPECT_EQ(grid.footerValue("DJHM").toInt(), 2) << "the footer follows the visible rows";
    EXPECT_EQ(grid.footerFields(), QStringList({"je", "djhm"}));

    // hidezerosum: a zero sum hides its column, others show.
    grid.setFooter("sl", FooterKind::Sum);
    // The filter matters here: printbz is 1 only in row D4, which is filtered out, so its sum is
    // 0, while sl still adds up to 2 + 5 = 7.
    grid.setFooter("printbz", FooterKind::Sum);
    // The index counts footers in the order they were set: je 0, djhm 1, sl 2, printbz 3. Starting
    // at 2 examines sl and printbz.
    EXPECT_EQ(hidezerosum(grid, 2), "");
    EXPECT_TRUE(grid.columnVisible("sl"));
    EXPECT_FALSE(grid.columnVisible("printbz"));
    EXPECT_TRUE(grid.columnVisible("je")) << "sums before the first index are left alone";
    // An index beyond the last footer is accepted and gives the same empty result.
    EXPECT_EQ(hidezerosum(grid, 10), "");

    ASSERT_TRUE(grid.setFooterLabel("spcode", "合计"));
    EXPECT_EQ(grid.footerText("SPCODE"), "合计") << "a fixed text beside the sums";
    ASSERT_TRUE(grid.setFooterLabel("djhm", "合计"));
    EXPECT_EQ(grid.footerText("DJHM"), "2") << "a count keeps its figure";
}

TEST_F(GridTest, TitleClickSortsAndASecondClickRestores) {
    QSignalSpy ctrl(&grid, &QrnGrid::titleCtrlClicked);
    dbgridsort(grid, "spcode");
    // The codes 3001, 1001, 3002, 2001 sort to 1001 first, which belongs to the row with XH 2.
    EXPECT_EQ(ds.value(0, "XH").toDouble(), 2.0) << "ascending by SPCODE";
    EXPECT_EQ(grid.titleColor("spcode"), QColor(Qt::red));
    ASSERT_EQ(ds.indexDefs().size(), 1);
    EXPECT_TRUE(ds.indexDefs()[0].name.startsWith("DBGridSortIndexspcode"));
    EXPECT_EQ(ds.indexName(), ds.indexDefs()[0].name);
    // Another column takes over; the first title goes back to the fixed colour.
    dbgridsort(grid, "je");
    EXPECT_TRUE(grid.hasFixedTitleColor("spcode"));
    // The order is numeric and ascending, so the negative amount -20.25 of XH 3 comes first.
    EXPECT_EQ(ds.value(0, "XH").toDouble(), 3.0);
    dbgridsort(grid, "je");
    EXPECT_TRUE(grid.hasFixedTitleColor("je"));
    EXPECT_EQ(ds.value(0, "XH").toDouble(), 1.0) << "unsorted again";
    EXPECT_EQ(ds.indexDefs().size(), 1) << "the one sort index is reused";
    // A blue title of the column rights: the click only gives it the fixed colour.
    grid.setTitleColor("sl", Qt::blue);
    dbgridsort(grid, "sl");
    EXPECT_TRUE(grid.hasFixedTitleColor("sl"));
    // No index is active after the previous column was switched off, and the click on the blue
    // title must not start one.
    EXPECT_TRUE(ds.indexName().isEmpty());

    // A click on a title sorts through the binding; with Ctrl it is the rights hook only.
    const QHeaderView* h = grid.horizontalHeader();
    // The point lies five pixels inside the left edge of the title, in viewport coordinates, which
    // is why the clicks below go to the header's viewport and not to the header itself.
    const QPoint at(h->sectionViewportPosition(grid.sectionOf("djhm")) + 5, 5);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::ControlModifier, at);
    EXPECT_EQ(ctrl.count(), 1);
    EXPECT_TRUE(grid.hasFixedTitleColor("djhm"));
    // Nothing in the test connects this click to sorting; the link comes from bindGrid in SetUp.
    // The fixed colour left by the Ctrl click does not block the sort.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(grid.titleColor("djhm"), QColor(Qt::red));
}

TEST_F(GridTest, SortByALookupColumnUsesItsKey) {
    ClientDataSet products("cds_wzzdss");
    FakeServer s2;
    // The names run in a different order from the codes, so the two ways of sorting can be told
    // apart: by code 1001 with Z桶 comes first, by the displayed name A桶 would.
    s2.tables.insert("WZZD", table({"spcode", "sm"},
                                   {{"1001", "Z桶"}, {"2001", "A桶"}, {"3001", "M桶"}, {"3002", "B桶"}}));
    products.setRemote(&s2);
    products.setCommandText("SELECT * FROM WZZD");
    ASSERT_TRUE(products.open());
    // The lookup field is added while the dataset is closed, and the reopen brings it in as a
    // column the grid can sort.
    ds.close();
    ds.addLookupField("SPCODE_DROP", "SPCODE", &products, "SPCODE", "SM", 50);
    ASSERT_TRUE(ds.open());
    dbgridsort(grid, "SPCODE_DROP");
    EXPECT_EQ(ds.indexDefs()[0].fields, "SPCODE");
    EXPECT_EQ(ds.value(0, "SPCODE_DROP").toString(), "Z桶");
}

TEST_F(GridTest, CurrentRowFollowsBothWays) {
    // Record numbers start at 0 here, so recNo and the grid row are the same number.
    ds.setRecNo(2);
    EXPECT_EQ(grid.currentIndex().row(), 2);
    grid.setCurrentIndex(grid.model()->index(1, 1));
    EXPECT_EQ(ds.recNo(), 1);
    // Bound to another dataset, the grid no longer follows the first one.
    ClientDataSet other("other");
    other.setRemote(&server);
    other.setCommandText("SELECT * FROM QRNLDZL");
    ASSERT_TRUE(other.open());
    bindGrid(grid, other);
    // The first dataset moves to its last row while the grid has to stay on row 0 of the new one;
    // the lines after it check the opposite direction, with ds keeping its 3.
    ds.setRecNo(3);
    EXPECT_EQ(grid.currentIndex().row(), 0);
    grid.setCurrentIndex(grid.model()->index(2, 1));
    EXPECT_EQ(other.recNo(), 2);
    EXPECT_EQ(ds.recNo(), 3);
}

TEST_F(GridTest, SelectrowsRunsDownward) {
    ds.setRecNo(2);  // second-last row
    // Five rows are asked for from row 2, but only rows 2 and 3 are left, so the run ends at the
    // last row with 2 selected.
    EXPECT_EQ(selectrows(ds, grid, 5), "2");
    EXPECT_EQ(ds.recNo(), 2) << "back on the row it started from";
    // The returned text counts the whole selection, including rows selected earlier, so it is
    // cleared between the calls.
    grid.clearSelection();
    // A count of -1 takes all rows whatever the current one is: the dataset still stands on row 2,
    // yet 4 come back.
    EXPECT_EQ(selectrows(ds, grid, -1), "4");
    grid.clearSelection();
    ds.first();
    ui.m.inputs = {"2"};
    // A count of 0 asks the operator, and the queued answer 2 selects rows 0 and 1. That selection
    // is not cleared below, so the 2 in the next two checks is this old one.
    EXPECT_EQ(selectrows(ds, grid, 0), "2");
    ui.m.inputs = {"abc"};
    EXPECT_EQ(selectrows(ds, grid, 0), "2") << "an answer that is not a number selects nothing more";
    EXPECT_EQ(selectrows(ds, grid, 0), "2") << "a cancelled box selects nothing";
}

TEST_F(GridTest, SelectrowsKeepsEarlierSelectionsAcrossPackets) {
    // A lambda called on the spot builds 25 rows with XH 1 to 25, more than two packets of ten.
    server.tables["QRNLDZL"] = table({"xh:float"}, [] {
        QVector<QVariantList> r;
        for (int i = 1; i <= 25; ++i) r.append(QVariantList{double(i)});
        return r;
    }());
    ds.setPacketRecords(10);
    ASSERT_TRUE(ds.open());
    // This selects row 0 through the selection model, without moving the current row. It has to
    // survive both the move to row 8 and the loading of more rows.
    grid.selectionModel()->select(grid.model()->index(0, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ds.setRecNo(8);
    EXPECT_EQ(selectrows(ds, grid, 5), "6") << "row 1 and rows 9 to 13, reading the next packet on the way";
    // Rows 8 to 12 are wanted and the first packet ends at row 9, so one more packet is read: 20
    // records, not all 25.
    EXPECT_EQ(ds.recordCount(), 20);
}

TEST_F(GridTest, TransactionRowsAreColouredByTheirState) {
    drawldzlrow(ds, grid);
    EXPECT_FALSE(grid.rowStyle(0).background.isValid());
    EXPECT_EQ(grid.rowStyle(1).background, QColor(Qt::blue)) << "posted beats on account";
    EXPECT_EQ(grid.rowStyle(2).background, QColor(0, 0x80, 0)) << "a locked day";
    // This row is on account as well, so the printed state also goes before that one.
    EXPECT_EQ(grid.rowStyle(3).background, QColor(0x80, 0x80, 0)) << "printed";
    ds.close();
    // The row rule stays installed after the close and has to cope with a dataset that has no
    // rows.
    EXPECT_FALSE(grid.rowStyle(0).background.isValid());
}

TEST_F(GridTest, ACellPictureFillsItsCellInItsProportionsInPlaceOfTheText) {
    QPixmap red(8, 8);
    red.fill(Qt::red);
    // The function gets a row and a field name, and an empty pixmap means the cell keeps its text.
    // It captures the local picture by reference, so painting is limited to the life of this test.
    grid.setCellPicture([&](int row, const QString& field) {
        return row == 1 && field.compare("fkfs", Qt::CaseInsensitive) == 0 ? red : QPixmap();
    });
    const int col = grid.sectionOf("fkfs");
    ASSERT_GE(col, 0);
    // Moving the column to the left edge brings its cell into the grabbed viewport. The section
    // number fetched before stays valid, because a move changes only the visual order.
    grid.moveFieldTo("fkfs", 0);
    const QRect cell = grid.visualRect(grid.model()->index(1, col));
    const QRect other = grid.visualRect(grid.model()->index(0, col));
    const QImage shown = grid.viewport()->grab().toImage();
    // The square picture as high as the wider cell, centred, on this row only.
    ASSERT_GT(cell.width(), cell.height() + 8);
    // The distance from the centre to a point two pixels inside the picture's edge: a cell 24 high
    // gives 10. With a cell more than 8 wider than high, the picture starts over 4 pixels from the
    // side, so the point at (2, 2) lies outside it.
    const int half = cell.height() / 2 - 2;
    EXPECT_EQ(shown.pixelColor(cell.center()), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(cell.center() + QPoint(half, half)), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(cell.center() - QPoint(half, half)), QColor(Qt::red));
    EXPECT_NE(shown.pixelColor(cell.topLeft() + QPoint(2, 2)), QColor(Qt::red));
    EXPECT_NE(shown.pixelColor(other.center()), QColor(Qt::red));
}

TEST_F(GridTest, FrozenColumnsStayInSight) {
    grid.clearColumns();
    // Five columns of 200 make 1000 pixels in a grid 700 wide, so the columns cannot all be in
    // sight at once.
    for (const char* f : {"djhm", "spcode", "sl", "je", "fkfs"})
        grid.setFieldWidth(grid.addColumn(f).field, 200);
    grid.setFrozenColumns(1);
    // The frozen part is a second table view inside the grid; it has the other sections too, but
    // hidden.
    QTableView* frozen = grid.findChild<QTableView*>();
    ASSERT_NE(frozen, nullptr);
    EXPECT_TRUE(frozen->isVisible());
    int shown = 0;
    for (int s = 0; s < frozen->horizontalHeader()->count(); ++s)
        shown += !frozen->horizontalHeader()->isSectionHidden(s);
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(frozen->horizontalHeader()->isSectionHidden(grid.sectionOf("djhm")));
    EXPECT_GE(frozen->width(), 200);
    // Freezing goes by position and not by field: whichever column is moved to the front becomes
    // the frozen one.
    grid.moveFieldTo("je", 0);
    EXPECT_FALSE(frozen->horizontalHeader()->isSectionHidden(grid.sectionOf("je")))
        << "the first column is frozen";
    grid.setFrozenColumns(0);
    EXPECT_FALSE(frozen->isVisible());
}

// Dates show as the pickers show them, in the cells and in their editors; a column is as wide
// as its title and its cells need, however narrow the form made it, unless the operator's own
// width was saved.
TEST_F(GridTest, DatesInTheDesksFormAndColumnsThatFitTheirCells) {
    // The second remark is short and the first has 200 characters, to show that fitting a column
    // to its cells has an upper limit.
    server.tables.insert("HISTORY",
                         table({"xh:float", "jydata:date", "tim", "spcode", "bz"},
                               {{1.0, QDate(2026, 12, 27), "17:01:23", "1002001", QString(200, QChar(u'备'))},
                                {2.0, QDate(2026, 1, 5), "08:00:00", "1", "短"}}));
    ClientDataSet h{"CdsHistory"};
    h.setRemote(&server);
    h.setCommandText("SELECT * FROM HISTORY");
    ASSERT_TRUE(h.open());
    QrnGrid g;
    g.setObjectName("DBG_Ldzl");
    g.resize(900, 200);
    for (const auto& [f, title] : {std::pair{"JYDATA", "日期"}, std::pair{"TIM", "时间"},
                                   std::pair{"SPCODE", "第一品牌回桶|代码"}, std::pair{"BZ", "备注"}}) {
        g.addColumn(f, QString::fromUtf8(title));
        // A width of 20 is deliberately too small for these titles and cells, so the columns must
        // be widened to pass.
        g.setFieldWidth(f, 20);
    }
    bindGrid(g, h);
    // The grid has to be editable, or F2 below would open no editor.
    g.setReadOnly(false);
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    EXPECT_EQ(g.cellText(0, "JYDATA"), "2026.12.27");
    for (const char* f : {"JYDATA", "TIM", "SPCODE"}) {
        SCOPED_TRACE(f);
        for (int r = 0; r < 2; ++r) EXPECT_TRUE(qrn::test::cellTextWhole(g, r, f)) << g.fieldWidth(f);
        EXPECT_TRUE(qrn::test::titleWhole(g, f));
    }
    EXPECT_LE(g.fieldWidth("BZ"), 300) << "a long remark does not take the whole grid";
    // The cell editor of a date shows the same form.
    const QModelIndex cell = g.model()->index(0, g.sectionOf("JYDATA"));
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.visualRect(cell).center());
    QTest::keyClick(g.viewport(), Qt::Key_F2);
    auto* editor = g.viewport()->findChild<QDateEdit*>();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->displayFormat(), "yyyy.MM.dd");
    EXPECT_EQ(editor->date(), QDate(2026, 12, 27));
    // Escape closes the editor without storing a value, so no edit is pending when the layout is
    // loaded and the dataset reopened.
    QTest::keyClick(editor, Qt::Key_Escape);

    // A saved width of the operator's wins, also when the rows are read again; a saved width that
    // is only the form's own still fits the cells.
    const qrn::grid::GridLayoutKeys keys = qrn::grid::standardLayoutKeys("t", "DBG_Ldzl");
    // 40 differs from the form's width of 20 and counts as the operator's choice, even though it
    // cuts the date off. The 20 for TIM equals the form's own and is therefore widened to fit.
    qrn::writeinistr(appdir, "t_DBG_LdzlJYDATA", "40", "PCGRIDCOL.INI");
    qrn::writeinistr(appdir, "t_DBG_LdzlTIM", "20", "PCGRIDCOL.INI");
    ASSERT_TRUE(qrn::grid::loadGridLayout(g, appdir, keys));
    EXPECT_EQ(g.fieldWidth("JYDATA"), 40);
    EXPECT_TRUE(qrn::test::cellTextWhole(g, 0, "TIM"));
    h.close();
    ASSERT_TRUE(h.open());
    EXPECT_EQ(g.fieldWidth("JYDATA"), 40);
    EXPECT_TRUE(qrn::test::cellTextWhole(g, 0, "TIM"));
}

TEST_F(GridTest, LayoutInPcGridColIni) {
    grid.clearColumns();
    grid.addColumn("DJHM");
    grid.addColumn("SL");
    grid.addColumn("JE");
    grid.setFieldWidth("DJHM", 100);
    grid.setFieldWidth("SL", 58);
    grid.setFieldWidth("JE", 58);
    const auto keys = qrn::grid::standardLayoutKeys("qrnmain", "DBG_ldzl");
    // A fresh file is filled with the design as defaults.
    ASSERT_TRUE(qrn::grid::loadGridLayout(grid, appdir, keys));
    qrn::IniFile ini(appdir + "PCGRIDCOL.INI");
    EXPECT_EQ(ini.value("qrnmain_DBG_ldzl_COL0", "substr"), "DJHM");
    EXPECT_EQ(ini.value("qrnmain_DBG_ldzlSL", "substr"), "58");
    // Stored order and widths are applied; order values are trimmed.
    ini.setValue("qrnmain_DBG_ldzl_COL0", "substr", "JE  ");
    ini.setValue("qrnmain_DBG_ldzl_COL2", "substr", "DJHM");
    ini.setValue("qrnmain_DBG_ldzlSL", "substr", "90");
    // COL1 still holds SL from the defaults, so the order reads JE, SL, DJHM. The load goes
    // through the file, so values set in ini must have reached it by now.
    ASSERT_TRUE(qrn::grid::loadGridLayout(grid, appdir, keys));
    EXPECT_EQ(grid.fieldOrder(), QStringList({"JE", "SL", "DJHM"}));
    EXPECT_EQ(grid.fieldWidth("SL"), 90);
    // A width that is not a number stops the run: what comes after keeps its layout.
    ini.setValue("qrnmain_DBG_ldzlJE", "substr", "abc");
    ini.setValue("qrnmain_DBG_ldzlDJHM", "substr", "120");
    // JE is now the first column, so its bad width ends the load before the stored 120 for DJHM is
    // reached, and DJHM keeps 100.
    EXPECT_FALSE(qrn::grid::loadGridLayout(grid, appdir, keys));
    EXPECT_EQ(grid.fieldWidth("DJHM"), 100);
    // Saving writes exactly what loading reads.
    grid.setFieldWidth("JE", 70);
    ASSERT_TRUE(qrn::grid::saveGridLayout(grid, appdir, keys));
    EXPECT_EQ(ini.value("qrnmain_DBG_ldzlJE", "substr"), "70");
    EXPECT_EQ(ini.value("qrnmain_DBG_ldzl_COL2", "substr"), "DJHM");
    // Keys of a form's own: no order entry for column 1.
    qrn::grid::GridLayoutKeys own{[](int n) { return n == 1 ? QString() : QString("f_COL%1").arg(n); },
                                  [](const QString& f) { return "f_" + f.toLower(); }};
    ASSERT_TRUE(qrn::grid::saveGridLayout(grid, appdir, own));
    EXPECT_FALSE(ini.hasSection("f_COL1"));
    EXPECT_EQ(ini.value("f_je", "substr"), "70");
}

TEST_F(GridTest, ExportxlsWritesAWorkbookAndOpensIt) {
    grid.clearColumns();
    grid.addColumn("DJHM", "单据|号码");
    grid.addColumn("JE", "单据|金额");
    grid.setDisplayFormat("JE", "#,##0.00");
    QString opened;
    setFileOpener([&](const QString& p) {
        opened = p;
        return true;
    });
    const QString file = exportxls(grid);
    EXPECT_TRUE(file.startsWith(appdir + "xls/DBG_Ldzl"));
    EXPECT_TRUE(file.endsWith(".xlsx"));
    EXPECT_EQ(opened, file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.read(2), "PK") << "an Office Open XML package";
    EXPECT_TRUE(ui.m.shown.isEmpty());
    const ExportTable t = gridTable(grid);
    ASSERT_EQ(t.columns.size(), 2);
    EXPECT_EQ(t.columns[1].title, "单据|金额");
    EXPECT_EQ(t.rows.size(), 4);
    // The export table holds the raw number, not the formatted 1,234.50, so the workbook can
    // calculate with it.
    EXPECT_EQ(t.rows[0][1].toDouble(), 1234.5);

    // An opener that returns false stands for a machine without a spreadsheet program. The file is
    // kept, and the operator is told its path.
    setFileOpener([](const QString&) { return false; });
    const QString second = exportxls(grid);
    ASSERT_EQ(ui.m.shown.size(), 1);
    EXPECT_EQ(ui.m.shown[0].text, "没有打开电子表格(.xlsx)的程序,文件已保存在: " + second);
    EXPECT_EQ(ui.m.shown[0].seconds, 5);
    // The opener is global and the first one captured a local by reference, so it is taken out
    // before the test ends.
    setFileOpener(nullptr);
}

// Three title levels come out as three header rows with the group cells merged over their
// columns (a shorter title spans down), and the footer row carries its fixed text and sums.
TEST_F(GridTest, ExportWritesOneHeaderRowPerTitleLevelAndTheFooter) {
    grid.clearColumns();
    grid.addColumn("DJHM", "单据号码");
    grid.addColumn("SPCODE", "仓库|商品|代码");
    grid.addColumn("FKFS", "仓库|商品|结算");
    grid.addColumn("SL", "仓库|数量");
    grid.addColumn("JE", "金额");
    grid.setFooterLabel("DJHM", "合计");
    grid.setFooter("SL", qrn::grid::FooterKind::Sum);
    grid.setFooterVisible(true);
    qrn::test::shotIfAsked(&grid, "export.png");
    setFileOpener([](const QString&) { return true; });
    const QString file = exportxls(grid);
    setFileOpener(nullptr);
    qrn::sheet::RowTable t;
    QString error;
    ASSERT_TRUE(qrn::sheet::readWorkbook(file, "DBG_Ldzl", &t, &error)) << error.toStdString();
    // Row 1 is the table's header; merged cells hold their text in their first cell only.
    EXPECT_EQ(t.fields, (QStringList{"单据号码", "仓库", "", "", "金额"}));
    // The reader takes the first sheet row as field names, which leaves two header rows, four data
    // rows and the footer: 7.
    ASSERT_GE(t.rows.size(), 7);
    EXPECT_EQ(t.rows[0], (QStringList{"", "商品", "", "数量", ""}));
    EXPECT_EQ(t.rows[1].mid(0, 3), (QStringList{"", "代码", "结算"}));
    EXPECT_EQ(t.rows[2].mid(0, 4), (QStringList{"D1", "3001", "现金", "2"}));
    EXPECT_EQ(t.rows.last().mid(0, 4), (QStringList{"合计", "", "", "8"}));
    // The merges themselves, in the sheet's XML.
    QFile zip(file);
    ASSERT_TRUE(zip.open(QIODevice::ReadOnly));
    qrn::sheet::ZipArchive archive;
    ASSERT_TRUE(archive.open(zip.readAll(), &error)) << error.toStdString();
    QByteArray xml;
    ASSERT_TRUE(archive.read("xl/worksheets/sheet1.xml", &xml, &error)) << error.toStdString();
    const QString sheet = QString::fromUtf8(xml);
    // The columns A to E follow the order of declaration. A title with fewer parts spans down to
    // row 3, so the one-part titles cover A1:A3 and E1:E3 and the two-part one D2:D3, while shared
    // parts span across, as in B1:D1.
    for (const char* ref : {"B1:D1", "B2:C2", "A1:A3", "D2:D3", "E1:E3"})
        EXPECT_TRUE(sheet.contains(QStringLiteral("ref=\"%1\"").arg(ref))) << ref;
}
