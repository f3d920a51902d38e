#include "qrnapplication.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <typeinfo>

#include "unhandled.h"

namespace qrn::client {

namespace {
QString className(const std::type_info& t) {
    int status = 0;
    char* name = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
    const QString out = QString::fromLatin1(status == 0 && name ? name : t.name());
    std::free(name);
    return out;
}
}  // namespace

QrnApplication::QrnApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool QrnApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        logUnhandled(className(typeid(e)), QString::fromLocal8Bit(e.what()));
    } catch (...) {
        logUnhandled(QStringLiteral("unknown"), {});
    }
    return false;
}

}  // namespace qrn::client
