/*
 * Builds the statement text and its bound values for one report panel. fgsquery() picks a builder
 * by the panel name or handles the shorter cases itself. A builder sets the report key first and
 * then appends the optional conditions; whenever it adds a marker such as ":dh" to the text, it
 * puts the value into params in the same step, and the two must stay in line. The in.hz and
 * in.oneunit options mostly choose between sums per group and plain rows.
 */
#include "fgsqueries.h"

#include <QStringList>

#include "reportperiod.h"

namespace qrn::client {

namespace {

// " AND <unit filter>": the chosen unit, or nothing matches.
QString unitFilter(const FgsQueryInput& in, FgsQuery& q, const QString& column = QStringLiteral("DH")) {
    // An empty choice still gives a valid statement, one without rows, instead of the rows of all
    // units.
    if (in.unit.trimmed().isEmpty()) return QStringLiteral(" AND  1=2 ");
    // This function changes q.params only and leaves q.sql to the caller, so it may be called
    // inside the very expression that builds q.sql.
    q.params.insert("dh", in.unit.trimmed());
    return " AND " + column + " = :dh";
}

// Each sum keeps the column's own name, so grouped and plain results share field names:
// sums({"FY"}, "B.") gives "SUM(B.FY) AS FY".
QString sums(const QStringList& cols, const QString& alias = {}) {
    QStringList parts;
    for (const QString& c : cols) parts << "SUM(" + alias + c + ") AS " + c;
    return parts.join(',');
}

// The number runs fastest: numbered({"SL", "JE"}, 2) gives SL1, SL2, JE1, JE2.
QStringList numbered(const QStringList& stems, int n) {
    QStringList out;
    for (const QString& s : stems)
        for (int i = 1; i <= n; ++i) out << s + QString::number(i);
    return out;
}

FgsQuery spxshz(const FgsQueryInput& in) {
    FgsQuery q;
    q.params = {{"key", bbkey(in.from, in.to)}, {"bbdm", in.code}};
    const QStringList money{"CBSL", "SRSL", "CBJE", "SRJE", "MLJE", "FY", "SHFY"};
    if (!in.oneunit) {
        // One row per unit, with the unit's code and name returned under SPCODE and SPNAME. CBDJ,
        // SRJJ and MLLL are not summed; they come back as 0.
        q.sql = "SELECT B.DH AS SPCODE, MAX(X.MC) AS SPNAME, MAX(B.UNIT) AS UNIT, " + sums(money, "B.") +
                ", 0 AS CBDJ, 0 AS SRJJ, 0 AS MLLL FROM BB_SPXSHZ B, QRNXTCS X WHERE B.DH = X.DH"
                " AND B.DATABB = :key AND B.BBDM = :bbdm GROUP BY B.DH ORDER BY B.DH";
    } else if (in.code == "bb_spxshzkh" && in.hz) {
        q.sql = "SELECT HH, MAX(MC) AS MC, MAX(GLHH) AS GLHH, " + sums(money) +
                ", 0 AS CBDJ, 0 AS SRJJ, 0 AS MLLL FROM BB_SPXSHZ WHERE DATABB = :key AND BBDM = :bbdm GROUP "
                "BY HH";
    } else {
        q.sql = "SELECT * FROM BB_SPXSHZ WHERE DATABB = :key AND BBDM = :bbdm" + unitFilter(in, q) +
                (in.code == "bb_spxshzkh" ? " ORDER BY GLHH, SPCODE" : " ORDER BY SPCODE");
    }
    return q;
}

FgsQuery sstc(const FgsQueryInput& in) {
    FgsQuery q;
    // MXHZ separates two sets of rows in the same table: "lx" for bb_sstclx, "mx" for every other
    // code.
    q.params = {{"key", bbkey(in.from, in.to)}, {"mxhz", in.code == "bb_sstclx" ? "lx" : "mx"}};
    if (in.hz) {
        // 4 stems times 20 plus 7 totals make 87 summed columns.
        const QStringList cols = numbered({"SSSL", "SSTC", "HPSL", "HPTC"}, 20) +
                                 QStringList{"XJSL", "XJTC", "HJTC", "HJSSSL", "HJSSTC", "HJHPSL", "HJHPTC"};
        q.sql = "SELECT SSYDM, MAX(SSY) AS SSY, MAX(DH) AS DH, MAX(JYDATA) AS JYDATA, " + sums(cols) +
                " FROM BB_SSTC WHERE DATABB = :key AND MXHZ = :mxhz GROUP BY SSYDM";
        // The grouped form ends here, so the unit and byssy options narrow the detail rows only.
        return q;
    }
    q.sql = "SELECT * FROM BB_SSTC WHERE DATABB = :key AND MXHZ = :mxhz";
    if (in.oneunit) q.sql += unitFilter(in, q);
    if (in.byssy) {
        // A match on name or code is enough. Without the brackets the OR would let rows of other
        // periods through.
        q.sql += " AND (SSY = :ssy OR SSYDM = :ssydm)";
        q.params.insert("ssy", in.ssyname);
        q.params.insert("ssydm", in.ssydm);
    }
    q.sql += " ORDER BY SSYDM, JYDATA";
    return q;
}

const QStringList kYysrSums{"ZSR", "SR1",  "SR2",  "SR3",  "SR1_YJ", "SR2_YJ", "SR3_YJ", "ZZC",
                            "ZC1", "TTJE", "CBJE", "YHJE", "TXJE",   "WCJE",   "CZYE"};

FgsQuery yysrrbb(const FgsQueryInput& in) {
    FgsQuery q;
    q.params = {{"key", bbkey(in.from, in.to)}};
    // The code is tested before oneunit, so this summary covers all units whatever the unit option
    // says. It returns the unit's name as JYDATA.
    if (in.code == "bb_yysrrbbhz")
        q.sql =
            "SELECT B.DH AS DH, MAX(X.MC) AS JYDATA, MAX(B.JYDATA) AS MAXJYDATA, " + sums(kYysrSums, "B.") +
            " FROM BB_YYSRRBB B, QRNXTCS X WHERE B.DH = X.DH AND B.DATABB = :key GROUP BY B.DH ORDER BY B.DH";
    else if (in.oneunit)
        q.sql = "SELECT * FROM BB_YYSRRBB WHERE DATABB = :key" + unitFilter(in, q) + " ORDER BY JYDATA";
    else
        q.sql = "SELECT JYDATA, " + sums(kYysrSums) +
                " FROM BB_YYSRRBB WHERE DATABB = :key GROUP BY JYDATA ORDER BY JYDATA";
    return q;
}

FgsQuery xjrbb(const FgsQueryInput& in) {
    FgsQuery q;
    // The key here is the text of a single day, not a period, so in.to plays no part.
    q.params = {{"day", daytext(in.from)}};
    q.sql = "SELECT * FROM BB_XJRBB WHERE DATABB = :day" + unitFilter(in, q) + " ORDER BY DATABB, BH";
    return q;
}

FgsQuery yjkhmxb(const FgsQueryInput& in) {
    FgsQuery q;
    q.params = {{"key", bbkey(in.from, in.to)}, {"bbdm", in.code}};
    q.sql = "SELECT * FROM BB_YJKHMXB WHERE DATABB = :key" + unitFilter(in, q);
    if (in.lockedonly) q.sql += " AND LOCKED = 1";
    // 所有 means no restriction on FKFS, so neither the condition nor its parameter is added.
    if (in.fkfs.trimmed() != QStringLiteral("所有")) {
        q.sql += " AND FKFS = :fkfs";
        q.params.insert("fkfs", in.fkfs.trimmed());
    }
    q.sql += " AND BBDM = :bbdm ORDER BY GLHH";
    return q;
}

FgsQuery dkhtjb(const FgsQueryInput& in) {
    FgsQuery q;
    // The key is two months joined and ignores the days: January to March 2024 gives
    // "202401202403".
    q.params = {{"key", in.from.toString("yyyyMM") + in.to.toString("yyyyMM")}};
    q.sql = "SELECT * FROM BB_DKHTJB WHERE DATABB = :key";
    if (in.oneunit) {
        q.sql += " AND DH = :dh";
        q.params.insert("dh", in.unit.trimmed());
    }
    // Both thresholds are inclusive, and with both boxes checked a row has to reach both.
    if (in.sks) {
        q.sql += " AND X_SKS >= :sks";
        q.params.insert("sks", in.sksmin);
    }
    if (in.mks) {
        q.sql += " AND X_MKS >= :mks";
        q.params.insert("mks", in.mksmin);
    }
    q.sql += " ORDER BY DH, GLHH";
    return q;
}

FgsQuery spxsmx(const FgsQueryInput& in) {
    FgsQuery q;
    q.params = {{"key", bbkey(in.from, in.to)}, {"bbdm", in.code}};
    // The grouped form sums 3 times 20 columns plus 3 totals per unit and skips the unit filter;
    // the plain form shows one unit.
    if (in.hz)
        q.sql = "SELECT B.DH AS DH, MAX(X.MC) AS JYDATA, " +
                sums(numbered({"SL", "JE", "ZS"}, 20) + QStringList{"SLHJ", "JEHJ", "ZSHJ"}, "B.") +
                " FROM BB_SPXSMX B, QRNXTCS X WHERE B.DH = X.DH AND B.DATABB = :key AND B.BBDM = :bbdm"
                " GROUP BY B.DH ORDER BY B.DH";
    else
        q.sql = "SELECT * FROM BB_SPXSMX WHERE DATABB = :key" + unitFilter(in, q) +
                " AND BBDM = :bbdm ORDER BY JYDATA";
    return q;
}

}  // namespace

FgsQuery fgsquery(const QString& panel, const FgsQueryInput& in) {
    if (panel == "spxshz") return spxshz(in);
    if (panel == "sstc") return sstc(in);
    if (panel == "yysrrbb") return yysrrbb(in);
    if (panel == "xjrbb") return xjrbb(in);
    if (panel == "yjkhmxb") return yjkhmxb(in);
    if (panel == "dkhtjb") return dkhtjb(in);
    if (panel == "spxsmx") return spxsmx(in);
    FgsQuery q;
    if (panel == "skfkmx") {
        q.params = {{"key", bbkey(in.from, in.to)}, {"bbdm", in.code}};
        q.sql = "SELECT * FROM BB_SKFKMX WHERE DATABB = :key AND BBDM = :bbdm ORDER BY JYDATA, DH";
    } else if (panel == "yhxshz") {
        q.sql = "SELECT * FROM BB_YHXSHZ";
        // unitFilter() starts with AND, so "WHERE 1=1" gives it something to follow. This table is
        // read without a period key.
        if (in.oneunit) q.sql += " WHERE 1=1" + unitFilter(in, q);
        q.sql += " ORDER BY XH, DH, GLHH";
    } else if (panel == "khxsrmxhz") {
        q.params = {{"key", bbkey(in.from, in.to)}};
        q.sql =
            "SELECT * FROM BB_KHXSRMXHZ WHERE DATABB = :key" + unitFilter(in, q) + " ORDER BY DH, GLHH, XH";
    }
    return q;
}

}  // namespace qrn::client
