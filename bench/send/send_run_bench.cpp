// A whole send run of one 1,200-record file against the VAN host simulator over loopback, at the
// system's own timer intervals, against its pacing floor: every request (send request, 101 data
// blocks, individual end, total end) waits 500 ms for SendTimer before it leaves.

#include "link_test_station.h"
#include "tables.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

constexpr int kRecords = 1200;
constexpr int kBlocks = kRecords / 12 + 1;  // a multiple of 12 ends with an empty block
constexpr int kRequests = 1 + kBlocks + 2;

[[noreturn]] void Fail(const QString& what) {
  std::fprintf(stderr, "%s\n", qUtf8Printable(what));
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  LinkTestStation t(1.0);
  t.writeConfig();
  const QSqlDatabase db = t.station.createDatabase(QStringLiteral("bench-setup"));
  station::InsertByColumn(db, station::Table::kinhistory,
                          {{QStringLiteral("Gikwan_code"), QStringLiteral("B001200")},
                           {QStringLiteral("Trade_gubun"), QStringLiteral("91")},
                           {QStringLiteral("Trade_dt"), QStringLiteral("20261216")},
                           {QStringLiteral("Req_cnt"), kRecords},
                           {QStringLiteral("Req_amt"), 1.0},
                           {QStringLiteral("Status"), QStringLiteral("1")}});
  QByteArray file;
  for (int i = 0; i < kRecords - 1; ++i)
    file += QByteArray::number(i).rightJustified(80, '2') + "\r\n";
  file += "33001198000000119800" + QByteArray(54, '0') + "\r\n";
  t.station.writeBytes(QStringLiteral("send/202612/16/B001200.dat"), file);

  if (!t.startHost()) Fail(t.host_error);
  t.makeSession();
  if (!t.connectLink() || !t.openBusinessDay()) Fail(QStringLiteral("no business day"));
  t.session().FlatButton2Click();

  QElapsedTimer timer;
  timer.start();
  t.session().FlatButton7Click();
  const QString done = QStringLiteral("모든파일을 송신했습니다!!!");
  if (!LinkTestStation::waitUntil([&] { return t.ui.memo_history.contains(done); }, 600000))
    Fail(t.ui.memo_history.join(u'\n'));
  const double elapsed_ms = timer.nsecsElapsed() / 1e6;
  const double floor_ms = kRequests * 500.0;
  std::printf("send run, %d records in %d blocks, %d requests\n", kRecords, kBlocks, kRequests);
  std::printf("  elapsed %.0f ms, pacing floor %.0f ms, ratio %.3f\n", elapsed_ms, floor_ms,
              elapsed_ms / floor_ms);
  return 0;
}
