#pragma once
// Small shared routines of the client: finding report templates and sound files, telling a host
// name from an address, the last day of a month, and the colours of transaction rows.
#include <QColor>
#include <QString>
#include <QVariant>

namespace qrn::client {

// The first existing of appdir + name, appdir + "fr3/" + name, appdir + fallback,
// appdir + "fr3/" + fallback; empty when none exists.
QString findfr3(const QString& name, const QString& fallback);
// appdir + name when it exists, else appdir + "msg/" + name (whether that exists or not).
QString findmsg(const QString& name);
// True when the trimmed text holds "-" or a letter A-Z, a-z.
bool hasletter(const QString& text);
// The month's last day in the short date format; false (*out untouched) when year or month is
// not a whole number or the month is outside 1-12.
bool monthend(const QString& year, const QString& month, QString* out);

// Colours of one transaction row from its LOCKED, RZBZ, PRINTBZ and FKFS, a later rule
// overriding an earlier one; invalid colours leave the grid's own.
struct RowColors {
    QColor font;
    QColor background;
};
RowColors ldzlRowColors(const QVariant& locked, const QVariant& rzbz, const QVariant& printbz,
                        const QVariant& fkfs);

// A customer key HH as text, "0" when empty.
QString hhText(const QVariant& v);

}  // namespace qrn::client
