/*
 * Describes the report grids as data and works out the headings that depend on stored goods,
 * customer types or districts. fgscolumns gives a panel's design columns, headingsql the query for
 * a report code's heading rows, and sstcheadings or spxsmxheadings turn such rows into column
 * changes. The field name is the only link between a change and its column, so names like "SSSL3"
 * must be built alike on both sides. Nothing here touches a grid or a database.
 */
#include "fgscolumns.h"

namespace qrn::client {

namespace {
const QString kQty = QStringLiteral("#");
const QString kMoney = QStringLiteral("0.00");

// Three key columns, 20 slots of four columns and seven totals make 90. Slots 1 and 2 are shown
// whole; slot 3 shows only SSSL3 and SSTC3, under their own group heading; the rest stay hidden
// until a heading change shows them.
QVector<ColDef> sstcColumns() {
    QVector<ColDef> c{plaincol("SSY", "送水员"), plaincol("DH", "单位"), plaincol("JYDATA", "日期")};
    for (int n = 1; n <= 20; ++n) {
        const bool shown = n <= 2;
        const QString s = QString::number(n);
        c << sumcol("SSSL" + s, n == 3 ? "多人送货部分|数量" : "数量", kQty, shown || n == 3)
          << sumcol("SSTC" + s, n == 3 ? "多人送货部分|提成" : "提成", kMoney, shown || n == 3)
          << sumcol("HPSL" + s, "数量", kQty, shown) << sumcol("HPTC" + s, "提成", kMoney, shown);
    }
    c << sumcol("XJSL", "洗机|数量", kQty) << sumcol("XJTC", "洗机|提成", kMoney)
      << sumcol("HJSSSL", "小计|送货|数量", kQty) << sumcol("HJSSTC", "小计|送货|提成", kMoney)
      << sumcol("HJHPSL", "小计|回桶|数量", kQty) << sumcol("HJHPTC", "小计|回桶|提成", kMoney)
      << sumcol("HJTC", "合计提成", kMoney);
    return c;
}

// 20 slots of quantity, amount and gift between the date and three totals, 64 columns in all. Only
// slots 1 to 5, 15 columns, are visible by design. The 20 here is also the upper limit in
// spxsmxheadings.
QVector<ColDef> spxsmxColumns() {
    QVector<ColDef> c{plaincol("JYDATA", "日期")};
    for (int n = 1; n <= 20; ++n) {
        const QString s = QString::number(n);
        c << sumcol("SL" + s, "数量", kQty, n <= 5) << sumcol("JE" + s, "金额", kMoney, n <= 5)
          << sumcol("ZS" + s, "赠送", kQty, n <= 5);
    }
    c << sumcol("SLHJ", "合计|数量", kQty) << sumcol("JEHJ", "合计|金额", kMoney)
      << sumcol("ZSHJ", "合计|赠送", kQty);
    return c;
}

// Seven leading columns and two for each month, 31 in all. The address is written out as a ColDef
// because neither helper makes a Count footer; it shows the number of rows where other columns
// show a sum.
QVector<ColDef> dkhtjbColumns() {
    QVector<ColDef> c{plaincol("GLHH", "卡号"),
                      {"DZ", "地址", ColFooter::Count, {}, true},
                      plaincol("MC", "名称", {}, false),
                      plaincol("KHLX", "客户类型", {}, false),
                      plaincol("DHHM", "电话", {}, false),
                      sumcol("X_SKS", "平均|送货", kQty),
                      sumcol("X_MKS", "平均|预收", kQty)};
    for (int m = 1; m <= 12; ++m) {
        const QString s = QString::number(m);
        c << sumcol("X_SKS" + s, s + "月|送货", kQty) << sumcol("X_MKS" + s, s + "月|预收", kQty);
    }
    return c;
}

// KHLX and DHHM carry the product code and name here, not the customer type and phone they head in
// other panels. DAY1 to DAY31 are declared whatever the month's length.
QVector<ColDef> khxsrmxhzColumns() {
    QVector<ColDef> c{plaincol("GLHH", "卡号"),     plaincol("MC", "名称"),       plaincol("DY", "地域"),
                      plaincol("KHLX", "商品代码"), plaincol("DHHM", "商品名称"), sumcol("HJ", "合计", kQty)};
    for (int d = 1; d <= 31; ++d) c << sumcol(QStringLiteral("DAY%1").arg(d), QString::number(d), kQty);
    return c;
}
}  // namespace

// Panel names are matched exactly, and an unknown one ends in the empty list at the bottom. Unit
// prices, averages and rates such as SRJJ, CBDJ and MLLL are plain columns, since adding them up
// would give no meaningful figure.
QVector<ColDef> fgscolumns(const QString& panel) {
    if (panel == "spxshz")
        return {plaincol("GLHH", "卡号"),
                plaincol("MC", "名称"),
                plaincol("SPCODE", "代码"),
                {"SPNAME", "名称", ColFooter::Count, {}, true},
                plaincol("UNIT", "单位"),
                sumcol("SRSL", "收入|数量", kQty),
                plaincol("SRJJ", "收入|均价", kMoney),
                sumcol("SRJE", "收入|金额", kMoney),
                sumcol("CBSL", "成本|数量", kQty),
                plaincol("CBDJ", "成本|单价", kMoney),
                sumcol("CBJE", "成本|金额", kMoney),
                sumcol("FY", "成本|分摊费用", kMoney),
                plaincol("SHFY", "成本|送货费用", kMoney),
                sumcol("MLJE", "毛利", kMoney),
                plaincol("MLLL", "利率", kMoney)};
    if (panel == "yhxshz") {
        QVector<ColDef> c{plaincol("GLHH", "卡号"),
                          {"DZ", "地址", ColFooter::Count, {}, true},
                          plaincol("MC", "名称"),
                          plaincol("KHLX", "客户类型"),
                          plaincol("DHHM", "电话/品名")};
        const char* f[][2] = {{"X_SKS", "送货"}, {"X_MKS", "预收"}, {"X_ZKS", "预赠"}, {"X_XSS", "销售"},
                              {"X_JTS", "借桶"}, {"X_HTS", "还桶"}, {"X_YTS", "押桶"}, {"X_TTS", "退桶"}};
        for (auto& p : f) c << sumcol(p[0], p[1], kQty);
        return c;
    }
    if (panel == "yjkhmxb") {
        QVector<ColDef> c{plaincol("GLHH", "卡号"),
                          {"DZ", "地址", ColFooter::Count, {}, true},
                          {"MC", "名称", ColFooter::Count, {}, true},
                          plaincol("DHHM", "电话"),
                          plaincol("FKFS", "付款方式"),
                          sumcol("CPSL", "存桶数量", kQty, false),
                          sumcol("XSSL", "本期销售|数量", kQty, false),
                          sumcol("XSJE", "本期销售|金额", kMoney, false)};
        const char* f[][2] = {
            {"SYWS", "上期累计应收"}, {"BYXS", "本期应收"}, {"BYYS", "本期已收"}, {"LJWS", "累计应收"}};
        // Each pair becomes two columns under one group heading: "BYXS" gives BYXSSL and BYXSJE.
        // The QString around the first operand is needed because two char pointers cannot be
        // added.
        for (auto& p : f)
            c << sumcol(QString(p[0]) + "SL", QString(p[1]) + "|数量", kQty)
              << sumcol(QString(p[0]) + "JE", QString(p[1]) + "|金额", kMoney);
        return c;
    }
    if (panel == "skfkmx") {
        QVector<ColDef> c{plaincol("DJHM", "单据编号")};
        // The same four columns are made for both sides of a card transfer. The second pass puts
        // "FK" before each field, giving FKJYDATA, FKDH, FKGLHH and FKSL, under the other group
        // heading.
        for (const char* pre : {"", "FK"}) {
            const QString g = *pre ? "发卡.转入水店|" : "收卡.转出水店|";
            c << plaincol(QString(pre) + "JYDATA", g + "日期") << plaincol(QString(pre) + "DH", g + "单位")
              << plaincol(QString(pre) + "GLHH", g + "卡号") << sumcol(QString(pre) + "SL", g + "数量", kQty);
        }
        c << plaincol("BZ", "备注");
        return c;
    }
    if (panel == "xjrbb")
        return {plaincol("XHXH", "序号"),
                plaincol("DATABB", "日期"),
                plaincol("SPNAME", "项目"),
                sumcol("SRSL", "收入(借)|数量", kQty),
                sumcol("SR", "收入(借)|金额", kMoney),
                sumcol("ZCSL", "支出(贷)|数量", kQty),
                sumcol("ZC", "支出(贷)|金额", kMoney),
                plaincol("JY", "结余", kMoney),
                plaincol("FKFS", "结算"),
                plaincol("JYLX", "类型"),
                plaincol("BZ", "备注")};
    if (panel == "yysrrbb") {
        QVector<ColDef> c{plaincol("JYDATA", "日期")};
        const char* f[][2] = {{"ZSR", "总收入"},       {"SR1", "销售|现金"},    {"SR2", "销售|支票"},
                              {"SR3", "销售|月结"},    {"SR1_YJ", "押桶|现金"}, {"SR2_YJ", "押桶|支票"},
                              {"SR3_YJ", "押桶|月结"}, {"ZZC", "支出"},         {"ZC1", "其中|费用"},
                              {"TTJE", "其中|退桶"},   {"CBJE", "成本"},        {"YHJE", "存行"},
                              {"TXJE", "交回现金"},    {"WCJE", "本日结存"}};
        for (auto& p : f) c << sumcol(p[0], p[1], kMoney);
        // The day's balance stays out of the loop because it gets no footer sum, unlike the 14
        // amounts before it.
        c << plaincol("CZYE", "本日余额", kMoney);
        return c;
    }
    if (panel == "sstc") return sstcColumns();
    if (panel == "spxsmx") return spxsmxColumns();
    if (panel == "dkhtjb") return dkhtjbColumns();
    if (panel == "khxsrmxhz") return khxsrmxhzColumns();
    return {};
}

// The slot queries select the heading first and the slot number second, while the QRNBZDM queries
// select BH first and SM second. Grouping by slot gives one row a slot; when several goods share
// slot 3, MAX keeps the title that sorts last. Goods whose slot number is not above 0 are left
// out.
QString headingsql(const QString& code) {
    if (code == "bb_sstc")
        return QStringLiteral(
            "SELECT  MAX(bbtitle2) AS maxbbtitle2,BBCOL2 FROM QRNWZZDMODEL WHERE BBCOL2 > 0 GROUP BY "
            "BBCOL2 ");
    if (code == "bb_sstclx")
        return QStringLiteral(
            "SELECT  BH,SM FROM QRNBZDM  WHERE BM = 'KHLX' AND (BH >0  AND BH < 3) ORDER  BY BH");
    if (code == "bb_spxsmx" || code == "bbgc_spxsmx" || code == "bb_spjcmx")
        return QStringLiteral(
            "SELECT  MAX(bbtitle1) AS maxbbtitle1,BBCOL1 FROM QRNWZZDMODEL WHERE BBCOL1 > 0  GROUP BY "
            "BBCOL1 ");
    if (code == "bb_khflxsb")
        return QStringLiteral("SELECT  BH,SM FROM QRNBZDM  WHERE BM = 'KHLX' ORDER  BY BH");
    if (code == "bb_khdyxsb" || code == "bb_khdyxsbhz")
        return QStringLiteral("SELECT  BH,SM FROM QRNBZDM  WHERE BM = 'DY' ORDER  BY BH");
    return {};
}

// Gives four changes for each row whose number is a slot from 1 to 20 and passes over other rows,
// as no columns exist for them. Slots without a row get no change and keep their design heading
// and visibility.
QVector<ColChange> sstcheadings(const QString& code, const QVector<SlotTitle>& rows) {
    QVector<ColChange> out;
    for (const SlotTitle& r : rows) {
        if (r.n < 1 || r.n > 20) continue;
        const QString n = QString::number(r.n);
        const QString& t = r.title;
        if (code == "bb_sstclx") {
            // The four columns of a slot serve as two kinds of goods here: SSSL and SSTC for the
            // first, HPSL and HPTC for the second.
            out << ColChange{"SSSL" + n, t + "|桶装水|数量", 1}
                << ColChange{"SSTC" + n, t + "|桶装水|提成", 1}
                << ColChange{"HPSL" + n, t + "|箱装水|数量", 1}
                << ColChange{"HPTC" + n, t + "|箱装水|提成", 1};
        } else if (t.contains("机") || t.contains("ML") || t.contains("ml")) {
            // Titles containing 机, "ML" or "ml" have no returned bottles to show, so HPSL and HPTC
            // are hidden. The test is case sensitive: "350ML" comes here, "18L" goes to the branch
            // below.
            out << ColChange{"SSSL" + n, t + "|数量", 1} << ColChange{"SSTC" + n, t + "|提成", 1}
                << ColChange{"HPSL" + n, t + "|回瓶|数量", 0} << ColChange{"HPTC" + n, t + "|回瓶|提成", 0};
        } else {
            out << ColChange{"SSSL" + n, t + "|送货|数量", 1} << ColChange{"SSTC" + n, t + "|送货|提成", 1}
                << ColChange{"HPSL" + n, t + "|回瓶|数量", 1} << ColChange{"HPTC" + n, t + "|回瓶|提成", 1};
        }
    }
    // These changes leave visible at -1, so the totals are renamed but stay shown or hidden as
    // they were. Other codes keep the design headings of the totals.
    if (code == "bb_sstclx")
        out << ColChange{"HJSSSL", "小计|桶装水|数量"} << ColChange{"HJSSTC", "小计|桶装水|提成"}
            << ColChange{"HJHPSL", "小计|支装水|数量"} << ColChange{"HJHPTC", "小计|支装水|提成"};
    return out;
}

QVector<ColChange> spxsmxheadings(const QString& code, const QVector<SlotTitle>& rows) {
    QVector<ColChange> out;
    const bool bySlot = code == "bb_spxsmx" || code == "bbgc_spxsmx" || code == "bb_spjcmx";
    const bool districts = code == "bb_khdyxsb" || code == "bb_khdyxsbhz";
    for (int k = 0; k < rows.size(); ++k) {
        // Slot queries carry the column number in the row. Customer types and districts are
        // numbered by position instead, so codes 1, 4 and 7 fill slots 1, 2 and 3 without gaps.
        int n = bySlot ? rows[k].n : k + 1;
        // With 22 districts, rows 20, 21 and 22 each add changes for SL20, JE20 and ZS20, so the
        // list may name a field more than once. Customer types have no such shared slot: those
        // after the 20th are dropped by the next test.
        if (districts && n > 20) n = 20;  // later districts share the last slot
        if (n < 1 || n > 20) continue;
        const QString s = QString::number(n);
        const QString& t = rows[k].title;
        // The ticket report counts tickets sold and taken back in the SL and ZS columns and hides
        // the amount between them; the total columns below follow suit.
        if (code == "bb_spjcmx")
            out << ColChange{"SL" + s, t + "|售票", 1} << ColChange{"JE" + s, t + "|金额", 0}
                << ColChange{"ZS" + s, t + "|收票", 1};
        else
            out << ColChange{"SL" + s, t + "|数量", 1} << ColChange{"JE" + s, t + "|金额", 1}
                << ColChange{"ZS" + s, t + "|赠送", 1};
    }
    if (code == "bb_spjcmx")
        out << ColChange{"SLHJ", "合计|售票"} << ColChange{"JEHJ", "合计|金额", 0}
            << ColChange{"ZSHJ", "合计|收票"};
    return out;
}

}  // namespace qrn::client
