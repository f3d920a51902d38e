#pragma once
// SQL text that must travel as text: conditions handed to changekc, statements run by exesql,
// client filter texts. Values go in as literals through one routine, so a value can never end
// its literal early. Where a call takes parameters, values are bound instead.
//
// Both engines read a literal the standard way: inside single quotes only a quote is special,
// written twice; backslashes and any other character stand as they are (PostgreSQL with
// standard_conforming_strings, its default).
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

namespace qrn {

// A text as an SQL literal: in single quotes, inner quotes doubled.
QString sqlLiteral(const QString& text);
// Texts as an IN list: "('a', 'b')"; "(NULL)" for none, which matches no row.
QString sqlInList(const QStringList& texts);

// Fills the placeholders %1..%9 of a statement with values rendered as SQL: texts and dates as
// literals, numbers as digits (whole doubles without fraction or exponent). All placeholders are
// filled in one pass, so a value holding "%2" stays as it is.
//   SqlText("UPDATE QRNXTCS SET NEXTVALGLHH = %1 WHERE DH = %2").number(n).text(dh).str()
class SqlText {
  public:
    explicit SqlText(QString statement);
    SqlText& text(const QString& value);
    SqlText& number(qint64 value);
    SqlText& number(double value);
    // "YYYY-MM-DD", the form both engines compare with their DATE columns.
    SqlText& date(const QDate& value);
    SqlText& texts(const QStringList& values);  // an IN list
    QString str() const;
    operator QString() const { return str(); }

  private:
    QString statement_;
    QVector<QString> values_;
};

}  // namespace qrn
