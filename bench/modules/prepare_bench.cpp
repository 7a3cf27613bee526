// Preparing one transfer file of 100,000 accounts from a CSV file on SQLite: reading and checking
// every line, writing the send file, its detail rows and its history row. The station's target is
// within 2 s.

#include "database.h"
#include "station_root.h"
#include "tables.h"
#include "transfer/account_sources.h"
#include "transfer/prepare_transfer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kAccounts = 100'000;
constexpr int kRuns = 5;

[[noreturn]] void Fail(const QString& what) {
  std::fprintf(stderr, "%s\n", qUtf8Printable(what));
  std::exit(1);
}

// For example, i = 5001 gives "110200005001,1001"; unlike the list bench, amounts are unquoted and
// have no separator.
QByteArray AccountsCsv() {
  QByteArray csv = "계좌번호,금액\r\n";
  for (int i = 0; i < kAccounts; ++i)
    csv += "1102" + QByteArray::number(i).rightJustified(8, '0') + ',' +
           QByteArray::number(1000 + i % 5000) + "\r\n";
  return csv;
}

// Each run gets its own directory and database, under a connection name that includes the run
// number; the timer covers only reading, checking and saving.
double RunOnce(const QByteArray& csv, int run) {
  QTemporaryDir dir;
  const station::StationRoot root(dir.path());
  QFile csv_file(dir.filePath(QStringLiteral("accounts.csv")));
  if (!csv_file.open(QIODevice::WriteOnly) || csv_file.write(csv) != csv.size()) Fail(u"csv"_qs);
  csv_file.close();
  QString error;
  const QString name = QStringLiteral("bench%1").arg(run);
  {
    auto db = station::OpenStationDatabase(root, name, &error, station::OpenMode::CreateFile);
    if (!db || !station::CreateStationSchema(*db, &error)) Fail(error);

    QElapsedTimer timer;
    timer.start();
    const auto list =
        transfer::ReadAccountList(csv_file.fileName(), station::TransferLayout::Numbered);
    if (list.refusal) Fail(list.refusal->text());
    const auto checked = transfer::CheckAccountLines(list.lines, station::TransferLayout::Numbered);
    const auto result = transfer::SaveTransfer(
        root, *db, station::TransferLayout::Numbered,
        {station::Direction::Deposit, u"1000001"_qs, u"91"_qs, u"20261216"_qs}, checked, false);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (!result.ok || result.count != kAccounts) Fail(result.error);
    // Counting the kelmarin rows checks that every detail row was actually written.
    QSqlQuery count(*db);
    if (!count.exec(u"SELECT COUNT(*) FROM kelmarin"_qs) || !count.next() ||
        count.value(0).toInt() != kAccounts)
      Fail(u"detail rows missing"_qs);
    return seconds;
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QByteArray csv = AccountsCsv();
  std::vector<double> times;
  for (int run = 0; run < kRuns; ++run) {
    times.push_back(RunOnce(csv, run));
    QSqlDatabase::removeDatabase(QStringLiteral("bench%1").arg(run));
  }
  // Once sorted, index kRuns / 2 (2 of 5) is the median, front the best and back the worst.
  std::sort(times.begin(), times.end());
  std::printf(
      "prepare %d accounts from CSV (read, check, file, detail rows, history row), SQLite:\n",
      kAccounts);
  std::printf("  median %.3f s, best %.3f s, worst %.3f s over %d runs (target 2 s)\n",
              times[kRuns / 2], times.front(), times.back(), kRuns);
  // The exit status is 0 only when the median meets the 2 s target.
  return times[kRuns / 2] <= 2.0 ? 0 : 1;
}
