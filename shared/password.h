#pragma once
// Staff passwords are stored only as argon2id hashes ("$argon2id$..." text, libsodium).
#include <QString>

namespace qrn {

// Hash of a password for YGZL.MM. Empty on failure (out of memory).
QString hashPassword(const QString& password);
// True when stored is a hash this module writes.
bool isPasswordHash(const QString& stored);
// What a check of a typed password found. Unchecked: the check could not run (no memory for the
// hash's work area), which says nothing of the password.
enum class PasswordCheck { Match, Mismatch, Unchecked };
// Checks typed against stored: a hash is verified; an older plain value is compared as text
// (the caller then replaces it with its hash).
PasswordCheck checkPassword(const QString& typed, const QString& stored);

}  // namespace qrn
