// Worksheets read as tables: .xlsx written with libxlsxwriter, an .xls and an .xlsx made by a
// spreadsheet program, and files that are damaged, misnamed or lack the sheet.
#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <QFile>

#include "testdb.h"
#include "workbook.h"
#include "ziparchive.h"

using qrn::sheet::readWorkbook;
using qrn::sheet::RowTable;

namespace {

// The path of a file in the source tree, whose root the environment variable QRN_SOURCE_DIR has to
// give when the tests run.
QString fixture(const char* name) {
    return QString::fromLocal8Bit(qgetenv("QRN_SOURCE_DIR")) + QStringLiteral("/tests/fixtures/import/") +
           QLatin1String(name);
}

// A workbook with a first sheet "说明" and a second "Sheet1" holding a header, two rows, a row
// left empty between them and numbers; constant memory writes its texts inline.
void writeXlsx(const QString& path, bool constantMemory) {
    // The braces set all options to zero, so only constant_memory differs between the two ways of
    // writing.
    lxw_workbook_options o{};
    o.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* wb = workbook_new_opt(QFile::encodeName(path).constData(), &o);
    ASSERT_TRUE(wb);
    // The other sheet comes first, so a reader that simply took the first sheet would return its
    // text and fail.
    worksheet_write_string(workbook_add_worksheet(wb, "说明"), 0, 0, "不是客户", nullptr);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Sheet1");
    // The blanks around glhh are there on purpose: headers are expected trimmed, while values keep
    // their blanks.
    const char* head[] = {" glhh ", "mc", "dhhm1", "je"};
    for (int c = 0; c < 4; ++c) worksheet_write_string(ws, 0, c, head[c], nullptr);
    worksheet_write_number(ws, 1, 0, 1001, nullptr);
    worksheet_write_string(ws, 1, 1, "张三", nullptr);
    // Eleven digits do not fit into 32 bits; the number has to come back as plain digits, without
    // exponent or decimals.
    worksheet_write_number(ws, 1, 2, 13800138000.0, nullptr);
    worksheet_write_number(ws, 1, 3, 12.5, nullptr);
    // Rows count from 0 here, so this is the fourth row of the sheet. In constant memory mode
    // libxlsxwriter needs the rows written in ascending order, which a new cell here has to
    // respect.
    worksheet_write_string(ws, 3, 1, " 李四 ", nullptr);  // row 3 left empty, no card number
    // Closing is what writes the file and frees the workbook, so wb must not be used afterwards.
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
}

// The file is closed on return, so the bytes are on disk when a test reads them.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Uses EXPECT because ASSERT does not compile in a function that returns a value; a file that
// cannot be opened fails the test and gives empty bytes.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

}  // namespace

TEST(Sheet, XlsxSharedAndInlineTextsNumbersAndGaps) {
    qrn::test::TempDir dir;
    for (const bool inlineTexts : {false, true}) {
        SCOPED_TRACE(inlineTexts);
        const QString path = dir.file(inlineTexts ? "inline.xlsx" : "shared.xlsx");
        writeXlsx(path, inlineTexts);
        RowTable t;
        QString error;
        // The sheet is asked for as sheet1 but named Sheet1 in the file: the case of the name does
        // not matter.
        ASSERT_TRUE(readWorkbook(path, "sheet1", &t, &error)) << error.toStdString();
        EXPECT_EQ(t.fields, QStringList({"glhh", "mc", "dhhm1", "je"}));
        // The empty row is kept as a row of empty texts, so that the position in rows still tells
        // the row in the sheet.
        ASSERT_EQ(t.rows.size(), 3);
        EXPECT_EQ(t.rows[0], QStringList({"1001", "张三", "13800138000", "12.5"}));
        EXPECT_EQ(t.rows[1], QStringList({"", "", "", ""}));
        EXPECT_EQ(t.value(2, "GLHH"), "");
        EXPECT_EQ(t.value(2, "mc"), " 李四 ");  // values come untrimmed
    }
}

