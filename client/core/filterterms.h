#pragma once
// The terms of the filter dialog: a column, an operator word and a typed value become one SQL
// condition. Typed values never change what the condition does: numbers must read as numbers,
// dates as dates, and texts are quoted by one helper; a condition edited by hand is accepted only
// when it is a plain condition over the table's own columns.
#include <QString>
#include <QStringList>

#include "sqltext.h"

namespace qrn::client {

// The operator of a word ("等于" → "="); empty for a text that is no operator.
QString filterOperator(const QString& word);
// The operator words offered for a column type, the first preselected.
QStringList filterOperatorWords(const QString& coltype);
bool isTextColumnType(const QString& coltype);

// Builds the term; "" on success with *term (empty for a type that takes no terms), else why the
// value or operator is refused.
QString buildwhereterm(const QString& cname, const QString& coltype, const QString& opWord,
                       const QString& value, QString* term);
// "" when the condition is plain: it parses as a filter (comparisons, IN, LIKE, IS NULL, AND, OR,
// NOT, parentheses, quoted texts and numbers) and names only the given columns; else why not.
QString checkWhere(const QString& condition, const QStringList& columns);

inline const QString kNotANumber = QStringLiteral("值必须是数字!");
inline const QString kNotADate = QStringLiteral("值必须是日期(月/日/年)!");
inline const QString kBadOperator = QStringLiteral("操作符无效!");
inline const QString kBadCondition = QStringLiteral("条件无效: ");

}  // namespace qrn::client
