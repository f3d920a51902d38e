// The script functions of templates: capital amounts and dates, boxes of an amount, report
// variables, and the customer and document figures read from the database on both engines.
#include <gtest/gtest.h>

#include "database.h"
#include "ddl.h"
#include "qtprint.h"
#include "reportfunctions.h"
#include "scriptfunctions.h"
#include "tables.h"
#include "testdb.h"

using namespace qrn::report;

TEST(ReportFunctions, JetochReadsAmountsInCapitalWords) {
    // Amounts are rounded to two decimals before they are worded: 9.999 becomes 10.00 and reads
    // 壹拾元整, and -0.001 becomes zero and loses its 负. A run of zeros inside the number gives a
    // single 零, as in 1005, and trailing zeros give none, as in 120. 整 closes a text that has no
    // 分. The largest amount worded here is 9999999999999.99; 1e13 gives an empty text.
    const std::pair<double, const char16_t*> cases[] = {
        {0, u"零"},
        {1234.56, u"壹仟贰佰叁拾肆元伍角陆分"},
        {1005, u"壹仟零伍元整"},
        {1.05, u"壹元零伍分"},
        {10000.50, u"壹万元伍角整"},
        {0.50, u"伍角整"},
        {0.05, u"伍分"},
        {-12.30, u"负壹拾贰元叁角整"},
        {120, u"壹佰贰拾元整"},
        {100000000, u"壹亿元整"},
        {100000001, u"壹亿零壹元整"},
        {100010000, u"壹亿零壹万元整"},
        {110000000, u"壹亿壹仟万元整"},
        {10000000, u"壹仟万元整"},
        {1000001, u"壹佰万零壹元整"},
        {1000000000000.0, u"壹万亿元整"},
        {9999999999999.99, u"玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
        {9.999, u"壹拾元整"},
        {0.004, u"零"},
        {-0.001, u"零"},
        {1e13, u""},
    };
    for (const auto& [amount, text] : cases) EXPECT_EQ(jetoch(amount), QString::fromUtf16(text)) << amount;
}

TEST(ReportFunctions, JereturnwsGivesOneBoxOfTheAmount) {
    struct Case {
        double amount;
        int ws;
        int dxxx;
        const char16_t* text;
    };
    // ws counts boxes from the decimal point: 1 is the units digit, 0 the point itself, -1 and -2
    // the two decimals. For 1234.56, box 4 holds the leading 1, box 5 the ￥ and box 6 nothing. A
    // minus sign takes a box of its own, so -12.30 has "-" in box 3 and ￥ moves to box 4. With
    // dxxx 0 digits are plain, with 1 they are capitals, and 2 gives an empty text.
    const Case cases[] = {
        {1234.56, 5, 0, u"￥"}, {1234.56, 4, 0, u"1"},  {1234.56, 1, 0, u"4"},   {1234.56, 0, 0, u"."},
        {1234.56, -1, 0, u"5"}, {1234.56, -2, 0, u"6"}, {1234.56, 6, 0, u""},    {1234.56, -3, 0, u""},
        {1234.56, 4, 1, u"壹"}, {1234.56, 5, 1, u"￥"}, {1234.56, -2, 1, u"陆"}, {1234.56, 0, 1, u"."},
        {1234.56, 4, 2, u""},   {1234.56, 5, 2, u""},   {-12.30, 3, 0, u"-"},    {-12.30, 4, 0, u"￥"},
        {-12.30, 2, 1, u"壹"},  {-12.30, -2, 1, u"零"}, {0, 1, 0, u"0"},         {0, 2, 0, u"￥"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(jereturnws(c.amount, c.ws, c.dxxx), QString::fromUtf16(c.text))
            << c.amount << " ws " << c.ws << " dxxx " << c.dxxx;
}

TEST(ReportFunctions, ReturndatechWritesEveryYear) {
    struct Case {
        QDate day;
        const char* part;
        const char16_t* text;
    };
    // Years are read digit by digit, months and days as numbers. Values below ten get a leading 零,
    // so 9 is 零玖, while 10 is 壹拾 and 20 is 贰拾 with nothing after it. The part is matched by exact
    // case, so "Year" gives an empty text, as do an unknown part and an invalid date.
    const Case cases[] = {
        {{2010, 1, 1}, "year", u"贰零壹零"}, {{2019, 6, 9}, "year", u"贰零壹玖"},
        {{2020, 3, 1}, "year", u"贰零贰零"}, {{2026, 12, 31}, "year", u"贰零贰陆"},
        {{1999, 1, 1}, "year", u"壹玖玖玖"}, {{2020, 1, 5}, "month", u"零壹"},
        {{2020, 9, 5}, "month", u"零玖"},    {{2020, 10, 5}, "month", u"壹拾"},
        {{2020, 11, 5}, "month", u"壹拾壹"}, {{2020, 12, 5}, "month", u"壹拾贰"},
        {{2020, 1, 1}, "day", u"零壹"},      {{2020, 1, 10}, "day", u"壹拾"},
        {{2020, 1, 15}, "day", u"壹拾伍"},   {{2020, 1, 20}, "day", u"贰拾"},
        {{2020, 1, 29}, "day", u"贰拾玖"},   {{2020, 1, 30}, "day", u"叁拾"},
        {{2020, 1, 31}, "day", u"叁拾壹"},   {{2020, 1, 31}, "Year", u""},
        {{2020, 1, 31}, "week", u""},        {QDate(), "year", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(returndatech(c.day, QString::fromLatin1(c.part)), QString::fromUtf16(c.text))
            << c.day.toString().toStdString() << " " << c.part;
}

TEST(ReportFunctions, ReturnvarGivesVer1ToVer10) {
    ReportVariables v;
    // Script numbers start at 1 and the array at 0, so returnvar(v, 1) reads v[0]; 0 and 11 fall
    // just outside and give an empty text.
    for (int i = 0; i < 10; ++i) v[i] = QStringLiteral("v%1").arg(i + 1);
    EXPECT_EQ(returnvar(v, 1), "v1");
    EXPECT_EQ(returnvar(v, 10), "v10");
    EXPECT_EQ(returnvar(v, 0), "");
    EXPECT_EQ(returnvar(v, 11), "");
}

// The handler finds functions without regard to case and converts the template's values.
TEST(ReportFunctions, HandlerDispatchesAndConvertsArguments) {
    ReportVariables vars;
    vars[0] = QStringLiteral("120");
    QStringList seen;
    // The first callback hands out a copy of vars on each call. The second replaces the database:
    // it records the SQL and the as_hh parameter, then answers every query with the same row.
    ScriptFunctions fns([&vars] { return vars; },
                        [&seen](const QString& sql, const QVariantMap& p) -> std::optional<QVariantList> {
                            seen << sql << p.value("as_hh").toString();
                            return QVariantList{1, 50.0};
                        });
    // Keeps three outcomes apart: a name the handler does not know, a known function that gives an
    // empty text, and one that leaves the result unset, which would show as "untouched".
    const auto call = [&fns](const char* name, const QVariantList& args) {
        QString r = QStringLiteral("untouched");
        const bool known = fns.call(QString::fromLatin1(name), args, &r);
        return known ? r : QStringLiteral("not a function");
    };
    EXPECT_EQ(call("JETOCH", {QStringLiteral("1005")}), QStringLiteral("壹仟零伍元整"));
    EXPECT_EQ(call("jetoch", {1234.56}), QStringLiteral("壹仟贰佰叁拾肆元伍角陆分"));
    // A null argument counts as zero, whereas text that is no number, or a missing argument, gives
    // an empty text.
    EXPECT_EQ(call("jetoch", {QVariant()}), QStringLiteral("零"));
    EXPECT_EQ(call("jetoch", {QStringLiteral("abc")}), "");
    EXPECT_EQ(call("jetoch", {}), "");
    EXPECT_EQ(call("JeReturnWs", {QStringLiteral("1234.56"), QStringLiteral("4"), 1}), QStringLiteral("壹"));
    EXPECT_EQ(call("returndatech", {QDate(2024, 2, 9), QStringLiteral("day")}), QStringLiteral("零玖"));
    EXPECT_EQ(call("returndatech", {QStringLiteral("2024-02-09"), QStringLiteral("month")}),
              QStringLiteral("零贰"));
    EXPECT_EQ(call("returndatech", {QDateTime(QDate(2021, 5, 1), QTime(9, 0)), QStringLiteral("year")}),
              QStringLiteral("贰零贰壹"));
    EXPECT_EQ(call("returndatech", {45000.0, QStringLiteral("year")}), QStringLiteral("贰零贰叁"))
        << "a day number from 1899-12-30";
    EXPECT_EQ(call("returnvar", {1}), "120");
    vars[0] = QStringLiteral("changed");
    EXPECT_EQ(call("ReturnVar", {QStringLiteral("1")}), "changed") << "read at the time of the call";
    // The fake row is {1, 50.0}, so "50" shows that the figure is not taken from the first value.
    EXPECT_EQ(call("returnqk", {123.0, QStringLiteral("01"), QStringLiteral("qpsl")}), "50");
    // seen holds two entries for each query, SQL then as_hh, so index 1 is the HH of the first
    // query.
    EXPECT_EQ(seen.value(1), "123") << "a numeric HH travels as the customer number";
    EXPECT_EQ(call("returnqk", {123.0, QStringLiteral("01")}), "");
    EXPECT_EQ(call("nosuch", {1}), "not a function");
}

TEST(ReportFunctions, QueriesThatCannotOpenGiveEmptyTexts) {
    // nullopt means the query failed, which must give an empty text; a query that merely finds
    // nothing gives a zero instead.
    const ReportQuery failing = [](const QString&, const QVariantMap&) { return std::nullopt; };
    EXPECT_EQ(returnqk(failing, "1", "01", "qk"), "");
    EXPECT_EQ(returnqk(failing, "1", "01", "cpsl"), "");
    EXPECT_EQ(returnsljesstc(failing, "1", "01", "D1", "je"), "");
    EXPECT_EQ(returnqk(failing, "1", "01", "other"), "0") << "an unknown selector asks nothing";
    EXPECT_EQ(returnsljesstc(failing, "1", "01", "D1", "SL"), "0") << "the selector is compared exactly";
}

// returnqk and returnsljesstc on real tables of both engines.
class ReportQueryTest : public ::testing::TestWithParam<qrn::db::Engine> {};

namespace {

// Runs the query through a named-parameter cursor and returns its first row only. No row gives an
// empty list, while a failure to open or fetch gives nullopt. The lambda keeps the bare pointer,
// so the database must outlive it.
ReportQuery queryOn(qrn::db::Database* d) {
    return [d](const QString& sql, const QVariantMap& params) -> std::optional<QVariantList> {
        QString err;
        auto c = d->openCursorNamed(sql, params, &err);
        if (!c) return std::nullopt;
        QVector<QVariantList> rows;
        bool more = false;
        // fetch returns an error text, empty on success.
        if (!c->fetch(1, &rows, &more).isEmpty()) return std::nullopt;
        return rows.isEmpty() ? QVariantList() : rows.first();
    };
}

// Returns void because ASSERT_EQ can only be used in such a function.
void makeTables(qrn::db::Database* d) {
    // The schema code has its own engine type; whatever is not SQLite is treated as PostgreSQL
    // here.
    const auto e = d->engine() == qrn::db::Engine::SQLite ? qrn::schema::SchemaEngine::SQLite
                                                          : qrn::schema::SchemaEngine::PostgreSQL;
    for (const char* t : {"QRNYHZL", "QRNLDZL"})
        ASSERT_EQ(d->exec(qrn::schema::createTableSql(*qrn::schema::findTable(QString::fromLatin1(t)), e)),
                  "");
    const char* customer =
        "INSERT INTO QRNYHZL (XH, HH, DH, YE, QPSL, CPSL, JPSL, ZPSL, YDSL) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";
    // The counts 3 to 7 all differ, so a selector that read the wrong column would show. This
    // customer has no lines, which leaves the balance of 50 alone to decide its qk.
    ASSERT_EQ(d->exec(customer, {1.0, 7.0, "01", 50.0, 3, 4, 5, 6, 7}), "");
    ASSERT_EQ(d->exec(customer, {2.0, 8.0, "01", 20.0, 1, 0, 0, 0, 0}), "");
    const char* line =
        "INSERT INTO QRNLDZL (XH, HH, DH, DJHM, JE, SS, SL, TC, RZBZ, FKFS) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    // Both D1 lines of customer 8 count as debt: 100 - 30 from this one and 20.5 from the next.
    ASSERT_EQ(d->exec(line, {10.0, 8.0, "01", "D1", 100.0, 30.0, 2.0, 1.5, 3.0, QStringLiteral("欠款")}), "");
    ASSERT_EQ(d->exec(line, {11.0, 8.0, "01", "D1", 20.5, 0.0, 1.0, 0.25, 3.0, QStringLiteral("月结")}), "");
    ASSERT_EQ(d->exec(line, {12.0, 8.0, "01", "D2", 40.0, 0.0, 1.0, 0.0, 0.0, QStringLiteral("欠款")}), "")
        << "not posted";
    // Posted but paid in cash, so it must stay out of the debt; counting its 60 would turn 70.50
    // into 130.50.
    ASSERT_EQ(d->exec(line, {13.0, 8.0, "01", "D3", 60.0, 0.0, 1.0, 0.0, 3.0, QStringLiteral("现金")}), "");
    ASSERT_EQ(d->exec(line, {14.0, 8.0, "02", "D1", 999.0, 0.0, 9.0, 0.0, 3.0, QStringLiteral("欠款")}), "")
        << "other unit";
    ASSERT_EQ(d->exec(line, {15.0, 9.0, "01", "D9", 12.0, 2.0, 1.0, 0.0, 3.0, QStringLiteral("未结")}), "")
        << "lines of a customer without a card";
}

}  // namespace

TEST_P(ReportQueryTest, CustomerFiguresAndDocumentSums) {
    QRN_OPEN_TEST_DB(t);
    makeTables(t.db());
    const ReportQuery q = queryOn(t.db());
    EXPECT_EQ(returnqk(q, "7", "01", "qk"), "-50.00") << "no posted debt: the balance negated";
    EXPECT_EQ(returnqk(q, "8", "01", "qk"), "70.50") << "100-30 + 20.5 on account, less the balance 20";
    // With no card there is no balance to subtract, so the debt is the line alone: 12 - 2.
    EXPECT_EQ(returnqk(q, "9", "01", "qk"), "10.00");
    EXPECT_EQ(returnqk(q, "404", "01", "qk"), "0") << "no rows at all";
    EXPECT_EQ(returnqk(q, "7", "01", "qpsl"), "3");
    EXPECT_EQ(returnqk(q, "7", "01", "cpsl"), "4");
    EXPECT_EQ(returnqk(q, "7", "01", "jpsl"), "5");
    EXPECT_EQ(returnqk(q, "7", "01", "zpsl"), "6");
    EXPECT_EQ(returnqk(q, "7", "01", "ydsl"), "7");
    EXPECT_EQ(returnqk(q, "404", "01", "cpsl"), "0");
    EXPECT_EQ(returnqk(q, "7", "01", "QK"), "0");
    // A key that is no number is bound as it stands: it matches nothing (PostgreSQL refuses the
    // comparison, which gives the empty text of a failed query).
    const QString odd = returnqk(q, "7' OR '1'='1", "01", "qk");
    EXPECT_TRUE(odd == "0" || odd.isEmpty()) << odd.toStdString();

    // Sums cover the lines of one customer, unit and document: 2 + 1 here. The D1 line of unit 02
    // would make it 12.00.
    EXPECT_EQ(returnsljesstc(q, "8", "01", "D1", "sl"), "3.00");
    EXPECT_EQ(returnsljesstc(q, "8", "01", "D1", "je"), "120.50");
    EXPECT_EQ(returnsljesstc(q, "8", "01", "D1", "ss"), "30.00");
    EXPECT_EQ(returnsljesstc(q, "8", "01", "D1", "tc"), "1.75");
    // A known selector with no matching lines gives a formatted zero, "0.00"; an unknown one gives
    // a plain "0".
    EXPECT_EQ(returnsljesstc(q, "8", "01", "NONE", "je"), "0.00");
    EXPECT_EQ(returnsljesstc(q, "8", "01", "D1", "SL"), "0");
}

// The TEST_P body runs once for each engine that engines() gives, so the same figures are expected
// from all of them.
INSTANTIATE_TEST_SUITE_P(Engines, ReportQueryTest, ::testing::ValuesIn(qrn::test::engines()),
                         qrn::test::engineParamName);
