// The head office's chain page at a chain's full size: kelmar-hq's server, in this process over
// loopback HTTP, reads the summary tables of a throwaway PostgreSQL server filled for N stations
// (default 2,000) with 30 days of files (5 a station a day; one in five with a refused account;
// today's last file waiting and every hundredth station with one in doubt) and each station's
// last unattended send and receive. It connects as the head office's read-only role made by the
// chain's own set-up. Prints the time to serve the signed-in chain page: the first request, then
// the median and the slowest of 20 more (goal: at most 300 ms), and the same for the station page
// the doubt page and the chain's refused amounts per day. Exits 1 when the set-up or a request
// fails.
//
//   build/bench/hq_bench [--stations 2000] [--days 30]
#include "chain_setup.h"
#include "hq/head_office.h"
#include "hq/hq_server.h"
#include "hq/hq_users.h"
#include "hq/sql_chain_reader.h"
#include "postgres_server.h"

#include <httplib.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

// The password InitChain gives the chain's roles; the reader below signs in as kelmar_hq with the
// same value, so the two uses must stay equal or the reader cannot connect.
const QString kRolePassword = QStringLiteral("BenchHq2026");
// The head office user's password; the sign-in form body spells it URL-encoded as
// "bench+password", so both must change together.
const QString kUserPassword = QStringLiteral("bench password");

// Prints the reason and returns 1 instead of exiting, so main can keep it as its status and still
// stop the HTTP server and join its thread before returning.
int Fail(const QString& why) {
  std::fprintf(stderr, "hq_bench: %s\n", why.toUtf8().constData());
  return 1;
}

// Sets *error only on failure, so error must not be null; chained with && in Fill, the first
// failing statement skips the rest and its message is the one kept.
bool Exec(const QSqlDatabase& db, const QString& sql, QString* error) {
  QSqlQuery query(db);
  if (query.exec(sql)) return true;
  *error = query.lastError().text();
  return false;
}

// The summary rows the stations' triggers would have left after `days` days.
bool Fill(const QSqlDatabase& db, int stations, int days, QString* error) {
  // d is the oldest day's offset: with 30 days the series runs 0 to 29, today and 29 days back.
  const QString n = QString::number(stations), d = QString::number(days - 1);
  // Order matters: files are built from the stations rows, refused_accounts from files rows with
  // refused_count > 0, last_runs from stations, then VACUUM ANALYZE gives the planner statistics
  // before anything is timed. At 2,000 stations and 30 days: 300,000 files, 58,000 refused
  // accounts (file 1 of every day but today), 20 files in doubt (c0100, c0200 … c2000) and 2,000
  // waiting.
  return Exec(db,
              QStringLiteral("INSERT INTO chain.stations (station) SELECT 'c' || lpad(i::text, 4, "
                             "'0') FROM generate_series(1, %1) i")
                  .arg(n),
              error) &&
         Exec(db,
              QStringLiteral(
                  "INSERT INTO chain.files (station, trade_dt, trade_code, institution_code, "
                  "side, state, history_status, requested_count, requested_amount, "
                  "in_doubt_since, send_dt, send_end_tm, recv_dt, recv_end_tm, refused_count, "
                  "refused_amount) "
                  "SELECT s.station, to_char(current_date - g.d, 'YYYYMMDD'), '91', "
                  "lpad(f::text, 7, '0'), 'deposit', "
                  " CASE WHEN g.d = 0 AND f = 5 THEN 'waiting' "
                  "      WHEN g.d = 0 AND f = 4 AND right(s.station, 2) = '00' THEN 'in_doubt' "
                  "      WHEN g.d = 0 THEN 'sent' ELSE 'results' END, "
                  " '2', 10 + f, 100000 * f, "
                  " CASE WHEN g.d = 0 AND f = 4 AND right(s.station, 2) = '00' "
                  "      THEN to_char(current_date, 'YYYYMMDD') || '183000' END, "
                  " to_char(current_date - g.d, 'YYYYMMDD'), '183500', "
                  " CASE WHEN g.d > 0 THEN to_char(current_date - g.d + 1, 'YYYYMMDD') END, "
                  " CASE WHEN g.d > 0 THEN '073000' END, "
                  " CASE WHEN g.d > 0 AND f = 1 THEN 1 ELSE 0 END, "
                  " CASE WHEN g.d > 0 AND f = 1 THEN 50000 ELSE 0 END "
                  // Day by day, as the stations write them.
                  "FROM chain.stations s, generate_series(0, %1) g(d), generate_series(1, 5) f "
                  "ORDER BY g.d DESC, s.station, f")
                  .arg(d),
              error) &&
         Exec(db,
              QStringLiteral(
                  "INSERT INTO chain.refused_accounts (station, trade_dt, trade_code, "
                  "institution_code, account, amount, result_code) SELECT station, trade_dt, "
                  "trade_code, institution_code, '110200300001', 50000, '07' FROM chain.files "
                  "WHERE refused_count > 0"),
              error) &&
         Exec(db,
              QStringLiteral(
                  "INSERT INTO chain.last_runs (station, kind, mode, run_id, started_at, ended_at, "
                  "outcome) SELECT station, k, 'unattended', 'r-' || k, "
                  "to_char(current_date, 'YYYYMMDD') || CASE k WHEN 'send' THEN '183000' ELSE "
                  "'073000' END, to_char(current_date, 'YYYYMMDD') || CASE k WHEN 'send' THEN "
                  "'183500' ELSE '073500' END, 'done' FROM chain.stations, "
                  "unnest(ARRAY['send', 'receive']) k"),
              error) &&
         Exec(db, QStringLiteral("VACUUM ANALYZE"), error);
}

