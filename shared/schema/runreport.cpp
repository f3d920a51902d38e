/*
 * Turns the outcome of each statement into a count or a failure entry and builds the closing text
 * from those entries.
 */
#include "runreport.h"

namespace qrn::schema {

bool RunReport::run(const ExecFn& exec, const QString& sql) {
    const QString err = exec(sql);
    if (err.isEmpty()) {
        ++executed;
        return true;
    }
    fail(sql, err);
    return false;
}

void RunReport::fail(const QString& what, const QString& message) {
    failures << what + QStringLiteral(": ") + message.trimmed();
}

bool RunReport::load(Catalog& cat) {
    const QString err = cat.load();
    if (!err.isEmpty()) fail(QStringLiteral("catalog"), err);
    return err.isEmpty();
}

QString RunReport::message(const QString& successText, const QString& failureTitle) const {
    if (ok()) return successText;
    // Two failures put 2 in place of the title's %1, and their entries follow, each starting on a
    // new line.
    return failureTitle.arg(failures.size()) + QLatin1Char('\n') + failures.join(QLatin1Char('\n'));
}

}  // namespace qrn::schema
