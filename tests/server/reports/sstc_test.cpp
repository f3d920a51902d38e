// Deliverer commission reports: per day and deliverer, by product slot ("mx") and by customer
// type ("lx").
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QSqlDatabase>
#include <QSqlDriver>

#include "reportdb.h"

namespace qrn::test {
namespace {

// The two report tests run on each engine; the plan test further down is a plain TEST on SQLite
// alone.
class Sstc : public ::testing::TestWithParam<db::Engine> {};

// 31 January lies between the two and gets no lines, which shows that this report leaves empty
// days out.
const QDate kJan30(2024, 1, 30), kFeb1(2024, 2, 1);

// The commission report takes its slots from BBCOL2, not from BBCOL1 as the sales report does.
// Slot 1 is shared by two products, and 25 is a number without a column.
void products(ReportDb& t) {
    t.goods("101", "桶装水A", 5, {{"BBCOL2", 1}});
    t.goods("102", "桶装水B", 5, {{"BBCOL2", 1}});
    t.goods("201", "瓶装水", 1, {{"BBCOL2", 2}});
    t.goods("103", "无列", 1, {{"BBCOL2", 25}});
}

// Serves both reports in spite of its name: the second mark takes "mx" or "lx". The period is
// fixed, so a test that reads with it has to run 20240130 to 20240201.
QString mxRows = QStringLiteral(
    "SELECT * FROM BB_SSTC WHERE DATABB = '2024013020240201' AND SSY = ? AND MXHZ = ?"
    " ORDER BY JYDATA");

// The lines of 30 January each feed one group of columns or must be ignored, so that each expected
// number can be traced to its lines. 1 February holds a single line to show that days are kept
// apart.
TEST_P(Sstc, ProductSlotsOfOneDeliverer) {
    QRN_OPEN_REPORT_DB(t);
    products(t);
    const char* z = "张三";
    t.line({.jylx = "送货", .day = kJan30, .spcode = "101", .sl = 3, .tc = 1.005, .ssy = z});
    t.line({.jylx = "送货", .day = kJan30, .spcode = "102", .sl = 2, .tc = 2.004, .ssy = z});
    t.line({.jylx = "送货", .day = kJan30, .spcode = "201", .sl = 4, .tc = 0.8, .ssy = z});
    // Ignored in the product slot report because of rzbz 0; otherwise SSSL1 would be 15.
    t.line({.jylx = "送货", .day = kJan30, .spcode = "101", .sl = 10, .tc = 5, .rzbz = 0, .ssy = z});
    // Slot 25 again: neither its 7 pieces nor its commission of 7 reach a column or a total.
    t.line({.jylx = "送货", .day = kJan30, .spcode = "103", .sl = 7, .tc = 7, .ssy = z});
    t.line({.jylx = "回桶", .day = kJan30, .spcode = "101", .sl = 2, .tc = 0.5, .ssy = z});
    t.line({.jylx = "少回", .day = kJan30, .spcode = "101", .sl = 1, .tc = 0.25, .ssy = z});
    t.line({.jylx = "洗机", .day = kJan30, .sl = 1.6, .tc = 2, .ssy = z});
    t.line({.jylx = "送货", .day = kJan30, .spcode = "101", .sl = 50, .tc = 9, .ssy = "李四"});
    t.line({.jylx = "送货", .day = kFeb1, .spcode = "101", .sl = 1, .tc = 0.5, .ssy = z});
    // Rows of another deliverer and the "lx" rows of the same one survive the run.
    t.insert("BB_SSTC",
             {{"XH", 1}, {"DATABB", "2024013020240201"}, {"DH", "01"}, {"SSY", "李四"}, {"MXHZ", "mx"}});
    t.insert("BB_SSTC",
             {{"XH", 2}, {"DATABB", "2024013020240201"}, {"DH", "01"}, {"SSY", z}, {"MXHZ", "lx"}});

    // The second pass checks that a run replaces its own rows: the counts and sums must come out
    // the same.
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(t.run("bb_sstc", "20240130", "20240201", z), "Y");
        const db::ResultSet rs = t.rows(mxRows, {QString::fromUtf8(z), "mx"});
        ASSERT_EQ(rs.rows.size(), 2) << "the day without deliveries has no row";
        EXPECT_EQ(rs.value(0, "JYDATA").toString(), "20240130");
        EXPECT_EQ(rs.value(0, "SSSL1").toInt(), 5);
        EXPECT_DOUBLE_EQ(cents(rs.value(0, "SSTC1")), 3.01) << "sum of 1.005 and 2.004 to cents";
        EXPECT_EQ(rs.value(0, "SPCODE1").toString(), "102");
        EXPECT_EQ(rs.value(0, "SSSL2").toInt(), 4);
        EXPECT_EQ(rs.value(0, "DHSL1").toInt(), 2);
        EXPECT_EQ(rs.value(0, "SHSL1").toInt(), 1);
        EXPECT_DOUBLE_EQ(cents(rs.value(0, "HPTC1")), 0.75) << "returned and short buckets both add";
        // Delivered plus returned minus short. Slot 2 has neither returned nor short buckets, so
        // its 4 stays 4 and HJHPSL is 6 + 4 = 10.
        EXPECT_EQ(rs.value(0, "HPSL1").toInt(), 6) << "5 + 2 - 1";
        EXPECT_EQ(rs.value(0, "HPSL2").toInt(), 4);
        EXPECT_EQ(rs.value(0, "XJSL").toInt(), 2) << "1.6 services as a whole number";
        EXPECT_DOUBLE_EQ(cents(rs.value(0, "XJTC")), 2.0);
        EXPECT_EQ(rs.value(0, "HJSSSL").toInt(), 9);
        EXPECT_EQ(rs.value(0, "HJHPSL").toInt(), 10);
        EXPECT_DOUBLE_EQ(cents(rs.value(0, "HJSSTC")), 3.81);
        EXPECT_DOUBLE_EQ(cents(rs.value(0, "HJHPTC")), 0.75);
        // Delivery 3.81, buckets 0.75 and machine service 2.00 make 6.56.
        EXPECT_DOUBLE_EQ(cents(rs.value(0, "HJTC")), 6.56);
        EXPECT_EQ(rs.value(0, "ZW").toString(), "送水员");
        EXPECT_EQ(rs.value(1, "JYDATA").toString(), "20240201");
        EXPECT_DOUBLE_EQ(cents(rs.value(1, "HJTC")), 0.5);
        // Two days of this deliverer and the two rows put in by hand.
        EXPECT_EQ(t.count("BB_SSTC"), 4);
    }
}

// Here commission is quantity times the rate of the customer's type, where the product slot report
// adds up the TC of the lines. The type's code number picks the column.
TEST_P(Sstc, CustomerTypesWithWholesaleInColumnThree) {
    QRN_OPEN_REPORT_DB(t);
    products(t);
    t.goods("105", "桶装水C", 5);
    // These updates need the codes that a new database already holds. An UPDATE that matches no
    // row is no error for exec(), so a changed word would show up only in the sums below.
    t.exec("UPDATE QRNBZDM SET SSTC = 0.5, SSTC1 = 0.2 WHERE BM = 'KHLX' AND SM = ?", {"家庭"});
    t.exec("UPDATE QRNBZDM SET SSTC = 0.6 WHERE BM = 'KHLX' AND SM = ?", {"团体"});
    t.exec("UPDATE QRNBZDM SET SSTC = 0.25 WHERE BM = 'KHLX' AND SM = ?", {"档口"});
    t.exec("UPDATE QRNBZDM SET SSTC = 3 WHERE BM = 'JYLX' AND SM = ?", {"修机"});
    // An area code with the same word must not count the family's lines a second time.
    t.code("DY", 7, "家庭", 9, 9);
    t.customer(1, "C1", {{"KHLX", "家庭"}});
    t.customer(2, "C2", {{"KHLX", "团体"}});
    t.customer(4, "C4", {{"KHLX", "档口"}});
    // Customer 3 belongs to unit 02 while the line with hh 3 is written for unit 01. Its 8 pieces
    // must not count, so SSSL1 stays 4.
    t.customer(3, "C3", {{"KHLX", "家庭"}}, "02");
    const char* z = "张三";
    // Counted although rzbz is 0, unlike in the product slot report: 4 × 0.5 = 2.0.
    t.line({.jylx = "送货", .day = kJan30, .spcode = "101", .sl = 4, .hh = 1, .rzbz = 0, .ssy = z});
    t.line({.jylx = "销售", .day = kJan30, .spcode = "105", .sl = 3, .hh = 2, .ssy = z});
    // Product 201 goes to the HP columns and is paid at the second rate, SSTC1: 5 × 0.2 = 1.0.
    t.line({.jylx = "送货", .day = kJan30, .spcode = "201", .sl = 5, .hh = 1, .ssy = z});
    t.line({.jylx = "送货", .day = kJan30, .spcode = "101", .sl = 2, .hh = 4, .ssy = z});
    t.line({.jylx = "送货", .day = kJan30, .spcode = "101", .sl = 8, .hh = 3, .ssy = z});
    // A wholesale line has no customer and brings its own amount. It joins column 3: 2 + 10 = 12
    // pieces and 2 × 0.25 + 1.5 = 2.0.
    t.line({.jylx = "提成", .day = kJan30, .sl = 10, .tc = 1.5, .ssy = z});
    // The line has no tc; the 3.0 in XJTC is its quantity 1 times the rate set on the JYLX code.
    t.line({.jylx = "修机", .day = kJan30, .sl = 1, .ssy = z});

    ASSERT_EQ(t.run("bb_sstclx", "20240130", "20240201", z), "Y");
    const db::ResultSet rs = t.rows(mxRows, {QString::fromUtf8(z), "lx"});
    ASSERT_EQ(rs.rows.size(), 1) << "days without commission are left out";
    EXPECT_EQ(rs.value(0, "SSSL1").toInt(), 4);
    EXPECT_DOUBLE_EQ(cents(rs.value(0, "SSTC1")), 2.0);
    EXPECT_EQ(rs.value(0, "SPCODE1").toString(), "1");
    EXPECT_EQ(rs.value(0, "SSSL2").toInt(), 3);
    EXPECT_DOUBLE_EQ(cents(rs.value(0, "SSTC2")), 1.8);
    EXPECT_EQ(rs.value(0, "SSSL3").toInt(), 12) << "customer type 3 and the wholesale lines";
    EXPECT_DOUBLE_EQ(cents(rs.value(0, "SSTC3")), 2.0);
    EXPECT_EQ(rs.value(0, "HPSL1").toInt(), 5);
    EXPECT_DOUBLE_EQ(cents(rs.value(0, "HPTC1")), 1.0);
    // Code 7 is the area with the same word as customer type 1. A join on the word alone would
    // fill this column at rate 9.
    EXPECT_EQ(rs.value(0, "SSSL7").toInt(), 0);
    EXPECT_EQ(rs.value(0, "XJSL").toInt(), 1);
    EXPECT_DOUBLE_EQ(cents(rs.value(0, "XJTC")), 3.0);
    EXPECT_EQ(rs.value(0, "HJSSSL").toInt(), 19);
    EXPECT_DOUBLE_EQ(cents(rs.value(0, "HJSSTC")), 5.8);
    // 5.8 for deliveries, 1.0 in the HP columns and 3.0 for the repair.
    EXPECT_DOUBLE_EQ(cents(rs.value(0, "HJTC")), 9.8);
}

// SQLite has no statistics in a shop's database, so the plan is the statements' and the
// indexes': the deliverer's lines of the days are read by the deliverer's index, and no table
// (the code table least of all, once for every line) is walked.
TEST(SstcPlan, DeliverersLinesByIndexAndNoScan) {
    ReportDb t(db::Engine::SQLite);
    ASSERT_EQ(t.problem(), "");
    // For the SQLite driver the QVariant holds a sqlite3*, and constData() points at that stored
    // pointer, hence the cast to a pointer to a pointer. The handle belongs to the connection and
    // must not be closed here.
    sqlite3* h = *static_cast<sqlite3* const*>(t.db().handle().driver()->handle().constData());
    QStringList selects;
    // The trace catches the statements the reports really run, so the test keeps no copy of their
    // SQL. The lambda has no captures because SQLite takes a plain function pointer; the list
    // travels through ctx.
    sqlite3_trace_v2(
        h, SQLITE_TRACE_STMT,
        [](unsigned, void* ctx, void* stmt, void*) {
            const QString sql = QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(stmt)));
            if ((sql.startsWith(u"SELECT") || sql.startsWith(u"WITH")) && sql.contains(u"QRNLDZL"))
                static_cast<QStringList*>(ctx)->append(sql);
            return 0;
        },
        &selects);
    // Results are kept and checked after the trace is off. An ASSERT in between could leave the
    // test with the callback still pointing at the destroyed list.
    const QString sstc = t.run("bb_sstc", "20240101", "20240131", "张三");
    const QString sstclx = t.run("bb_sstclx", "20240101", "20240131", "张三");
    sqlite3_trace_v2(h, 0, nullptr, nullptr);
    ASSERT_EQ(sstc, "Y");
    ASSERT_EQ(sstclx, "Y");
    // Without this the loop could pass having checked nothing.
    ASSERT_GE(selects.size(), 2) << "the reads of both reports";
    for (const QString& sql : selects) {
        // Prepared on SQLite itself: the plan needs no values.
        const QByteArray explain = "EXPLAIN QUERY PLAN " + sql.toUtf8();
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(h, explain.constData(), int(explain.size()), &st, nullptr), SQLITE_OK);
        QStringList steps;
        // Column 3 of EXPLAIN QUERY PLAN is the readable text of the step.
        while (sqlite3_step(st) == SQLITE_ROW)
            steps << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
        sqlite3_finalize(st);
        ASSERT_FALSE(steps.isEmpty()) << sql.toStdString();
        const std::string shown = (sql + QStringLiteral("\n") + steps.join('\n')).toStdString();
        // Compares a whole step, so the alias L, the index name and the order of its columns are
        // all part of the check. Renaming one of them in the query or the schema means changing
        // this text.
        EXPECT_TRUE(steps.contains(
            "SEARCH L USING INDEX QRNLDZL_SSYDHJYDATAJYLX (SSY=? AND DH=? AND JYDATA>? AND JYDATA<?)"))
            << shown;
        // D: the deliverer's lines, read first and each once.
        for (const QString& step : steps) EXPECT_TRUE(!step.startsWith("SCAN") || step == "SCAN D") << shown;
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, Sstc, ::testing::ValuesIn(engines()), engineParamName);

}  // namespace
}  // namespace qrn::test
