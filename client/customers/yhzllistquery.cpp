// The queries of the customer list and the call log.
#include "yhzllistquery.h"

#include <QStringList>

namespace qrn::client {

namespace {

// Gathers the values of one statement under the names p0, p1 and so on. The name comes from the
// number of values already held, so values may be added but not removed, or a later name would
// overwrite an earlier one.
class Binder {
  public:
    QString bind(const QVariant& v) {
        const QString name = QStringLiteral("p%1").arg(params.size());
        params.insert(name, v);
        return ":" + name;
    }
    // column >= from AND column < the day after to: both days included, whatever the time part.
    QString days(const QString& column, const QDate& from, const QDate& to) {
        const QString d0 = bind(from);
        // For a period of 1 to 31 March the upper bound is 1 April, itself excluded.
        const QString d1 = bind(to.addDays(1));
        return column + " >= " + d0 + " AND " + column + " < " + d1;
    }
    QVariantMap params;
};

}  // namespace

ListQuery yhzllistquery(const YhzlListInput& in) {
    Binder b;
    QStringList where;
    // With the status "退户" the period is compared with XHDATA instead of KHDATE, and it applies
    // even when dateOn is false or all is true.
    const bool retired = in.statusBox && in.status.trimmed() == QStringLiteral("退户");
    if (retired)
        where << b.days(QStringLiteral("XHDATA"), in.from, in.to);
    else if (in.dateOn)
        where << b.days(QStringLiteral("KHDATE"), in.from, in.to);
    // all drops just the criteria in this block; the period, the unit and the LX condition hold
    // either way.
    if (!in.all) {
        if (in.spcode) {
            // Bound once and named five times: with no period the value is p0 and the text runs
            // from PP1 = :p0 to PP5 = :p0. The brackets keep these ORs apart from the ANDs around
            // them.
            const QString p = b.bind(in.spcode->trimmed());
            QStringList any;
            for (int n = 1; n <= 5; ++n) any << QStringLiteral("PP%1 = ").arg(n) + p;
            where << "(" + any.join(QStringLiteral(" OR ")) + ")";
        }
        // An unset criterion adds nothing, but a set one with empty text becomes LIKE '%%', which
        // still leaves out rows whose column is NULL.
        const auto contains = [&](const char* column, const std::optional<QString>& v) {
            if (v) where << QLatin1String(column) + " LIKE " + b.bind("%" + v->trimmed() + "%");
        };
        const auto begins = [&](const char* column, const std::optional<QString>& v) {
            if (v) where << QLatin1String(column) + " LIKE " + b.bind(v->trimmed() + "%");
        };
        contains("GLHH", in.glhh);
        contains("MC", in.mc);
        contains("DZ", in.dz);
        contains("DHHM", in.dhhm);
        contains("YWJL", in.ywjl);
        if (in.statusBox) begins("XHBZ", in.status);
        begins("KHLX", in.khlx);
        begins("FKFS", in.fkfs);
        begins("KHFS", in.khfs);
        begins("DY", in.dy);
        begins("LD", in.ld);
    }
    if (in.unitOn && !in.unit.trimmed().isEmpty()) where << "DH = " + b.bind(in.unit.trimmed());
    where << (in.customers ? QStringLiteral("(LX = 0 OR LX = 2)") : QStringLiteral("LX = 1"));
    QStringList amounts;
    for (int n = 1; n <= 4; ++n) amounts << QStringLiteral("YD%1 * DJ%1 AS JE%1").arg(n);
    ListQuery q;
    // The LX condition is present in either case, so WHERE needs no check for an empty list.
    q.sql = "SELECT QRNYHZL.*, " + amounts.join(QStringLiteral(", ")) + " FROM QRNYHZL WHERE " +
            where.join(QStringLiteral(" AND ")) + " ORDER BY GLHH";
    q.params = b.params;
    return q;
}

ListQuery ldlslistquery(const LdlsListInput& in) {
    Binder b;
    QStringList where;
    using O = LdlsListInput::Option;
    switch (in.option) {
        case O::All:
            break;
        case O::New: {
            // The call handler logs an unknown caller as "新来电话"; older rows hold " 新来电".
            const QString older = b.bind(QStringLiteral(" 新来电"));
            const QString logged = b.bind(QStringLiteral("新来电话"));
            where << "SM IN (" + older + ", " + logged + ")";
            break;
        }
        case O::Operator:
            where << "DM = " + b.bind(in.value.trimmed());
            break;
        case O::Number:
            where << "DHHM LIKE " + b.bind("%" + in.value.trimmed() + "%");
            break;
        case O::Card:
            where << "GLHH LIKE " + b.bind("%" + in.value.trimmed() + "%");
            break;
    }
    if (in.dateOn) where << b.days(QStringLiteral("LDDATA"), in.from, in.to);
    if (in.unitOn && !in.unit.trimmed().isEmpty()) where << "DH = " + b.bind(in.unit.trimmed());
    ListQuery q;
    q.sql = QStringLiteral("SELECT * FROM QRNLDLS");
    // Option All with neither period nor unit leaves no condition, and the word WHERE must then be
    // left out too.
    if (!where.isEmpty()) q.sql += " WHERE " + where.join(QStringLiteral(" AND "));
    q.sql += QStringLiteral(" ORDER BY XH");
    q.params = b.params;
    return q;
}

// ",1234567" loses its comma and, now seven characters long, becomes "07501234567".
// "1234567,7654321" becomes "1234567/7654321" and at 15 characters gets no prefix.
QString cleanphone(const QString& dhhm) {
    QString t = dhhm.trimmed();
    if (t.startsWith(QLatin1Char(','))) t = t.mid(1).trimmed();
    static const char* const from[] = {"\\", "//", "///", ",", "，", "。", ".", "，", ".."};
    // The passes run in list order: two backslashes first become "//", which the next pass reduces
    // to "/".
    for (const char* f : from) t.replace(QString::fromUtf8(f), QStringLiteral("/"));
    if (t.size() < 6) t.clear();
    if (t.size() == 7) t = QStringLiteral("0750") + t;
    // Text of exactly six characters passes the first length test and gets no prefix, so it is
    // cleared here.
    if (t.size() < 7) t.clear();
    return t;
}

QString recordingnumber(const QString& key) {
    // "12#345#6" gives "345#6". The cut to 20 comes before the trim, so blanks right after the "#"
    // count towards it.
    const qsizetype hash = key.indexOf(QLatin1Char('#'));
    return (hash < 0 ? key : key.mid(hash + 1)).left(20).trimmed();
}

}  // namespace qrn::client
