#include "wzzd.h"

#include "definevarfunser.h"

namespace qrn::server {

QString initwzzd(Session&, const QString&, const QString&) { return notBuiltYet(QStringLiteral("initwzzd")); }
QString ifchange(Session&, const QString&, const QString&) { return notBuiltYet(QStringLiteral("ifchange")); }
QString lockedandunlocked(Session&, const QString&, const QString&, const QString&) {
    return notBuiltYet(QStringLiteral("lockedandunlocked"));
}

}  // namespace qrn::server
