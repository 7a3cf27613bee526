// kelmar-transfer prepare of a 100,000-line CSV list and of a 100,000-row .xlsx list, the whole
// process, against the sqlite3 shell's .import of the same 100,000 detail rows into the same
// table of a copy of the same database. Goals: ratio at most 1.5 for the CSV, 2 for the .xlsx.
// Prints each process's peak RSS. With --largest it also prepares the largest list a file may
// hold (999,999 accounts) from each and prints its time and peak RSS (goal: under 150 MB).

#include "cp949.h"
#include "database.h"
#include "station_root.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Each comparison runs both processes this many times; with 5 runs, Median picks the third of the
// sorted times.
constexpr int kRuns = 5;

[[noreturn]] void Fail(const QString& what) {
  std::fprintf(stderr, "%s\n", qUtf8Printable(what));
  std::exit(1);
}

// seconds is wall time from just before fork until wait4 returns, so fork, exec and process exit
// are all counted; peak_rss_kb is the child's ru_maxrss, which Linux reports in kilobytes.
struct ProcessRun {
  double seconds = 0;
  long peak_rss_kb = 0;
};

// The whole process, from fork to its end, with its own peak RSS.
ProcessRun Run(const QStringList& args, const QString& stdin_file = QString()) {
  // The encoded strings live in this vector until execv, because argv holds raw pointers into
  // them; argv is built only after every push, so no reallocation can move them.
  std::vector<QByteArray> bytes;
  for (const QString& a : args) bytes.push_back(QFile::encodeName(a));
  std::vector<char*> argv;
  for (QByteArray& b : bytes) argv.push_back(b.data());
  // execv needs the argument list ended by a null pointer.
  argv.push_back(nullptr);
  const QByteArray in = QFile::encodeName(stdin_file);
  QElapsedTimer timer;
  timer.start();
  // Without this flush the child would inherit the parent's unwritten report text, and freopen on
  // stdout would flush that text a second time before the redirect.
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    // Only the child takes this branch; it uses _exit so none of the parent's exit handlers run in
    // the copy, and 126 makes a bad redirect show up as a failed run.
    if (!in.isEmpty() && !freopen(in.constData(), "r", stdin)) _exit(126);
    // The tool's output is thrown away so it does not mix with the report.
    if (!freopen("/dev/null", "w", stdout)) _exit(126);
    // execv does no PATH search, so argv[0] must be a full path (tool_ or sqlite3_); reaching the
    // next line means the exec failed.
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  // wait4 returns the resource use of this one child, so its peak RSS is kept apart from the
  // bench's own memory.
  wait4(pid, &status, 0, &usage);
  ProcessRun run{timer.nsecsElapsed() / 1e9, usage.ru_maxrss};
  // A signal or a nonzero exit ends the whole bench, showing the command and the raw wait status.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    Fail(QStringLiteral("%1 failed (%2)").arg(args.join(u' ')).arg(status));
  return run;
}

// "1102" plus the index zero-padded to 8 digits, for example i = 42 gives "110200000042".
QString Account(int i) { return QStringLiteral("1102%1").arg(i, 8, 10, QLatin1Char('0')); }
// Cycles through 1000..5999; for example i = 7321 gives 1000 + 2321 = 3321.
int Amount(int i) { return 1000 + i % 5000; }

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) Fail(path);
}

// Every amount has four digits, so inserting a comma after the first digit always gives one
// thousands separator, for example 3321 becomes "3,321"; the quotes keep that comma inside the
// field.
QByteArray ListCsv(int rows) {
  QByteArray csv = "성명,계좌번호,금액\r\n";
  csv.reserve(rows * 32);
  for (int i = 0; i < rows; ++i)
    csv += "홍길동," + Account(i).toLatin1() + ",\"" +
           QByteArray::number(Amount(i)).insert(1, ',') + "\"\r\n";
  return csv;
}

