// Old data deletion of one month out of a year of bulk deposits: 1,000,000 detail rows and their
// history rows. Times the window's routine (count, delete, count, delete) and the same statements
// in the sqlite3 shell on an identical copy of the database.

#include "database.h"
#include "message_boxes.h"
#include "old_data_deletion.h"
#include "station_root.h"
#include "tables.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// With YearDay's 365 days, 1,000,000 rows give 2,740 rows to each of the first 265 days and 2,739
// to the rest.
constexpr int kDetailRows = 1'000'000;
constexpr int kHistoryRowsPerDay = 20;
constexpr int kRuns = 3;
// Compared as yyyyMMdd text, both ends inclusive, matching the shell script's >= and <=.
const QString kFrom = QStringLiteral("20030601");
const QString kTo = QStringLiteral("20030630");
// The kind whose data and history tables are filled, deleted and counted here.
const shell::TransferKind& kDeposits = shell::TransferKinds()[0];

// Answers yes to every question and records texts: asked keeps the last question, from which
// StationMilliseconds reads the deleted count, and last keeps the last other message, printed when
// the routine does not complete.
class AnswerYes final : public station::MessageBoxes {
 public:
  void information(const QString& text, station::BoxButton) override { last = text; }
  void warning(const QString& text) override { last = text; }
  bool question(const QString& text) override {
    asked = text;
    return true;
  }
  void error(const QString& text) override { last = text; }
  QString asked;
  QString last;
};

[[noreturn]] void fail(const QString& what) {
  std::fprintf(stderr, "%s\n", qUtf8Printable(what));
  std::exit(1);
}

// Maps i onto the year's 365 days, day i % 365 after the first, so detail rows spread evenly.
QDate YearDay(int i) { return QDate(2003, 1, 1).addDays(i % 365); }

// A year of trade dates spread evenly over the detail and history tables.
void FillYear(const station::StationRoot& root) {
  QString error;
  auto db = station::OpenStationDatabase(root, QStringLiteral("fill"), &error,
                                         station::OpenMode::CreateFile);
  if (!db || !station::CreateStationSchema(*db, &error)) fail(error);
  db->transaction();
  QSqlQuery detail(*db);
  detail.prepare(
      QStringLiteral(
          "INSERT INTO %1 (Trade_dt, Gikwan_code, Trade_code, Temp_account, Amount, Send_recv,"
          " result_code, result_gubun) VALUES (?, ?, '91', ?, ?, '2', '0000', '1')")
          .arg(station::TableName(kDeposits.data)));
  for (int i = 0; i < kDetailRows; ++i) {
    detail.addBindValue(YearDay(i).toString(QStringLiteral("yyyyMMdd")));
    // Gikwan_code cycles over 50 values, 1000000 to 1000049; Temp_account is i padded to 14
    // digits, so each row differs.
    detail.addBindValue(QStringLiteral("%1").arg(1000000 + i % 50));
    detail.addBindValue(QStringLiteral("%1").arg(i, 14, 10, QLatin1Char('0')));
    detail.addBindValue(QString::number(10000 + i % 977));
    if (!detail.exec()) fail(detail.lastError().text());
  }
  QSqlQuery history(*db);
  history.prepare(
      QStringLiteral("INSERT INTO %1 (Gikwan_code, Trade_gubun, Trade_dt, Req_cnt, Req_amt, Status)"
                     " VALUES (?, '91', ?, 137, 1370000, '2')")
          .arg(station::TableName(kDeposits.history)));
  // 7,300 history rows: i / 20 picks the day and i % 20 the code, so every day has the same 20
  // codes.
  for (int i = 0; i < 365 * kHistoryRowsPerDay; ++i) {
    history.addBindValue(QStringLiteral("%1").arg(1000000 + i % kHistoryRowsPerDay));
    history.addBindValue(YearDay(i / kHistoryRowsPerDay).toString(QStringLiteral("yyyyMMdd")));
    if (!history.exec()) fail(history.lastError().text());
  }
  db->commit();
  // Folds the WAL into the main file, so copying the .db file alone carries every row.
  QSqlQuery(*db).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
  // Queries are cleared and the database handle released before removeDatabase, which Qt expects
  // of a connection it removes.
  detail.clear();
  history.clear();
  db.reset();
  QSqlDatabase::removeDatabase(QStringLiteral("fill"));
}

// Removes the previous run's file and its -wal and -shm files before copying, since QFile::copy
// does not overwrite and a stale WAL would otherwise sit beside the fresh copy.
QString CopyStation(const QString& master, const QString& dir) {
  QDir().mkpath(dir + QStringLiteral("/db"));
  const QString file = dir + QStringLiteral("/db/kelmarfb.db");
  for (const QString& stale : {file, file + QStringLiteral("-wal"), file + QStringLiteral("-shm")})
    QFile::remove(stale);
  if (!QFile::copy(master, file)) fail(QStringLiteral("cannot copy ") + master);
  return file;
}

