/*
 * Builds the send grid's list of waiting transfer files from the two history tables. LoadSendList
 * first reads the send journal's in-doubt files into a key set, then runs AppendRows over
 * kinhistory and then kouthistory. Both calls share one SendList, one trade-name cache and the
 * max_rows cap, so the second table only fills the room the first leaves. A waiting row whose send
 * file exists is listed as excluded, in doubt or waiting, and once the cap is reached it is only
 * counted in unlisted. When the journal cannot be read, every row of a known trade code is listed
 * as in doubt.
 */
#include "send/send_list.h"

#include "database.h"
#include "send/number_format.h"
#include "send/send_trade.h"
#include "send_journal.h"
#include "tables.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlQuery>

namespace vanlink {
namespace {

struct HistorySource {
  station::Table table;
  // Column order matters: AppendRows reads the values by position 0 to 4 in exactly this order.
  QStringList columns;  // institution code, trade code, trade date, count, amount
};

// Files in doubt by their key; nullopt when the journal cannot be read.
using DoubtSet = std::optional<QSet<QString>>;

// The fields are joined with the unit separator so neighbouring fields cannot run together; "A",
// "01", "B" gives "A\x1f01\x1fB".
QString DoubtKey(const QString& trade_date, const QString& trade_code,
                 const QString& institution_code) {
  return trade_date + u'\x1f' + trade_code + u'\x1f' + institution_code;
}

// On failure the error goes into the list and nullopt is returned; a later history-table error in
// AppendRows replaces this text.
DoubtSet FilesInDoubt(const QSqlDatabase& db, SendList& list) {
  QString error;
  const auto files = station::ListInDoubtFiles(db, &error);
  if (!files) {
    list.error = QStringLiteral("send_journal: ") + error;
    return std::nullopt;
  }
  QSet<QString> keys;
  for (const station::InDoubtFile& f : *files)
    keys.insert(DoubtKey(f.file.trade_date, f.file.trade_code, f.file.institution_code));
  return keys;
}

// The row's code is compared in its two-digit form from TwoDigitTradeCode, so it can match the
// journal's key; a missing set counts every row as in doubt.
bool InDoubt(const DoubtSet& doubts, const SendListRow& row) {
  return !doubts ||
         doubts->contains(DoubtKey(row.trade_date, TwoDigitTradeCode(row.trade_code_value),
                                   row.institution_code));
}

void AppendRows(const QSqlDatabase& db, const station::StationRoot& root,
                const HistorySource& source, int max_rows, const DoubtSet& doubts,
                QHash<QString, QString>& names, SendList& list) {
  QString error;
  auto query =
      station::SelectWhere(db, source.table, source.columns,
                           {{QStringLiteral("Status"), QStringLiteral("1")}}, QString(), &error);
  if (!query) {
    list.error = station::DatabaseErrorText(station::TableName(source.table), error);
    return;
  }
  // If the query fails, rows already appended from an earlier table are kept.
  while (query->next()) {
    const QString institution = query->value(0).toString();
    const QString trade_date = query->value(2).toString();
    // The file check comes before the cap, so unlisted counts only files that really exist.
    if (!SendFileExists(root, institution, trade_date)) continue;
    // list.rows carries over between the two calls, so the cap applies to both tables together.
    if (list.rows.size() >= max_rows) {
      ++list.unlisted;
      continue;
    }
    SendListRow row;
    row.trade_code = query->value(1).toString();
    row.institution_code = institution;
    row.trade_date = trade_date;
    // Size and modification time come from the file, while count and amount come from the history
    // row; RecheckListedFile compares all four before sending.
    row.facts = SendFileFacts(root, {trade_date, {}, institution});
    row.facts.count = query->value(3).toDouble();
    row.facts.amount = query->value(4).toDouble();
    row.count = FormatGroupedNumber(row.facts.count);
    row.amount = FormatGroupedNumber(row.facts.amount);
    row.trade_code_value = TradeCodeValue(row.trade_code);
    row.known_trade = TradeKindOf(row.trade_code).has_value();
    // An unknown trade code is excluded even when the file is also in doubt.
    row.status = QString::fromUtf8(!row.known_trade       ? kExcludedStatus
                                   : InDoubt(doubts, row) ? station::kInDoubtStatus
                                                          : kWaitingStatus);
    if (!row.known_trade && !list.unknown_trade_codes.contains(row.trade_code))
      list.unknown_trade_codes << row.trade_code;
    // Each trade code is looked up once per load, and an empty name for a missing code is cached
    // too.
    auto name = names.constFind(row.trade_code);
    if (name == names.cend())
      name = names.insert(row.trade_code, LookupTradeName(db, row.trade_code));
    row.trade_name = *name;
    list.rows << row;
  }
}

}  // namespace

bool SendFileExists(const station::StationRoot& root, const QString& institution_code,
                    const QString& trade_date) {
  const auto path = root.sendFile(trade_date, institution_code);
  return path && QFileInfo(*path).isFile();
}

// Returns the empty text when the query fails or finds no row; only the first row is used.
QString LookupTradeName(const QSqlDatabase& db, const QString& trade_code) {
  auto query = station::SelectWhere(db, station::Table::trade, {QStringLiteral("trade_name")},
                                    {{QStringLiteral("trade_code"), trade_code}});
  if (!query || !query->next()) return QString();
  return query->value(0).toString();
}

SendList LoadSendList(const QSqlDatabase& db, const station::StationRoot& root, int max_rows) {
  SendList list;
  const DoubtSet doubts = FilesInDoubt(db, list);
  QHash<QString, QString> names;
  // The two tables spell their column names differently, so each call passes its own list.
  AppendRows(db, root,
             {station::Table::kinhistory,
              {QStringLiteral("Gikwan_code"), QStringLiteral("Trade_gubun"),
               QStringLiteral("Trade_dt"), QStringLiteral("Req_cnt"), QStringLiteral("Req_amt")}},
             max_rows, doubts, names, list);
  AppendRows(db, root,
             {station::Table::kouthistory,
              {QStringLiteral("Gikwan_code"), QStringLiteral("Trade_gubun"),
               QStringLiteral("trade_dt"), QStringLiteral("req_cnt"), QStringLiteral("req_amt")}},
             max_rows, doubts, names, list);
  return list;
}

}  // namespace vanlink
