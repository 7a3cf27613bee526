#pragma once

#include <algorithm>

namespace vanlink {

// The four link timers take their intervals from this one value. The programs run at scale 1;
// tests may run a whole flow faster, all intervals scaled together so their order is kept.
struct LinkTiming {
  double scale = 1.0;
  // The reply time-out alone may be given more room than the pacing scale allows, so a host slowed
  // by a loaded machine is not taken for a silent one; 0 keeps it at `scale`.
  double reply_scale = 0.0;

  int interval(int systemMs) const { return std::max(1, static_cast<int>(systemMs * scale)); }
  int replyTimeout(int systemMs) const {
    const double s = reply_scale > 0 ? std::max(reply_scale, scale) : scale;
    return std::max(1, static_cast<int>(systemMs * s));
  }
};

inline constexpr int kConnectTimerMs = 5000;
inline constexpr int kWaitTimerMs = 10000;
inline constexpr int kSendTimerMs = 500;
inline constexpr int kNextTimerMs = 200;

}  // namespace vanlink
