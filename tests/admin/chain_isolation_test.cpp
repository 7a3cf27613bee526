// A chain's central PostgreSQL database set up by kelmar-chain: each station's role reaches its
// own tables and nothing else, the head office's role reads everything and writes nothing, and
// the head office's summary follows the stations' own bookings.
#include "chain_setup.h"
#include "database.h"
#include "postgres_server.h"
#include "prepared_file.h"
#include "receive/result_import.h"
#include "send/book_sent_file.h"
#include "send_journal.h"
#include "sql_rows.h"
#include "tables.h"
#include "temp_station.h"

#include <gtest/gtest.h>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Every refusal these tests expect is this one code, so a statement that fails for any other
// reason, such as a missing table or a syntax error, shows up as a mismatch.
const QString kDenied = u"42501"_qs;  // insufficient_privilege, also "must be owner of"

// Given to InitChain for the head office role, and used again by HeadOffice() to log in as
// kelmar_hq.
const QString kHeadOfficePassword = u"hq-Secret-1"_qs;

// Derived from the code, so AddStation, Station() and PointAt all agree: for c001 it gives
// pw-c001-Secret.
QString StationPassword(const QString& code) { return u"pw-"_qs + code + u"-Secret"_qs; }

// The source ignores its QString* argument and yields the same password on every call.
chain::PasswordSource Given(const QString& password) {
  return [password](QString*) { return std::optional<QString>(password); };
}

// One PostgreSQL server and one chain database serve the whole suite. Tests run against whatever
// rows earlier tests left, so each test uses its own station, date or run identifiers.
class Chain : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A start failure is kept in start_error_ instead of being thrown, so every test's SetUp fails
    // with that text.
    server_ = new PostgresServer;
    if (!server_->start()) {
      start_error_ = server_->error();
      return;
    }
    QString error;
    if (!server_->createDatabase(u"chain"_qs, &error)) {
      start_error_ = error;
      return;
    }
    // The connection is registered as chain-admin, which Admin() later fetches by name.
    QSqlDatabase admin = server_->connect(u"chain-admin"_qs, u"chain"_qs, &error);
    chain::ChainResult result = chain::InitChain(admin, Given(kHeadOfficePassword));
    // Stations c001 and c002 are added only while every earlier step succeeded, so the first
    // failing result's error is the one reported.
    for (const QString& code : {u"c001"_qs, u"c002"_qs})
      if (result.ok) result = chain::AddStation(admin, code, Given(StationPassword(code)));
    if (!result.ok) start_error_ = result.error;
  }
  static void TearDownTestSuite() {
    // Every named connection is closed and removed before the server is deleted. database(name,
    // false) fetches each one without reopening it.
    for (const QString& name : QSqlDatabase::connectionNames()) {
      QSqlDatabase::database(name, false).close();
      QSqlDatabase::removeDatabase(name);
    }
    delete server_;
    server_ = nullptr;
  }
  // ASSERT stops the test at once when the suite's chain could not be set up.
  void SetUp() override { ASSERT_TRUE(start_error_.isEmpty()) << start_error_.toStdString(); }

  static QSqlDatabase Admin() { return QSqlDatabase::database(u"chain-admin"_qs); }

  // A connection as the role, opened once per role for the suite.
  static QSqlDatabase As(const QString& role, const QString& password) {
    const QString name = u"as-"_qs + role;
    // Cached per role, so the suite's tests share one session of each role.
    if (QSqlDatabase::contains(name)) return QSqlDatabase::database(name);
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QPSQL"_qs, name);
    db.setHostName(server_->host());
    db.setPort(server_->port());
    db.setDatabaseName(u"chain"_qs);
    db.setUserName(role);
    db.setPassword(password);
    // EXPECT rather than ASSERT because the function returns a value. A failed open still returns
    // the connection, and its statements then fail visibly.
    EXPECT_TRUE(db.open()) << role.toStdString() << ": " << db.lastError().text().toStdString();
    return db;
  }
  static QSqlDatabase Station(const QString& code) { return As(code, StationPassword(code)); }

  // A connection of its own, opened or not (a role that is gone cannot log in).
  QSqlDatabase Login(const QString& name, const QString& role, const QString& password) {
    // Unlike As, nothing is cached. Each call adds a connection under login-<name>, so each call
    // in a test gives its own name, and whether it opened is left to the caller.
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QPSQL"_qs, u"login-"_qs + name);
    db.setHostName(server_->host());
    db.setPort(server_->port());
    db.setDatabaseName(u"chain"_qs);
    db.setUserName(role);
    db.setPassword(password);
    db.open();
    return db;
  }
  // kelmar_hq is the head office role that InitChain was given kHeadOfficePassword for.
  static QSqlDatabase HeadOffice() { return As(u"kelmar_hq"_qs, kHeadOfficePassword); }

  // The statement's SQLSTATE, empty when it ran.
  static QString Outcome(const QSqlDatabase& db, const QString& sql) {
    QSqlQuery query(db);
    // An empty string means the statement ran, which is what the cases' empty expectations compare
    // against.
    if (query.exec(sql)) return QString();
    return query.lastError().nativeErrorCode();
  }

  // A station folder whose programs log in as the station's role, in its schema.
  static void PointAt(const TempStation& st, const QString& code) {
    // %3 appears twice, so both the user and the schema are the station code. For c001 the file
    // says user=c001 and schema=c001, with the password pw-c001-Secret.
    st.writeBytes(u"database.ini"_qs,
                  u"[kelmarfb]\r\ndriver=QPSQL\r\ndatabase=chain\r\nhost=%1\r\nport=%2\r\n"
                  u"user=%3\r\npassword=%4\r\nschema=%3\r\n"_qs.arg(server_->host())
                      .arg(server_->port())
                      .arg(code, StationPassword(code))
                      .toUtf8());
  }

  // Both are static because SetUpTestSuite runs before any test object exists.
  static PostgresServer* server_;
  static QString start_error_;
};

