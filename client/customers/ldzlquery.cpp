// The queries of the transaction list.
#include "ldzlquery.h"

#include "clientdataset.h"
#include "dataaccess.h"
#include "definevar.h"
#include "pricerule.h"
#include "qrndm.h"
#include "scratchquery.h"
#include "sqlbinder.h"

namespace qrn::client {

namespace {

using Builder = SqlBinder;

// Builds one class group's condition. With the box on and every item ticked, the class letter
// alone decides, so rows of a type that is not in the list come along too. Otherwise the ticks
// narrow it. In a branch, rows with JYLX '0', null or blank are kept whatever is ticked; in a
// works, a group without ticks gives an empty text, which buildldzlquery leaves out.
QString group(Builder& b, const CheckGroup& g, bool works) {
    const QString cls = "A.DJLX = " + b.bind(g.letter);
    if (g.box && g.allTicked) return cls;
    if (works)
        return g.ticked.isEmpty() ? QString() : cls + " AND " + b.in(QStringLiteral("A.JYLX"), g.ticked);
    QString types = QStringLiteral("A.JYLX = '0' OR A.JYLX IS NULL OR A.JYLX = ''");
    if (!g.ticked.isEmpty()) types = b.in(QStringLiteral("A.JYLX"), g.ticked) + " OR " + types;
    return cls + " AND (" + types + ")";
}

// The staff member by code or by name.
QString staff(Builder& b, const QString& column, const StaffPick& s) {
    const QString dm = b.bind(s.dm);
    const QString sm = b.bind(s.sm);
    return "(" + column + " = " + dm + " OR " + column + " = " + sm + ")";
}

}  // namespace

LdzlQuery buildldzlquery(const LdzlQueryInput& in) {
    Builder b;
    QStringList where;
    // The two query modes list posted and unposted rows together; every other mode shows one state
    // at a time.
    const bool queryOnly = in.mode == QLatin1String("ldzlcx") || in.mode == QLatin1String("gcldzlcx");
    if (!queryOnly) where << (in.posted ? QStringLiteral("A.RZBZ = 3") : QStringLiteral("A.RZBZ = 0"));
    if (in.dateOn) {
        // A hidden, invalid or equal end date makes this a one-day query. The upper bound is the
        // day after the end, exclusive, so times within the last day still count: 1 to 5 March
        // becomes >= 1 March and < 6 March.
        const QDate to = (in.toVisible && in.to != in.from && in.to.isValid()) ? in.to : in.from;
        const QString d0 = b.bind(in.from);
        const QString d1 = b.bind(to.addDays(1));
        where << "A.JYDATA >= " + d0 + " AND A.JYDATA < " + d1;
    }
    if (in.unitOn && !in.unit.trimmed().isEmpty()) where << "A.DH = " + b.bind(in.unit.trimmed());
    if (!in.all) {
        if (in.spcode) where << "A.SPCODE = " + b.bind(*in.spcode);
        if (in.codePrefix) where << "A.SPCODE LIKE " + b.bind(in.codePrefix->trimmed() + "%");
        if (in.djhm) where << "A.DJHM = " + b.bind(in.djhm->trimmed());
        if (in.drdh && !in.works) where << "A.DRDH = " + b.bind(in.drdh->trimmed());
        if (in.returnPrefix) {
            const QString p = b.bind(in.returnPrefix->trimmed() + "%");
            where << "(A.SPCODEH LIKE " + p + " OR A.SPCODE1 LIKE " + p + ")";
        }
        if (in.card) {
            // For a card without a customer cardHh is "0". A branch can still match such a card
            // through GLHH; a works goes by HH alone.
            const QString hh = "A.HH = " + b.bind(keyvalue(in.cardHh));
            where << (in.works ? hh : "(" + hh + " OR A.GLHH = " + b.bind(in.card->trimmed()) + ")");
        }
        if (in.ssy) where << staff(b, QStringLiteral("A.SSY"), *in.ssy);
        if (in.jsr) where << staff(b, QStringLiteral("A.JSR"), *in.jsr);
    }
    // Class groups are alternatives, so they are joined by OR inside one bracket. When no group
    // gives a condition, 1 = 0 makes the list empty instead of unfiltered.
    QStringList classes;
    for (const CheckGroup& g : in.groups) {
        const QString c = group(b, g, in.works);
        if (!c.isEmpty()) classes << "(" + c + ")";
    }
    where << (classes.isEmpty() ? QStringLiteral("1 = 0") : "(" + classes.join(QStringLiteral(" OR ")) + ")");
    if (!(in.payment.box && in.payment.allTicked))
        where << (in.payment.ticked.isEmpty() ? QStringLiteral("1 = 0")
                                              : b.in(QStringLiteral("A.FKFS"), in.payment.ticked));

    // One customer condition at most: the last ticked of 业务员, 类型, 区域.
    QString customer;
    if (!in.all) {
        if (in.ywy) customer = "Y.YWJL = " + b.bind(*in.ywy);
        if (in.khlx) customer = "Y.KHLX = " + b.bind(*in.khlx);
        if (in.dy) customer = "Y.DY LIKE " + b.bind(*in.dy + "%");
    }
    // Works lists go by card unless a customer kind or area condition applies.
    QString order = QStringLiteral("A.SSY, A.DJHM");
    if (in.works && (in.all || (!in.khlx && !in.dy))) order = QStringLiteral("A.GLHH, A.DJHM");
    LdzlQuery q;
    if (customer.isEmpty()) {
        q.sql =
            "SELECT A.* FROM QRNLDZL A WHERE " + where.join(QStringLiteral(" AND ")) + " ORDER BY " + order;
    } else {
        where << customer;
        // QRNYHZL is joined only for a customer condition, because the join drops rows whose HH
        // has no customer there.
        q.sql = "SELECT A.* FROM QRNLDZL A, QRNYHZL Y WHERE Y.HH = A.HH AND " +
                where.join(QStringLiteral(" AND ")) + " ORDER BY " + order;
    }
    q.params = b.params;
    return q;
}

// When several customers hold the card, the one with the lowest XH is taken. A failed query gives
// "0", just like an unknown card.
QString cardtohh(const QString& glhh, const QString& dh) {
    ClientDataSet c;
    QString sql = QStringLiteral("SELECT HH FROM QRNYHZL WHERE GLHH = :g");
    QVariantMap p{{QStringLiteral("g"), glhh.trimmed()}};
    if (!dh.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND DH = :dh");
        p.insert(QStringLiteral("dh"), dh.trimmed());
    }
    if (!scratchquery(c, sql + QStringLiteral(" ORDER BY XH"), p) || c.isEmpty()) return QStringLiteral("0");
    return QString::number(qint64(c.value(QStringLiteral("HH")).toDouble()));
}

}  // namespace qrn::client
