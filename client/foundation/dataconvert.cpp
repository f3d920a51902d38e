#include "dataconvert.h"

namespace qrn::client {

QString joinphones(const QStringList& dhhm) {
    QString out = dhhm.value(0).trimmed();
    for (int i = 1; i < dhhm.size(); ++i) {
        const QString n = dhhm[i].trimmed();
        if (n.size() > i + 1) out += QLatin1Char('/') + n;
    }
    return out;
}

QString joinnotes(const QStringList& bz, bool trim) {
    const auto take = [trim](const QString& s) { return trim ? s.trimmed() : s; };
    QString out = take(bz.value(0));
    for (int i = 1; i < bz.size(); ++i) {
        const QString n = take(bz[i]);
        if (n.size() > 1) out += QLatin1Char('/') + n;
    }
    return out;
}

}  // namespace qrn::client