PostgresServer* Chain::server_ = nullptr;
QString Chain::start_error_;

// kelmar-chain's commands on the same chain.
using ChainAdmin = Chain;

// The test runs twice with the roles swapped, so each station is checked against the other's
// schema as well as its own.
TEST_F(Chain, EachStationRoleReachesItsOwnTablesOnly) {
  // The values are given in the table's column order, without a column list, so both INSERTs fill
  // every column.
  const QString row = u"('1000001', '91', '20261217', 1, 100, '1')"_qs;
  for (const auto& [self, other] : {std::pair{u"c001"_qs, u"c002"_qs}, {u"c002"_qs, u"c001"_qs}}) {
    const QSqlDatabase db = Station(self);
    // An empty expectation means the statement must succeed. Only reading and writing rows of the
    // role's own kinhistory, and reading its schema_version, are allowed.
    const std::pair<QString, QString> cases[] = {
        {u"INSERT INTO %1.kinhistory VALUES "_qs + row, {}},
        {u"SELECT * FROM %1.kinhistory"_qs, {}},
        {u"UPDATE %1.kinhistory SET req_amt = 200"_qs, {}},
        {u"DELETE FROM %1.kinhistory"_qs, {}},
        {u"SELECT version FROM %1.schema_version"_qs, {}},
        {u"DELETE FROM %1.schema_version"_qs, kDenied},
        {u"SELECT * FROM %2.kinhistory"_qs, kDenied},
        {u"INSERT INTO %2.kinhistory VALUES "_qs + row, kDenied},
        {u"UPDATE %2.kinhistory SET req_amt = 200"_qs, kDenied},
        {u"DELETE FROM %2.kinhistory"_qs, kDenied},
        {u"SELECT * FROM %2.send_journal"_qs, kDenied},
        {u"SELECT * FROM chain.files"_qs, kDenied},
        {u"SELECT * FROM chain.stations"_qs, kDenied},
        {u"DELETE FROM chain.refused_accounts"_qs, kDenied},
        {u"SELECT chain.rebuild_station('%2')"_qs, kDenied},
        // Nothing to make, and its own tables' triggers and layout are not its to change.
        {u"CREATE TABLE %1.extra (a int)"_qs, kDenied},
        {u"CREATE TABLE public.extra (a int)"_qs, kDenied},
        {u"CREATE TEMPORARY TABLE extra (a int)"_qs, kDenied},
        {u"CREATE SCHEMA extra"_qs, kDenied},
        {u"CREATE FUNCTION %1.f() RETURNS int LANGUAGE sql AS 'SELECT 1'"_qs, kDenied},
        {u"CREATE VIEW %1.v AS SELECT 1"_qs, kDenied},
        {u"DROP TRIGGER chain_files ON %1.kinhistory"_qs, kDenied},
        {u"ALTER TABLE %1.kinhistory DISABLE TRIGGER ALL"_qs, kDenied},
        {u"ALTER TABLE %1.kinhistory ADD COLUMN x int"_qs, kDenied},
        {u"TRUNCATE %1.kinhistory"_qs, kDenied},
        {u"DROP TABLE %1.kinhistory"_qs, kDenied},
    };
    for (const auto& [sql, expected] : cases) {
      // The copy is needed because replace changes the string in place and sql is const. %1
      // becomes the role's own schema and %2 the other station's.
      const QString statement = QString(sql).replace(u"%1"_qs, self).replace(u"%2"_qs, other);
      EXPECT_EQ(Outcome(db, statement).toStdString(), expected.toStdString())
          << self.toStdString() << ": " << statement.toStdString();
    }
  }
}

