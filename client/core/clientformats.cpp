/*
 * Holds one process-wide set of formats, created on first use, that datetostr and strtodate read
 * and setLoginFormats puts back to the defaults.
 */
#include "clientformats.h"

#include <QStringList>

namespace qrn::client {

namespace {
ClientFormats& current() {
    static ClientFormats f;
    return f;
}
}  // namespace

const ClientFormats& formats() { return current(); }

void setLoginFormats() { current() = ClientFormats{}; }

QString datetostr(const QDate& d) { return d.isValid() ? d.toString(current().shortDateFormat) : QString(); }

QDate strtodate(const QString& text) {
    const QStringList parts = text.trimmed().split(current().dateSeparator);
    if (parts.size() != 3) return {};
    bool om = false, od = false, oy = false;
    const int m = parts[0].toInt(&om), d = parts[1].toInt(&od);
    int y = parts[2].toInt(&oy);
    if (!om || !od || !oy) return {};
    if (parts[2].trimmed().size() <= 2) {
        // With a window of 70 in 2025, first is 1955: 60 gives 1960, while 30 gives 1930, below
        // first, and so moves to 2030.
        const int first = QDate::currentDate().year() - current().twoDigitYearWindow;
        y = first - first % 100 + y;
        if (y < first) y += 100;
    }
    return QDate(y, m, d);
}

}  // namespace qrn::client
