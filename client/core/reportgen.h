#pragma once
// Generating a report on the server for one unit or for every unit of a list: one genreport call
// per unit, every answer other than "Y" shown for 2 seconds, the run cancellable between units.
#include <QString>
#include <QStringList>
#include <functional>

namespace qrn::client {

struct GenRequest {
    QString from;  // yyyymmdd
    QString to;
    QString bbdm;
    QString bz;
};

struct GenOutcome {
    QStringList units;    // the units called, in order
    QStringList answers;  // their answers
    bool cancelled = false;
};

// Before each unit: progress(done, total, unit); false stops the run there.
using GenProgress = std::function<bool(int done, int total, const QString& unit)>;

// Calls genreport for each unit (trimmed) in order; the connection connects again on the way
// when it was lost.
GenOutcome generateunits(const QStringList& units, const GenRequest& r, const GenProgress& progress = {});

// The units of the data module's unit list CdsQrnxtcs, in its order.
QStringList unitlist();

}  // namespace qrn::client
