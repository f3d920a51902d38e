/*
 * Runs callgenreport for one unit after another and collects the results, units[i] and answers[i]
 * belonging to the same call; unitlist supplies the codes, or nothing when CdsQrnxtcs is closed.
 */
#include "reportgen.h"

#include "dataaccess.h"
#include "definevar.h"
#include "messenger.h"
#include "qrndm.h"

namespace qrn::client {

GenOutcome generateunits(const QStringList& units, const GenRequest& r, const GenProgress& progress) {
    GenOutcome out;
    for (int i = 0; i < units.size(); ++i) {
        const QString dh = units[i].trimmed();
        if (progress && !progress(i, int(units.size()), dh)) {
            out.cancelled = true;
            break;
        }
        const QString answer = callgenreport(dh, r.from, r.to, QString(), QString(), r.bbdm, r.bz);
        out.units << dh;
        out.answers << answer;
        if (answer != kResultYes) showmsg(answer, 2, kMsgNo);
    }
    // Reports completion: with 3 units progress sees 0, 1, 2 and then 3 of 3; a false here is
    // ignored, as nothing is left to stop.
    if (progress && !out.cancelled) progress(int(units.size()), int(units.size()), QString());
    return out;
}

QStringList unitlist() {
    QStringList units;
    ClientDataSet& x = frmqrndm->CdsQrnxtcs;
    if (!x.active()) return units;
    for (int row = 0; row < x.recordCount(); ++row)
        units << x.value(row, QStringLiteral("DH")).toString().trimmed();
    return units;
}

}  // namespace qrn::client
