// The rules of payment registration.
#include "sdjrules.h"

#include <cmath>

#include "clientdataset.h"
#include "numtext.h"
#include "pricerule.h"

namespace qrn::client {

namespace {

const QString kJsbz = QStringLiteral("JSBZ");
const QString kQs = QStringLiteral("QS");

double num(const ClientDataSet& ds, int row, const QString& field) { return ds.value(row, field).toDouble(); }

// Just the value 1 is a tick; a null JSBZ or another number counts as unticked.
bool ticked(const ClientDataSet& ds, int row) { return ds.value(row, kJsbz).toInt() == 1; }

// Writes the working columns of one row (they stay in the client set).
void setwork(ClientDataSet& ds, int row, bool tick, double qs) {
    // Moves the current row to the one written, so a caller that loops has to put the position
    // back, as eachrow does.
    ds.setRecNo(row);
    ds.setValue(kJsbz, tick ? 1 : 0);
    ds.setValue(kQs, qs);
    ds.post();
}

// Runs f over every row with the controls held back, and keeps the current row.
template <class F>
void eachrow(ClientDataSet& ds, F f) {
    // A closed set is skipped without a call to f. The position is read before the loop because
    // setwork moves it; a negative recNo means there was no current row to return to.
    if (!ds.active()) return;
    const int keep = ds.recNo();
    ds.disableControls();
    for (int r = 0; r < ds.recordCount(); ++r) f(r);
    if (keep >= 0) ds.setRecNo(keep);
    ds.enableControls();
}

// A cell as text, numbers in the general form the server reads back.
QString cell(const ClientDataSet& ds, int row, const char* field) {
    const QVariant v = ds.value(row, QLatin1String(field));
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) return numtostr(v.toDouble());
    return v.toString();
}

// Text is read by its first ten characters, so a time part behind the day is ignored. Text in
// another form gives an invalid date, which sdjmdy turns into an empty string.
QDate dateof(const QVariant& v) {
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
    return QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
}

const QString kOpenPayments = QStringLiteral("FKFS IN ('欠款', '月结', '未结')");
const QString kReceiptTypes = QStringLiteral("JYLX IN ('收款', '付款')");

}  // namespace

// The format pads to eight characters, hence the trim. A tiny negative such as -0.004 prints as
// "-0.00" and is shown without its sign.
QString sdjmoney(double v) {
    const QString t = QString::asprintf("%8.2f", v).trimmed();
    return t == QLatin1String("-0.00") ? QStringLiteral("0.00") : t;
}

