// Pair lists (BB_SKFKMX): outgoing lines of every unit (cards taken in, transfers out, goods
// transferred out, buckets out) each beside its partner line, with unit names for unit codes.
#include <QMap>

#include "reportframe.h"

namespace qrn::server {

namespace {

const QString kTable = QStringLiteral("BB_SKFKMX");

// The strings are UTF-8 literals, so the two kinds go through QString::fromUtf8 before they are
// bound; code is compared exactly, case included.
struct PairWords {
    const char* code;
    const char* outgoing;
    const char* partner;
};

const PairWords kPairs[] = {
    {"bb_skfkmx", "收卡", "发卡"},
    {"bb_zczrmx", "转出", "转入"},
    {"bb_dcdrmx", "调出", "调入"},
    {"bb_ctrtmx", "出桶", "入桶"},
};

// Aggregate-initialised in readLines, so the member order matters. sl stays as read from the
// database and is rounded only when a row is written.
struct Line {
    double xh = 0;
    QString dh, glhh, djhm;
    QVariant sl;
    QDate day;
};

// Appends to out, by day and then XH; that order is what makes findPartner's first hit the
// earliest line. An empty card means no card filter.
bool readLines(ReportRun& run, const Period& p, const QStringList& kinds, const QString& card,
               QVector<Line>* out) {
    Sql q(
        QStringLiteral("SELECT L.XH, L.DH, L.GLHH, L.SL, L.JYDATA, L.DJHM FROM QRNLDZL L WHERE L.JYLX IN "));
    q.in(kinds) << QStringLiteral(" AND ");
    q.days(QStringLiteral("L.JYDATA"), p.from, p.to);
    if (!card.isEmpty()) (q << QStringLiteral(" AND L.GLHH = ")).bind(card);
    q << QStringLiteral(" ORDER BY L.JYDATA, L.XH");
    db::ResultSet rs;
    if (!run.select(q, &rs)) return false;
    // The braces follow Line's member order, not the SELECT's, so DJHM (r[5]) comes before SL
    // (r[3]).
    for (const auto& r : rs.rows)
        out->append({num(r[0]), text(r[1]), text(r[2]), text(r[5]), r[3], dateOf(r[4])});
    return true;
}

// If a unit code occurs twice, the row read last gives the name.
bool readUnitNames(ReportRun& run, QHash<QString, QString>* out) {
    db::ResultSet rs;
    if (!run.select(Sql(QStringLiteral("SELECT DH, MC FROM QRNXTCS")), &rs)) return false;
    for (const auto& r : rs.rows) out->insert(text(r[0]), text(r[1]));
    return true;
}

// The partner of an outgoing line: an unused partner line of the same document, else of the
// same card, the earliest first.
int findPartner(const Line& out, const QVector<Line>& partners, const QVector<bool>& used) {
    // The whole list is tried by document before any card is compared. With partners (D2, card 7)
    // and (D1, card 9), a line of document D1 and card 7 gets the second, although the first
    // shares its card.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < partners.size(); ++i) {
            const Line& c = partners[i];
            // The XH test keeps a line from being its own partner: genskfkmxkh reads 发卡 lines into
            // both lists.
            if (used[i] || c.xh == out.xh) continue;
            // Empty numbers never match, otherwise lines without a document or card would pair
            // with each other.
            const bool same = pass == 0 ? !out.djhm.isEmpty() && c.djhm == out.djhm
                                        : !out.glhh.isEmpty() && c.glhh == out.glhh;
            if (same) return i;
        }
    return -1;
}

// An unknown code gives a null value, so the column is written as NULL rather than with the bare
// code.
QVariant unitName(const QHash<QString, QString>& units, const QString& dh) {
    auto it = units.constFind(dh);
    return it == units.constEnd() ? QVariant() : QVariant(*it);
}

// One row per outgoing line, beside its partner.
bool writePairs(ReportRun& run, const Period& p, const QString& bbdm, const QVector<Line>& outgoing,
                const QVector<Line>& partners) {
    QHash<QString, QString> units;
    if (!readUnitNames(run, &units)) return false;
    // Parallel to partners. Each partner is used once, so when two outgoing lines fit the same
    // one, the earlier line gets it.
    QVector<bool> used(partners.size(), false);
    QVector<Row> rows;
    for (const Line& o : outgoing) {
        Row row;
        row.set(QStringLiteral("DATABB"), p.key());
        row.set(QStringLiteral("DH"), unitName(units, o.dh));
        row.set(QStringLiteral("GLHH"), o.glhh);
        row.set(QStringLiteral("JYDATA"), o.day);
        row.set(QStringLiteral("SL"), whole(num(o.sl)));
        // Values for a line without a partner. Setting them on every row also keeps the column
        // order the same throughout, so the rows share one layout; a partner found below only
        // replaces the values.
        row.set(QStringLiteral("FKSL"), 0);
        row.set(QStringLiteral("FKGLHH"), QStringLiteral("0"));
        row.set(QStringLiteral("FKJYDATA"), QVariant());
        row.set(QStringLiteral("FKDH"), QVariant());
        const int i = findPartner(o, partners, used);
        if (i >= 0) {
            used[i] = true;
            const Line& c = partners[i];
            row.set(QStringLiteral("FKSL"), whole(num(c.sl)));
            row.set(QStringLiteral("FKGLHH"), c.glhh);
            row.set(QStringLiteral("FKJYDATA"), c.day);
            row.set(QStringLiteral("FKDH"), unitName(units, c.dh));
        }
        row.set(QStringLiteral("DJHM"), o.djhm);
        row.set(QStringLiteral("BBDM"), bbdm);
        rows.append(row);
    }
    return run.insertAll(kTable, rows);
}

}  // namespace

