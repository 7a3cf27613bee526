#include "link_runs.h"
#include "session/link_session.h"

#include <QDebug>
#include <utility>

namespace vanlink {

namespace {

QString EndedIn(Exchange exchange) {
  switch (exchange) {
    case Exchange::Connection:
      return QStringLiteral("connection");
    case Exchange::Key:
      return QStringLiteral("key");
    case Exchange::Opening:
      return QStringLiteral("opening");
    case Exchange::SendRun:
      return QStringLiteral("send");
    case Exchange::List:
      return QStringLiteral("list");
    case Exchange::ReceiveRun:
      return QStringLiteral("receive");
    case Exchange::Import:
      return QStringLiteral("import");
  }
  return {};
}

QString OutcomeWord(Ending ending) {
  switch (ending) {
    case Ending::Done:
      return QStringLiteral("done");
    case Ending::NothingToDo:
      return QStringLiteral("nothing_to_do");
    case Ending::RefusedByHost:
      return QStringLiteral("refused");
    case Ending::NoAnswer:
      return QStringLiteral("no_answer");
    case Ending::Dropped:
      return QStringLiteral("dropped");
    case Ending::LocalFault:
      return QStringLiteral("local_fault");
    case Ending::InDoubt:
      return QStringLiteral("in_doubt");
  }
  return {};
}

QString CauseWord(LocalCause cause) {
  switch (cause) {
    case LocalCause::None:
      return {};
    case LocalCause::Settings:
      return QStringLiteral("settings");
    case LocalCause::CipherLibrary:
      return QStringLiteral("cipher_library");
    case LocalCause::PublicKeyMissing:
      return QStringLiteral("public_key_missing");
    case LocalCause::PublicKeyUnreadable:
      return QStringLiteral("public_key_unreadable");
    case LocalCause::Clock:
      return QStringLiteral("clock");
    case LocalCause::Database:
      return QStringLiteral("database");
    case LocalCause::Disk:
      return QStringLiteral("disk");
  }
  return {};
}

QString KindOf(Exchange exchange) {
  switch (exchange) {
    case Exchange::SendRun:
      return QStringLiteral("send");
    case Exchange::List:
      return QStringLiteral("list");
    default:
      return QStringLiteral("receive");
  }
}

station::LinkRunStart StartOf(Exchange exchange, bool unattended) {
  return {KindOf(exchange), unattended ? QStringLiteral("unattended") : QStringLiteral("window"),
          QStringLiteral("vanlink"), QString::fromLatin1(KELMARFB_VERSION)};
}

bool IsRunExchange(Exchange exchange) {
  return exchange == Exchange::SendRun || exchange == Exchange::List ||
         exchange == Exchange::ReceiveRun || exchange == Exchange::Import;
}

bool EndsBeforeWork(Exchange exchange, Exchange work) {
  return exchange == Exchange::Connection || exchange == Exchange::Key ||
         exchange == Exchange::Opening ||
         (exchange == Exchange::List && work == Exchange::ReceiveRun);
}

station::LinkRunCounts& operator+=(station::LinkRunCounts& sum, const station::LinkRunCounts& add) {
  sum.files_sent += add.files_sent;
  sum.records_sent += add.records_sent;
  sum.files_received += add.files_received;
  sum.records_received += add.records_received;
  return sum;
}

bool IsZero(const station::LinkRunCounts& counts) {
  return counts.files_sent == 0 && counts.records_sent == 0 && counts.files_received == 0 &&
         counts.records_received == 0;
}

}  // namespace

// The run record is the head office's view, never part of a booking: a row that cannot be written
// is reported on standard error and the run goes on as it would, and a count that fails inside a
// booking's transaction takes back only itself (station::CountLinkRunInTransaction), so the
// booking commits and the run's end adds the count. A row that could not be started is written
// whole at the end. A run whose program stops before its end leaves its row without ended_at.
void LinkSession::StartRunRecord(Exchange exchange) {
  run_record_ = {true, exchange, clock_.now(), std::nullopt, {}};
  if (!Database1.isOpen()) return;
  QString error;
  run_record_.run_id =
      station::StartLinkRun(Database1, StartOf(run_record_.exchange, unattended_work_.has_value()),
                            run_record_.started_at, &error);
  if (!run_record_.run_id) qWarning().noquote() << "link_runs:" << error;
}

bool LinkSession::CountRunRecord(const station::LinkRunCounts& add) {
  if (!run_record_.run_id) return false;
  QString error;
  if (station::CountLinkRunInTransaction(Database1, *run_record_.run_id, add, &error)) return true;
  qWarning().noquote() << "link_runs:" << error;
  return false;
}

void LinkSession::CountRunRecordAtEnd(const station::LinkRunCounts& add) {
  if (run_record_.open) run_record_.uncounted += add;
}

// A receive run that fetched its files goes on into their import, whose outcome ends its row. An
// outcome with no row under way (the send list found nothing to send or could not be read) is
// written as a row that starts and ends at once. An unattended run whose work ended before the
// work's own exchange began (no connection, key or opening; for a receive run, a list with nothing
// to fetch or one that failed) also gets a row of its work, ended in the step that decided it, so
// the head office sees every night's send and receive.
void LinkSession::EndRunRecord(const ExchangeOutcome& outcome) {
  if (outcome.exchange == Exchange::ReceiveRun && outcome.ending == Ending::Done) return;
  if (IsRunExchange(outcome.exchange)) {
    if (!run_record_.open) StartRunRecord(outcome.exchange);
    CompleteRunRecord(outcome);
  }
  if (unattended_work_ && outcome.ending != Ending::Done &&
      EndsBeforeWork(outcome.exchange, *unattended_work_)) {
    StartRunRecord(*unattended_work_);
    CompleteRunRecord(outcome);
  }
}

void LinkSession::CompleteRunRecord(const ExchangeOutcome& outcome) {
  RunRecord run = std::exchange(run_record_, {});
  if (!Database1.isOpen()) return;
  QString error;
  if (!run.run_id)
    run.run_id = station::StartLinkRun(
        Database1, StartOf(run.exchange, unattended_work_.has_value()), run.started_at, &error);
  const bool written =
      run.run_id &&
      (IsZero(run.uncounted) ||
       station::CountLinkRun(Database1, *run.run_id, run.uncounted, &error)) &&
      station::EndLinkRun(Database1, *run.run_id,
                          {OutcomeWord(outcome.ending), EndedIn(outcome.exchange),
                           outcome.host_code, CauseWord(outcome.cause), outcome.detail},
                          clock_.now(), &error);
  if (!written) qWarning().noquote() << "link_runs:" << error;
}

}  // namespace vanlink
