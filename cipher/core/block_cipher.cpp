/*
 * Holds a block cipher's ECB mode and OpenSSL's CMAC, both fetched from a caller's library
 * context, as raw block encryption and CMAC for SIV. Fetch rejects an ECB cipher whose block or
 * key is not 16 bytes, stores the CBC name CMAC is later built on, and runs one trial CMAC over
 * empty data so a missing CBC cipher fails at creation rather than at first use. Each Cmac and
 * EncryptBlocks call makes and frees its own OpenSSL context, so one const object serves any
 * number of calls. The destructor frees the fetched algorithms.
 */
#include "block_cipher.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

namespace seed_siv {

namespace {

// Deleters that let unique_ptr free each per-call context on every return path.
struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
struct MacCtxFree {
  void operator()(EVP_MAC_CTX* ctx) const { EVP_MAC_CTX_free(ctx); }
};

}  // namespace

std::unique_ptr<BlockCipher128> BlockCipher128::Fetch(OSSL_LIB_CTX* libctx, const char* ecbName,
                                                      const char* cbcName) {
  std::unique_ptr<BlockCipher128> cipher(new BlockCipher128);
  cipher->ecb_ = EVP_CIPHER_fetch(libctx, ecbName, nullptr);
  if (cipher->ecb_ == nullptr || EVP_CIPHER_get_block_size(cipher->ecb_) != kBlockSize ||
      EVP_CIPHER_get_key_length(cipher->ecb_) != kKeySize)
    return nullptr;

  cipher->cmac_ = EVP_MAC_fetch(libctx, "CMAC", nullptr);
  if (cipher->cmac_ == nullptr) return nullptr;
  cipher->cbc_name_ = cbcName;
  // CMAC finds its cipher by name at each use: make sure it is there now.
  const Block zeroKey{};
  Block mac;
  if (!cipher->Cmac(zeroKey, {}, &mac)) return nullptr;
  return cipher;
}

// Also runs when Fetch fails partway; the OpenSSL free calls accept null pointers.
BlockCipher128::~BlockCipher128() {
  EVP_MAC_free(cmac_);
  EVP_CIPHER_free(ecb_);
}

bool BlockCipher128::Cmac(Key key, std::span<const std::uint8_t> data, Block* mac) const {
  std::unique_ptr<EVP_MAC_CTX, MacCtxFree> ctx(EVP_MAC_CTX_new(cmac_));
  const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(
                                   OSSL_MAC_PARAM_CIPHER, const_cast<char*>(cbc_name_.c_str()), 0),
                               OSSL_PARAM_construct_end()};
  std::size_t written = 0;
  // Each step runs only if the one before succeeded, and the MAC must fill all 16 bytes.
  return ctx != nullptr && EVP_MAC_init(ctx.get(), key.data(), key.size(), params) == 1 &&
         EVP_MAC_update(ctx.get(), data.data(), data.size()) == 1 &&
         EVP_MAC_final(ctx.get(), mac->data(), &written, mac->size()) == 1 &&
         written == mac->size();
}

bool BlockCipher128::EncryptBlocks(Key key, std::span<const std::uint8_t> in,
                                   std::span<std::uint8_t> out) const {
  // Rejects mismatched sizes and partial blocks; with padding off no extra block is added or held
  // back, so the written count must equal the input size.
  if (in.size() != out.size() || in.size() % kBlockSize != 0) return false;
  std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
  int written = 0;
  return ctx != nullptr &&
         EVP_EncryptInit_ex2(ctx.get(), ecb_, key.data(), nullptr, nullptr) == 1 &&
         EVP_CIPHER_CTX_set_padding(ctx.get(), 0) == 1 &&
         EVP_EncryptUpdate(ctx.get(), out.data(), &written, in.data(),
                           static_cast<int>(in.size())) == 1 &&
         static_cast<std::size_t>(written) == in.size();
}

}  // namespace seed_siv
