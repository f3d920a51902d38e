/*
 * Keeps the day book's fields and headings in constant tables and assembles the grids' column
 * lists from them. The pairs in wzzdpairs and the movements in kMovements are the two sources: the
 * daily list looks its headings up there by field name, while the bucket and initial-entry lists
 * bring headings of their own where the wording differs. Each list function builds a fresh vector
 * in display order, so the order of its appends is the order on screen. The lookup tables are
 * built on first use and then only read, whereas pairhidden asks for the setting on every call.
 */
#include "wzzdcolumns.h"

#include <QHash>

#include "settings.h"

namespace qrn::client {

namespace {

// A plain pair of literals, so the tables need no construction at start-up. The title is UTF-8 and
// must go through fromUtf8; the field is ASCII, for which QLatin1String is enough. A bar in a
// title separates heading levels, so "进仓|客户|还回" has three.
struct Movement {
    const char* field;
    const char* title;
};

// Every movement column with its heading in the daily grid, group by group.
const Movement kMovements[] = {
    // 进仓
    {"J_GRS", "进仓|购入"},
    {"J_DRS", "进仓|调入"},
    {"J_ZSS", "进仓|赠送"},
    {"J_BSS", "进仓|补水"},
    {"J_QTS", "进仓|其它"},
    {"H_HHS", "进仓|客户|还回"},
    {"H_THS", "进仓|客户|退回"},
    {"J_DTS", "进仓|调桶"},
    {"Z_ZKR_SL", "进仓|转卡入|数量"},
    {"Z_ZKR_JT", "进仓|转卡入|借桶"},
    {"Z_ZKR_YT", "进仓|转卡入|押桶"},
    // 进货金额
    {"J_JHJE", "进货金额|应付"},
    {"J_SFJE", "进货金额|实付"},
    // 出仓
    {"X_SKS", "出仓|送货"},
    {"X_SPS", "出仓|收票"},
    {"X_LSS", "出仓|销售"},
    {"X_YJS", "出仓|月结"},
    {"X_ZSS", "出仓|赠送"},
    {"X_ZYS", "出仓|自用"},
    {"X_BSS", "出仓|补水"},
    {"X_HSS", "出仓|换水"},
    {"X_DSS", "出仓|代送"},
    {"X_CXS", "出仓|促销"},
    {"X_QTS", "出仓|其它"},
    {"X_BFS", "出仓|报废"},
    {"X_JCS", "出仓|借出"},
    {"X_FXS", "出仓|分销"},
    {"J_TFS", "出仓|水店|退回"},
    {"X_DCS", "出仓|水店|调出"},
    {"X_DTS", "出仓|调桶"},
    {"Z_ZKC_SL", "出仓|转卡出|数量"},
    {"Z_ZKC_JT", "出仓|转卡出|借桶"},
    {"Z_ZKC_YT", "出仓|转卡出|押桶"},
    // prepaid
    {"X_MKS", "预收"},
    {"X_ZKS", "预赠"},
    // 水票
    {"J_JPS", "水票|公司|制票"},
    {"J_DPS", "水票|公司|调票"},
    {"J_LPS", "水票|领票"},
    {"X_MPS", "水票|售票"},
    {"X_HPS", "水票|送票"},
    {"X_RPS", "水票|入票"},
    {"X_CPS", "水票|出票"},
    {"X_ZPS", "水票|转票"},
    {"X_QPS", "水票|欠票"},
    {"X_DPS", "水票|调票"},
    {"X_JPS", "水票|借票"},
    {"X_SHS", "水票|收回"},
    // money
    {"X_XSJE", "销售金额|应收"},
    {"X_SSJE", "销售金额|实收"},
    {"S_SSS", "本日收款"},
    {"FY", "本日费用"},
    // 空桶
    {"H_JTS", "空桶|借桶"},
    {"H_HTS", "空桶|还桶"},
    {"H_DHS", "空桶|多回"},
    {"H_SHS", "空桶|少回"},
    {"X_MTS", "空桶|买/卖桶"},
    {"Y_YTSL", "空桶|押桶|数量"},
    {"Y_YTJE", "空桶|押桶|金额"},
    {"Y_TTSL", "空桶|退桶|数量"},
    {"Y_TTJE", "空桶|退桶|金额"},
    {"X_HTS", "空桶|客户|回桶"},
    {"J_GTS", "空桶|水店|新桶"},
    {"J_YTS", "空桶|水店|押桶"},
    {"J_TTS", "空桶|水店|回水厂桶"},
    {"H_GST", "空桶|水店|回公司桶"},
    // others
    {"W_HKS", "返客"},
    {"W_HXS", "返修"},
    {"W_XJS", "洗机"},
    {"W_XLS", "修机"},
    {"X_PYS", "盘盈"},
    {"X_PKS", "盘亏"},
    {"X_YTS", "盈桶"},
    {"X_KTS", "亏桶"},
    {"X_RTS", "入桶"},
    {"X_CTS", "出桶"},
    {"X_HRS", "换入"},
    {"X_HCS", "换出"},
    {"X_DYS", "代运"},
    {"X_KDS", "卡大"},
    {"X_KXS", "卡小"},
    {"X_YJSL", "押机|数量"},
    {"X_YJJE", "押机|金额"},
    {"X_TJSL", "退机|数量"},
    {"X_TJJE", "退机|金额"},
};

// The daily grid's movements before the closing columns, and after them.
const char* const kKccxBefore =
    "J_GRS J_DRS J_ZSS J_BSS J_QTS H_HHS H_THS J_JHJE J_SFJE X_SKS X_SPS X_LSS X_YJS X_ZSS X_ZYS X_BSS"
    " X_HSS X_DSS X_CXS X_QTS X_BFS X_JCS X_FXS J_TFS X_DCS X_MKS X_ZKS J_JPS J_DPS J_LPS X_MPS X_HPS"
    " X_RPS X_CPS X_ZPS X_QPS X_DPS X_JPS X_SHS X_XSJE X_SSJE S_SSS FY H_JTS H_HTS H_DHS H_SHS X_MTS"
    " Y_YTSL Y_YTJE Y_TTSL Y_TTJE X_HTS J_GTS J_YTS J_TTS H_GST";
// Together with kKccxBefore this has to name each movement once: 57 fields there and 27 here make
// the 84 of kMovements. A field added to kMovements alone reaches wzzdfigures but not the daily
// grid.
const char* const kKccxAfter =
    "W_HKS W_HXS W_XJS W_XLS X_PYS X_PKS X_YTS X_KTS X_RTS X_CTS X_HRS X_HCS X_DYS X_KDS X_KXS X_YJSL"
    " X_YJJE X_TJSL X_TJJE Z_ZKR_SL Z_ZKR_JT Z_ZKR_YT Z_ZKC_SL Z_ZKC_JT Z_ZKC_YT J_DTS X_DTS";

// Splits at single blanks and drops empty parts. Adjacent literals are joined without a separator,
// so each continuation line of a list must begin with a blank; otherwise "X_BSS" and "X_HSS" would
// become the one unknown name "X_BSSX_HSS".
QStringList words(const char* text) {
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Builds the index from field to daily heading once, on the first call. A field missing from
// kMovements yields an empty heading through value(), not an error, so a misspelt name in the
// kKccx lists shows up as a column without a title.
const QHash<QString, QString>& movementTitles() {
    static const QHash<QString, QString> t = [] {
        QHash<QString, QString> h;
        for (const Movement& m : kMovements) h.insert(QLatin1String(m.field), QString::fromUtf8(m.title));
        return h;
    }();
    return t;
}

// Appends the three product columns that open every list here, in the same order as kWzzdHeads.
void heads(QVector<WzzdColumn>& c) {
    c << WzzdColumn{QStringLiteral("SPCODE"), QStringLiteral("品名|代码")}
      << WzzdColumn{QStringLiteral("SPNAME"), QStringLiteral("品名|名称")}
      << WzzdColumn{QStringLiteral("UNIT"), QStringLiteral("品名|单位")};
}

// Appends one side of the pairs in the order of wzzdpairs, whatever the order of the names in
// only. An empty only means all pairs, and names in it must belong to the chosen side: "QCS_KTS"
// matches nothing when opening is false. The side also picks the top heading, so "仓库|空桶" becomes
// "上日结存|仓库|空桶" or "本日结存|仓库|空桶".
void pairColumns(QVector<WzzdColumn>& c, bool opening, const QStringList& only = {}) {
    for (const WzzdPair& p : wzzdpairs()) {
        const QString f = QLatin1String(opening ? p.opening : p.closing);
        if (!only.isEmpty() && !only.contains(f)) continue;
        c << WzzdColumn{f, (opening ? QStringLiteral("上日结存|") : QStringLiteral("本日结存|")) +
                               QString::fromUtf8(p.heading)};
    }
}

}  // namespace

// An empty setting means that the pair cannot be hidden; it must stay "" and never become a null
// pointer, because pairhidden dereferences it. The row order fixes the column order of the daily
// grid and of the name lists below.
const QVector<WzzdPair>& wzzdpairs() {
    static const QVector<WzzdPair> p = {
        {"QCS", "DQKC", "仓库|商品", ""},
        {"QCS_KTS", "DQKC_KTS", "仓库|空桶", ""},
        {"QCS_SPS", "DQKC_SPS", "仓库|水票", "日报水票"},
        {"QCS_YTS", "DQKC_YTS", "客户|押桶", "日报按桶"},
        {"QCS_JTS", "DQKC_JTS", "客户|借桶", "日报借桶"},
        {"QCS_QTS", "DQKC_QTS", "客户|欠桶", "日报欠桶"},
        {"QCS_CPS", "DQKC_CPS", "客户|欠票", "日报欠票"},
        {"QCS_QSS", "DQKC_QSS", "客户|欠水", "日报欠水"},
        {"QCS_GSQTS", "DQKC_GSQTS", "公司|欠桶", "日报公司欠桶"},
        {"QCS_SCQTS", "DQKC_SCQTS", "水厂|欠桶", "日报水厂欠桶"},
        {"QCS_SCYTS", "DQKC_SCYTS", "水厂|押桶", "日报水厂押桶"},
        {"QCS_SCJTS", "DQKC_SCJTS", "水厂|借桶", "日报水厂借桶"},
    };
    return p;
}

QStringList wzzdopenings() {
    QStringList l;
    for (const WzzdPair& p : wzzdpairs()) l << QLatin1String(p.opening);
    return l;
}

QStringList wzzdclosings() {
    QStringList l;
    for (const WzzdPair& p : wzzdpairs()) l << QLatin1String(p.closing);
    return l;
}

// The movements come in the order of kMovements, which is not the order of the daily grid. The
// count is 12 + 84 + 12 = 108.
QStringList wzzdfigures() {
    QStringList l = wzzdopenings();
    for (const Movement& m : kMovements) l << QLatin1String(m.field);
    return l + wzzdclosings();
}

// Compares the plain source field exactly, so a name already changed by sumname, such as "SUMFY",
// is not recognised as money.
bool wzzdmoney(const QString& field) {
    static const QStringList money =
        words("J_JHJE J_SFJE X_XSJE X_SSJE S_SSS FY Y_YTJE Y_TTJE X_YJJE X_TJJE");
    return money.contains(field);
}

// The closing balances stand between the two groups of movements rather than at the end. The total
// is 3 + 12 + 57 + 12 + 27 = 111 columns.
QVector<WzzdColumn> kccxcolumns() {
    QVector<WzzdColumn> c;
    heads(c);
    pairColumns(c, true);
    for (const QString& f : words(kKccxBefore)) c << WzzdColumn{f, movementTitles().value(f)};
    pairColumns(c, false);
    for (const QString& f : words(kKccxAfter)) c << WzzdColumn{f, movementTitles().value(f)};
    return c;
}

QVector<WzzdColumn> kccxhzktcolumns() {
    // The bucket pairs in this grid's own order.
    const QStringList openings =
        words("QCS_KTS QCS_GSQTS QCS_SCQTS QCS_SCYTS QCS_SCJTS QCS_YTS QCS_JTS QCS_QTS");
    QVector<WzzdColumn> c;
    heads(c);
    // pairColumns keeps the order of wzzdpairs, so it is called for one name at a time to get this
    // grid's order. The closing name is derived by replacing the first three letters: "QCS_KTS"
    // loses "QCS" and becomes "DQKC_KTS". An opening that is not in wzzdpairs adds no column.
    auto pairs = [&](bool opening) {
        for (const QString& o : openings) {
            QVector<WzzdColumn> one;
            const QString f = opening ? o : QStringLiteral("DQKC") + o.mid(3);
            pairColumns(one, opening, {f});
            c << one;
        }
    };
    pairs(true);
    // These headings are written out because they differ from the daily ones: X_RTS is "入桶" there
    // and "进仓|入桶" here.
    const Movement in[] = {
        {"J_GRS", "进仓|购入"},      {"J_DRS", "进仓|调入"},      {"J_ZSS", "进仓|赠送"},
        {"J_BSS", "进仓|补水"},      {"X_RTS", "进仓|入桶"},      {"J_DTS", "进仓|调桶"},
        {"J_GTS", "进仓|买桶"},      {"H_HTS", "进仓|客户|还桶"}, {"Y_TTSL", "进仓|客户|退桶"},
        {"X_HTS", "进仓|客户|回桶"}, {"H_DHS", "进仓|客户|多回"}, {"X_CTS", "出仓|出桶"},
        {"X_MTS", "出仓|买桶"},      {"H_JTS", "出仓|借桶"},      {"H_SHS", "出仓|少回"},
        {"Y_YTSL", "出仓|押桶"},     {"J_TTS", "出仓|回水厂桶"},  {"H_GST", "出仓|回公司桶"}};
    for (const Movement& m : in) c << WzzdColumn{QLatin1String(m.field), QString::fromUtf8(m.title)};
    pairs(false);
    c << WzzdColumn{QStringLiteral("X_YTS"), QStringLiteral("盈桶")}
      << WzzdColumn{QStringLiteral("X_KTS"), QStringLiteral("亏桶")}
      << WzzdColumn{QStringLiteral("X_DTS"), QStringLiteral("出仓|调桶")};
    return c;
}

// Closing balances only, with longer headings and the class column LB. The last two fields,
// GC_CPDQKC and GC_KTDQKC, are not among the pairs, so wzzdfigures does not list them.
QVector<WzzdColumn> wzzdcolumns() {
    QVector<WzzdColumn> c;
    heads(c);
    c << WzzdColumn{QStringLiteral("LB"), QStringLiteral("品名|类别")};
    const Movement closing[] = {{"DQKC", "仓库|商品结存数"},       {"DQKC_KTS", "仓库|空桶结存数"},
                                {"DQKC_SPS", "仓库|水票结存数"},   {"DQKC_YTS", "客户|押桶结存数"},
                                {"DQKC_JTS", "客户|借桶结存数"},   {"DQKC_QTS", "客户|欠桶结存数"},
                                {"DQKC_CPS", "客户|欠票结存数"},   {"DQKC_QSS", "客户|欠水结存数"},
                                {"DQKC_SCQTS", "水厂|欠桶结存数"}, {"DQKC_SCYTS", "水厂|押桶结存数"},
                                {"DQKC_SCJTS", "水厂|借桶结存数"}, {"DQKC_GSQTS", "公司|欠桶结存数"},
                                {"GC_CPDQKC", "仓库|物品结存数"},  {"GC_KTDQKC", "仓库|空桶结存数"}};
    for (const Movement& m : closing) c << WzzdColumn{QLatin1String(m.field), QString::fromUtf8(m.title)};
    return c;
}

// Gives for example "SUMJ_GRS" and "MAXSPNAME". Name and unit are texts that cannot be summed, and
// the code keeps its name. Anything else gets SUM, so only figure fields should be passed besides
// these three.
QString sumname(const QString& field) {
    if (field == QLatin1String("SPCODE")) return field;
    if (field == QLatin1String("SPNAME") || field == QLatin1String("UNIT"))
        return QStringLiteral("MAX") + field;
    return QStringLiteral("SUM") + field;
}

// The first test looks at the first character of the setting's name, so an unnamed setting is
// never looked up. Only "0" hides the pair; a blank or any other value leaves it visible.
bool pairhidden(const WzzdPair& p) {
    return *p.setting && setting(QString::fromUtf8(p.setting)).trimmed() == QLatin1String("0");
}

}  // namespace qrn::client
