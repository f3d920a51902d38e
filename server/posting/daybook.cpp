#include "daybook.h"

#include <array>

#include "definevarfunser.h"
#include "postingrun.h"
#include "postsql.h"

namespace qrn::server {

namespace {

// The fourteen stock measures: opening and closing column.
struct Measure {
    const char* opening;
    const char* closing;
};
constexpr std::array<Measure, 14> kMeasures{{
    {"QCS", "DQKC"},
    {"QCS_SPS", "DQKC_SPS"},
    {"QCS_KTS", "DQKC_KTS"},
    {"QCS_JTS", "DQKC_JTS"},
    {"QCS_YTS", "DQKC_YTS"},
    {"QCS_QSS", "DQKC_QSS"},
    {"QCS_QTS", "DQKC_QTS"},
    {"QCS_CPS", "DQKC_CPS"},
    {"QCS_SCQTS", "DQKC_SCQTS"},
    {"QCS_GSQTS", "DQKC_GSQTS"},
    {"QCS_SCYTS", "DQKC_SCYTS"},
    {"QCS_SCJTS", "DQKC_SCJTS"},
    {"GC_CPQCS", "GC_CPDQKC"},
    {"GC_KTQCS", "GC_KTDQKC"},
}};

// The movement columns, all 0 on a new row (LOCKED among them: a new day is unlocked).
constexpr const char* kMovements =
    "J_GRS, J_DRS, J_DTS, J_ZSS, J_BSS, J_GTS, J_YTS, J_QTS, X_MKS, X_ZKS, X_YJSL, X_TJSL, X_YJJE, X_TJJE, "
    "X_KDS, X_YTS, Z_ZKR_SL, Z_ZKR_JT, Z_ZKR_YT, H_HHS, H_THS, H_HTS, X_HTS, H_DHS, Y_TTSL, Y_TTJE, W_HKS, "
    "J_JHJE, J_SFJE, X_SKS, X_KXS, X_LSS, X_YJS, X_ZSS, X_ZYS, X_BSS, X_HSS, X_DSS, X_CXS, X_QTS, X_BFS, "
    "X_JCS, X_FXS, X_MTS, H_JTS, H_SHS, X_KTS, Y_YTSL, Y_YTJE, J_TFS, J_TTS, X_DTS, X_DCS, Z_ZKC_SL, "
    "Z_ZKC_JT, Z_ZKC_YT, W_HXS, J_LPS, J_DPS, X_MPS, X_SPS, X_HPS, X_ZPS, X_DPS, X_CPS, X_RPS, X_JPS, X_QPS, "
    "X_SHS, X_XSJE, X_SSJE, W_XJS, W_XLS, GC_KTHTS, GC_KTTLS, GC_KTTSS, GC_KTLTS, GC_KTFTS, GC_KTXTS, "
    "GC_KTDRS, GC_KTGTS, GC_KTJHS, GC_KTTT_SL, GC_KTTT_JE, GC_KTJHJ, GC_KTCCS, GC_KTDCS, GC_KTBFS, GC_KTMTS, "
    "GC_KTJTS, GC_KTZSS, GC_KTYT_SL, GC_KTYT_JE, GC_KTCHJ, GC_KTXSJE, GC_KTSSJE, GC_CPJCS, GC_CPTHS, "
    "GC_CPDRS, GC_CPJHJ, GC_CPCCS, GC_CPTCS, GC_CPDCS, GC_CPBFS, GC_CPZSS, GC_CPBSS, GC_CPZYS, GC_CPCHJ, "
    "GC_CPXSJE, GC_CPSSJE, S_SSS, LOCKED, J_JPS, X_PYS, X_PKS, X_HRS, X_HCS, X_DYS, X_RTS, X_CTS, GC_CPPYS, "
    "GC_CPPKS, GC_KTPYS, GC_KTPKS, FY, H_GST";

// Goods categories that get day-book rows, by the unit's first character.
QString categories(const QString& dh) {
    return dh.startsWith(u'@')
               ? QStringLiteral(
                     "'产成品', '原材料', '配件类', '辅助料', '废料类', '其它类', '工具类', '设备类'")
               : QStringLiteral("'产成品', '其它类', '原材料', '费用类', '饮水机'");
}

QString closingList(const QString& alias = {}) {
    QStringList l;
    for (const Measure& m : kMeasures) l << alias + QString::fromLatin1(m.closing);
    return l.join(QStringLiteral(", "));
}

// The INSERT of one new row: key, day, unit, product data from the goods table, each measure's
// opening and closing the carried value, every movement 0.
const QString& insertStatement() {
    static const QString sql = [] {
        QStringList cols{QStringLiteral("XH, PCDATA, DH, SPCODE, SPNAME, UNIT, LB, AQKC")};
        QStringList vals{QStringLiteral("?, ?, ?, SPCODE, SPNAME, UNIT, LB, 0")};
        for (const Measure& m : kMeasures) {
            cols << QString::fromLatin1(m.opening) << QString::fromLatin1(m.closing);
            vals << QStringLiteral("?, ?");
        }
        const QStringList movements = QString::fromLatin1(kMovements).split(QStringLiteral(", "));
        cols << movements;
        vals << QStringList(movements.size(), QStringLiteral("0"));
        // A row that another server created meanwhile is left as it is (unique per unit, day and
        // product); the alignment below then treats it like any other row of the day.
        return QStringLiteral(
                   "INSERT INTO QRNWZZDDATA (%1) SELECT %2 FROM QRNWZZDMODEL WHERE SPCODE = ? "
                   "ON CONFLICT DO NOTHING")
            .arg(cols.join(QStringLiteral(", ")), vals.join(QStringLiteral(", ")));
    }();
    return sql;
}

// The goods of the unit's categories that have no row of the day yet.
QString missingRowsQuery(const QString& dh) {
    return QStringLiteral("SELECT M.SPCODE FROM QRNWZZDMODEL M WHERE M.LB IN (%1) AND M.SPCODE > '0000' "
                          "AND M.SPNAME > '0000' AND NOT EXISTS (SELECT 1 FROM QRNWZZDDATA D "
                          "WHERE D.DH = ? AND D.PCDATA = ? AND D.SPCODE = M.SPCODE) ORDER BY M.SPCODE")
        .arg(categories(dh));
}

// The day's rows whose product data differ from the goods table's.
const QString kStaleProductData = QStringLiteral(
    "SELECT D.SPCODE, M.SPNAME, M.UNIT, M.LB FROM QRNWZZDDATA D, QRNWZZDMODEL M "
    "WHERE D.DH = ? AND D.PCDATA = ? AND M.SPCODE = D.SPCODE AND "
    "(COALESCE(D.SPNAME, '') <> COALESCE(M.SPNAME, '') OR COALESCE(D.UNIT, '') <> "
    "COALESCE(M.UNIT, '') OR COALESCE(D.LB, '') <> COALESCE(M.LB, ''))");

QString addMissingRows(Session& s, const QString& dh, const QString& day, const QString& prev,
                       const QVector<QVariantList>& goods) {
    QString err;
    for (const QVariantList& g : goods) {
        const QVariant spcode = g[0];
        const QString xh = getnextvalser(s, QStringLiteral("genxh"));
        if (xh == u"Error") return QStringLiteral("取序号失败,请查看服务器错误日志");
        QVector<double> carried(kMeasures.size(), 0.0);
        if (prev.trimmed().size() > 5) {
            QVector<QVariantList> p;
            err =
                select(s,
                       QStringLiteral("SELECT %1 FROM QRNWZZDDATA WHERE PCDATA = ? AND SPCODE = ? AND DH = ?")
                           .arg(closingList()),
                       {prev, spcode, dh}, &p);
            if (!err.isEmpty()) return err;
            if (!p.isEmpty())
                for (int i = 0; i < carried.size(); ++i) carried[i] = num(p[0][i]);
        }
        QVariantList params{xh.toLongLong(), day, dh};
        for (double v : carried) params << v << v;
        params << spcode;
        s.sqlstr = insertStatement();
        const QString r = execute(s, s.sqlstr, params);
        if (r != kYes) return r;
    }
    return kYes;
}

// A row made by addMissingRows has the goods table's data already.
QString refreshProductData(Session& s, const QString& dh, const QString& day, const QVector<QVariantList>& rows) {
    for (const QVariantList& r : rows) {
        s.sqlstr = QStringLiteral(
            "UPDATE QRNWZZDDATA SET SPNAME = ?, UNIT = ?, LB = ? WHERE PCDATA = ? AND SPCODE = ? "
            "AND DH = ?");
        const QString a = execute(s, s.sqlstr, {r[1], r[2], r[3], day, r[0], dh});
        if (a != kYes) return a;
    }
    return kYes;
}

// One UPDATE that sets each opening to the previous day's closing and moves the closing by the
// same difference, computed from the row it changes: a posting that waited for another's
// alignment of the same rows finds them aligned and adds nothing. NULL counts as 0.
const QString& alignStatement() {
    static const QString sql = [] {
        QStringList set, differs;
        for (const Measure& m : kMeasures) {
            const QString o = QString::fromLatin1(m.opening), c = QString::fromLatin1(m.closing);
            set << QStringLiteral("%1 = COALESCE(P.%2, 0)").arg(o, c)
                << QStringLiteral("%1 = COALESCE(W.%1, 0) + COALESCE(P.%1, 0) - COALESCE(W.%2, 0)").arg(c, o);
            differs << QStringLiteral("COALESCE(P.%1, 0) <> COALESCE(W.%2, 0)").arg(c, o);
        }
        return QStringLiteral(
                   "UPDATE QRNWZZDDATA AS W SET %1 FROM QRNWZZDDATA AS P WHERE W.DH = ? AND W.PCDATA = ? "
                   "AND P.DH = W.DH AND P.PCDATA = ? AND P.SPCODE = W.SPCODE AND COALESCE(W.INITBZ, 0) <> 1 "
                   "AND (%2)")
            .arg(set.join(QStringLiteral(", ")), differs.join(QStringLiteral(" OR ")));
    }();
    return sql;
}

// An initial day (INITBZ 1) keeps its hand-entered openings; rows without a row of the same good
// on the previous day are left alone.
QString alignWithPrevious(Session& s, const QString& dh, const QString& day, const QString& prev) {
    s.sqlstr = alignStatement();
    return execute(s, s.sqlstr, {dh, day, prev});
}

}  // namespace

QString getpredate(Session& s, const QString& dh, const QString& day, const QString& table, QString* error) {
    // Only the two day-book tables are asked; the name never comes from outside.
    const QString t = table.compare(QLatin1String("bbgc_khktjcb"), Qt::CaseInsensitive) == 0
                          ? QStringLiteral("BBGC_KHKTJCB")
                          : QStringLiteral("QRNWZZDDATA");
    QVector<QVariantList> rs;
    *error = select(s, QStringLiteral("SELECT MAX(PCDATA) FROM %1 WHERE PCDATA < ? AND DH = ?").arg(t),
                    {day, dh}, &rs);
    if (!error->isEmpty() || rs.isEmpty()) return {};
    return text(rs[0][0]);
}

std::vector<db::Database::KeptRun> initwzzddayReads(const QString& dh, const QString& day) {
    // The previous day, the missing rows and the stale product data.
    return {
        {QStringLiteral("SELECT MAX(PCDATA) FROM QRNWZZDDATA WHERE PCDATA < ? AND DH = ?"), {day, dh}, {}},
        {missingRowsQuery(dh), {dh, day}, {}},
        {kStaleProductData, {dh, day}, {}},
    };
}

QString initwzzdday(Session& s, const QString& dh, const QString& day) {
    std::vector<db::Database::KeptRun> reads = initwzzddayReads(dh, day);
    if (QString err = selectAll(s, reads); !err.isEmpty()) return err;
    return initwzzddayWith(s, dh, day, reads);
}

QString initwzzddayWith(Session& s, const QString& dh, const QString& day,
                        std::span<const db::Database::KeptRun> reads) {
    const QString prev = reads[0].rows.isEmpty() ? QString() : text(reads[0].rows[0][0]);
    QString r = addMissingRows(s, dh, day, prev, reads[1].rows);
    if (r == kYes) r = refreshProductData(s, dh, day, reads[2].rows);
    // A failed statement or lookup has already logged its text.
    if (r == kYes && !prev.isEmpty()) r = alignWithPrevious(s, dh, day, prev);
    return r;
}

}  // namespace qrn::server
