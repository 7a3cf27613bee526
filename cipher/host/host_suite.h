#pragma once

#include "seed_suite.h"

namespace vanhost_cipher {

// The host side's SEED suite, made on first use and kept for the process; nullptr when SEED is
// not available, which makes every host operation fail.
const seed_siv::SeedSuite* HostSuite();

}  // namespace vanhost_cipher
