#pragma once
// The user-function handler that a report calls for [name(args)]: the six script functions of
// the program, found by name without regard to case, their arguments converted as the templates
// declare them (amounts, whole numbers, dates, texts).
#include <QString>
#include <QVariantList>
#include <functional>

#include "reportfunctions.h"

namespace qrn::report {

class ScriptFunctions {
  public:
    // variables gives ver1..ver10 at the time of the call; query reads the database for
    // returnqk and returnsljesstc.
    ScriptFunctions(std::function<ReportVariables()> variables, ReportQuery query);

    // True when name is one of the six functions; *result then holds its text ("" when an
    // argument is missing or cannot be converted). Any other name leaves *result untouched.
    bool call(const QString& name, const QVariantList& args, QString* result) const;

  private:
    std::function<ReportVariables()> variables_;
    ReportQuery query_;
};

// Argument conversions of the script functions. Null and empty values are 0; texts are read
// with "." as decimal point. Dates also come as "yyyy-MM-dd", "yyyyMMdd", "MM/dd/yyyy" or a day
// number counted from 1899-12-30.
bool toAmount(const QVariant& v, double* out);
bool toWhole(const QVariant& v, int* out);
bool toDay(const QVariant& v, QDate* out);
QString toText(const QVariant& v);

}  // namespace qrn::report
