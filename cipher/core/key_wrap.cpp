/*
 * Turns a SIV secret into text for the VAN host and back. WrapSecret checks the host key, encrypts
 * the secret with the OAEP settings from OaepParams to exactly 256 bytes and base64-encodes them
 * to 344 characters. UnwrapSecret checks the text's length and padding before decoding, decrypts,
 * and accepts only a result of exactly the secret's size. Output and scratch buffers are cleared
 * so a failure never leaves partial key bytes behind.
 */
#include "key_wrap.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <vector>

namespace seed_siv {

namespace {

// 2048 bits give 256 bytes of RSA output.
constexpr std::size_t kWrappedSize = kHostKeyBits / 8;

struct PkeyCtxFree {
  void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree>;

// A fresh parameter list for each call; its strings point at literals, so nothing needs freeing.
struct OaepParams {
  OaepParams() {
    params[0] = OSSL_PARAM_construct_utf8_string(OSSL_ASYM_CIPHER_PARAM_PAD_MODE,
                                                 const_cast<char*>(OSSL_PKEY_RSA_PAD_MODE_OAEP), 0);
    params[1] = OSSL_PARAM_construct_utf8_string(OSSL_ASYM_CIPHER_PARAM_OAEP_DIGEST,
                                                 const_cast<char*>("SHA256"), 0);
    params[2] = OSSL_PARAM_construct_utf8_string(OSSL_ASYM_CIPHER_PARAM_MGF1_DIGEST,
                                                 const_cast<char*>("SHA256"), 0);
    params[3] = OSSL_PARAM_construct_end();
  }
  OSSL_PARAM params[4];
};

}  // namespace

bool IsHostKey(const EVP_PKEY* key) {
  return key != nullptr && EVP_PKEY_is_a(key, "RSA") && EVP_PKEY_get_bits(key) == kHostKeyBits;
}

std::optional<std::string> WrapSecret(OSSL_LIB_CTX* libctx, EVP_PKEY* publicKey, SivKey secret) {
  if (!IsHostKey(publicKey)) return std::nullopt;
  PkeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(libctx, publicKey, nullptr));
  std::array<std::uint8_t, kWrappedSize> wrapped;
  std::size_t wrappedSize = wrapped.size();
  // Any failed step gives nullopt, as does an output shorter than the full 256 bytes.
  if (ctx == nullptr || EVP_PKEY_encrypt_init_ex(ctx.get(), OaepParams().params) != 1 ||
      EVP_PKEY_encrypt(ctx.get(), wrapped.data(), &wrappedSize, secret.data(), secret.size()) !=
          1 ||
      wrappedSize != wrapped.size())
    return std::nullopt;
  // One extra byte for the terminating zero EVP_EncodeBlock writes; 256 bytes form 86 three-byte
  // groups, 86 × 4 = 344 characters.
  std::array<unsigned char, kWrappedTextSize + 1> text;
  if (EVP_EncodeBlock(text.data(), wrapped.data(), static_cast<int>(wrapped.size())) !=
      static_cast<int>(kWrappedTextSize))
    return std::nullopt;
  return std::string(reinterpret_cast<const char*>(text.data()), kWrappedTextSize);
}

bool UnwrapSecret(OSSL_LIB_CTX* libctx, EVP_PKEY* privateKey, std::string_view text,
                  std::span<std::uint8_t, kSivKeySize> secret) {
  // Cleared first, so every false return leaves secret zero-filled.
  OPENSSL_cleanse(secret.data(), secret.size());
  // 256 bytes end in one byte of a three-byte group: exactly "==" closes the text.
  if (!IsHostKey(privateKey) || text.size() != kWrappedTextSize || !text.ends_with("==") ||
      text.substr(0, kWrappedTextSize - 2).find('=') != std::string_view::npos)
    return false;
  // Two extra bytes because EVP_DecodeBlock counts padding: 344 characters decode to 86 × 3 = 258
  // bytes, and only the first 256 are decrypted.
  std::array<unsigned char, kWrappedSize + 2> wrapped;
  if (EVP_DecodeBlock(wrapped.data(), reinterpret_cast<const unsigned char*>(text.data()),
                      static_cast<int>(text.size())) != static_cast<int>(wrapped.size()))
    return false;
  PkeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(libctx, privateKey, nullptr));
  std::array<std::uint8_t, kWrappedSize> opened;
  std::size_t openedSize = opened.size();
  // A decryption of any other length than the secret's is a failure.
  const bool done =
      ctx != nullptr && EVP_PKEY_decrypt_init_ex(ctx.get(), OaepParams().params) == 1 &&
      EVP_PKEY_decrypt(ctx.get(), opened.data(), &openedSize, wrapped.data(), kWrappedSize) == 1 &&
      openedSize == secret.size();
  if (done) std::copy(opened.begin(), opened.begin() + secret.size(), secret.begin());
  // The scratch copy is cleansed on success and failure alike.
  OPENSSL_cleanse(opened.data(), opened.size());
  return done;
}

}  // namespace seed_siv
