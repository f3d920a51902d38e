// The transaction list's query: conditions from the panel, values only as parameters.
#include "ldzlquery.h"

#include <gtest/gtest.h>

using namespace qrn::client;

namespace {

// The groups and the payment are ticked (second field) and complete (last field), so this input
// adds no type or payment condition to the SQL. Tests switch single fields off from here.
LdzlQueryInput branchInput() {
    LdzlQueryInput in;
    in.mode = "ldzlrz";
    in.from = QDate(2026, 3, 1);
    in.to = QDate(2026, 3, 5);
    in.unit = "01";
    in.groups = {
        {"J", true, {"购入"}, true}, {"X", true, {"销售", "送货"}, true}, {"Y", true, {"押桶"}, true}};
    in.payment = {"", true, {"现金"}, true};
    return in;
}

}  // namespace

TEST(LdzlQuery, WholeGroupsAndDates) {
    // Placeholders are numbered in the order the conditions are added: p0 and p1 the dates, p2 the
    // unit, p3 to p5 the group codes J, X and Y. The upper date is exclusive, so a last day of 5
    // March is bound as 6 March.
    const LdzlQuery q = buildldzlquery(branchInput());
    EXPECT_EQ(q.sql,
              "SELECT A.* FROM QRNLDZL A WHERE A.RZBZ = 3 AND A.JYDATA >= :p0 AND A.JYDATA < :p1 AND A.DH = "
              ":p2 AND "
              "((A.DJLX = :p3) OR (A.DJLX = :p4) OR (A.DJLX = :p5)) ORDER BY A.SSY, A.DJHM");
    EXPECT_EQ(q.params.value("p1").toDate(), QDate(2026, 3, 6)) << "the to-day is included";
    EXPECT_EQ(q.params.value("p2").toString(), "01");
}

TEST(LdzlQuery, PartialGroupsPaymentsAndHiddenToPicker) {
    LdzlQueryInput in = branchInput();
    in.toVisible = false;
    // An incomplete group binds its ticked types too, which shifts the later numbers: J is p3, X
    // is p4, 销售 is p5 and Y moves to p6.
    in.groups[1] = {"X", true, {"销售"}, false};
    in.groups[2] = {"Y", false, {}, false};
    in.payment = {"", true, {}, false};
    const LdzlQuery q = buildldzlquery(in);
    EXPECT_EQ(q.params.value("p1").toDate(), QDate(2026, 3, 2)) << "one day without the to-picker";
    EXPECT_TRUE(q.sql.contains(
        "(A.DJLX = :p4 AND (A.JYLX IN (:p5) OR A.JYLX = '0' OR A.JYLX IS NULL OR A.JYLX = ''))"))
        << q.sql.toStdString();
    EXPECT_TRUE(q.sql.contains("(A.DJLX = :p6 AND (A.JYLX = '0' OR A.JYLX IS NULL OR A.JYLX = ''))"))
        << "an unticked branch group still lists its untyped rows";
    EXPECT_TRUE(q.sql.contains(" AND 1 = 0 ORDER BY")) << "no payment method ticked lists nothing";

    // With works set, the partial group matches its ticked types alone, without the alternatives
    // for 0, NULL and empty.
    in.works = true;
    in.mode = "gcldzlrz";
    const LdzlQuery w = buildldzlquery(in);
    EXPECT_FALSE(w.sql.contains("A.JYLX = '0'")) << w.sql.toStdString();
    EXPECT_TRUE(w.sql.contains("(A.DJLX = :p4 AND A.JYLX IN (:p5))"));
}

TEST(LdzlQuery, FieldAndCustomerConditions) {
    LdzlQueryInput in = branchInput();
    in.mode = "ldzlcx";
    in.all = false;
    // The quote would end a string literal if the card were pasted into the SQL.
    in.card = "K'1";
    in.cardHh = "12";
    in.ssy = StaffPick{"S01", "老王"};
    // Both ywy and dy filter on the customer record, which brings in the join with QRNYHZL.
    in.ywy = "小李";
    in.dy = "东区";
    const LdzlQuery q = buildldzlquery(in);
    EXPECT_FALSE(q.sql.contains("RZBZ")) << "a query list shows posted and unposted rows";
    EXPECT_FALSE(q.sql.contains("K'1")) << "typed values are parameters";
    EXPECT_TRUE(q.sql.contains("(A.HH = :p3 OR A.GLHH = :p4)"));
    EXPECT_EQ(q.params.value("p3").toDouble(), 12);
    EXPECT_TRUE(q.sql.startsWith("SELECT A.* FROM QRNLDZL A, QRNYHZL Y WHERE Y.HH = A.HH AND "));
    EXPECT_TRUE(q.sql.contains("Y.DY LIKE :p"));
    EXPECT_FALSE(q.sql.contains("Y.YWJL")) << "only the last customer condition applies";
    in.all = true;
    EXPECT_FALSE(buildldzlquery(in).sql.contains("QRNYHZL")) << "所有 drops every filter";
}
