/*
 * Reads the chain's summary tables for the head office page through Qt's PostgreSQL driver. Each
 * public method builds one parameterised statement and runs it through Select, which gets this
 * reader's connection for the calling thread from Connection and retries once on a lost
 * connection. Connections are named by reader id and thread serial and recorded in a thread_local
 * list, whose destructor removes them when the thread ends. FileOf and Moment turn the text
 * columns of chain.files into StationFile values, parsing dates and times by hand for speed.
 */
#include "hq/sql_chain_reader.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include <functional>

namespace hq {
namespace {

// Distinct ids for readers and threads; together they make each connection name unique to one
// reader on one thread.
std::atomic<int> next_reader{0};
std::atomic<int> next_thread{0};

// A thread's connections go with it: Qt lets only the thread that made a connection use or end it.
struct ThreadConnections {
  const int serial = next_thread++;
  QStringList names;
  ~ThreadConnections() {
    for (const QString& name : names) QSqlDatabase::removeDatabase(name);
  }
};
// Built on a thread's first use, so each server thread has its own serial and its own list of
// connection names.
thread_local ThreadConnections thread_connections;

QString Yyyymmdd(QDate date) { return date.toString(QStringLiteral("yyyyMMdd")); }

// The number the `count` digits from `from` spell, or -1 when one is no digit.
int Digits(QStringView text, qsizetype from, qsizetype count) {
  int number = 0;
  for (qsizetype i = from; i < from + count; ++i) {
    const char16_t c = text[i].unicode();
    // Any character outside 0–9, including a sign or a space, makes the whole number -1.
    if (c < u'0' || c > u'9') return -1;
    number = number * 10 + (c - u'0');
  }
  return number;
}

// A station's yyyymmdd and hhmmss, read digit by digit: the chain page reads two for every
// station, and QDate/QTime::fromString with a format cost about 2 microseconds a pair (at 2,000
// stations, 7 of the 41 ms that reading the chain's day took). A time that is no time gives
// midnight, as QDateTime does.
QDateTime Moment(const QString& date, const QString& time) {
  const QStringView d = QStringView(date).trimmed();
  const QStringView t = QStringView(time).trimmed();
  // Only exactly eight characters after trimming count as a date. Anything else yields -1, which
  // short-circuits month and day and gives an invalid QDate.
  const int year = d.size() == 8 ? Digits(d, 0, 4) : -1;
  const int month = year < 0 ? -1 : Digits(d, 4, 2);
  const int day = year < 0 ? -1 : Digits(d, 6, 2);
  // QDate itself rejects an impossible month or day, so 20240230 also becomes invalid.
  const QDate on = year < 0 || month < 0 || day < 0 ? QDate() : QDate(year, month, day);
  const int hour = t.size() == 6 ? Digits(t, 0, 2) : -1;
  const int minute = hour < 0 ? -1 : Digits(t, 2, 2);
  const int second = hour < 0 ? -1 : Digits(t, 4, 2);
  // The same for the time, which needs exactly six digits: 143005 gives 14:30:05.
  const QTime at = hour < 0 || minute < 0 || second < 0 ? QTime() : QTime(hour, minute, second);
  return QDateTime(on, at);
}

QString ConnectionName(int reader) {
  return QStringLiteral("kelmar-hq-%1-%2").arg(reader).arg(thread_connections.serial);
}

std::optional<QSqlDatabase> Connection(const station::DatabaseAlias& alias, int reader,
                                       QString* error) {
  const QString name = ConnectionName(reader);
  // The name is added to Qt only once for each thread and reader. Later calls reuse it.
  if (!thread_connections.names.contains(name)) {
    QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    thread_connections.names.append(name);
  }
  // Fetched without opening, so that a new or closed connection gets its settings below before
  // open() is called.
  QSqlDatabase db = QSqlDatabase::database(name, false);
  if (db.isOpen()) return db;
  db.setHostName(alias.host);
  // A port of 0 or less leaves the driver's default port.
  if (alias.port > 0) db.setPort(alias.port);
  db.setUserName(alias.user);
  db.setPassword(alias.password);
  db.setDatabaseName(alias.database);
  // If the connect options cannot be formed, the call fails before any attempt to open.
  const std::optional<QString> options = station::PostgresConnectOptions(alias, error);
  if (!options) return std::nullopt;
  db.setConnectOptions(*options);
  if (!db.open()) {
    *error = db.lastError().text();
    return std::nullopt;
  }
  QSqlQuery setup(db);
  // The role reads only; the session says so too, and a runaway query ends.
  for (const char* statement :
       {"SET default_transaction_read_only = on", "SET statement_timeout = '20s'",
        "SET client_min_messages TO warning"})
    if (!setup.exec(QString::fromLatin1(statement))) {
      *error = setup.lastError().text();
      // Closing on a failed setup means the next call opens the connection again and reruns every
      // setup statement, rather than reusing a session that is not fully set up.
      db.close();
      return std::nullopt;
    }
  return db;
}

// Runs the statement with its values bound in order and hands each row to `row`. A connection
// that was lost is opened again once.
bool Select(const station::DatabaseAlias& alias, int reader, const QString& sql,
            const QVariantList& values, const std::function<void(const QSqlQuery&)>& row,
            QString* error) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::optional<QSqlDatabase> db = Connection(alias, reader, error);
    if (!db) return false;
    QSqlQuery query(*db);
    // Forward-only suits the single pass that hands each row to the callback.
    query.setForwardOnly(true);
    query.prepare(sql);
    for (const QVariant& v : values) query.addBindValue(v);
    if (query.exec()) {
      while (query.next()) row(query);
      return true;
    }
    *error = query.lastError().text();
    // Any error other than a lost connection, on a connection that is still open, is returned at
    // once. Otherwise the connection is closed so the next attempt reopens it, and after the
    // second failure *error holds the last message.
    if (query.lastError().type() != QSqlError::ConnectionError && db->isOpen()) return false;
    db->close();
  }
  return false;
}

