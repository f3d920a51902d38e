#pragma once
// Balance counters of one customer moved by one transaction row: brand slots, owed buckets,
// prepaid water and tickets, works customers' buckets, filter-change dates, loyalty points.
// Every routine runs inside the caller's transaction; "Y" or the first answer that was not "Y".
#include <QString>
#include <vector>

#include "database.h"

#include "booking.h"
#include "session.h"

namespace qrn::server {

// Puts spcode into the first free brand slot of customer hh of unit dh (PP5 when none is free).
QString setpp(Session& s, const QString& hh, const QString& dh, const QString& spcode);
// Owed buckets of a shop customer (hh, spcode, spcodeh, spcode1, djlx, jylx, sl, hts, sl1).
QString changeqp(Session& s, const Booking& b);
// Buckets of a works customer by the setting 客户存桶; an empty text when no rule applied.
QString changeqpgc(Session& s, const Booking& b);
// Prepaid water and owed tickets (hh, dh, spcode, jylx, day, qxrzbz, sl).
QString changeyd(Session& s, const Booking& b);
// Tickets of other customers handed in by customer hh of unit dh on the day ("收票" only).
QString changesp(Session& s, const Booking& b);
// Filter-change dates of "安装" and "换芯" (hh, spcode, jylx, day).
QString changehxdate(Session& s, const Booking& b);
// Loyalty points for amount of a payment of type jylx.
QString changejf(Session& s, const QString& hh, const QString& jylx, double amount);

// The reads of codes and customer links that changewzzd makes for booking b, to be read ahead
// with others (selectAll, then rememberStable).
void stableReadsOf(const Booking& b, std::vector<db::Database::KeptRun>* out);

}  // namespace qrn::server
