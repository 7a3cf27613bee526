#pragma once

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// The send journal (table send_journal): one row per transfer file and send run, with the moments
// that make the state of a file knowable after a crash or a lost answer. A file whose last data
// block left without a booked answer is in doubt: the VAN host may hold it whole. Only the clerk
// settles it, by sending it again or booking it as sent; nothing else sends it.
//
// Other programs ask here before they touch a transfer file:
//
//   if (station::SendFileInDoubt(db, {trade_date, trade_code, institution_code})) ...
namespace station {

inline constexpr char kInDoubtStatus[] = "확인필요";

// A transfer file as the tables name it: trade date yyyymmdd, two-digit trade code ("01", "91"),
// institution code.
struct SendFileKey {
  QString trade_date;
  QString trade_code;
  QString institution_code;
};

// One run's unsettled row of a file in doubt.
struct InDoubtFile {
  SendFileKey file;
  QString run_id;
  QString run_started_at;      // yyyymmddhhnnss
  QString request_sent_at;     // sent_at of the send request, yyyymmddhhnnss
  QString last_block_sent_at;  // yyyymmddhhnnss
  int record_count = -1;
};

// Whether the file is in doubt. A journal that cannot be read counts as doubt (error set), so a
// caller that goes on only when this is false never sends a file it cannot vouch for.
bool SendFileInDoubt(const QSqlDatabase& db, const SendFileKey& file, QString* error = nullptr);

// Every file in doubt, oldest run first; nullopt with error when the journal cannot be read.
std::optional<QList<InDoubtFile>> ListInDoubtFiles(const QSqlDatabase& db,
                                                   QString* error = nullptr);

// The file's unsettled rows, oldest first (empty when it is not in doubt).
std::optional<QList<InDoubtFile>> InDoubtRunsOf(const QSqlDatabase& db, const SendFileKey& file,
                                                QString* error = nullptr);

// Every run's row of any file whose send request left on the days from..to (yyyymmdd) and whose
// last block left, settled or not: what the host may have stored on those days.
std::optional<QList<InDoubtFile>> RunsWithLastBlockSent(const QSqlDatabase& db,
                                                        const QString& from_day,
                                                        const QString& to_day,
                                                        QString* error = nullptr);

// How a journal time is written: yyyymmddhhnnss.
QString JournalTime(const QDateTime& at);

// One send run: the rows of its files are found by run id.
struct SendRun {
  QString run_id;          // unique per run, also across programs sharing the database
  QString run_started_at;  // yyyymmddhhnnss
};
SendRun NewSendRun(const QDateTime& started_at);

// The moments of a file in a run. Each is its own statement and commits at once, except
// JournalBooked, which the booking runs inside its transaction. False with error on failure.
bool JournalRequestAnswered(const QSqlDatabase& db, const SendRun& run, const SendFileKey& file,
                            const QString& request_sent_at, const QDateTime& at,
                            QString* error = nullptr);
bool JournalLastBlockSent(const QSqlDatabase& db, const SendRun& run, const SendFileKey& file,
                          int record_count, const QDateTime& at, QString* error = nullptr);
bool JournalBooked(const QSqlDatabase& db, const SendRun& run, const SendFileKey& file,
                   const QDateTime& at, QString* error = nullptr);
bool JournalEndAnswered(const QSqlDatabase& db, const SendRun& run, const SendFileKey& file,
                        const QDateTime& at, QString* error = nullptr);

// The clerk's choice on a file in doubt, written on every unsettled row of the file.
enum class ClerkChoice { SendAgain, BookAsSent };
bool JournalClerkChoice(const QSqlDatabase& db, const SendFileKey& file, ClerkChoice choice,
                        const QDateTime& at, QString* error = nullptr);

}  // namespace station
