#pragma once

#include "station_root.h"
#include "trade_codes.h"
#include "transfer/account_lines.h"
#include "transfer_file.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <chrono>
#include <optional>

// Preparing one transfer file: the send file, its detail rows and its history row with status
// "1", written together or not at all. The window, kelmar-transfer and the demo share these.
namespace transfer {

struct TransferRequest {
  station::Direction direction = station::Direction::Deposit;
  QString institution_code;
  QString trade_code;
  QString trade_date;  // yyyymmdd
};

// The institution code in the layout's format and a trade code of the direction; the registers
// check their institutions by it too.
std::optional<QString> CodeAndTradeFault(station::Direction direction, const QString& code,
                                         const QString& trade_code, station::TransferLayout layout);

// The first fault of the request's fields, as the clerk reads it; none when every field is good.
std::optional<QString> CheckRequest(const TransferRequest& request, station::TransferLayout layout);

// A trade date from today to a year ahead is taken; a past one only when the clerk confirms it
// (a file may be prepared late on purpose); one further ahead never.
enum class TradeDateSpan { Ahead, Past, TooFar };
TradeDateSpan TradeDateSpanFrom(const QString& trade_date, QDate today);
QString PastDateText(const QString& trade_date);  // "이체일자 2026-12-01은(는) 지난 날짜입니다."
QString TooFarDateText(const QString& trade_date);  // "... 1년 안이어야 합니다."

// "2026-12-25 일자는 휴일(성탄절)입니다." or "... 일요일입니다."; none on a business day.
std::optional<QString> TradeDateWarning(const QSqlDatabase& db, const QString& trade_date);

// What already stands under the file's name (send/yyyymm/dd/<institution code>.dat): one
// institution's file of one day, whichever direction or trade code it was prepared for.
enum class ExistingState { None, Waiting, InDoubt, Sent, ResultsReceived, Unregistered };
QString ExistingStateName(ExistingState state);

struct ExistingTransfer {
  ExistingState state = ExistingState::None;
  QString trade_code;  // of its history row, when it has one
};
ExistingTransfer FindExistingTransfer(const station::StationRoot& root, const QSqlDatabase& db,
                                      const QString& trade_date, const QString& institution_code);

// Only a file still waiting to be sent, or one no row speaks for, may be replaced: once a file has
// left (송신완료, 결과수신, 확인필요) the bank may hold it, and its rows are what books its
// results.
bool MayReplace(ExistingState state);

// Why an existing file stands in the way: for a file that has left, that it is never replaced and
// a file for another day or institution is to be prepared; otherwise that it exists, in its state.
QString ExistingFileRefusal(const QString& institution_code, const ExistingTransfer& existing);

// The question the clerk must answer before a file of a state that MayReplace is replaced.
QString ReplaceQuestion(const QString& institution_code, const ExistingTransfer& existing);

struct PrepareResult {
  bool ok = false;
  // Nothing was written because of what stands in the station (an existing file, the station
  // lock held by another exchange), not because of a fault.
  bool refused = false;
  QString error;
  QString path;
  int count = 0;
  qint64 total_amount = 0;
};

// Writes the file and its rows under the station lock (waiting for it up to `lock_wait`), so of
// two prepares of one file exactly one writes it. What already stands under the file's name is
// looked up inside the save's transaction: it is replaced only with `replace_existing` and only
// when MayReplace says so, its detail and history rows going in the same transaction as the new
// ones are written. Refuses when the accounts have any fault.
PrepareResult SaveTransfer(const station::StationRoot& root, const QSqlDatabase& db,
                           station::TransferLayout layout, const TransferRequest& request,
                           const CheckedAccounts& accounts, bool replace_existing,
                           std::chrono::milliseconds lock_wait = std::chrono::milliseconds(0));

// The station's layout from config.ini ("도람구분").
station::TransferLayout StationLayout(const station::StationRoot& root);

}  // namespace transfer
