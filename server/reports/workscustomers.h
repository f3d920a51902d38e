#pragma once
// Pieces shared by the works customer reports: the customer rows of a unit and capped slots.
#include <QHash>
#include <climits>

#include "reportframe.h"

namespace qrn::server {

// A value as read, not trimmed; null reads as empty.
inline QString asRead(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// The number of a product slot with every slot above max counted as max; 0 when the product
// has no slot.
inline int cappedSlot(const QVariant& slot, int max) { return qMin(slotOf(slot, INT_MAX), max); }

// Customer rows of unit dh by HH (the first row of a number wins), columns as asked; rows holds
// the values with HH first.
struct UnitCustomers {
    db::ResultSet rs;
    QHash<double, int> byHh;
    // Column i (1-based after HH) of customer hh, as read; empty when the unit has no such
    // customer.
    QString field(double hh, int i) const {
        const int r = byHh.value(hh, -1);
        return r < 0 ? QString() : asRead(rs.rows[r][i]);
    }
    bool has(double hh) const { return byHh.contains(hh); }
};

// Reads KHLX, GLHH, DZ, MC (columns 1-4), then the further columns, of the unit's customers whose
// HH is among those of the statement hhs.
inline bool readCustomers(ReportRun& run, const QString& dh, const QString& further, const Sql& hhs,
                          UnitCustomers* out) {
    Sql q(QStringLiteral("SELECT Y.HH, Y.KHLX, Y.GLHH, Y.DZ, Y.MC") + further +
          QStringLiteral(" FROM QRNYHZL Y WHERE Y.DH = "));
    q.bind(dh) << QStringLiteral(" AND Y.HH IN (");
    q = q + hhs;
    q << QStringLiteral(") ORDER BY Y.XH");
    if (!run.select(q, &out->rs)) return false;
    for (int i = 0; i < out->rs.rows.size(); ++i)
        if (!out->byHh.contains(num(out->rs.rows[i][0]))) out->byHh.insert(num(out->rs.rows[i][0]), i);
    return true;
}

// The head of a customer's report row: key, type, unit, number, card, address and name; a
// number without a customer row of the unit gets type "0" and empty texts.
inline Row customerHead(const Period& p, const QString& dh, double hh, const UnitCustomers& c) {
    Row row;
    row.set(QStringLiteral("DATABB"), p.key());
    row.set(QStringLiteral("KHLX"), c.has(hh) ? c.field(hh, 1) : QStringLiteral("0"));
    row.set(QStringLiteral("DH"), dh);
    row.set(QStringLiteral("HH"), hh);
    row.set(QStringLiteral("GLHH"), c.field(hh, 2));
    row.set(QStringLiteral("DZ"), c.field(hh, 3));
    row.set(QStringLiteral("MC"), c.field(hh, 4));
    return row;
}

// The lines of unit dh in the period, as " FROM QRNLDZL L WHERE ..." (alias L). With slot, only
// the lines of products whose column slot of QRNWZZDMODEL (alias M, joined by linkColumn) is above 0.
inline Sql unitLines(const QString& dh, const Period& p, const QString& slot = QString(),
                     const QString& linkColumn = QStringLiteral("L.SPCODE")) {
    const Sql q(slot.isEmpty() ? QStringLiteral(" FROM QRNLDZL L WHERE ")
                               : QStringLiteral(" FROM QRNLDZL L, QRNWZZDMODEL M WHERE ") + linkColumn +
                                     QStringLiteral(" = M.SPCODE AND M.") + slot + QStringLiteral(" > 0 AND "));
    return q + unitDays(dh, p.from, p.to);
}

}  // namespace qrn::server