// The pair of kinds is chosen by a.bbdm; an unknown code is refused before any row is removed.
QString genskfkmx(Session& s, const ReportArgs& a) {
    ReportRun run(s);
    Period p;
    if (!run.readPeriod(a, &p)) return run.finish();
    const PairWords* words = nullptr;
    for (const PairWords& w : kPairs)
        if (a.bbdm == QLatin1String(w.code)) words = &w;
    if (!words) {
        run.fail(QStringLiteral("报表代码错误:") + a.bbdm);
        return run.finish();
    }
    QVector<Line> outgoing, partners;
    // Each step runs only if the one before succeeded. A failure is already recorded in run, so
    // finish() rolls back the removal too and the previous rows remain.
    if (run.removeRows(kTable, {{"DATABB", p.key()}, {"BBDM", a.bbdm}}) &&
        readLines(run, p, {QString::fromUtf8(words->outgoing)}, QString(), &outgoing) &&
        readLines(run, p, {QString::fromUtf8(words->partner)}, QString(), &partners))
        writePairs(run, p, a.bbdm, outgoing, partners);
    return run.finish();
}

// The list for one card, a.bz, stored under bb_skfkmx whatever a.bbdm says. Here 发卡 lines get rows
// of their own besides serving as partners.
QString genskfkmxkh(Session& s, const ReportArgs& a) {
    ReportRun run(s);
    Period p;
    if (!run.readPeriod(a, &p)) return run.finish();
    const QString bbdm = QStringLiteral("bb_skfkmx");
    QVector<Line> lines, partners;
    // GLHH in the key leaves the rows of other cards for the same period in place.
    if (run.removeRows(kTable, {{"DATABB", p.key()}, {"BBDM", bbdm}, {"GLHH", a.bz}}) &&
        readLines(run, p, {QStringLiteral("收卡"), QStringLiteral("发卡")}, a.bz, &lines) &&
        readLines(run, p, {QStringLiteral("发卡")}, QString(), &partners))
        writePairs(run, p, bbdm, lines, partners);
    return run.finish();
}

}  // namespace qrn::server
