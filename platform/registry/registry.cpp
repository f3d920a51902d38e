/*
 * Stores class registrations in an INI file, one section per class id. Each operation builds its
 * own IniFile on the path, so the store keeps the path and no file contents between calls. Writing
 * and removing return a text that is empty on success, while a lookup answers with its bool.
 */
#include "registry.h"

#include <QDir>
#include <QFileInfo>

#include "inifile.h"

namespace qrn::registry {

namespace {
QString sectionOf(const QString& clsid) { return QStringLiteral("CLSID\\") + clsid; }
}  // namespace

QString defaultPath() {
    // A variable that is set but empty counts as unset. QRN_REGISTRY names the file itself,
    // XDG_CONFIG_HOME only the directory above qrn/registry.ini.
    const QByteArray env = qgetenv("QRN_REGISTRY");
    if (!env.isEmpty()) return QString::fromLocal8Bit(env);
    QString base = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/qrn/registry.ini");
}

RegistryStore::RegistryStore(QString path) : path_(std::move(path)) {}

QString RegistryStore::registerClass(const QString& clsid, const QString& progId, const QString& serverPath) {
    QDir().mkpath(QFileInfo(path_).absolutePath());
    IniFile ini(path_);
    const QString sec = sectionOf(clsid);
    QString err;
    const std::pair<const char*, QString> values[] = {
        {"ProgID", progId}, {"LocalServer32", serverPath}, {"Sockets", QStringLiteral("1")}, {"Web", QStringLiteral("1")}};
    for (const auto& [key, value] : values)
        if (!ini.setValue(sec, QString::fromLatin1(key), value, &err)) return err;
    return {};
}

QString RegistryStore::unregisterClass(const QString& clsid) {
    IniFile ini(path_);
    const QString sec = sectionOf(clsid);
    if (!ini.hasSection(sec)) return {};
    QString err;
    // The chain stops at the first failure, so the section itself goes only after both switches
    // are gone.
    if (!ini.remove(sec, QStringLiteral("Sockets"), &err) || !ini.remove(sec, QStringLiteral("Web"), &err) ||
        !ini.remove(sec, {}, &err))
        return err;
    return {};
}

bool RegistryStore::lookup(const QString& clsid, ClassEntry* out) const {
    IniFile ini(path_);
    const QString sec = sectionOf(clsid);
    // On false, out keeps whatever the caller had in it.
    if (!ini.hasSection(sec)) return false;
    out->clsid = clsid;
    out->progId = ini.value(sec, QStringLiteral("ProgID"));
    out->serverPath = ini.value(sec, QStringLiteral("LocalServer32"));
    out->sockets = ini.value(sec, QStringLiteral("Sockets"));
    out->web = ini.value(sec, QStringLiteral("Web"));
    return true;
}

}  // namespace qrn::registry
