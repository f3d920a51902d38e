// The price and commission rule of a document line, as a table of cases.
#include "pricerule.h"

#include <gtest/gtest.h>

#include "filterexpr.h"

using namespace qrn::client;

namespace {

// A customer with slots 1 and 2 (product 1002 in slot 2) and a general rate.
TYhzl slottedCustomer() {
    // PP, DJ, ZTDJ and SSTCn run in parallel: index 0 is slot 1. Slot 1 sells 1001 at 9, or at 8
    // when the customer collects it.
    TYhzl y;
    y.HH = "7";
    y.PP = {"1001", "1002", "", "", ""};
    y.DJ = {9, 11, 0, 0, 0};
    y.ZTDJ = {8, 10, 0, 0, 0};
    y.SSTC = 0.3;
    // A rate of 0 means the slot has none of its own: slot 1 falls back to the general 0.3, slot 2
    // keeps 0.5.
    y.SSTCn = {0, 0.5, 0, 0, 0};
    return y;
}

// An ordinary sale with automatic receipt switched on; jj is the base price used when no slot,
// type, bracket or wholesale price replaces it.
PriceInput sale(const QString& sp, double sl, double jj) {
    PriceInput in;
    in.reason = "jylxcloseup";
    in.jylx = "销售";
    in.spcode = sp;
    in.sl = sl;
    in.jj = jj;
    in.autoss = "1";
    return in;
}

// setup changes a sale of 2 units of product 1003 at 10 for a blank customer. The five numbers of
// want are JE, SS, DJ, TC and SSTC, so {22, 22, 11, 1.0, 0.5} reads: amount and receipt 22 at
// price 11, commission 1.0 at rate 0.5.
struct Case {
    const char* name;
    std::function<void(PriceInput&, TYhzl&)> setup;
    PriceResult want;
};

}  // namespace