// Reading covers every station's tables and every chain view. Each write or create, even a
// temporary table, must be refused.
TEST_F(Chain, HeadOfficeReadsEveryStationAndWritesNothing) {
  const QSqlDatabase db = HeadOffice();
  const std::pair<QString, QString> cases[] = {
      {u"SELECT * FROM c001.kinhistory"_qs, {}},
      {u"SELECT * FROM c002.send_journal"_qs, {}},
      {u"SELECT * FROM chain.files"_qs, {}},
      {u"SELECT * FROM chain.refused_accounts"_qs, {}},
      {u"SELECT * FROM chain.last_runs"_qs, {}},
      {u"SELECT * FROM chain.stations"_qs, {}},
      {u"INSERT INTO c001.kinhistory (status) VALUES ('1')"_qs, kDenied},
      {u"UPDATE c002.kinhistory SET status = '2'"_qs, kDenied},
      {u"DELETE FROM c001.kelmarin"_qs, kDenied},
      {u"DELETE FROM chain.files"_qs, kDenied},
      {u"INSERT INTO chain.stations (station) VALUES ('x')"_qs, kDenied},
      {u"CREATE TABLE chain.extra (a int)"_qs, kDenied},
      {u"CREATE TEMPORARY TABLE extra (a int)"_qs, kDenied},
  };
  for (const auto& [sql, expected] : cases)
    EXPECT_EQ(Outcome(db, sql).toStdString(), expected.toStdString()) << sql.toStdString();
}

