// A chain of N stations (default 2,000) on one central PostgreSQL database set up with
// kelmar-chain's own functions, each station with D days (default 30) of history: 5 files a day
// with their send journal, summary rows, refused accounts and run records, booked by each station
// through its own connection as its own role, so the head office's summary is kept by its
// triggers as in a real chain. Prints:
//   - adding station 1 to an empty chain and station N+1 to the full one, and their ratio
//     (goal <= 1.2); each add on a connection of its own, as each kelmar-chain command has (a
//     connection that has fired every station's triggers holds a compiled copy of the trigger
//     functions per station, and every DDL statement makes the server walk them all). The empty
//     chain is a second server started after the load, and the adds at both ends are taken in
//     turns, eleven a side, so that both see the same machine: on a shared machine the load
//     varies by a fifth over the quarter of an hour the history takes. Then both servers are
//     restarted and eleven more adds a side are taken, which tells what the server's memory
//     after the load costs an add from what the chain's size costs;
//   - the queries of the head office's chain page (the chain's day and its refused-amount chart,
//     planning included, as kelmar-hq runs them as kelmar_hq) and the list of files in doubt,
//     side by side with a plain query on one station's own table in the same run (goal: the
//     chain page <= 100 ms).
//
// Both servers have the shared buffers of a head office's server (a quarter of 8 GB), not the
// tests' 16MB: at 2,000 stations the catalog alone is over 500 MB, and with the history loaded
// through a pool that holds a small part of it, every fresh connection's first catalog reads
// miss and evict the load's dirty pages. The adds are taken once the full server is at rest.
//
//   build/bench/chain_scale_bench [--stations 2000] [--days 30] [--shared-buffers 2GB]
#include "chain_setup.h"
#include "database.h"
#include "hq/sql_chain_reader.h"
#include "postgres_server.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

namespace {

constexpr char kHeadOfficePassword[] = "bench-hq-Password1";
constexpr int kRepeats = 21;
constexpr int kAddsCompared = 11;

QString Code(int i) { return u"c%1"_qs.arg(i, 4, 10, QLatin1Char('0')); }

QString StationPassword(const QString& code) { return u"pw-"_qs + code + u"-Bench1"_qs; }

[[noreturn]] void Fail(const QString& what) {
  std::fprintf(stderr, "chain_scale_bench: %s\n", qPrintable(what));
  std::exit(1);
}

chain::PasswordSource Password(const QString& code) {
  return [code](QString*) { return std::optional<QString>(StationPassword(code)); };
}

// A connection used for one job and closed, as a program run once has.
class Connection {
 public:
  Connection(const QString& host, int port, const QString& user, const QString& password)
      : name_(u"bench-%1-%2"_qs.arg(user).arg(++opened_)) {
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QPSQL"_qs, name_);
    db.setHostName(host);
    db.setPort(port);
    db.setDatabaseName(u"chain"_qs);
    db.setUserName(user);
    db.setPassword(password);
    if (!db.open()) Fail(user + u": "_qs + db.lastError().text());
  }
  ~Connection() {
    QSqlDatabase::database(name_, false).close();
    QSqlDatabase::removeDatabase(name_);
  }
  QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }

 private:
  static inline int opened_ = 0;
  QString name_;
};

// kelmar-chain init's work on a new database "chain" of a started server.
void StartChain(PostgresServer& server) {
  QString error;
  if (!server.start() || !server.createDatabase(u"chain"_qs, &error)) Fail(server.error() + error);
  const Connection admin(server.host(), server.port(), server.user(), server.password());
  const chain::ChainResult init = chain::InitChain(admin.db(), [](QString*) {
    return std::optional<QString>(QString::fromLatin1(kHeadOfficePassword));
  });
  if (!init.ok) Fail(init.error);
}

// kelmar-chain add-station's work, timed without opening the connection.
double AddStationMs(const PostgresServer& server, int i) {
  const Connection admin(server.host(), server.port(), server.user(), server.password());
  QElapsedTimer timer;
  timer.start();
  const chain::ChainResult added = chain::AddStation(admin.db(), Code(i), Password(Code(i)));
  const double ms = double(timer.nsecsElapsed()) / 1e6;
  if (!added.ok) Fail(u"add-station %1: %2"_qs.arg(Code(i), added.error));
  return ms;
}

