// The send flow's database work at the size of a busy branch: loading the send list over 10,000
// waiting history rows (each with its send file), and booking one sent file whose data table
// holds 100,000 detail rows of other files and 1,000 of its own.

#include "database.h"
#include "send/book_sent_file.h"
#include "send/send_list.h"
#include "station_root.h"
#include "tables.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Split evenly between the two history tables by FillWaitingRows, so each table gets 5,000 rows.
constexpr int kWaitingRows = 10'000;
constexpr int kOtherDetailRows = 100'000;
constexpr int kOwnDetailRows = 1'000;
// Each benchmark repeats kRuns times; Report sorts the timings and prints the element at index
// size / 2 (index 2 of 5) as the median, next to the smallest.
constexpr int kRuns = 5;

[[noreturn]] void Fail(const QString& what) {
  std::fprintf(stderr, "%s\n", qUtf8Printable(what));
  std::exit(1);
}

// Creates a new database file under root with the given connection name and builds the schema;
// either error ends the process, so callers always get a database with the schema in place.
QSqlDatabase OpenFresh(const station::StationRoot& root, const QString& name) {
  QString error;
  auto db = station::OpenStationDatabase(root, name, &error, station::OpenMode::CreateFile);
  if (!db || !station::CreateStationSchema(*db, &error)) Fail(error);
  return *db;
}

// Ends the process on the first failed statement and prints its SQL, so a fill never goes on
// half-done.
void Exec(QSqlQuery& query) {
  if (!query.exec()) Fail(query.lastQuery());
}

// Appends a two-digit day to a fixed prefix, cycling 01 to 28: i = 0 gives 01, i = 27 gives 28, i
// = 28 gives 01 again.
QString TradeDate(int i) { return QStringLiteral("202612%1").arg(1 + i % 28, 2, 10, QChar(u'0')); }

// Half the rows in each history table, one send file per row.
void FillWaitingRows(const station::StationRoot& root, QSqlDatabase& db) {
  // All inserts of both tables and the trade rows run in one transaction that is committed once at
  // the end.
  db.transaction();
  for (const char* table : {"kinhistory", "kouthistory"}) {
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO %1 (Gikwan_code, Trade_gubun, Trade_dt, Req_cnt, "
                                  "Req_amt, Status) VALUES (?, ?, ?, ?, ?, '1')")
                       .arg(QString::fromLatin1(table)));
    const bool deposit = QByteArrayView(table) == "kinhistory";
    for (int i = 0; i < kWaitingRows / 2; ++i) {
      // For example i = 42 in kinhistory gives the code I000042.
      const QString code =
          QStringLiteral("%1%2").arg(deposit ? u'I' : u'O').arg(i, 6, 10, QChar(u'0'));
      insert.addBindValue(code);
      insert.addBindValue(deposit ? QStringLiteral("91") : QStringLiteral("01"));
      insert.addBindValue(TradeDate(i));
      insert.addBindValue(120 + i);
      insert.addBindValue(1234567.0 * (i + 1));
      Exec(insert);
      // The row's send file path, built by root from the same trade date and code that the row
      // holds.
      const QString path = *root.sendFile(TradeDate(i), code);
      // Creates the parent directory, which is the path up to its last slash.
      QDir().mkpath(path.section(u'/', 0, -2));
      // Opening write-only creates an empty file, closed when file leaves scope at the end of each
      // iteration, so every waiting row has its send file.
      QFile file(path);
      if (!file.open(QIODevice::WriteOnly)) Fail(path);
    }
  }
  // Adds one trade row for each of the two kind codes used above.
  QSqlQuery trade(db);
  trade.prepare(QStringLiteral("INSERT INTO trade VALUES (?, ?)"));
  for (const char* code : {"91", "01"}) {
    trade.addBindValue(QString::fromLatin1(code));
    trade.addBindValue(QStringLiteral("이체"));
    Exec(trade);
  }
  db.commit();
}

