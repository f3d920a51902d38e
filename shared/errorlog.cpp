/*
 * Writes log entries as INI sections named by origin and local time. Both write methods go through
 * writePart, which leaves finding a free name to addUniqueSection.
 */
#include "errorlog.h"

#include <QDateTime>

#include "inifile.h"

namespace qrn {

ErrorLog::ErrorLog(QString folder, QString origin) : folder_(std::move(folder)), origin_(std::move(origin)) {}

QString ErrorLog::path() const { return folderFile(folder_, QStringLiteral("PCERRORLOG.INI")); }

QString ErrorLog::write(const QString& value) { return writePart(value, QString()); }

QStringList ErrorLog::write3(const QString& v1, const QString& v2, const QString& v3) {
    // A braced list is evaluated left to right, so the parts are written in order.
    return {writePart(v1, QStringLiteral("-1")), writePart(v2, QStringLiteral("-2")),
            writePart(v3, QStringLiteral("-3"))};
}

QString ErrorLog::writePart(const QString& value, const QString& suffix) {
    const QString stamp = origin_ + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    // The callback supplies the name for a taken stamp: n = 2 with suffix "-3" gives the stamp
    // plus "#2-3".
    return IniFile(path()).addUniqueSection(stamp + suffix, QStringLiteral("substr"), value, [&](int n) {
        return stamp + QLatin1Char('#') + QString::number(n) + suffix;
    });
}

}  // namespace qrn
