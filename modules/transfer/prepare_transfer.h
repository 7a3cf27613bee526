#pragma once

#include "station_root.h"
#include "trade_codes.h"
#include "transfer/account_lines.h"
#include "transfer_file.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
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

// The question the clerk must answer before a file of that state is replaced.
QString ReplaceQuestion(const QString& institution_code, const ExistingTransfer& existing);

struct PrepareResult {
  bool ok = false;
  QString error;
  QString path;
  int count = 0;
  qint64 total_amount = 0;
};

// Writes the file and its rows. An existing file (or rows of the same name) is replaced only with
// `replace_existing`; its detail and history rows go in the same transaction as the new ones are
// written. Refuses when the accounts have any fault.
PrepareResult SaveTransfer(const station::StationRoot& root, const QSqlDatabase& db,
                           station::TransferLayout layout, const TransferRequest& request,
                           const CheckedAccounts& accounts, bool replace_existing);

// The station's layout from config.ini ("도람구분").
station::TransferLayout StationLayout(const station::StationRoot& root);

}  // namespace transfer
