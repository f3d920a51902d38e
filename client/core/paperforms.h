#pragma once
// The label paper sizes of the delivery slips. The printing layer has no printer-wide form list
// to write into, so the sizes are kept as named page sizes of this program, which the report
// host offers to the printer.
#include <QList>
#include <QPageSize>
#include <QString>

namespace qrn::client {

struct PaperSize {
    const char* name;  // width x height in inches
    double width;      // tenths of a millimetre
    double height;
};

// The eight sizes in their order.
const QList<PaperSize>& paperSizes();

// Adds or updates one size: width and height in tenths of a millimetre, kept to the thousandth
// of a millimetre. A size that is not positive is ignored.
void addpaperform(const QString& name, double width, double height);
void addpaperforms();
// The size of that name; invalid when there is none.
QPageSize paperForm(const QString& name);
QStringList paperFormNames();

}  // namespace qrn::client
