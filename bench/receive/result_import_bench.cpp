// Booking one result file of 100,000 account records into a data table of 1,000,000 rows: one
// UPDATE per record, the whole file in one transaction, as the station books. Times the import
// and the same 100,000 statements (and the trailer's) run one by one, each committing on its own,
// in the sqlite3 shell on an identical copy of the database. Goal: ratio at most 0.5.

#include "database.h"
#include "receive/result_import.h"
#include "station_root.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kDetailRows = 1'000'000;
// Institutions alternate row by row, so institution 1000003 owns rows 3, 13, 23 and so on.
constexpr int kInstitutions = 10;  // 100,000 rows each; the result file answers one of them
constexpr int kResultRecords = 100'000;
constexpr int kRuns = 3;
const QByteArray kTradeDate = "261201";
const QByteArray kInstitution = "1000003";

[[noreturn]] void fail(const QString& what) {
  std::fprintf(stderr, "%s\n", qUtf8Printable(what));
  std::exit(1);
}

// Zero-padded to 16 digits, for example 3 gives "0000000000000003".
QByteArray account(int i) { return QByteArray::number(i).rightJustified(16, '0'); }
// 10000 + i % 977, padded to 12 digits, for example 3 gives "000000010003".
QByteArray amount(int i) { return QByteArray::number(10000 + i % 977).rightJustified(12, '0'); }
// For example, i = 3 gives "1000003", the institution the result file answers.
QByteArray institution(int i) { return QByteArray::number(1000000 + i % kInstitutions); }

void FillDatabase(const station::StationRoot& root) {
  QString error;
  auto db = station::OpenStationDatabase(root, QStringLiteral("fill"), &error,
                                         station::OpenMode::CreateFile);
  if (!db || !station::CreateStationSchema(*db, &error)) fail(error);
  // A million inserts in one transaction; each row starts with Send_recv '1' and result_code '97'.
  db->transaction();
  QSqlQuery detail(*db);
  detail.prepare(QStringLiteral(
      "INSERT INTO kelmarin (Trade_dt, Gikwan_code, Trade_code, Temp_account, Amount, Send_recv,"
      " result_code, result_gubun) VALUES ('20261201', ?, '70', ?, ?, '1', '97', ' ')"));
  for (int i = 0; i < kDetailRows; ++i) {
    detail.addBindValue(QString::fromLatin1(institution(i)));
    detail.addBindValue(QString::fromLatin1(account(i)));
    detail.addBindValue(QString::fromLatin1(amount(i)));
    if (!detail.exec()) fail(detail.lastError().text());
  }
  QSqlQuery summary(*db);
  if (!summary.exec(QStringLiteral(
          "INSERT INTO transdsp VALUES ('20261201', '70', '1000003', '20261201', '090000',"
          " '091000', ' ', ' ', ' ', '1', '1', '1', '1', '1', '1', '1', '1', '0', '0', '0', '0')")))
    fail(summary.lastError().text());
  db->commit();
  // Truncating the WAL moves every row into the main file, which is the only file CopyStation
  // copies.
  QSqlQuery(*db).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
  // The queries and db are released before removeDatabase so the connection is unused when it is
  // dropped.
  detail.clear();
  summary.clear();
  db.reset();
  QSqlDatabase::removeDatabase(QStringLiteral("fill"));
}

// The rows of institution 1000003, answered in the numbered layout.
QByteArray ResultFile() {
  // Builds an 80-space record, writes each field at its position and ends it with CRLF.
  auto line = [](std::initializer_list<std::pair<int, QByteArray>> fields) {
    QByteArray l(80, ' ');
    for (const auto& [pos, text] : fields) l.replace(pos, text.size(), text);
    return l + "\r\n";
  };
  QByteArray file = line({{0, "11"}, {4, kTradeDate}, {17, "70"}, {19, kInstitution}});
  int written = 0;
  // i runs 3, 13, …, 999,993, giving 100,000 records that match exactly the filler rows of
  // institution 1000003.
  for (int i = 3; written < kResultRecords; i += kInstitutions, ++written)
    file += line({{0, "22"}, {11, account(i)}, {27, amount(i)}, {39, "0"}, {40, "00"}});
  file +=
      line({{0, "33"}, {20, "100000"}, {26, "000999999999"}, {38, "000000"}, {44, "000000000000"}});
  return file;
}

// The same updates with no BEGIN, so the shell commits each statement on its own.
QString SqlScript() {
  QString script = QStringLiteral("PRAGMA synchronous=NORMAL;\n");
  int written = 0;
  for (int i = 3; written < kResultRecords; i += kInstitutions, ++written)
    script += QStringLiteral(
                  "UPDATE kelmarin SET result_gubun = '0', result_code = '00', Send_recv = '2'"
                  " WHERE trade_dt = '20261201' AND Gikwan_code = '1000003' AND Trade_code = '70'"
                  " AND Temp_account = '%1' AND Amount = '%2';\n")
                  .arg(QString::fromLatin1(account(i)), QString::fromLatin1(amount(i)));
  // The trailer's update uses the date and times passed to ImportFile, so both sides write the
  // same values.
  script += QStringLiteral(
      "UPDATE transdsp SET Recv_dt = '20261216', recv_start_tm = '100000', recv_end_tm = '100500',"
      " ok_cnt = '100000', ok_amt = '000999999999', notok_cnt = '000000',"
      " notok_amt = '000000000000'"
      " WHERE trade_dt = '20261201' AND trade_gubun = '70' AND Gikwan_code = '1000003';\n");
  return script;
}

