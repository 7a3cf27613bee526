#pragma once

#include <QString>
#include <optional>

// Passwords of the chain's login roles. The server is only ever sent the password's SCRAM-SHA-256
// verifier, so the password itself never stands in a statement the server could log.
namespace chain {

// A new password of 24 letters and digits from the system's random source.
QString NewRolePassword();

// Why the password cannot be a role's, in Korean; nullopt when it can. Printable ASCII only: the
// server prepares other characters before hashing, and a verifier made without that step would
// never match.
std::optional<QString> RolePasswordFault(const QString& password);

// The verifier PostgreSQL stores for the password (SCRAM-SHA-256$4096:salt$StoredKey:ServerKey),
// with a fresh random salt.
QString ScramVerifier(const QString& password);

}  // namespace chain
