#pragma once

#include "send/send_recheck.h"
#include "station_root.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace vanlink {

inline constexpr int kMaxSendRows = 1000;

inline constexpr char kWaitingStatus[] = "송신대기";
inline constexpr char kExcludedStatus[] = "송신불가";
inline constexpr char kSentStatus[] = "송신완료";

inline constexpr char kJournalUnwritableText[] =
    "송신기록(send_journal)에 기록할 수 없어 송신을 중단합니다: ";

inline constexpr char kNothingToSendText[] = "송신할 파일이 없습니다.";

inline constexpr char kSendRunUnderWayText[] =
    "데이타 송신중입니다. 송신이 끝난 후 다시 하시기 바랍니다.";

// One listed transfer file: the grid's six cells and the row's trade code.
struct SendListRow {
  QString status;
  QString trade_name;
  QString institution_code;
  QString trade_date;
  QString count;       // formatted ",0;-,0"
  QString amount;      // formatted ",0;-,0"
  QString trade_code;  // as stored, e.g. "91", "01"
  int trade_code_value = -1;
  bool known_trade = false;  // one of the five codes the station can send
  ListedFileFacts facts;     // what the list saw, read again before the file goes
};

struct SendList {
  QList<SendListRow> rows;
  int unlisted = 0;                 // waiting files beyond the first 1000, not listed this time
  QStringList unknown_trade_codes;  // codes listed but not sendable, once each
  QString error;                    // a history table or the send journal could not be read
};

// Whether the send file of a trade date and institution code exists. A code or date that cannot
// name a file below the send folder has no file.
bool SendFileExists(const station::StationRoot& root, const QString& institution_code,
                    const QString& trade_date);

// trade_name of the trade code; the empty text when there is none.
QString LookupTradeName(const QSqlDatabase& db, const QString& trade_code);

// The waiting history rows (Status '1') whose send file exists: every kinhistory row first, then
// the kouthistory rows, each in table order; at most `max_rows`. A row of an unknown trade code is
// listed as excluded, since it cannot be sent; a file in doubt (send journal) as "확인필요", and
// every file so when the journal cannot be read.
SendList LoadSendList(const QSqlDatabase& db, const station::StationRoot& root,
                      int max_rows = kMaxSendRows);

}  // namespace vanlink