double sdjvalue(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

QString sdjmdy(const QDate& d) { return d.toString(QStringLiteral("MM/dd/yyyy")); }

// The search text travels as the bound value :v, with "%" appended for a prefix match. With
// Address or Name an empty text leaves the pattern "%", which matches any row whose column is not
// null.
SdjQuery sdjcustomerquery(SdjSearchBy by, const QString& text, bool payments, const QString& unit,
                          bool allUnits) {
    SdjQuery q;
    q.sql = QStringLiteral("SELECT XH, DH, HH, GLHH, DZ, MC, DHHM, YE, FKFS, YJRQ FROM QRNYHZL WHERE ");
    switch (by) {
        case SdjSearchBy::Card:
            q.sql += QStringLiteral("GLHH = :v");
            q.params.insert(QStringLiteral("v"), text);
            break;
        case SdjSearchBy::Address:
            q.sql += QStringLiteral("DZ LIKE :v");
            q.params.insert(QStringLiteral("v"), text + QLatin1Char('%'));
            break;
        case SdjSearchBy::Name:
            q.sql += QStringLiteral("MC LIKE :v");
            q.params.insert(QStringLiteral("v"), text + QLatin1Char('%'));
            break;
        case SdjSearchBy::None:
            // A condition that is false for each row keeps the WHERE clause complete, so the AND
            // parts below can still be appended.
            q.sql += QStringLiteral("1 = 0");
            break;
    }
    // Payments are tested first, so unit and allUnits have no effect on them and :dh is not bound.
    if (payments) {
        q.sql += QStringLiteral(" AND LX IN (1, 2)");
    } else if (!allUnits) {
        q.sql += QStringLiteral(" AND DH = :dh");
        q.params.insert(QStringLiteral("dh"), unit);
    }
    return q;
}

SdjQuery sdjitemsquery(const QVariant& hh, bool dated, const QDate& from, const QDate& to) {
    SdjQuery q;
    q.sql = QStringLiteral(
        "SELECT GLHH, MC, DZ, PCH, XH, HH, DH, JSBZ, DJHM, JYDATA, SPCODE, SPNAME, SL, DJ, JE, SS, "
        "JE - SS AS QS, JYLX, DJLX, SSY, TC, FKFS, JSR, JKE, ZJE, XDHM, BZ FROM QRNLDZL WHERE HH = :hh");
    q.params.insert(QStringLiteral("hh"), hh);
    if (dated) {
        // The upper bound is the day after to, exclusive, so rows of the last day that carry a
        // time are still found: with to on the 5th, d1 is the 6th.
        q.sql += QStringLiteral(" AND JYDATA >= :d0 AND JYDATA < :d1");
        q.params.insert(QStringLiteral("d0"), from);
        q.params.insert(QStringLiteral("d1"), to.addDays(1));
    }
    // XH after the date keeps the order of one day's items the same on every engine.
    q.sql += QStringLiteral(" AND RZBZ = 3 AND ") + kOpenPayments + QStringLiteral(" ORDER BY JYDATA, XH");
    return q;
}

SdjQuery sdjreceiptsquery(const QVariant& hh) {
    return {QStringLiteral("SELECT * FROM QRNLDZL WHERE HH = :hh AND RZBZ = 3 AND ") + kReceiptTypes +
                QStringLiteral(" ORDER BY JYDATA DESC, XH DESC"),
            {{QStringLiteral("hh"), hh}}};
}

SdjQuery sdjlatestbatchquery(const QVariant& hh) {
    // MAX without GROUP BY gives exactly one row; its PCH is null when the customer has no such
    // rows.
    return {QStringLiteral("SELECT MAX(PCH) AS PCH FROM QRNLDZL WHERE HH = :hh AND ") + kReceiptTypes,
            {{QStringLiteral("hh"), hh}}};
}

double sdjtickall(ClientDataSet& items) {
    double sum = 0;
    eachrow(items, [&](int r) {
        // QS is read before setwork replaces it with the rounded value. Two items of 1.004 are
        // stored as 1.00 each, while the sum returned is 2.008.
        const double qs = num(items, r, kQs);
        sum += qs;
        setwork(items, r, true, roundcents(qs));
    });
    return sum;
}

// Example: 100 over ticked items of 60, 30, 25 and 10 leaves 40, then 10, then -15. The third item
// therefore gets 10 and the fourth is unticked with QS 0. The starting point is the QS already in
// the set; JE and SS are not read again, so a QS cut by an earlier run stays cut.
void sdjallocate(ClientDataSet& items, double available) {
    bool overdrawn = false;
    eachrow(items, [&](int r) {
        // This test comes before the tick test, so unticked rows after the overdrawn one have
        // their QS reset to 0 as well.
        if (overdrawn) {
            setwork(items, r, false, 0);
            return;
        }
        if (!ticked(items, r)) return;
        const double before = available;
        // Cents throughout, so that an amount that covers an item exactly leaves exactly 0.
        available = roundcents(available - num(items, r, kQs));
        if (available < 0) {
            // When the item before used up the amount exactly, before is 0 and this row stays
            // ticked with QS 0 for the moment; the second pass unticks it. The test on before also
            // turns a negative starting amount into 0.
            setwork(items, r, true, before > 0 ? roundcents(before) : 0);
            overdrawn = true;
        }
    });
    // A separate pass, because a QS of 0 can come from the overdraw step as well as from the data,
    // and sdjsavecalls sends a call for each row still ticked.
    eachrow(items, [&](int r) {
        if (ticked(items, r) && num(items, r, kQs) == 0) setwork(items, r, false, 0);
    });
}

double sdjtoggle(ClientDataSet& items) {
    const int r = items.recNo();
    // Without an open set or a current row nothing is changed, and 0 leaves the caller's received
    // amount as it was.
    if (!items.active() || r < 0) return 0;
    // Taken from JE and SS rather than from QS, since QS is 0 on an unticked row. With JE 50 and
    // SS 20, ticking sets QS to 30 and returns 30; unticking sets QS to 0 and returns -30.
    const double open = roundcents(num(items, r, QStringLiteral("JE")) - num(items, r, QStringLiteral("SS")));
    const bool tick = !ticked(items, r);
    setwork(items, r, tick, tick ? open : 0);
    return tick ? open : -open;
}

QString SdjClosing::caption() const { return credit ? kSdjCreditCaption : kSdjOwedCaption; }

// With ye 20, received 100 and receivable 90 the figure is 30, a credit. With ye -50, received 30
// and receivable 0 it is -20, shown as 20 owed. A figure of exactly 0 falls on the owed side.
SdjClosing sdjclosing(double ye, double received, double receivable) {
    const double figure = ye + received - receivable;
    if (figure > 0) return {true, figure};
    return {false, std::abs(figure)};
}

// The arguments are positional: both kinds of list built here and the one of sdjcancelcall have 21
// entries with the same layout, so an entry added or moved in one must be changed in the others
// too.
QVector<QStringList> sdjsavecalls(ClientDataSet& items, const SdjSave& s) {
    const QString jydata = sdjmdy(s.jydata);
    QString jhxd = s.payments ? QStringLiteral("jh") : QStringLiteral("xd");
    QVector<QStringList> calls;
    // A set that is not open counts as one without items and gives the prepayment. A set that has
    // items but no ticked one gives an empty list, so nothing is sent.
    if (!items.active() || items.isEmpty()) {
        calls << QStringList{s.pch,
                             jydata,
                             s.hh,
                             s.dh,
                             QStringLiteral("0"),
                             QStringLiteral("预收"),
                             QStringLiteral("1001"),
                             QStringLiteral("预收款项"),
                             jydata,
                             numtostr(s.jke),
                             numtostr(s.xj),
                             numtostr(0),
                             numtostr(s.ye),
                             QStringLiteral("save"),
                             jhxd,
                             QString(),
                             s.fkfs,
                             s.jsr,
                             QString(),
                             QString(),
                             QString()};
        return calls;
    }
    // Posted before the rows are read, so that an edit still pending in the current row is settled
    // first.
    items.post();
    double jke = s.jke, xj = s.xj, ye = s.ye;
    for (int r = 0; r < items.recordCount(); ++r) {
        auto text = [&](const char* f) { return cell(items, r, f); };
        // A supplier's rebate is booked as a payment, and so is every item after it.
        if (text("DJLX").trimmed() == QLatin1String("J") && text("JYLX").trimmed() == QStringLiteral("返利"))
            jhxd = QStringLiteral("jh");
        const double je = roundcents(num(items, r, QStringLiteral("JE")));
        const double ss = roundcents(num(items, r, QStringLiteral("SS")));
        const double qs = roundcents(num(items, r, kQs));
        // The difference is rounded again because subtracting cents in binary can leave a tiny
        // remainder. JE 100, SS 40 and QS 60 give 0, settled; QS 50 leaves 10 and the item stays
        // open as 月结.
        const QString wcbz = roundcents(je - ss - qs) == 0 ? QStringLiteral("已结") : QStringLiteral("月结");
        // Placed after the rebate test, so an unticked rebate row also switches jhxd for the rows
        // that follow it.
        if (!ticked(items, r)) continue;
        calls << QStringList{s.pch,
                             jydata,
                             text("HH"),
                             text("DH"),
                             text("XH"),
                             text("DJHM"),
                             text("SPCODE"),
                             text("SPNAME"),
                             sdjmdy(dateof(items.value(r, QStringLiteral("JYDATA")))),
                             numtostr(jke),
                             numtostr(xj),
                             numtostr(qs),
                             numtostr(ye),
                             QStringLiteral("save"),
                             jhxd,
                             wcbz,
                             s.fkfs,
                             s.jsr,
                             QString(),
                             text("DJLX"),
                             text("JYLX")};
        // Cleared after a ticked row was added, not after row 0, so the figures go out with the
        // first ticked row wherever it stands and are not counted again for later ones.
        jke = xj = ye = 0;
    }
    return calls;
}

// Reads the current row of receipts, so the caller must have positioned the set on a row of the
// batch to cancel.
QStringList sdjcancelcall(const ClientDataSet& receipts, bool payments) {
    QStringList a{receipts.text(QStringLiteral("PCH")), QString(), receipts.text(QStringLiteral("HH")),
                  receipts.text(QStringLiteral("DH"))};
    // Nine empty entries put "cancel" in the 14th place, where a save has "save"; the four further
    // down bring DJLX and JYLX to places 20 and 21.
    for (int i = 0; i < 9; ++i) a << QString();
    a << QStringLiteral("cancel") << (payments ? QStringLiteral("jh") : QStringLiteral("xd"));
    for (int i = 0; i < 4; ++i) a << QString();
    a << receipts.text(QStringLiteral("DJLX")) << receipts.text(QStringLiteral("JYLX"));
    return a;
}

}  // namespace qrn::client