void CopyStation(const QString& master, const QString& dir) {
  QDir().mkpath(dir + QStringLiteral("/db"));
  QDir().mkpath(dir + QStringLiteral("/temp"));
  QDir().mkpath(dir + QStringLiteral("/recv"));
  const QString file = dir + QStringLiteral("/db/kelmarfb.db");
  // Old -wal and -shm files are removed so that only the master's data is present, and because
  // QFile::copy will not overwrite the old database file.
  for (const QString& stale : {file, file + QStringLiteral("-wal"), file + QStringLiteral("-shm")})
    QFile::remove(stale);
  if (!QFile::copy(master, file)) fail(QStringLiteral("cannot copy ") + master);
}

// Only ImportFile is timed; afterwards booked counts rows with Send_recv '2', which should be
// 100,000.
double StationMilliseconds(const QString& dir, const QByteArray& bytes, qint64* booked) {
  const station::StationRoot root(dir);
  const QString path = dir + QStringLiteral("/temp/A001_20261201_001.txt");
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
    fail(QStringLiteral("cannot write ") + path);
  file.close();
  QString error;
  auto db = station::OpenStationDatabase(root, QStringLiteral("bench"), &error);
  if (!db) fail(error);
  double ms = 0;
  {
    // The importer lives only in this scope, so it is gone before the count query and db.reset.
    vanlink::receive::ResultImporter importer(*db, root, vanlink::receive::ResultLayout::Numbered);
    QElapsedTimer timer;
    timer.start();
    const auto outcome =
        importer.ImportFile(path, {"20261216", "100000", "100500"}, [](qint64, qint64) {});
    ms = timer.nsecsElapsed() / 1e6;
    if (outcome.status != vanlink::receive::ImportOutcome::Status::Booked) fail(outcome.error);
  }
  QSqlQuery count(*db);
  count.exec(QStringLiteral("SELECT COUNT(*) FROM kelmarin WHERE Send_recv = '2'"));
  count.next();
  *booked = count.value(0).toLongLong();
  count.clear();
  db.reset();
  QSqlDatabase::removeDatabase(QStringLiteral("bench"));
  return ms;
}

// Wall time of the shell process, its start included (a few milliseconds).
double SqliteShellMilliseconds(const QString& sqlite3, const QString& dir, const QByteArray& sql) {
  QProcess shell;
  QElapsedTimer timer;
  timer.start();
  shell.start(sqlite3, {dir + QStringLiteral("/db/kelmarfb.db")});
  if (!shell.waitForStarted()) fail(QStringLiteral("cannot start ") + sqlite3);
  shell.write(sql);
  shell.closeWriteChannel();
  shell.waitForFinished(-1);
  const double ms = timer.nsecsElapsed() / 1e6;
  if (shell.exitCode() != 0) fail(QString::fromUtf8(shell.readAllStandardError()));
  return ms;
}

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
  std::printf("filling %d detail rows ...\n", kDetailRows);
  std::fflush(stdout);
  FillDatabase(station::StationRoot(masterDir));
  const QString master = masterDir + QStringLiteral("/db/kelmarfb.db");
  const QByteArray bytes = ResultFile();
  const QByteArray sql = SqlScript().toUtf8();

  const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
  std::vector<double> station;
  std::vector<double> reference;
  qint64 booked = 0;
  for (int run = 0; run < kRuns; ++run) {
    const QString dir = work.filePath(QStringLiteral("run"));
    // Both sides start from a fresh copy of the master in the same run directory.
    CopyStation(master, dir);
    station.push_back(StationMilliseconds(dir, bytes, &booked));
    // Without sqlite3 only the station times are gathered.
    if (!sqlite3.isEmpty()) {
      CopyStation(master, dir);
      reference.push_back(SqliteShellMilliseconds(sqlite3, dir, sql));
    }
  }

  std::printf("ImportFile: %d account records into %d detail rows, %lld booked\n", kResultRecords,
              kDetailRows, static_cast<long long>(booked));
  std::printf("  station import    %9.1f ms (median of %d)\n", median(station), kRuns);
  if (reference.empty()) {
    std::printf("  sqlite3 shell not found: no ratio\n");
    return 0;
  }
  std::printf("  sqlite3 shell     %9.1f ms (median of %d, process start included)\n",
              median(reference), kRuns);
  // For example, 4,000 ms for the station against 10,000 ms for the shell gives 0.40, within the
  // goal.
  std::printf("  ratio             %9.2f (goal <= 0.50)\n", median(station) / median(reference));
  return 0;
}
