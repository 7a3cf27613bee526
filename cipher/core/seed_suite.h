#pragma once

#include "block_cipher.h"
#include "provider_context.h"

namespace seed_siv {

// SEED (from the legacy provider) in a library context of its own: what both ends of the link
// need. The cipher and CMAC are fetched once here and freed with the suite.
class SeedSuite {
 public:
  static std::unique_ptr<SeedSuite> Create();  // nullptr when SEED is not available

  OSSL_LIB_CTX* libctx() const { return providers_->get(); }
  const BlockCipher128& seed() const { return *seed_; }

 private:
  SeedSuite() = default;

  std::unique_ptr<ProviderContext> providers_;
  std::unique_ptr<BlockCipher128> seed_;  // freed before the providers
};

}  // namespace seed_siv
