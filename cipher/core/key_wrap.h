#pragma once

// The session secret wrapped for the VAN host: RSA-OAEP with SHA-256 and MGF1-SHA-256 and an empty
// label under the host's 2048-bit key, sent as standard base64 without line breaks.

#include "siv.h"

#include <optional>
#include <string>
#include <string_view>

typedef struct evp_pkey_st EVP_PKEY;

namespace seed_siv {

inline constexpr int kHostKeyBits = 2048;
inline constexpr std::size_t kWrappedTextSize = 344;  // base64 of 256 bytes

bool IsHostKey(const EVP_PKEY* key);  // an RSA key of kHostKeyBits

std::optional<std::string> WrapSecret(OSSL_LIB_CTX* libctx, EVP_PKEY* publicKey, SivKey secret);
// False unless the text opens to exactly one secret; secret is zero-filled then.
bool UnwrapSecret(OSSL_LIB_CTX* libctx, EVP_PKEY* privateKey, std::string_view text,
                  std::span<std::uint8_t, kSivKeySize> secret);

}  // namespace seed_siv
