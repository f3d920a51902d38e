#pragma once
// The bucket day book of works units (BBGC_KHKTJCB): one row per customer, unit and day with
// the buckets the customer holds and has on deposit, in total and per product slot 1..20.
#include <QString>

#include "booking.h"
#include "session.h"

namespace qrn::server {

// Creates the rows of unit dh's customers for day and aligns their openings with the previous
// day's closings. hh is not read. "Y" or the first answer that was not "Y".
QString initkhktjcb(Session& s, const QString& hh, const QString& dh, const QString& day);

// Books one row (the works inputs, with ssy, the delivery man, in place of the payment method)
// by the setting 客户存桶. "Y" or the first answer that was not "Y".
QString changekhktjcb(Session& s, const Booking& b);

// The product slot of a code: its last two characters as a number, at most 20. False (with the
// conversion message in error) for a code of 1 or more than 7 characters or without two digits.
bool bucketSlot(const QString& code, int* slot, QString* error);

// The notation fault of the bucket tables, empty when they are sound.
QString bucketTableFault();

}  // namespace qrn::server
