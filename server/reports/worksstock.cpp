// Stock reports of a works unit: barrelled goods received by counterpart (BB_YHSSK), the daily
// in/out sheets of four stock kinds (BBGC_JXCQKB), the filling workshop per customer with the
// openings of the previous report (BBGC_CJRBB) and the daily empty-barrel distribution
// (BBGC_KTFBQKB).
#include <QMap>
#include <array>

#include "reportframe.h"

namespace qrn::server {

namespace {

// Computes stock movements of a unit by summing its lines in SQL, sorting the sums into in and out
// columns and writing one row per counterpart and product, per day or per customer. The functions
// are independent of each other but follow one order: read the period, delete the rows of the key,
// select, compute, insert everything at once, and finish. LineKind decides for two of them which
// sums belong to which column. Only the workshop report builds on stored results, taking its
// openings from the closing figures of an earlier report, so its periods have to be generated in
// order.
constexpr int kSlots = 20;

// Lines of a document class (empty: any) with one of the kinds.
struct LineKind {
    QString djlx;
    QStringList jylx;
    bool matches(const QString& d, const QString& j) const {
        // The kind must equal a list entry exactly, so callers pass trimmed texts.
        return (djlx.isEmpty() || djlx == d) && jylx.contains(j);
    }
};

}  // namespace

// ---- goods received by counterpart (BB_YHSSK) ----

QString genyhssk(Session& s, const ReportArgs& a) {
    ReportRun run(s);
    Period p;
    if (!run.readPeriod(a, &p) ||
        !run.removeRows(QStringLiteral("BB_YHSSK"), {{"DATABB", p.key()}, {"DH", a.dh}}))
        return run.finish();
    // Posted barrelled goods: the unit's goods in, and transfers out of other units to this one.
    Sql own(QStringLiteral(" L.DH = "));
    own.bind(a.dh) << QStringLiteral(" AND L.DJLX = 'J'");
    // These lines belong to the sending unit and name this one in DRDH, so the condition on DH
    // cannot find them.
    Sql transfer(QStringLiteral(" L.DRDH = "));
    transfer.bind(a.dh) << QStringLiteral(" AND L.DJLX = 'X' AND L.JYLX = '调出'");
    // Both statements share this column list because rowOf reads either result by index. COALESCE
    // counts a missing HTS or SL1 as 0; without it one null would make the line's sum null and
    // drop the other value.
    const QString cols = QStringLiteral(
        "SELECT L.HH, L.SPCODE, L.JYLX, SUM(L.SL), SUM(COALESCE(L.HTS, 0) + COALESCE(L.SL1, 0)),"
        " MAX(L.GLHH), MAX(L.MC), MAX(L.DZ), MAX(L.SPNAME) FROM QRNLDZL L"
        " WHERE L.RZBZ = 3 AND L.SPCODE LIKE '1%' AND ");
    const Sql period = Sql(QStringLiteral(" AND ")).days(QStringLiteral("L.JYDATA"), p.from, p.to);
    const Sql group(QStringLiteral(" GROUP BY L.HH, L.SPCODE, L.JYLX ORDER BY L.HH, L.SPCODE"));
    db::ResultSet in, tr;
    if (!run.select(Sql(cols) + own + period + group, &in) ||
        !run.select(Sql(cols) + transfer + period + group, &tr))
        return run.finish();

    // The sorted key puts the output in order of customer, then product. The product code is used
    // untrimmed here and must be so wherever the key is built, or one product would split into two
    // rows.
    QMap<std::pair<double, QString>, Row> rows;
    auto rowOf = [&](const QVector<QVariant>& r) -> Row& {
        Row& row = rows[{num(r[0]), r[1].toString()}];
        // A row without columns has just been created by the lookup above. Later kinds of the same
        // customer and product skip this block and keep the figures gathered so far.
        if (row.columns().isEmpty()) {
            row.set(QStringLiteral("DH"), a.dh);
            row.set(QStringLiteral("DATABB"), p.key());
            row.set(QStringLiteral("HH"), num(r[0]));
            for (const char* c : {"GLHH", "MC", "DZ"}) row.set(QLatin1String(c), QVariant());
            row.set(QStringLiteral("SPCODE"), r[1].toString());
            row.set(QStringLiteral("SPNAME"), QVariant());
            // Kinds without lines stay empty; the barrel columns start at 0.
            for (const char* c : {"J_GRS", "J_DRS", "J_ZSS", "J_BSS"}) row.set(QLatin1String(c), QVariant());
            row.set(QStringLiteral("J_TTS"), 0);
            row.set(QStringLiteral("J_YTS"), 0);
            row.set(QStringLiteral("J_GTS"), QVariant());
        }
        // The greatest name, card and address over the group's lines (empty when none has one),
        // as the lines hold them: names and codes are copied untrimmed.
        for (const auto& [i, c] : {std::pair{5, "GLHH"}, {6, "MC"}, {7, "DZ"}, {8, "SPNAME"}}) {
            // Needed because the MAX in the statement covers a single kind, while the row unites
            // several kinds and both results. Texts A, null and B in turn leave B.
            const QVariant had = row.value(QLatin1String(c));
            if (!r[i].isNull() && (had.isNull() || r[i].toString() > had.toString()))
                row.set(QLatin1String(c), r[i].toString());
        }
        return row;
    };
    // Kinds that set a column of their own; the rest add to the barrel columns.
    const QHash<QString, QString> setting{{QStringLiteral("购入"), QStringLiteral("J_GRS")},
                                          {QStringLiteral("调入"), QStringLiteral("J_DRS")},
                                          {QStringLiteral("赠送"), QStringLiteral("J_ZSS")},
                                          {QStringLiteral("补水"), QStringLiteral("J_BSS")},
                                          {QStringLiteral("新桶"), QStringLiteral("J_GTS")}};
    for (const auto& r : in.rows) {
        Row& row = rowOf(r);
        const QString kind = text(r[2]);
        const double sl = num(r[3]);
        // Assigning is enough, as the statement returns one sum per customer, product and kind.
        if (setting.contains(kind)) row.set(setting.value(kind), whole(sl));
        if (kind == QStringLiteral("回桶")) row.add(QStringLiteral("J_TTS"), sl);
        // Applies to every kind, also those with a column of their own. 20 购入 with 18 barrels on
        // the lines and 5 回桶 without any give J_GRS 20 and J_TTS 23.
        row.add(QStringLiteral("J_TTS"), num(r[4]));
        if (kind == QStringLiteral("押桶")) row.add(QStringLiteral("J_YTS"), sl);
        // Returned deposit barrels reduce the column: 6 押桶 and 2 退桶 leave 4.
        if (kind == QStringLiteral("退桶")) row.add(QStringLiteral("J_YTS"), -sl);
    }
    // A transfer from another unit replaces what the unit's own "调入" lines gave.
    QHash<std::pair<double, QString>, double> transferred;
    for (const auto& r : tr.rows) {
        Row& row = rowOf(r);
        // Collected apart from the row, since J_DRS may already hold the unit's own 调入 figure,
        // which must not be added in.
        transferred[{num(r[0]), r[1].toString()}] += num(r[3]);
        // Unlike J_DRS, the barrel column adds the transfer to what the unit's own lines gave.
        row.add(QStringLiteral("J_TTS"), num(r[4]));
    }
    // Runs after both results are read so that the transfer has the last word: 10 from own lines
    // and 12 transferred give 12. The rows exist already, as rowOf created them.
    for (auto it = transferred.begin(); it != transferred.end(); ++it)
        rows[it.key()].set(QStringLiteral("J_DRS"), whole(it.value()));

    QVector<Row> out;
    for (Row& row : rows) {
        // These two were summed from unrounded figures and become whole only now; the other
        // quantities were made whole when they were set.
        for (const char* c : {"J_TTS", "J_YTS"}) row.set(QLatin1String(c), whole(row.num(QLatin1String(c))));
        out.append(row);
    }
    run.insertAll(QStringLiteral("BB_YHSSK"), out);
    return run.finish();
}

// ---- daily in/out (BBGC_JXCQKB) ----

namespace {

// One variant of the daily sheet: in and out choose the lines for the JC and CC columns,
// slotColumn the field of QRNWZZDMODEL that gives the column number. The code is also stored in
// BBDM, which keeps the variants apart in their common table.
struct JxcReport {
    const char* code;
    LineKind in, out;
    const char* slotColumn;
};

// Must stay above kJxcReports, which copies it: such constants are initialised in the order of
// their definition within the file.
const QStringList kFinishedOut =
    words({"出仓", "退料", "调出", "赠送", "收票", "套票", "补水", "月结", "报废", "退仓", "退水"});

const JxcReport kJxcReports[] = {
    {"bbgc_xtjxcqkb",
     {QStringLiteral("D"), words({"调入", "回桶"})},
     {QStringLiteral("D"), words({"调出"})},
     "BBCOL13"},
    {"bbgc_ktjxcqkb", {QString(), words({"回桶"})}, {QString(), words({"出仓"})}, "BBCOL13"},
    {"bbgc_tzsjxcqkb",
     {QStringLiteral("B"), words({"进仓", "调入"})},
     {QStringLiteral("B"), kFinishedOut},
     "BBCOL9"},
    {"bbgc_zzsjxcqkb",
     {QStringLiteral("B"), words({"进仓", "调入"})},
     {QStringLiteral("B"), kFinishedOut},
     "BBCOL11"},
};

}  // namespace

QString genjxcqkb(Session& s, const ReportArgs& a) {
    const QString bbdm = a.bbdm.trimmed();
    const JxcReport* rep = nullptr;
    for (const JxcReport& r : kJxcReports)
        if (bbdm == QLatin1String(r.code)) rep = &r;
    ReportRun run(s);
    Period p;
    if (!rep) run.fail(QStringLiteral("不能识别的报表代码: ") + bbdm);
    // BBDM belongs to the deletion because the variants share a table; without it, generating one
    // sheet would remove the others of the same period and unit.
    if (!run.readPeriod(a, &p) ||
        !run.removeRows(QStringLiteral("BBGC_JXCQKB"), {{"DATABB", p.key()}, {"DH", a.dh}, {"BBDM", bbdm}}))
        return run.finish();
    const QString slot = QLatin1String(rep->slotColumn);
    db::ResultSet rs, broken;
    // The column name is put into the text, as a column name cannot be a bound value; it comes
    // from the constant table above and not from the arguments.
    Sql q(QStringLiteral("SELECT L.JYDATA, M.") + slot +
          QStringLiteral(", L.DJLX, L.JYLX, SUM(L.SL), SUM(L.JE), SUM(L.SS), SUM(L.TC)"
                         " FROM QRNLDZL L, QRNWZZDMODEL M WHERE L.SPCODE = M.SPCODE AND M.") +
          slot + QStringLiteral(" > 0 AND "));
    // Only this variant counts broken and scrapped barrels. For the others the second result stays
    // empty and BFJC, BFCC and BFQM are 0. That statement does not join the product table, so it
    // also counts products without a slot.
    const bool barrels = bbdm == QLatin1String("bbgc_ktjxcqkb");
    if (!run.select(
            q + unitDays(a.dh, p.from, p.to) +
                Sql(QStringLiteral(" GROUP BY L.JYDATA, M.") + slot + QStringLiteral(", L.DJLX, L.JYLX")),
            &rs) ||
        (barrels &&
         !run.select(Sql(QStringLiteral("SELECT L.JYDATA, L.JYLX, SUM(L.SL) FROM QRNLDZL L"
                                        " WHERE L.DJLX = 'D' AND L.JYLX IN ('烂桶', '报废') AND ")) +
                         unitDays(a.dh, p.from, p.to) + Sql(QStringLiteral(" GROUP BY L.JYDATA, L.JYLX")),
                     &broken)))
        return run.finish();

    QMap<QDate, Row> days;
    // Every day of the period gets its row beforehand, so a day without lines appears with zeros.
    for (const QDate& d : p.days()) {
        Row row;
        row.set(QStringLiteral("DATABB"), p.key());
        row.set(QStringLiteral("DH"), a.dh);
        row.set(QStringLiteral("JYDATA"), dayText(d));
        row.set(QStringLiteral("BBDM"), bbdm);
        for (const char* g : {"JC", "CC"}) row.zeros(QLatin1String(g), kSlots);
        for (const char* c : {"BFJC", "BFCC", "JE", "SS", "TC"}) row.set(QLatin1String(c), 0);
        days.insert(d, row);
    }
    for (const auto& r : rs.rows) {
        auto it = days.find(dateOf(r[0]));
        const int n = slotOf(r[1]);
        if (it == days.end() || !n) continue;  // slots above 20 have no column, their money included
        const char* dir = rep->in.matches(text(r[2]), text(r[3]))    ? "JC"
                          : rep->out.matches(text(r[2]), text(r[3])) ? "CC"
                                                                     : nullptr;
        // A sum that is neither in nor out is dropped together with its amounts.
        if (!dir) continue;
        it->add(QLatin1String(dir) + QString::number(n), num(r[4]));
        // In and out lines add to the same three columns; these are not split by direction.
        for (const auto& [i, c] : {std::pair{5, "JE"}, {6, "SS"}, {7, "TC"}})
            it->add(QLatin1String(c), num(r[i]));
    }
    for (const auto& r : broken.rows) {
        auto it = days.find(dateOf(r[0]));
        if (it != days.end())
            it->add(text(r[1]) == QStringLiteral("烂桶") ? QStringLiteral("BFJC") : QStringLiteral("BFCC"),
                    num(r[2]));
    }

    QVector<Row> rows;
    for (Row& row : days) {
        for (int n = 1; n <= kSlots; ++n) {
            const QString k = QString::number(n);
            // Made whole before subtracting, so QM always equals the two figures shown: 12 in and
            // 5 out give 7. It is the difference of this day alone and carries nothing over from
            // the day before.
            const double jc = whole(row.num(QStringLiteral("JC") + k)),
                         cc = whole(row.num(QStringLiteral("CC") + k));
            row.set(QStringLiteral("JC") + k, jc);
            row.set(QStringLiteral("CC") + k, cc);
            row.set(QStringLiteral("QM") + k, jc - cc);
        }
        for (const char* c : {"BFJC", "BFCC", "JE", "SS", "TC"})
            row.set(QLatin1String(c), whole(row.num(QLatin1String(c))));
        row.set(QStringLiteral("BFQM"), row.num(QStringLiteral("BFJC")) - row.num(QStringLiteral("BFCC")));
        // Comes last because it sums the numbered columns, including the QM columns set in the
        // loop above.
        for (const char* g : {"JC", "CC", "QM"}) row.set(QLatin1String(g), row.sum(QLatin1String(g), kSlots));
        rows.append(row);
    }
    run.insertAll(QStringLiteral("BBGC_JXCQKB"), rows);
    return run.finish();
}

// ---- filling workshop (BBGC_CJRBB) ----

QString gencjrbb(Session& s, const ReportArgs& a) {
    ReportRun run(s);
    Period p;
    if (!run.readPeriod(a, &p) ||
        !run.removeRows(QStringLiteral("BBGC_CJRBB"), {{"DATABB", p.key()}, {"DH", a.dh}}))
        return run.finish();
    // The previous report is the one with the greatest lower key.
    Sql prev(QStringLiteral("SELECT MAX(DATABB) FROM BBGC_CJRBB WHERE DH = "));
    prev.bind(a.dh) << QStringLiteral(" AND DATABB < ");
    prev.bind(p.key());
    db::ResultSet last, customers, openings, moves;
    // Has to run before the other statements, since its result is the key by which the openings
    // are selected.
    if (!run.select(prev, &last)) return run.finish();
    const QString prevKey = last.rows.isEmpty() ? QString() : text(last.rows[0][0]);
    Sql c(QStringLiteral("SELECT HH, KHLX, GLHH, MC FROM QRNYHZL WHERE DH = "));
    c.bind(a.dh) << QStringLiteral(" AND KHLX IN ('专用客户', '本厂') ORDER BY HH");
    QString kc;
    // HH is column 0 of the result, so KC_SL of slot n is found at index n.
    for (int n = 1; n <= kSlots; ++n) kc += QStringLiteral(", KC_SL") + QString::number(n);
    Sql o(QStringLiteral("SELECT HH") + kc + QStringLiteral(" FROM BBGC_CJRBB WHERE DH = "));
    o.bind(a.dh) << QStringLiteral(" AND DATABB = ");
    o.bind(prevKey) << QStringLiteral(" ORDER BY XH");
    // Empty barrels issued to the workshop (in) and filled goods into the store (out).
    Sql m(QStringLiteral(
        "SELECT L.HH, M.BBCOL12, L.DJLX, SUM(L.SL) FROM QRNLDZL L, QRNWZZDMODEL M"
        " WHERE L.SPCODE = M.SPCODE AND M.BBCOL12 > 0"
        " AND ((L.DJLX = 'D' AND L.JYLX = '调出') OR (L.DJLX = 'B' AND L.JYLX = '进仓')) AND "));
    if (!run.select(c, &customers) || !run.select(o, &openings) ||
        !run.select(
            m + unitDays(a.dh, p.from, p.to) + Sql(QStringLiteral(" GROUP BY L.HH, M.BBCOL12, L.DJLX")),
            &moves))
        return run.finish();
    QHash<double, QVector<QVariant>> open;
    // The first row in XH order wins if a customer occurs more than once.
    for (const auto& r : openings.rows)
        if (!open.contains(num(r[0]))) open.insert(num(r[0]), r);
    QHash<double, Row> moved;
    // Slot 0 is skipped. The statement admits only classes D and B, so whatever is not D is filled
    // goods and goes to CC_SL. Sums of customers outside the two selected types are gathered too
    // but never reach a row.
    for (const auto& r : moves.rows)
        if (const int n = slotOf(r[1]))
            moved[num(r[0])].add(
                (text(r[2]) == QLatin1String("D") ? QStringLiteral("JC_SL") : QStringLiteral("CC_SL")) +
                    QString::number(n),
                num(r[3]));

    QVector<Row> rows;
    for (const auto& cu : customers.rows) {
        const double hh = num(cu[0]);
        Row row;
        row.set(QStringLiteral("DATABB"), p.key());
        row.set(QStringLiteral("KHLX"), cu[1]);
        row.set(QStringLiteral("DH"), a.dh);
        row.set(QStringLiteral("HH"), hh);
        row.set(QStringLiteral("GLHH"), cu[2]);
        row.set(QStringLiteral("DZ"), cu[3]);
        const QVector<QVariant> before = open.value(hh);
        // The lookup adds an empty row for a customer without moves. An insertion may move the
        // entries of the hash, so the reference is used only within this pass.
        const Row& mv = moved[hh];
        for (int n = 1; n <= kSlots; ++n) {
            const QString k = QString::number(n);
            // A customer without a row in the previous report starts at 0.
            const double qc = before.isEmpty() ? 0 : num(before[n]);
            const double jc = whole(mv.num(QStringLiteral("JC_SL") + k)),
                         cc = whole(mv.num(QStringLiteral("CC_SL") + k));
            row.set(QStringLiteral("QC_SL") + k, qc);
            row.set(QStringLiteral("JC_SL") + k, jc);
            row.set(QStringLiteral("CC_SL") + k, cc);
            // An opening of 40 with 15 in and 20 out closes at 35, and the next report reads this
            // column as its opening.
            row.set(QStringLiteral("KC_SL") + k, qc + jc - cc);
        }
        for (const char* g : {"QC", "JC", "CC", "KC"})
            row.set(QLatin1String(g) + QStringLiteral("_HJ"),
                    row.sum(QLatin1String(g) + QStringLiteral("_SL"), kSlots));
        rows.append(row);
    }
    run.insertAll(QStringLiteral("BBGC_CJRBB"), rows);
    return run.finish();
}

// ---- empty-barrel distribution (BBGC_KTFBQKB) ----

namespace {

// The day's line sums that move barrels between workshop, empty-barrel store and finished store.
enum Move { Returned, Issued, Filled, Sent, kMoves };
// Indexed by Move, so the entries must keep the order of the enumerators; kMoves has to stay last
// there, as it gives the size of the arrays.
const LineKind kMovesOf[kMoves] = {
    {QStringLiteral("D"), words({"回桶"})},
    {QStringLiteral("D"), words({"调出", "报废"})},
    {QStringLiteral("B"), words({"调入", "进仓"})},
    {QStringLiteral("B"), words({"出仓", "套票", "补水"})},
};

}  // namespace

QString genktfbqkb(Session& s, const ReportArgs& a) {
    ReportRun run(s);
    Period p;
    if (!run.readPeriod(a, &p) ||
        !run.removeRows(QStringLiteral("BBGC_KTFBQKB"), {{"DATABB", p.key()}, {"DH", a.dh}}))
        return run.finish();
    // Sums over all products of the unit, giving one pair of stock figures per day.
    Sql book(QStringLiteral("SELECT PCDATA, SUM(DQKC), SUM(DQKC_KTS) FROM QRNWZZDDATA WHERE DH = "));
    book.bind(a.dh) << QStringLiteral(" AND PCDATA >= ");
    book.bind(p.fromText) << QStringLiteral(" AND PCDATA <= ");
    book.bind(p.toText) << QStringLiteral(" GROUP BY PCDATA");
    db::ResultSet stock, lines;
    if (!run.select(book, &stock) ||
        !run.select(Sql(QStringLiteral("SELECT L.JYDATA, L.DJLX, L.JYLX, SUM(L.SL) FROM QRNLDZL L"
                                       " WHERE L.DJLX IN ('B', 'D') AND ")) +
                        unitDays(a.dh, p.from, p.to) +
                        Sql(QStringLiteral(" GROUP BY L.JYDATA, L.DJLX, L.JYLX")),
                    &lines))
        return run.finish();
    // Every figure is taken as a whole number before the day's balances are worked out.
    QHash<QString, std::pair<double, double>> daybook;
    for (const auto& r : stock.rows) daybook.insert(text(r[0]), {whole(num(r[1])), whole(num(r[2]))});
    QMap<QDate, std::array<double, kMoves>> moved;
    for (const auto& r : lines.rows)
        for (int m = 0; m < kMoves; ++m)
            if (kMovesOf[m].matches(text(r[1]), text(r[2]))) moved[dateOf(r[0])][m] += num(r[3]);
    // A separate pass, since several sums can feed one move: 出仓, 套票 and 补水 are added up first and
    // the total is made whole once.
    for (auto& day : moved)
        for (double& v : day) v = whole(v);

    QVector<Row> rows;
    for (const QDate& d : p.days()) {
        // A day without stock records yields 0 for both, and its balances then consist of the
        // movements alone.
        const auto [stockP, emptyK] = daybook.value(dayText(d));
        std::array<double, kMoves> mv{};
        if (moved.contains(d)) mv = moved.value(d);
        Row row;
        row.set(QStringLiteral("DATABB"), p.key());
        row.set(QStringLiteral("DH"), a.dh);
        row.set(QStringLiteral("JYDATA"), dayText(d));
        // With 50 issued, 45 filled, 30 returned and 60 sent, and stock figures of 100 empty and
        // 200 filled, CJ is 5, KTC 80 and CPC 185. Each day starts from its own stock figures and
        // not from the row before.
        row.set(QStringLiteral("CJ"), mv[Issued] - mv[Filled]);
        row.set(QStringLiteral("KTC"), emptyK + mv[Returned] - mv[Issued]);
        row.set(QStringLiteral("CPC"), stockP + mv[Filled] - mv[Sent]);
        for (const char* c : {"KHJ", "QT", "BRJC"}) row.set(QLatin1String(c), 0);
        rows.append(row);
    }
    run.insertAll(QStringLiteral("BBGC_KTFBQKB"), rows);
    return run.finish();
}

}  // namespace qrn::server
