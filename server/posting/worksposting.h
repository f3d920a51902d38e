#pragma once
// Works posting: one transaction row of a works unit into the works columns of its day book and
// a few counters of the customer, with the bill-of-material deduction.
#include <QString>

#include "booking.h"
#include "session.h"

namespace qrn::server {

// Books the row (hh, dh, spcode, spcodeh, spcode1, djlx, jylx, day, sl, hts, sl1, je, ss,
// qxrzbz, fkfs) inside the caller's transaction. "Y" or the first answer that was not "Y".
QString changewzzdgc(Session& s, const Booking& b);

// Takes the components of sl units of finished product spcode off unit dh's stock of day.
QString changebom(Session& s, const QString& spcode, const QString& dh, const QString& day, double sl);

// The notation fault of the works table, empty when it is sound.
QString worksTableFault();

}  // namespace qrn::server
