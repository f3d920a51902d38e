#pragma once
// The ten report variables that a print routine sets just before it prints; templates read
// them as ver1..ver10 or through returnvar.
#include <QString>

namespace qrn::client {

struct TBbvar {
    QString ver1, ver2, ver3, ver4, ver5, ver6, ver7, ver8, ver9, ver10;
    // ver1..ver10 for 1..10; nullptr for any other number.
    QString* ver(int i);
};

extern TBbvar pstr_bbvar;

}  // namespace qrn::client