transfer::TransferState StateOf(const QString& state) {
  if (state == u"in_doubt") return transfer::TransferState::InDoubt;
  if (state == u"sent") return transfer::TransferState::Sent;
  if (state == u"results") return transfer::TransferState::ResultsReceived;
  // Any other text, including waiting and an unknown state, maps to Waiting.
  return transfer::TransferState::Waiting;
}

// Columns of chain.files in the order FileOf reads them.
constexpr char kFileColumns[] =
    "station, trade_dt, institution_code, trade_code, side, state, requested_count, "
    "requested_amount, refused_count, refused_amount, in_doubt_since, send_dt, send_end_tm";

StationFile FileOf(const QSqlQuery& q) {
  StationFile f;
  f.station = q.value(0).toString();
  f.key = {q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
  const QString side = q.value(4).toString();
  // A side that is neither word leaves direction at its default.
  if (side == u"deposit") f.direction = station::Direction::Deposit;
  if (side == u"withdrawal") f.direction = station::Direction::Withdrawal;
  f.state = StateOf(q.value(5).toString());
  f.requested_count = q.value(6).toLongLong();
  f.requested_amount = q.value(7).toLongLong();
  f.refused_count = q.value(8).toLongLong();
  f.refused_amount = q.value(9).toLongLong();
  // Accepted is what was asked less what was refused, once the results are in.
  if (f.state == transfer::TransferState::ResultsReceived) {
    f.accepted_count = f.requested_count - f.refused_count;
    f.accepted_amount = f.requested_amount - f.refused_amount;
  }
  const QString doubt = q.value(10).toString();
  // in_doubt_since is split after its eighth character into date and time, so 20240305143000 gives
  // 2024-03-05 14:30:00. Other states use send_dt and send_end_tm.
  f.sent_at = f.state == transfer::TransferState::InDoubt
                  ? Moment(doubt.left(8), doubt.mid(8))
                  : Moment(q.value(11).toString(), q.value(12).toString());
  return f;
}

}  // namespace

// The id goes into connection names, so two readers used on one thread never share a connection.
SqlChainReader::SqlChainReader(station::DatabaseAlias alias)
    : alias_(std::move(alias)), id_(next_reader++) {}

// The reader's connection of the thread that ends it; the server's threads end theirs as they go.
SqlChainReader::~SqlChainReader() {
  const QString name = ConnectionName(id_);
  // removeAll finds the name only if this reader opened a connection on the thread that destroys
  // it.
  if (thread_connections.names.removeAll(name) > 0) QSqlDatabase::removeDatabase(name);
}

std::optional<QList<StationDay>> SqlChainReader::ChainDay(QDate date, QString* error) {
  QList<StationDay> days;
  // The trade date sits in the ON clause so the LEFT JOIN keeps stations with no files that day.
  // count(f.station) then counts 0 for them, and coalesce turns their null sums into 0.
  const bool ok = Select(
      alias_, id_,
      QStringLiteral("SELECT s.station, count(f.station) FILTER (WHERE f.state = 'waiting'), "
                     "count(f.station) FILTER (WHERE f.state = 'in_doubt'), "
                     "count(f.station) FILTER (WHERE f.state = 'sent'), "
                     "count(f.station) FILTER (WHERE f.state = 'results'), "
                     "coalesce(sum(f.refused_count), 0), coalesce(sum(f.refused_amount), 0) "
                     "FROM chain.stations s LEFT JOIN chain.files f "
                     "ON f.station = s.station AND f.trade_dt = ? "
                     "WHERE s.removed_at IS NULL GROUP BY s.station ORDER BY s.station"),
      {Yyyymmdd(date)},
      [&days](const QSqlQuery& q) {
        StationDay d;
        d.station = q.value(0).toString();
        d.waiting = q.value(1).toInt();
        d.in_doubt = q.value(2).toInt();
        d.sent = q.value(3).toInt();
        d.results_received = q.value(4).toInt();
        d.refused_count = q.value(5).toLongLong();
        d.refused_amount = q.value(6).toLongLong();
        days.append(d);
      },
      error);
  if (!ok) return std::nullopt;
  // Each station's last unattended send and receive, whatever the day: the page says when.
  QHash<QString, qsizetype> index;
  // Maps each listed station to its row, so the second query can update that row in place.
  for (qsizetype i = 0; i < days.size(); ++i) index.insert(days[i].station, i);
  if (!Select(
          alias_, id_,
          QStringLiteral("SELECT station, kind, coalesce(ended_at, started_at), ended_at IS NOT "
                         "NULL, outcome FROM chain.last_runs WHERE mode = 'unattended' AND "
                         "kind IN ('send', 'receive')"),
          {},
          [&days, &index](const QSqlQuery& q) {
            const auto at = index.constFind(q.value(0).toString());
            // Runs for stations the first query did not list, such as removed ones, are skipped.
            if (at == index.constEnd()) return;
            const QString moment = q.value(2).toString();
            const RunRecord run{Moment(moment.left(8), moment.mid(8)), q.value(3).toBool(),
                                q.value(4).toString()};
            StationDay& day = days[*at];
            (q.value(1).toString() == u"send" ? day.last_send : day.last_receive) = run;
          },
          error))
    return std::nullopt;
  return days;
}

