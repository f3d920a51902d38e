/*
 * Assembles SQL fragments as plain strings; nothing here touches a connection or keeps state, so
 * running and binding them is the caller's part. The functions taking an engine give the SQLite
 * form for everything but PostgreSQL, while those taking dbtype compare it exactly, upper case
 * included. Dates and day texts are quoted through sqlLiteral, but expressions and counter names
 * are pasted in. On PostgreSQL the pieces for today and now rely on the time zone statement having
 * run in the same session.
 */
#include "dialect.h"

#include "sqltext.h"

#include <QTimeZone>

namespace qrn {

namespace {

bool isPg(SqlEngine e) { return e == SqlEngine::PostgreSQL; }

}  // namespace

QString sqlLocalTimeZoneSetup(SqlEngine e) {
    if (!isPg(e)) return {};
    const QString zone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    return zone.isEmpty() ? QString() : QStringLiteral("SET TIME ZONE ") + sqlLiteral(zone);
}

QString sqlToday(SqlEngine e) {
    // Without 'localtime' SQLite answers in UTC: at 07:00 in a zone eight hours ahead, the date
    // would still be yesterday's.
    return isPg(e) ? QStringLiteral("CURRENT_DATE") : QStringLiteral("date('now','localtime')");
}

QString sqlNow(SqlEngine e) {
    // Precision 0 drops the fractions of a second, which SQLite's datetime() does not give either.
    return isPg(e) ? QStringLiteral("LOCALTIMESTAMP(0)") : QStringLiteral("datetime('now','localtime')");
}

QString sqlDate(SqlEngine e, const QString& expr) {
    return isPg(e) ? QStringLiteral("CAST(%1 AS DATE)").arg(expr) : QStringLiteral("date(%1)").arg(expr);
}

QString sqlDateLiteral(SqlEngine e, const QDate& date) {
    const QString iso = sqlLiteral(date.toString(Qt::ISODate));
    return isPg(e) ? QStringLiteral("DATE ") + iso : iso;
}

QString sqlAddDays(SqlEngine e, const QString& dateExpr, const QString& daysExpr) {
    // The cast to INTEGER gives a "?" placeholder a definite type, and date plus integer stays a
    // date in PostgreSQL. The outer parentheses keep the sum whole inside a larger expression.
    if (isPg(e)) return QStringLiteral("(CAST(%1 AS DATE) + CAST(%2 AS INTEGER))").arg(dateExpr, daysExpr);
    // SQLite takes the shift as a text modifier: -1 becomes '-1 days', so 2024-03-01 gives
    // 2024-02-29.
    return QStringLiteral("date(%1, CAST(%2 AS INTEGER) || ' days')").arg(dateExpr, daysExpr);
}

QString sqlYear(SqlEngine e, const QString& dateExpr) {
    if (isPg(e)) return QStringLiteral("CAST(EXTRACT(YEAR FROM %1) AS INTEGER)").arg(dateExpr);
    // strftime returns text, so the cast is what makes the year comparable with a number; the
    // month likewise turns from '03' into 3.
    return QStringLiteral("CAST(strftime('%Y', %1) AS INTEGER)").arg(dateExpr);
}

QString sqlMonth(SqlEngine e, const QString& dateExpr) {
    if (isPg(e)) return QStringLiteral("CAST(EXTRACT(MONTH FROM %1) AS INTEGER)").arg(dateExpr);
    return QStringLiteral("CAST(strftime('%m', %1) AS INTEGER)").arg(dateExpr);
}

QString sqlDayText(SqlEngine e, const QString& dateExpr) {
    if (isPg(e)) return QStringLiteral("TO_CHAR(%1, 'YYYYMMDD')").arg(dateExpr);
    return QStringLiteral("strftime('%Y%m%d', %1)").arg(dateExpr);
}

QString sqlConcat(SqlEngine, const QStringList& parts) {
    // "||" joins on both engines; PostgreSQL also takes a number on either side.
    return QLatin1Char('(') + parts.join(QLatin1String(" || ")) + QLatin1Char(')');
}

// Raising and reading in one statement leaves no gap in which another session could read the same
// number.
QString sqlNextKey(SqlEngine) { return QStringLiteral("UPDATE DUAL SET GID = GID + 1 RETURNING GID"); }

QString dialectDayText(const QString& dbtype, const QString& mdy) {
    const QString d = sqlLiteral(mdy);
    if (dbtype == kDbTypeOracle) return QStringLiteral("TO_DATE(%1,'mm/dd/yyyy')").arg(d);
    if (dbtype == kDbTypeMdb) return QStringLiteral("FORMAT(%1,'mm/dd/yyyy')").arg(d);
    return QStringLiteral("CAST(%1 AS DATE)").arg(d);
}

QString dialectDayRange(const QString& dbtype, const QString& from, const QString& to) {
    const QString f = sqlLiteral(from), t = sqlLiteral(to);
    if (dbtype == kDbTypeOracle)
        return QStringLiteral("JYDATA BETWEEN TO_DATE(%1,'MM/dd/yyyy') AND TO_DATE(%2,'MM/dd/yyyy')")
            .arg(f, t);
    if (dbtype == kDbTypeMdb)
        return QStringLiteral("JYDATA BETWEEN FORMAT(%1,'MM/dd/yyyy') AND FORMAT(%2,'MM/dd/yyyy')").arg(f, t);
    return QStringLiteral("JYDATA >= CAST(%1 AS DATE) AND JYDATA <= CAST(%2 AS DATE)").arg(f, t);
}

QString nextKeySelect(const QString& dbtype, const QString& name) {
    if (dbtype == kDbTypeOracle)
        return QStringLiteral("Select ") + name + QStringLiteral(".nextval from dual ");
    // This only reads: with GID at 41 it yields 42 and leaves 41 stored until the statement of
    // nextKeyRaise runs. The counter name is ignored, as all keys share GID.
    if (dbtype == kDbTypeMdb) return QStringLiteral("SELECT GID + 1  AS   NEXTVAL FROM DUAL ");
    return QStringLiteral("SELECT GEN_ID(") + name + QStringLiteral(",1) AS NEXTVAL FROM DUAL");
}

QString nextKeyRaise(const QString& dbtype) {
    // The other two forms need no second statement, since .nextval and GEN_ID advance the counter
    // themselves.
    return dbtype == kDbTypeMdb ? QStringLiteral("UPDATE  DUAL SET GID = GID+1") : QString();
}

QString dayBookIndexHint(const QString& dbtype) {
    return dbtype == kDbTypeOracle ? QStringLiteral("/*+ index (qrnwzzddata qrnwzzddata_dhpcdata) */")
                                   : QStringLiteral(" ");
}

}  // namespace qrn
