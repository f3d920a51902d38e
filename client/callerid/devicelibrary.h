#pragma once
// A telephone device library loaded by file name at run time and bound function by function.
#include <QString>
#include <QStringList>

namespace qrn::callerid {

class DeviceLibrary {
  public:
    DeviceLibrary() = default;
    ~DeviceLibrary() { unload(); }
    DeviceLibrary(const DeviceLibrary&) = delete;
    DeviceLibrary& operator=(const DeviceLibrary&) = delete;

    // Loads fileName from the first of folders that holds it, else by name from the library path.
    // False when it is nowhere or does not load.
    bool load(const QString& fileName, const QStringList& folders);
    void unload();
    bool isLoaded() const { return handle_ != nullptr; }
    // Points fn at the library's function of that name; false when it has none.
    template <class Fn>
    bool bind(Fn*& fn, const char* name) const {
        fn = reinterpret_cast<Fn*>(symbol(name));
        return fn != nullptr;
    }

  private:
    void* symbol(const char* name) const;
    void* handle_ = nullptr;
};

}  // namespace qrn::callerid

// Binds api.fn to the library's function of the same name: QRN_BIND(lib_, api_, SW_Init).
#define QRN_BIND(lib, api, fn) (lib).bind((api).fn, #fn)
