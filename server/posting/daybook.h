#pragma once
// The stock day book QRNWZZDDATA: creating a unit's rows of a day and carrying the previous
// day's closing figures into them.
#include <QString>
#include <span>
#include <vector>

#include "database.h"

#include "session.h"

namespace qrn::server {

// The latest day before day on which unit dh has rows in table ("qrnwzzddata" or
// "bbgc_khktjcb"); empty when there is none. error receives a failed lookup's message.
QString getpredate(Session& s, const QString& dh, const QString& day, const QString& table, QString* error);

// Creates the missing rows of unit dh for day, refreshes their product data and aligns their
// openings with the previous day's closings. Runs inside the caller's transaction. "Y" or the
// first error text (the last statement built is then in the error log).
QString initwzzdday(Session& s, const QString& dh, const QString& day);
// The same in two halves, so that its reads can go with others in one round trip (selectAll):
// the reads, then the work from their rows.
std::vector<db::Database::KeptRun> initwzzddayReads(const QString& dh, const QString& day);
QString initwzzddayWith(Session& s, const QString& dh, const QString& day,
                        std::span<const db::Database::KeptRun> reads);

}  // namespace qrn::server