// Opens the copy, runs DeleteOldData with boxes that always answer yes, and times only that call.
double StationMilliseconds(const QString& dir, qint64* deleted) {
  const station::StationRoot root(dir);
  QString error;
  auto db = station::OpenStationDatabase(root, QStringLiteral("bench"), &error);
  if (!db) fail(error);
  AnswerYes boxes;
  QElapsedTimer timer;
  timer.start();
  const shell::DeletionOutcome outcome =
      shell::DeleteOldData(root, *db, kDeposits, kFrom, kTo, boxes);
  const double ms = timer.nsecsElapsed() / 1e6;
  if (outcome != shell::DeletionOutcome::Completed) fail(boxes.last);
  // Takes the digits after the first opening parenthesis in the asked question as the deleted
  // count.
  static const QRegularExpression count(QStringLiteral("\\((\\d+)"));
  *deleted = count.match(boxes.asked).captured(1).toLongLong();
  db.reset();
  QSqlDatabase::removeDatabase(QStringLiteral("bench"));
  return ms;
}

// The sum of the shell's own statement timings, so starting the process is not counted.
double SqliteShellMilliseconds(const QString& sqlite3, const QString& file) {
  const QString data = station::TableName(kDeposits.data);
  const QString history = station::TableName(kDeposits.history);
  // The same inclusive range clause ends each of the four statements.
  const QString range =
      QStringLiteral(" WHERE trade_dt >= '%1' AND trade_dt <= '%2';\n").arg(kFrom, kTo);
  const QString script = QStringLiteral("PRAGMA synchronous=NORMAL;\n.timer on\n") +
                         QStringLiteral("SELECT COUNT(*) FROM ") + data + range +
                         QStringLiteral("DELETE FROM ") + data + range +
                         QStringLiteral("SELECT COUNT(*) FROM ") + history + range +
                         QStringLiteral("DELETE FROM ") + history + range;
  QProcess shell;
  // The script goes in on stdin; closing the write channel ends the input, so the shell exits
  // after the last statement.
  shell.start(sqlite3, {file});
  if (!shell.waitForStarted()) fail(QStringLiteral("cannot start ") + sqlite3);
  shell.write(script.toUtf8());
  shell.closeWriteChannel();
  shell.waitForFinished(-1);
  const QString out = QString::fromUtf8(shell.readAllStandardOutput());
  static const QRegularExpression real(QStringLiteral("Run Time: real ([0-9.]+)"));
  double seconds = 0;
  // Sums the real seconds of every Run Time line and converts them to milliseconds.
  for (auto it = real.globalMatch(out); it.hasNext();) seconds += it.next().captured(1).toDouble();
  return seconds * 1000;
}

// With kRuns of 3 this is the middle timing after sorting.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir work;
  const QString masterDir = work.filePath(QStringLiteral("master"));
  QDir().mkpath(masterDir);
  std::printf("filling %d detail rows and %d history rows ...\n", kDetailRows,
              365 * kHistoryRowsPerDay);
  std::fflush(stdout);
  FillYear(station::StationRoot(masterDir));
  const QString master = masterDir + QStringLiteral("/db/kelmarfb.db");

  // Empty when sqlite3 is not on the search path; only the station timing is then printed.
  const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
  std::vector<double> station;
  std::vector<double> reference;
  qint64 deleted = 0;
  for (int run = 0; run < kRuns; ++run) {
    // The same directory serves every run; a fresh copy before each measurement means the shell
    // starts from the same rows the station routine had, not from what it left.
    const QString dir = work.filePath(QStringLiteral("run"));
    CopyStation(master, dir);
    // Overwritten each run, so the printed count is the last run's.
    station.push_back(StationMilliseconds(dir, &deleted));
    if (!sqlite3.isEmpty())
      reference.push_back(SqliteShellMilliseconds(sqlite3, CopyStation(master, dir)));
  }

  std::printf("DeleteOldData %s..%s: %lld of %d detail rows and their history rows\n",
              qUtf8Printable(kFrom), qUtf8Printable(kTo), static_cast<long long>(deleted),
              kDetailRows);
  std::printf("  station routine   %9.1f ms (median of %d)\n", median(station), kRuns);
  if (reference.empty()) {
    std::printf("  sqlite3 shell not found: no ratio\n");
    return 0;
  }
  std::printf("  sqlite3 shell     %9.1f ms (median of %d)\n", median(reference), kRuns);
  // Above 1 means the station routine took longer than the shell.
  std::printf("  ratio             %9.2f\n", median(station) / median(reference));
  return 0;
}