// D days of a station's work, written into its own tables by the station's role; the triggers
// keep the summary. Every third file has two refused accounts; today's files are sent and wait
// for their results; every 50th station has today's first file in doubt (its last block left, no
// booking).
void LoadStation(const PostgresServer& server, int i, int days, bool with_runs) {
  const QString s = Code(i);
  const Connection station(server.host(), server.port(), s, StationPassword(s));
  const QString files =
      u"FROM generate_series(0, %1) AS d, generate_series(1, 5) AS f, "
      u"LATERAL (SELECT to_char(current_date - d, 'YYYYMMDD') AS dt, "
      u"(7000000 + f)::text AS inst) k"_qs.arg(days - 1);
  QStringList sql{
      u"INSERT INTO %1.kinhistory SELECT inst, '70', dt, 100, 1000000, CASE WHEN d = 0 AND f = 1 "
      u"AND %3 % 50 = 0 THEN '1' ELSE '2' END %2"_qs.arg(s, files)
          .arg(i),
      u"INSERT INTO %1.kelmarin (trade_dt, gikwan_code, trade_code, temp_account, amount, "
      u"send_recv, result_code) SELECT dt, inst, '70', '11020030' || a, '000000005000', '2', "
      u"'012' %2, generate_series(1, 2) AS a WHERE (d * 5 + f) % 3 = 0 AND d > 0"_qs.arg(s, files),
      u"INSERT INTO %1.send_journal (run_id, run_started_at, trade_dt, trade_gubun, gikwan_code, "
      u"record_count, request_sent_at, request_answered_at, last_block_sent_at, booked_at) "
      u"SELECT 'r' || dt, dt || '183000', dt, '70', inst, 100, dt || '183001', dt || '183002', "
      u"dt || '183010', CASE WHEN d = 0 AND f = 1 AND %3 % 50 = 0 THEN NULL ELSE dt || '183011' "
      u"END %2"_qs.arg(s, files)
          .arg(i),
      u"INSERT INTO %1.transdsp (trade_dt, trade_gubun, gikwan_code, send_dt, send_start_tm, "
      u"send_end_tm, recv_dt, recv_start_tm, recv_end_tm) SELECT dt, '70', inst, dt, '183000', "
      u"'183011', CASE WHEN d = 0 THEN ' ' ELSE dt END, '073000', '073100' %2 "
      u"WHERE NOT (d = 0 AND f = 1 AND %3 % 50 = 0)"_qs.arg(s, files)
          .arg(i),
  };
  if (with_runs)
    sql << u"INSERT INTO %1.link_runs (run_id, kind, mode, started_at, ended_at, outcome, "
           u"files_sent, records_sent, files_received, records_received, program, "
           u"program_version) SELECT kind || to_char(current_date - d, 'YYYYMMDD'), kind, "
           u"'unattended', to_char(current_date - d, 'YYYYMMDD') || '183000', "
           u"to_char(current_date - d, 'YYYYMMDD') || '183100', 'done', 5, 500, 0, 0, "
           u"'vanlink', 'bench' FROM generate_series(0, %2) AS d, "
           u"unnest(ARRAY['send', 'receive']) AS kind"_qs.arg(s)
               .arg(days - 1);
  QSqlQuery query(station.db());
  for (const QString& statement : sql)
    if (!query.exec(statement)) Fail(statement.left(60) + u": "_qs + query.lastError().text());
}

// A head office adds a station to a server at rest, not in the minutes after a bulk load: the
// load's dirty pages written and flushed (the tests' server runs without fsync, so nothing made it
// write them during the load) and autovacuum done with the stations' new rows. Returns the seconds
// it took.
double SettleAfterLoad(const QSqlDatabase& admin) {
  QElapsedTimer timer;
  timer.start();
  QSqlQuery query(admin);
  if (!query.exec(u"CHECKPOINT"_qs)) Fail(u"CHECKPOINT: "_qs + query.lastError().text());
  ::sync();
  constexpr int kQuietChecks = 3;
  int quiet = 0;
  while (quiet < kQuietChecks && timer.elapsed() < 15 * 60 * 1000) {
    QThread::sleep(5);
    if (!query.exec(u"SELECT count(*) FROM pg_stat_activity WHERE backend_type = "
                    u"'autovacuum worker'"_qs) ||
        !query.next())
      Fail(u"pg_stat_activity: "_qs + query.lastError().text());
    quiet = query.value(0).toInt() == 0 ? quiet + 1 : 0;
  }
  return double(timer.elapsed()) / 1000;
}

