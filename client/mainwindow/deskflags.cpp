/*
 * Holds the desk's shared call marks and resets open-form flags at start-up.
 */
#include "deskflags.h"

namespace qrn::client {

int callerfound = 0;
bool noticeshowing = false;
int callbusy = 0;
QString newspname;

void clearDeskFlags() {
    deskflags() = DeskFlags{};
    callerfound = 0;
    noticeshowing = false;
}

}  // namespace qrn::client
