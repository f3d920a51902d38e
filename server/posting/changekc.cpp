#include "changekc.h"

#include "definevarfunser.h"

namespace qrn::server {

QString changekc(Session&, const QString&, const QString&, const QString&, const QString&, const QString&,
                 const QString&, const QString&) {
    return notBuiltYet(QStringLiteral("changekc"));
}

}  // namespace qrn::server