TEST(Sheet, WorkbooksOfASpreadsheetProgram) {
    // The old and the new file format go through the same checks, so both readers have to give the
    // same table.
    for (const char* name : {"customers.xls", "customers.xlsx"}) {
        SCOPED_TRACE(name);
        RowTable t;
        QString error;
        ASSERT_TRUE(readWorkbook(fixture(name), "sheet1", &t, &error)) << error.toStdString();
        EXPECT_EQ(t.fields.mid(0, 5), QStringList({"glhh", "mc", "dz", "bz6", "dhhm1"}));
        EXPECT_EQ(t.fields.size(), 14);
        ASSERT_EQ(t.rows.size(), 4);
        EXPECT_EQ(t.value(0, "glhh"), "1001");
        EXPECT_EQ(t.value(0, "mc"), "张三");
        EXPECT_EQ(t.value(0, "bz4"), "");
        EXPECT_EQ(t.value(1, "glhh"), "编号");
        EXPECT_EQ(t.value(3, "dhhm1"), "13800138000");
    }
}

TEST(Sheet, FaultsAreNamedAndGiveNoRows) {
    qrn::test::TempDir dir;
    writeXlsx(dir.file("good.xlsx"), false);
    const QByteArray good = readBytes(dir.file("good.xlsx"));
    QByteArray flipped = good;  // one byte inside the deflated xl/workbook.xml changed
    // The first occurrence of the name is in the entry's own header, with the compressed data
    // right behind it; the list of entries at the end of a zip file repeats the name later. A step
    // of 60 bytes passes the 15 of the name.
    const qsizetype part = good.indexOf("xl/workbook.xml");
    ASSERT_GT(part, 0);
    // XOR with a value other than zero changes the byte whatever it was.
    flipped[part + 60] = char(flipped[part + 60] ^ 0x55);
    writeBytes(dir.file("flipped.xlsx"), flipped);
    // A zip file has its list of entries at the end, so the first half alone cannot be opened as
    // an archive.
    writeBytes(dir.file("cut.xlsx"), good.left(good.size() / 2));
    writeBytes(dir.file("text.xlsx"), "glhh,mc\n1,a\n");
    // Good contents under the wrong ending are refused too: the ending chooses the reader, which
    // then checks that the contents are of its kind.
    writeBytes(dir.file("zip.xls"), good);
    writeBytes(dir.file("xls.xlsx"), readBytes(fixture("customers.xls")));
    writeBytes(dir.file("plain.csv"), "glhh,mc\n");
    // A missing sheet is answered with the names of the sheets that are there, a damaged file and
    // a wrong kind of file with different messages.
    const struct {
        QString path;
        const char* sheet;
        const char* says;
    } cases[] = {
        {dir.file("good.xlsx"), "sheet2", "没有工作表 sheet2 (有: 说明, Sheet1)"},
        {fixture("customers.xls"), "客户", "没有工作表 客户 (有: Sheet1)"},
        {dir.file("flipped.xlsx"), "sheet1", "工作簿已损坏"},
        {dir.file("cut.xlsx"), "sheet1", "工作簿已损坏"},
        {dir.file("text.xlsx"), "sheet1", "不是.xlsx工作簿"},
        {dir.file("zip.xls"), "sheet1", "不是.xls工作簿"},
        {dir.file("xls.xlsx"), "sheet1", "不是.xlsx工作簿"},
        {dir.file("plain.csv"), "sheet1", "不支持的文件类型"},
        {dir.file("none.xlsx"), "sheet1", "文件不存在"},
    };
    for (const auto& c : cases) {
        RowTable t;
        // The table starts with a field left over, so the check at the end shows that a failed
        // read clears it.
        t.fields << "stale";
        QString error;
        EXPECT_FALSE(readWorkbook(c.path, c.sheet, &t, &error)) << c.path.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.says))) << error.toStdString();
        EXPECT_TRUE(t.fields.isEmpty() && t.rows.isEmpty());
    }
}

