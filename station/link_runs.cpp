/*
 * Writes the link_runs rows through prepared statements whose values are bound by position.
 * StartLinkRun inserts the row and returns its id. CountLinkRun and EndLinkRun update that row by
 * id and fail unless exactly one row changed. CountLinkRunInTransaction wraps the count in a
 * savepoint, and DeleteLinkRuns removes rows by their start day.
 */
#include "link_runs.h"

#include "send_journal.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariantList>

namespace station {
namespace {

// Returns the number of rows the statement changed, or nullopt with the driver's error when
// prepare or exec fails; the values bind in order to the ? marks.
std::optional<int> Execute(const QSqlDatabase& db, const QString& sql, const QVariantList& values,
                           QString* error) {
  QSqlQuery query(db);
  if (query.prepare(sql)) {
    for (const QVariant& value : values) query.addBindValue(value);
    if (query.exec()) return query.numRowsAffected();
  }
  if (error) *error = query.lastError().text();
  return std::nullopt;
}

// A row that is not there changed nothing: the run's row was deleted or never written.
bool ExecuteOnRow(const QSqlDatabase& db, const QString& sql, const QVariantList& values,
                  const QString& run_id, QString* error) {
  const auto changed = Execute(db, sql, values, error);
  if (!changed) return false;
  // Any count other than one, zero included, is reported as a failure that names the run's id.
  if (*changed == 1) return true;
  if (error) *error = QStringLiteral("link_runs: no row of run %1").arg(run_id);
  return false;
}

QVariant TextOrNull(const QString& text) {
  // An empty text is bound as a null of type QString, so the column holds NULL rather than an
  // empty string.
  return text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text);
}

// Savepoint statements are run as they stand: PostgreSQL cannot prepare them, and a failed
// prepare would fail the booking's transaction.
bool ExecuteUnprepared(const QSqlDatabase& db, const QString& sql, QString* error) {
  QSqlQuery query(db);
  if (query.exec(sql)) return true;
  if (error) *error = query.lastError().text();
  return false;
}

}  // namespace

std::optional<QString> StartLinkRun(const QSqlDatabase& db, const LinkRunStart& start,
                                    const QDateTime& at, QString* error) {
  // The id joins the journal text of the start time, the process id and the first eight hex digits
  // of a random UUID, so runs started in the same second are told apart by the process id and the
  // random part.
  const QString run_id = QStringLiteral("%1-%2-%3")
                             .arg(JournalTime(at))
                             .arg(QCoreApplication::applicationPid())
                             .arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
  if (!Execute(
          db,
          QStringLiteral("INSERT INTO link_runs (run_id, kind, mode, started_at, program,"
                         " program_version) VALUES (?, ?, ?, ?, ?, ?)"),
          {run_id, start.kind, start.mode, JournalTime(at), start.program, start.program_version},
          error))
    return std::nullopt;
  return run_id;
}

bool CountLinkRun(const QSqlDatabase& db, const QString& run_id, const LinkRunCounts& add,
                  QString* error) {
  return ExecuteOnRow(
      db,
      QStringLiteral("UPDATE link_runs SET files_sent = files_sent + ?,"
                     " records_sent = records_sent + ?,"
                     " files_received = files_received + ?,"
                     " records_received = records_received + ? WHERE run_id = ?"),
      {add.files_sent, add.records_sent, add.files_received, add.records_received, run_id}, run_id,
      error);
}

bool CountLinkRunInTransaction(const QSqlDatabase& db, const QString& run_id,
                               const LinkRunCounts& add, QString* error) {
  if (!ExecuteUnprepared(db, QStringLiteral("SAVEPOINT link_run_count"), error)) return false;
  if (CountLinkRun(db, run_id, add, error))
    return ExecuteUnprepared(db, QStringLiteral("RELEASE SAVEPOINT link_run_count"), error);
  // The count's error stays in *error because the rollback and the release pass nullptr and their
  // own failures are not reported; the result is false either way.
  ExecuteUnprepared(db, QStringLiteral("ROLLBACK TO SAVEPOINT link_run_count"), nullptr);
  ExecuteUnprepared(db, QStringLiteral("RELEASE SAVEPOINT link_run_count"), nullptr);
  return false;
}

bool EndLinkRun(const QSqlDatabase& db, const QString& run_id, const LinkRunEnd& end,
                const QDateTime& at, QString* error) {
  return ExecuteOnRow(
      db,
      QStringLiteral("UPDATE link_runs SET ended_at = ?, outcome = ?, ended_in = ?,"
                     " host_code = ?, cause = ?, detail = ? WHERE run_id = ?"),
      {JournalTime(at), end.outcome, TextOrNull(end.ended_in), TextOrNull(end.host_code),
       TextOrNull(end.cause), TextOrNull(end.detail), run_id},
      run_id, error);
}

std::optional<int> DeleteLinkRuns(const QSqlDatabase& db, const QString& from_day,
                                  const QString& to_day, QString* error) {
  // started_at is compared as text: appending six nines to to_day makes the upper bound sort after
  // any started_at that begins with to_day and is followed by up to six digits, so the whole last
  // day is included.
  return Execute(db,
                 QStringLiteral("DELETE FROM link_runs WHERE started_at >= ? AND started_at <= ?"),
                 {from_day, to_day + QStringLiteral("999999")}, error);
}

}  // namespace station
