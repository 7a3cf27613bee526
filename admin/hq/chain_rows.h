#pragma once

#include "trade_codes.h"
#include "transfer/transfer_rows.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// What the head office's pages show, as the chain's tables give it: plain rows, so the pages,
// the exports and the tests share them.
namespace hq {

// One unattended run of the link program as its run record tells it.
struct RunRecord {
  QDateTime at;  // when it ended, or started while it has no end
  bool ended = false;
  QString outcome;  // the record's word: done, nothing_to_do, refused, no_answer, ...
};

// The outcome in the station's words ("정상", "응답없음", ...).
QString RunOutcomeName(const RunRecord& run);

// One station on one day.
struct StationDay {
  QString station;
  int waiting = 0;
  int in_doubt = 0;
  int sent = 0;
  int results_received = 0;
  qint64 refused_count = 0;
  qint64 refused_amount = 0;
  std::optional<RunRecord> last_send;
  std::optional<RunRecord> last_receive;
};

// A station that made no unattended run that day.
bool DidNotRun(const StationDay& day, QDate date);

// A transfer file as the chain knows it: one station's file of a day, trade code and institution.
struct FileKey {
  QString trade_date;  // yyyymmdd
  QString institution_code;
  QString trade_code;
};

struct StationFile {
  QString station;
  FileKey key;
  std::optional<station::Direction> direction;  // unknown once the history row is gone
  transfer::TransferState state = transfer::TransferState::Waiting;
  qint64 requested_count = 0;
  qint64 requested_amount = 0;
  qint64 accepted_count = 0;
  qint64 accepted_amount = 0;
  qint64 refused_count = 0;
  qint64 refused_amount = 0;
  QDateTime sent_at;  // booked as sent, or in doubt since the last block left; invalid before
};

struct RefusedAccount {
  QString account;
  qint64 amount = 0;
  QString result_code;
};

struct RefusedDay {
  QDate day;
  qint64 count = 0;
  qint64 amount = 0;
};

}  // namespace hq
