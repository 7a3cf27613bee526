#pragma once

#include <string.h>
#include <QByteArray>
#include <array>
#include <cstddef>

namespace vanlink {

// Overwrites a secret (a session key, a message with a password in it) once it is no longer
// needed, in a way the compiler may not leave out, so it does not linger in memory.
template <typename T, std::size_t N>
void ForgetSecret(std::array<T, N>& buffer) {
  explicit_bzero(buffer.data(), sizeof(T) * N);
}

inline void ForgetSecret(QByteArray& bytes) {
  if (!bytes.isEmpty()) explicit_bzero(bytes.data(), static_cast<std::size_t>(bytes.size()));
  bytes.clear();
}

}  // namespace vanlink
