// The customer import from dBase tables and workbooks into a running system, and its panel.
#include <gtest/gtest.h>
#include <shapefil.h>
#include <xlsxwriter.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "clientsession.h"
#include "dataaccess.h"
#include "dataconvert.h"
#include "dbftable.h"
#include "filedialog.h"
#include "qrndm.h"
#include "qrngrid.h"
#include "serverfixture.h"
#include "settings.h"
#include "workbook.h"
#include "xtcs.h"

using namespace qrn::client;
using namespace qrn::client::test;
using qrn::test::ServerFixture;

namespace {

class DataConvertE2E : public ::testing::TestWithParam<qrn::db::Engine> {};

// A dBase table with the given fields (text) and records.
void writeDbf(const QString& path, const QStringList& fields, const QList<QStringList>& rows) {
    DBFHandle h = DBFCreateEx(QFile::encodeName(path).constData(), "UTF-8");
    ASSERT_TRUE(h);
    for (const QString& f : fields) DBFAddField(h, f.toLatin1().constData(), FTString, 60, 0);
    for (int r = 0; r < rows.size(); ++r)
        for (int f = 0; f < fields.size(); ++f)
            DBFWriteStringAttribute(h, r, f, rows[r][f].toUtf8().constData());
    DBFClose(h);
}

// The workbook made by a spreadsheet program: 1001 with every phone and note column, the header
// row repeated, a row without a card, and 1002.
QString xlsFixture() {
    return QString::fromLocal8Bit(qgetenv("QRN_SOURCE_DIR")) +
           QStringLiteral("/tests/fixtures/import/customers.xls");
}

// An .xlsx with a "Sheet1" of the given header and text rows.
void writeXlsx(const QString& path, const QStringList& head, const QList<QStringList>& rows) {
    lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
    ASSERT_TRUE(wb);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Sheet1");
    for (int c = 0; c < head.size(); ++c)
        worksheet_write_string(ws, 0, c, head[c].toUtf8().constData(), nullptr);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            worksheet_write_string(ws, r + 1, c, rows[r][c].toUtf8().constData(), nullptr);
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
}

const QStringList kWorkbookColumns{"glhh",  "mc",    "dz",  "bz6", "dhhm1", "dhhm2", "dhhm3",
                                   "dhhm4", "dhhm5", "bz1", "bz2", "bz3",   "bz4",   "bz5"};

int customers(const QString& dh) {
    ClientDataSet& t = frmqrndm->CdsQrntemp2;
    EXPECT_TRUE(Openwithsql(t, "SELECT COUNT(*) AS N FROM QRNYHZL WHERE DH = :d", {{"d", dh}}));
    return t.value("N").toInt();
}

}  // namespace

