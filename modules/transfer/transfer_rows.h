#pragma once

#include "trade_codes.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// The transfers of the station as its tables tell them: one history row per file, its detail
// rows with the bank's result of each account.
namespace transfer {

// How a prepared detail row starts: not sent, no result.
inline constexpr char kPreparedSendRecv[] = "0";
inline constexpr char kPreparedResultCode[] = "  ";
inline constexpr char kPreparedResultKind[] = " ";
// The bank's code of an account it paid; every other result code is a refusal.
inline constexpr char kAcceptedResultCode[] = "00";

// In doubt: the link program's send journal says its last block left without a booked answer.
enum class TransferState { Waiting, InDoubt, Sent, ResultsReceived };
QString TransferStateName(TransferState state);

struct TransferSummary {
  station::Direction direction = station::Direction::Deposit;
  QString trade_date;
  QString trade_code;
  QString trade_name;
  QString institution_code;
  TransferState state = TransferState::Waiting;
  qint64 requested_count = 0;
  qint64 requested_amount = 0;
  qint64 accepted_count = 0;
  qint64 accepted_amount = 0;
  qint64 refused_count = 0;
  qint64 refused_amount = 0;
};

struct AccountResultRow {
  QString account;
  QString amount;
  QString result_kind;
  QString result_code;
  bool has_result = false;  // the bank's result arrived ("Send_recv" "2")
  bool refused = false;
};

// Transfers whose trade date lies in [from, to] (yyyymmdd), deposits first, each side in date
// order; one direction or both.
std::optional<QList<TransferSummary>> ListTransfers(const QSqlDatabase& db, const QString& from,
                                                    const QString& to,
                                                    std::optional<station::Direction> direction,
                                                    QString* error = nullptr);

// The history rows of one file name (a day and an institution), of either side.
QList<TransferSummary> TransfersOfFile(const QSqlDatabase& db, const QString& trade_date,
                                       const QString& institution_code);

std::optional<QList<AccountResultRow>> TransferAccounts(const QSqlDatabase& db,
                                                        const TransferSummary& transfer,
                                                        QString* error = nullptr);

}  // namespace transfer
