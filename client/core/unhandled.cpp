/*
 * Writes an otherwise uncaught error to the client's log as three labelled entries, the last with
 * the text sqltext holds at that moment.
 */
#include "unhandled.h"

#include "definevar.h"
#include "errorlog.h"

namespace qrn::client {

void logUnhandled(const QString& className, const QString& message) {
    ErrorLog(appdir, kOriginClient)
        .write3(QStringLiteral("ApplicationEvents1:E.ClassType.ClassName") + className,
                QStringLiteral("ApplicationEvents2:E.Message") + message,
                QStringLiteral("ApplicationEvents3:ps_sql") + sqltext);
}

}  // namespace qrn::client
