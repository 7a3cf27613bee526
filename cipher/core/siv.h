#pragma once

// SIV authenticated encryption (RFC 5297) over any 128-bit block cipher: S2V with CMAC for the
// synthetic IV, CTR from that IV for the ciphertext. The key is K1 (MAC) followed by K2 (cipher).

#include "block_cipher.h"

#include <initializer_list>

namespace seed_siv {

inline constexpr std::size_t kSivKeySize = 2 * kKeySize;
using SivKey = std::span<const std::uint8_t, kSivKeySize>;
using Bytes = std::span<const std::uint8_t>;

// V = S2V(K1, associated..., plain).
bool S2V(const BlockCipher128& cipher, Key macKey, std::initializer_list<Bytes> associated,
         Bytes plain, Block* v);

// CTR from V with bits 31 and 63 cleared, the counter block counting as a 128-bit big-endian
// number. Encrypts and decrypts alike; out.size() == in.size().
bool SivCtr(const BlockCipher128& cipher, Key cipherKey, const Block& v, Bytes in,
            std::span<std::uint8_t> out);

bool SivSeal(const BlockCipher128& cipher, SivKey key, std::initializer_list<Bytes> associated,
             Bytes plain, Block* v, std::span<std::uint8_t> sealed);

// Decrypts and checks V; on any mismatch plain is zero-filled and the result is false.
bool SivOpen(const BlockCipher128& cipher, SivKey key, std::initializer_list<Bytes> associated,
             const Block& v, Bytes sealed, std::span<std::uint8_t> plain);

}  // namespace seed_siv
