#pragma once
// Small helpers of the forms built in code: every component carries its name, the key of the
// rights model and of the tests.
#include <QLatin1String>

namespace qrn::client {

template <typename W>
W* named(W* w, const char* name) {
    w->setObjectName(QLatin1String(name));
    return w;
}

}  // namespace qrn::client
