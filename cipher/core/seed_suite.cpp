/*
 * Create builds the provider context, then fetches SEED's ECB and CBC modes from it; either
 * failing returns nullptr.
 */
#include "seed_suite.h"

namespace seed_siv {

std::unique_ptr<SeedSuite> SeedSuite::Create() {
  std::unique_ptr<SeedSuite> suite(new SeedSuite);
  suite->providers_ = ProviderContext::Create();
  if (suite->providers_ == nullptr) return nullptr;
  suite->seed_ = BlockCipher128::Fetch(suite->providers_->get(), "SEED-ECB", "SEED-CBC");
  if (suite->seed_ == nullptr) return nullptr;
  return suite;
}

}  // namespace seed_siv
