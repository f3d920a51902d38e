// Receivables ("bb_yjkhmxb") and payables ("bb_yjkhmxbyf") of a unit (BB_YJKHMXB): per party
// what was brought forward, arose and was settled in the period, and what is outstanding.
#include "reportframe.h"

namespace qrn::server {

namespace {

// kCredit picks the lines whose unpaid rest creditLines sums. The shorter kOnAccount decides in
// partyLines who is listed at all, so a change to one list does not carry over to the other.
const QStringList kCredit = {QStringLiteral("月结"), QStringLiteral("未结"), QStringLiteral("欠款")};
const QStringList kOnAccount = {QStringLiteral("欠款"), QStringLiteral("月结")};

// Sums by customer number of one SELECT (HH, sum[, sum]).
using BySum = QHash<double, QVariantList>;

// Insert replaces an earlier entry of the same key, so the SELECT must group by HH. The key column
// is cut off: index 0 of the stored list is the first sum.
bool readSums(ReportRun& run, const Sql& q, BySum* out) {
    db::ResultSet rs;
    if (!run.select(q, &rs)) return false;
    for (const auto& r : rs.rows) out->insert(num(r[0]), r.mid(1));
    return true;
}

// A party without lines in the SELECT, or a column it did not return, counts as 0, so callers need
// not test for either.
double sumOf(const BySum& s, double hh, int i = 0) {
    auto it = s.constFind(hh);
    return it == s.constEnd() || it->size() <= i ? 0.0 : num((*it)[i]);
}

// Starts a statement with the unit condition already in place. Callers extend it with text that
// begins with " AND ".
Sql lines(const QString& select, const QString& dh) {
    Sql q(select);
    q << QStringLiteral(" FROM QRNLDZL L WHERE L.DH = ");
    q.bind(dh);
    return q;
}

// The lines that make a party of the report.
Sql partyLines(const ReportArgs& a, bool payables) {
    // There is no date condition: a line of any day makes its party a candidate, and genyjkhmxb
    // later drops those whose amounts are all 0. Repeated numbers do no harm, because the result
    // is used inside IN (...).
    Sql q = lines(QStringLiteral("SELECT L.HH"), a.dh);
    if (!payables) {
        q << QStringLiteral(" AND ((L.DJLX IN ('X','B','D','Y') AND (L.JYLX = ");
        q.bind(QStringLiteral("收款")) << QStringLiteral(" OR L.FKFS IN ");
        q.in(kOnAccount) << QStringLiteral(")) OR (L.DJLX = 'J' AND L.JYLX = ");
        q.bind(QStringLiteral("返利")) << QStringLiteral("))");
    } else if (!a.dh.startsWith(QLatin1Char('@'))) {
        q << QStringLiteral(" AND L.DJLX = 'J' AND (L.JYLX = ");
        q.bind(QStringLiteral("付款")) << QStringLiteral(" OR L.FKFS IN ");
        q.in(kOnAccount) << QStringLiteral(")");
    } else {
        q << QStringLiteral(" AND L.JYLX IN ");
        q.in({QStringLiteral("进仓"), QStringLiteral("买桶")}) << QStringLiteral(" AND L.FKFS IN ");
        q.in(kOnAccount);
    }
    return q;
}

// The sales lines of the period.
Sql salesLines(const ReportArgs& a, const Period& p, bool payables) {
    Sql q = lines(QStringLiteral("SELECT L.HH, SUM(L.SL), SUM(L.JE)"), a.dh);
    // These sums only fill XSSL and XSJE. They take no part in the balance, nor in the decision
    // whether a party is listed.
    q << QStringLiteral(" AND ");
    q.days(QStringLiteral("L.JYDATA"), p.from, p.to);
    if (!payables) {
        q << QStringLiteral(" AND L.JYLX IN ");
        q.in({QStringLiteral("自用"), QStringLiteral("月结"), QStringLiteral("送货"), QStringLiteral("销售"),
              QStringLiteral("出仓"), QStringLiteral("赠送"), QStringLiteral("补水")});
    } else if (!a.dh.startsWith(QLatin1Char('@'))) {
        (q << QStringLiteral(" AND L.DJLX = 'J' AND L.JYLX = ")).bind(QStringLiteral("购入"));
    } else {
        (q << QStringLiteral(" AND L.JYLX IN ")).in({QStringLiteral("进仓"), QStringLiteral("买桶")});
    }
    return q << QStringLiteral(" GROUP BY L.HH");
}

// Posted credit lines with something unpaid, dated before from (before) or in the period.
Sql creditLines(const ReportArgs& a, const Period& p, bool before) {
    // COALESCE counts a missing amount as 0; without it one NULL would make the whole difference
    // NULL and the line would be lost. JE 100 with SS NULL gives 100, JE 100 with SS 30 gives 70.
    Sql q = lines(QStringLiteral("SELECT L.HH, SUM(COALESCE(L.JE, 0) - COALESCE(L.SS, 0))"), a.dh);
    q << QStringLiteral(" AND L.RZBZ = 3 AND L.FKFS IN ");
    // The test is made per line before summing, so a line paid beyond its amount does not lower
    // what the party owes on other lines.
    q.in(kCredit) << QStringLiteral(" AND COALESCE(L.JE, 0) - COALESCE(L.SS, 0) > 0 AND ");
    if (before)
        (q << QStringLiteral("L.JYDATA < ")).bind(p.from);
    else
        q.days(QStringLiteral("L.JYDATA"), p.from, p.to);
    return q << QStringLiteral(" GROUP BY L.HH");
}

// Commission TC of the posted settling lines dated from on whose settled day XDDATA lies before
// from (before) or in the period.
Sql settlingCommission(const ReportArgs& a, const Period& p, const QString& kind, bool before) {
    // With a period from 1 to 31 May, a line dated 3 May whose XDDATA is 20 April falls under
    // before, and one whose XDDATA is 2 May falls in the period. JYDATA has no upper limit here,
    // so a line dated in June still counts.
    Sql q = lines(QStringLiteral("SELECT L.HH, SUM(L.TC)"), a.dh);
    q << QStringLiteral(" AND L.RZBZ = 3 AND L.JYLX = ");
    q.bind(kind) << QStringLiteral(" AND L.JYDATA >= ");
    q.bind(p.from) << QStringLiteral(" AND ");
    if (before)
        (q << QStringLiteral("L.XDDATA < ")).bind(p.from);
    else
        q.days(QStringLiteral("L.XDDATA"), p.from, p.to);
    return q << QStringLiteral(" GROUP BY L.HH");
}

}  // namespace

QString genyjkhmxb(Session& s, const ReportArgs& a) {
    ReportRun run(s);
    Period p;
    if (!run.readPeriod(a, &p)) return run.finish();
    // Any other report code is treated as the receivables report.
    const bool payables = a.bbdm == QLatin1String("bb_yjkhmxbyf");
    const QString kind = payables ? QStringLiteral("付款") : QStringLiteral("收款");
    // Both reports share this table, so BBDM belongs to the key: making one again leaves the rows
    // of the other in place.
    if (!run.removeRows(QStringLiteral("BB_YJKHMXB"), {{"DATABB", p.key()}, {"DH", a.dh}, {"BBDM", a.bbdm}}))
        return run.finish();

    // The order by HH puts the rows of one party next to each other, which the duplicate test in
    // the loop relies on. XH then decides which of them supplies name and address.
    Sql parties(
        QStringLiteral("SELECT Y.HH, Y.GLHH, Y.DZ, Y.MC, Y.KHLX, Y.CPSL, Y.FKFS, Y.LOCKED, Y.LX"
                       " FROM QRNYHZL Y WHERE Y.HH IN ("));
    parties = parties + partyLines(a, payables);
    parties << QStringLiteral(") ORDER BY Y.HH, Y.XH");
    db::ResultSet customers;
    BySum sales, creditBefore, creditIn, tcBefore, tcIn, settled;
    // What was settled is the money SS of the posted lines of this kind within the period,
    // whatever their way of payment.
    Sql paid = lines(QStringLiteral("SELECT L.HH, SUM(L.SS)"), a.dh);
    paid << QStringLiteral(" AND L.RZBZ = 3 AND L.JYLX = ");
    paid.bind(kind) << QStringLiteral(" AND ");
    paid.days(QStringLiteral("L.JYDATA"), p.from, p.to) << QStringLiteral(" GROUP BY L.HH");
    // The chain stops at the first SELECT that fails, so no row is built from incomplete sums.
    if (!run.select(parties, &customers) || !readSums(run, salesLines(a, p, payables), &sales) ||
        !readSums(run, creditLines(a, p, true), &creditBefore) ||
        !readSums(run, creditLines(a, p, false), &creditIn) ||
        !readSums(run, settlingCommission(a, p, kind, true), &tcBefore) ||
        !readSums(run, settlingCommission(a, p, kind, false), &tcIn) || !readSums(run, paid, &settled))
        return run.finish();

    QVector<Row> rows;
    // Stands for "no party yet", which holds as long as no customer number is -1.
    double previous = -1;
    for (const auto& c : customers.rows) {
        const double hh = num(c[0]);
        // Rows with HH 5, 5, 7 give one row for the first 5 and one for 7.
        if (hh == previous) continue;  // one row per party
        previous = hh;
        // Brought forward is the unpaid rest of the older credit lines plus the commission settled
        // in respect of days before the period.
        const double sywsje = cents(sumOf(creditBefore, hh) + sumOf(tcBefore, hh));
        const double byxsje = cents(sumOf(creditIn, hh) + sumOf(tcIn, hh));
        const double byysje = cents(sumOf(settled, hh));
        // With 100 brought forward, 50 arisen and 30 settled, 120 is outstanding. The parts are
        // rounded first, so the stored columns add up to the stored balance.
        const double ljwsje = cents(sywsje + byxsje - byysje);
        // A party with nothing brought forward, arisen, settled or outstanding is not listed.
        if (sywsje == 0 && byxsje == 0 && byysje == 0 && ljwsje == 0) continue;
        QString mc = text(c[3]);
        // The mark is added to the stored name only in the receivables report, for parties whose
        // LX is 1.
        if (!payables && num(c[8]) == 1) mc += QStringLiteral("(返利)");
        Row row;
        row.set(QStringLiteral("DATABB"), p.key());
        row.set(QStringLiteral("DH"), a.dh);
        row.set(QStringLiteral("HH"), hh);
        row.set(QStringLiteral("GLHH"), text(c[1]));
        row.set(QStringLiteral("DZ"), text(c[2]));
        row.set(QStringLiteral("MC"), mc);
        row.set(QStringLiteral("KHLX"), text(c[4]));
        row.set(QStringLiteral("CPSL"), num(c[5]));
        row.set(QStringLiteral("FKFS"), text(c[6]));
        row.set(QStringLiteral("LOCKED"), num(c[7]));
        row.set(QStringLiteral("BBDM"), a.bbdm);
        row.set(QStringLiteral("XSSL"), whole(sumOf(sales, hh, 0)));
        row.set(QStringLiteral("XSJE"), cents(sumOf(sales, hh, 1)));
        // The balances are kept in money only, so their quantity columns are stored as 0.
        for (const char* c0 : {"SYWSSL", "BYXSSL", "BYYSSL", "LJWSSL"}) row.set(QLatin1String(c0), 0);
        row.set(QStringLiteral("SYWSJE"), sywsje);
        row.set(QStringLiteral("BYXSJE"), byxsje);
        row.set(QStringLiteral("BYYSJE"), byysje);
        row.set(QStringLiteral("LJWSJE"), ljwsje);
        rows.append(row);
    }
    run.insertAll(QStringLiteral("BB_YJKHMXB"), rows);
    return run.finish();
}

}  // namespace qrn::server
