#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// The run records (table link_runs): one row per exchange the link program starts, written when it
// starts and completed when it ends, so a row without an end is a run whose program stopped
// half-way. The counts are added by the bookings, inside their transactions, so they never say
// more or less than the station booked. The values of kind, mode, outcome, ended_in and cause are
// those listed in station/sql/005_link_runs.sql.
//
//   const auto run = station::StartLinkRun(db, {"send", "unattended", "vanlink", "1.4"}, now);
//   ... in each booking's transaction:
//   station::CountLinkRunInTransaction(db, *run, {.files_sent = 1, .records_sent = n});
//   station::EndLinkRun(db, *run, {"done", "send"}, now);
namespace station {

struct LinkRunStart {
  QString kind = {};  // send, list, receive
  QString mode = {};  // window, unattended
  QString program = {};
  QString program_version = {};
};

struct LinkRunEnd {
  QString outcome = {};   // done, nothing_to_do, refused, no_answer, dropped, local_fault, in_doubt
  QString ended_in = {};  // connection, key, opening, send, list, receive, import
  QString host_code = {};
  QString cause = {};
  QString detail = {};
};

struct LinkRunCounts {
  int files_sent = 0;
  int records_sent = 0;
  int files_received = 0;
  int records_received = 0;
};

// Inserts the row of an exchange starting at `at`; its run id, or nullopt with error.
std::optional<QString> StartLinkRun(const QSqlDatabase& db, const LinkRunStart& start,
                                    const QDateTime& at, QString* error = nullptr);

// Adds to the run's counts (one statement).
bool CountLinkRun(const QSqlDatabase& db, const QString& run_id, const LinkRunCounts& add,
                  QString* error = nullptr);

// The same inside a booking's open transaction, in a savepoint of its own: a count that fails
// takes back only itself, so the booking still commits. (On PostgreSQL a failed statement would
// otherwise make the whole transaction fail at its commit.)
bool CountLinkRunInTransaction(const QSqlDatabase& db, const QString& run_id,
                               const LinkRunCounts& add, QString* error = nullptr);

// Completes the run's row.
bool EndLinkRun(const QSqlDatabase& db, const QString& run_id, const LinkRunEnd& end,
                const QDateTime& at, QString* error = nullptr);

// Old-data deletion: the rows of runs started on the days from..to (yyyymmdd); the number deleted,
// or nullopt with error.
std::optional<int> DeleteLinkRuns(const QSqlDatabase& db, const QString& from_day,
                                  const QString& to_day, QString* error = nullptr);

}  // namespace station