// Dates and times under built-in and custom formats, in both date systems, read as the .xls
// reader gives them; a formula that its writer never computed is a fault of its cell.
TEST(Sheet, XlsxDatesReadAsTheXlsReaderGivesThem) {
    const char* cols[] = {"bz6", "bz1", "bz2", "bz3", "bz4", "bz5"};
    const QStringList expected{"2024-03-05", "2024-03-05 08:30:00", "2024-03-05",
                               "2024-03-05", "08:30:00",            "12.5"};
    // All three files share one list of expected texts, so the 1904 file, whose serials for the
    // same days are smaller, has to be read with its own start date.
    for (const char* name : {"dates.xls", "dates.xlsx", "dates1904.xlsx"}) {
        SCOPED_TRACE(name);
        RowTable t;
        QString error;
        ASSERT_TRUE(readWorkbook(fixture(name), "Sheet1", &t, &error)) << error.toStdString();
        QStringList got;
        for (const char* c : cols) got << t.value(0, c);
        EXPECT_EQ(got, expected);
        EXPECT_EQ(t.value(0, "dhhm1"), "13900000001");
        // An empty text means that the row has no fault.
        EXPECT_EQ(t.rowFault(0), "");
    }
    RowTable t;
    QString error;
    ASSERT_TRUE(readWorkbook(fixture("dates.xlsx"), "Sheet1", &t, &error));
    ASSERT_EQ(t.rows.size(), 2);
    // The cell without a result reads as empty, just like a blank one; only rowFault tells the two
    // apart, so callers have to ask it before they use the row.
    EXPECT_EQ(t.value(1, "mc"), "");
    // The message counts rows as the sheet does: index 1 is the second row below the header and so
    // row 3.
    EXPECT_EQ(t.rowFault(1, {"glhh", "mc"}), "第3行 mc: 公式没有计算结果(请在表格程序中重新计算并保存)");
    // Only the fields asked for are looked at, so a fault in mc does not matter to a caller that
    // needs just dz.
    EXPECT_EQ(t.rowFault(1, {"dz"}), "");
}

TEST(Sheet, NumberFormatsAndSerials) {
    using qrn::sheet::NumberKind;
    // Letters decide the kind only outside quotes and outside brackets such as [Red] or [$-804],
    // yet [h] does count as hours. An m means the month beside a year or day and minutes beside
    // hours or seconds.
    struct Kind {
        const char* code;
        NumberKind kind;
    } kinds[] = {
        {"General", NumberKind::Number},
        {"0.00", NumberKind::Number},
        {"#,##0;[Red]-#,##0", NumberKind::Number},
        {"0.00E+00", NumberKind::Number},
        {"\"day\" 0", NumberKind::Number},  // quoted letters are no date
        {"yyyy/m/d", NumberKind::Date},
        {"[$-804]yyyy\"年\"m\"月\"", NumberKind::Date},
        {"mmm-yy", NumberKind::Date},
        {"h:mm AM/PM", NumberKind::Time},
        {"mm:ss", NumberKind::Time},  // minutes beside seconds, no month
        {"[h]:mm", NumberKind::Time},
        {"d/m/yyyy h:mm", NumberKind::DateTime},
    };
    for (const Kind& k : kinds)
        EXPECT_EQ(qrn::sheet::numberFormatKind(QString::fromUtf8(k.code)), k.kind) << k.code;
    // Built-in formats are known by their number alone, without a format text to examine, so they
    // need this lookup of their own.
    EXPECT_EQ(qrn::sheet::builtinNumberKind(14), NumberKind::Date);
    EXPECT_EQ(qrn::sheet::builtinNumberKind(22), NumberKind::DateTime);
    EXPECT_EQ(qrn::sheet::builtinNumberKind(46), NumberKind::Time);
    EXPECT_EQ(qrn::sheet::builtinNumberKind(31), NumberKind::Date);
    EXPECT_EQ(qrn::sheet::builtinNumberKind(2), NumberKind::Number);

    using qrn::sheet::serialText;
    EXPECT_EQ(serialText(45356, NumberKind::Date, false), "2024-03-05");
    // The fraction is the part of the day: 0.3541666667 * 24 is 8.5 hours, or 08:30.
    EXPECT_EQ(serialText(45356.3541666667, NumberKind::DateTime, false), "2024-03-05 08:30:00");
    // 0.9999999 of a day is 86399.99 seconds, which rounds up to a full day, so the date has to
    // move on as well.
    EXPECT_EQ(serialText(45356.9999999, NumberKind::DateTime, false), "2024-03-06 00:00:00");
    // The 1900 system counts a 29 February 1900 that did not exist as serial 60. Serials below it
    // therefore need a start date one day later than those above: 59 is 28 February and 61 is 1
    // March.
    EXPECT_EQ(serialText(59, NumberKind::Date, false), "1900-02-28");
    EXPECT_EQ(serialText(61, NumberKind::Date, false), "1900-03-01");
    EXPECT_EQ(serialText(1, NumberKind::Date, false), "1900-01-01");
    // The last argument selects the 1904 system, whose serials are 1462 lower: 45356 - 1462 =
    // 43894 for the same day.
    EXPECT_EQ(serialText(43894, NumberKind::Date, true), "2024-03-05");
    EXPECT_EQ(serialText(12.5, NumberKind::Number, false), "12.5");
}
