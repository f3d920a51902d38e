// Filter texts over one row, as a table of cases.
#include "filterexpr.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QVariantMap>

#include "packedvalues.h"
#include "sqltext.h"

using qrn::client::FilterExpr;

namespace {
const QVariantMap kRow{{"BM", "JYLX"},     {"SM", "回桶"},     {"QYBZ", "启用"}, {"DJ", 12.5},
                       {"SPCODE", "3001"}, {"BZ", QVariant()}, {"N", 10},        {"D", QDate(2024, 2, 29)},
                       {"Q", "it's"},      {"E", ""},          {"B", true},      {"L", qlonglong(10)},
                       {"U", "𠀀x"},       {"S", " 12 "},      {"P", "50%_off"}, {"NS", QString()},
                       {"NT", QVariant(QMetaType(QMetaType::QString))}};

// The row by name, as a dataset without bound indexes looks fields up.
QVariant byName(const QString& name, bool* found) {
    for (auto it = kRow.begin(); it != kRow.end(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
            *found = true;
            return it.value();
        }
    *found = false;
    return QVariant();
}

// The same row by index, as a dataset tests its rows once the names are bound.
struct IndexedRow final : FilterExpr::Row {
    const QVariant& value(int index, QVariant&) const override { return values[index]; }
    QStringList names = kRow.keys();
    QVariantList values = kRow.values();
};

// The same row packed, as a dataset keeps its rows: texts are matched where they lie.
struct PackedRow final : FilterExpr::Row {
    const QVariant& value(int index, QVariant& scratch) const override { return packed.at(index, scratch); }
    bool text(int index, QStringView* text, bool* null) const override {
        return packed.textAt(index, text, null);
    }
    qrn::client::PackedValues packed{kRow.values()};
};

// Evaluates text in the three ways; they must agree.
bool eval(const QString& text, bool* parsed = nullptr, QString* unknown = nullptr) {
    FilterExpr e;
    const bool ok = e.parse(text);
    if (parsed) *parsed = ok;
    if (!ok) return false;
    const bool named = e.matches(byName, unknown);
    const IndexedRow row;
    const QString unbound = e.bind([&](const QString& n) {
        for (int i = 0; i < row.names.size(); ++i)
            if (row.names[i].compare(n, Qt::CaseInsensitive) == 0) return i;
        return -1;
    });
    EXPECT_EQ(e.matches(row), named) << "bound and by name differ: " << text.toStdString();
    EXPECT_EQ(e.matches(PackedRow()), named) << "packed and by name differ: " << text.toStdString();
    if (unknown) {
        EXPECT_EQ(unbound.isEmpty(), unknown->isEmpty()) << text.toStdString();
    }
    return named;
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
        {"UNKNOWNFIELD is null", true},  // an unknown field reads as absent
        {"sPcOdE = '3001' AND [spcode] like '30%'", true},
        {"SPCODE like '%00%'", true},
        {"SPCODE like '%01'", true},
        {"SPCODE like '%30'", false},
        {"SPCODE like '3001'", true},
        {"SPCODE like '300'", false},
        {"SPCODE like '%'", true},
        {"SPCODE like '%%'", true},
        {"SPCODE like ''", false},
        {"E like ''", true},
        {"SPCODE like '3%0%1'", true},
        {"SPCODE like '3%2%'", false},
        {"SPCODE like '%0_1'", true},
        {"SPCODE like '____'", true},
        {"SPCODE like '___'", false},
        {"SM like '回_'", true},
        {"U like '_x'", true},  // a character outside the basic plane is one character
        {"U like '__x'", false},
        {"P like '50%_off'", true},
        {"P like '%\\%%'", false},  // no escape character: \ is a plain character
        {"P like '%0%_o%'", true},
        {"SPCODE like SM", false},  // a pattern that is no text matches nothing
        {"BZ like '%'", false},
        {"BZ not like '%'", true},
        {"N like '1%'", true},  // a number is matched as its text
        {"DJ like '12.5'", true},
        {"NT like '%'", false},  // a null text
        {"NT not like '%'", true},
        {"NS not like '_%'", true},
        {"NS like '%'", false},
        {"B = 1", false},  // a boolean reads as no number
        {"L = 10 and L = '10' and L > 9.5 and L in (3, 10)", true},
        {"S = 12", true},  // a text against a number reads trimmed
        {"S = ' 12 '", true},
        {"S = '12'", false},
        {"E = ''", true},
        {"E", false},
        {"N", true},
        {"DJ in ('12.5', 3) and SM in ('回桶')", true},
        {"BZ in ('x') or BZ is null and not (BZ = 'x')", true},
    };
    for (const auto& c : cases) {
        bool parsed = false;
        EXPECT_EQ(eval(QString::fromUtf8(c.text), &parsed), c.match) << c.text;
        EXPECT_TRUE(parsed) << c.text;
    }
}

TEST(FilterExpr, UnknownFieldsAndSyntaxErrors) {
    QString unknown;
    EXPECT_FALSE(eval("NOPE = 1 or BM = 'JYLX' and NOPE2 = 1", nullptr, &unknown));
    EXPECT_EQ(unknown, "NOPE");
    FilterExpr e;
    ASSERT_TRUE(e.parse("BM = 'JYLX' or NOPE = 1 or nope2 is null"));
    EXPECT_EQ(e.bind([](const QString& n) { return n == "BM" ? 0 : -1; }), "NOPE")
        << "binding names the first unknown field";
    QVector<int> bound;
    e.forEachField([&](int i) { bound << i; });
    EXPECT_EQ(bound, QVector<int>({0, -1, -1}));
    for (const char* bad :
         {"BM =", "BM = 'x", "(BM = 'x'", "BM in 'x'", "BM = 'x' and", "and", "BM ~ 1", "BM is 1"}) {
        FilterExpr e;
        EXPECT_FALSE(e.parse(QString::fromUtf8(bad))) << bad;
        EXPECT_FALSE(e.error().isEmpty()) << bad;
    }
    EXPECT_EQ(qrn::sqlLiteral("it's"), "'it''s'");
}

// A long list of numbers (keys) is searched another way; it must answer as the comparisons do.
TEST(FilterExpr, LongListsOfNumbersAnswerAsTheirComparisons) {
    QStringList items{"12.5", "10", "12", "-4"};
    for (int i = 1; i <= 40; ++i) items << QString::number(i * 100 + 1);  // 3001 among them
    for (const QString& field : kRow.keys()) {
        QStringList each;
        for (const QString& k : items) each << field + " = " + k;
        const QString list = "(" + items.join(", ") + ")";
        EXPECT_EQ(eval(field + " in " + list), eval(each.join(" or "))) << field.toStdString();
        EXPECT_EQ(eval(field + " not in " + list), eval("not (" + each.join(" or ") + ")"))
            << field.toStdString();
    }
    EXPECT_TRUE(eval("SPCODE in (" + items.join(", ") + ")"));
    EXPECT_FALSE(eval("SM in (" + items.join(", ") + ")"));
}
