#pragma once

#include <QString>

namespace vanlink {

// A file the VAN host's list shows as sent by the station (entry kind S), kept by the session
// from the last list inquiry for the clerk's decision on a file in doubt.
struct VanSentFile {
  QString business;   // "300" deposit, "200" withdrawal
  QString send_date;  // yyyymmdd
  QString send_time;  // hhmmss
  int record_count = -1;
};

}  // namespace vanlink
