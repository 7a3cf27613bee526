// The one mapping from how an exchange ended to the unattended run's exit status, and the README's
// table of it.
#include "console/run_outcome.h"

#include <gtest/gtest.h>
#include <QFile>

using vanlink::Ending;
using vanlink::Exchange;
using vanlink::ExchangeOutcome;
using vanlink::LocalCause;
using vanlink::console::RunStatus;
using vanlink::console::StatusOf;

namespace {

// Exchanges whose endings fall in the table's link column; kWorkExchanges holds the work column's
// exchanges. Together the two lists give each ending seven exchanges to check.
constexpr Exchange kLinkExchanges[] = {Exchange::Connection, Exchange::Key, Exchange::Opening};
constexpr Exchange kWorkExchanges[] = {Exchange::SendRun, Exchange::List, Exchange::ReceiveRun,
                                       Exchange::Import};

// A row of the README's table: the endings it names and the status of each group of exchanges.
struct TableRow {
  // Must match the README's first column character for character, because ReadmeShowsTheMapping
  // searches for it verbatim.
  const char* endings;
  std::initializer_list<Ending> covers;
  RunStatus link;
  RunStatus work;
};

// Across the three rows, each of the seven endings used here appears exactly once, so every ending
// is checked against exactly one expected pair of statuses.
const TableRow kTable[] = {
    {"done, nothing to do", {Ending::Done, Ending::NothingToDo}, RunStatus::Done, RunStatus::Done},
    {"refused by the host (with its code), no answer, dropped, in doubt",
     {Ending::RefusedByHost, Ending::NoAnswer, Ending::Dropped, Ending::InDoubt},
     RunStatus::NoLink,
     RunStatus::LeftWaiting},
    {"local fault (settings, cipher library, missing public key, database, disk)",
     {Ending::LocalFault},
     RunStatus::LocalFault,
     RunStatus::LocalFault},
};

// Seven endings times seven exchanges gives 49 checks, and each failure message carries the row's
// text.
TEST(RunOutcome, EveryEndingOfEveryExchangeHasTheTablesStatus) {
  for (const TableRow& row : kTable)
    for (Ending ending : row.covers) {
      // For a link exchange, a refusal, a silence, a drop or a doubt means NoLink, while the same
      // ending on a work exchange means LeftWaiting.
      for (Exchange exchange : kLinkExchanges)
        EXPECT_EQ(StatusOf({exchange, ending}), row.link) << row.endings;
      for (Exchange exchange : kWorkExchanges)
        EXPECT_EQ(StatusOf({exchange, ending}), row.work) << row.endings;
    }
  // Whatever the cause, a local fault is 3; a missing public key among them.
  for (LocalCause cause :
       {LocalCause::Settings, LocalCause::CipherLibrary, LocalCause::PublicKeyMissing,
        LocalCause::PublicKeyUnreadable, LocalCause::Clock, LocalCause::Database, LocalCause::Disk})
    EXPECT_EQ(StatusOf({Exchange::Key, Ending::LocalFault, {}, cause}), RunStatus::LocalFault);
}

// Builds each row as the README prints it, with statuses cast to int, for example "| done, nothing
// to do | 0 | 0 |".
TEST(RunOutcome, ReadmeShowsTheMapping) {
  QFile readme(QStringLiteral(STATION_SOURCE_DIR "/README.md"));
  // Stops at once if the README cannot be read, rather than reporting every row as absent.
  ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(readme.readAll());
  for (const TableRow& row : kTable) {
    const QString line = QStringLiteral("| %1 | %2 | %3 |")
                             .arg(QString::fromUtf8(row.endings))
                             .arg(int(row.link))
                             .arg(int(row.work));
    EXPECT_TRUE(text.contains(line)) << line.toStdString();
  }
}

// The fifth field carries the missing key's path, and the reason text must quote it.
TEST(RunOutcome, ReasonNamesTheMissingPublicKey) {
  const QString reason = vanlink::console::ReasonOf(
      {Exchange::Key, Ending::LocalFault, {}, LocalCause::PublicKeyMissing, u"/opt/x.pem"_qs});
  EXPECT_TRUE(reason.contains(u"/opt/x.pem"_qs)) << reason.toStdString();
}

}  // namespace
