#pragma once
// Errors that no handler caught: written to PCERRORLOG.INI in three entries, never shown.
#include <QString>

namespace qrn::client {

// Writes the class name, the message and the shared SQL buffer sqltext.
void logUnhandled(const QString& className, const QString& message);

}  // namespace qrn::client
