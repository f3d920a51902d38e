#pragma once
// The registry store: an INI-format file in place of the system registry, holding the class
// registration that the socket server reads. Path: $QRN_REGISTRY, else
// $XDG_CONFIG_HOME/qrn/registry.ini (~/.config/qrn/registry.ini).
#include <QString>

namespace qrn::registry {

struct ClassEntry {
    QString clsid;
    QString progId;
    QString serverPath;  // full path of the server program
    QString sockets;     // "1": the socket transport may create the class
    QString web;
};

QString defaultPath();

class RegistryStore {
public:
    explicit RegistryStore(QString path = defaultPath());
    const QString& path() const { return path_; }

    // Writes the class entry with "Sockets" = "1" and "Web" = "1". Empty text on success.
    QString registerClass(const QString& clsid, const QString& progId, const QString& serverPath);
    // Removes "Sockets" and "Web" first, then the rest of the entry. Empty text on success.
    QString unregisterClass(const QString& clsid);
    // The entry of clsid; false when it is not registered.
    bool lookup(const QString& clsid, ClassEntry* out) const;

private:
    QString path_;
};

}  // namespace qrn::registry
