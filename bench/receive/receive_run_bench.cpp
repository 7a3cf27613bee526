// A receive run of one file served in 100 data messages, against the VAN host simulator on
// loopback. Each data message is acknowledged through SendTimer and the run starts and ends with
// a frame on NextTimer, so the timers alone need 200 + 100 x 500 + 200 ms at the system's
// intervals: the pacing floor. Prints the run's time beside it.
//
//   receive_run_bench [timing scale, default 1]

#include "link_test_station.h"
#include "van_entries.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kDataMessages = 100;
constexpr int kRecordsPerMessage = 12;  // 80-character records in the host's 960-character area

[[noreturn]] void fail(const QString& what) {
  std::fprintf(stderr, "%s\n", qUtf8Printable(what));
  std::exit(1);
}

QList<QByteArray> ResultRecords() {
  QList<QByteArray> records;
  for (int i = 0; i < kDataMessages * kRecordsPerMessage; ++i) {
    QByteArray line(80, ' ');
    if (i == 0) {
      line.replace(0, 2, "11").replace(4, 6, "261201").replace(17, 2, "91");
      line.replace(19, 7, "1000001");
    } else {
      line.replace(0, 2, "22").replace(11, 16, QByteArray::number(i).rightJustified(16, '0'));
    }
    records << line;
  }
  return records;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const double scale = argc > 1 ? std::atof(argv[1]) : 1.0;
  if (scale <= 0) fail(QStringLiteral("the timing scale must be above 0"));

  LinkTestStation t(scale);
  SeedVanEntry(t.station, {.id = QStringLiteral("bench"),
                           .sender = "BK01",
                           .serial = "001",
                           .records = ResultRecords(),
                           .kind = "R"});
  if (!t.startHost()) fail(t.host_error);
  t.makeSession();
  if (!t.connectLink() || !t.openBusinessDay()) fail(QStringLiteral("no business day"));
  t.ui.from_date = QDate(2026, 12, 1);
  t.session().DateTimePicker1Change();
  t.session().FlatButton3Click();
  if (!t.waitUntil([&] { return t.ui.enabled(vanlink::LinkButton::FlatButton4); }))
    fail(QStringLiteral("no list"));
  // The list acknowledgement leaves first, as a clerk reads the list before fetching.
  QTest::qWait(static_cast<int>(600 * scale) + 50);

  const vanlink::LinkTiming timing{scale};
  const double floor_ms = timing.interval(vanlink::kNextTimerMs) * 2.0 +
                          kDataMessages * double(timing.interval(vanlink::kSendTimerMs));
  QElapsedTimer timer;
  timer.start();
  t.session().FlatButton4Click();
  if (!t.waitUntil(
          [&] {
            return t.ui.noticeTexts().contains(QStringLiteral("수신 작업이 완료되었습니다."));
          },
          static_cast<int>(floor_ms * 4) + 60000))
    fail(QStringLiteral("the run did not complete: ") + t.ui.status_lines.join(u'|'));
  const double ms = timer.nsecsElapsed() / 1e6;

  std::printf("receive run: %d data messages of %d records, timing scale %.2f\n", kDataMessages,
              kRecordsPerMessage, scale);
  std::printf("  run               %9.1f ms\n", ms);
  std::printf("  pacing floor      %9.1f ms\n", floor_ms);
  std::printf("  ratio             %9.2f\n", ms / floor_ms);
  return 0;
}
