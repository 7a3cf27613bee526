/*
 * Loads the host's RSA private key from a PEM file into the host suite's library context, and uses
 * it to unwrap session secrets sent in key frames. HostKey owns the EVP_PKEY through Impl, whose
 * destructor frees it. Both entry points return empty when the suite could not be made.
 */
#include "host_suite.h"
#include "key_wrap.h"
#include "van_host_cipher.h"

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace vanhost_cipher {

namespace {

struct BioFree {
  void operator()(BIO* bio) const { BIO_free(bio); }
};

// Key files are never protected by a pass phrase here; never prompt on a terminal for one.
int NoPassphrase(char*, int, int, void*) { return -1; }

}  // namespace

struct HostKey::Impl {
  ~Impl() { EVP_PKEY_free(key); }
  EVP_PKEY* key = nullptr;
};

HostKey::HostKey(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
HostKey::~HostKey() = default;

std::unique_ptr<HostKey> HostKey::LoadPem(const std::string& path) {
  const seed_siv::SeedSuite* suite = HostSuite();
  if (suite == nullptr) return nullptr;
  std::unique_ptr<BIO, BioFree> bio(BIO_new_file(path.c_str(), "r"));
  if (bio == nullptr) return nullptr;
  auto impl = std::make_unique<Impl>();
  impl->key = PEM_read_bio_PrivateKey_ex(bio.get(), nullptr, NoPassphrase, nullptr, suite->libctx(),
                                         nullptr);
  // When the key is rejected here, Impl's destructor frees whatever was read.
  if (!seed_siv::IsHostKey(impl->key)) return nullptr;
  return std::unique_ptr<HostKey>(new HostKey(std::move(impl)));
}

std::optional<SessionSecret> HostKey::Unwrap(std::string_view base64Text) const {
  const seed_siv::SeedSuite* suite = HostSuite();
  SessionSecret secret;
  // The suite's library context is passed so the unwrap runs with the same providers the key was
  // loaded with.
  if (suite == nullptr || !seed_siv::UnwrapSecret(suite->libctx(), impl_->key, base64Text, secret))
    return std::nullopt;
  return secret;
}

}  // namespace vanhost_cipher
