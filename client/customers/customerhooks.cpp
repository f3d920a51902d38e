// The hooks of the customer and document forms.
#include "customerhooks.h"

namespace qrn::client {

CustomerHooks& customerhooks() {
    static CustomerHooks h;
    return h;
}

bool checkmodipass() {
    const auto& f = customerhooks().checkmodipass;
    return f ? f() : false;
}

double getydsl(const QString& hh, const QString& dh, const QString& djhm) {
    const auto& f = customerhooks().getydsl;
    return f ? f(hh, dh, djhm) : 0;
}

}  // namespace qrn::client
