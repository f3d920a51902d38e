// Template files: what parses, the errors an author sees, texts with expressions and formats,
// and where templates are looked for.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "qtprint.h"
#include "report.h"
#include "reportexpression.h"
#include "reporttemplate.h"
#include "templatefiles.h"
#include "testdb.h"

using namespace qrn::report;

TEST(ReportTemplate, ReadsPageBandsAndObjects) {
    ReportTemplate t;
    QString error;
    // The template mixes values set on an object with values inherited from the report element,
    // and bands that are there with bands left out, so that the defaults are checked as well.
    ASSERT_TRUE(parseTemplate(QStringLiteral(R"(<report title="清单" font="宋体" size="9">
  <page size="A4" orientation="landscape" left="5" top="6" right="7" bottom="8"/>
  <pageheader height="10"><text x="1" y="2" w="30" h="5" align="right" valign="bottom" bold="1">[Title]</text></pageheader>
  <data dataset="交易资料">
    <group condition="[交易资料.&quot;DJHM&quot;]"><footer height="5"/></group>
    <row height="6"><text w="20" h="6" frame="left,bottom" stretch="1" size="12">[交易资料."JE"|0.00]</text><line x="0" y="6" w="20" h="0"/></row>
  </data>
  <summary height="4"/>
</report>)"),
                              &t, &error))
        << error.toStdString();
    EXPECT_EQ(t.title, "清单");
    // A4 is 210 by 297 mm upright; landscape swaps the two. The margins below are in the order
    // left, top, right, bottom.
    EXPECT_EQ(t.page.size, QSizeF(297, 210));
    EXPECT_EQ(t.page.margins, QMarginsF(5, 6, 7, 8));
    ASSERT_TRUE(t.pageHeader.present);
    const ReportObject& title = t.pageHeader.objects.at(0);
    EXPECT_EQ(title.rect, QRectF(1, 2, 30, 5));
    // The attributes align and valign end up combined in one set of flags.
    EXPECT_EQ(title.align, Qt::AlignRight | Qt::AlignBottom);
    // The text names no font, so it takes the family of the report element and adds only its own
    // bold.
    EXPECT_EQ(title.font.family, "宋体");
    EXPECT_TRUE(title.font.bold);
    ASSERT_EQ(t.body.size(), 2);
    // The body keeps the sections in file order, the data first and the summary second, each as an
    // alternative of a variant; std::get throws if the kind is not the expected one.
    const DataSection& d = std::get<DataSection>(t.body[0]);
    EXPECT_EQ(d.dataset, "交易资料");
    // A group without a header still groups the rows: a band that is left out is only marked as
    // not present.
    EXPECT_TRUE(d.grouped);
    EXPECT_TRUE(d.groupFooter.present);
    EXPECT_FALSE(d.groupHeader.present);
    const ReportObject& je = d.row.objects.at(0);
    EXPECT_EQ(je.frames, FrameLeft | FrameBottom);
    EXPECT_TRUE(je.stretch);
    EXPECT_EQ(je.font.pointSize, 12);
    EXPECT_FALSE(je.font.bold) << "the report's font, not the header text's";
    // The text is one bracket and nothing else, so it gives a single part, with the format after
    // the bar split off from the expression.
    ASSERT_EQ(je.parts.size(), 1);
    EXPECT_EQ(je.parts[0].expr.field, "JE");
    EXPECT_EQ(je.parts[0].format, "0.00");
    EXPECT_EQ(d.row.objects.at(1).kind, ReportObject::Kind::Line);
    EXPECT_TRUE(std::get<Band>(t.body[1]).present);
}

