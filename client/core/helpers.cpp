/*
 * Small lookups and conversions that share no state except appdir, the prefix of the paths built
 * here.
 */
#include "helpers.h"

#include <QDate>
#include <QFileInfo>

#include "clientformats.h"
#include "definevar.h"

namespace qrn::client {

QString findfr3(const QString& name, const QString& fallback) {
    const QString fr3 = QStringLiteral("fr3/");
    for (const QString& p : {appdir + name, appdir + fr3 + name, appdir + fallback, appdir + fr3 + fallback})
        if (QFileInfo(p).isFile()) return p;
    return {};
}

QString findmsg(const QString& name) {
    const QString here = appdir + name;
    return QFileInfo(here).isFile() ? here : appdir + QStringLiteral("msg/") + name;
}

bool hasletter(const QString& text) {
    for (const QChar c : text.trimmed()) {
        const ushort u = c.unicode();
        if (u == '-' || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')) return true;
    }
    return false;
}

bool monthend(const QString& year, const QString& month, QString* out) {
    bool oy = false, om = false;
    const int y = year.trimmed().toInt(&oy), m = month.trimmed().toInt(&om);
    if (!oy || !om || m < 1 || m > 12) return false;
    // The first of the following month less one day: 2024 and 2 give 1 March, then 29 February.
    // December needs its own branch since month 13 is invalid.
    const QDate next = m == 12 ? QDate(y + 1, 1, 1) : QDate(y, m + 1, 1);
    if (!next.isValid()) return false;
    *out = datetostr(next.addDays(-1));
    return true;
}

RowColors ldzlRowColors(const QVariant& locked, const QVariant& rzbz, const QVariant& printbz,
                        const QVariant& fkfs) {
    RowColors c;
    // Compares the number read from the text, so 1, 1.0 and a padded "1 " all match.
    const auto is = [](const QVariant& v, int n) {
        return !v.isNull() && v.toString().trimmed().toDouble() == n;
    };
    // Weakest rule first: an 欠款 row that is also locked ends up green.
    if (fkfs.toString().trimmed() == QStringLiteral("欠款")) c = {Qt::black, Qt::yellow};
    if (is(printbz, 1)) c = {Qt::white, QColor(0x80, 0x80, 0x00)};  // olive
    if (is(rzbz, 3)) c = {Qt::white, Qt::blue};
    if (is(locked, 1)) c = {Qt::white, QColor(0x00, 0x80, 0x00)};  // green
    return c;
}

// Format 'f' without decimals keeps large keys free of an exponent: 1234567 stays 1234567.
QString hhText(const QVariant& v) {
    const QString t = v.isNull() ? QString() : QString::number(v.toDouble(), 'f', 0);
    return t.isEmpty() ? QStringLiteral("0") : t;
}

}  // namespace qrn::client
