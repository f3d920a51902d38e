#pragma once
// The program's script functions that templates call: amounts and dates in Chinese capital
// numerals, report variables, document sums and customer figures. Qt Core only.
#include <QDate>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <optional>

#include "reportvariables.h"

namespace qrn::report {

// Runs a SELECT with named bound values (":name" in the text, keys without the colon) and gives
// its first row (an empty list when it has none), or nothing when the query cannot be opened.
// The desk client runs it on its scratch dataset.
using ReportQuery = std::function<std::optional<QVariantList>(const QString& sql, const QVariantMap& params)>;

// The amount in capital Chinese words: 1234.56 → 壹仟贰佰叁拾肆元伍角陆分, 0 → 零,
// -12.3 → 负壹拾贰元叁角整, 100000000 → 壹亿元整. The amount is rounded to cents first (half to
// even); a ten-thousands group that is all zero writes no 万. Amounts of 1e13 and more give "".
QString jetoch(double adou_je);

// One character of the amount for a preprinted box: ai_ws 1 the units, 2 the tens, ... 0 the
// decimal point, -1 the tenths, -2 the hundredths; the box just left of the highest digit is
// "￥", boxes further left are empty. ai_dxxx 0 gives the character, 1 turns digits into capital
// digits; any other ai_dxxx gives "".
QString jereturnws(double adou_je, int ai_ws, int ai_dxxx);

// ver1..ver10 for 1..10, "" for any other number.
QString returnvar(const ReportVariables& vars, int ai_var);

// A part of the date in capital digits: "year" digit by digit (贰零贰零), "month" 零壹..壹拾贰,
// "day" 零壹..叁拾壹; "" for any other part or an invalid date.
QString returndatech(const QDate& adt_date, const QString& as_yearmonthday);

// Customer figures of customer as_hh in unit as_dh: "qk" the debt (posted lines on account
// less the balance, "%8.2f"), "qpsl", "cpsl", "jpsl", "zpsl", "ydsl" the bucket and water counts
// ("%8.0f"); "0" for any other as_lx and when the customer has no rows at all; "" when a query
// cannot be opened.
QString returnqk(const ReportQuery& query, const QString& as_hh, const QString& as_dh, const QString& as_lx);

// Sum of SL, JE, SS or TC (as_lx "sl", "je", "ss", "tc", compared exactly) over the lines of
// document as_djhm of customer as_hh in unit as_dh, "%8.2f" trimmed ("0.00" when no line
// matches); "0" for any other as_lx; "" when the query cannot be opened.
QString returnsljesstc(const ReportQuery& query, const QString& as_hh, const QString& as_dh,
                       const QString& as_djhm, const QString& as_lx);

}  // namespace qrn::report