void FillDetailRows(QSqlDatabase& db) {
  db.transaction();
  QSqlQuery insert(db);
  insert.prepare(
      QStringLiteral("INSERT INTO kelmarin (Trade_dt, Gikwan_code, Trade_code, "
                     "Temp_account, Amount, Send_recv, result_code) "
                     "VALUES (?, ?, '91', ?, '000000010000', '0', '00')"));
  // Indexes 0 to 99,999 are other files' rows, spread over 28 trade dates and 500 codes C0 to
  // C499; indexes 100,000 to 100,999 belong to the booked file.
  for (int i = 0; i < kOtherDetailRows + kOwnDetailRows; ++i) {
    const bool own = i >= kOtherDetailRows;
    insert.addBindValue(own ? QStringLiteral("20261216") : TradeDate(i));
    insert.addBindValue(own ? QStringLiteral("B000001") : QStringLiteral("C%1").arg(i % 500));
    // Temp_account is i padded to 16 digits, so no two rows share it.
    insert.addBindValue(QStringLiteral("%1").arg(i, 16, 10, QChar(u'0')));
    Exec(insert);
  }
  QSqlQuery history(db);
  // The booked file's history row; its count of 1000 matches kOwnDetailRows.
  history.prepare(
      QStringLiteral("INSERT INTO kinhistory VALUES ('B000001', '91', '20261216', "
                     "1000, 10000000, '1')"));
  Exec(history);
  db.commit();
}

// Takes the timings by value so sorting leaves the caller's vector alone; callers always pass
// kRuns values.
void Report(const char* what, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  std::printf("%-58s median %9.2f ms   best %9.2f ms   (%d runs)\n", what, ms[ms.size() / 2],
              ms.front(), int(ms.size()));
}

// The database is not changed between runs, so each of the kRuns loads sees the same rows; only
// the last run's counts are printed.
void BenchSendList() {
  QTemporaryDir dir;
  const station::StationRoot root(dir.path());
  QSqlDatabase db = OpenFresh(root, QStringLiteral("list"));
  FillWaitingRows(root, db);
  std::vector<double> ms;
  int listed = 0;
  int unlisted = 0;
  for (int run = 0; run < kRuns; ++run) {
    QElapsedTimer timer;
    timer.start();
    const vanlink::SendList list = vanlink::LoadSendList(db, root);
    ms.push_back(timer.nsecsElapsed() / 1e6);
    listed = int(list.rows.size());
    unlisted = list.unlisted;
  }
  Report("LoadSendList, 10,000 waiting rows with files", ms);
  std::printf("  listed %d rows, %d beyond the list size counted\n", listed, unlisted);
}

void BenchBooking() {
  QTemporaryDir dir;
  const station::StationRoot root(dir.path());
  QSqlDatabase db = OpenFresh(root, QStringLiteral("book"));
  FillDetailRows(db);
  const QString path = *root.sendFile(QStringLiteral("20261216"), QStringLiteral("B000001"));
  QDir().mkpath(path.section(u'/', 0, -2));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) Fail(path);
  // 1,000 data lines of 80 characters plus CRLF, followed by one closing line.
  for (int i = 0; i < kOwnDetailRows; ++i) file.write(QByteArray(80, '2') + "\r\n");
  file.write("33001000000010000000" + QByteArray(54, '0') + "\r\n");
  file.close();

  // A fixed clock, so every run books at the same time.
  const station::ManualClock clock(QDateTime(QDate(2026, 12, 21), QTime(10, 0)));
  std::vector<double> ms;
  for (int run = 0; run < kRuns; ++run) {
    // Clears transdsp and resets Send_recv on every kelmarin row before each run, so each run
    // meets the tables as the first did.
    QSqlQuery(db).exec(QStringLiteral("DELETE FROM transdsp"));
    QSqlQuery(db).exec(QStringLiteral("UPDATE kelmarin SET Send_recv = '0'"));
    QElapsedTimer timer;
    timer.start();
    const vanlink::Booking booking = vanlink::BookSentFile(
        db, root, {91, QStringLiteral("20261216"), QStringLiteral("B000001"), "095900", "1"},
        clock);
    ms.push_back(timer.nsecsElapsed() / 1e6);
    // Any failure or missing summary ends the benchmark, so every reported timing comes from a
    // complete booking.
    if (!booking.failures.isEmpty() || !booking.summary_inserted) Fail(booking.failures.join(u' '));
  }
  Report("BookSentFile, 1,000 own rows among 100,000 others", ms);
}

}  // namespace

// Each benchmark uses its own temporary directory, removed when the function returns.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  BenchSendList();
  BenchBooking();
  return 0;
}