// A file through the station's own bookings, as its role: prepared, in doubt, sent, results with
// one refused account. The head office sees each step, and the other station nothing of it.
TEST_F(Chain, SummaryFollowsTheStationsBookings) {
  // A fresh station folder. PointAt makes its programs log in as c001 against the suite's server.
  TempStation st;
  PointAt(st, u"c001"_qs);
  QString error;
  // The station's database is opened with the settings PointAt wrote, so every booking below runs
  // as role c001.
  auto opened = station::OpenStationDatabase(st.root(), u"c001-programs"_qs, &error);
  ASSERT_TRUE(opened) << error.toStdString();
  const QSqlDatabase db = *opened;
  SeedPreparedFile(db, st);
  // coalesce turns each unset time into '-', so every row compares as plain strings.
  const QString summary =
      u"SELECT station, trade_dt, trade_code, institution_code, side, state, requested_count, "
      u"requested_amount, coalesce(in_doubt_since, '-'), coalesce(send_dt, '-'), "
      u"coalesce(recv_dt, '-'), refused_count, refused_amount FROM chain.files"_qs;
  // These key columns (station, trade_dt, trade_code, institution_code, side) are shared by every
  // expected row below.
  const QStringList file{u"c001"_qs, u"20261201"_qs, u"70"_qs, u"7000000"_qs, u"deposit"_qs};
  // Right after seeding, the file is waiting, with 2 requested items totalling 10 and nothing
  // refused.
  EXPECT_EQ(SqlRows(HeadOffice(), summary),
            (QList<QStringList>{file + QStringList{u"waiting"_qs, u"2"_qs, u"10"_qs, u"-"_qs,
                                                   u"-"_qs, u"-"_qs, u"0"_qs, u"0"_qs}}));

  // The clock stands at 10:00:05, which is why in_doubt_since reads 20261216100005 below.
  station::ManualClock clock{QDateTime(QDate(2026, 12, 16), QTime(10, 0, 5))};
  const station::SendRun run = station::NewSendRun(clock.now());
  const station::SendFileKey key{u"20261201"_qs, u"70"_qs, u"7000000"_qs};
  // Once the request is answered and the last block is sent, but before booking, the file reads
  // in_doubt.
  ASSERT_TRUE(station::JournalRequestAnswered(db, run, key, u"20261216100000"_qs, clock.now()));
  ASSERT_TRUE(station::JournalLastBlockSent(db, run, key, 2, clock.now()));
  EXPECT_EQ(SqlRows(HeadOffice(), summary),
            (QList<QStringList>{file + QStringList{u"in_doubt"_qs, u"2"_qs, u"10"_qs,
                                                   u"20261216100005"_qs, u"-"_qs, u"-"_qs, u"0"_qs,
                                                   u"0"_qs}}));

  // The callback journals the booking with the same run and key. Booking must succeed for the
  // summary to move to sent.
  const vanlink::Booking booking = vanlink::BookSentFile(
      db, st.root(), {70, u"20261201"_qs, u"7000000"_qs, "100000", "1"}, clock,
      [&](QString* why) { return station::JournalBooked(db, run, key, clock.now(), why); });
  ASSERT_TRUE(booking.booked) << booking.failures.join(u'|').toStdString()
                              << booking.database_error.toStdString();
  // send_dt is not predicted here, so it is read back from column 9, and the rest of the row is
  // compared against it.
  const auto sent_on = [&](const QList<QStringList>& rows) {
    return rows.size() == 1 && rows[0].value(9) != u"-" ? rows[0].value(9) : QString();
  };
  const QString sent_dt = sent_on(SqlRows(HeadOffice(), summary));
  EXPECT_FALSE(sent_dt.isEmpty());
  EXPECT_EQ(SqlRows(HeadOffice(), summary),
            (QList<QStringList>{file + QStringList{u"sent"_qs, u"2"_qs, u"10"_qs, u"-"_qs, sent_dt,
                                                   u"-"_qs, u"0"_qs, u"0"_qs}}));

  // A result file for the seeded file. Importing it must book it and leave one refused account.
  const QString result_file = WritePreparedFileResult(st, "012");
  {
    vanlink::receive::ResultImporter importer(db, st.root(),
                                              vanlink::receive::ResultLayout::Numbered);
    ASSERT_EQ(importer.ImportFile(result_file, {"20261216", "110000", "110500"}).status,
              vanlink::receive::ImportOutcome::Status::Booked);
  }
  // Refused accounts reach the head office only through chain.refused_accounts.
  const QList<QStringList> refused = SqlRows(
      HeadOffice(),
      u"SELECT station, trade_dt, trade_code, institution_code, account, amount, result_code "
      u"FROM chain.refused_accounts"_qs);
  ASSERT_EQ(refused.size(), 1);
  // mid(0, 6) leaves result_code out of the comparison.
  EXPECT_EQ(refused[0].mid(0, 6), (QStringList{u"c001"_qs, u"20261201"_qs, u"70"_qs, u"7000000"_qs,
                                               u"A200000000000002"_qs, u"5"_qs}));
  // After the import the file reads results, received 20261216, with 1 refusal for 5.
  EXPECT_EQ(SqlRows(HeadOffice(), summary),
            (QList<QStringList>{file + QStringList{u"results"_qs, u"2"_qs, u"10"_qs, u"-"_qs,
                                                   sent_dt, u"20261216"_qs, u"1"_qs, u"5"_qs}}));

  // Old-data deletion takes the file away, and its summary with it.
  for (const char* table : {"kelmarin", "kinhistory", "transdsp", "send_journal"})
    ASSERT_TRUE(QSqlQuery(db).exec(u"DELETE FROM "_qs + QLatin1String(table)));
  // The DELETEs above run unqualified as c001, so they hit its own schema. They empty both
  // chain.files and chain.refused_accounts.
  EXPECT_EQ(SqlRows(HeadOffice(), u"SELECT COUNT(*) FROM chain.files"_qs),
            QList<QStringList>{{u"0"_qs}});
  EXPECT_EQ(SqlRows(HeadOffice(), u"SELECT COUNT(*) FROM chain.refused_accounts"_qs),
            QList<QStringList>{{u"0"_qs}});
}