double Median(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

// Eleven adds a side, an empty chain's and the full chain's in turns, so that both see the same
// machine.
struct AddsInTurns {
  std::vector<double> empty_ms;
  std::vector<double> full_ms;
};

AddsInTurns TakeAddsInTurns(const PostgresServer& empty, const PostgresServer& full,
                            int empty_from, int full_from) {
  AddsInTurns adds;
  for (int i = 0; i < kAddsCompared; ++i) {
    adds.empty_ms.push_back(AddStationMs(empty, empty_from + i));
    adds.full_ms.push_back(AddStationMs(full, full_from + i));
  }
  return adds;
}

void PrintLine(const QString& what, double value, const char* unit) {
  std::printf("  %-52s %8.2f%s\n", qPrintable(what), value, unit);
}

void PrintAdds(const AddsInTurns& adds, int empty_from, int full_from) {
  const int empty_to = empty_from + kAddsCompared - 1;
  const int full_to = full_from + kAddsCompared - 1;
  PrintLine(u"add-station, station %1"_qs.arg(empty_from), adds.empty_ms.front(), " ms");
  PrintLine(u"add-station, station %1"_qs.arg(full_from), adds.full_ms.front(), " ms");
  PrintLine(u"ratio (goal <= 1.2)"_qs, adds.full_ms.front() / adds.empty_ms.front(), "");
  const double empty_median = Median(adds.empty_ms);
  const double full_median = Median(adds.full_ms);
  PrintLine(u"add-station, median of stations %1-%2"_qs.arg(empty_from).arg(empty_to), empty_median,
            " ms");
  PrintLine(u"add-station, median of stations %1-%2"_qs.arg(full_from).arg(full_to), full_median,
            " ms");
  PrintLine(u"ratio of the medians (goal <= 1.2)"_qs, full_median / empty_median, "");
}

struct Figure {
  double median_ms = 0;
  double worst_ms = 0;
};

Figure Measure(const std::function<void()>& run) {
  run();  // the first run warms the server's caches and the connection
  std::vector<double> ms;
  for (int i = 0; i < kRepeats; ++i) {
    QElapsedTimer timer;
    timer.start();
    run();
    ms.push_back(double(timer.nsecsElapsed()) / 1e6);
  }
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms.back()};
}

