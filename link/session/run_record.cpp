#include "link_runs.h"
#include "session/link_session.h"

#include <QDebug>

namespace vanlink {

namespace {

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

bool IsRunExchange(Exchange exchange) {
  return exchange == Exchange::SendRun || exchange == Exchange::List ||
         exchange == Exchange::ReceiveRun || exchange == Exchange::Import;
}

}  // namespace

// One row in link_runs for each send run, list and receive run (ending in its import), written
// when the run reports how it ended. A run whose program is killed before that leaves no row.
// The record is the head office's view, never a booking: a row that cannot be written is reported
// on standard error and the run goes on as it would.
void LinkSession::RecordRun(const ExchangeOutcome& outcome) {
  if (!IsRunExchange(outcome.exchange) || !Database1.isOpen()) return;
  // A receive run that fetched its files goes on into their import, which ends it.
  if (outcome.exchange == Exchange::ReceiveRun && outcome.ending == Ending::Done) return;
  const QDateTime ended = clock_.now();
  const QDateTime started = run_started_at.isValid() ? run_started_at : ended;
  run_started_at = {};
  QString error;
  const std::optional<QString> run = station::StartLinkRun(
      Database1,
      {KindOf(outcome.exchange),
       lock_each_exchange_ ? QStringLiteral("window") : QStringLiteral("unattended"),
       QStringLiteral("vanlink"), QString::fromLatin1(KELMARFB_VERSION)},
      started, &error);
  const bool written =
      run &&
      station::CountLinkRun(Database1, *run,
                            {outcome.files_sent, outcome.records_sent, outcome.files_received,
                             outcome.records_received},
                            &error) &&
      station::EndLinkRun(Database1, *run,
                          {OutcomeWord(outcome.ending), EndedIn(outcome.exchange),
                           outcome.host_code, CauseWord(outcome.cause), outcome.detail},
                          ended, &error);
  if (!written) qWarning().noquote() << "link_runs:" << error;
}

}  // namespace vanlink
