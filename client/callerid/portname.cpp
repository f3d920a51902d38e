/*
 * Turns the port setting into a device name under two policies: one falls back to the first port,
 * the other returns an empty name.
 */
#include "portname.h"

namespace qrn::callerid {

namespace {

bool isDevicePath(const QString& comm) { return comm.startsWith(QLatin1Char('/')); }
QString comPort(int n) { return QStringLiteral("/dev/ttyS%1").arg(n - 1); }

}  // namespace

QString serialPortName(const QString& comm) {
    const QString c = comm.trimmed();
    if (isDevicePath(c)) return c;
    // Compared as text, so "02" and "11" both end at /dev/ttyS0, while modemPortName turns "11"
    // into /dev/ttyS10.
    for (int n = 10; n >= 2; --n)
        if (c == QString::number(n)) return comPort(n);
    return comPort(1);
}

QString modemPortName(const QString& comm) {
    const QString c = comm.trimmed();
    if (isDevicePath(c)) return c;
    bool ok = false;
    const int n = c.toInt(&ok);
    return ok && n > 0 ? comPort(n) : QString();
}

}  // namespace qrn::callerid
