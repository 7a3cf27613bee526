#pragma once

// Which station counters the host still accepts. Frames leave the station in timer order, not
// in the order they were sealed, so a counter up to kReceiveWindow - 1 above the lowest one not
// yet seen opens too; the skipped ones may still arrive later. Each counter opens once.

#include "van_host_cipher.h"

#include <bitset>

namespace vanhost_cipher {

class ReceiveWindow {
 public:
  // The counters a frame may carry now, lowest first.
  std::vector<std::uint64_t> Candidates() const;
  void Accept(std::uint64_t counter);  // counter is one of Candidates()
  // Counters below the highest accepted one that have not arrived.
  std::vector<std::uint64_t> Missing() const;

 private:
  std::uint64_t lowest_ = 0;          // the lowest counter not yet seen
  std::bitset<kReceiveWindow> seen_;  // seen_[i]: lowest_ + i arrived (bit 0 never set)
};

}  // namespace vanhost_cipher
