#pragma once
// The computer's host name and first IPv4 address, as the session start sends them to the server.
#include <QString>

namespace qrn::client {

// The first IPv4 address the host name resolves to (a loopback address only when the computer
// has no other), dotted; empty on failure.
QString getlocalip();
// The computer's host name as resolved; empty on failure.
QString getpcname();

}  // namespace qrn::client
