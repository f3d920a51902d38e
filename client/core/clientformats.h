#pragma once
// The process-wide number and date formats of the client, set at login: every date the client
// turns into SQL text or parses uses them.
#include <QDate>
#include <QString>

namespace qrn::client {

struct ClientFormats {
    QChar dateSeparator = QLatin1Char('/');
    QString shortDateFormat = QStringLiteral("MM/dd/yyyy");  // "mm/dd/yyyy"
    QString longDateFormat = QStringLiteral("MM/dd/yyyy");
    QChar thousandSeparator = QLatin1Char(',');
    QChar decimalSeparator = QLatin1Char('.');
    QChar timeSeparator = QLatin1Char(':');
    QString shortTimeFormat = QStringLiteral("HH:mm:ss");
    // Two-digit years fall into the hundred years that begin this many years before today's.
    int twoDigitYearWindow = 70;
};

const ClientFormats& formats();
// The formats of a login (mode "init" of the session start).
void setLoginFormats();

// A date in the short date format; empty for an invalid date.
QString datetostr(const QDate& d);
// A date text in the short date format ("m/d/yy" and "mm/dd/yyyy" alike); invalid when it is not.
QDate strtodate(const QString& text);

}  // namespace qrn::client
