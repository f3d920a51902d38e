// Filter texts over one row, as a table of cases.
#include "filterexpr.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QVariantMap>

using qrn::client::FilterExpr;

namespace {
// Checks FilterExpr by parsing filter texts and matching them against one fixed row, kRow, which
// holds texts, numbers, a date, a null and a value with a quote in it. eval joins the two steps:
// it parses, and only if that succeeds does it match, looking up fields in the row through a
// callback. Because a syntax error and a row that does not match both give false, eval reports the
// parse result separately.
const QVariantMap kRow{{"BM", "JYLX"},     {"SM", "回桶"},     {"QYBZ", "启用"}, {"DJ", 12.5},
                       {"SPCODE", "3001"}, {"BZ", QVariant()}, {"N", 10},        {"D", QDate(2024, 2, 29)},
                       {"Q", "it's"}};

bool eval(const QString& text, bool* parsed = nullptr, QString* unknown = nullptr) {
    FilterExpr e;
    const bool ok = e.parse(text);
    if (parsed) *parsed = ok;
    return ok && e.matches(
                     [](const QString& name, bool* found) {
                         // Field names are compared without regard to case, so bm finds BM. The
                         // map's own lookup is case-sensitive, hence the walk through all entries.
                         for (auto it = kRow.begin(); it != kRow.end(); ++it)
                             if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
                                 *found = true;
                                 // BZ is found and null, which is not the same as an unknown
                                 // field; only the found flag tells the two apart.
                                 return it.value();
                             }
                         *found = false;
                         return QVariant();
                     },
                     unknown);
}
}  // namespace

TEST(FilterExpr, Cases) {
    const struct {
        const char* text;
        bool match;
    } cases[] = {
        {"", true},
        {"1=1", true},
        {"BM='JYLX'", true},
        {"bm = 'jylx'", false},  // texts compare with regard to case
        {"BM='JYLX' and QYBZ='启用'", true},
        {"BM='JYLXQT' or (BM='JYLX' and SM in ('回桶','多回','少回'))", true},
        {"SM in ('押桶', '退桶')", false},
        {"SM not in ('押桶', '退桶')", true},
        {"NOT BM='DY'", true},
        {"SPCODE like '3%'", true},
        {"SPCODE like '1%'", false},
        {"SPCODE like '30_1'", true},
        {"SPCODE not like '3%'", false},
        {"DJ > 12", true},
        {"DJ >= 12.5 and DJ <= 12.5", true},
        {"DJ <> 12.5", false},
        {"N = '10'", true},  // a number against a text compares as numbers when one side is a number
        {"SPCODE = 3001", true},
        {"SPCODE = '3001.0'", false},
        {"BZ = ''", false},  // a null compares with nothing
        {"BZ <> 'x'", false},
        {"BZ is null", true},
        {"BZ is not null", false},
        {"D = '02/29/2024'", true},
        {"D > '2024-01-31'", true},
        {"Q = 'it''s'", true},
        {"[SM] = '回桶'", true},
        {"UNKNOWNFIELD = 1", false},
    };
    for (const auto& c : cases) {
        bool parsed = false;
        EXPECT_EQ(eval(QString::fromUtf8(c.text), &parsed), c.match) << c.text;
        // Every text in the table must parse, so an expected false means that the row did not
        // match and not that the syntax was refused.
        EXPECT_TRUE(parsed) << c.text;
    }
}

TEST(FilterExpr, UnknownFieldsAndSyntaxErrors) {
    QString unknown;
    // The first comparison is no match, so the right side of the or is tried as well and reaches
    // NOPE2. The name reported is still the first unknown one.
    EXPECT_FALSE(eval("NOPE = 1 or BM = 'JYLX' and NOPE2 = 1", nullptr, &unknown));
    EXPECT_EQ(unknown, "NOPE");
    for (const char* bad :
         {"BM =", "BM = 'x", "(BM = 'x'", "BM in 'x'", "BM = 'x' and", "and", "BM ~ 1", "BM is 1"}) {
        // A new object for each text, so an error message cannot be left over from the text
        // before.
        FilterExpr e;
        EXPECT_FALSE(e.parse(QString::fromUtf8(bad))) << bad;
        EXPECT_FALSE(e.error().isEmpty()) << bad;
    }
    EXPECT_EQ(qrn::client::filterQuoted("it's"), "'it''s'");
}