std::optional<bool> SqlChainReader::StationExists(const QString& station, QString* error) {
  bool found = false;
  // Any returned row sets found. No rows means the station is not in chain.stations.
  if (!Select(
          alias_, id_, QStringLiteral("SELECT 1 FROM chain.stations WHERE station = ?"), {station},
          [&found](const QSqlQuery&) { found = true; }, error))
    return std::nullopt;
  return found;
}

std::optional<QList<StationFile>> SqlChainReader::StationFiles(const QString& station, QDate from,
                                                               QDate to, QString* error) {
  QList<StationFile> files;
  if (!Select(
          alias_, id_,
          QStringLiteral("SELECT %1 FROM chain.files WHERE station = ? AND trade_dt BETWEEN ? "
                         "AND ? ORDER BY trade_dt, side, institution_code, trade_code")
              .arg(QLatin1String(kFileColumns)),
          {station, Yyyymmdd(from), Yyyymmdd(to)},
          [&files](const QSqlQuery& q) { files.append(FileOf(q)); }, error))
    return std::nullopt;
  return files;
}

std::optional<QList<RefusedAccount>> SqlChainReader::RefusedAccounts(const QString& station,
                                                                     const FileKey& file,
                                                                     QString* error) {
  QList<RefusedAccount> accounts;
  if (!Select(
          alias_, id_,
          QStringLiteral("SELECT account, amount, result_code FROM chain.refused_accounts "
                         "WHERE station = ? AND trade_dt = ? AND trade_code = ? AND "
                         "institution_code = ? ORDER BY account"),
          {station, file.trade_date, file.trade_code, file.institution_code},
          [&accounts](const QSqlQuery& q) {
            accounts.append(
                {q.value(0).toString(), q.value(1).toLongLong(), q.value(2).toString()});
          },
          error))
    return std::nullopt;
  return accounts;
}

std::optional<QList<StationFile>> SqlChainReader::FilesInDoubt(QString* error) {
  QList<StationFile> files;
  if (!Select(
          alias_, id_,
          QStringLiteral("SELECT %1 FROM chain.files WHERE state = 'in_doubt' "
                         "ORDER BY in_doubt_since, station")
              .arg(QLatin1String(kFileColumns)),
          {}, [&files](const QSqlQuery& q) { files.append(FileOf(q)); }, error))
    return std::nullopt;
  return files;
}

std::optional<QList<RefusedDay>> SqlChainReader::RefusedPerDay(const QString& station, QDate from,
                                                               QDate to, QString* error) {
  QList<RefusedDay> days;
  // The two dates fill the first two placeholders; the station, when given, is bound last to match
  // its later place in the statement.
  QVariantList values{Yyyymmdd(from), Yyyymmdd(to)};
  QString sql = QStringLiteral(
      "SELECT trade_dt, sum(refused_count), sum(refused_amount) FROM chain.files "
      "WHERE trade_dt BETWEEN ? AND ? AND refused_count > 0");
  // An empty station sums over every station in the chain.
  if (!station.isEmpty()) {
    sql += QStringLiteral(" AND station = ?");
    values.append(station);
  }
  sql += QStringLiteral(" GROUP BY trade_dt ORDER BY trade_dt");
  if (!Select(
          alias_, id_, sql, values,
          [&days](const QSqlQuery& q) {
            // The yyyyMMdd text is parsed back into a QDate, which is invalid if the column holds
            // anything else.
            days.append({QDate::fromString(q.value(0).toString(), QStringLiteral("yyyyMMdd")),
                         q.value(1).toLongLong(), q.value(2).toLongLong()});
          },
          error))
    return std::nullopt;
  return days;
}

}  // namespace hq