// The head office sees each station's last run of each kind and mode, as the run goes on.
TEST_F(Chain, LastRunsFollowTheStationsRunRecords) {
  // Run records are written as the station's own role, the same as its programs would.
  const QSqlDatabase db = Station(u"c002"_qs);
  const QString insert =
      u"INSERT INTO c002.link_runs (run_id, kind, mode, started_at, program, program_version) "
      u"VALUES ('%1', 'send', 'unattended', '%2', 'vanlink', '1')"_qs;
  // The two send runs start a day apart, so r2 is the later one.
  ASSERT_EQ(Outcome(db, insert.arg(u"r1"_qs, u"20261216183000"_qs)), QString());
  ASSERT_EQ(Outcome(db, insert.arg(u"r2"_qs, u"20261217183000"_qs)), QString());
  // Only r2 gets an end, an outcome and a file count.
  ASSERT_EQ(Outcome(db,
                    u"UPDATE c002.link_runs SET ended_at = '20261217183100', outcome = "
                    u"'done', files_sent = 5 WHERE run_id = 'r2'"_qs),
            QString());
  const QString last =
      u"SELECT run_id, coalesce(ended_at, '-'), coalesce(outcome, '-'), files_sent FROM "
      u"chain.last_runs WHERE station = 'c002' AND kind = 'send' AND mode = 'unattended'"_qs;
  // chain.last_runs shows r2, the later run, with its end and outcome.
  EXPECT_EQ(SqlRows(HeadOffice(), last),
            (QList<QStringList>{{u"r2"_qs, u"20261217183100"_qs, u"done"_qs, u"5"_qs}}));
  // Once r2 is gone, r1 becomes the last run. Its unset end and outcome read '-' and files_sent
  // reads 0.
  ASSERT_EQ(Outcome(db, u"DELETE FROM c002.link_runs WHERE run_id = 'r2'"_qs), QString());
  EXPECT_EQ(SqlRows(HeadOffice(), last),
            (QList<QStringList>{{u"r1"_qs, u"-"_qs, u"-"_qs, u"0"_qs}}));
}

TEST_F(ChainAdmin, CodesThatNameNoStationOfTheChainAreRefusedAndNothingIsMade) {
  // Counts roles and schemas as "roles/schemas" text, so any role or schema made by a refused call
  // shows as a changed string.
  const auto count = [] {
    return SqlRows(Admin(),
                   u"SELECT (SELECT COUNT(*) FROM pg_roles) || '/' || "
                   u"(SELECT COUNT(*) FROM pg_namespace)"_qs);
  };
  const QList<QStringList> before = count();
  // "station" is the server's own administrator: a role the chain did not make.
  for (const QString& code : {u"station"_qs, u"chain"_qs, u"public"_qs, u"kelmar_hq"_qs, u"C003"_qs,
                              u"c003; DROP ROLE station"_qs, u"pg_c003"_qs}) {
    // Each refusal must carry an error text, not just ok false.
    const chain::ChainResult result = chain::AddStation(Admin(), code, Given(u"Pw-12345"_qs));
    EXPECT_FALSE(result.ok) << code.toStdString();
    EXPECT_FALSE(result.error.isEmpty()) << code.toStdString();
  }
  EXPECT_EQ(count(), before);
  // A password with a blank in it is refused too, again without making any role or schema.
  const chain::ChainResult bad_password =
      chain::AddStation(Admin(), u"c009"_qs, Given(u"암호 with blank"_qs));
  EXPECT_FALSE(bad_password.ok);
  EXPECT_EQ(count(), before);
}

