/*
 * Reads transfers from the station database. Each history-table row becomes a TransferSummary, and
 * the matching detail rows in the direction's data table are read as AccountResultRow values and
 * totalled into accepted and refused counts and amounts. ListTransfers and TransfersOfFile both go
 * through SummariesOf once per direction, deposits before withdrawals. TransferAccounts reads one
 * summary's detail rows through the same AccountsOf query. A summary's state starts from the
 * history Status column, may become InDoubt from the send journal, and becomes ResultsReceived
 * once any detail row carries a result.
 */
#include "transfer/transfer_rows.h"

#include "send_journal.h"
#include "tables.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

namespace transfer {
namespace {

using station::Direction;

// Maps trade code to trade name. If the query could not be made, the map is empty and names show
// blank rather than failing the list. When a code appears twice, the later row replaces the
// earlier.
QHash<QString, QString> TradeNames(const QSqlDatabase& db) {
  QHash<QString, QString> names;
  auto query = station::SelectWhere(
      db, station::Table::trade, {QStringLiteral("trade_code"), QStringLiteral("trade_name")}, {});
  while (query && query->next())
    names.insert(query->value(0).toString(), query->value(1).toString());
  return names;
}

// A row without a result is never refused. Any returned code other than "00", compared as read,
// counts as refused.
bool IsRefused(const AccountResultRow& row) {
  return row.has_result && row.result_code != QLatin1String(kAcceptedResultCode);
}

// The detail rows of one file are keyed by trade date, institution code and trade code. A query
// that could not be made gives nullopt.
std::optional<QList<AccountResultRow>> AccountsOf(const QSqlDatabase& db, station::Table table,
                                                  const QString& date, const QString& code,
                                                  const QString& trade, QString* error) {
  auto query = station::SelectWhere(
      db, table,
      {QStringLiteral("Temp_account"), QStringLiteral("Amount"), QStringLiteral("Send_recv"),
       QStringLiteral("result_gubun"), QStringLiteral("result_code")},
      {{QStringLiteral("Trade_dt"), date},
       {QStringLiteral("Gikwan_code"), code},
       {QStringLiteral("Trade_code"), trade}},
      QString(), error);
  if (!query) return std::nullopt;
  QList<AccountResultRow> rows;
  while (query->next()) {
    AccountResultRow row;
    row.account = query->value(0).toString();
    row.amount = query->value(1).toString();
    // Only "2" marks a returned result; "0", the prepared value, and any other value leave
    // has_result false.
    row.has_result = query->value(2).toString() == u"2";
    row.result_kind = query->value(3).toString();
    row.result_code = query->value(4).toString();
    // Computed last, once has_result and result_code are set, because IsRefused reads both.
    row.refused = IsRefused(row);
    rows.append(row);
  }
  return rows;
}

// Counts and amounts of the accounts, and whether any result came back.
void AddResults(TransferSummary& s, const QList<AccountResultRow>& rows) {
  // Rows without a result add to neither total. Example: rows with results "00" and "1000", and
  // "07" and "500", plus one row not yet answered, give accepted 1/1000, refused 1/500 and
  // ResultsReceived. Amounts that do not parse add 0.
  bool any_result = false;
  for (const AccountResultRow& r : rows) {
    if (!r.has_result) continue;
    any_result = true;
    const qint64 amount = r.amount.trimmed().toLongLong();
    if (r.refused) {
      ++s.refused_count;
      s.refused_amount += amount;
    } else {
      ++s.accepted_count;
      s.accepted_amount += amount;
    }
  }
  // This overrides Waiting, InDoubt and Sent alike once any result is in.
  if (any_result) s.state = TransferState::ResultsReceived;
}

// where is appended to the SQL as given. values are bound to its "?" marks in order, so the two
// lists must agree.
std::optional<QList<TransferSummary>> SummariesOf(const QSqlDatabase& db, Direction direction,
                                                  const QString& where, const QStringList& values,
                                                  const QHash<QString, QString>& names,
                                                  QString* error) {
  const station::Table history = station::HistoryTableOf(direction);
  QSqlQuery query(db);
  query.setForwardOnly(true);
  if (!query.prepare(QStringLiteral("SELECT Gikwan_code, Trade_gubun, Trade_dt, Req_cnt, Req_amt, "
                                    "Status FROM ") +
                     station::TableName(history) + where +
                     QStringLiteral(" ORDER BY Trade_dt, Gikwan_code"))) {
    if (error) *error = query.lastError().text();
    return std::nullopt;
  }
  for (const QString& v : values) query.addBindValue(v);
  if (!query.exec()) {
    if (error) *error = query.lastError().text();
    return std::nullopt;
  }
  QList<TransferSummary> out;
  while (query.next()) {
    TransferSummary s;
    s.direction = direction;
    s.institution_code = query.value(0).toString();
    s.trade_code = query.value(1).toString();
    s.trade_date = query.value(2).toString();
    // The counts are read as double and truncated to qint64, so any fractional part is dropped.
    s.requested_count = static_cast<qint64>(query.value(3).toDouble());
    s.requested_amount = static_cast<qint64>(query.value(4).toDouble());
    // Status "1" means waiting; any other value, including an empty one, is taken as sent.
    s.state = query.value(5).toString() == u"1" ? TransferState::Waiting : TransferState::Sent;
    s.trade_name = names.value(s.trade_code);
    out.append(s);
  }
  // This runs as a second pass, after the forward-only history query has been read to its end, so
  // the journal and detail lookups each run on their own.
  for (TransferSummary& s : out) {
    // A journal that cannot be read counts as doubt, as it does for the link program.
    if (s.state == TransferState::Waiting &&
        station::SendFileInDoubt(db, {s.trade_date, s.trade_code, s.institution_code}))
      s.state = TransferState::InDoubt;
    const auto rows = AccountsOf(db, station::DataTableOf(direction), s.trade_date,
                                 s.institution_code, s.trade_code, error);
    // One failed detail read fails the whole list, with error as AccountsOf left it.
    if (!rows) return std::nullopt;
    AddResults(s, *rows);
  }
  return out;
}

}  // namespace

QString TransferStateName(TransferState state) {
  switch (state) {
    case TransferState::Waiting:
      return QStringLiteral("송신대기");
    case TransferState::InDoubt:
      return QString::fromUtf8(station::kInDoubtStatus);
    case TransferState::Sent:
      return QStringLiteral("송신완료");
    case TransferState::ResultsReceived:
      return QStringLiteral("결과수신");
  }
  // Reached only for a value outside the enum; the name is empty.
  return QString();
}

std::optional<QList<TransferSummary>> ListTransfers(const QSqlDatabase& db, const QString& from,
                                                    const QString& to,
                                                    std::optional<Direction> direction,
                                                    QString* error) {
  // Loaded once and shared by both directions.
  const QHash<QString, QString> names = TradeNames(db);
  QList<TransferSummary> all;
  for (const Direction d : {Direction::Deposit, Direction::Withdrawal}) {
    if (direction && *direction != d) continue;
    // Bounds are inclusive and compared as text, which orders yyyymmdd strings the same way as
    // dates.
    auto part = SummariesOf(db, d, QStringLiteral(" WHERE Trade_dt >= ? AND Trade_dt <= ?"),
                            {from, to}, names, error);
    // A failure in either direction discards any rows already read for the other.
    if (!part) return std::nullopt;
    all += *part;
  }
  return all;
}

// Errors are dropped here: a direction that fails to read is left out, and no names are passed, so
// trade_name stays empty.
QList<TransferSummary> TransfersOfFile(const QSqlDatabase& db, const QString& trade_date,
                                       const QString& institution_code) {
  QList<TransferSummary> all;
  for (const Direction d : {Direction::Deposit, Direction::Withdrawal}) {
    auto part = SummariesOf(db, d, QStringLiteral(" WHERE Trade_dt = ? AND Gikwan_code = ?"),
                            {trade_date, institution_code}, {}, nullptr);
    if (part) all += *part;
  }
  return all;
}

std::optional<QList<AccountResultRow>> TransferAccounts(const QSqlDatabase& db,
                                                        const TransferSummary& transfer,
                                                        QString* error) {
  return AccountsOf(db, station::DataTableOf(transfer.direction), transfer.trade_date,
                    transfer.institution_code, transfer.trade_code, error);
}

}  // namespace transfer