void WriteListXlsx(const QString& path, int rows) {
  lxw_workbook_options options{};
  // In constant-memory mode rows are flushed as they are written, which keeps the 999,999-row list
  // small in memory; rows must then be written in ascending order, as the loop does.
  options.constant_memory = LXW_TRUE;
  lxw_workbook* book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
  lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
  worksheet_write_string(sheet, 0, 0, "성명", nullptr);
  worksheet_write_string(sheet, 0, 1, "계좌번호", nullptr);
  worksheet_write_string(sheet, 0, 2, "금액", nullptr);
  for (int i = 0; i < rows; ++i) {
    // Row 0 holds the header, so data starts at row 1.
    const auto row = static_cast<lxw_row_t>(i + 1);
    worksheet_write_string(sheet, row, 0, "홍길동", nullptr);
    worksheet_write_string(sheet, row, 1, Account(i).toLatin1().constData(), nullptr);
    // Here the amount is stored as a number cell, while the CSV carries it as quoted text.
    worksheet_write_number(sheet, row, 2, Amount(i), nullptr);
  }
  if (workbook_close(book) != LXW_NO_ERROR) Fail(path);
}

// The detail rows exactly as prepare writes them, for the shell's .import.
QByteArray DetailRowsCsv(const QString& date, int rows) {
  QByteArray csv;
  csv.reserve(rows * 64);
  for (int i = 0; i < rows; ++i)
    csv += date.toLatin1() + ",1000001,91," + Account(i).toLatin1().leftJustified(16, ' ') + ',' +
           QByteArray::number(Amount(i)).rightJustified(12, '0') + ",0,  , \n";
  return csv;
}

