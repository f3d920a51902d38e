#pragma once
// Where report templates live: beside the program or in its fr3/ folder.
#include <QString>

namespace qrn::report {

// The first existing file of: appDir/name, appDir/fr3/name, appDir/fallback, appDir/fr3/fallback;
// "" when none exists.
QString findfr3(const QString& appDir, const QString& name, const QString& fallback);

}  // namespace qrn::report
