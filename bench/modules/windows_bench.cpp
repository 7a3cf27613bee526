// The module windows with a payroll of 100,000 accounts, offscreen: the prepare window reading,
// checking and saving the list, and the viewer opening the file's accounts with none, a tenth and
// all of them refused, exporting them and writing the PDF. For each step: its time, the longest
// stall of the event loop and the peak resident memory.

#include "database.h"
#include "windows/history_window.h"
#include "message_boxes.h"
#include "windows/prepare_window.h"
#include "station_root.h"
#include "tables.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <functional>

namespace {

constexpr int kAccounts = 100'000;

[[noreturn]] void Fail(const QString& what) {
  std::fprintf(stderr, "%s\n", qUtf8Printable(what));
  std::exit(1);
}

// Answers Yes unless told otherwise for the next questions.
class Boxes final : public station::MessageBoxes {
 public:
  void information(const QString&, station::BoxButton) override {}
  // A warning or an error ends the bench, so any such box during a step counts as a failure.
  void warning(const QString& text) override { Fail(u"warning: "_qs + text); }
  // Pops answers from the front and says yes once the list is empty; {false, true} answers no,
  // then yes, then yes to every later question.
  bool question(const QString&) override { return answers.isEmpty() || answers.takeFirst(); }
  void error(const QString& text) override { Fail(u"error: "_qs + text); }
  QList<bool> answers;
};

// Finds a line such as "VmHWM:   123456 kB" and returns its first number in kB; returns 0 if the
// file cannot be read or the key is absent.
long StatusKb(const char* key) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(key)) return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLong();
  return 0;
}

// Lets VmHWM start again from the present size, so each step's peak is its own.
void ResetPeak() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

struct Figures {
  double seconds = 0;
  double longest_stall = 0;
  long peak_kb = 0;
};

// Starts the step from the event loop and spins the loop until it is done, watching how long the
// loop goes without running a 5 ms timer.
Figures Measure(
    const char* name, const std::function<void()>& start,
    const std::function<bool()>& done = [] { return true; }) {
  // The peak is reset first so the VmHWM read after the step covers only this step.
  ResetPeak();
  Figures f;
  QElapsedTimer clock;
  QElapsedTimer since_tick;
  QTimer ticker;
  ticker.setInterval(5);
  // Each tick records the gap since the previous one; a gap much longer than 5 ms means the loop
  // was blocked.
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    f.longest_stall = std::max(f.longest_stall, since_tick.nsecsElapsed() / 1e9);
    since_tick.restart();
  });
  bool started = false;
  clock.start();
  since_tick.start();
  ticker.start();
  // The step starts from inside the watched loop, so a step that blocks shows up as one long gap.
  QTimer::singleShot(0, [&] {
    start();
    started = true;
  });
  while (!started || !done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  f.seconds = clock.nsecsElapsed() / 1e9;
  // The last gap is counted too, in case the loop was still blocked when the step ended.
  f.longest_stall = std::max(f.longest_stall, since_tick.nsecsElapsed() / 1e9);
  f.peak_kb = StatusKb("VmHWM:");
  std::printf("  %-34s %8.3f s   longest stall %7.3f s   peak RSS %7.1f MB\n", name, f.seconds,
              f.longest_stall, f.peak_kb / 1024.0);
  std::fflush(stdout);
  return f;
}

QByteArray AccountsCsv() {
  QByteArray csv = "계좌번호,금액\r\n";
  for (int i = 0; i < kAccounts; ++i)
    csv += "1102" + QByteArray::number(i).rightJustified(8, '0') + ',' +
           QByteArray::number(1000 + i % 5000) + "\r\n";
  return csv;
}

// Marks every detail row as received, with code '07' where rowid % 10 < refused_per_ten and '00'
// elsewhere: 0 refuses none, 1 refuses the rows whose rowid ends in 0, and 10 refuses all.
void BookResults(const QSqlDatabase& db, int refused_per_ten) {
  QSqlQuery q(db);
  const QString data = station::TableName(station::Table::kelmarin);
  if (!q.exec(QStringLiteral("UPDATE %1 SET Send_recv = '2', result_gubun = '1', result_code = "
                             "CASE WHEN rowid % 10 < %2 THEN '07' ELSE '00' END")
                  .arg(data)
                  .arg(refused_per_ten)))
    Fail(u"results"_qs);
  if (!q.exec(u"UPDATE "_qs + station::TableName(station::Table::kinhistory) +
              u" SET Status = '2'"_qs))
    Fail(u"history"_qs);
}

}  // namespace

