// Generators whose report family is not built yet answer a clear text instead of "Y".
// Each family's file removes its names from QRN_PENDING_GENERATORS when it lands.
#include "definevarfunser.h"
#include "definevarfunserbb.h"

namespace qrn::server {

#define QRN_PENDING_GENERATOR(name) \
    QString name(Session&, const ReportArgs&) { return notBuiltYet(QStringLiteral(#name)); }
QRN_PENDING_GENERATORS(QRN_PENDING_GENERATOR)
#undef QRN_PENDING_GENERATOR

}  // namespace qrn::server
