#pragma once
// Number formats of the grid columns and footers, in the picture form the forms give them:
//   0 a digit always shown, # a digit shown when significant, , thousands grouping (anywhere in
//   the integer part), . the decimal point, 'text' or "text" literal text, any other character
//   literal; up to three sections "positive;negative;zero" (the negative section shows no sign
//   of its own). Values are rounded half to even on their decimal form.
#include <QString>

namespace qrn::grid {

QString formatNumber(double value, const QString& format);

}  // namespace qrn::grid