void Print(const char* what, const Figure& f) {
  std::printf("  %-52s median %8.2f ms  worst %8.2f ms\n", what, f.median_ms, f.worst_ms);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  int stations = 2000;
  int days = 30;
  QString shared_buffers = u"2GB"_qs;
  const QStringList args = app.arguments();
  for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
    if (args[i] == u"--stations") stations = args[i + 1].toInt();
    if (args[i] == u"--days") days = args[i + 1].toInt();
    if (args[i] == u"--shared-buffers") shared_buffers = args[i + 1];
  }
  if (stations < 1 || days < 1)
    Fail(u"usage: chain_scale_bench [--stations N] [--days D] [--shared-buffers SIZE]"_qs);

  PostgresServer server(shared_buffers);
  StartChain(server);
  const Connection admin(server.host(), server.port(), server.user(), server.password());

  QElapsedTimer total;
  total.start();
  const double add_at_start_ms = AddStationMs(server, 1);
  QSqlQuery probe(admin.db());
  probe.exec(u"SELECT to_regclass('c0001.link_runs') IS NOT NULL"_qs);
  const bool with_runs = probe.next() && probe.value(0).toBool();
  for (int i = 2; i <= stations; ++i) {
    AddStationMs(server, i);
    if (i % 250 == 0)
      std::fprintf(stderr, "%d stations added (%.0f s)\n", i, double(total.elapsed()) / 1000);
  }
  const double added_s = double(total.elapsed()) / 1000;
  total.restart();
  for (int i = 1; i <= stations; ++i) {
    LoadStation(server, i, days, with_runs);
    if (i % 250 == 0)
      std::fprintf(stderr, "%d stations loaded (%.0f s)\n", i, double(total.elapsed()) / 1000);
  }
  const double loaded_s = double(total.elapsed()) / 1000;
  // The head office's tables only: a database-wide VACUUM reads every station's catalog entries
  // and takes longer than the whole load.
  QSqlQuery(admin.db())
      .exec(u"VACUUM ANALYZE chain.stations, chain.files, chain.refused_accounts, chain.last_runs"_qs);
  const double settled_s = SettleAfterLoad(admin.db());
  PostgresServer empty(shared_buffers);
  StartChain(empty);
  const AddsInTurns warm = TakeAddsInTurns(empty, server, 1, stations + 1);

  QString error;
  station::DatabaseAlias alias;
  alias.driver = u"QPSQL"_qs;
  alias.host = server.host();
  alias.port = server.port();
  alias.database = u"chain"_qs;
  alias.user = u"kelmar_hq"_qs;
  alias.password = QString::fromLatin1(kHeadOfficePassword);
  hq::SqlChainReader reader(alias);
  const QDate today = QDate::currentDate();
  qsizetype rows = 0;
  qsizetype doubts = 0;
  const auto check = [](bool ok, const QString& why) {
    if (!ok) Fail(why);
  };
  const Figure day = Measure([&] {
    const auto d = reader.ChainDay(today, &error);
    check(d.has_value(), error);
    rows = d->size();
  });
  const Figure chart = Measure([&] {
    check(reader.RefusedPerDay({}, today.addDays(-13), today, &error).has_value(), error);
  });
  const Figure page = Measure([&] {
    check(reader.ChainDay(today, &error) &&
              reader.RefusedPerDay({}, today.addDays(-13), today, &error),
          error);
  });
  const Figure doubt = Measure([&] {
    const auto d = reader.FilesInDoubt(&error);
    check(d.has_value(), error);
    doubts = d->size();
  });
  const Figure station_files = Measure([&] {
    check(
        reader.StationFiles(Code(stations / 2), today.addDays(1 - days), today, &error).has_value(),
        error);
  });
  std::optional<Connection> plain_connection(std::in_place, alias.host, alias.port, alias.user,
                                             alias.password);
  const Figure plain = Measure([&] {
    QSqlQuery q(plain_connection->db());
    q.prepare(u"SELECT count(*) FROM %1.kinhistory WHERE trade_dt = ?"_qs.arg(Code(stations / 2)));
    q.addBindValue(today.toString(u"yyyyMMdd"_qs));
    check(q.exec() && q.next(), q.lastError().text());
  });

  std::printf("chain_scale_bench: %d stations, %d days, 5 files a station a day%s\n", stations,
              days, with_runs ? ", run records" : " (no link_runs table: no run records)");
  std::printf("  stations added in %.0f s, their history loaded in %.0f s, settled in %.0f s\n",
              added_s, loaded_s, settled_s);
  PrintLine(u"add-station, the first at the start of the run"_qs, add_at_start_ms, " ms");
  std::printf("adds taken in turns, an empty chain's and the full chain's:\n");
  PrintAdds(warm, 1, stations + 1);
  std::printf("the head office's queries as kelmar_hq (planning included), %d runs each:\n",
              kRepeats);
  Print("chain page: the day's row per station", day);
  Print("chain page: refused amounts, 14 days (chart)", chart);
  Print("chain page together (goal <= 100 ms)", page);
  Print("files in doubt, oldest first", doubt);
  Print("one station's files over the days", station_files);
  Print("plain query on one station's own table", plain);
  std::printf("  (%lld stations on the chain page, %lld files in doubt)\n",
              static_cast<long long>(rows), static_cast<long long>(doubts));
  plain_connection.reset();

  if (!server.restart() || !empty.restart()) Fail(server.error() + empty.error());
  const AddsInTurns restarted =
      TakeAddsInTurns(empty, server, kAddsCompared + 1, stations + kAddsCompared + 1);
  std::printf("the same, after both servers' restart (shared memory empty, file cache kept):\n");
  PrintAdds(restarted, kAddsCompared + 1, stations + kAddsCompared + 1);
  return 0;
}