TEST_F(ChainAdmin, RemovedStationKeepsItsRowsUntilAskedAndComesBackWithANewRole) {
  // c003 is free because the suite's setup added only c001 and c002.
  ASSERT_TRUE(chain::AddStation(Admin(), u"c003"_qs, Given(u"First-pw-1"_qs)).ok);
  {
    QSqlDatabase db = Login(u"first"_qs, u"c003"_qs, u"First-pw-1"_qs);
    ASSERT_TRUE(db.isOpen());
    ASSERT_EQ(
        Outcome(db, u"INSERT INTO c003.kinhistory VALUES ('1', '91', '20261217', 1, 5, '1')"_qs),
        QString());
  }
  // false keeps the schema's rows. The role is dropped, which the next line proves by failing to
  // log in.
  const chain::ChainResult removed = chain::RemoveStation(Admin(), u"c003"_qs, false);
  ASSERT_TRUE(removed.ok) << removed.error.toStdString();
  EXPECT_FALSE(Login(u"removed"_qs, u"c003"_qs, u"First-pw-1"_qs).isOpen());
  // The expected 1/1/1 means the one kinhistory row stays, its summary row in chain.files stays,
  // and chain.stations marks c003 as removed.
  const QString kept =
      u"SELECT (SELECT COUNT(*) FROM c003.kinhistory) || '/' || (SELECT COUNT(*) FROM "
      u"chain.files WHERE station = 'c003') || '/' || (SELECT COUNT(*) FROM chain.stations "
      u"WHERE station = 'c003' AND removed_at IS NOT NULL)"_qs;
  EXPECT_EQ(SqlRows(Admin(), kept), QList<QStringList>{{u"1/1/1"_qs}});

  // Adding the code again makes a new role with the new password over the kept rows.
  ASSERT_TRUE(chain::AddStation(Admin(), u"c003"_qs, Given(u"Second-pw-2"_qs)).ok);
  QSqlDatabase again = Login(u"second"_qs, u"c003"_qs, u"Second-pw-2"_qs);
  ASSERT_TRUE(again.isOpen());
  EXPECT_EQ(SqlRows(again, u"SELECT COUNT(*) FROM c003.kinhistory"_qs),
            QList<QStringList>{{u"1"_qs}});
  again.close();

  // true drops the schema together with its summary and station rows, as the three columns of the
  // next query show.
  ASSERT_TRUE(chain::RemoveStation(Admin(), u"c003"_qs, true).ok);
  EXPECT_EQ(SqlRows(Admin(),
                    u"SELECT to_regnamespace('c003') IS NULL, (SELECT COUNT(*) FROM "
                    u"chain.files WHERE station = 'c003'), (SELECT COUNT(*) FROM "
                    u"chain.stations WHERE station = 'c003')"_qs),
            (QList<QStringList>{{u"true"_qs, u"0"_qs, u"0"_qs}}));
}