int main(int argc, char** argv) {
  // The platform must be set before QApplication is built.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dir;
  const station::StationRoot root(dir.path());
  const QByteArray csv = AccountsCsv();
  const QString csv_path = dir.filePath(QStringLiteral("accounts.csv"));
  QFile csv_file(csv_path);
  if (!csv_file.open(QIODevice::WriteOnly) || csv_file.write(csv) != csv.size()) Fail(u"csv"_qs);
  csv_file.close();
  QString error;
  auto db = station::OpenStationDatabase(root, u"bench"_qs, &error, station::OpenMode::CreateFile);
  if (!db || !station::CreateStationSchema(*db, &error)) Fail(error);
  Boxes boxes;

  const long idle_kb = StatusKb("VmRSS:");
  std::printf("module windows with %d accounts (CSV %.1f MB), idle RSS %.1f MB\n", kAccounts,
              csv.size() / 1048576.0, idle_kb / 1024.0);
  std::printf("prepare window (대량입금):\n");
  {
    // The window lives only in this block, so the RSS printed after it reflects its release.
    modules::TransferPrepareWindow w(root, *db, station::Direction::Deposit, boxes);
    w.show();
    auto* edit = w.findChild<QWidget*>(u"Edit1"_qs);
    edit->setProperty("text", u"10000001"_qs);
    w.findChild<QWidget*>(u"DateTimePicker1"_qs)->setProperty("date", QDate(2026, 12, 16));
    Measure(
        "load CSV", [&] { w.ImportAccountsFile(csv_path); }, [&] { return !w.Busy(); });
    Measure("check", [&] { w.CheckLines(); });
    Measure("save", [&] {
      if (!w.SaveTransferFile()) Fail(u"save"_qs);
    });
  }
  QCoreApplication::processEvents();
  std::printf("  RSS after the window closed: %.1f MB\n", StatusKb("VmRSS:") / 1024.0);

  std::printf("viewer (파일송수신내역조회):\n");
  // Each pass rebooks the same detail rows and opens a new viewer on them.
  for (const int tenth : {0, 1, 10}) {
    BookResults(*db, tenth);
    modules::TransferHistoryWindow w(*db, boxes);
    w.show();
    w.SetRange(QDate(2026, 12, 1), QDate(2026, 12, 31), 0);
    w.LoadTransfers();
    auto* list = w.findChild<QAbstractItemView*>(u"StringGrid1"_qs);
    const auto idle = [&] { return !w.Busy(); };
    const QByteArray label = QByteArray::number(tenth * 10) + " % refused: ";
    Measure((label + "open accounts").constData(),
            [&] { list->setCurrentIndex(list->model()->index(0, 0)); }, idle);
    Measure((label + "another cell, same row").constData(),
            [&] { list->setCurrentIndex(list->model()->index(0, 5)); }, idle);
    // Exports and PDFs run only in the ten-percent pass.
    if (tenth != 1) continue;
    QString target;
    // The save dialog is replaced by a lambda returning target, which is set before each export.
    w.ask_save_path = [&](const QString&) { return target; };
    target = dir.filePath(u"accounts.csv"_qs);
    Measure(
        "export CSV", [&] { w.ExportAccounts(false); }, idle);
    target = dir.filePath(u"accounts.xlsx"_qs);
    Measure(
        "export workbook", [&] { w.ExportAccounts(true); }, idle);
    target = dir.filePath(u"accounts.pdf"_qs);
    boxes.answers = {false, true};  // not the summary: every page
    Measure(
        "PDF, every account", [&] { w.PrintToPdf(); }, idle);
    std::printf("  PDF size %.1f MB\n", QFileInfo(target).size() / 1048576.0);
    target = dir.filePath(u"summary.pdf"_qs);
    boxes.answers = {true};
    Measure(
        "PDF, summary", [&] { w.PrintToPdf(); }, idle);
  }
  QCoreApplication::processEvents();
  std::printf("  RSS after the window closed: %.1f MB\n", StatusKb("VmRSS:") / 1024.0);
  return 0;
}
