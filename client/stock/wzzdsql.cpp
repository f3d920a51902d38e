/*
 * Builds the SELECT texts over QRNWZZDDATA together with the values their placeholders need;
 * running them is left to the caller. Each builder collects conditions in a list, puts the
 * matching values in the params map as it goes, and joins the list with AND. A condition and its
 * value must be added or dropped together. Column names are written into the text, while the
 * filter's values travel only as parameters.
 */
#include "wzzdsql.h"

#include <QStringList>

#include "reportperiod.h"
#include "wzzdcolumns.h"

namespace qrn::client {

namespace {

// At least one of the columns is not 0.
QString anynonzero(const char* columns) {
    // "QCS FY" becomes "(QCS <> 0 OR FY <> 0)". The brackets hold the OR group together when the
    // caller joins it to other conditions with AND. At least one name is needed, as an empty list
    // would give "()".
    QStringList terms;
    for (const QString& c : QString::fromLatin1(columns).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        terms << c + QStringLiteral(" <> 0");
    return QStringLiteral("(") + terms.join(QStringLiteral(" OR ")) + QStringLiteral(")");
}

void unitterm(QStringList& where, QVariantMap& p, const QString& unit) {
    if (unit.isEmpty()) return;
    where << QStringLiteral("DH = :dh");
    p.insert(QStringLiteral("dh"), unit);
}

QString sums(const QStringList& columns) {
    QStringList s;
    // QCS, for example, gives "SUM(QCS) AS SUMQCS"; readers of the result must use sumname() to
    // find the figure.
    for (const QString& c : columns) s << QStringLiteral("SUM(%1) AS %2").arg(c, sumname(c));
    return s.join(QStringLiteral(", "));
}

}  // namespace

bool isrange(const QString& mode) {
    return mode == QLatin1String("kccxhz") || mode == QLatin1String("kccxhzkt");
}

WzzdStatement wzzdstatement(const WzzdFilter& f) {
    WzzdStatement s;
    QStringList where;
    // A mode that isrange() does not know counts as a single day, and then only f.from is used.
    const bool range = isrange(f.mode);
    if (range) {
        where << QStringLiteral("PCDATA >= :from AND PCDATA <= :to");
        s.params.insert(QStringLiteral("from"), daytext(f.from));
        s.params.insert(QStringLiteral("to"), daytext(f.to));
    } else {
        where << QStringLiteral("PCDATA = :day");
        s.params.insert(QStringLiteral("day"), daytext(f.from));
    }
    unitterm(where, s.params, f.unit);
    // Class and code exclude each other. An empty class text binds "%%", which matches any LB that
    // is not null; a code 12 binds "12%" and matches as a prefix. The trim only tests for blank
    // text, the code is bound as typed.
    if (f.byClass) {
        where << QStringLiteral("LB LIKE :lb");
        s.params.insert(QStringLiteral("lb"), QStringLiteral("%") + f.lb + QStringLiteral("%"));
    } else if (!f.code.trimmed().isEmpty()) {
        where << QStringLiteral("SPCODE LIKE :code");
        s.params.insert(QStringLiteral("code"), f.code + QStringLiteral("%"));
    }
    // Entry mode pclr ignores both filters, so products whose figures are all 0 stay listed. In
    // the range modes the filters test the daily rows before grouping, not the sums.
    if (f.mode != QLatin1String("pclr")) {
        if (f.nonZero)
            where << anynonzero(
                "DQKC DQKC_KTS QCS QCS_KTS J_JHJE J_SFJE X_XSJE X_TJSL X_YJSL X_SSJE S_SSS X_TJJE X_YJJE FY"
                " DQKC_SCQTS DQKC_GSQTS DQKC_SCYTS DQKC_SCJTS QCS_SCQTS QCS_GSQTS QCS_SCYTS QCS_SCJTS");
        if (f.business)
            where << anynonzero(
                "J_JHJE J_SFJE J_DRS X_XSJE X_TJSL X_HTS X_SPS X_YJSL X_SSJE S_SSS FY X_SKS X_TJJE X_YJJE "
                "J_TTS"
                " X_LSS");
    }
    const QString cond = where.join(QStringLiteral(" AND "));
    // Grouping is by SPCODE alone, so name and unit need an aggregate; MAX picks one of each if
    // they differ between days.
    if (range)
        s.sql = QStringLiteral("SELECT SPCODE, MAX(SPNAME) AS MAXSPNAME, MAX(UNIT) AS MAXUNIT, ") +
                sums(wzzdfigures()) + QStringLiteral(" FROM QRNWZZDDATA WHERE ") + cond +
                QStringLiteral(" GROUP BY SPCODE ORDER BY SPCODE");
    else
        s.sql =
            QStringLiteral("SELECT * FROM QRNWZZDDATA WHERE ") + cond + QStringLiteral(" ORDER BY SPCODE");
    return s;
}

WzzdStatement wzzdrangedays(const QString& unit, const QString& from, const QString& to) {
    WzzdStatement s;
    QStringList where{QStringLiteral("PCDATA >= :from AND PCDATA <= :to")};
    s.params = {{QStringLiteral("from"), from}, {QStringLiteral("to"), to}};
    unitterm(where, s.params, unit);
    // Without GROUP BY the query gives one row even if no day matches; both columns are then null.
    s.sql =
        QStringLiteral("SELECT MIN(PCDATA) AS MINPCDATA, MAX(PCDATA) AS MAXPCDATA FROM QRNWZZDDATA WHERE ") +
        where.join(QStringLiteral(" AND "));
    return s;
}

WzzdStatement wzzdedgesums(const QString& unit, const QString& spcode, const QString& day, bool opening) {
    WzzdStatement s;
    QStringList where{QStringLiteral("SPCODE = :sp AND PCDATA = :day")};
    s.params = {{QStringLiteral("sp"), spcode}, {QStringLiteral("day"), day}};
    unitterm(where, s.params, unit);
    s.sql = QStringLiteral("SELECT ") + sums(opening ? wzzdopenings() : wzzdclosings()) +
            QStringLiteral(" FROM QRNWZZDDATA WHERE ") + where.join(QStringLiteral(" AND "));
    return s;
}

WzzdStatement wzzdinitdays(const QString& unit) {
    WzzdStatement s;
    QStringList where{QStringLiteral("INITBZ = 1")};
    unitterm(where, s.params, unit);
    // A day comes back once for each flagged row, so the same PCDATA can repeat.
    s.sql = QStringLiteral("SELECT PCDATA FROM QRNWZZDDATA WHERE ") + where.join(QStringLiteral(" AND "));
    return s;
}

}  // namespace qrn::client
