#pragma once
// The posting driver: posts or cancels the rows of a document in one transaction.
#include <QString>

#include "session.h"

namespace qrn::server {

// Posts (or, with as_qxrzbz "cancel", cancels) the rows of unit as_dh selected by the document
// key as_hh, as_djhm or by the condition as_where (on alias A). "Y" when all were booked and
// committed, "" when no row was selected, else the first refusal or error text (rolled back).
QString changekc(Session& s, const QString& as_hh, const QString& as_djhm, const QString& as_dh,
                 const QString& as_qxrzbz, const QString& as_ssy, const QString& as_xdhm,
                 const QString& as_where);

// The customer's prepaid water after document djhm (1 when the check is off or the customer
// unknown); a negative value refuses a delivery.
QString checkyszs(Session& s, const QString& hh, const QString& djhm, qint64* result);

}  // namespace qrn::server
