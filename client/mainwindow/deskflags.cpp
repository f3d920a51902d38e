#include "deskflags.h"

namespace qrn::client {

int callbusy = 0;
QString newspname;

DeskFlags& deskflags() {
    static DeskFlags f;
    return f;
}

}  // namespace qrn::client
