/*
 * Wraps dlopen, dlsym and dlclose around one handle; function pointers taken from it are dead
 * after unload(), which load() also calls first.
 */
#include "devicelibrary.h"

#include <dlfcn.h>

#include <QDir>
#include <QFileInfo>

namespace qrn::callerid {

bool DeviceLibrary::load(const QString& fileName, const QStringList& folders) {
    unload();
    for (const QString& folder : folders) {
        const QString path = QDir(folder).absoluteFilePath(fileName);
        if (!QFileInfo::exists(path)) continue;
        // A file that exists but fails to load does not end the search. RTLD_NOW reports
        // unresolved functions here, not at their first call.
        handle_ = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (handle_) return true;
    }
    handle_ = dlopen(QFile::encodeName(fileName).constData(), RTLD_NOW | RTLD_LOCAL);
    return handle_ != nullptr;
}

void DeviceLibrary::unload() {
    if (handle_) dlclose(handle_);
    handle_ = nullptr;
}

void* DeviceLibrary::symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

}  // namespace qrn::callerid
