// The customer list's and the call log's queries, the phone clean-up and the recording number.
#include "yhzllistquery.h"

#include <gtest/gtest.h>

using namespace qrn::client;

namespace {

// Pure text functions are tested without a form or a server: two query builders that return SQL
// with its bound values, the phone clean-up and the extraction of a recording number. Placeholders
// are numbered in the order in which conditions are added, so a condition that is switched off
// moves the later numbers down. The customer tests start from a shared input covering 1 to 5 March
// and change one input object step by step, so later checks depend on the earlier settings.
YhzlListInput listInput() {
    YhzlListInput in;
    in.from = QDate(2026, 3, 1);
    in.to = QDate(2026, 3, 5);
    return in;
}

}  // namespace

TEST(YhzlListQuery, AllIgnoresTickedCriteria) {
    YhzlListInput in = listInput();
    // Name and customer kind are filled in but must not reach the SQL while all is on; day, unit
    // and LX conditions apply all the same.
    in.mc = "王's";
    in.khlx = "家庭";
    in.unitOn = true;
    in.unit = " 01 ";
    ListQuery q = yhzllistquery(in);
    EXPECT_EQ(
        q.sql,
        "SELECT QRNYHZL.*, YD1 * DJ1 AS JE1, YD2 * DJ2 AS JE2, YD3 * DJ3 AS JE3, YD4 * DJ4 AS JE4 FROM "
        "QRNYHZL WHERE KHDATE >= :p0 AND KHDATE < :p1 AND DH = :p2 AND (LX = 0 OR LX = 2) ORDER BY GLHH");
    // The upper bound is exclusive and lies one day later, so 5 March becomes < 6 March and times
    // during the last day still match.
    EXPECT_EQ(q.params.value("p1").toDate(), QDate(2026, 3, 6)) << "the to-day is included";
    EXPECT_EQ(q.params.value("p2").toString(), "01");

    in.all = false;
    in.dateOn = false;
    in.customers = false;
    // One product code is compared with five columns through the same :p0, so name, kind and unit
    // follow as :p1, :p2 and :p3.
    in.spcode = "1001";
    q = yhzllistquery(in);
    EXPECT_TRUE(
        q.sql.endsWith("WHERE (PP1 = :p0 OR PP2 = :p0 OR PP3 = :p0 OR PP4 = :p0 OR PP5 = :p0) AND MC "
                       "LIKE :p1 AND KHLX LIKE :p2 AND DH = :p3 AND LX = 1 ORDER BY GLHH"))
        << q.sql.toStdString();
    EXPECT_EQ(q.params.value("p1").toString(), "%王's%") << "typed text only as a value";
    EXPECT_EQ(q.params.value("p2").toString(), "家庭%");
}

TEST(YhzlListQuery, RetiredStatusDatesTheRetirement) {
    YhzlListInput in = listInput();
    // The day box is off, yet the retired status alone brings in the range, on XHDATA in place of
    // KHDATE.
    in.dateOn = false;
    in.statusBox = true;
    in.status = "退户";
    ListQuery q = yhzllistquery(in);
    EXPECT_TRUE(q.sql.contains("WHERE XHDATA >= :p0 AND XHDATA < :p1 AND (LX")) << q.sql.toStdString();
    EXPECT_FALSE(q.sql.contains("XHBZ")) << "所有 is still ticked";
    in.all = false;
    q = yhzllistquery(in);
    EXPECT_TRUE(q.sql.contains("XHDATA >= :p0 AND XHDATA < :p1 AND XHBZ LIKE :p2")) << q.sql.toStdString();
    EXPECT_FALSE(q.sql.contains("KHDATE"));
    // A status other than 退户 puts the range back on the opening day, and then the day box decides
    // whether it applies.
    in.status = "标准";
    in.dateOn = true;
    q = yhzllistquery(in);
    EXPECT_TRUE(q.sql.contains("KHDATE >= :p0")) << q.sql.toStdString();
    EXPECT_FALSE(q.sql.contains("XHDATA"));
}

TEST(YhzlListQuery, CallLogOptions) {
    LdlsListInput in;
    in.dateOn = false;
    EXPECT_EQ(ldlslistquery(in).sql, "SELECT * FROM QRNLDLS ORDER BY XH");
    using O = LdlsListInput::Option;
    struct Case {
        O option;
        QString value;
        QString where;
        QVariant p0;
    };
    // New compares with two texts and so binds :p0 and :p1; the other options bind one value each.
    const Case cases[] = {{O::New, "", "SM IN (:p0, :p1)", " 新来电"},
                          {O::Operator, " A01 ", "DM = :p0", "A01"},
                          {O::Number, "8833", "DHHM LIKE :p0", "%8833%"},
                          {O::Card, "K'1", "GLHH LIKE :p0", "%K'1%"}};
    for (const Case& c : cases) {
        in.option = c.option;
        in.value = c.value;
        in.dateOn = true;
        in.from = in.to = QDate(2026, 3, 1);
        in.unitOn = true;
        in.unit = "02";
        const ListQuery q = ldlslistquery(in);
        // The day and unit numbers are counted from the end: New has 5 values, giving :p2 to :p4,
        // while the others have 4, giving :p1 to :p3.
        EXPECT_EQ(q.sql, "SELECT * FROM QRNLDLS WHERE " + c.where +
                             QString(" AND LDDATA >= :p%1 AND LDDATA < :p%2 AND DH = :p%3 ORDER BY XH")
                                 .arg(q.params.size() - 3)
                                 .arg(q.params.size() - 2)
                                 .arg(q.params.size() - 1));
        EXPECT_EQ(q.params.value("p0"), c.p0);
    }
}

TEST(YhzlListQuery, PhoneCleanUp) {
    // Commas of both widths, a backslash, a double slash and a full stop all end up as a single
    // "/" between numbers. Only a lone seven-digit number gets the prefix; the seven-digit parts
    // of a pair do not.
    const std::pair<const char*, const char*> cases[] = {
        {"2345678", "07502345678"},            // exactly 7: the area prefix
        {"234567", ""},                        // 6 or fewer: empty
        {" ,13800138000 ", "13800138000"},     // a leading comma goes
        {"138 0013 8000.", "138 0013 8000/"},  // blanks stay, a trailing "." becomes "/"
        {"13800138000,13900139000", "13800138000/13900139000"},
        {"13800138000，13900139000", "13800138000/13900139000"},
        {"2233445\\6677889", "2233445/6677889"},
        {"2233445//6677889", "2233445/6677889"},
        {"2233445。6677889", "2233445/6677889"},
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(cleanphone(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

// Text without "#" is taken as it is; otherwise the part after the first "#" counts, so A#77#8
// gives 77#8. The result is trimmed and cut to 20 characters.
TEST(YhzlListQuery, RecordingNumber) {
    EXPECT_EQ(recordingnumber("1234"), "1234");
    EXPECT_EQ(recordingnumber("A#77#8"), "77#8");
    EXPECT_EQ(recordingnumber("#123456789012345678901234"), "12345678901234567890");
    EXPECT_EQ(recordingnumber("# 12 "), "12");
}
