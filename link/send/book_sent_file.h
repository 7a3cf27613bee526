#pragma once

#include "clock.h"
#include "station_root.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace vanlink {

inline constexpr char kDataUpdateFailedText[] = "데이타 Table에 업데이트 할 수 없습니다!!!!";
inline constexpr char kHistoryUpdateFailedText[] = "History Table에 업데이트 할 수 없습니다!!!!";
inline constexpr char kSummaryExistsText[] = "송수신내역에 기존 데이타가 존재합니다!!!";

// The file of one send-list row that the VAN host has taken whole.
struct SentFile {
  int trade_code = 0;
  QString trade_date;          // grid column 3
  QString institution_code;    // grid column 2
  QByteArray send_start_time;  // hhnnss of the start of the run
  QByteArray firm_kind;        // "도람구분"
};

struct Booking {
  QStringList failures;  // status texts, in the order the steps met them
  QByteArray send_end_time;
  bool summary_inserted = false;
};

// Books a sent file: its detail rows get send_recv '1' and result_code '97', its history row
// Status '2', and a summary row with its trailer's totals is added. Each step runs even when the
// one before failed; a file without a trailer gets no summary row and no message.
Booking BookSentFile(const QSqlDatabase& db, const station::StationRoot& root, const SentFile& file,
                     const station::Clock& clock);

}  // namespace vanlink
