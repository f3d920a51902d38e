#pragma once
// The genreport dispatch: report code (and, for two codes, the length of as_bz) chooses the
// generator; a code that matches no row runs nothing and answers an empty text.
#include <QString>

#include "definevarfunserbb.h"

namespace qrn::server {

// The generator for a code and bz, or nullptr when no row of the dispatch table matches.
Generator findGenerator(const QString& bbdm, const QString& bz);
QString genreport(Session& s, const ReportArgs& a);

}  // namespace qrn::server