TEST_P(DataConvertE2E, DbfRowsAreInsertedEveryTimeAndAMissingColumnStopsTheFile) {
    QRN_START_SERVER(sys);
    ClientSession s(sys);
    ASSERT_TRUE(s.login("ADMIN", ServerFixture::kAdminPassword));
    const QStringList fields{"glhh", "mc", "dz", "dhhm1", "dhhm2", "bz1"};
    writeDbf(s.dir.file("yh.dbf"), fields,
             {{" D1 ", " 张三 ", "东街1号", "5551234", "13", " 老客户 "},
              {"", "无卡", "西街", "5550000", "139", ""}});
    qrn::dbf::DbfTable t;
    QString error;
    ASSERT_TRUE(qrn::dbf::readDbf(s.dir.file("yh.dbf"), &t, &error));
    const ImportCounts first = importcustomers(t, ImportFormat::Dbf, " 09 ", 0, &error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(importSummary(first), "插入 2, 跳过 0, 失败 0");
    ClientDataSet& c = frmqrndm->CdsQrntemp2;
    ASSERT_TRUE(Openwithsql(c, "SELECT * FROM QRNYHZL WHERE DH = '09' ORDER BY MC"));
    ASSERT_EQ(c.recordCount(), 2);
    EXPECT_EQ(c.text("MC"), "张三");
    EXPECT_EQ(c.text("GLHH"), "D1");
    EXPECT_EQ(c.text("DHHM"), "5551234");  // "13" is not longer than 2 characters
    EXPECT_EQ(c.text("BZ"), "老客户");
    EXPECT_EQ(c.text("YPFS"), "租用");
    EXPECT_EQ(c.text("FKFS"), "现金");
    EXPECT_EQ(c.text("HH"), c.text("XH"));
    c.next();
    EXPECT_EQ(c.text("DHHM"), "5550000/139");
    // The same table again inserts every row again.
    EXPECT_EQ(importcustomers(t, ImportFormat::Dbf, "09", 0, &error).inserted, 2);
    EXPECT_EQ(customers("09"), 4);

    writeDbf(s.dir.file("short.dbf"), {"glhh", "mc", "dz", "dhhm1", "bz1"}, {{"E1", "李四", "", "", ""}});
    ASSERT_TRUE(qrn::dbf::readDbf(s.dir.file("short.dbf"), &t, &error));
    EXPECT_EQ(importcustomers(t, ImportFormat::Dbf, "08", 0, &error).inserted, 0);
    EXPECT_EQ(error, "缺少字段 dhhm2");
    EXPECT_EQ(customers("08"), 0);
}

TEST_P(DataConvertE2E, WorkbookSkipsHeaderRowsEmptyCardsAndCardsOfTheUnit) {
    QRN_START_SERVER(sys);
    ClientSession s(sys);
    ASSERT_TRUE(s.login("ADMIN", ServerFixture::kAdminPassword));
    // 1002 is a card of unit 09 already; the same card in another unit does not count.
    ASSERT_EQ(
        callexesql("INSERT INTO QRNYHZL (XH, HH, DH, GLHH, MC) VALUES (990001, 990001, '09', '1002', '旧')"),
        "Y");
    ASSERT_EQ(
        callexesql("INSERT INTO QRNYHZL (XH, HH, DH, GLHH, MC) VALUES (990002, 990002, '07', '1001', '别')"),
        "Y");
    qrn::sheet::RowTable t;
    QString error;
    ASSERT_TRUE(qrn::sheet::readWorkbook(xlsFixture(), "sheet1", &t, &error)) << error.toStdString();
    const ImportCounts n = importcustomers(t, ImportFormat::Workbook, " 09 ", 0, &error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(importSummary(n), "插入 1, 跳过 3, 失败 0");
    ClientDataSet& c = frmqrndm->CdsQrntemp2;
    ASSERT_TRUE(Openwithsql(c, "SELECT * FROM QRNYHZL WHERE DH = '09' AND GLHH = '1001'"));
    ASSERT_EQ(c.recordCount(), 1);
    EXPECT_EQ(c.text("MC"), "张三");
    EXPECT_EQ(c.text("DZ"), "东街1号");
    EXPECT_EQ(c.text("BZ"), "老客户");
    // dhhm2 "139" is longer than 2; "333", "4444", "55555" are not longer than 3, 4, 5.
    EXPECT_EQ(c.text("DHHM"), "5551234/139");
    EXPECT_EQ(c.text("BZ1"), "a/cc/dd");
    EXPECT_EQ(c.text("YPFS"), "租用");
    EXPECT_EQ(c.text("FKFS"), "现金");
    EXPECT_EQ(c.text("HH"), c.text("XH"));
    EXPECT_EQ(customers("09"), 2);
    // The second time every row is skipped.
    EXPECT_EQ(importSummary(importcustomers(t, ImportFormat::Workbook, "09", 0, &error)),
              "插入 0, 跳过 4, 失败 0");
    EXPECT_EQ(customers("09"), 2);
}

TEST_P(DataConvertE2E, WorkbookRefusedRowsAreCountedAndAMissingColumnStopsTheFile) {
    QRN_START_SERVER(sys);
    ClientSession s(sys);
    ASSERT_TRUE(s.login("ADMIN", ServerFixture::kAdminPassword));
    const auto row = [](const QString& glhh, const QString& mc, const QString& bz1) {
        QStringList r{glhh, mc, "", "", "5550001", "", "", "", "", bz1, "", "", "", ""};
        return r;
    };
    // The name of B2 does not fit the column (60 bytes): the server refuses that row alone. A
    // note longer than its column is cut instead.
    writeXlsx(s.dir.file("yh.xlsx"), kWorkbookColumns,
              {row("B1", "甲", QString(120, u'注')), row("B2", QString(40, u'名'), ""), row("B3", "丙", "")});
    qrn::sheet::RowTable t;
    QString error;
    ASSERT_TRUE(qrn::sheet::readWorkbook(s.dir.file("yh.xlsx"), "Sheet1", &t, &error)) << error.toStdString();
    const ImportCounts n = importcustomers(t, ImportFormat::Workbook, "06", 0, &error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(n.inserted, 2);
    EXPECT_EQ(n.failed, 1);
    EXPECT_TRUE(importSummary(n).startsWith("插入 2, 跳过 0, 失败 1\n")) << importSummary(n).toStdString();
    ClientDataSet& c = frmqrndm->CdsQrntemp2;
    ASSERT_TRUE(Openwithsql(c, "SELECT BZ1 FROM QRNYHZL WHERE DH = '06' AND GLHH = 'B1'"));
    EXPECT_EQ(c.text("BZ1"), QString(50, u'注'));

    QStringList without = kWorkbookColumns;
    without.removeAll("bz6");
    writeXlsx(s.dir.file("short.xlsx"), without, {{"C1", "丁"}});
    ASSERT_TRUE(qrn::sheet::readWorkbook(s.dir.file("short.xlsx"), "sheet1", &t, &error));
    EXPECT_EQ(importcustomers(t, ImportFormat::Workbook, "05", 0, &error).inserted, 0);
    EXPECT_EQ(error, "缺少字段 bz6");
    EXPECT_EQ(customers("05"), 0);
    writeXlsx(s.dir.file("full.xlsx"), kWorkbookColumns, {row("C2", "戊", "")});
    ASSERT_TRUE(qrn::sheet::readWorkbook(s.dir.file("full.xlsx"), "sheet1", &t, &error));
    EXPECT_EQ(importcustomers(t, ImportFormat::Workbook, " ", 0, &error).inserted, 0);
    EXPECT_EQ(error, "单位代号不能为空");
    EXPECT_EQ(customers(""), 0);
}

TEST_P(DataConvertE2E, PanelImportsAWorkbookPickedThroughItsWidgets) {
    QRN_START_SERVER(sys);
    ClientSession s(sys);
    ASSERT_TRUE(s.login("ADMIN", ServerFixture::kAdminPassword));
    QFile::copy(xlsFixture(), s.dir.file("客户.xls"));

    pstr_bbdm.BBDM = "dataconvert";
    Tfrmxtcs f;
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    ASSERT_EQ(f.shownPanel(), f.pan_dataconvert);
    EXPECT_EQ(f.edit_dh->text(), pstr_user.DH);
    EXPECT_EQ(f.edit_sheet->text(), "sheet1");
    EXPECT_FALSE(f.rb_xls->isChecked() || f.rb_dbf->isChecked());

    // 开始 before a format is chosen, or before its file is open, says what is missing.
    QTest::mouseClick(f.BitBtn10, Qt::LeftButton);
    QTest::mouseClick(f.rb_xls, Qt::LeftButton, {}, QPoint(5, f.rb_xls->height() / 2));
    ASSERT_TRUE(f.rb_xls->isChecked());
    QTest::mouseClick(f.BitBtn10, Qt::LeftButton);
    EXPECT_EQ(s.ui.m.texts(), QStringList({"请选择Dbf或Xls文件格式", "请先打开Xls文件"}));

    // A wrong sheet name: the message names it, the grid stays empty.
    f.edit_sheet->setText("sheet9");
    qrn::test::chooseFile(f.BitBtn11, s.dir.file("客户.xls"));
    EXPECT_TRUE(f.lab_dataconvert->text().contains("没有工作表 sheet9"))
        << f.lab_dataconvert->text().toStdString();
    EXPECT_EQ(f.DBG_dataconvert->model()->rowCount(), 0);

    f.edit_sheet->setText("sheet1");
    qrn::test::chooseFile(f.BitBtn11, s.dir.file("客户.xls"));
    EXPECT_EQ(f.edit_xlsfile->text(), s.dir.file("客户.xls"));
    EXPECT_EQ(f.edit_hs->text(), "4");
    ASSERT_EQ(f.DBG_dataconvert->model()->rowCount(), 4);
    // With the cursor moved to the last row the import starts there and reads that row once.
    const auto clickRow = [&](int r) {
        QTest::mouseClick(f.DBG_dataconvert->viewport(), Qt::LeftButton, {},
                          f.DBG_dataconvert->visualRect(f.DBG_dataconvert->model()->index(r, 0)).center());
        ASSERT_EQ(f.DBG_dataconvert->currentIndex().row(), r);
    };
    clickRow(3);
    QTest::mouseClick(f.BitBtn10, Qt::LeftButton);
    EXPECT_EQ(f.lab_dataconvert->text(), "插入 1, 跳过 0, 失败 0");
    clickRow(0);
    QTest::mouseClick(f.BitBtn10, Qt::LeftButton);
    EXPECT_EQ(f.lab_dataconvert->text(), "插入 1, 跳过 3, 失败 0");
    if (const QByteArray out = qgetenv("QRN_SCREEN_OUT"); !out.isEmpty())
        f.grab().save(QString::fromUtf8(out));
    ClientDataSet& c = frmqrndm->CdsQrntemp2;
    ASSERT_TRUE(Openwithsql(
        c, "SELECT MC, DHHM FROM QRNYHZL WHERE GLHH IN ('1001', '1002') AND DH = :d ORDER BY GLHH",
        {{"d", pstr_user.DH}}));
    ASSERT_EQ(c.recordCount(), 2);
    c.next();
    EXPECT_EQ(c.text("DHHM"), "13800138000");

    // A dBase table through its own picker and radio button.
    writeDbf(s.dir.file("yh.dbf"), {"glhh", "mc", "dz", "dhhm1", "dhhm2", "bz1"},
             {{"D7", "王五", "", "", "", ""}});
    qrn::test::chooseFile(f.BitBtn9, s.dir.file("yh.dbf"));
    EXPECT_EQ(f.edit_hs->text(), "1");
    QTest::mouseClick(f.rb_dbf, Qt::LeftButton, {}, QPoint(5, f.rb_dbf->height() / 2));
    QTest::mouseClick(f.BitBtn10, Qt::LeftButton);
    EXPECT_EQ(f.lab_dataconvert->text(), "插入 1, 跳过 0, 失败 0");
    QTest::mouseClick(f.findChild<QPushButton*>("BitBtn8"), Qt::LeftButton);
    EXPECT_FALSE(f.isVisible());
}


namespace {

QString importFixture(const char* name) {
    return QString::fromLocal8Bit(qgetenv("QRN_SOURCE_DIR")) + QStringLiteral("/tests/fixtures/import/") +
           QLatin1String(name);
}

// Picks the entry of a combo box as the operator does: opens its list, moves to the entry and
// presses Enter.
void pickEntry(QComboBox* box, const QString& text) {
    const int row = box->findText(text);
    ASSERT_GE(row, 0) << text.toStdString();
    box->setFocus();
    box->showPopup();
    QAbstractItemView* v = box->view();
    v->setCurrentIndex(box->model()->index(row, 0));
    QTest::keyClick(v, Qt::Key_Return);
    QApplication::processEvents();
    if (QApplication::activeWindow() != box->window()) QApplication::setActiveWindow(box->window());
    ASSERT_EQ(box->currentText(), text);
}

QString gridText(qrn::grid::QrnGrid* g, int row, const QString& field) {
    for (int c = 0; c < g->model()->columnCount(); ++c)
        if (g->model()->headerData(c, Qt::Horizontal).toString().compare(field, Qt::CaseInsensitive) == 0)
            return g->model()->index(row, c).data().toString();
    return "<no column>";
}

}  // namespace

// Files of outside writers through the panel: a GBK dBase table by its language driver, one that
// names no code page by the code page picked for it, and a workbook's dates and an uncomputed
// formula; a long import stops at 停止 with the rows before kept.
TEST_P(DataConvertE2E, PanelReadsOutsideFilesByTheirCodePageDatesAndStops) {
    QRN_START_SERVER(sys);
    ClientSession s(sys);
    ASSERT_TRUE(s.login("ADMIN", ServerFixture::kAdminPassword));
    for (const char* f : {"gbk_ldid.dbf", "nocodepage.dbf", "dates.xlsx"})
        ASSERT_TRUE(QFile::copy(importFixture(f), s.dir.file(f)));
    pstr_bbdm.BBDM = "dataconvert";
    Tfrmxtcs f;
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    f.edit_dh->setText("21");

    qrn::test::chooseFile(f.BitBtn9, s.dir.file("gbk_ldid.dbf"));
    EXPECT_TRUE(f.lab_dataconvert->text().startsWith("代码页 CP936 (LDID 0x4D)\n1个单元无法读取"))
        << f.lab_dataconvert->text().toStdString();
    EXPECT_EQ(gridText(f.DBG_dataconvert, 0, "MC"), "桶装水");
    EXPECT_EQ(gridText(f.DBG_dataconvert, 2, "MC"), "?");
    QTest::mouseClick(f.rb_dbf, Qt::LeftButton, {}, QPoint(5, f.rb_dbf->height() / 2));
    QTest::mouseClick(f.BitBtn10, Qt::LeftButton);
    EXPECT_EQ(f.lab_dataconvert->text(), "插入 2, 跳过 0, 失败 1\n第3行 MC: 不是CP936文字,未读入");
    ClientDataSet& c = frmqrndm->CdsQrntemp2;
    ASSERT_TRUE(Openwithsql(c, "SELECT MC, DZ, BZ FROM QRNYHZL WHERE DH = '21' ORDER BY GLHH"));
    ASSERT_EQ(c.recordCount(), 2);
    EXPECT_EQ(c.text("MC"), "桶装水");
    EXPECT_EQ(c.text("DZ"), "水站");
    EXPECT_EQ(c.text("BZ"), "郑强");
    c.next();
    EXPECT_EQ(c.text("MC"), QString(30, u'水'));

    // A table that names no code page is read by the one picked, again when another is picked.
    qrn::test::chooseFile(f.BitBtn9, s.dir.file("nocodepage.dbf"));
    ASSERT_EQ(f.edit_dbffile->text(), s.dir.file("nocodepage.dbf")) << f.lab_dataconvert->text().toStdString();
    EXPECT_EQ(gridText(f.DBG_dataconvert, 0, "MC"), "桶装水");
    pickEntry(f.cb_dbfcodepage, "UTF-8");
    EXPECT_EQ(gridText(f.DBG_dataconvert, 0, "MC"), "Ͱװˮ");
    EXPECT_TRUE(f.lab_dataconvert->text().startsWith("代码页 UTF-8 (文件未注明,按所选)")) << f.lab_dataconvert->text().toStdString();
    EXPECT_EQ(readini("dBase代码页", {}), "UTF-8");
    pickEntry(f.cb_dbfcodepage, "GBK (936)");
    EXPECT_EQ(gridText(f.DBG_dataconvert, 0, "MC"), "桶装水");

    // Dates of the workbook as dates; the formula's row is reported, not imported without a name.
    f.edit_sheet->setText("Sheet1");
    qrn::test::chooseFile(f.BitBtn11, s.dir.file("dates.xlsx"));
    EXPECT_EQ(gridText(f.DBG_dataconvert, 0, "bz6"), "2024-03-05");
    QTest::mouseClick(f.rb_xls, Qt::LeftButton, {}, QPoint(5, f.rb_xls->height() / 2));
    f.edit_dh->setText("22");
    QTest::mouseClick(f.BitBtn10, Qt::LeftButton);
    EXPECT_EQ(f.lab_dataconvert->text(),
              "插入 1, 跳过 0, 失败 1\n第3行 mc: 公式没有计算结果(请在表格程序中重新计算并保存)");
    ASSERT_TRUE(Openwithsql(c, "SELECT GLHH, BZ, BZ1 FROM QRNYHZL WHERE DH = '22'"));
    ASSERT_EQ(c.recordCount(), 1);
    EXPECT_EQ(c.text("GLHH"), "D001");
    EXPECT_EQ(c.text("BZ"), "2024-03-05");
    EXPECT_EQ(c.text("BZ1"), "2024-03-05 08:30:00/2024-03-05/2024-03-05/08:30:00/12.5");

    // 停止 during a long import: the batch under way is saved, nothing after it.
    QList<QStringList> rows;
    for (int i = 0; i < 1200; ++i) rows << QStringList{QString("S%1").arg(i), "客户", "", "", "5550001"};
    QStringList head = kWorkbookColumns;
    writeXlsx(s.dir.file("long.xlsx"), head, rows);
    qrn::test::chooseFile(f.BitBtn11, s.dir.file("long.xlsx"));
    ASSERT_EQ(f.edit_hs->text(), "1200");
    f.edit_dh->setText("23");
    bool stopSeen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (f.pb_dataconvert->value() <= 0) return;
        stopSeen = f.btnconvertstop->isEnabled() && !f.BitBtn10->isEnabled();
        QTest::mouseClick(f.btnconvertstop, Qt::LeftButton);
        poll.stop();
    });
    poll.start(0);
    QTest::mouseClick(f.BitBtn10, Qt::LeftButton);
    EXPECT_TRUE(stopSeen);
    EXPECT_EQ(f.lab_dataconvert->text(), "插入 500, 跳过 0, 失败 0, 已停止");
    EXPECT_EQ(customers("23"), 500);
    EXPECT_TRUE(f.BitBtn10->isEnabled());
    EXPECT_FALSE(f.btnconvertstop->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Engines, DataConvertE2E, ::testing::ValuesIn(qrn::test::engines()),
                         qrn::test::engineParamName);
