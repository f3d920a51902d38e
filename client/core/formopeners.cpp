/*
 * Builds the registry on the first formOpeners() call; an installer set later has no effect.
 */
#include "formopeners.h"

namespace qrn::client {

namespace {
FormOpenersInstaller installer = nullptr;
}  // namespace

void setFormOpenersInstaller(FormOpenersInstaller i) { installer = i; }

FormOpeners& formOpeners() {
    static FormOpeners o = installer ? installer() : FormOpeners{};
    return o;
}

}  // namespace qrn::client
