/*
 * Checks again, right before a listed file goes, whether it may still be sent. RecheckListedFile
 * resolves the trade kind, reads the file's history rows, asks the journal for in-doubt runs, and
 * then compares the file and the rows with the facts that SendFileFacts and the list captured at
 * load time. Each read failure returns at once with verdict still at its default Unreadable and
 * the database text in error. The checks run in a fixed order, so doubt outranks a row count, and
 * a row count outranks the file's state.
 */
#include "send/send_recheck.h"

#include "send/send_trade.h"
#include "tables.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace vanlink {
namespace {

struct HistoryRows {
  int waiting = 0;
  // Several non-waiting rows leave the last one's status here; a null text means the query found
  // no rows.
  QString other_status;  // a status of a row that does not wait, when no row waits
  double count = 0;
  double amount = 0;
};

// The file's history rows, its trade code compared on the first two characters as the list and
// the booking compare it.
std::optional<HistoryRows> ReadHistoryRows(const QSqlDatabase& db, station::Table table,
                                           const station::SendFileKey& file, QString* error) {
  QSqlQuery query(db);
  query.setForwardOnly(true);
  if (!query.prepare(QStringLiteral("SELECT Status, Req_cnt, Req_amt FROM ") +
                     station::TableName(table) +
                     QStringLiteral(" WHERE Trade_dt = ? AND Gikwan_code = ? AND"
                                    " SUBSTR(Trade_gubun, 1, 2) = ?"))) {
    *error = query.lastError().text();
    return std::nullopt;
  }
  query.addBindValue(file.trade_date);
  query.addBindValue(file.institution_code);
  query.addBindValue(file.trade_code);
  if (!query.exec()) {
    *error = query.lastError().text();
    return std::nullopt;
  }
  HistoryRows rows;
  while (query.next()) {
    const QString status = query.value(0).toString();
    // Anything but "1" is not waiting.
    if (status != u"1") {
      rows.other_status = status;
      continue;
    }
    ++rows.waiting;
    // Keeps the last waiting row's values; they are used only when exactly one row waits.
    rows.count = query.value(1).toDouble();
    rows.amount = query.value(2).toDouble();
  }
  return rows;
}

}  // namespace

// count and amount stay 0 here; a missing path or non-file leaves file_size at -1.
ListedFileFacts SendFileFacts(const station::StationRoot& root, const station::SendFileKey& file) {
  ListedFileFacts facts;
  const auto path = root.sendFile(file.trade_date, file.institution_code);
  if (!path) return facts;
  const QFileInfo info(*path);
  if (!info.isFile()) return facts;
  facts.file_size = info.size();
  facts.file_modified = info.lastModified();
  return facts;
}

Recheck RecheckListedFile(const QSqlDatabase& db, const station::StationRoot& root,
                          const station::SendFileKey& file, const ListedFileFacts& listed) {
  Recheck recheck;
  const auto kind = TradeKindOf(file.trade_code);
  // A trade code the station cannot send has no history table to read, so it counts as gone.
  if (!kind) {
    recheck.verdict = RecheckVerdict::Gone;
    return recheck;
  }
  const auto rows = ReadHistoryRows(db, kind->history_table, file, &recheck.error);
  if (!rows) return recheck;
  const auto doubt = station::InDoubtRunsOf(db, file, &recheck.error);
  if (!doubt) return recheck;
  // A file with journal doubt is reported as InDoubt even when its history row still waits.
  if (!doubt->isEmpty()) {
    recheck.verdict = RecheckVerdict::InDoubt;
    return recheck;
  }
  if (rows->waiting > 1) {
    recheck.verdict = RecheckVerdict::Ambiguous;
    return recheck;
  }
  if (rows->waiting == 0) {
    recheck.status = rows->other_status;
    // Null status means no row at all (Gone); "2" means Sent; any other status means NotWaiting.
    recheck.verdict = rows->other_status.isNull()  ? RecheckVerdict::Gone
                      : rows->other_status == u"2" ? RecheckVerdict::Sent
                                                   : RecheckVerdict::NotWaiting;
    return recheck;
  }
  const ListedFileFacts now = SendFileFacts(root, file);
  if (now.file_size < 0) {
    recheck.verdict = RecheckVerdict::Gone;
    return recheck;
  }
  // The listed count and amount came from the same columns, so exact equality holds unless a row
  // was rewritten; the time is compared exactly too.
  const bool same = rows->count == listed.count && rows->amount == listed.amount &&
                    now.file_size == listed.file_size && now.file_modified == listed.file_modified;
  recheck.verdict = same ? RecheckVerdict::Waiting : RecheckVerdict::Changed;
  return recheck;
}

}  // namespace vanlink