// Rows written while a trigger was missing (or before a station had triggers at all) reach the
// summary at the next upgrade.
TEST_F(ChainAdmin, UpgradeMakesMissingTriggersAgainAndTheSummaryFromTheRows) {
  // Dropped as the admin, so the following insert reaches no summary.
  ASSERT_TRUE(QSqlQuery(Admin()).exec(u"DROP TRIGGER chain_files ON c002.kouthistory"_qs));
  ASSERT_TRUE(QSqlQuery(Admin()).exec(
      u"INSERT INTO c002.kouthistory VALUES ('2000002', '01', '20261218', 3, 30, '1')"_qs));
  const QString summary =
      u"SELECT side, state, requested_count FROM chain.files WHERE station = 'c002' AND "
      u"trade_dt = '20261218'"_qs;
  // An empty result proves it was the trigger that fed chain.files.
  EXPECT_TRUE(SqlRows(Admin(), summary).isEmpty());
  const chain::ChainResult upgraded = chain::UpgradeChain(Admin());
  ASSERT_TRUE(upgraded.ok) << upgraded.error.toStdString();
  // The summary row is rebuilt from the existing kouthistory row: a withdrawal waiting with 3
  // requested.
  EXPECT_EQ(SqlRows(Admin(), summary),
            (QList<QStringList>{{u"withdrawal"_qs, u"waiting"_qs, u"3"_qs}}));
  // The DELETE empties the summary again, which shows UpgradeChain put the trigger back.
  ASSERT_TRUE(QSqlQuery(Admin()).exec(u"DELETE FROM c002.kouthistory"_qs));
  EXPECT_TRUE(SqlRows(Admin(), summary).isEmpty());
}

// A chain set up before the head office had its tool: one role for every station, which owns
// each station's schema. Adopting the schema keeps its rows and takes every right from that role.
TEST_F(ChainAdmin, AdoptTakesOverAStationSchemaOfAnOlderChain) {
  // This rebuilds an older layout: one shared login role owning the station's schema.
  QSqlQuery old(Admin());
  ASSERT_TRUE(old.exec(u"CREATE ROLE old_shared LOGIN PASSWORD 'Old-pw-1'"_qs));
  ASSERT_TRUE(old.exec(u"CREATE SCHEMA c007 AUTHORIZATION old_shared"_qs));
  {
    QSqlDatabase db = Login(u"old"_qs, u"old_shared"_qs, u"Old-pw-1"_qs);
    ASSERT_TRUE(db.isOpen());
    // search_path makes CreateStationSchema build its tables in c007.
    ASSERT_TRUE(QSqlQuery(db).exec(u"SET search_path TO c007"_qs));
    // Only quiets the server's notices; the result is not checked.
    QSqlQuery(db).exec(u"SET client_min_messages TO warning"_qs);
    QString error;
    ASSERT_TRUE(station::CreateStationSchema(db, &error)) << error.toStdString();
    ASSERT_TRUE(
        QSqlQuery(db).exec(u"INSERT INTO kinhistory VALUES ('1', '91', '20261219', 2, 9, '2')"_qs));
  }
  // A schema the chain did not make is refused, and the error points to --adopt.
  const chain::ChainResult refused = chain::AddStation(Admin(), u"c007"_qs, Given(u"New-pw-1"_qs));
  EXPECT_FALSE(refused.ok);
  EXPECT_TRUE(refused.error.contains(u"--adopt"_qs)) << refused.error.toStdString();

  // The fourth argument asks to adopt the existing schema.
  const chain::ChainResult adopted =
      chain::AddStation(Admin(), u"c007"_qs, Given(u"New-pw-1"_qs), true);
  ASSERT_TRUE(adopted.ok) << adopted.error.toStdString();
  // The row written before adoption shows up in the summary with amount 9.
  EXPECT_EQ(SqlRows(Admin(),
                    u"SELECT state, requested_amount FROM chain.files WHERE station = "
                    u"'c007'"_qs),
            (QList<QStringList>{{u"sent"_qs, u"9"_qs}}));
  // The old owner role can still log in, but it can no longer read the schema.
  QSqlDatabase shared = Login(u"old-after"_qs, u"old_shared"_qs, u"Old-pw-1"_qs);
  EXPECT_EQ(Outcome(shared, u"SELECT * FROM c007.kinhistory"_qs), kDenied);
  shared.close();
  // The new station role can read the row written before adoption.
  QSqlDatabase own = Login(u"new"_qs, u"c007"_qs, u"New-pw-1"_qs);
  EXPECT_EQ(SqlRows(own, u"SELECT COUNT(*) FROM c007.kinhistory"_qs),
            QList<QStringList>{{u"1"_qs}});
  own.close();
}

}  // namespace
