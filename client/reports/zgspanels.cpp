/*
 * Describes the head-office report panels as data and builds their statements, without touching a
 * window or the database. A report code is first resolved to a panel, whose key then selects the
 * design columns and the SELECT. The code itself selects the heading query, and the rows it
 * returns become titles for numbered slot columns. Slot field names and ranges must therefore
 * agree between the column builders and zgsheadings. The only shared state is the constant panel
 * table.
 */
#include "zgspanels.h"

#include "reportperiod.h"

namespace qrn::client {

namespace {
const QString kQty = QStringLiteral("#");
const QString kMoney = QStringLiteral("0.00");

QString num(int n) { return QString::number(n); }

// A | in a title separates heading levels, so 其中|现金 and 其中|支票 share the group 其中.
QVector<ColDef> skmxColumns() {
    QVector<ColDef> c{plaincol("MC", "水店名"),
                      sumcol("ZSR", "总收入", kMoney),
                      sumcol("XJJE", "其中|现金", kMoney),
                      sumcol("ZPJE", "其中|支票", kMoney),
                      sumcol("YJJE", "其中|月结", kMoney),
                      sumcol("XSJE", "水.机收入", kMoney)};
    // Slots SL1 to SL20 and JE1 to JE20 are created up front with placeholder titles; zgsheadings
    // later supplies the real ones. Raising the limit here also needs the range check there.
    for (int n = 1; n <= 20; ++n)
        c << sumcol("SL" + num(n), "数量", kQty, false) << sumcol("JE" + num(n), "金额", kMoney, false);
    c << sumcol("YTSL", "押桶|数量", kQty) << sumcol("YTJE", "押桶|金额", kMoney)
      << sumcol("ZZC", "总支出", kMoney) << sumcol("TTSL", "退桶|数量", kQty)
      << sumcol("TTJE", "退桶|金额", kMoney) << sumcol("FYJE", "费用", kMoney)
      << sumcol("SPSL", "水票数量", kQty) << sumcol("YJXJ", "应交现金", kMoney);
    return c;
}

QVector<ColDef> xzkhtjbColumns() {
    QVector<ColDef> c{plaincol("MC", "水店名"), sumcol("SYCSL", "上月(日)总数量", kQty),
                      sumcol("BYZSL", "本月(日)新增数量", kQty), sumcol("BYZSLQT", "其中|其它", kQty)};
    // BYZSL1 to BYZSL10 sit beside the unnumbered BYZSL, so slot numbering has to start at 1.
    for (int n = 1; n <= 10; ++n) c << sumcol("BYZSL" + num(n), "其中", kQty, false);
    c << sumcol("BYTSL", "本月(日)已退数量", kQty) << sumcol("YMCSL", "月末(日)总数量", kQty)
      << plaincol("BZ", "备注");
    return c;
}

QVector<ColDef> fytjbColumns() {
    QVector<ColDef> c{plaincol("MC", "水店名")};
    for (int n = 1; n <= 50; ++n) c << sumcol("FY" + num(n), "费用", kMoney, false);
    c << sumcol("FYHJ", "合计", kMoney) << plaincol("BZ", "备注");
    return c;
}

// These columns are fixed: zgsheadingsql has no statement for this panel.
QVector<ColDef> yjhztjbColumns() {
    return {plaincol("MC", "水店名"),
            sumcol("SYCSL", "上月(日)存|数量", kQty),
            sumcol("SYCJE", "上月(日)存|金额", kMoney),
            sumcol("BYSSL", "本月(日)收|数量", kQty),
            sumcol("BYSJE", "本月(日)收|金额", kMoney),
            sumcol("BYTSL", "本月(日)退|数量", kQty),
            sumcol("BYTJE", "本月(日)退|金额", kMoney),
            sumcol("YMCSL", "月末(日)存|数量", kQty),
            sumcol("YMCJE", "月末(日)存|金额", kMoney),
            plaincol("BZ", "备注")};
}

// Unlike skmx, a slot here has a quantity but no amount column, so one heading row changes one
// column.
QVector<ColDef> lhtjbColumns() {
    QVector<ColDef> c{plaincol("MC", "水店名")};
    for (int n = 1; n <= 20; ++n) c << sumcol("SL" + num(n), "数量", kQty, false);
    c << sumcol("TLSL", "退回|退回", kQty) << sumcol("HTSL", "退回|回桶", kQty)
      << sumcol("QTTHSL", "退回|物品", kQty);
    return c;
}

// The grouped SELECT in zgsquery must return these same field names; a column added here needs an
// aggregate there too.
QVector<ColDef> xjxslrbColumns() {
    return {plaincol("SPCODE", "代码"),
            plaincol("SPNAME", "名称"),
            sumcol("YSJE", "现金|预收售票款", kMoney),
            sumcol("YJJE", "现金|收月结款", kMoney),
            sumcol("SKJE", "现金|销售现金款", kMoney),
            sumcol("SL", "利润|数量", kQty),
            sumcol("JE", "利润|销售金额", kMoney),
            sumcol("CBJE", "利润|成本金额", kMoney),
            sumcol("LR", "利润|毛利润", kMoney),
            plaincol("BZ", "备注")};
}

// Matches by prefix only; zgspanelofcode narrows this to the three accepted codes.
bool isLhtjb(const QString& code) { return code.startsWith(QLatin1String("bb_lhtjb")); }
}  // namespace

// The table is static, so the pointers that zgspanelofcode hands out stay valid. For the four
// panels with the plain query, zgsquery derives the table name from key, so key and table must
// agree: fytjb and BB_FYTJB.
const QVector<ZgsPanelDef>& zgspanels() {
    static const QVector<ZgsPanelDef> panels{
        {"skmx", "BB_SKMX", "Cdsbb_skmx", 13, true, true},
        {"xzkhtjb", "BB_XZKHTJB", "Cdsbb_xzkhtjb", 13, false, true},
        {"fytjb", "BB_FYTJB", "Cdsbb_fytjb", 60, true, true},
        {"yjhztjb", "BB_YJHZTJB", "Cdsbb_yjhztjb", 13, false, false},
        {"lhtjb", "BB_LHTJB", "Cdsbb_lhtjb", 13, true, false},
        {"xjxslrb", "BB_XJXSLRB", "Cdsbb_xjxslrb", 13, false, false},
    };
    return panels;
}

const ZgsPanelDef* zgspanelofcode(const QString& code) {
    // bb_skmx loses its three-character prefix and becomes skmx. The goods-received codes carry a
    // suffix, so they are mapped to their common key instead.
    const QString key = isLhtjb(code) ? QStringLiteral("lhtjb") : code.mid(3);
    if (!code.startsWith(QLatin1String("bb_"))) return nullptr;
    // The prefix alone is not enough: bb_lhtjb without a suffix, or with an unknown one, has no
    // panel.
    if (isLhtjb(code) && code != "bb_lhtjbhz" && code != "bb_lhtjbmx" && code != "bb_lhtjbnb") return nullptr;
    for (const ZgsPanelDef& d : zgspanels())
        if (d.key == key) return &d;
    return nullptr;
}

QVector<ColDef> zgscolumns(const QString& key) {
    if (key == "skmx") return skmxColumns();
    if (key == "xzkhtjb") return xzkhtjbColumns();
    if (key == "fytjb") return fytjbColumns();
    if (key == "yjhztjb") return yjhztjbColumns();
    if (key == "lhtjb") return lhtjbColumns();
    if (key == "xjxslrb") return xjxslrbColumns();
    return {};
}

// Grouping by the slot number gives one heading per slot even when several goods share it, with
// MAX picking the title. Slot numbers of 0 or less are left out.
QString zgsheadingsql(const QString& code) {
    if (code == "bb_skmx" || isLhtjb(code))
        return QStringLiteral(
            "SELECT  MAX(bbtitle1) AS maxbbtitle1,BBCOL1 FROM QRNWZZDMODEL WHERE BBCOL1 > 0 GROUP BY BBCOL1");
    if (code == "bb_xzkhtjb")
        return QStringLiteral(" SELECT BH,SM FROM QRNBZDM  WHERE  BM='KHFS' ORDER BY BH ");
    if (code == "bb_fytjb")
        return QStringLiteral(
            "SELECT  MAX(BBTITLE14) AS maxbbtitle14,BBCOL14 FROM QRNWZZDMODEL WHERE BBCOL14 > 0 GROUP BY "
            "BBCOL14");
    return {};
}

// The ranges mirror the column builders, so a row outside them is dropped rather than naming a
// column that doesn't exist. For bb_skmx, slot 3 retitles SL3 and JE3, while slot 21 changes
// nothing. Slots without a row get no entry.
QVector<ColChange> zgsheadings(const QString& code, const QVector<SlotTitle>& rows) {
    QVector<ColChange> out;
    for (const SlotTitle& r : rows) {
        const QString n = num(r.n);
        if (code == "bb_skmx" && r.n >= 1 && r.n <= 20) {
            out << ColChange{"SL" + n, "其中|" + r.title + "|数量", 1}
                << ColChange{"JE" + n, "其中|" + r.title + "|金额", 1};
        } else if (isLhtjb(code) && r.n >= 1 && r.n <= 20) {
            out << ColChange{"SL" + n, r.title, 1};
        } else if (code == "bb_xzkhtjb" && r.n >= 1 && r.n <= 10) {
            out << ColChange{"BYZSL" + n, "其中|" + r.title, 1};
        } else if (code == "bb_fytjb" && r.n >= 1 && r.n <= 50) {
            out << ColChange{"FY" + n, r.title, 1};
        }
    }
    return out;
}

// For the year report, March to May 2020 gives 202003202005, or 20202020 when yearly is set. The
// other two codes ignore yearly.
QString lhtjbkey(const QString& code, const QDate& from, const QDate& to, bool yearly) {
    if (code != "bb_lhtjbnb") return bbkey(from, to);
    const QString f = yearly ? QStringLiteral("yyyy") : QStringLiteral("yyyyMM");
    return from.toString(f) + to.toString(f);
}

// An unknown key leaves the SQL text empty, so the caller can tell that there is nothing to run.
FgsQuery zgsquery(const QString& key, const ZgsQueryInput& in) {
    FgsQuery q;
    q.params["key"] = bbkey(in.from, in.to);
    if (key == "skmx" || key == "xzkhtjb" || key == "fytjb" || key == "yjhztjb") {
        // A table name can't be bound as a parameter, so it is built from key, which the condition
        // above limits to four fixed words.
        q.sql = QStringLiteral("SELECT * FROM BB_%1 WHERE DATABB = :key ORDER BY DH").arg(key.toUpper());
        return q;
    }
    if (key == "lhtjb") {
        // Replaces the day-based key set at the top, since the year report is stored by month or
        // year. BBDM then separates the three reports that share this table.
        q.params["key"] = lhtjbkey(in.code, in.from, in.to, in.yearly);
        q.params["bbdm"] = in.code;
        QString unit;
        // bb_lhtjbhz is read without a unit condition. The other two codes need a picked unit from
        // a filled list and otherwise return no rows.
        if (in.code != "bb_lhtjbhz") {
            if (in.oneunit && in.units) {
                unit = QStringLiteral(" AND DH = :dh");
                q.params["dh"] = in.unit;
            } else {
                unit = QStringLiteral(" AND 1 = 0");
            }
        }
        q.sql = "SELECT * FROM BB_LHTJB WHERE DATABB = :key AND BBDM = :bbdm" + unit + " ORDER BY DH, MC";
        return q;
    }
    if (key == "xjxslrb") {
        QString spcode;
        if (in.byspcode) {
            spcode = QStringLiteral(" AND SPCODE LIKE :spcode");
            // The typed code is a prefix: 01 is bound as 01% and finds the codes that begin with
            // 01.
            q.params["spcode"] = in.spcode + "%";
        }
        if (in.oneunit) {
            QString unit;
            if (in.units) {
                unit = QStringLiteral(" AND DH = :dh");
                q.params["dh"] = in.unit;
            }
            q.sql =
                "SELECT * FROM BB_XJXSLRB WHERE DATABB = :key" + unit + spcode + " ORDER BY DH, BH, SPCODE";
        } else {
            // Without a single unit the rows are added up per BH and SPCODE. Name and note can't
            // be summed, so MAX picks one value per group. The aliases repeat the table's field
            // names, which lets the same grid columns show either form.
            q.sql =
                "SELECT BH, SPCODE, MAX(SPNAME) AS SPNAME, MAX(BZ) AS BZ, SUM(SL) AS SL, SUM(JE) AS JE,"
                " SUM(CBJE) AS CBJE, SUM(LR) AS LR, SUM(SKJE) AS SKJE, SUM(YSJE) AS YSJE,"
                " SUM(YJJE) AS YJJE FROM BB_XJXSLRB WHERE DATABB = :key" +
                spcode + " GROUP BY BH, SPCODE ORDER BY BH, SPCODE";
        }
    }
    return q;
}

}  // namespace qrn::client