// Takes a copy so the caller's order is kept; v must not be empty.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Builds one master station in a temporary directory; every Prepare and Import then runs on a
// fresh copy of it, so each measured process starts from the same empty database.
class Bench {
 public:
  Bench() {
    // work_ is the first member, so it is initialized before the constructor body runs and
    // master() is already valid here.
    const station::StationRoot master_root(master());
    QString error;
    {
      auto db = station::OpenStationDatabase(master_root, QStringLiteral("bench"), &error,
                                             station::OpenMode::CreateFile);
      if (!db || !station::CreateStationSchema(*db, &error)) Fail(error);
      // The inner scope destroys db before removeDatabase, so the connection is no longer in use
      // when Qt drops it.
      db->close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    // The config is stored CP949-encoded with CRLF endings and copied into every run directory.
    WriteFile(master() + QStringLiteral("/config.ini"),
              station::cp949::Encode(u"[지점]\r\n도람구분=1\r\n"));
  }

  QString master() const { return work_.filePath(QStringLiteral("master")); }
  QString path(const QString& name) const { return work_.filePath(name); }

  // A fresh copy of the master station.
  QString FreshStation() const {
    const QString dir = work_.filePath(QStringLiteral("run"));
    // QFile::copy does not overwrite an existing file, so the previous run's directory must be
    // removed first.
    QDir(dir).removeRecursively();
    QDir().mkpath(dir + QStringLiteral("/db"));
    QFile::copy(master() + QStringLiteral("/db/kelmarfb.db"),
                dir + QStringLiteral("/db/kelmarfb.db"));
    QFile::copy(master() + QStringLiteral("/config.ini"), dir + QStringLiteral("/config.ini"));
    return dir;
  }

  ProcessRun Prepare(const QString& list) const {
    const QString station = FreshStation();
    return Run({tool_, QStringLiteral("prepare"), station, QStringLiteral("--direction"),
                QStringLiteral("deposit"), QStringLiteral("--institution"),
                QStringLiteral("1000001"), QStringLiteral("--trade-code"), QStringLiteral("91"),
                QStringLiteral("--date"), date_, list});
  }

  ProcessRun Import(const QString& rows_csv) const {
    const QString station = FreshStation();
    const QString script = path(QStringLiteral("import.sql"));
    // sqlite3 reads these dot-commands from stdin, which Run redirects to this script.
    WriteFile(script, ".mode csv\n.import " + QFile::encodeName(rows_csv) + " kelmarin\n");
    return Run({sqlite3_, station + QStringLiteral("/db/kelmarfb.db")}, script);
  }

  void Compare(const char* what, const QString& list, const QString& rows_csv, double goal) const {
    std::vector<double> tool;
    std::vector<double> shell;
    long tool_rss = 0;
    long shell_rss = 0;
    // Tool and shell take turns within each round so both see similar system conditions.
    for (int run = 0; run < kRuns; ++run) {
      const ProcessRun t = Prepare(list);
      const ProcessRun s = Import(rows_csv);
      tool.push_back(t.seconds);
      shell.push_back(s.seconds);
      tool_rss = std::max(tool_rss, t.peak_rss_kb);
      shell_rss = std::max(shell_rss, s.peak_rss_kb);
    }
    // For example, a median of 0.90 s for the tool against 0.70 s for the shell gives 1.29, which
    // meets a 1.5 goal.
    const double ratio = Median(tool) / Median(shell);
    std::printf("%s, 100,000 rows (median of %d):\n", what, kRuns);
    std::printf("  kelmar-transfer prepare  %.3f s, peak RSS %ld MB\n", Median(tool),
                tool_rss / 1024);
    std::printf("  sqlite3 .import          %.3f s, peak RSS %ld MB\n", Median(shell),
                shell_rss / 1024);
    std::printf("  ratio %.2f (goal at most %.1f)%s\n", ratio, goal,
                ratio <= goal ? "" : "  MISSED");
    // ok_ is mutable so the const comparisons can record a missed goal; once false it stays false.
    ok_ = ok_ && ratio <= goal;
  }

  void Largest(const char* what, const QString& list) const {
    const ProcessRun t = Prepare(list);
    std::printf(
        "%s, 999,999 rows: kelmar-transfer prepare %.3f s, peak RSS %ld MB (goal under "
        "150 MB)%s\n",
        what, t.seconds, t.peak_rss_kb / 1024, t.peak_rss_kb < 150 * 1024 ? "" : "  MISSED");
    // Both goals are compared in kilobytes, so 150 MB is 153,600 KB.
    ok_ = ok_ && t.peak_rss_kb < 150 * 1024;
  }

  bool ok() const { return ok_; }

 private:
  QTemporaryDir work_;
  QString tool_ =
      QCoreApplication::applicationDirPath() + QStringLiteral("/../station/kelmar-transfer");
  // Empty when sqlite3 is not on PATH; main refuses to run in that case.
  QString sqlite3_ = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
  // Tomorrow in yyyyMMdd form, computed once so rows.csv and every prepare use the same date.
  QString date_ = QDate::currentDate().addDays(1).toString(QStringLiteral("yyyyMMdd"));
  mutable bool ok_ = true;

 public:
  const QString& date() const { return date_; }
  bool hasShell() const { return !sqlite3_.isEmpty(); }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  constexpr int kRows = 100'000;
  Bench bench;
  if (!bench.hasShell()) Fail(QStringLiteral("sqlite3 is not installed"));
  const QString csv = bench.path(QStringLiteral("list.csv"));
  const QString xlsx = bench.path(QStringLiteral("list.xlsx"));
  const QString rows = bench.path(QStringLiteral("rows.csv"));
  // Each input is written once and reused by every run.
  WriteFile(csv, ListCsv(kRows));
  WriteListXlsx(xlsx, kRows);
  WriteFile(rows, DetailRowsCsv(bench.date(), kRows));
  bench.Compare("CSV list", csv, rows, 1.5);
  bench.Compare(".xlsx list", xlsx, rows, 2.0);
  if (app.arguments().contains(QStringLiteral("--largest"))) {
    // The 100,000-row files are overwritten only after both comparisons have finished with them.
    WriteFile(csv, ListCsv(999'999));
    WriteListXlsx(xlsx, 999'999);
    bench.Largest("CSV list", csv);
    bench.Largest(".xlsx list", xlsx);
  }
  // Exits with 1 if any ratio or memory goal was missed.
  return bench.ok() ? 0 : 1;
}
