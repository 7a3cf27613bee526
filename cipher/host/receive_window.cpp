/*
 * Keeps accepted station counters as a bitmap anchored at lowest_, and slides the bitmap forward
 * whenever its lowest slot fills.
 */
#include "receive_window.h"

namespace vanhost_cipher {

std::vector<std::uint64_t> ReceiveWindow::Candidates() const {
  std::vector<std::uint64_t> counters;
  // Stops early where lowest_ + i would wrap past UINT64_MAX.
  for (std::size_t i = 0; i < kReceiveWindow && lowest_ + i >= lowest_; ++i)
    if (!seen_[i]) counters.push_back(lowest_ + i);
  return counters;
}

void ReceiveWindow::Accept(std::uint64_t counter) {
  seen_.set(static_cast<std::size_t>(counter - lowest_));
  // Slides the window; e.g. with lowest_ 5 and 6 already seen, Accept(5) shifts the bits down
  // twice and leaves lowest_ at 7.
  while (seen_[0]) {
    seen_ >>= 1;
    ++lowest_;
  }
}

std::vector<std::uint64_t> ReceiveWindow::Missing() const {
  std::size_t highest = 0;
  for (std::size_t i = 0; i < kReceiveWindow; ++i)
    if (seen_[i]) highest = i;
  std::vector<std::uint64_t> missing;
  // Only gaps below the highest set bit count; with nothing seen, highest stays 0 and nothing is
  // reported.
  for (std::size_t i = 0; i < highest; ++i)
    if (!seen_[i]) missing.push_back(lowest_ + i);
  return missing;
}

}  // namespace vanhost_cipher
