#pragma once

#include <QString>

// The shell's login password as config.ini keeps it: key "Password" of section "지점", written by
// the password change window as a salted PBKDF2-HMAC-SHA256 hash
// ("pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>"). A plain value that another tool
// wrote is still accepted as it stands, until the next change replaces it by its hash.
namespace station {

inline constexpr int kLoginHashIterations = 600000;

// The expected password while config.ini yields none (file missing, key missing or value empty):
// the factory value fixed by the build, plain or hashed.
QString DefaultLoginPassword();

// The stored value, or DefaultLoginPassword when that is empty.
QString ExpectedLoginPassword(const QString& stored);

// True when the entry is exactly the password the stored value stands for: a hash is checked by
// recomputing it, a plain value is compared character for character, case distinct, nothing
// trimmed. A value in the hash form that cannot be parsed matches nothing.
bool PasswordMatches(const QString& entry, const QString& stored);

QString HashLoginPassword(const QString& password, int iterations = kLoginHashIterations);

bool IsHashedPassword(const QString& stored);

}  // namespace station