TEST(PriceRule, AutomaticPriceAndCommission) {
    const QVector<PriceBracket> brackets = {{"1001", 1, 10, 8}, {"1001", 10, 100, 7}};
    const std::vector<Case> cases = {
        {"cents round half to even, down",
         [](PriceInput& in, TYhzl&) {
             // 0.125 and 0.375 are exact in binary, so these two cases test the tie itself and not
             // a representation error. The price DJ keeps its third decimal; the amounts are
             // rounded.
             in.jj = 0.125;
             in.sl = 1;
         },
         {0.12, 0.12, 0.125, 0, 0}},
        {"cents round half to even, up",
         [](PriceInput& in, TYhzl&) {
             in.jj = 0.375;
             in.sl = 1;
         },
         {0.38, 0.38, 0.375, 0, 0}},
        {"distributor without wholesale price pays JJ",
         [](PriceInput& in, TYhzl& y) {
             // Without a wholesale price the base price stands: 2 x 10 = 20. The next case sets
             // pfjj to 6 and gets 2 x 6 = 12.
             y.KHLX = "分销商";
             in.pfjj = 0;
         },
         {20, 20, 10, 0, 0}},
        {"distributor with wholesale price",
         [](PriceInput& in, TYhzl& y) {
             y.KHLX = "经销商";
             in.pfjj = 6;
         },
         {12, 12, 6, 0, 0}},
        {"self-collect without slot or type price",
         [](PriceInput& in, TYhzl&) {
             // The base price is not a fallback for goods the customer collects, and the product's
             // delivery rate of 0.2 earns nothing either.
             in.shfs = "自提";
             in.nqtcdc = 0.2;
         },
         {0, 0, 0, 0, 0}},
        {"slot 2 rate",
         [](PriceInput& in, TYhzl& y) {
             y = slottedCustomer();
             in.spcode = "1002";
         },
         {22, 22, 11, 1.0, 0.5}},
        {"slot 2 without own rate takes the general one",
         [](PriceInput& in, TYhzl& y) {
             y = slottedCustomer();
             // Rates are looked up from the slot to the customer to the product. With the slot's
             // rate at 0 the general 0.3 applies, giving 2 x 0.3 = 0.6; the next case clears that
             // too and reaches the product's 0.2.
             y.SSTCn[1] = 0;
             in.spcode = "1002";
         },
         {22, 22, 11, 0.6, 0.3}},
        {"no rates: product delivery commission",
         [](PriceInput& in, TYhzl& y) {
             y = slottedCustomer();
             y.SSTCn[1] = 0;
             y.SSTC = 0;
             in.spcode = "1002";
             in.nqtcdc = 0.2;
         },
         {22, 22, 11, 0.4, 0.2}},
        {"self-collect slot price",
         [](PriceInput& in, TYhzl& y) {
             y = slottedCustomer();
             in.spcode = "1001";
             // Collection switches the price from DJ to ZTDJ, 8 instead of 9, while the customer's
             // general rate still pays commission.
             in.shfs = "自提";
         },
         {16, 16, 8, 0.6, 0.3}},
        {"type price and rate win",
         [](PriceInput& in, TYhzl& y) {
             y = slottedCustomer();
             // Product 1003 is in no slot, so the type price 12 is up against the base price 10,
             // and the type rate 0.7 against the general 0.3.
             in.typeDj = 12;
             in.typeSstc = 0.7;
         },
         {24, 24, 12, 1.4, 0.7}},
        {"quantity rounds half to even", [](PriceInput& in, TYhzl&) { in.sl = 2.5; }, {20, 20, 10, 0, 0}},
        {"delivery keeps no amount",
         [](PriceInput& in, TYhzl&) {
             // A delivery clears price and amounts but still earns 2 x 0.2 = 0.4. For a customer
             // paying in advance, the case after it, the price 10 stays visible while JE and SS
             // remain 0.
             in.jylx = "送货";
             in.nqtcdc = 0.2;
         },
         {0, 0, 0, 0.4, 0.2}},
        {"delivery of a prepaid customer keeps its price",
         [](PriceInput& in, TYhzl& y) {
             in.jylx = "送货";
             y.FKFS = "预收";
         },
         {0, 0, 10, 0, 0}},
        {"monthly line receives nothing",
         [](PriceInput& in, TYhzl&) { in.jylx = "月结"; },
         {20, 0, 10, 0, 0}},
        {"distribution to a monthly customer",
         [](PriceInput& in, TYhzl& y) {
             // The customer's payment method matters here, not just the line type: the amount of
             // 20 is recorded but nothing counts as received.
             in.jylx = "分销";
             y.FKFS = "月结";
         },
         {20, 0, 10, 0, 0}},
        {"commission line earns TC only",
         [](PriceInput& in, TYhzl&) {
             in.jylx = "提成";
             in.nqtcdc = 0.2;
         },
         {0, 0, 0, 0.4, 0.2}},
        {"type outside the commission list earns nothing",
         [](PriceInput& in, TYhzl&) {
             // The rate is set on purpose, to show that the line type alone stops the commission.
             in.jylx = "押桶";
             in.nqtcdc = 0.2;
         },
         {20, 20, 10, 0, 0}},
        {"自动实收 0 receives nothing", [](PriceInput& in, TYhzl&) { in.autoss = "0"; }, {20, 0, 10, 0, 0}},
        {"ticket customer", [](PriceInput&, TYhzl& y) { y.FKFS = "收票"; }, {0, 0, 10, 0, 0}},
    };
    for (const auto& c : cases) {
        // Input and customer are built afresh for each case, so one setup cannot leak into the
        // next.
        PriceInput in = sale("1003", 2, 10);
        TYhzl y;
        c.setup(in, y);
        const PriceResult r = computeprice(in, y);
        EXPECT_DOUBLE_EQ(r.je, c.want.je) << c.name;
        EXPECT_DOUBLE_EQ(r.ss, c.want.ss) << c.name;
        EXPECT_DOUBLE_EQ(r.dj, c.want.dj) << c.name;
        EXPECT_NEAR(r.tc, c.want.tc, 1e-9) << c.name;
        EXPECT_DOUBLE_EQ(r.sstc, c.want.sstc) << c.name;
    }
}

TEST(PriceRule, BracketsOnLeavingTheQuantityOnly) {
    const QVector<PriceBracket> brackets = {{"1001", 1, 10, 8}, {"1001", 10, 100, 7}};
    // A bracket includes its lower bound and excludes its upper one: 10 already gets the second
    // price 7, and 100 lies outside both and falls back to 10. Returns are matched by absolute
    // quantity, so -9 finds the price of 9. With a reason other than slexit the brackets are
    // ignored.
    for (auto [sl, reason, price] :
         std::vector<std::tuple<double, const char*, double>>{{9, "slexit", 8},
                                                              {10, "slexit", 7},
                                                              {100, "slexit", 10},
                                                              {-9, "slexit", 8},
                                                              {9, "spcodecloseup", 10}}) {
        PriceInput in = sale("1001", sl, 10);
        in.reason = reason;
        in.brackets = brackets;
        TYhzl y;
        EXPECT_DOUBLE_EQ(computeprice(in, y).dj, price) << sl << reason;
    }
}

