#pragma once
// Shop posting: one transaction row of a shop unit into its day book and the customer's counters.
#include <QString>

#include "booking.h"
#include "session.h"

namespace qrn::server {

// Books the row (hh, dh, drdh, spcode, djlx, jylx, day, sl, je, ss, qxrzbz, fkfs, spcodeh,
// spcode1, hts, sl1) inside the caller's transaction. "Y" or the first answer that was not "Y".
QString changewzzd(Session& s, const Booking& b);

// The notation fault of the shop tables, empty when they are sound (checked by the tests).
QString shopTableFault();

}  // namespace qrn::server
