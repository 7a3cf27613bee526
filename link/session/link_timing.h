#pragma once

#include <algorithm>

namespace vanlink {

// The four link timers take their intervals from this one value. The programs run at scale 1;
// tests may run a whole flow faster, all intervals scaled together so their order is kept.
struct LinkTiming {
  double scale = 1.0;

  int interval(int systemMs) const { return std::max(1, static_cast<int>(systemMs * scale)); }
};

inline constexpr int kConnectTimerMs = 5000;
inline constexpr int kWaitTimerMs = 10000;
inline constexpr int kSendTimerMs = 500;
inline constexpr int kNextTimerMs = 200;

}  // namespace vanlink