TEST(ReportTemplate, AuthorsSeeWhatIsWrongAndWhere) {
    // Each template is wrong in one respect, paired with a piece of the message it must give. An
    // open parenthesis that runs into the closing bracket is reported as an unclosed bracket,
    // whereas arguments without a comma are reported with the function's name. For the last one,
    // which is not well-formed XML, only the line is checked.
    const std::pair<const char*, const char*> cases[] = {
        {"<reprt/>", "根元素应为 <report>"},
        {"<report><page size=\"A9\"/></report>", "未知纸张: A9"},
        {"<report><summary/></report>", "<summary> 缺少 height"},
        {"<report>\n<summary height=\"x\"/></report>", "第2行: 属性 height 应为数字: x"},
        {"<report><summary height=\"5\"><text colour=\"red\"/></summary></report>", "<text> 没有属性 colour"},
        {"<report><summary height=\"5\"><text align=\"middle\"/></summary></report>", "align 无效: middle"},
        {"<report><summary height=\"5\"><text>[ver1</text></summary></report>", "方括号未闭合"},
        {"<report><summary height=\"5\"><text>[jetoch(ver1]</text></summary></report>", "方括号未闭合"},
        {"<report><summary height=\"5\"><text>[f(1 2)]</text></summary></report>", "函数 f 缺少 )"},
        {"<report><summary height=\"5\"><text>[ds.]</text></summary></report>", "缺少字段名: ds"},
        {"<report><data dataset=\"交易资料\"><header height=\"5\"/></data></report>", "<data> 缺少 <row>"},
        {"<report><data><row height=\"5\"/></data></report>", "<data> 缺少 dataset"},
        {"<report><table/></report>", "<report> 中不能有 <table>"},
        {"<report><summary height=\"5\"></report>", "第1行"},
    };
    for (const auto& [xml, message] : cases) {
        ReportTemplate t;
        QString error;
        EXPECT_FALSE(parseTemplate(QString::fromUtf8(xml), &t, &error)) << xml;
        // Only a part of the message is compared, as it may also carry the position or other
        // details around it.
        EXPECT_TRUE(error.contains(QString::fromUtf8(message))) << xml << " gave " << error.toStdString();
    }
}

TEST(ReportTemplate, TextsSplitIntoLiteralsAndExpressions) {
    QVector<TextPart> parts;
    QString error;
    ASSERT_TRUE(
        parseText(QStringLiteral("合计[[元]: [jetoch(交易资料.\"JE\")] [returnqk(ds.HH, 'a''b', -1.5)|0.0]"),
                  &parts, &error))
        << error.toStdString();
    // The four parts are the literal up to the first expression, the call of jetoch, the blank
    // between the brackets and the call of returnqk.
    ASSERT_EQ(parts.size(), 4);
    // A doubled [[ stands for one literal bracket, and a ] outside an expression is plain text.
    EXPECT_EQ(parts[0].literal, "合计[元]: ");
    EXPECT_EQ(parts[1].expr.kind, Expr::Kind::Call);
    EXPECT_EQ(parts[1].expr.args.at(0).dataset, "交易资料");
    EXPECT_EQ(parts[2].literal, " ");
    const Expr& qk = parts[3].expr;
    ASSERT_EQ(qk.args.size(), 3);
    // A field name can stand with or without quotes after the dataset, and inside a quoted string
    // two single quotes stand for one.
    EXPECT_EQ(qk.args[0].field, "HH");
    EXPECT_EQ(qk.args[1].literal.toString(), "a'b");
    EXPECT_EQ(qk.args[2].literal.toDouble(), -1.5);
    EXPECT_EQ(parts[3].format, "0.0");
    // The second parse replaces the contents of parts, so qk, which refers into the old ones, must
    // not be read after this call.
    ASSERT_TRUE(parseText(QStringLiteral("[x|yyyy-MM-dd] ]"), &parts, &error));
    EXPECT_EQ(parts[0].format, "yyyy-MM-dd");
    EXPECT_EQ(parts[1].literal, " ]");
}

