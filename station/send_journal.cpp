/*
 * Records and queries the send journal with prepared statements whose placeholders are bound in
 * the order the values are listed. JournalRequestAnswered inserts a file's row for a run. The
 * later moments update that row, found by run id and file key, so they must come after the insert.
 * A row whose last block was sent with neither a booking nor a clerk's choice is unsettled. The
 * in-doubt queries all read the same columns through SelectInDoubt, oldest last block first.
 */
#include "send_journal.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace station {
namespace {

// Unsettled means the last block left but neither a booking nor a clerk's choice was recorded;
// JournalClerkChoice writes only such rows.
const QString kUnsettled =
    QStringLiteral("last_block_sent_at IS NOT NULL AND booked_at IS NULL AND clerk_choice IS NULL");

const QString kInDoubtColumns = QStringLiteral(
    "SELECT trade_dt, trade_gubun, gikwan_code, run_id, run_started_at, request_sent_at,"
    " last_block_sent_at, record_count FROM send_journal WHERE ");

// Binds in list order, so the values must follow the placeholders' order.
bool Run(QSqlQuery& query, const QVariantList& values, QString* error) {
  for (const QVariant& value : values) query.addBindValue(value);
  if (query.exec()) return true;
  if (error) *error = query.lastError().text();
  return false;
}

bool Execute(const QSqlDatabase& db, const QString& sql, const QVariantList& values,
             QString* error) {
  QSqlQuery query(db);
  if (!query.prepare(sql)) {
    if (error) *error = query.lastError().text();
    return false;
  }
  return Run(query, values, error);
}

// The order matches the placeholders of kFileCondition.
QVariantList FileValues(const SendFileKey& file) {
  return {file.trade_date, file.trade_code, file.institution_code};
}

const QString kFileCondition =
    QStringLiteral("trade_dt = ? AND trade_gubun = ? AND gikwan_code = ?");

// The placeholders run set values first, then run_id, then the three file columns, which is the
// order in which the value list is concatenated.
bool UpdateRunRow(const QSqlDatabase& db, const QString& set, const QVariantList& set_values,
                  const SendRun& run, const SendFileKey& file, QString* error) {
  return Execute(db,
                 QStringLiteral("UPDATE send_journal SET ") + set +
                     QStringLiteral(" WHERE run_id = ? AND ") + kFileCondition,
                 set_values + QVariantList{run.run_id} + FileValues(file), error);
}

std::optional<QList<InDoubtFile>> SelectInDoubt(const QSqlDatabase& db, const QString& condition,
                                                const QVariantList& values, QString* error) {
  QSqlQuery query(db);
  query.setForwardOnly(true);
  if (!query.prepare(kInDoubtColumns + condition +
                     QStringLiteral(" ORDER BY last_block_sent_at, run_id")) ||
      !Run(query, values, error)) {
    // An error already set by Run is kept; only a failed prepare, which skips Run, takes the
    // query's error here.
    if (error && error->isEmpty()) *error = query.lastError().text();
    return std::nullopt;
  }
  QList<InDoubtFile> files;
  while (query.next()) {
    InDoubtFile row;
    row.file = {query.value(0).toString(), query.value(1).toString(), query.value(2).toString()};
    row.run_id = query.value(3).toString();
    row.run_started_at = query.value(4).toString();
    row.request_sent_at = query.value(5).toString();
    row.last_block_sent_at = query.value(6).toString();
    // A NULL record_count reads as -1 rather than 0.
    row.record_count = query.value(7).isNull() ? -1 : query.value(7).toInt();
    files << row;
  }
  return files;
}

}  // namespace

QString JournalTime(const QDateTime& at) { return at.toString(QStringLiteral("yyyyMMddhhmmss")); }

SendRun NewSendRun(const QDateTime& started_at) {
  // The id joins the start time, the process id and the first 8 of the UUID's 32 hex digits, so
  // two programs starting in the same second still get different ids.
  return {QStringLiteral("%1-%2-%3")
              .arg(JournalTime(started_at))
              .arg(QCoreApplication::applicationPid())
              .arg(QUuid::createUuid().toString(QUuid::Id128).left(8)),
          JournalTime(started_at)};
}

