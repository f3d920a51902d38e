// Deliverer commission reports (BB_SSTC): per day, what one deliverer delivered and earned,
// by product slot (rows "mx") or by customer type (rows "lx").
#include <QMap>

#include "reportframe.h"

namespace qrn::server {

namespace {

const QString kTable = QStringLiteral("BB_SSTC");
constexpr int kSlots = 20;

const QStringList kServices = {QStringLiteral("洗机"), QStringLiteral("修机"), QStringLiteral("消毒")};

// Sums of one numbered column of one day.
struct SlotSum {
    double sl = 0;
    double tc = 0;
    QString spcode;
};
using DaySlots = QMap<QDate, QMap<int, SlotSum>>;

// Reads rows (JYDATA, slot, sum SL, sum TC[, max SPCODE]) into sums per day and slot. Slots
// that name no column (outside 1..20) are left out; a day total uses slot 0.
bool readSlots(ReportRun& run, const Sql& q, DaySlots* out) {
    db::ResultSet rs;
    if (!run.select(q, &rs)) return false;
    for (const auto& r : rs.rows) {
        const int slot = static_cast<int>(num(r[1]));
        if (slot != 0 && slotOf(r[1]) == 0) continue;
        SlotSum& s = (*out)[dateOf(r[0])][slot];
        s.sl += num(r[2]);
        s.tc += num(r[3]);
        if (r.size() > 4 && text(r[4]) > s.spcode) s.spcode = text(r[4]);
    }
    return true;
}

// The lines of the shop, the deliverer and the period with one of kinds.
Sql lineFilter(const ReportArgs& a, const Period& p, const QStringList& kinds) {
    Sql q(QStringLiteral(" L.DH = "));
    q.bind(a.dh) << QStringLiteral(" AND L.SSY = ");
    q.bind(a.bz) << QStringLiteral(" AND L.JYLX IN ");
    q.in(kinds) << QStringLiteral(" AND ");
    return q.days(QStringLiteral("L.JYDATA"), p.from, p.to);
}

// XJSL and XJTC of a day: the dispenser services, quantity whole, commission in cents.
void writeServices(Row& row, const DaySlots& services, const QDate& day) {
    const SlotSum s = services.value(day).value(0);
    row.set(QStringLiteral("XJSL"), whole(s.sl));
    row.set(QStringLiteral("XJTC"), cents(s.tc));
}

Row dayRow(const ReportArgs& a, const Period& p, const QDate& day, const QString& mxhz) {
    Row row;
    row.set(QStringLiteral("DATABB"), p.key());
    row.set(QStringLiteral("JYDATA"), dayText(day));
    row.set(QStringLiteral("DH"), a.dh);
    row.set(QStringLiteral("SSY"), a.bz);
    row.set(QStringLiteral("SSYDM"), a.bz);
    row.set(QStringLiteral("ZW"), QStringLiteral("送水员"));
    row.set(QStringLiteral("SHGJ"), QStringLiteral("d"));
    row.set(QStringLiteral("MXHZ"), mxhz);
    for (const char* g : {"SSSL", "SSTC", "HPSL", "HPTC", "DHSL", "SHSL"}) row.zeros(QLatin1String(g), kSlots);
    for (const char* t : {"HJSSSL", "HJHPSL", "HJSSTC", "HJHPTC", "HJTC"}) row.set(QLatin1String(t), 0);
    return row;
}

void setTotals(Row& row) {
    row.set(QStringLiteral("HJSSSL"), row.sum(QStringLiteral("SSSL"), kSlots));
    row.set(QStringLiteral("HJHPSL"), row.sum(QStringLiteral("HPSL"), kSlots));
    row.set(QStringLiteral("HJSSTC"), cents(row.sum(QStringLiteral("SSTC"), kSlots)));
    row.set(QStringLiteral("HJHPTC"), cents(row.sum(QStringLiteral("HPTC"), kSlots)));
    row.set(QStringLiteral("HJTC"), cents(row.num(QStringLiteral("HJSSTC")) + row.num(QStringLiteral("HJHPTC")) +
                                          row.num(QStringLiteral("XJTC"))));
}

bool deleteOld(ReportRun& run, const ReportArgs& a, const Period& p, const QString& mxhz) {
    Sql q(QStringLiteral("DELETE FROM BB_SSTC WHERE DATABB = "));
    q.bind(p.key()) << QStringLiteral(" AND DH = ");
    q.bind(a.dh) << QStringLiteral(" AND (SSY = ");
    q.bind(a.bz) << QStringLiteral(" OR SSYDM = ");
    q.bind(a.bz) << QStringLiteral(") AND MXHZ = ");
    q.bind(mxhz);
    return run.exec(q);
}

// One column group of the "mx" rows: quantity into qty<n>, commission into tc<n> (added when
// addTc), highest product code into SPCODE<n>.
struct MxGroup {
    QStringList kinds;
    const char* qty;
    const char* tc;
    bool addTc;
};

const MxGroup kMxGroups[] = {
    {{QStringLiteral("提成"), QStringLiteral("批发"), QStringLiteral("分销"), QStringLiteral("出仓"),
      QStringLiteral("补水"), QStringLiteral("月结"), QStringLiteral("销售"), QStringLiteral("送货"),
      QStringLiteral("赠送"), QStringLiteral("收票")},
     "SSSL",
     "SSTC",
     false},
    {{QStringLiteral("回桶"), QStringLiteral("多回"), QStringLiteral("盈桶")}, "DHSL", "HPTC", true},
    {{QStringLiteral("出仓"), QStringLiteral("批发"), QStringLiteral("分销"), QStringLiteral("少回"),
      QStringLiteral("亏桶")},
     "SHSL",
     "HPTC",
     true},
};

const QStringList kLxKinds = {QStringLiteral("批发"), QStringLiteral("分销"), QStringLiteral("出仓"),
                              QStringLiteral("补水"), QStringLiteral("月结"), QStringLiteral("销售"),
                              QStringLiteral("送货"), QStringLiteral("赠送"), QStringLiteral("收票")};

// One column group of the "lx" rows: barrelled (codes "1...") or bottled (codes "2...") water by
// the customer's type, with the type's rate.
struct LxGroup {
    const char* codeStart;
    const char* rate;
    const char* qty;
    const char* tc;
};

const LxGroup kLxGroups[] = {{"1%", "SSTC", "SSSL", "SSTC"}, {"2%", "SSTC1", "HPSL", "HPTC"}};

}  // namespace

QString gensstc(Session& s, const ReportArgs& a) {
    ReportRun run(s);
    Period p;
    if (!run.readPeriod(a, &p) || !deleteOld(run, a, p, QStringLiteral("mx"))) return run.finish();

    QList<DaySlots> groups;
    for (const MxGroup& g : kMxGroups) {
        Sql q(QStringLiteral("SELECT L.JYDATA, M.BBCOL2, SUM(L.SL), SUM(L.TC), MAX(M.SPCODE)"
                             " FROM QRNLDZL L, QRNWZZDMODEL M WHERE L.SPCODE = M.SPCODE AND L.RZBZ = 3"
                             " AND M.BBCOL2 > 0 AND"));
        groups.append(DaySlots());
        if (!readSlots(run, q + lineFilter(a, p, g.kinds) + Sql(QStringLiteral(" GROUP BY L.JYDATA, M.BBCOL2")),
                       &groups.last()))
            return run.finish();
    }
    DaySlots services;
    if (!readSlots(run,
                      Sql(QStringLiteral("SELECT L.JYDATA, 0, SUM(L.SL), SUM(L.TC) FROM QRNLDZL L"
                                         " WHERE L.RZBZ = 3 AND")) +
                          lineFilter(a, p, kServices) + Sql(QStringLiteral(" GROUP BY L.JYDATA")),
                      &services))
        return run.finish();

    QVector<Row> rows;
    for (const QDate& day : p.days()) {
        Row row = dayRow(a, p, day, QStringLiteral("mx"));
        writeServices(row, services, day);
        for (int g = 0; g < groups.size(); ++g) {
            const MxGroup& mg = kMxGroups[g];
            const auto cols = groups[g].value(day);
            for (auto it = cols.begin(); it != cols.end(); ++it) {
                const QString n = QString::number(it.key());
                const QString tc = QLatin1String(mg.tc) + n;
                row.set(QLatin1String(mg.qty) + n, whole(it->sl));
                row.set(tc, mg.addTc ? cents(row.num(tc) + cents(it->tc)) : cents(it->tc));
                // The highest product code of the column over all its groups.
                const QString sp = QStringLiteral("SPCODE") + n;
                if (it->spcode > row.value(sp).toString()) row.set(sp, it->spcode);
            }
        }
        for (int n = 1; n <= kSlots; ++n) {
            const QString k = QString::number(n);
            row.set(QStringLiteral("HPSL") + k, (row.num(QStringLiteral("SSSL") + k) +
                                                      row.num(QStringLiteral("DHSL") + k) -
                                                      row.num(QStringLiteral("SHSL") + k)));
        }
        setTotals(row);
        // Days without deliveries or commission are left out.
        if (row.num(QStringLiteral("HJSSSL")) + row.num(QStringLiteral("HJTC")) == 0) continue;
        rows.append(row);
    }
    run.insertAll(kTable, rows);
    return run.finish();
}

QString gensstclx(Session& s, const ReportArgs& a) {
    ReportRun run(s);
    Period p;
    if (!run.readPeriod(a, &p) || !deleteOld(run, a, p, QStringLiteral("lx"))) return run.finish();

    // Customer types are the codes of category KHLX only, so a line counts in one column.
    QList<DaySlots> groups;
    for (const LxGroup& g : kLxGroups) {
        Sql q(QStringLiteral("SELECT L.JYDATA, B.BH, SUM(L.SL), SUM(B.") + QLatin1String(g.rate) +
              QStringLiteral(" * L.SL) FROM QRNLDZL L, QRNYHZL Y, QRNBZDM B"
                             " WHERE Y.HH = L.HH AND Y.DH = L.DH AND B.SM = Y.KHLX AND B.BM = 'KHLX'"
                             " AND B.BH > 0 AND L.SPCODE LIKE '") +
              QLatin1String(g.codeStart) + QStringLiteral("' AND"));
        groups.append(DaySlots());
        if (!readSlots(run, q + lineFilter(a, p, kLxKinds) + Sql(QStringLiteral(" GROUP BY L.JYDATA, B.BH")),
                       &groups.last()))
            return run.finish();
    }
    DaySlots wholesale;
    if (!readSlots(run,
                   Sql(QStringLiteral("SELECT L.JYDATA, 3, SUM(L.SL), SUM(L.TC) FROM QRNLDZL L WHERE")) +
                       lineFilter(a, p, {QStringLiteral("提成")}) + Sql(QStringLiteral(" GROUP BY L.JYDATA")),
                   &wholesale))
        return run.finish();
    // Service commission: the rate of the transaction type's code (category JYLX).
    DaySlots services;
    if (!readSlots(run,
                      Sql(QStringLiteral("SELECT L.JYDATA, 0, SUM(L.SL), SUM(COALESCE(B.SSTC, 0) * L.SL)"
                                         " FROM QRNLDZL L LEFT JOIN QRNBZDM B ON B.SM = L.JYLX AND B.BM = 'JYLX'"
                                         " WHERE")) +
                          lineFilter(a, p, kServices) + Sql(QStringLiteral(" GROUP BY L.JYDATA")),
                      &services))
        return run.finish();

    QVector<Row> rows;
    for (const QDate& day : p.days()) {
        Row row = dayRow(a, p, day, QStringLiteral("lx"));
        for (int g = 0; g < groups.size(); ++g) {
            const LxGroup& lg = kLxGroups[g];
            const auto cols = groups[g].value(day);
            for (auto it = cols.begin(); it != cols.end(); ++it) {
                const QString n = QString::number(it.key());
                row.set(QLatin1String(lg.qty) + n, whole(it->sl));
                row.set(QLatin1String(lg.tc) + n, cents(it->tc));
                row.set(QStringLiteral("SPCODE") + n, n);
            }
        }
        // The wholesale commission is added into column 3, beside the customer type of BH 3.
        const SlotSum w = wholesale.value(day).value(3);
        row.set(QStringLiteral("SSSL3"), row.num(QStringLiteral("SSSL3")) + whole(w.sl));
        row.set(QStringLiteral("SSTC3"), cents(row.num(QStringLiteral("SSTC3")) + cents(w.tc)));
        row.set(QStringLiteral("SPCODE3"), QStringLiteral("3"));
        writeServices(row, services, day);
        setTotals(row);
        if (row.num(QStringLiteral("HJTC")) == 0) continue;
        rows.append(row);
    }
    run.insertAll(kTable, rows);
    return run.finish();
}

}  // namespace qrn::server