// Milliseconds for one page: the first request on its own, then median and slowest of the rest;
// bytes is the body size of the last response.
struct Timing {
  qint64 first = 0;
  qint64 median = 0;
  qint64 slowest = 0;
  qsizetype bytes = 0;
};

// Sends 21 GETs with the session cookie; the first may pay for cold caches and is kept apart, the
// other 20 give median and slowest. A failed request or any status but 200 returns nullopt.
std::optional<Timing> Measure(httplib::Client& client, const std::string& path,
                              const httplib::Headers& cookie) {
  Timing t;
  std::vector<qint64> times;
  for (int i = 0; i < 21; ++i) {
    QElapsedTimer clock;
    clock.start();
    const auto result = client.Get(path.c_str(), cookie);
    const qint64 ms = clock.elapsed();
    if (!result || result->status != 200) return std::nullopt;
    t.bytes = static_cast<qsizetype>(result->body.size());
    if (i == 0)
      t.first = ms;
    else
      times.push_back(ms);
  }
  std::sort(times.begin(), times.end());
  // With 20 sorted times this is index 10, the upper of the two middle values.
  t.median = times[times.size() / 2];
  t.slowest = times.back();
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  // Takes the value after the flag's first occurrence, or the fallback when the flag is absent or
  // last; QString::toInt turns a non-number into 0.
  const auto option = [&args](const QString& name, int fallback) {
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args[at + 1].toInt() : fallback;
  };
  const int stations = option(QStringLiteral("--stations"), 2000);
  const int days = option(QStringLiteral("--days"), 30);

  PostgresServer pg;
  QString error;
  if (!pg.start() || !pg.createDatabase(QStringLiteral("kelmar"), &error))
    return Fail(pg.error() + error);
  {
    // Kept inside the block so this handle is gone before removeDatabase below, which needs no
    // live copy of the connection.
    QSqlDatabase admin = pg.connect(QStringLiteral("admin"), QStringLiteral("kelmar"), &error);
    if (!admin.isOpen()) return Fail(error);
    // Creates the chain's schema and roles, the password source always answering kRolePassword.
    const chain::ChainResult init = chain::InitChain(admin, [](QString*) { return kRolePassword; });
    if (!init.ok) return Fail(init.error);
    QElapsedTimer filling;
    filling.start();
    if (!Fill(admin, stations, days, &error)) return Fail(error);
    std::printf("summary rows of %d stations x %d days filled in %lld ms\n", stations, days,
                static_cast<long long>(filling.elapsed()));
    admin.close();
  }
  // Only after the block's handle is destroyed can the named connection be removed.
  QSqlDatabase::removeDatabase(QStringLiteral("admin"));

  station::DatabaseAlias alias;
  alias.driver = QStringLiteral("QPSQL");
  alias.host = pg.host();
  alias.port = pg.port();
  alias.database = QStringLiteral("kelmar");
  alias.user = QStringLiteral("kelmar_hq");
  alias.password = kRolePassword;
  hq::SqlChainReader reader(alias);
  // The folder and the users file in it are removed when main returns.
  QTemporaryDir dir;
  const QString users = dir.filePath(QStringLiteral("hq-users"));
  if (!hq::SetUserPassword(users, QStringLiteral("bench"), kUserPassword, &error))
    return Fail(error);
  const station::SystemClock clock;
  // The brace options are passed as they stand; the users file made above is the one sign-in
  // checks.
  hq::HeadOffice office(reader, clock, {users, false, {}});
  hq::HqServer server(office);
  hq::ListenOptions listen;
  // Port 0 lets the system pick a free port; server.port() read after Bind gives the real one.
  listen.port = 0;
  if (!server.Bind(listen, &error)) return Fail(error);
  // Run blocks serving requests on its own thread; Stop below makes it return so join can finish.
  std::thread serving([&server] { server.Run(); });

  httplib::Client client("127.0.0.1", server.port());
  // A good sign-in answers 303 with the session cookie.
  const auto signed_in = client.Post("/login", "user=bench&password=bench+password",
                                     "application/x-www-form-urlencoded");
  int status = 0;
  if (!signed_in || signed_in->status != 303) {
    status = Fail(QStringLiteral("sign-in failed"));
  } else {
    // Set-Cookie carries name=value then attributes after ';'; only name=value is sent back.
    const std::string cookie = signed_in->get_header_value("Set-Cookie");
    const httplib::Headers headers{{"Cookie", cookie.substr(0, cookie.find(';'))}};
    // The station page's range starts days-1 back so it covers every filled day: 30 days gives
    // today minus 29.
    const std::pair<const char*, std::string> pages[] = {
        {"chain page (goal <= 300 ms)", "/chain"},
        {"station page, 30 days",
         "/station?code=c0001&from=" +
             QDate::currentDate().addDays(1 - days).toString(Qt::ISODate).toStdString()},
        {"files in doubt", "/doubt"},
        {"refused per day, 14 days", "/refused"}};
    // Stops at the first failing page, leaving status 1.
    for (const auto& [what, path] : pages) {
      const std::optional<Timing> t = Measure(client, path, headers);
      if (!t) {
        status = Fail(QStringLiteral("%1 failed").arg(QString::fromStdString(path)));
        break;
      }
      std::printf("%-28s first %4lld ms, median %4lld ms, slowest %4lld ms of 20 (%lld bytes)\n",
                  what, static_cast<long long>(t->first), static_cast<long long>(t->median),
                  static_cast<long long>(t->slowest), static_cast<long long>(t->bytes));
    }
  }
  // Reached on every path once the serving thread runs, so join never waits forever.
  server.Stop();
  serving.join();
  return status;
}