TEST(ReportTemplate, ValuesPrintInTheirFormats) {
    struct Case {
        QVariant value;
        const char* format;
        const char* text;
    };
    // Ties go to the even digit: 0.125 gives 0.12 and -1234.5 gives -1,234. 2.675 gives 2.68
    // although the nearest double lies slightly below it, so the rounding has to go by the decimal
    // value. A negative number that rounds to zero loses its sign, text that is a number is
    // formatted like one, other text stays as it is and null prints empty. Without a format, a
    // time of midnight is left out.
    const Case cases[] = {
        {12.5, "", "12.5"},
        {120.0, "", "120"},
        {12.5, "0.00", "12.50"},
        {2.675, "0.00", "2.68"},
        {0.125, "0.00", "0.12"},
        {-0.001, "0.00", "0.00"},
        {1234567.891, "#,##0.00", "1,234,567.89"},
        {-1234.5, "#,##0", "-1,234"},
        {QStringLiteral("120"), "0.00", "120.00"},
        {QStringLiteral("abc"), "0.00", "abc"},
        {QVariant(), "0.00", ""},
        {QDate(2026, 3, 5), "", "2026-03-05"},
        {QDate(2026, 3, 5), "yyyy年MM月dd日", "2026年03月05日"},
        {QDateTime(QDate(2026, 3, 5), QTime(0, 0)), "", "2026-03-05"},
        {QDateTime(QDate(2026, 3, 5), QTime(8, 30, 5)), "", "2026-03-05 08:30:05"},
        {QDateTime(QDate(2026, 3, 5), QTime(8, 30)), "hh:mm", "08:30"},
        {7, "", "7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(displayText(c.value, QString::fromUtf8(c.format)), QString::fromUtf8(c.text))
            << c.value.toString().toStdString() << " as " << c.format;
}

// The files are created from the least to the most preferred place, so each new one has to win
// over those already there.
TEST(ReportTemplate, Findfr3PrefersTheProgramFolderThenFr3ThenTheFallback) {
    qrn::test::TempDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("fr3"));
    // The ASSERT in this lambda leaves only the lambda, not the test. The file is closed when f
    // goes out of scope, leaving an empty file, which is enough because findfr3 looks only for its
    // existence.
    const auto touch = [&dir](const QString& rel) {
        QFile f(dir.file(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    EXPECT_EQ(findfr3(dir.path(), "a.fr3", "b.fr3"), "");
    touch(QStringLiteral("b.fr3"));
    EXPECT_EQ(findfr3(dir.path(), "a.fr3", "b.fr3"), dir.file("b.fr3"));
    touch(QStringLiteral("fr3/a.fr3"));
    EXPECT_EQ(findfr3(dir.path(), "a.fr3", "b.fr3"), dir.file("fr3/a.fr3"))
        << "the wanted name in fr3/ first";
    touch(QStringLiteral("a.fr3"));
    EXPECT_EQ(findfr3(dir.path(), "a.fr3", "b.fr3"), dir.file("a.fr3"));
    QDir(dir.path()).mkdir(QStringLiteral("c.fr3"));
    EXPECT_EQ(findfr3(dir.path(), "c.fr3", ""), "") << "a folder is no template";
}

TEST(ReportTemplate, AMissingOrBrokenFileLeavesTheReportEmpty) {
    qrn::test::TempDir dir;
    Report r;
    ASSERT_EQ(r.loadFromText(QStringLiteral("<report title=\"x\"><summary height=\"5\"/></report>")), "");
    EXPECT_FALSE(r.isEmpty());
    // A report that loaded well goes first, so that the failed load has something to clear.
    EXPECT_NE(r.loadFromFile(dir.file("none.fr3")), "");
    EXPECT_TRUE(r.isEmpty()) << "loading empties the report first";
    QFile bad(dir.file("bad.fr3"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("<report><summary height=\"5\"><text>[x</text></summary></report>");
    // Closing writes out the buffered bytes; before that the loader could find an empty file.
    bad.close();
    // The message has to name the file, since the parser itself sees only the text.
    EXPECT_TRUE(r.loadFromFile(dir.file("bad.fr3")).contains("bad.fr3"));
    EXPECT_TRUE(r.isEmpty());
    // Starting at -1 shows that printToPdf sets the count to 0 itself, even when there is nothing
    // to print.
    int pages = -1;
    EXPECT_EQ(r.printToPdf(dir.file("empty.pdf"), &pages), "") << "an empty report prints nothing, quietly";
    EXPECT_EQ(pages, 0);
    EXPECT_FALSE(QFile::exists(dir.file("empty.pdf")));
}
