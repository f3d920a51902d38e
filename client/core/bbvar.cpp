/*
 * Holds the program's one set of report variables and looks them up by number.
 */
#include "bbvar.h"

namespace qrn::client {

TBbvar pstr_bbvar;

QString* TBbvar::ver(int i) {
    QString* all[] = {&ver1, &ver2, &ver3, &ver4, &ver5, &ver6, &ver7, &ver8, &ver9, &ver10};
    return i >= 1 && i <= 10 ? all[i - 1] : nullptr;
}

}  // namespace qrn::client
