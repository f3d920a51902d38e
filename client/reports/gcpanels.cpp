/*
 * Holds the definitions of the works reports as data: which panel serves a code, its columns, its
 * headings and its SQL. A report code is first turned into a panel key by gcpanelofcode; columns
 * and queries then go by the key, headings by the code, because several codes can share a panel.
 * Numbered slot columns are created hidden with general captions, and gcheadings titles those
 * slots that the rows read with gcheadingsql name. The functions only build values for the caller
 * to run or apply, except gcsubtotals, which adds rows to a dataset that has already been read.
 */
#include "gcpanels.h"

#include <QMap>

#include "clientdataset.h"
#include "reportperiod.h"

namespace qrn::client {

namespace {
const QString kQty = QStringLiteral("#");

// Every figure of the works reports is a count.
ColDef sum(const QString& f, const QString& t, bool visible = true) { return sumcol(f, t, kQty, visible); }
QString num(int n) { return QString::number(n); }

QVector<ColDef> customerHead() {
    return {plaincol("GLHH", "卡号"), plaincol("MC", "名称"), plaincol("DZ", "地址")};
}

// Slot columns of a slot grid: for each slot n the fields prefix + n, titled prefix's caption.
struct SlotField {
    const char* field;
    const char* caption;
};
// The slot number is the outer loop, so the fields of one slot are neighbours: JC1, CC1, QM1, JC2
// and so on. titleSlot gives these neighbours a common title prefix. Twenty slots of three fields
// make 60 columns.
void addSlots(QVector<ColDef>& c, int count, std::initializer_list<SlotField> fields) {
    for (int n = 1; n <= count; ++n)
        for (const SlotField& f : fields) c << sum(f.field + num(n), f.caption, false);
}

// Has 70 columns: the date, 60 slot columns and nine more figures. All figures start hidden
// because four report codes share this grid, and gcheadings brings in the totals for bbgc_ktjxcqkb
// only.
QVector<ColDef> jxcqkbColumns() {
    QVector<ColDef> c{plaincol("JYDATA", "日期")};
    addSlots(c, 20, {{"JC", "进仓"}, {"CC", "出仓"}, {"QM", "结存"}});
    c << sum("JC", "合计|进仓", false) << sum("CC", "合计|出仓", false) << sum("QM", "合计|结存", false)
      << sum("JE", "金额", false) << sum("SS", "实收", false) << sum("TC", "提成", false)
      << sum("BFJC", "烂桶|进仓", false) << sum("BFCC", "烂桶|出仓", false)
      << sum("BFQM", "烂桶|结存", false);
    return c;
}

// The order here is the column order within a slot. A bare name is the total field and the name
// with a number a slot field, such as GC_CPCCS and GC_CPCCS3. Passing the list by value copies no
// elements; the array behind it lives as long as this constant.
const std::initializer_list<SlotField> kGoodsOut{
    {"GC_CPCCS", "出仓"}, {"GC_CPDCS", "调出"}, {"GC_CPTCS", "退料"}, {"GC_CPBFS", "报废"},
    {"GC_CPZSS", "赠送"}, {"GC_CPBSS", "补水"}, {"GC_CPZYS", "自用"}};
const std::initializer_list<SlotField> kBucketsIn{
    {"GC_KTHTS", "回桶"}, {"GC_KTTLS", "退漏"}, {"GC_KTTSS", "退水"},
    {"GC_KTLTS", "烂桶"}, {"GC_KTFTS", "换桶"}, {"GC_KTDRS", "调入"},
    {"GC_KTGTS", "买桶"}, {"GC_KTJHS", "还桶"}, {"GC_KTTT_SL", "退桶"}};

// Goods out gives 3 + 10 x 7 + 7 + 1 = 81 columns, buckets in 3 + 10 x 9 + 9 + 1 = 103. The totals
// are visible from the start, the slots are not.
QVector<ColDef> customerSlotColumns(std::initializer_list<SlotField> fields, bool goodsOut) {
    QVector<ColDef> c = customerHead();
    addSlots(c, 10, fields);
    // The total of GC_KTGTS has a caption of its own, unlike its slot columns. QLatin1String makes
    // this a comparison of text; two bare char pointers would compare addresses.
    for (const SlotField& f : fields)
        c << sum(f.field, QStringLiteral("合计|") + (goodsOut || QLatin1String(f.field) != "GC_KTGTS"
                                                         ? QString(f.caption)
                                                         : QStringLiteral("购桶")));
    c << plaincol("BZ", "备注");
    return c;
}

// Four blocks of one total and 20 slots plus the name make 85 columns. The names are built as
// QC_HJ and QC_SL3, and gcheadings has to build them the same way to reach these columns.
QVector<ColDef> cjrbbColumns() {
    QVector<ColDef> c{plaincol("DZ", "名称")};
    const char* blocks[][2] = {
        {"QC", "上日结存未做"}, {"JC", "本日入车间"}, {"CC", "本日入成品仓"}, {"KC", "本日结存"}};
    for (auto& b : blocks) {
        c << sum(QString(b[0]) + "_HJ", QString(b[1]) + "|合计", false);
        for (int n = 1; n <= 20; ++n) c << sum(QString(b[0]) + "_SL" + num(n), b[1], false);
    }
    return c;
}

// The five slot captions are repeated in gcheadings for this code, so a change to a field or
// caption belongs in both places.
QVector<ColDef> yhxsmxColumns() {
    QVector<ColDef> c = customerHead();
    c << plaincol("KHLX", "客户类型");
    addSlots(c, 20, {{"SL", "数量"}, {"JE", "金额"}, {"HP", "回瓶"}, {"TH", "退回"}, {"BS", "补水"}});
    c << sum("SL", "合计|数量") << sum("JE", "合计|金额") << sum("HP", "合计|回瓶") << sum("TH", "合计|退回")
      << sum("BS", "合计|补水") << sum("QP", "合计|欠瓶") << plaincol("BZ", "备注");
    return c;
}

// Reads the same table as yhxsmxColumns but with other meanings: KHLX holds the unit price here
// and SHFS the goods code. The figures are plain columns without a sum, as gcsubtotals puts
// subtotal and total rows among the data and a footer sum would count them again.
QVector<ColDef> yhxshbbColumns() {
    return {
        plaincol("GLHH", "卡号"),         plaincol("MC", "名称"),           plaincol("DY", "区域"),
        plaincol("SHFS", "商品代码"),     plaincol("DHHM", "商品名称"),     plaincol("KHLX", "单价"),
        plaincol("SL1", "销售|上月"),     plaincol("JE1", "销售|本月"),     plaincol("SL2", "欠桶累计|上月"),
        plaincol("JE2", "欠桶累计|本月"), plaincol("SL3", "押桶累计|上月"), plaincol("JE3", "押桶累计|本月")};
}

// Each block is a visible total followed by its 20 hidden slots, so the slots are grouped by block
// and not by goods as in addSlots.
QVector<ColDef> statementColumns() {
    QVector<ColDef> c{plaincol("PCDATA", "日期")};
    const char* blocks[][2] = {{"QCS", "上日"}, {"JCS", "进仓"}, {"CCS", "出仓"}, {"DQKC", "本日"}};
    for (auto& b : blocks) {
        c << sum(b[0], QString(b[1]) + "|合计");
        for (int n = 1; n <= 20; ++n) c << sum(b[0] + num(n), b[1], false);
    }
    c << sum("DQKC_QSS", "欠水|合计") << plaincol("BZ", "备注");
    return c;
}

QVector<ColDef> ktfbqkbColumns() {
    return {plaincol("JYDATA", "日期"), sum("CJ", "车间"), sum("KTC", "空桶仓"),    sum("CPC", "成品仓"),
            sum("KHJ", "客户借"),       sum("QT", "其他"), sum("BRJC", "本日结存"), plaincol("BZ", "备注")};
}

QVector<ColDef> khsjqpbColumns() {
    QVector<ColDef> c = customerHead();
    c << sum("ZPSL", "按瓶") << sum("AQCS", "允许欠瓶") << sum("QPSL", "欠瓶") << plaincol("SSY", "司机")
      << plaincol("BZ", "备注");
    return c;
}

QVector<ColDef> yhsskColumns() {
    QVector<ColDef> c = customerHead();
    c << plaincol("SPCODE", "品名|代码") << plaincol("SPNAME", "品名|名称") << plaincol("UNIT", "品名|单位");
    const char* f[][2] = {
        {"QCS_SCQTS", "上日结存|欠桶"},  {"QCS_SCYTS", "上日结存|押桶"}, {"QCS_SCJTS", "上日结存|借桶"},
        {"J_GRS", "进仓|购入"},          {"J_DRS", "进仓|调入"},         {"J_ZSS", "进仓|赠送"},
        {"J_BSS", "进仓|补水"},          {"J_QTS", "进仓|其它"},         {"J_GTS", "空桶|新桶"},
        {"J_YTS", "空桶|押桶"},          {"J_TTS", "空桶|回桶"},         {"DQKC_SCQTS", "本日结存|欠桶"},
        {"DQKC_SCYTS", "本日结存|押桶"}, {"DQKC_SCJTS", "本日结存|借桶"}};
    for (auto& x : f) c << sum(x[0], x[1]);
    return c;
}

// Several goods can share a slot; grouping by the slot number with MAX on the title leaves one row
// per slot. Two goods in slot 3 give one row, with the greater of the two titles.
const QString kBbcol13 = QStringLiteral(
    "SELECT  MAX(BBTITLE13) AS maxbbtitle13,BBCOL13 FROM QRNWZZDMODEL WHERE BBCOL13 > 0 GROUP BY BBCOL13 ");
// Only goods whose code starts with 1 give a title to the bucket reports.
const QString kBbcol13Buckets = QStringLiteral(
    "SELECT  MAX(BBTITLE13) AS maxbbtitle13,BBCOL13 FROM QRNWZZDMODEL WHERE BBCOL13 > 0 AND SPCODE LIKE '1%' "
    "GROUP BY BBCOL13 ");

// arg replaces every %1 at once, so slotSql(9) reads BBTITLE9 and BBCOL9 throughout.
QString slotSql(int col) {
    return QStringLiteral(
               "SELECT  MAX(BBTITLE%1) AS maxbbtitle%1,BBCOL%1 FROM QRNWZZDMODEL WHERE BBCOL%1 > 0 "
               "GROUP BY BBCOL%1 ")
        .arg(col);
}

// The slot columns of slot n titled t + "|" + each caption.
void titleSlot(QVector<ColChange>& out, int n, const QString& t, std::initializer_list<SlotField> fields) {
    for (const SlotField& f : fields) out << ColChange{f.field + num(n), t + "|" + f.caption, 1};
}
// The statement's slot columns of slot n titled block + "|" + t.
void titleStatementSlot(QVector<ColChange>& out, int n, const QString& t) {
    // The block comes first in the title because the statement's columns lie block by block; these
    // names and captions must match those in statementColumns.
    const char* blocks[][2] = {{"QCS", "上日"}, {"JCS", "进仓"}, {"CCS", "出仓"}, {"DQKC", "本日"}};
    for (auto& b : blocks) out << ColChange{b[0] + num(n), QString(b[1]) + "|" + t, 1};
}
}  // namespace

// gc_yhxsmx and gc_yhxshbb name the same table and dataset, so a query for one replaces the rows
// read for the other. The vector is static, which keeps the pointers handed out by gcpanelofcode
// valid.
const QVector<GcPanelDef>& gcpanels() {
    static const QVector<GcPanelDef> panels{
        {"gc_jxcqkb", "BBGC_JXCQKB", "Cdsbbgc_jxcqkb"},
        {"gc_khspccrbb", "BBGC_KHSPCCRBB", "Cdsbbgc_khspccrbb"},
        {"gc_khktjcrbb", "BBGC_KHKTJCRBB", "Cdsbbgc_khktjcrbb"},
        {"gc_cjrbb", "BBGC_CJRBB", "Cdsbbgc_cjrbb"},
        {"gc_yhxsmx", "BBGC_YHXSMX", "Cdsbbgc_yhxsmx"},
        {"gc_yhxshbb", "BBGC_YHXSMX", "Cdsbbgc_yhxsmx"},
        {"gc_jxsjxcmx", "BBGC_KHKTJCB", "Cdsbbgc_khktjcb"},
        {"gc_ktfbqkb", "BBGC_KTFBQKB", "Cdsbbgc_ktfbqkb"},
        {"gc_khsjqpb", "BBGC_KHSJQPB", "Cdsbbgc_khsjqpb"},
        {"yhssk", "BB_YHSSK", "Cdsbb_yhssk"},
    };
    return panels;
}

// The four stock codes share one panel and bb_yhssk has its own. Any other code trades its bbgc_
// prefix for gc_: bbgc_cjrbb drops five characters and becomes gc_cjrbb. A code that matches no
// panel gives nullptr.
const GcPanelDef* gcpanelofcode(const QString& code) {
    static const QStringList stock{"bbgc_xtjxcqkb", "bbgc_ktjxcqkb", "bbgc_tzsjxcqkb", "bbgc_zzsjxcqkb"};
    QString key;
    if (stock.contains(code))
        key = QStringLiteral("gc_jxcqkb");
    else if (code == "bb_yhssk")
        key = QStringLiteral("yhssk");
    else if (code.startsWith(QLatin1String("bbgc_")))
        key = "gc_" + code.mid(5);
    for (const GcPanelDef& d : gcpanels())
        if (d.key == key) return &d;
    return nullptr;
}

QVector<ColDef> gccolumns(const QString& key) {
    if (key == "gc_jxcqkb") return jxcqkbColumns();
    if (key == "gc_khspccrbb") return customerSlotColumns(kGoodsOut, true);
    if (key == "gc_khktjcrbb") return customerSlotColumns(kBucketsIn, false);
    if (key == "gc_cjrbb") return cjrbbColumns();
    if (key == "gc_yhxsmx") return yhxsmxColumns();
    if (key == "gc_yhxshbb") return yhxshbbColumns();
    if (key == "gc_jxsjxcmx") return statementColumns();
    if (key == "gc_ktfbqkb") return ktfbqkbColumns();
    if (key == "gc_khsjqpb") return khsjqpbColumns();
    if (key == "yhssk") return yhsskColumns();
    return {};
}

// The count footer under the card number shows how many customers the search found.
QVector<ColDef> gccustomercolumns() {
    return {{"GLHH", "卡号", ColFooter::Count, {}, true}, plaincol("MC", "名称"), plaincol("DZ", "地址")};
}

// Codes with fixed headings get an empty string. The codes named here are the ones gcheadings
// knows, and both have to be extended together.
QString gcheadingsql(const QString& code) {
    if (code == "bbgc_xtjxcqkb" || code == "bbgc_ktjxcqkb" || code == "bbgc_khspccrbb") return kBbcol13;
    if (code == "bbgc_jxsjxcmx" || code == "bbgc_khktjcrbb") return kBbcol13Buckets;
    if (code == "bbgc_tzsjxcqkb") return slotSql(9);
    if (code == "bbgc_zzsjxcqkb") return slotSql(11);
    if (code == "bbgc_yhxsmx") return slotSql(1);
    if (code == "bbgc_cjrbb") return slotSql(12);
    return {};
}

QVector<ColChange> gcheadings(const QString& code, const QVector<SlotTitle>& rows) {
    QVector<ColChange> out;
    for (const SlotTitle& r : rows) {
        const QString& t = r.title;
        // Slot numbers start at 1; there is no column with the suffix 0.
        if (r.n < 1) continue;
        if (code == "bbgc_khspccrbb" || code == "bbgc_khktjcrbb") {
            // The customer grids have only ten slots, so higher numbers fall on the last one: a
            // row with n = 12 titles slot 10. When several rows land there, their changes follow
            // in row order.
            titleSlot(out, std::min(r.n, 10), t, code == "bbgc_khspccrbb" ? kGoodsOut : kBucketsIn);
            continue;
        }
        // The other grids end at slot 20, and rows beyond that are skipped.
        if (r.n > 20) continue;
        if (code == "bbgc_xtjxcqkb")
            titleSlot(out, r.n, t, {{"JC", "入"}, {"CC", "出"}, {"QM", "存"}});
        else if (code == "bbgc_ktjxcqkb")
            titleSlot(out, r.n, t, {{"JC", "进仓"}, {"CC", "出仓"}, {"QM", "结存"}});
        else if (code == "bbgc_tzsjxcqkb" || code == "bbgc_zzsjxcqkb")
            titleSlot(out, r.n, t, {{"JC", "入仓"}, {"CC", "出仓"}, {"QM", "库存"}});
        else if (code == "bbgc_yhxsmx")
            titleSlot(out, r.n, t,
                      {{"SL", "数量"}, {"JE", "金额"}, {"HP", "回瓶"}, {"TH", "退回"}, {"BS", "补水"}});
        else if (code == "bbgc_jxsjxcmx")
            titleStatementSlot(out, r.n, t);
        else if (code == "bbgc_cjrbb") {
            const char* blocks[][2] = {
                {"QC", "上日结存未做"}, {"JC", "本日入车间"}, {"CC", "本日入成品仓"}, {"KC", "本日结存"}};
            for (auto& b : blocks) {
                // The block total is repeated for each row with the same title, so it appears as
                // soon as one slot is in use and is left alone when none is.
                out << ColChange{QString(b[0]) + "_HJ", QString(b[1]) + "|合计", 1};
                out << ColChange{QString(b[0]) + "_SL" + num(r.n), QString(b[1]) + "|" + t, 1};
            }
        }
    }
    // Outside the loop, so these totals are titled even when no slot row was read.
    if (code == "bbgc_ktjxcqkb")
        out << ColChange{"JC", "合计|进仓", 1} << ColChange{"CC", "合计|出仓", 1}
            << ColChange{"QM", "合计|结存", 1} << ColChange{"JE", "金额", 1};
    return out;
}

// Returns an empty string for a valid range, with equal days allowed. The comparison is between
// texts, so it relies on daytext writing days in a form that sorts by date.
QString gcdatecheck(const QDate& from, const QDate& to) {
    const QString f = daytext(from);
    const QString t = daytext(to);
    if (f <= t) return {};
    return QStringLiteral("从:") + f + QStringLiteral("到:") + t + QStringLiteral("日期无效!");
}

// Starts with the period key and the user's unit as parameters; the branches add to them or
// overwrite them. Typed values are bound as parameters, and only field names from this code go
// into the SQL text.
FgsQuery gcquery(const QString& key, const GcQueryInput& in) {
    FgsQuery q;
    q.params = {{"key", bbkey(in.from, in.to)}, {"dh", in.user}};
    const QString keyUnit = QStringLiteral(" WHERE DATABB = :key AND DH = :dh");
    // Returns the extra condition and binds its value in the same step, so no parameter is added
    // for a filter that is off. The text filter wins when both are ticked. It matches from the
    // start of the field: a name of 12 is bound as 12%.
    auto filter = [&](const QString& textField, const QString& kindField) {
        if (in.byname) {
            q.params["text"] = in.name + "%";
            return " AND " + textField + " LIKE :text";
        }
        if (in.bykind) {
            q.params["kind"] = in.kind + "%";
            return " AND " + kindField + " LIKE :kind";
        }
        return QString();
    };
    if (key == "gc_jxcqkb") {
        // The four stock reports lie in one table and are told apart by their code.
        q.params["bbdm"] = in.code;
        q.sql = "SELECT * FROM BBGC_JXCQKB" + keyUnit + " AND BBDM = :bbdm ORDER BY JYDATA";
    } else if (key == "gc_khspccrbb" || key == "gc_khktjcrbb") {
        // The text filter of these two panels looks in the address; that of gc_yhxsmx looks in the
        // card number.
        q.sql =
            "SELECT * FROM " +
            (key == "gc_khspccrbb" ? QStringLiteral("BBGC_KHSPCCRBB") : QStringLiteral("BBGC_KHKTJCRBB")) +
            keyUnit + filter("DZ", "KHLX") + " ORDER BY GLHH";
    } else if (key == "gc_cjrbb") {
        q.sql = "SELECT * FROM BBGC_CJRBB" + keyUnit + " ORDER BY GLHH";
    } else if (key == "gc_yhxsmx") {
        q.sql = "SELECT * FROM BBGC_YHXSMX" + keyUnit + filter("GLHH", "KHLX") + " ORDER BY GLHH";
    } else if (key == "gc_yhxshbb") {
        QString region;
        if (in.byregion) {
            region = QStringLiteral(" AND DY = :dy");
            q.params["dy"] = in.region;
        }
        q.sql = "SELECT * FROM BBGC_YHXSMX" + keyUnit + region + " ORDER BY GLHH, XH";
    } else if (key == "gc_ktfbqkb") {
        q.sql = "SELECT * FROM BBGC_KTFBQKB" + keyUnit + " ORDER BY JYDATA";
    } else if (key == "gc_khsjqpb") {
        // This report is stored under a single day, so the from date replaces the period key and
        // the to date plays no part.
        q.params["key"] = daytext(in.from);
        q.sql = "SELECT * FROM BBGC_KHSJQPB" + keyUnit + " ORDER BY GLHH";
    } else if (key == "yhssk") {
        // Without a ticked and available unit the condition is false for every row: the statement
        // still runs but reads nothing. With one, the picked unit takes the place of the user's
        // own in :dh.
        QString unit = QStringLiteral(" AND 1 = 0");
        if (in.oneunit && in.units) {
            unit = QStringLiteral(" AND DH = :dh");
            q.params["dh"] = in.unit;
        }
        q.sql = "SELECT * FROM BB_YHSSK WHERE DATABB = :key" + unit + " ORDER BY GLHH, SPCODE";
    }
    // An unknown key, and gc_jxsjxcmx too, leaves the SQL empty; the statement has its own query
    // in gcstatement.
    return q;
}

// The picker's caption is mapped to a field name, since a column can't be bound as a parameter; an
// unknown caption gives an empty query. HH is selected although gccustomercolumns has no column
// for it, because gcstatement finds the customer by it.
FgsQuery gccustomersearch(const QString& box, const QString& text, const QString& user) {
    static const QMap<QString, QString> fields{{"卡号", "GLHH"}, {"名称", "MC"}, {"地址", "DZ"}};
    const QString field = fields.value(box);
    if (field.isEmpty()) return {};
    return {
        "SELECT DH, HH, GLHH, MC, DZ FROM QRNYHZL WHERE DH = :dh AND " + field + " LIKE :text ORDER BY GLHH",
        {{"dh", user}, {"text", text + "%"}}};
}

// Keeps the days with movement and the days where a balance appears from nothing. With no
// movement, a day going from 5 to 5 is left out, while one going from 0 to 5 is kept.
FgsQuery gcstatement(const QVariant& hh, const QString& user, const QDate& from, const QDate& to) {
    return {
        "SELECT * FROM BBGC_KHKTJCB WHERE HH = :hh AND DH = :dh AND PCDATA >= :from AND PCDATA <= :to"
        " AND (JCS + CCS <> 0 OR (QCS = 0 AND DQKC <> 0)) ORDER BY PCDATA",
        {{"hh", hh}, {"dh", user}, {"from", daytext(from)}, {"to", daytext(to)}}};
}

// Sums the six figures per goods code and appends a subtotal row for each code and then a grand
// total. Rows of 3 and 4 for one code and 5 for another give 7, 5 and 12. Call it once after each
// read: a second call would take the added rows for data.
void gcsubtotals(ClientDataSet& ds) {
    static const QStringList sums{"SL1", "JE1", "SL2", "JE2", "SL3", "JE3"};
    struct Group {
        QString dhhm;
        QVector<double> s = QVector<double>(6, 0);
    };
    // The map is sorted by key, so the subtotals come out in order of goods code whatever the
    // order of the rows.
    QMap<QString, Group> groups;
    QVector<double> total(6, 0);
    // Counted before anything is appended, so the loop covers only the rows that were read.
    const int rows = ds.recordCount();
    for (int r = 0; r < rows; ++r) {
        Group& g = groups[ds.value(r, "SHFS").toString()];
        const QString dhhm = ds.value(r, "DHHM").toString();
        // Keeps the greatest name found for the code, as MAX would in SQL.
        if (dhhm > g.dhhm) g.dhhm = dhhm;
        for (int i = 0; i < 6; ++i) {
            const double v = ds.value(r, sums[i]).toDouble();
            g.s[i] += v;
            total[i] += v;
        }
    }
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        ds.append();
        ds.setValue("GLHH", QStringLiteral("小计"));
        ds.setValue("SHFS", it.key());
        ds.setValue("DHHM", it->dhhm);
        for (int i = 0; i < 6; ++i) ds.setValue(sums[i], it->s[i]);
        ds.post();
    }
    ds.append();
    ds.setValue("GLHH", QStringLiteral("合计"));
    // An empty report still gets its total row, but with the figures left unset instead of zero.
    if (rows > 0)
        for (int i = 0; i < 6; ++i) ds.setValue(sums[i], total[i]);
    ds.post();
    // Merged after the last post, so that none of the added rows stays behind as a pending insert.
    ds.mergeChangeLog();
    ds.first();
}

}  // namespace qrn::client
