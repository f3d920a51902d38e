// The rules of the water-ticket register.
#include "ticketrules.h"

#include <QCryptographicHash>

#include "clientdataset.h"
#include "gbkencode.h"

namespace qrn::client {

namespace {

constexpr int kSeriesWidth = 8;

// Surrounding blanks are accepted. Empty text, other characters or a value beyond 64 bits fail,
// and *n is then 0, so callers must look at the result before using it.
bool wholeNumber(const QString& text, qint64* n) {
    bool ok = false;
    *n = text.trimmed().toLongLong(&ok);
    return ok;
}

// The width is a minimum: a number with more digits is written in full, not cut.
QString padded(qint64 n, int width) { return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0')); }

// A date range as a condition on field: from the first day to the last inclusive.
QString dayRange(const QString& field, const QDate& from, const QDate& to, QVariantMap& p) {
    // The names d0 and d1 are fixed, so a statement can hold just one such range. The exclusive
    // bound on the following day takes in times during the last day.
    p.insert(QStringLiteral("d0"), from);
    p.insert(QStringLiteral("d1"), to.addDays(1));
    return field + QStringLiteral(" >= :d0 AND ") + field + QStringLiteral(" < :d1");
}

}  // namespace

// Example: "AB00000098" with offset 3 splits into "AB" and "00000098" and gives "AB00000101".
// Counting past the width lengthens the number: "99999999" with offset 1 gives "100000000".
bool gensphm(const QString& start, qint64 offset, QString* out) {
    const int split = std::max(0, int(start.size()) - kSeriesWidth);
    const QString tail = start.mid(split);
    qint64 n = 0;
    if (!wholeNumber(tail, &n)) return false;
    *out = start.left(split) + padded(n + offset, int(tail.size()));
    return true;
}

// Example: "0098" with count 5 gives 98 + 5 - 1 = 102, written "0102". Unlike gensphm it reads the
// whole start, so a number with letters in front fails.
bool ticketrangeend(const QString& start, qint64 count, QString* out) {
    const QString s = start.isEmpty() ? QStringLiteral("0") : start;
    qint64 n = 0;
    if (!wholeNumber(s, &n)) return false;
    *out = padded(n + count - 1, int(s.size()));
    return true;
}

// When start fails, end is not read and *last stays untouched; *first is written in either case.
bool ticketrange(const QString& start, const QString& end, qint64* first, qint64* last) {
    return wholeNumber(start, first) && wholeNumber(end, last);
}

// The seal depends on the exact bytes: another encoding, order or letter case gives a text that no
// longer equals seals made earlier.
QString ticketseal(const QString& sphm, const QString& code) {
    return QString::fromLatin1(
        QCryptographicHash::hash(callerid::toGbk(sphm + code), QCryptographicHash::Md5).toHex());
}

TicketQuery ticketquery(const TicketQueryInput& in) {
    using C = TicketQueryInput;
    TicketQuery q;
    QString where;
    // Binds the value under the one name :v, so it can be used once per statement. With
    // emptyMatchesNothing an empty value selects no ticket and binds nothing; otherwise the empty
    // text is compared like any other.
    auto equal = [&](const char* field, const QString& value, bool emptyMatchesNothing) {
        if (emptyMatchesNothing && value.isEmpty()) return QStringLiteral("1 = 0");
        q.params.insert(QStringLiteral("v"), value);
        return QLatin1String(field) + QStringLiteral(" = :v");
    };
    switch (in.choice) {
        case C::LpDate:
            where = dayRange(QStringLiteral("LPDATE"), in.from, in.to, q.params);
            break;
        case C::MpDate:
            where = dayRange(QStringLiteral("MPDATE"), in.from, in.to, q.params);
            break;
        case C::SpDate:
            where = dayRange(QStringLiteral("SPDATE"), in.from, in.to, q.params);
            break;
        case C::FpDate:
            where = dayRange(QStringLiteral("FPDATE"), in.from, in.to, q.params);
            break;
        case C::Card:
            where = equal("GLHH", in.text, true);
            break;
        case C::Number:
            where = equal("SPHM", in.text, true);
            break;
        case C::Batch:
            where = equal("PCH", in.text, true);
            break;
        case C::IssueDoc:
            where = equal("DPDJHM", in.text.trimmed(), false);
            break;
        case C::Issuer:
        case C::Seller:
        case C::Collector: {
            const bool issuer = in.choice == C::Issuer, seller = in.choice == C::Seller;
            where = equal(issuer ? "LPR" : seller ? "MPR" : "SPR", in.person, false);
            // The range applies to the date column that belongs to the chosen person's step:
            // LPDATE with LPR, MPDATE with MPR, SPDATE with SPR.
            if (in.dated)
                where += QStringLiteral(" AND ") + dayRange(issuer   ? QStringLiteral("LPDATE")
                                                            : seller ? QStringLiteral("MPDATE")
                                                                     : QStringLiteral("SPDATE"),
                                                            in.from, in.to, q.params);
            break;
        }
    }
    q.sql = QStringLiteral("SELECT * FROM QRNSP WHERE ") + where + QStringLiteral(" ORDER BY SPHM");
    return q;
}

TicketQuery unitdayquery(const QString& dh, const QDate& day, bool sold) {
    TicketQuery q;
    // Assigned before dayRange is called, because the assignment replaces the whole map and would
    // drop the d0 and d1 that dayRange inserts.
    q.params = {{QStringLiteral("dh"), dh}, {QStringLiteral("st"), sold ? kStatSold : kStatCollected}};
    const QString where =
        dayRange(sold ? QStringLiteral("MPDATE") : QStringLiteral("SPDATE"), day, day, q.params);
    q.sql = QStringLiteral("SELECT * FROM QRNSP WHERE ") + where + QStringLiteral(" AND ") +
            (sold ? QStringLiteral("DH") : QStringLiteral("SPDH")) +
            QStringLiteral(" = :dh AND STAT = :st ORDER BY SPHM");
    return q;
}

// Acts on the current row and posts once at the end, so the status and the cleared fields are
// stored together. 收回, or a text not tested below, changes STAT alone.
void setticketstat(ClientDataSet& ds, const QString& stat) {
    if (!ds.active() || ds.isEmpty()) return;
    ds.setValue(QStringLiteral("STAT"), stat);
    auto clear = [&ds](std::initializer_list<const char*> fields) {
        // An invalid QVariant is written as the empty value, instead of an empty text or 0.
        for (const char* f : fields) ds.setValue(QLatin1String(f), QVariant());
    };
    if (stat == kStatIssued) {
        clear({"GLHH", "MC", "SPNAME", "MPR", "MPDATE", "SPR", "SPDATE"});
    } else if (stat == kStatSold) {
        clear({"SPR", "SPDATE"});
    } else if (stat == kStatVoid) {
        ds.setValue(QStringLiteral("FPDATE"), QDate::currentDate());
        clear({"GLHH", "MC", "SPNAME"});
    }
    ds.post();
}

}  // namespace qrn::client
