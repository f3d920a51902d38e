#pragma once
// Small SQL helpers shared by the posting routines.
#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include "booking.h"
#include "definevarfunser.h"
#include "database.h"
#include "session.h"

namespace qrn::server {

// A customer id as a bound value: the number when the text is one, else the text itself.
QVariant hhParam(const QString& hh);
// A "yyyymmdd" day as a bound date (null when the text is not a day).
QVariant dateParam(const QString& day);
// A date read from the database (a date, or ISO text on SQLite) as a "yyyymmdd" day.
QString dayOf(const QVariant& v);

// Writes to the error log that a booking found no day-book row to change.
void logMissingDayRow(Session& s, const QString& dh, const QString& day, const QString& spcode,
                      const QString& jylx);

}  // namespace qrn::server
