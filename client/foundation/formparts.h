#pragma once
// Small helpers of the forms built in code: every component carries its name, the key of the
// rights model and of the tests.
#include <QLatin1String>
#include <QString>

namespace qrn::client {

template <typename W>
W* named(W* w, const char* name) {
    w->setObjectName(QLatin1String(name));
    return w;
}

// The same with a name built at run time and, when tag is not 0, the rights tag (rights.h: 5
// disabled, 4 hidden unless granted).
template <typename W>
W* named(W* w, const QString& name, int tag = 0) {
    w->setObjectName(name);
    if (tag) w->setProperty("tag", tag);
    return w;
}

}  // namespace qrn::client