TEST(PriceRule, LentItemsOnlyWithAllFiveSlotsFilled) {
    int asked = 0;
    PriceInput in = sale("2001", 1, 10);
    // The counter shows whether the rule asked for the lent item at all, which the price alone
    // would not prove.
    in.lentitem = [&]() -> std::optional<LentItem> {
        ++asked;
        return LentItem{30, 0.9};
    };
    TYhzl y = slottedCustomer();
    // One empty slot is enough to skip the lookup, so the base price 10 stands. Filling the fifth
    // slot triggers exactly one lookup, whose price 30 and rate 0.9 replace the base price and the
    // general 0.3.
    y.PP = {"1", "2", "3", "4", ""};
    EXPECT_DOUBLE_EQ(computeprice(in, y).dj, 10);
    EXPECT_EQ(asked, 0);
    y.PP[4] = "5";
    const PriceResult r = computeprice(in, y);
    EXPECT_EQ(asked, 1);
    EXPECT_DOUBLE_EQ(r.dj, 30);
    EXPECT_DOUBLE_EQ(r.sstc, 0.9);
    TYhzl blank;
    // The result is of no interest here; the call is made for what it leaves in the customer,
    // whose HH reads 0 afterwards.
    computeprice(in, blank);
    EXPECT_EQ(blank.HH, "0");
}

TEST(PriceRule, TypedPriceAndPaymentMethod) {
    struct T {
        double sl, dj;
        const char* jylx;
        const char* autoss;
        double je, ss;
        const char* fkfs;
    };
    // A typed price multiplies the quantity as entered: 2.5 x 10 = 25, where the automatic rule
    // rounds 2.5 to 2 first. Switching automatic receipt off turns a monthly line into 欠款, but 押桶
    // still counts as received in cash.
    for (const T& t : std::vector<T>{{2.5, 10, "销售", "1", 25, 25, "现金"},
                                     {2, 10, "月结", "1", 20, 0, "月结"},
                                     {2, 10, "月结", "0", 20, 0, "欠款"},
                                     {2, 10, "送货", "1", 0, 0, "水票"},
                                     {2, 10, "押桶", "0", 20, 20, "现金"}}) {
        const TypedPrice p = typedprice(t.sl, t.dj, t.jylx, t.autoss);
        EXPECT_DOUBLE_EQ(p.je, t.je) << t.jylx;
        EXPECT_DOUBLE_EQ(p.ss, t.ss) << t.jylx;
        EXPECT_EQ(p.fkfs, t.fkfs) << t.jylx;
    }
    // The received sum comes first, then the amount due: 30 of 50 leaves a debt, 50 of 50 is cash.
    // For 月结 and 收票 the line type decides and the sums are not compared.
    EXPECT_EQ(paymentmethod(30, 50, "销售"), "欠款");
    EXPECT_EQ(paymentmethod(50, 50, "销售"), "现金");
    EXPECT_EQ(paymentmethod(30, 50, "月结"), "月结");
    EXPECT_EQ(paymentmethod(30, 50, "收票"), "水票");
}

TEST(PriceRule, CommissionStandard) {
    // The rate is multiplied by the quantity, 0.5 x 4 = 2.0. The refusals below return no value
    // rather than 0: a text that is too short, a rate that is not a number and a line type without
    // commission.
    EXPECT_EQ(standardcommission("每桶0.5", "0.5", 4, "销售"), 2.0);
    EXPECT_EQ(standardcommission("0.5", "0.5", 4, "销售"), std::nullopt) << "text of 3 bytes";
    EXPECT_EQ(standardcommission("每桶五角", "五角", 4, "销售"), std::nullopt);
    EXPECT_EQ(standardcommission("每桶0.5", "0.5", 4, "押桶"), std::nullopt);
}

TEST(PriceRule, BrandFilter) {
    TYhzl y;
    // Empty slots and the non-numeric abc add no condition; the other two codes are appended to
    // the fixed part of the filter.
    y.PP = {"1001", "", "abc", "10'01", ""};
    const QString f = brandfilter(y);
    EXPECT_TRUE(f.startsWith("(    spcode like '2%'"));
    // A code holding a quote is kept, quoted, rather than dropped.
    EXPECT_TRUE(f.endsWith("spname like '烂桶%' or spcode = '1001' or spcode = '10''01')"))
        << f.toStdString();
    // The text is also run through the client's own filter parser, which must read the doubled
    // quote back as a single one.
    FilterExpr e;
    ASSERT_TRUE(e.parse(f)) << e.error().toStdString();
    // 1001 and 10'01 match through their slots, 2999 through the fixed 2% pattern. The name field
    // is returned empty, so a match can only come from the code.
    for (const char* code : {"1001", "10'01", "2999"}) {
        const auto field = [&](const QString& n, bool* found) {
            *found = true;
            return n.compare("spcode", Qt::CaseInsensitive) == 0 ? QVariant(QString::fromUtf8(code))
                                                                 : QVariant(QString());
        };
        EXPECT_TRUE(e.matches(field)) << code;
    }
    // Returns 1002 for both fields, so neither the code conditions nor the name pattern can match.
    const auto other = [](const QString&, bool* found) {
        *found = true;
        return QVariant(QStringLiteral("1002"));
    };
    EXPECT_FALSE(e.matches(other));
}
