#pragma once

// One message between station and VAN host: 1024 bytes of text sealed with SEED-SIV under the
// session secret. The associated data are the direction label ("C2S" station to host, "S2C" host
// to station) and the 8-byte big-endian counter of that direction, so a message only opens in
// its own direction and at its own place in the sequence.

#include "siv.h"

namespace seed_siv {

inline constexpr std::size_t kPlainSize = 1024;
inline constexpr std::size_t kSealedSize = kBlockSize + kPlainSize;  // V then C

enum class Direction { kStationToHost, kHostToStation };

using PlainIn = std::span<const std::uint8_t, kPlainSize>;
using PlainOut = std::span<std::uint8_t, kPlainSize>;
using SealedIn = std::span<const std::uint8_t, kSealedSize>;
using SealedOut = std::span<std::uint8_t, kSealedSize>;

// On failure sealed is zero-filled.
bool SealMessage(const BlockCipher128& seed, SivKey secret, Direction direction,
                 std::uint64_t counter, PlainIn plain, SealedOut sealed);
// On failure plain is zero-filled.
bool OpenMessage(const BlockCipher128& seed, SivKey secret, Direction direction,
                 std::uint64_t counter, SealedIn sealed, PlainOut plain);

std::uint64_t ReadCounter(std::span<const std::uint8_t, 8> bytes);
void WriteCounter(std::uint64_t counter, std::span<std::uint8_t, 8> bytes);

}  // namespace seed_siv
