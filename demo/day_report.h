#pragma once

#include "station_root.h"

#include <QString>

namespace demo {

// What a day at the branch left in the station: files sent, result files fetched and booked.
struct DayReport {
  int historyRows = 0;
  int historySent = 0;  // Status "2"
  int detailRows = 0;
  int detailBooked = 0;   // Send_recv "2"
  int detailRefused = 0;  // booked with a result code other than "00"
  int summaryRows = 0;
  int summaryCompleted = 0;  // Recv_dt filled by the import
  int archivedFiles = 0;     // files below recv/
  QString text;              // the printed summary

  bool dayWentThrough() const {
    return historyRows > 0 && historySent == historyRows && detailBooked == detailRows &&
           summaryRows == historyRows && summaryCompleted == summaryRows && archivedFiles > 0;
  }
};

DayReport ReadDayReport(const station::StationRoot& root, const QString& picturesDir);

}  // namespace demo
