#pragma once
// The order-desk state of the main window shared by the call handler, the customer card and the
// document forms: the flags of the forms that are open (DeskFlags of the document actions) and
// the call's own marks.
#include <QString>

#include "documentactions.h"

namespace qrn::client {

// 1 when the last call matched a customer (the customer grid paints his row).
extern int callerfound;
// True while the customer notice of a call is shown.
extern bool noticeshowing;
// 1 while newcall runs its lookup, log and forwarding steps.
extern int callbusy;
// Product name of the next new transaction line (with newsl and newspcode).
extern QString newspname;

// A customer card or a document form opened from the desk is showing.
inline bool deskFormOpen() { return deskflags().yhzlopen != 0 || deskflags().xszlopen != 0; }
// Every flag and mark back to 0 (start-up).
void clearDeskFlags();

}  // namespace qrn::client
