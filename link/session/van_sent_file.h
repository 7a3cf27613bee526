#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace vanlink {

// A file the VAN host's list shows as sent (entry kind S), kept by the session for the clerk's
// decision on a file in doubt.
struct VanSentFile {
  QString sender;     // the station that sent it
  QString business;   // "300" deposit, "200" withdrawal
  QString send_date;  // yyyymmdd
  QString send_time;  // hhmmss
  int record_count = -1;
};

// A kind S list as the station gathered it from every message of one inquiry.
struct VanSentList {
  QDateTime asked_at;  // the station's clock when the inquiry was made
  QString from_date;   // yyyymmdd
  QString to_date;
  QList<VanSentFile> files;
  int messages = 0;
  bool whole = false;  // a message of fewer than 23 entries came
};

}  // namespace vanlink
