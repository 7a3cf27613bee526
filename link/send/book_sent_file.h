#pragma once

#include "clock.h"
#include "station_root.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

namespace vanlink {

inline constexpr char kDataUpdateFailedText[] = "데이타 Table에 업데이트 할 수 없습니다!!!!";
inline constexpr char kHistoryUpdateFailedText[] = "History Table에 업데이트 할 수 없습니다!!!!";
inline constexpr char kSummaryExistsText[] = "송수신내역에 기존 데이타가 존재합니다!!!";
inline constexpr char kNothingBookedText[] =
    "송신완료 처리를 DB에 반영하지 못했습니다. 이 파일은 반영된 내용이 없습니다.";

// The file of one send-list row that the VAN host has taken whole.
struct SentFile {
  int trade_code = 0;
  QString trade_date;          // grid column 3
  QString institution_code;    // grid column 2
  QByteArray send_start_time;  // hhnnss of the start of the run
  QByteArray firm_kind;        // "도람구분"
};

struct Booking {
  bool booked = false;   // committed; otherwise nothing of the file was booked
  QStringList failures;  // status texts, in the order the steps met them
  QString database_error;
  QByteArray send_end_time;
  bool summary_inserted = false;
};

// A step that commits with the booking, or not at all (the send journal's entry).
using BookingJournalStep = std::function<bool(QString* error)>;

// Books a sent file in one transaction: its detail rows get send_recv '1' and result_code '97',
// its history row Status '2', a summary row with its trailer's totals is added, and the journal
// step runs. All of it commits together or nothing does. A summary row that already exists is
// left as it stands and reported; a file without a trailer gets no summary row and no message.
Booking BookSentFile(const QSqlDatabase& db, const station::StationRoot& root, const SentFile& file,
                     const station::Clock& clock, const BookingJournalStep& journal = {});

}  // namespace vanlink
