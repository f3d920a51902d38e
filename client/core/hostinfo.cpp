/*
 * Looks up the computer's own name through the system resolver; QHostInfo::fromName() blocks until
 * it has an answer, so both routines can stall their caller.
 */
#include "hostinfo.h"

#include <QHostInfo>
#include <QNetworkInterface>

namespace qrn::client {

namespace {
// The first match in list order wins; loopback selects which kind is wanted.
QString firstIpv4(const QList<QHostAddress>& list, bool loopback) {
    for (const QHostAddress& a : list)
        if (a.protocol() == QAbstractSocket::IPv4Protocol && a.isLoopback() == loopback) return a.toString();
    return {};
}
}  // namespace

QString getlocalip() {
    const QString name = QHostInfo::localHostName();
    if (name.isEmpty()) return {};
    const QHostInfo info = QHostInfo::fromName(name);
    QString ip = firstIpv4(info.addresses(), false);
    // Many systems resolve their own name to a loopback address; the interfaces know better.
    if (ip.isEmpty()) ip = firstIpv4(QNetworkInterface::allAddresses(), false);
    // Reached only when neither the name nor an interface gave a non-loopback address.
    if (ip.isEmpty()) ip = firstIpv4(info.addresses(), true);
    return ip;
}

QString getpcname() {
    const QString name = QHostInfo::localHostName();
    if (name.isEmpty()) return {};
    const QHostInfo info = QHostInfo::fromName(name);
    return info.error() == QHostInfo::NoError ? info.hostName() : QString();
}

}  // namespace qrn::client
