// A chain's evening: N stations send 5 files each at once with `vanlink --send` against one VAN
// host simulator, each station in its own SQLite file or (--postgres) its own schema of one
// PostgreSQL server. Prints the wall time of one station alone, the slowest of the N, their ratio
// (goal <= 1.2: the protocol's pacing floor dominates), whether every file was stored once at the
// host and booked in its own station's rows, and the simulator's memory per open connection.
// Exits 1 when a run failed or a file is missing.
//
//   build/bench/chain_bench [--stations 200] [--postgres] [--connections 1000]
//   CHAIN_LOGS=FOLDER keeps each station's progress lines (standard error) as FOLDER/<n>.txt.
#include "cipher_fixture.h"
#include "database.h"
#include "host_process.h"
#include "postgres_server.h"
#include "station_client.h"
#include "waiting_transfers.h"

#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

QString Code(int i) { return u"C%1"_qs.arg(i, 3, 10, QLatin1Char('0')); }

qint64 RssKb(qint64 pid) {
  QFile status(u"/proc/%1/status"_qs.arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
  return -1;
}

struct Bench {
  int stations = 200;
  int connections = 1000;
  bool postgres = false;
  std::unique_ptr<PostgresServer> server;
  TempStation host_folder;
  std::unique_ptr<vanhost_test::HostProcess> host;
  std::vector<std::unique_ptr<TempStation>> folders;

  bool MakeStation(int i, QString* error) {
    auto st = std::make_unique<TempStation>();
    InstallCipher(*st);
    st->writeConfigIni({{u"VOREL_CODE"_qs, Code(i)},
                        {u"VOREL_PASS"_qs, u"pass%1"_qs.arg(i)},
                        {u"은행코드"_qs, u"0880"_qs},
                        {u"도람구분"_qs, u"1"_qs}});
    st->writeComCfgIni(u"127.0.0.1"_qs, QString::number(host->port()));
    if (postgres)
      st->writeBytes(u"database.ini"_qs, server->databaseIni(u"chain"_qs) +
                                             "schema=" + Code(i).toLower().toLatin1() + "\r\n");
    const QString connection = u"make-%1"_qs.arg(i);
    {
      QSqlDatabase db = st->createDatabase(connection);
      for (const WaitingTransfer& w : DayOfTransfers())
        AddWaitingTransfer(*st, db, QDate::currentDate(), w);
      db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    // A link, not a copy: the program takes the folder it is started from as its station folder.
    if (::link(STATION_BUILD_DIR "/vanlink",
               QFile::encodeName(st->path(u"vanlink"_qs)).constData()) != 0) {
      *error = u"cannot link the program into "_qs + st->path();
      return false;
    }
    folders.push_back(std::move(st));
    return true;
  }

  // Runs `vanlink --send` in the folders at once; returns each one's wall time in ms. Every
  // station is first started as a shell that waits for a line on its input, so the runs begin
  // together when the lines are written, not one after another as fast as this process can start
  // them (starting 200 programs in turn took this process 10 s under the load of the first).
  // CHAIN_LOGS=<folder> keeps each station's progress lines as <folder>/<n>.txt.
  std::vector<qint64> SendAtOnce(int first, int count, int* failures) {
    std::vector<std::unique_ptr<QProcess>> runs;
    std::vector<qint64> ms(std::size_t(count), -1);
    const QString logs = qEnvironmentVariable("CHAIN_LOGS");
    for (int i = 0; i < count; ++i) {
      auto p = std::make_unique<QProcess>();
      p->setProcessChannelMode(QProcess::ForwardedOutputChannel);
      p->setStandardErrorFile(logs.isEmpty() ? QProcess::nullDevice()
                                             : u"%1/%2.txt"_qs.arg(logs).arg(first + i));
      p->start(u"/bin/sh"_qs, {u"-c"_qs, u"read go && exec \"$0\" --send"_qs,
                               folders[std::size_t(first + i)]->path(u"vanlink"_qs)});
      runs.push_back(std::move(p));
    }
    for (auto& p : runs) p->waitForStarted();
    QElapsedTimer clock;
    clock.start();
    for (auto& p : runs) p->write("go\n");
    *failures = 0;
    for (int done = 0; done < count;) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      for (int i = 0; i < count; ++i) {
        if (ms[std::size_t(i)] >= 0 || runs[std::size_t(i)]->state() != QProcess::NotRunning)
          continue;
        ms[std::size_t(i)] = clock.elapsed();
        if (runs[std::size_t(i)]->exitCode() != 0) ++*failures;
        ++done;
      }
      ::usleep(5000);
    }
    return ms;
  }

  // Every file of stations first..first+count-1 stored once at the host under its own station,
  // and booked as sent in its own station's history; the stations that fall short, named.
  QStringList NotBookedInOwnStation(int first, int count) const {
    QHash<QByteArray, int> storedBy;
    const QDir entries(host_folder.path(u"host/entries"_qs));
    for (const QFileInfo& f : entries.entryInfoList({u"*.ini"_qs}, QDir::Files)) {
      QFile file(f.filePath());
      if (!file.open(QIODevice::ReadOnly)) continue;
      const QByteArray text = file.readAll();
      if (!text.contains("role=sent")) continue;
      const qsizetype at = text.indexOf("station=");
      if (at >= 0) ++storedBy[text.mid(at + 8, text.indexOf('\r', at) - at - 8)];
    }
    const int files = int(DayOfTransfers().size());
    QStringList short_;
    for (int i = first; i < first + count; ++i) {
      const QString connection = u"check-%1"_qs.arg(i);
      int sent = -1;
      {
        QString error;
        if (auto db =
                station::OpenStationDatabase(folders[std::size_t(i)]->root(), connection, &error)) {
          QSqlQuery q(*db);
          if (q.exec(u"SELECT COUNT(*) FROM (SELECT Status FROM kinhistory WHERE Status = '2' "
                     u"UNION ALL SELECT Status FROM kouthistory WHERE Status = '2') AS t"_qs) &&
              q.next())
            sent = q.value(0).toInt();
          db->close();
        }
      }
      QSqlDatabase::removeDatabase(connection);
      const int stored = storedBy.value(Code(i).toLatin1());
      if (sent != files || stored != files)
        short_ << u"%1 (booked %2, stored %3 of %4)"_qs.arg(Code(i)).arg(sent).arg(stored).arg(
            files);
    }
    return short_;
  }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  Bench b;
  const QStringList args = app.arguments();
  for (int i = 1; i < args.size(); ++i) {
    if (args[i] == u"--postgres") b.postgres = true;
    if (args[i] == u"--stations" && i + 1 < args.size()) b.stations = args[++i].toInt();
    if (args[i] == u"--connections" && i + 1 < args.size()) b.connections = args[++i].toInt();
  }
  QTextStream out(stdout);
  QString error;
  if (b.postgres) {
    b.server = std::make_unique<PostgresServer>();
    if (!b.server->start() || !b.server->createDatabase(u"chain"_qs, &error)) {
      out << "PostgreSQL server: " << b.server->error() << error << Qt::endl;
      return 1;
    }
  }
  QString key;
  InstallCipher(b.host_folder, &key);
  QByteArray registry = "[stations]\r\n";
  for (int i = 0; i < std::max(5000, b.stations + 1); ++i)
    registry += Code(i).toLatin1() + "=pass" + QByteArray::number(i) + "\r\n";
  b.host_folder.writeBytes(u"host/registry.ini"_qs, registry);
  b.host = std::make_unique<vanhost_test::HostProcess>(key, b.host_folder.path(u"host"_qs));
  if (!b.host->start(
          {u"--clock"_qs, QDateTime::currentDateTime().toString(u"yyyyMMddHHmmss"_qs)})) {
    out << "the simulator did not start" << Qt::endl;
    return 1;
  }
  for (int i = 0; i <= b.stations; ++i) {
    if (!b.MakeStation(i, &error)) {
      out << error << Qt::endl;
      return 1;
    }
  }
  out << "stations: " << b.stations << " x 5 files, "
      << (b.postgres ? "PostgreSQL schemas" : "SQLite files") << Qt::endl;

  int failures = 0;
  const qint64 alone = b.SendAtOnce(0, 1, &failures).front();
  out << "one station alone: " << alone << " ms" << (failures ? " (FAILED)" : "") << Qt::endl;
  std::vector<qint64> all = b.SendAtOnce(1, b.stations, &failures);
  std::sort(all.begin(), all.end());
  const qint64 slowest = all.back();
  out << "all at once: fastest " << all.front() << " ms, median " << all[all.size() / 2]
      << " ms, slowest " << slowest << " ms, failed runs " << failures << Qt::endl;
  const QStringList short_ = b.NotBookedInOwnStation(0, b.stations + 1);
  out << "every file stored once and booked in its own station: "
      << (short_.isEmpty() ? u"yes"_qs : u"NO: "_qs + short_.join(u", "_qs)) << Qt::endl;
  out << "slowest / alone: " << QString::number(double(slowest) / double(alone), 'f', 2)
      << " (goal <= 1.20)" << Qt::endl;

  // Memory of the simulator per open connection: connections with an accepted key, held open.
  const qint64 before = RssKb(b.host->pid());
  std::vector<std::unique_ptr<vanhost_test::StationClient>> clients;
  for (int i = 0; i < b.connections; ++i) {
    auto c =
        std::make_unique<vanhost_test::StationClient>(b.host_folder.path(u"libVRRsaSeed.so"_qs));
    if (!c->connectTo(b.host->port())) break;
    c->write(c->keyFrame());
    if (c->keyReply().mid(6, 2) != "OK") break;
    clients.push_back(std::move(c));
  }
  const qint64 after = RssKb(b.host->pid());
  out << "simulator memory: " << before << " kB, with " << clients.size() << " open connections "
      << after << " kB: "
      << QString::number(double(after - before) / double(std::max<std::size_t>(1, clients.size())),
                         'f', 1)
      << " kB per connection" << Qt::endl;
  return failures == 0 && short_.isEmpty() ? 0 : 1;
}