std::optional<QList<InDoubtFile>> ListInDoubtFiles(const QSqlDatabase& db, QString* error) {
  return SelectInDoubt(db, kUnsettled, {}, error);
}

std::optional<QList<InDoubtFile>> InDoubtRunsOf(const QSqlDatabase& db, const SendFileKey& file,
                                                QString* error) {
  return SelectInDoubt(db, kFileCondition + QStringLiteral(" AND ") + kUnsettled, FileValues(file),
                       error);
}

std::optional<QList<InDoubtFile>> RunsWithLastBlockSent(const QSqlDatabase& db,
                                                        const QString& from_day,
                                                        const QString& to_day, QString* error) {
  // Times are yyyymmddhhmmss strings compared as text. A bare from_day sorts before every time of
  // that day, and to_day with 999999 appended sorts after every time of that day, so both end days
  // are included.
  return SelectInDoubt(db,
                       QStringLiteral("last_block_sent_at IS NOT NULL AND request_sent_at >= ? AND"
                                      " request_sent_at <= ?"),
                       {from_day, to_day + QStringLiteral("999999")}, error);
}

bool SendFileInDoubt(const QSqlDatabase& db, const SendFileKey& file, QString* error) {
  const auto runs = InDoubtRunsOf(db, file, error);
  // A failed read gives nullopt, which counts as doubt just as a non-empty list does.
  return !runs || !runs->isEmpty();
}

bool JournalRequestAnswered(const QSqlDatabase& db, const SendRun& run, const SendFileKey& file,
                            const QString& request_sent_at, const QDateTime& at, QString* error) {
  return Execute(db,
                 QStringLiteral("INSERT INTO send_journal (run_id, run_started_at, trade_dt,"
                                " trade_gubun, gikwan_code, request_sent_at, request_answered_at)"
                                " VALUES (?, ?, ?, ?, ?, ?, ?)"),
                 QVariantList{run.run_id, run.run_started_at} + FileValues(file) +
                     QVariantList{request_sent_at, JournalTime(at)},
                 error);
}

bool JournalLastBlockSent(const QSqlDatabase& db, const SendRun& run, const SendFileKey& file,
                          int record_count, const QDateTime& at, QString* error) {
  // record_count is written together with last_block_sent_at, the column that makes the row
  // unsettled.
  return UpdateRunRow(db, QStringLiteral("last_block_sent_at = ?, record_count = ?"),
                      {JournalTime(at), record_count}, run, file, error);
}

bool JournalBooked(const QSqlDatabase& db, const SendRun& run, const SendFileKey& file,
                   const QDateTime& at, QString* error) {
  return UpdateRunRow(db, QStringLiteral("booked_at = ?"), {JournalTime(at)}, run, file, error);
}

bool JournalEndAnswered(const QSqlDatabase& db, const SendRun& run, const SendFileKey& file,
                        const QDateTime& at, QString* error) {
  return UpdateRunRow(db, QStringLiteral("end_answered_at = ?"), {JournalTime(at)}, run, file,
                      error);
}

bool JournalClerkChoice(const QSqlDatabase& db, const SendFileKey& file, ClerkChoice choice,
                        const QDateTime& at, QString* error) {
  // BookAsSent also fills booked_at with the same time; like the choice itself, this takes the
  // rows out of kUnsettled. SendAgain writes "resend" and leaves booked_at empty. The values
  // follow the set clause, then the file key.
  const bool booked = choice == ClerkChoice::BookAsSent;
  const QString set = booked
                          ? QStringLiteral("clerk_choice = ?, clerk_choice_at = ?, booked_at = ?")
                          : QStringLiteral("clerk_choice = ?, clerk_choice_at = ?");
  QVariantList values{booked ? QStringLiteral("booked") : QStringLiteral("resend"),
                      JournalTime(at)};
  if (booked) values << JournalTime(at);
  return Execute(db,
                 QStringLiteral("UPDATE send_journal SET ") + set + QStringLiteral(" WHERE ") +
                     kFileCondition + QStringLiteral(" AND ") + kUnsettled,
                 values + FileValues(file), error);
}

}  // namespace station
