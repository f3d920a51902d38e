/*
 * Turns a mode code and the values picked on the panels into column lists, headings and SQL texts;
 * nothing here opens a dataset or touches a widget. Almost every builder branches on the code,
 * through gcmode for the day book and through isBucketLedger and isPrepaidLedger for the ledgers.
 * Column definitions and SELECT lists grow from the same group tables and the same slot numbering,
 * so field names must stay in step between them. A range mode takes several queries: the summary
 * first, then the smallest and largest day with rows, then the balances of those days. Values
 * travel in the params map, except in the deletions, which carry literals.
 */
#include "wzzdgcdefs.h"

#include <QHash>

#include "sqltext.h"
#include "reportperiod.h"

namespace qrn::client {

namespace {
const QString kQty = QStringLiteral("#");
const QString kMoney = QStringLiteral("0.00");

// The quantity format is the default of most columns; visible is passed on so that slot columns
// can be defined hidden and shown later by a heading change.
ColDef qty(const QString& f, const QString& t, bool visible = true) { return sumcol(f, t, kQty, visible); }
ColDef money(const QString& f, const QString& t) { return sumcol(f, t, kMoney); }
QString num(int n) { return QString::number(n); }

// Code, name, class and unit: the name column counts the rows.
QVector<ColDef> productHead() {
    return {plaincol("SPCODE", "代码"),
            {"SPNAME", "名称", ColFooter::Count, {}, true},
            plaincol("LB", "类别"),
            plaincol("UNIT", "单位")};
}

// The outer parentheses matter because the result is joined to other conditions with AND: fields A
// and B give "(A <> 0 OR B <> 0)". Without them the OR would let rows of other units and days
// through. A NULL field does not count as nonzero.
QString joinOr(const QStringList& fields) {
    QStringList parts;
    for (const QString& f : fields) parts << f + " <> 0";
    return "(" + parts.join(" OR ") + ")";
}

// The class lists serve twice: gcclasslist offers them to the user and gcdaybookquery puts them in
// its IN condition. The order counts for the first use, because the first entry is the one shown.
const QStringList kMaterialClasses{"原材料", "配件类", "辅助料", "废料类"};
const QStringList kOtherClasses{"其它类", "工具类", "设备类"};
const QStringList kFinishedClasses{"产成品", "原材料", "配件类", "辅助料",
                                   "废料类", "其它类", "工具类", "设备类"};

// These lists decide which rows the nonzero filter keeps: one nonzero field among them is enough.
// They are used for single-day views only, and a column that is not listed cannot keep a row alive
// by itself.
const QStringList kMaterialNonzero{"GC_CPQCS", "GC_CPJCS",  "GC_CPTCS",  "GC_CPDRS", "GC_CPJHJ",
                                   "GC_CPCCS", "GC_CPTHS",  "GC_CPDCS",  "GC_CPBFS", "GC_CPZSS",
                                   "GC_CPCHJ", "GC_CPDQKC", "GC_CPXSJE", "GC_CPSSJE"};
const QStringList kFinishedNonzero{
    "GC_CPQCS", "GC_CPJCS", "GC_CPDRS",   "GC_CPTHS",   "GC_CPJHJ", "GC_CPCCS",  "GC_CPDCS",  "GC_CPTCS",
    "GC_CPBFS", "GC_CPZSS", "GC_CPBSS",   "GC_CPZYS",   "GC_CPCHJ", "GC_CPDQKC", "GC_CPXSJE", "GC_CPSSJE",
    "GC_KTGTS", "GC_KTMTS", "GC_KTYT_SL", "GC_KTYT_JE", "GC_KTJTS", "GC_KTZSS"};
const QStringList kBucketNonzero{"GC_KTQCS",   "GC_KTHTS",   "GC_KTTLS",  "GC_KTTSS", "GC_KTLTS",
                                 "GC_KTFTS",   "GC_KTDRS",   "GC_KTGTS",  "GC_KTJHS", "GC_KTJHJ",
                                 "GC_KTCCS",   "GC_KTDCS",   "GC_KTBFS",  "GC_KTCHJ", "GC_KTDQKC",
                                 "GC_KTTT_JE", "GC_KTTT_SL", "GC_KTXSJE", "GC_KTSSJE"};
// The columns a range summary adds up.
const QStringList kRangeSums{
    "GC_CPQCS", "GC_CPJCS", "GC_CPDRS",   "GC_CPTHS",   "GC_CPJHJ",  "GC_CPCCS",  "GC_CPDCS",  "GC_CPBSS",
    "GC_CPTCS", "GC_CPBFS", "GC_CPZSS",   "GC_CPZYS",   "GC_CPCHJ",  "GC_CPDQKC", "GC_CPXSJE", "GC_CPSSJE",
    "GC_CPPYS", "GC_CPPKS", "QCS_QSS",    "DQKC_QSS",   "S_SSS",     "FY",        "X_MKS",     "X_SKS",
    "X_ZKS",    "H_HHS",    "X_JCS",      "GC_KTQCS",   "GC_KTHTS",  "GC_KTTLS",  "GC_KTTSS",  "GC_KTLTS",
    "GC_KTFTS", "GC_KTDRS", "GC_KTGTS",   "GC_KTJHS",   "GC_KTJHJ",  "GC_KTCCS",  "GC_KTMTS",  "GC_KTDCS",
    "GC_KTBFS", "GC_KTCHJ", "GC_KTTT_SL", "GC_KTTT_JE", "GC_KTDQKC", "GC_KTXSJE", "GC_KTSSJE", "GC_KTPYS",
    "GC_KTPKS", "GC_KTXTS", "GC_KTYT_SL", "GC_KTYT_JE", "GC_KTJTS",  "GC_KTZSS"};

// --- customer ledgers
struct Group {
    // The stem of a column family: the stem alone is the total and the stem with a number is a
    // slot, so "QCS" stands for QCS and QCS1 to QCS20.
    const char* field;
    // The upper heading of the family; "|" and a second part are appended for the total, and later
    // for each titled slot.
    const char* caption;
};
const Group kBucketGroups[] = {{"QCS", "上日结存"},         {"JCS", "空桶进仓"},         {"CCS", "成品出仓"},
                               {"DQKC", "本日结存"},        {"QCS_YTS", "上日累计押桶"}, {"YTS", "本日押桶"},
                               {"DQKC_YTS", "本日累计押桶"}};
const Group kPrepaidGroups[] = {
    {"QCS_QSS", "上日结存"}, {"Z_QSS", "预收"}, {"J_QSS", "送货"}, {"DQKC_QSS", "本日结存"}};
// Indexed from zero while the months in field names count from 1, hence the m - 1 wherever it is
// read.
const char* const kMonths[] = {"一月", "二月", "三月", "四月", "五月",   "六月",
                               "七月", "八月", "九月", "十月", "十一月", "十二月"};

// Adds a total and kLedgerSlots slot columns per group; N is deduced, so a longer group table
// needs no change here. The seven bucket groups give 7 * 21 = 147 columns. The slots start hidden
// because their headings are only known once the title rows are read; gcledgerheadings then names
// the used ones.
template <size_t N>
void addGroups(QVector<ColDef>& c, const Group (&groups)[N]) {
    for (const Group& g : groups) {
        c << qty(g.field, QString(g.caption) + "|合计");
        for (int n = 1; n <= kLedgerSlots; ++n) c << qty(g.field + num(n), g.caption, false);
    }
}
// Must walk groups and slots as addGroups does, since the range summary selects exactly these
// names for the grid columns built there.
template <size_t N>
QStringList groupFields(const Group (&groups)[N]) {
    QStringList f;
    for (const Group& g : groups) {
        f << g.field;
        for (int n = 1; n <= kLedgerSlots; ++n) f << g.field + num(n);
    }
    return f;
}
// Each sum keeps the name of its source column, so the grid columns and the balance copying work
// alike on a summary and on plain rows: "JE" becomes "SUM(JE) AS JE".
QString sums(const QStringList& fields) {
    QStringList parts;
    for (const QString& f : fields) parts << "SUM(" + f + ") AS " + f;
    return parts.join(", ");
}
// The bare field comes first, then the numbered ones: ("QCS", 3) gives "QCS, QCS1, QCS2, QCS3".
// Callers that need a list split it again on ", ", so the separator must not change on one side
// only.
QString slotList(const QString& field, int count) {
    QStringList f{field};
    for (int n = 1; n <= count; ++n) f << field + num(n);
    return f.join(", ");
}

// The three codes that read the bucket ledger table and carry its seven groups. The monthly code
// khxsnian is neither bucket nor prepaid and is handled separately.
bool isBucketLedger(const QString& code) {
    return code == "khktjcb" || code == "khktjcbhz" || code == "khtjccrb";
}
bool isPrepaidLedger(const QString& code) { return code == "khqssjcb" || code == "khqssjcbhz"; }
// Every code that is not a prepaid one gets the bucket table, so this is not meant for khxsnian,
// whose query names its own table.
QString ledgerTable(const QString& code) {
    return isPrepaidLedger(code) ? QStringLiteral("BBGC_KHKTJCB_SP") : QStringLiteral("BBGC_KHKTJCB");
}
// The unit condition of the ledgers: the picked unit, or no row at all.
QString ledgerUnit(const GcLedgerInput& in, FgsQuery& q) {
    // The false condition keeps the statement valid and leaves :dh out of both text and params.
    // Plain and grouped SELECTs then return no row, but COUNT still returns one row with 0, and
    // MIN and MAX one row of NULLs.
    if (!in.oneunit) return QStringLiteral("1 = 0");
    q.params["dh"] = in.unit;
    return QStringLiteral("DH = :dh");
}
}  // namespace

// Day-book range codes are a base code plus "hz": "kccxgc_clhz" is cut to "kccxgc_cl" and gives
// Materials with range set. The prefix test keeps ledger codes such as "khktjcbhz" from being cut;
// they are not in the table, fall to Ledger, and have their range flag set by name.
GcMode gcmode(const QString& code) {
    static const QHash<QString, GcView> views{{"kccxgc_cl", GcView::Materials},
                                              {"kccxgc_cp", GcView::Finished},
                                              {"kccxgc_kt", GcView::Buckets},
                                              {"kccxgc_qtl", GcView::Other}};
    const bool hz = code.startsWith(QLatin1String("kccxgc_")) && code.endsWith(QLatin1String("hz"));
    const QString base = hz ? code.chopped(2) : code;
    GcMode m;
    m.view = views.value(base, GcView::Ledger);
    m.range = m.view == GcView::Ledger ? (code == "khktjcbhz" || code == "khqssjcbhz") : hz;
    return m;
}

// Needed beside gcmode because that answers Ledger for unknown codes too; a Ledger result
// therefore counts only when the code is one of the six listed.
bool isworksdaybookcode(const QString& code) {
    static const QStringList ledgers{"khktjcb",  "khktjcbhz",  "khtjccrb",
                                     "khqssjcb", "khqssjcbhz", "khxsnian"};
    return gcmode(code).view != GcView::Ledger || ledgers.contains(code);
}

QVector<ColDef> gcmaterialcolumns() {
    QVector<ColDef> c = productHead();
    const char* f[][2] = {{"GC_CPQCS", "上日结存"},  {"GC_CPJCS", "进仓|进仓"}, {"GC_CPDRS", "进仓|调入"},
                          {"GC_CPTCS", "进仓|退仓"}, {"GC_CPPYS", "进仓|盘盈"}, {"GC_CPJHJ", "进仓|合计"},
                          {"GC_CPCCS", "出仓|出仓"}, {"GC_CPDCS", "出仓|调出"}, {"GC_CPTHS", "出仓|退料"},
                          {"GC_CPBFS", "出仓|报废"}, {"GC_CPZSS", "出仓|赠送"}, {"GC_CPPKS", "出仓|盘亏"},
                          {"GC_CPCHJ", "出仓|合计"}, {"GC_CPDQKC", "本日结存"}, {"GC_CPXSJE", "销售金额"},
                          {"GC_CPSSJE", "实收金额"}};
    for (auto& x : f) c << qty(x[0], x[1]);
    return c;
}

// Three blocks side by side under the product columns: finished goods, empty buckets and
// prepayments. Each title gets the block name in front, so "进仓|调入" in the first block becomes
// "成品|进仓|调入", a heading of three levels. That also keeps equal captions of different blocks apart.
QVector<ColDef> gcfinishedcolumns() {
    QVector<ColDef> c = productHead();
    const char* cp[][2] = {{"GC_CPQCS", "上日结存"},  {"GC_CPJCS", "进仓|进仓"}, {"GC_CPDRS", "进仓|调入"},
                           {"GC_CPTHS", "进仓|退仓"}, {"GC_CPPYS", "进仓|盘盈"}, {"H_HHS", "进仓|还回"},
                           {"GC_CPJHJ", "进仓|合计"}, {"GC_CPCCS", "出仓|出仓"}, {"GC_CPDCS", "出仓|调出"},
                           {"GC_CPTCS", "出仓|退料"}, {"GC_CPBFS", "出仓|报废"}, {"GC_CPZSS", "出仓|赠送"},
                           {"GC_CPPKS", "出仓|盘亏"}, {"GC_CPZYS", "出仓|自用"}, {"GC_CPBSS", "出仓|补水"},
                           {"X_JCS", "出仓|借出"},    {"GC_CPCHJ", "出仓|合计"}, {"GC_CPDQKC", "本日结存"},
                           {"GC_CPXSJE", "销售金额"}, {"GC_CPSSJE", "实收金额"}, {"S_SSS", "本日收款"},
                           {"FY", "本日费用"}};
    const char* kt[][2] = {{"GC_KTQCS", "上日结存"},  {"GC_KTHTS", "进仓|回桶"},  {"GC_KTDRS", "进仓|调入"},
                           {"GC_KTTLS", "进仓|退漏"}, {"GC_KTTSS", "进仓|退水"},  {"GC_KTLTS", "进仓|烂桶"},
                           {"GC_KTFTS", "进仓|换桶"}, {"GC_KTXTS", "进仓|修桶"},  {"GC_KTGTS", "进仓|买桶"},
                           {"GC_KTJHS", "进仓|还桶"}, {"GC_KTPYS", "进仓|盘盈"},  {"GC_KTJHJ", "进仓|合计"},
                           {"GC_KTCCS", "出仓|出仓"}, {"GC_KTMTS", "出仓|卖桶"},  {"GC_KTDCS", "出仓|调出"},
                           {"GC_KTBFS", "出仓|报废"}, {"GC_KTPKS", "出仓|盘亏"},  {"GC_KTCHJ", "出仓|合计"},
                           {"GC_KTDQKC", "本日结存"}, {"GC_KTXSJE", "销售金额"},  {"GC_KTSSJE", "实收金额"},
                           {"GC_KTTT_SL", "退桶"},    {"GC_KTTT_JE", "退桶金额"}, {"GC_KTYT_SL", "押桶"},
                           {"GC_KTYT_JE", "押桶金额"}};
    const char* ys[][2] = {{"QCS_QSS", "欠水.存"},
                           {"X_MKS", "预收"},
                           {"X_ZKS", "预赠"},
                           {"X_SKS", "送货"},
                           {"DQKC_QSS", "欠水.余"}};
    // Fields named here are formatted with two decimals, all others as quantities; a new amount
    // column has to be added here as well as to its block.
    static const QStringList moneyFields{"GC_CPXSJE", "GC_CPSSJE",  "S_SSS",     "GC_KTXSJE",
                                         "GC_KTSSJE", "GC_KTTT_JE", "GC_KTYT_JE"};
    auto add = [&](const char* group, const char* f, const char* t) {
        const QString title = QString(group) + "|" + t;
        c << (moneyFields.contains(f) ? money(f, title) : qty(f, title));
    };
    for (auto& x : cp) add("成品", x[0], x[1]);
    for (auto& x : kt) add("空桶", x[0], x[1]);
    for (auto& x : ys) add("预收情况", x[0], x[1]);
    return c;
}

QVector<ColDef> gcbucketcolumns() {
    QVector<ColDef> c = productHead();
    const char* f[][2] = {
        {"GC_KTQCS", "上日结存"},  {"GC_KTHTS", "进仓|回桶"},        {"GC_KTDRS", "进仓|调入"},
        {"GC_KTTLS", "进仓|退漏"}, {"GC_KTTSS", "进仓|退水"},        {"GC_KTLTS", "进仓|烂桶"},
        {"GC_KTFTS", "进仓|换桶"}, {"GC_KTXTS", "进仓|修桶"},        {"GC_KTGTS", "进仓|买桶"},
        {"GC_KTJHS", "进仓|还桶"}, {"GC_KTTT_SL", "进仓|退桶"},      {"GC_KTPYS", "进仓|盘盈"},
        {"GC_KTJHJ", "进仓|合计"}, {"GC_KTTT_JE", "进仓|退桶.金额"}, {"GC_KTCCS", "出仓|出仓"},
        {"GC_KTMTS", "出仓|卖桶"}, {"GC_KTDCS", "出仓|调出"},        {"GC_KTBFS", "出仓|报废"},
        {"GC_KTPKS", "出仓|盘亏"}, {"GC_KTCHJ", "出仓|合计"},        {"GC_KTDQKC", "本日结存"}};
    for (auto& x : f) c << qty(x[0], x[1]);
    // The two amounts show whole numbers in the cells (the form gives their footer cents).
    c << qty("GC_KTXSJE", "销售金额") << qty("GC_KTSSJE", "实收金额");
    return c;
}

// Buckets offers a single class although its query selects by product code, not by class. A ledger
// view has no classes and gets an empty list.
QStringList gcclasslist(GcView view) {
    switch (view) {
        case GcView::Materials:
            return kMaterialClasses;
        case GcView::Other:
            return kOtherClasses;
        case GcView::Finished:
            return kFinishedClasses;
        case GcView::Buckets:
            return {QStringLiteral("产成品")};
        case GcView::Ledger:
            break;
    }
    return {};
}

// Collects conditions in a list and joins them with AND, binding a parameter only where its
// placeholder is written. The user's choice of class or code narrows the fixed condition of the
// view and never replaces it: asking for code "2" in the bucket view finds nothing, because that
// view also demands codes starting with 1.
FgsQuery gcdaybookquery(const GcDaybookInput& in) {
    FgsQuery q;
    const GcMode m = gcmode(in.code);
    QStringList where;
    // The class choice wins when both flags are set, which matters because bycode is true by
    // default. A blank code adds no condition, so all products of the view are listed.
    if (in.byclass) {
        where << "LB LIKE :lb";
        q.params["lb"] = "%" + in.lb + "%";
    } else if (in.bycode && !in.spcode.trimmed().isEmpty()) {
        where << "SPCODE LIKE :spcode";
        q.params["spcode"] = in.spcode + "%";
    }
    where << "DH = :dh";
    q.params["dh"] = in.unit;
    q.params["from"] = daytext(in.from);
    if (m.range) {
        where << "PCDATA >= :from AND PCDATA <= :to";
        q.params["to"] = daytext(in.to);
    } else {
        where << "PCDATA = :from";
    }
    switch (m.view) {
        case GcView::Materials:
            where << "LB IN " + sqlInList(kMaterialClasses);
            break;
        case GcView::Other:
            where << "LB IN " + sqlInList(kOtherClasses);
            break;
        case GcView::Finished:
            where << "LB IN " + sqlInList(kFinishedClasses);
            break;
        case GcView::Buckets:
            where << "SPCODE LIKE '1%'";
            break;
        case GcView::Ledger:
            break;
    }
    // Range summaries and the Other view ignore the nonzero flag.
    if (!m.range && in.nonzero) {
        if (m.view == GcView::Materials) where << joinOr(kMaterialNonzero);
        if (m.view == GcView::Finished) where << joinOr(kFinishedNonzero);
        if (m.view == GcView::Buckets) where << joinOr(kBucketNonzero);
    }
    const QString cond = " WHERE " + where.join(" AND ");
    // Grouping is by product code alone, so the descriptive columns need MAX to be allowed in the
    // SELECT. The summed balance columns are not real balances: with days going 10 to 12 and 12 to
    // 15, the opening sums to 22 and the closing to 27, whereas the range opens at 10 and closes
    // at 15. The queries for first and last day exist to supply those values.
    if (m.range)
        q.sql = "SELECT SPCODE, MAX(SPNAME) AS SPNAME, MAX(UNIT) AS UNIT, MAX(LOCKED) AS LOCKED, " +
                sums(kRangeSums) + " FROM QRNWZZDDATA" + cond + " GROUP BY SPCODE ORDER BY SPCODE";
    else
        q.sql = "SELECT * FROM QRNWZZDDATA" + cond + " ORDER BY SPCODE";
    return q;
}

// Finds the days that really have rows, which may lie inside the chosen range. Without matching
// rows the result is still one row, with both values NULL.
FgsQuery gcdaybookdays(const QString& unit, const QDate& from, const QDate& to) {
    return {
        "SELECT MIN(PCDATA) AS MINDAY, MAX(PCDATA) AS MAXDAY FROM QRNWZZDDATA"
        " WHERE DH = :dh AND PCDATA >= :from AND PCDATA <= :to",
        {{"dh", unit}, {"from", daytext(from)}, {"to", daytext(to)}}};
}

// Opening and closing lists name the same three balances in the same order: product, bucket,
// prepayment. The balance query selects them, so whoever copies the values should take the names
// from here.
QStringList gcdaybookopeningcolumns() { return {"GC_CPQCS", "GC_KTQCS", "QCS_QSS"}; }
QStringList gcdaybookclosingcolumns() { return {"GC_CPDQKC", "GC_KTDQKC", "DQKC_QSS"}; }

FgsQuery gcdaybookbalances(const QString& unit, const QString& day, bool opening) {
    const QStringList cols = opening ? gcdaybookopeningcolumns() : gcdaybookclosingcolumns();
    return {"SELECT SPCODE, " + cols.join(", ") + " FROM QRNWZZDDATA WHERE DH = :dh AND PCDATA = :day",
            {{"dh", unit}, {"day", day}}};
}

// Compares the day texts, not the dates; this works because yyyymmdd text sorts in date order.
// Equal days pass, and an empty result means the range is valid.
QString gcrangecheck(const QDate& from, const QDate& to) {
    const QString f = daytext(from);
    const QString t = daytext(to);
    if (f <= t) return {};
    return QStringLiteral("从:") + f + QStringLiteral("到:") + t + QStringLiteral("日期无效!");
}

// Only the first eight characters are read, so anything after the day is ignored. A four-character
// text such as a bare year gives an invalid date, and so does a NULL day read as empty text;
// callers must check isValid.
QDate gcdayofpcdata(const QString& text) {
    const QString t = text.trimmed();
    if (t.size() <= 4) return {};
    return QDate::fromString(t.left(8), QStringLiteral("yyyyMMdd"));
}

// --- customer ledgers

QVector<ColDef> gcbucketledgercolumns() {
    QVector<ColDef> c{plaincol("GLHH", "卡号"), plaincol("MC", "名称"), plaincol("DZ", "地址"),
                      plaincol("DY", "区域"), plaincol("PCDATA", "日期", {}, false)};
    addGroups(c, kBucketGroups);
    c << money("JE", "销售金额") << money("SS", "实际金额") << qty("BFS", "报废") << qty("MTS", "买桶卖桶")
      << qty("ZTLTS", "杂桶烂桶") << qty("HPS", "本日回票|合计");
    return c;
}

QVector<ColDef> gcprepaidledgercolumns() {
    QVector<ColDef> c{plaincol("GLHH", "卡号"), plaincol("MC", "名称")};
    addGroups(c, kPrepaidGroups);
    return c;
}

// Sixty hidden columns, five slots for each month, named by a two-digit month and the slot: month
// 3, slot 1 is CCSYUE031. The padding keeps the names at equal length and must match the one in
// gcledgerheadings.
QVector<ColDef> gcmonthlycolumns() {
    QVector<ColDef> c{plaincol("GLHH", "卡号"), plaincol("MC", "名称")};
    for (int m = 1; m <= 12; ++m)
        for (int n = 1; n <= 5; ++n)
            c << qty(QStringLiteral("CCSYUE%1%2").arg(m, 2, 10, QLatin1Char('0')).arg(n), kMonths[m - 1],
                     false);
    c << qty("CCSHJ", "合计") << plaincol("BZ", "备注");
    return c;
}

QString gcslottitlesql() {
    return QStringLiteral(
        "SELECT MAX(BBTITLE13) AS MAXBBTITLE13, BBCOL13 FROM QRNWZZDMODEL WHERE BBCOL13 > 0 AND SPCODE LIKE "
        "'1%'"
        " GROUP BY BBCOL13");
}

// Each title row names one slot across all groups of the mode: slot 3 titled "X" in a bucket
// ledger changes QCS3, JCS3 and so on to "上日结存|X", "空桶进仓|X". Slots beyond the mode's limit are
// skipped: 20 for buckets, 10 for prepaid, 5 per month for the monthly sales. Slots without a
// title row get no change and stay hidden.
QVector<ColChange> gcledgerheadings(const QString& code, const QVector<SlotTitle>& rows) {
    QVector<ColChange> out;
    if (isBucketLedger(code))
        for (const Group& g : kBucketGroups) out << ColChange{g.field, QString(g.caption) + "|合计", -1};
    for (const SlotTitle& r : rows) {
        if (r.n < 1) continue;
        if (isPrepaidLedger(code) && r.n < 11) {
            for (const Group& g : kPrepaidGroups)
                out << ColChange{g.field + num(r.n), QString(g.caption) + "|" + r.title, 1};
        } else if (isBucketLedger(code) && r.n < 21) {
            for (const Group& g : kBucketGroups)
                out << ColChange{g.field + num(r.n), QString(g.caption) + "|" + r.title, 1};
        } else if (code == "khxsnian" && r.n < 6) {
            for (int m = 1; m <= 12; ++m)
                out << ColChange{QStringLiteral("CCSYUE%1%2").arg(m, 2, 10, QLatin1Char('0')).arg(r.n),
                                 QString(kMonths[m - 1]) + "|" + r.title, 1};
        }
    }
    return out;
}

// Four families of 21 names each, 84 in all; the movement columns between the balances are left
// out.
QStringList gcbalancecolumns() {
    QStringList f;
    for (const char* g : {"QCS", "DQKC", "QCS_YTS", "DQKC_YTS"}) f << slotList(g, kLedgerSlots).split(", ");
    return f;
}

// One branch per code, each building its whole statement; an unknown code leaves sql empty. The
// filters differ by mode: the nonzero flag works in khktjcb and khxsnian, the SSY choice in
// khktjcb only, the DY choice in khktjcbhz only.
FgsQuery gcledgerquery(const GcLedgerInput& in) {
    FgsQuery q;
    const QString& code = in.code;
    const QString unit = ledgerUnit(in, q);
    q.params["from"] = daytext(in.from);
    const QString day = " WHERE PCDATA = :from AND " + unit;
    if (code == "khktjcb") {
        QString extra;
        if (in.nonzero) extra += " AND (JCS <> 0 OR CCS <> 0)";
        if (in.byssy) {
            // The column is matched against both values, so a row is found whichever of the two it
            // holds.
            extra += " AND (SSY = :ssydm OR SSY = :ssysm)";
            q.params["ssydm"] = in.ssydm;
            q.params["ssysm"] = in.ssysm;
        }
        q.sql = "SELECT * FROM BBGC_KHKTJCB" + day + extra + " ORDER BY GLHH";
    } else if (code == "khqssjcb") {
        q.sql = "SELECT * FROM BBGC_KHKTJCB_SP" + day + " ORDER BY GLHH";
    } else if (code == "khtjccrb") {
        // In this mode DQKC is computed as the day's movement instead of read from the stored
        // column, yet keeps its name so the same grid column shows it: 30 in and 45 out gives -15.
        // The single arg call replaces every %1, so slot 4 reads "(JCS4 - CCS4) AS DQKC4".
        QStringList net{"(JCS - CCS) AS DQKC"};
        for (int n = 1; n <= kLedgerSlots; ++n) net << QStringLiteral("(JCS%1 - CCS%1) AS DQKC%1").arg(n);
        q.sql = "SELECT GLHH, MC, JE, SS, BZ, DY, " + slotList("QCS", kLedgerSlots) + ", " +
                slotList("JCS", kLedgerSlots) + ", " + slotList("CCS", kLedgerSlots) + ", HPS, " +
                slotList("QCS_YTS", kLedgerSlots) + ", " + slotList("DQKC_YTS", kLedgerSlots) + ", " +
                slotList("YTS", kLedgerSlots) + ", BFS, MTS, ZTLTS, " + net.join(", ") +
                " FROM BBGC_KHKTJCB" + day + " AND (JCS <> 0 OR CCS <> 0 OR HPS <> 0) ORDER BY GLHH";
    } else if (code == "khktjcbhz" || code == "khqssjcbhz") {
        q.params["to"] = daytext(in.to);
        const bool buckets = code == "khktjcbhz";
        QString extra;
        if (buckets && in.bydy) {
            extra = " AND DY = :dy";
            q.params["dy"] = in.dy;
        }
        // Rows are grouped by HH, so the customer texts must go through MAX; the prepaid variant
        // does not ask for DZ and DY. Sorting by card number needs MAX(GLHH) for the same reason.
        const QString heads =
            buckets ? "MAX(GLHH) AS GLHH, MAX(MC) AS MC, MAX(DZ) AS DZ, MAX(BZ) AS BZ, MAX(DY) AS DY"
                    : "MAX(GLHH) AS GLHH, MAX(MC) AS MC, MAX(BZ) AS BZ";
        QStringList summed{"JE", "SS"};
        if (buckets)
            summed << "BFS"
                   << "MTS"
                   << "ZTLTS"
                   << "HPS" << groupFields(kBucketGroups);
        else
            summed << groupFields(kPrepaidGroups);
        q.sql = "SELECT HH, " + heads + ", " + sums(summed) + " FROM " + ledgerTable(code) +
                " WHERE PCDATA >= :from AND PCDATA <= :to AND " + unit + extra +
                " GROUP BY HH ORDER BY MAX(GLHH)";
    } else if (code == "khxsnian") {
        // This mode is keyed by year: PCDATA is compared with the year text, so the day bound at
        // the top has no placeholder here and is taken out again.
        q.params.remove("from");
        q.params["year"] = in.year;
        q.sql = "SELECT * FROM BBGC_KHXSNIAN WHERE PCDATA = :year AND " + unit +
                (in.nonzero ? QStringLiteral(" AND CCSHJ <> 0") : QString()) + " ORDER BY GLHH";
    }
    return q;
}

// First step of the card drill-down: the HH found here has to be put into the input's hh before
// gccardrows is called. The unit condition applies because the card number is looked up within one
// unit.
FgsQuery gccardcustomer(const GcLedgerInput& in, const QString& glhh) {
    FgsQuery q;
    const QString unit = ledgerUnit(in, q);
    q.params["glhh"] = glhh;
    q.sql = "SELECT HH FROM QRNYHZL WHERE " + unit + " AND GLHH = :glhh";
    return q;
}

// Lists the customer's days oldest first. The nonzero filter here also keeps days on which only
// YTS moved, unlike the one in khktjcb.
FgsQuery gccardrows(const GcLedgerInput& in) {
    FgsQuery q;
    const QString unit = ledgerUnit(in, q);
    q.params["hh"] = in.hh;
    q.params["from"] = daytext(in.from);
    q.params["to"] = daytext(in.to);
    q.sql = "SELECT * FROM BBGC_KHKTJCB WHERE HH = :hh AND " + unit +
            " AND PCDATA >= :from AND PCDATA <= :to" +
            (in.nonzero ? QStringLiteral(" AND (JCS <> 0 OR CCS <> 0 OR YTS <> 0)") : QString()) +
            " ORDER BY PCDATA";
    return q;
}

FgsQuery gcledgerdays(const GcLedgerInput& in) {
    FgsQuery q;
    const QString unit = ledgerUnit(in, q);
    q.params["from"] = daytext(in.from);
    q.params["to"] = daytext(in.to);
    q.sql = "SELECT MIN(PCDATA) AS MINDAY, MAX(PCDATA) AS MAXDAY FROM " + ledgerTable(in.code) + " WHERE " +
            unit + " AND PCDATA >= :from AND PCDATA <= :to";
    return q;
}

// The prepaid list stops at slot 10, the highest slot gcledgerheadings titles in those modes, and
// has 11 names. The bucket list has 22: QCS with its 20 slots, and the QCS_YTS total.
QStringList gcledgeropeningcolumns(const QString& code) {
    if (isPrepaidLedger(code)) return slotList("QCS_QSS", 10).split(", ");
    return slotList("QCS", kLedgerSlots).split(", ") << "QCS_YTS";
}

QStringList gcledgerclosingcolumns(const QString& code) {
    if (isPrepaidLedger(code)) return slotList("DQKC_QSS", 10).split(", ");
    return slotList("DQKC", kLedgerSlots).split(", ") << "DQKC_YTS";
}

// Grouping by HH gives one row per customer even if he has several on that day, so HH can serve as
// the key when the values are copied into the summary. The caller passes the first day with
// opening set and the last day without it, both as PCDATA text.
FgsQuery gcledgerbalances(const GcLedgerInput& in, const QString& day, bool opening) {
    FgsQuery q;
    const QString unit = ledgerUnit(in, q);
    q.params["day"] = day;
    const QStringList cols = opening ? gcledgeropeningcolumns(in.code) : gcledgerclosingcolumns(in.code);
    q.sql = "SELECT HH, " + sums(cols) + " FROM " + ledgerTable(in.code) + " WHERE " + unit +
            " AND PCDATA = :day GROUP BY HH";
    return q;
}

FgsQuery gcpostedcount(const GcLedgerInput& in) {
    FgsQuery q;
    const QString unit = ledgerUnit(in, q);
    // The bounds are dates, not day texts, and the upper one is excluded: for 5 March, a row at
    // 23:59 counts and one at 00:00 on 6 March does not.
    q.params["d0"] = in.from;
    q.params["d1"] = in.from.addDays(1);
    q.sql = "SELECT COUNT(*) AS N FROM QRNLDZL WHERE RZBZ = 3 AND " + unit +
            " AND JYDATA >= :d0 AND JYDATA < :d1";
    return q;
}

// Returns three separate statements with one shared condition, covering both ledgers and the day
// book; all three have to be run for the day to be gone everywhere.
QStringList gcdeleteday(const QString& unit, bool unitcondition, const QDate& day) {
    // exesql takes no parameters: the unit and the day go in as quoted literals.
    const QString where = " WHERE PCDATA = " + sqlLiteral(daytext(day)) + " AND " +
                          (unitcondition ? "DH = " + sqlLiteral(unit) : QStringLiteral("1 = 0"));
    QStringList out;
    for (const char* t : {"BBGC_KHKTJCB", "BBGC_KHKTJCB_SP", "QRNWZZDDATA"})
        out << QStringLiteral("DELETE FROM ") + t + where;
    return out;
}

}  // namespace qrn::client
