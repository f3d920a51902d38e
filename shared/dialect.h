#pragma once
// The engine-specific pieces of SQL, each for the engine it runs on, and the dialect text forms
// chosen by the "dbtype" value ("ORACLE", "MDB", anything else the InterBase form), which are kept
// as text only.
//
// Dates are ISO text on SQLite ("YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS") and DATE / TIMESTAMP on
// PostgreSQL. Expressions given to these functions are pasted as they stand: pass column names,
// other built expressions or "?" placeholders, never a caller's value.
#include <QDate>
#include <QString>
#include <QStringList>

namespace qrn {

enum class SqlEngine { SQLite, PostgreSQL };

// The statement to run once after connecting so that the date and time pieces below give the
// machine's local time: PostgreSQL takes them from the session's time zone, which is the server's
// unless set. Empty for SQLite, which asks the machine ('localtime'), and when the machine
// names no zone.
QString sqlLocalTimeZoneSetup(SqlEngine e);
// Today's date in local time.
QString sqlToday(SqlEngine e);
// The current local time to the second.
QString sqlNow(SqlEngine e);
// expr (a column, a "?" bound to an ISO text or date, another date expression) as a date.
QString sqlDate(SqlEngine e, const QString& expr);
// A date literal.
QString sqlDateLiteral(SqlEngine e, const QDate& date);
// The date dateExpr plus daysExpr days (daysExpr a whole number, negative to go back).
QString sqlAddDays(SqlEngine e, const QString& dateExpr, const QString& daysExpr);
// Year and month (whole numbers) of a date.
QString sqlYear(SqlEngine e, const QString& dateExpr);
QString sqlMonth(SqlEngine e, const QString& dateExpr);
// The date as "yyyymmdd" text.
QString sqlDayText(SqlEngine e, const QString& dateExpr);
// The texts joined (NULL when one of them is NULL).
QString sqlConcat(SqlEngine e, const QStringList& parts);
// Raises the key counter DUAL.GID by one and returns the new value in one statement (column GID).
QString sqlNextKey(SqlEngine e);

// The dialect text forms of the dbtype value.
inline const QString kDbTypeOracle = QStringLiteral("ORACLE");
inline const QString kDbTypeMdb = QStringLiteral("MDB");

// A day given as "mm/dd/yyyy" text: TO_DATE('d','mm/dd/yyyy'), FORMAT('d','mm/dd/yyyy') or
// CAST('d' AS DATE).
QString dialectDayText(const QString& dbtype, const QString& mdy);
// JYDATA within the days from..to (both "mm/dd/yyyy" text).
QString dialectDayRange(const QString& dbtype, const QString& from, const QString& to);
// The select of the next value of counter name (column NEXTVAL).
QString nextKeySelect(const QString& dbtype, const QString& name);
// The statement that raises the one counter after the select, "MDB" only (empty otherwise).
QString nextKeyRaise(const QString& dbtype);
// The day-book index hint put ahead of the select list ("ORACLE"), a blank otherwise.
QString dayBookIndexHint(const QString& dbtype);

}  // namespace qrn
