#include "calltexts.h"

#include "gbktext.h"

namespace qrn::callerid {

bool ignoredNumber(const QString& number) {
    // The devices' mark is seven zeros or more, and nothing else: a real number may hold such a
    // run (13800000001).
    const QString t = number.trimmed();
    if (t.size() < 7) return false;
    for (QChar c : t)
        if (c != QLatin1Char('0')) return false;
    return true;
}

QString workingNumber(const QString& number) {
    QString n = number;
    if (n.startsWith(QLatin1Char('9')) || n.startsWith(QLatin1Char('0'))) n = n.mid(1).trimmed();
    if (n.trimmed().size() < 5) return QStringLiteral("未收到号码");
    return n;
}

QString callLogNumber(const QString& direction, const QString& workingNumber) {
    QString text = (direction + QLatin1Char(':') + workingNumber).trimmed();
    text += QString(15, QLatin1Char(' '));
    return gbkLeft(text, 15);
}

QString rowNumber(const QString& dhhm) {
    if (!dhhm.contains(QStringLiteral("去:")) && !dhhm.contains(QStringLiteral("来:"))) return dhhm.trimmed();
    // Bytes 4 to 23 of the GBK text: the prefix takes the first three.
    int bytes = 0;
    qsizetype i = 0;
    while (i < dhhm.size() && bytes < 3) bytes += gbkLength(dhhm.mid(i++, 1));
    return gbkLeft(dhhm.mid(i), 20).trimmed();
}

}  // namespace qrn::callerid
