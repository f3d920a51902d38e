#include "yjsf.h"

#include "definevarfunser.h"

namespace qrn::server {

QString yjsf(Session&, const QStringList&) { return notBuiltYet(QStringLiteral("yjsf")); }

}  // namespace qrn::server
