// Works customer barrel and goods reports: empty barrels in (BBGC_KHKTJCRBB) and goods out
// (BBGC_KHSPCCRBB) per customer and barrel slot, bottles owed by the dealers (BBGC_KHSJQPB), and
// one customer's running day sheet (BBGC_JXSJXCMX).
#include <QMap>
#include <array>
#include <cmath>

#include "workscustomers.h"

namespace qrn::server {

namespace {

// Turns the transaction lines of a unit into stored report rows, one per customer or, for a single
// chosen customer, one per day. The public functions run their statements through a ReportRun and
// leave through its finish(), also when a step fails. Two of them only call slotReport with a
// constant that names table, document class and kinds; the dealer report calls bottleSums once for
// each direction. These three delete the rows of their key and then insert new ones. The day sheet
// deletes nothing: it updates or inserts day by day, because each balance builds on an earlier
// one.
constexpr int kBarrelSlots = 10;

// One kind column of a per-customer slot report: the transaction type and the column stem.
struct KindColumn {
    const char* jylx;
    // Completed with a slot number from 1 to 10 and also used bare for the total, so each kind
    // needs eleven columns in the table, such as GC_KTHTS1 to GC_KTHTS10 and GC_KTHTS.
    const char* stem;
};

// kinds only points at its elements. Those of the namespace-scope constants below live as long as
// the program; a SlotReport defined inside a function would lose its elements at the end of that
// scope.
struct SlotReport {
    const char* table;
    const char* djlx;  // the document class the lines must have; empty: any class
    std::initializer_list<KindColumn> kinds;
};

const SlotReport kBarrelsIn = {"BBGC_KHKTJCRBB",
                               "",
                               {{"回桶", "GC_KTHTS"},
                                {"退漏", "GC_KTTLS"},
                                {"退水", "GC_KTTSS"},
                                {"烂桶", "GC_KTLTS"},
                                {"换桶", "GC_KTFTS"},
                                {"调入", "GC_KTDRS"},
                                {"买桶", "GC_KTGTS"},
                                {"还桶", "GC_KTJHS"},
                                {"退桶", "GC_KTTT_SL"}}};

const SlotReport kGoodsOut = {"BBGC_KHSPCCRBB",
                              "B",
                              {{"出仓", "GC_CPCCS"},
                               {"调出", "GC_CPDCS"},
                               {"退料", "GC_CPTCS"},
                               {"报废", "GC_CPBFS"},
                               {"赠送", "GC_CPZSS"},
                               {"补水", "GC_CPBSS"},
                               {"自用", "GC_CPZYS"}}};

// One row per customer with lines of the unit in the period; the SL of each kind by the
// product's barrel slot, slots above 10 together in column 10.
QString slotReport(Session& s, const ReportArgs& a, const SlotReport& r) {
    ReportRun run(s);
    Period p;
    const QString table = QLatin1String(r.table);
    if (!run.readPeriod(a, &p) || !run.removeRows(table, {{"DATABB", p.key()}, {"DH", a.dh}}))
        return run.finish();

    // No slot, kind or class condition here: a customer whose lines are all of other kinds still
    // gets a row, filled with zeros.
    const Sql lines = unitLines(a.dh, p);
    db::ResultSet hhs, sums;
    UnitCustomers customers;
    QStringList kinds;
    QHash<QString, QString> stemOf;
    // Maps the type found in the data back to its column stem; the same list of kinds limits the
    // statement, so the lookup further down finds a stem for the types it returns.
    for (const KindColumn& k : r.kinds) {
        kinds.append(QString::fromUtf8(k.jylx));
        stemOf.insert(kinds.last(), QLatin1String(k.stem));
    }
    Sql q(QStringLiteral("SELECT L.HH, L.JYLX, M.BBCOL13, SUM(L.SL)"));
    q = q + unitLines(a.dh, p, QStringLiteral("BBCOL13"));
    q << QStringLiteral(" AND L.JYLX IN ");
    q.in(kinds);
    // Tests the first character, so an empty class adds no condition.
    if (*r.djlx) {
        q << QStringLiteral(" AND L.DJLX = ");
        q.bind(QLatin1String(r.djlx));
    }
    q << QStringLiteral(" GROUP BY L.HH, L.JYLX, M.BBCOL13");
    if (!run.select(
            Sql(QStringLiteral("SELECT DISTINCT L.HH")) + lines + Sql(QStringLiteral(" ORDER BY L.HH")),
            &hhs) ||
        !readCustomers(run, a.dh, QString(), Sql(QStringLiteral("SELECT L.HH")) + lines, &customers) ||
        !run.select(q, &sums))
        return run.finish();

    // Sums by customer, then column; several slots above 10 add up in column 10.
    QHash<double, QHash<QString, double>> figures;
    for (const auto& row : sums.rows) {
        const int n = cappedSlot(row[2], kBarrelSlots);
        if (n == 0) continue;
        // Must add and not assign, because capping lets several sums meet in one column: 4 in slot
        // 12 and 6 in slot 13 give 10 in column 10. The rounding by whole waits until the sum is
        // complete.
        figures[num(row[0])][stemOf.value(text(row[1])) + QString::number(n)] += num(row[3]);
    }

    QVector<Row> rows;
    for (const auto& h : hhs.rows) {
        const double hh = num(h[0]);
        Row row = customerHead(p, a.dh, hh, customers);
        const QHash<QString, double> f = figures.value(hh);
        for (int n = 1; n <= kBarrelSlots; ++n)
            for (const KindColumn& k : r.kinds) {
                const QString column = QLatin1String(k.stem) + QString::number(n);
                row.set(column, whole(f.value(column)));
            }
        // Totals are taken from the columns just set in the row, so this has to follow the loop
        // above and the total agrees with the ten whole figures.
        for (const KindColumn& k : r.kinds)
            row.set(QLatin1String(k.stem), row.sum(QLatin1String(k.stem), kBarrelSlots));
        rows.append(row);
    }
    run.insertAll(table, rows);
    return run.finish();
}

// Sum of SL and greatest SSY of the unit's lines of the period with a sales slot, by customer.
bool bottleSums(ReportRun& run, const ReportArgs& a, const Period& p, const QStringList& kinds,
                QHash<double, std::pair<double, QString>>* out) {
    Sql q(QStringLiteral("SELECT L.HH, SUM(L.SL), MAX(L.SSY)"));
    q = q + unitLines(a.dh, p, QStringLiteral("BBCOL1"));
    q << QStringLiteral(" AND L.JYLX IN ");
    q.in(kinds) << QStringLiteral(" GROUP BY L.HH");
    db::ResultSet rs;
    if (!run.select(q, &rs)) return false;
    // The statement groups by customer, so no entry is overwritten. The sums stay as read; the
    // caller applies whole.
    for (const auto& r : rs.rows) out->insert(num(r[0]), {num(r[1]), asRead(r[2])});
    return true;
}

constexpr int kSheetProducts = 15;

// Column stem of the day sheet for a transaction type.
QString sheetStem(const QString& jylx) {
    static const QHash<QString, QString> stems = {{QStringLiteral("出仓"), QStringLiteral("CCXS")},
                                                  {QStringLiteral("月结"), QStringLiteral("CCXS")},
                                                  {QStringLiteral("套票"), QStringLiteral("CCZS")},
                                                  {QStringLiteral("补水"), QStringLiteral("CCBS")},
                                                  {QStringLiteral("回桶"), QStringLiteral("JCJC")}};
    // A type outside the table gives an empty stem, which the caller takes as the sign to skip the
    // line. 出仓 and 月结 share a stem, so 5 of one and 3 of the other on the same day make 8.
    return stems.value(jylx);
}

const char* const kSheetKinds[] = {"CCXS", "CCZS", "CCBS", "JCJC", "JCTS", "JCGT"};

}  // namespace

QString genkhktjcrbb(Session& s, const ReportArgs& a) { return slotReport(s, a, kBarrelsIn); }

QString genkhspccrbb(Session& s, const ReportArgs& a) { return slotReport(s, a, kGoodsOut); }

QString genkhsjqpb(Session& s, const ReportArgs& a) {
    ReportRun run(s);
    Period p;
    const QString table = QStringLiteral("BBGC_KHSJQPB");
    // The works form asks for one day and sends no to-day: the period is that day and the key
    // the from-day alone, under which the form reads the report.
    const bool oneDay = a.to.trimmed().isEmpty();
    ReportArgs period = a;
    if (oneDay) period.to = a.from;
    if (!run.readPeriod(period, &p)) return run.finish();
    // Cleared only after readPeriod has worked out the range and before the key is first used:
    // from and to still select the day's lines, while the deleted and the inserted rows carry the
    // same shortened key.
    if (oneDay) p.toText.clear();
    if (!run.removeRows(table, {{"DATABB", p.key()}, {"DH", a.dh}})) return run.finish();
    // The rows come from the customer table and not from the lines, so a dealer without any
    // movement is listed too, with zeros. The order of the columns matters, as they are read by
    // index below.
    Sql c(QStringLiteral("SELECT HH, KHLX, GLHH, DZ, MC, ZPSL, AQCS FROM QRNYHZL WHERE DH = "));
    c.bind(a.dh) << QStringLiteral(" AND KHLX IN ");
    c.in({QStringLiteral("水店"), QStringLiteral("分销商"), QStringLiteral("经销商"),
          QStringLiteral("代理商")})
        << QStringLiteral(" ORDER BY GLHH, XH");
    db::ResultSet dealers;
    QHash<double, std::pair<double, QString>> out, back;
    if (!run.select(c, &dealers) ||
        !bottleSums(run, a, p,
                    {QStringLiteral("出仓"), QStringLiteral("送货"), QStringLiteral("补水"),
                     QStringLiteral("赠送"), QStringLiteral("销售"), QStringLiteral("月结")},
                    &out) ||
        !bottleSums(run, a, p, {QStringLiteral("回桶"), QStringLiteral("押桶")}, &back))
        return run.finish();

    QVector<Row> rows;
    for (const auto& d : dealers.rows) {
        const double hh = num(d[0]);
        Row row;
        row.set(QStringLiteral("DATABB"), p.key());
        row.set(QStringLiteral("KHLX"), asRead(d[1]));
        row.set(QStringLiteral("DH"), a.dh);
        row.set(QStringLiteral("HH"), hh);
        row.set(QStringLiteral("GLHH"), asRead(d[2]));
        row.set(QStringLiteral("DZ"), asRead(d[3]));
        row.set(QStringLiteral("MC"), asRead(d[4]));
        row.set(QStringLiteral("ZPSL"), whole(num(d[5])));
        row.set(QStringLiteral("AQCS"), whole(num(d[6])));
        // A dealer missing from a hash yields a default pair, that is 0 and an empty text. Both
        // sums are made whole before the subtraction so that QPSL matches the two figures beside
        // it: 30 out and 25 back give 5, and more back than out gives a negative number.
        const double ccsl = whole(out.value(hh).first), hpsl = whole(back.value(hh).first);
        row.set(QStringLiteral("CCSL"), ccsl);
        row.set(QStringLiteral("HPSL"), hpsl);
        row.set(QStringLiteral("QPSL"), ccsl - hpsl);
        // The delivery man of the return lines; none without them.
        row.set(QStringLiteral("SSY"), back.value(hh).second);
        row.set(QStringLiteral("BZ"), QString());
        rows.append(row);
    }
    run.insertAll(table, rows);
    return run.finish();
}

QString genjxsjxcmx(Session& s, const ReportArgs& a) {
    ReportRun run(s);
    Period p;
    // A range with from after to has no days and writes nothing.
    if (!run.readPeriod(a, &p) || p.days().isEmpty()) return run.finish();
    bool isNumber = false;
    const double hh = a.nian.trimmed().toDouble(&isNumber);
    if (!isNumber || !std::isfinite(hh)) {
        run.fail(QStringLiteral("没有指定客户,不能生成客户销售明细表..."));
        return run.finish();
    }
    const QString table = QStringLiteral("BBGC_JXSJXCMX");

    // The customer's product list: position n of a code is its place in SPCODE order.
    Sql pl(QStringLiteral("SELECT SPCODE, BZ FROM QRNYHZLJJ WHERE HH = "));
    pl.bind(hh) << QStringLiteral(" AND DH = ");
    pl.bind(a.dh) << QStringLiteral(" AND JJBZ = ");
    pl.bind(QStringLiteral("喜")) << QStringLiteral(" AND BZ > '0' ORDER BY SPCODE");
    Sql ln(QStringLiteral("SELECT L.JYDATA, L.SPCODE, L.JYLX, SUM(L.SL)"));
    ln = ln + unitLines(a.dh, p);
    ln << QStringLiteral(" AND L.HH = ");
    // Each type counts only under its own document class. The outer brackets keep the OR within
    // the conditions on unit, period and customer; without them the second branch would select
    // lines of other customers.
    ln.bind(hh) << QStringLiteral(" AND ((L.DJLX = 'D' AND L.JYLX = ");
    ln.bind(QStringLiteral("回桶")) << QStringLiteral(") OR (L.DJLX = 'B' AND L.JYLX IN ");
    ln.in({QStringLiteral("月结"), QStringLiteral("出仓"), QStringLiteral("套票"), QStringLiteral("补水")})
        << QStringLiteral(")) GROUP BY L.JYDATA, L.SPCODE, L.JYLX");
    // Has no date condition, for two uses: the nearest earlier balance may lie any time before the
    // period, and the days found here decide between UPDATE and INSERT.
    Sql old(QStringLiteral("SELECT JYDATA"));
    for (int n = 1; n <= kSheetProducts; ++n) old << QStringLiteral(", LJS%1").arg(n);
    old << QStringLiteral(" FROM BBGC_JXSJXCMX WHERE DH = ");
    old.bind(a.dh) << QStringLiteral(" AND HH = ");
    old.bind(hh);
    db::ResultSet products, lines, earlier;
    if (!run.select(pl, &products) || !run.select(ln, &lines) || !run.select(old, &earlier))
        return run.finish();

    // Product code to its column numbers (a code listed twice fills both columns).
    QHash<QString, QList<int>> positions;
    // With more than 15 listed products no code gets a column; the movements of the days are then
    // 0 and the balances carry on unchanged.
    if (products.rows.size() <= kSheetProducts)
        for (int i = 0; i < products.rows.size(); ++i) {
            const QString code = text(products.rows[i][0]);
            // The column is the place in the list, counting skipped entries too: if the second of
            // three codes is too short, the third still goes to column 3 and column 2 gets no
            // movement.
            if (code.size() >= 2 && text(products.rows[i][1]).size() >= 2) positions[code].append(i + 1);
        }
    QHash<QDate, QHash<QString, double>> perDay;
    for (const auto& r : lines.rows) {
        const QString stem = sheetStem(text(r[2]));
        if (stem.isEmpty()) continue;
        // A code that is not in the list gives an empty list of columns, so its lines are left
        // out.
        for (int n : positions.value(text(r[1])))
            perDay[dateOf(r[0])][stem + QString::number(n)] += num(r[3]);
    }
    // Balances of the customer's rows by day, whichever run wrote them.
    using Balances = std::array<double, kSheetProducts + 1>;
    // Sorted by the day text, which must therefore sort in date order for the search of the
    // preceding day to work.
    QMap<QString, Balances> balances;
    for (const auto& r : earlier.rows) {
        // Index 0 stays unused so that n is the column number throughout.
        Balances b{};
        for (int n = 1; n <= kSheetProducts; ++n) b[n] = whole(num(r[n]));
        balances.insert(text(r[0]), b);
    }

    // The days have to come in rising order, since each finds its opening balance among those
    // stored by the passes before it.
    for (const QDate& day : p.days()) {
        const QString dayKey = dayText(day);
        const QHash<QString, double> f = perDay.value(day);
        Row row;
        for (const char* k : kSheetKinds)
            for (int n = 1; n <= kSheetProducts; ++n) {
                const QString column = QLatin1String(k) + QString::number(n);
                row.set(column, whole(f.value(column)));
            }
        // The latest earlier row of the customer carries the running balance.
        auto before = balances.lowerBound(dayKey);
        // lowerBound stops at the day itself or the next later one, so the entry before it is
        // strictly earlier. With days 1, 3 and 5 stored, day 5 opens with the balance of day 3; a
        // repeated run therefore does not count a day's own movement twice.
        const bool hasBefore = before != balances.begin();
        const Balances prior = hasBefore ? *std::prev(before) : Balances{};
        Balances now{};
        double hj = 0;
        for (int n = 1; n <= kSheetProducts; ++n) {
            const QString k = QString::number(n);
            // Goods out less barrels back: 10 sold, 2 as 补水 and 7 returned give 5, and with a
            // prior balance of 20 the new one is 25.
            const double jt = row.num(QStringLiteral("CCXS") + k) + row.num(QStringLiteral("CCZS") + k) +
                              row.num(QStringLiteral("CCBS") + k) - row.num(QStringLiteral("JCJC") + k) -
                              row.num(QStringLiteral("JCTS") + k) - row.num(QStringLiteral("JCGT") + k);
            row.set(QStringLiteral("JT") + k, jt);
            now[n] = jt + prior[n];
            // HJ adds up the running balances of the columns, not the movements of the day.
            hj += now[n];
        }
        for (int n = 1; n <= kSheetProducts; ++n) row.set(QStringLiteral("LJS%1").arg(n), now[n]);
        row.set(QStringLiteral("HJ"), hj);

        // True only if the day was already stored before this run, because its new balance is
        // entered at the end of the pass.
        if (balances.contains(dayKey)) {
            Sql u(QStringLiteral("UPDATE BBGC_JXSJXCMX SET "));
            // Only the figures are rewritten; the head columns, GLHH among them, keep what the
            // first insert gave them.
            for (int i = 0; i < row.columns().size(); ++i) {
                if (i) u << QLatin1Char(',');
                u << row.columns()[i] << QStringLiteral(" = ");
                u.bind(row.values()[i].toVariant());
            }
            u << QStringLiteral(" WHERE DH = ");
            u.bind(a.dh) << QStringLiteral(" AND HH = ");
            u.bind(hh) << QStringLiteral(" AND JYDATA = ");
            u.bind(dayKey);
            // Stops at the first failed write, as later days would otherwise build on a balance
            // that was not stored.
            if (!run.exec(u)) break;
        } else {
            Row head;
            head.set(QStringLiteral("DH"), a.dh);
            head.set(QStringLiteral("JYDATA"), dayKey);
            head.set(QStringLiteral("JYDATA1"), dayKey);
            head.set(QStringLiteral("HH"), hh);
            head.set(QStringLiteral("GLHH"), a.yue);
            for (int i = 0; i < row.columns().size(); ++i) head.set(row.columns()[i], row.values()[i]);
            if (!run.insert(table, head)) break;
        }
        // Replaces the balance read from the table, so that the next day opens with the
        // recalculated one.
        balances.insert(dayKey, now);
    }
    return run.finish();
}

}  // namespace qrn::server
