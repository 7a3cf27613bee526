/*
 * Keeps the host's one SEED suite in a function-local static, which the language initialises once,
 * thread-safely, on the first call.
 */
#include "host_suite.h"

namespace vanhost_cipher {

const seed_siv::SeedSuite* HostSuite() {
  static const std::unique_ptr<seed_siv::SeedSuite> suite = seed_siv::SeedSuite::Create();
  return suite.get();
}

}  // namespace vanhost_cipher
