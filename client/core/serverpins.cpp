/*
 * Decides whether a server's TLS certificate is accepted by comparing its fingerprint with the one
 * kept in an ini file. Reading and writing both go through serverPinKey, so they meet in the same
 * section.
 */
#include "serverpins.h"

#include "definevar.h"
#include "inifile.h"
#include "messenger.h"
#include "tls.h"

namespace qrn::client {

namespace {
const QString kValueKey = QStringLiteral("substr");
IniFile pins() { return IniFile(folderFile(appdir, kServerPinsFile)); }
}  // namespace

QString serverPinKey(const QString& host, quint16 port) {
    // Trimming and lower case give one server one section: " Srv01 " with port 8443 becomes
    // "srv01:8443", so another spelling does not count as a new server.
    return QStringLiteral("%1:%2").arg(host.trimmed().toLower()).arg(port);
}

QString pinnedFingerprint(const QString& host, quint16 port) {
    // A blank entry comes back empty and is treated as no pin.
    return pins().value(serverPinKey(host, port), kValueKey).trimmed();
}

bool pinServer(const QString& host, quint16 port, const QString& fingerprint) {
    return pins().setValue(serverPinKey(host, port), kValueKey, fingerprint);
}

bool acceptServerCertificate(const QString& host, quint16 port, const QSslCertificate& certificate,
                             QString* error) {
    const QString fp = wire::fingerprint(certificate);
    const QString pinned = pinnedFingerprint(host, port);
    const QString server = serverPinKey(host, port);
    if (!pinned.isEmpty()) {
        // Letter case carries no meaning in hex digits. A different fingerprint is refused without
        // a question, so the operator cannot click past it.
        if (pinned.compare(fp, Qt::CaseInsensitive) == 0) return true;
        *error = QStringLiteral("服务器 %1 的证书与第一次连接时信任的不同,已拒绝连接 (可能有人冒充服务器)。"
                                "如果服务器确实换了证书,请核对新指纹 %2 后,从 %3 中删除该服务器一节再连接。")
                     .arg(server, fp, kServerPinsFile);
        return false;
    }
    const QString question =
        QStringLiteral("第一次连接服务器 %1。\n服务器证书的 SHA-256 指纹:\n%2\n\n"
                       "请与服务器管理员核对此指纹 (qrnsmain /REGSERVER 显示它)。是否信任此服务器?")
            .arg(server, fp);
    if (!askyesno(question, QStringLiteral("服务器证书"))) {
        *error = QStringLiteral("没有信任服务器 %1 的证书,未连接。").arg(server);
        return false;
    }
    // Consent alone is not enough: if the pin cannot be stored, the next connection would have
    // nothing to compare with, so this one is refused.
    if (!pinServer(host, port, fp)) {
        *error = QStringLiteral("不能记下服务器的证书: %1").arg(folderFile(appdir, kServerPinsFile));
        return false;
    }
    return true;
}

}  // namespace qrn::client
