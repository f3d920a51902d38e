#include "formopeners.h"

namespace qrn::client {

FormOpeners& formOpeners() {
    static FormOpeners o;
    return o;
}

}  // namespace qrn::client
