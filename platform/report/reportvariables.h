#pragma once
// The ten report variables ver1..ver10 that print routines set just before a print and
// templates read as [ver1] .. [ver10] or through returnvar(n).
#include <QString>
#include <array>

namespace qrn::report {

using ReportVariables = std::array<QString, 10>;

}  // namespace qrn::report
