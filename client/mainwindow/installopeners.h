#pragma once
// The main window's side of the opener table (core) and the hook table (foundation): the forms
// and routines of the customer, stock and report folders, registered with the tables before the
// program starts (the library is linked whole, so the registration is never left out).
#include "customerhooks.h"
#include "formopeners.h"

namespace qrn::client {

// The forms and routines as the program installs them (tests put them back with it).
FormOpeners installedFormOpeners();
// The customer hooks that open forms of the customer and stock folders.
void installFolderHooks(CustomerHooks& h);

}  // namespace qrn::client
