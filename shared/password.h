#pragma once
// Staff passwords are stored only as argon2id hashes ("$argon2id$..." text, libsodium).
#include <QString>

namespace qrn {

// Hash of a password for YGZL.MM. Empty on failure (out of memory).
QString hashPassword(const QString& password);
// True when stored is a hash this module writes.
bool isPasswordHash(const QString& stored);
// Checks typed against stored: a hash is verified; an older plain value is compared as text
// (the caller then replaces it with its hash).
bool verifyPassword(const QString& typed, const QString& stored);

}  // namespace qrn
