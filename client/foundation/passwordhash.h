#pragma once
// The stored form of a staff password (YGZL.MM): the same argon2id hash text the server writes
// and verifies at login.
#include <QString>

namespace qrn::client {

// Empty when the hash could not be made.
QString hashStaffPassword(const QString& password);

}  // namespace qrn::client
