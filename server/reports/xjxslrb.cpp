// Cash sales profit (BB_XJXSLRB, "bb_xjxslrb"): posted lines of a unit in sections of sales
// with their cost and profit, and of the cash taken.
#include "profit.h"

namespace qrn::server {

namespace {

// What a section writes into its rows.
enum class Figures {
    Profit,    // SL, JE, CBDJ, CBJE, LR
    CostOnly,  // SL, CBDJ, CBJE; JE and LR 0
    Cash,      // SKJE = received
    CashBack,  // SKJE = minus received
    Prepaid,   // YSJE = received
    Monthly,   // YJJE = received, one row per card number
};

struct Section {
    // Written to BH in each row of the section, so a product found in several sections has a row
    // for each.
    int bh;
    QStringList classes;  // DJLX; empty: any class
    QStringList kinds;    // JYLX
    bool cashOnly;        // FKFS '现金'
    Figures figures;
    QString bz;  // BZ, or the start of the BZ that the quantity follows
};

// kX and kXY are copied into kSections during initialisation and so have to be defined before it.
const QStringList kX = {QStringLiteral("X")};
const QStringList kXY = {QStringLiteral("X"), QStringLiteral("Y")};

// One line can count in two sections: a 销售 line of class X paid in 现金 adds to SL, JE and the cost
// in section 1 and to SKJE in section 30. Sales and cash stay apart because they go to different
// columns.
const Section kSections[] = {
    {1, kX, {QStringLiteral("销售")}, false, Figures::Profit, QStringLiteral("销售")},
    {2, kX, {QStringLiteral("月结")}, false, Figures::Profit, QStringLiteral("月结")},
    {3, kX, {QStringLiteral("赠送")}, false, Figures::Profit, QStringLiteral("赠送")},
    {4, kX, {QStringLiteral("自用")}, false, Figures::Profit, QStringLiteral("自用")},
    {5,
     kX,
     {QStringLiteral("预收"), QStringLiteral("售票")},
     false,
     Figures::Profit,
     QStringLiteral("预收/售票")},
    {6,
     kX,
     {QStringLiteral("送货"), QStringLiteral("收票"), QStringLiteral("欠票")},
     false,
     Figures::CostOnly,
     QStringLiteral("收票/送货")},
    {30, kXY, {QStringLiteral("销售")}, true, Figures::Cash, QStringLiteral("销售现金款,数量:")},
    {31, kXY, {QStringLiteral("押桶")}, true, Figures::Cash, QStringLiteral("押桶押金,数量:")},
    {32, kXY, {QStringLiteral("退桶")}, true, Figures::CashBack, QStringLiteral("退桶押金,数量:")},
    {33,
     kX,
     {QStringLiteral("送票"), QStringLiteral("预赠"), QStringLiteral("预收"), QStringLiteral("售票")},
     true,
     Figures::Prepaid,
     QStringLiteral("预收售票款,数量:")},
    {35, {}, {QStringLiteral("收款")}, true, Figures::Monthly, QStringLiteral("收月结款")},
};

QString quantityText(double sl) {
    const double w = whole(sl);
    // Replaces a negative zero, which would otherwise print as "-0".
    return QString::number(w == 0 ? 0.0 : w, 'f', 0);
}

// Turns one group of a section's query into a row. r holds, in order, the product code or card
// number, the sums of SL, JE and SS, and the greatest MC.
Row sectionRow(const Section& sec, const QVariantList& r, const GoodsTable& goods, const Period& p,
               const QString& dh) {
    const double sl = num(r[1]), je = num(r[2]), ss = num(r[3]);
    Row row;
    row.set(QStringLiteral("DATABB"), p.key());
    row.set(QStringLiteral("DH"), dh);
    if (sec.figures == Figures::Monthly) {
        // The prefix counts towards the seven characters, so six of the card number remain:
        // 1234567 becomes Y123456.
        row.set(QStringLiteral("SPCODE"), (QStringLiteral("Y") + text(r[0])).left(7));
        row.set(QStringLiteral("SPNAME"), text(r[4]));
    } else {
        row.set(QStringLiteral("SPCODE"), text(r[0]));
        row.set(QStringLiteral("SPNAME"), goods.value(text(r[0])).spname);
    }
    row.set(QStringLiteral("BH"), sec.bh);
    const double cbdj = goods.value(text(r[0])).dj;
    switch (sec.figures) {
        case Figures::Profit:
        case Figures::CostOnly: {
            const bool revenue = sec.figures == Figures::Profit;
            row.set(QStringLiteral("SL"), cents(sl));
            row.set(QStringLiteral("JE"), revenue ? cents(je) : 0.0);
            row.set(QStringLiteral("CBDJ"), cents(cbdj));
            // Cost and profit use the unrounded unit cost, so CBJE can differ from SL times the
            // stored CBDJ. With sl 3, cbdj 3.333 and je 15, CBDJ is 3.33, CBJE 10.00 and LR 5.00.
            row.set(QStringLiteral("CBJE"), cents(sl * cbdj));
            // CostOnly rows get 0 here, not the cost as a loss.
            row.set(QStringLiteral("LR"), revenue ? cents(je - sl * cbdj) : 0.0);
            row.set(QStringLiteral("BZ"), sec.bz);
            break;
        }
        case Figures::Cash:
        case Figures::CashBack:
        case Figures::Prepaid:
            // The quantity goes into the text of BZ instead, so SL adds up only the goods of the
            // Profit and CostOnly sections.
            row.set(QStringLiteral("SL"), 0);
            // Money paid back is stored negative, so a sum over SKJE gives the net cash: 100
            // received and 40 returned leave 60.
            row.set(sec.figures == Figures::Prepaid ? QStringLiteral("YSJE") : QStringLiteral("SKJE"),
                    cents(sec.figures == Figures::CashBack ? -ss : ss));
            row.set(QStringLiteral("BZ"), sec.bz + quantityText(sl));
            break;
        case Figures::Monthly:
            row.set(QStringLiteral("YJJE"), cents(ss));
            row.set(QStringLiteral("BZ"), sec.bz);
            break;
    }
    return row;
}

}  // namespace

// Runs one grouped query per section, turns each group into a row through sectionRow, and inserts
// the rows of all sections together at the end.
QString genxjxslrb(Session& s, const ReportArgs& a) {
    ReportRun run(s);
    run.appendStatementToErrors();
    Period p;
    GoodsTable goods;
    // Both are read before the removal, so a bad period or a failed read of the goods ends the run
    // with the earlier rows still in place.
    if (!run.readPeriod(a, &p) || !readGoods(run, &goods)) return run.finish();
    if (!run.removeRows(QStringLiteral("BB_XJXSLRB"), {{"DATABB", p.key()}, {"DH", a.dh}}))
        return run.finish();

    QVector<Row> rows;
    for (const Section& sec : kSections) {
        // The same expression is selected, grouped and sorted by, and its value reaches sectionRow
        // as r[0].
        const QString group =
            sec.figures == Figures::Monthly ? QStringLiteral("L.GLHH") : QStringLiteral("L.SPCODE");
        Sql q(QStringLiteral("SELECT ") + group +
              QStringLiteral(", SUM(L.SL), SUM(L.JE), SUM(L.SS), MAX(L.MC)"
                             " FROM QRNLDZL L WHERE L.RZBZ = 3 AND L.DH = "));
        q.bind(a.dh) << QStringLiteral(" AND ");
        q.days(QStringLiteral("L.JYDATA"), p.from, p.to) << QStringLiteral(" AND L.JYLX IN ");
        q.in(sec.kinds);
        // Section 35 lists no classes, so it gets no DJLX condition and takes lines of any class.
        if (!sec.classes.isEmpty()) (q << QStringLiteral(" AND L.DJLX IN ")).in(sec.classes);
        if (sec.cashOnly) (q << QStringLiteral(" AND L.FKFS = ")).bind(QStringLiteral("现金"));
        q << QStringLiteral(" GROUP BY ") << group << QStringLiteral(" ORDER BY ") << group;
        db::ResultSet rs;
        if (!run.select(q, &rs)) break;
        for (const auto& r : rs.rows) rows.append(sectionRow(sec, r, goods, p, a.dh));
    }
    run.insertAll(QStringLiteral("BB_XJXSLRB"), rows);
    return run.finish();
}

}  // namespace qrn::server
