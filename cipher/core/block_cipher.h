#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

typedef struct ossl_lib_ctx_st OSSL_LIB_CTX;
typedef struct evp_cipher_st EVP_CIPHER;
typedef struct evp_mac_st EVP_MAC;

namespace seed_siv {

inline constexpr std::size_t kBlockSize = 16;
inline constexpr std::size_t kKeySize = 16;
using Block = std::array<std::uint8_t, kBlockSize>;
using Key = std::span<const std::uint8_t, kKeySize>;

// A 128-bit block cipher with a 128-bit key as SIV uses it: raw block encryption for the counter
// stream and CMAC for S2V. The same SIV code runs over SEED for the station and over AES-128 for
// the published SIV test vectors.
class BlockCipher128 {
 public:
  // ecbName and cbcName are the OpenSSL names of the cipher's ECB and CBC modes (CMAC is built on
  // the CBC one). nullptr when the library context does not offer them.
  static std::unique_ptr<BlockCipher128> Fetch(OSSL_LIB_CTX* libctx, const char* ecbName,
                                               const char* cbcName);
  ~BlockCipher128();
  BlockCipher128(const BlockCipher128&) = delete;
  BlockCipher128& operator=(const BlockCipher128&) = delete;

  bool Cmac(Key key, std::span<const std::uint8_t> data, Block* mac) const;
  // Encrypts whole blocks, in.size() a multiple of kBlockSize and equal to out.size().
  bool EncryptBlocks(Key key, std::span<const std::uint8_t> in, std::span<std::uint8_t> out) const;

 private:
  BlockCipher128() = default;

  EVP_CIPHER* ecb_ = nullptr;
  EVP_MAC* cmac_ = nullptr;
  std::string cbc_name_;  // the cipher CMAC is built on
};

}  // namespace seed_siv
