#include "database.h"
#include "first_release_station.h"
#include "sql_rows.h"
#include "station_lock.h"
#include "temp_station.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <chrono>
#include <cstdio>
#include <thread>

using namespace station;

namespace {

// A station folder whose database holds the first release's tables and one row of its history.
void MakeFirstReleaseStation(const TempStation& st) {
  QString error;
  {
    auto db = ConnectStationDatabase(st.root(), u"first"_qs, &error, OpenMode::CreateFile);
    ASSERT_TRUE(db) << error.toStdString();
    ASSERT_TRUE(MakeFirstReleaseTables(*db, &error)) << error.toStdString();
    ASSERT_TRUE(QSqlQuery(*db).exec(
        u"INSERT INTO kouthistory (Gikwan_code, Trade_gubun, Trade_dt, Req_cnt, Req_amt, Status) "
        "VALUES ('1234567', '91', '20031215', 3, 30000, '1')"_qs));
    db->close();
  }
  QSqlDatabase::removeDatabase(u"first"_qs);
}

QList<int> Recorded(const QSqlDatabase& db) {
  SchemaState state;
  EXPECT_TRUE(ReadSchemaState(db, &state));
  return state.recorded;
}

}  // namespace

TEST(SchemaMigrations, AFirstReleaseStationGainsEveryLaterTableOnOpeningAndKeepsItsRows) {
  TempStation st;
  MakeFirstReleaseStation(st);
  QString error;
  auto db = OpenStationDatabase(st.root(), u"open"_qs, &error);
  ASSERT_TRUE(db) << error.toStdString();

  for (const QString& table : StationSchemaTables())
    EXPECT_FALSE(db->record(table).isEmpty()) << table.toStdString();
  SchemaState state;
  ASSERT_TRUE(ReadSchemaState(*db, &state));
  EXPECT_EQ(state.recorded, state.known);
  EXPECT_TRUE(state.pending().isEmpty());
  EXPECT_EQ(SqlRows(*db, u"SELECT Gikwan_code, Req_cnt FROM kouthistory"_qs),
            (QList<QStringList>{{u"1234567"_qs, u"3"_qs}}));
  const QList<QStringList> applied =
      SqlRows(*db, u"SELECT version, applied_at FROM schema_version"_qs);

  // Opened again (a second connection, another program), nothing runs twice.
  db->close();
  QSqlDatabase::removeDatabase(u"open"_qs);
  auto again = OpenStationDatabase(st.root(), u"again"_qs, &error);
  ASSERT_TRUE(again) << error.toStdString();
  EXPECT_EQ(SqlRows(*again, u"SELECT version, applied_at FROM schema_version"_qs), applied);
  again->close();
  QSqlDatabase::removeDatabase(u"again"_qs);
}

TEST(SchemaMigrations, ANewStationRecordsEveryScriptItRan) {
  TempStation st;
  QSqlDatabase db = st.createDatabase();
  SchemaState state;
  ASSERT_TRUE(ReadSchemaState(db, &state));
  EXPECT_TRUE(state.versioned);
  EXPECT_EQ(state.recorded, state.known);
  EXPECT_EQ(SqlRows(db, u"SELECT script FROM schema_version WHERE version = 3"_qs),
            (QList<QStringList>{{u"003_send_journal.sql"_qs}}));
}

TEST(SchemaMigrations, ADatabaseOfALaterReleaseIsRefusedAndLeftAsItIs) {
  TempStation st;
  {
    QSqlDatabase db = st.createDatabase(u"make"_qs);
    ASSERT_TRUE(
        QSqlQuery(db).exec(u"INSERT INTO schema_version (version, script, applied_at) "
                           "VALUES (999, '999_later.sql', '20300101000000')"_qs));
  }
  SchemaState state;
  ASSERT_TRUE(ReadSchemaState(QSqlDatabase::database(u"make"_qs), &state));
  QString error;
  EXPECT_FALSE(OpenStationDatabase(st.root(), u"old-program"_qs, &error));
  EXPECT_EQ(error, NewerDatabaseText(999, state.known.last()));
  EXPECT_TRUE(error.contains(u"새 버전"_qs));
  QSqlDatabase::removeDatabase(u"old-program"_qs);
  QSqlDatabase make = QSqlDatabase::database(u"make"_qs);
  EXPECT_FALSE(CreateStationSchema(make, &error));
  EXPECT_EQ(Recorded(make).last(), 999);
}

// A script that fails leaves nothing of itself: the tables it made before the failing statement
// are gone and its number is not recorded, so the next opening tries it again whole.
TEST(SchemaMigrations, AFailingScriptLeavesNothingOfItselfAndTheEarlierOnesStay) {
  TempStation st;
  MakeFirstReleaseStation(st);
  {
    auto db = ConnectStationDatabase(st.root(), u"spoil"_qs);
    ASSERT_TRUE(db);
    // A table of the registers' name without the column their index needs.
    ASSERT_TRUE(QSqlQuery(*db).exec(u"CREATE TABLE account_group_member (gikwan_code TEXT)"_qs));
    db->close();
  }
  QSqlDatabase::removeDatabase(u"spoil"_qs);

  QString error;
  EXPECT_FALSE(OpenStationDatabase(st.root(), u"open"_qs, &error));
  EXPECT_TRUE(error.contains(u"004_registers.sql"_qs)) << error.toStdString();
  QSqlDatabase::removeDatabase(u"open"_qs);
  auto db = ConnectStationDatabase(st.root(), u"look"_qs);
  ASSERT_TRUE(db);
  EXPECT_EQ(Recorded(*db), (QList<int>{1, 2, 3}));
  EXPECT_TRUE(db->record(u"institution"_qs).isEmpty());
  EXPECT_FALSE(db->record(u"send_journal"_qs).isEmpty());
  db->close();
  QSqlDatabase::removeDatabase(u"look"_qs);
}

// The unattended run takes the station lock before the link session opens the database: the
// change is made under the run's own lock instead of waiting for it.
TEST(SchemaMigrations, ADatabaseOpenedUnderThisProcesssLockIsBroughtUpToDate) {
  TempStation st;
  MakeFirstReleaseStation(st);
  StationLock lock(st.root());
  ASSERT_TRUE(lock.acquire()) << lock.errorText().toStdString();
  QString error;
  auto db = OpenStationDatabase(st.root(), u"run"_qs, &error);
  ASSERT_TRUE(db) << error.toStdString();
  EXPECT_FALSE(db->record(u"send_journal"_qs).isEmpty());
  db->close();
  QSqlDatabase::removeDatabase(u"run"_qs);
  lock.release();
  EXPECT_FALSE(StationLockHeldInThisProcess(st.root()));
}

// Run by the test below in a process of its own: holds the lock of the station folder it is told
// for a moment, and says how many scripts were still pending when it let go.
TEST(SchemaMigrationsHolder, HoldsAMoment) {
  const QString folder = qEnvironmentVariable("STATION_SCHEMA_HOLD");
  if (folder.isEmpty()) GTEST_SKIP() << "only as the holder process";
  const StationRoot root(folder);
  StationLock lock(root);
  ASSERT_TRUE(lock.acquire());
  std::puts("held");
  std::fflush(stdout);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  auto db = ConnectStationDatabase(root, u"holder"_qs);
  ASSERT_TRUE(db);
  SchemaState state;
  ASSERT_TRUE(ReadSchemaState(*db, &state));
  std::printf("pending %d\n", int(state.pending().size()));
  std::fflush(stdout);
}

TEST(SchemaMigrations, AnotherProgramsExchangeIsWaitedForBeforeTheSchemaChanges) {
  TempStation st;
  MakeFirstReleaseStation(st);
  QProcess holder;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(u"STATION_SCHEMA_HOLD"_qs, st.path());
  holder.setProcessEnvironment(env);
  holder.start(QCoreApplication::applicationFilePath(),
               {u"--gtest_filter=SchemaMigrationsHolder.HoldsAMoment"_qs});
  QByteArray said;
  while (!said.contains("held\n") && holder.waitForReadyRead(30000))
    said += holder.readAllStandardOutput();
  ASSERT_TRUE(said.contains("held\n")) << said.constData();

  QString error;
  auto db = OpenStationDatabase(st.root(), u"open"_qs, &error);
  ASSERT_TRUE(db) << error.toStdString();
  ASSERT_TRUE(holder.waitForFinished(30000));
  said += holder.readAllStandardOutput();
  EXPECT_TRUE(said.contains("pending ") && !said.contains("pending 0"))
      << "the scripts ran only after the holder let go: " << said.constData();
  EXPECT_TRUE(Recorded(*db).contains(4));
  db->close();
  QSqlDatabase::removeDatabase(u"open"_qs);
}

// An empty database file is a lost station, not a new one: only the tools that make a station fill
// it.
TEST(SchemaMigrations, AnEmptyDatabaseIsNoStationUnlessOneIsBeingMade) {
  TempStation st;
  st.writeBytes(u"db/kelmarfb.db"_qs, QByteArray());
  QString error;
  EXPECT_FALSE(OpenStationDatabase(st.root(), u"open"_qs, &error));
  EXPECT_TRUE(error.startsWith(u"데이타베이스에 지점의 테이블이 없습니다."_qs))
      << error.toStdString();
  QSqlDatabase::removeDatabase(u"open"_qs);
  auto made = OpenStationDatabase(st.root(), u"make"_qs, &error, OpenMode::CreateFile);
  ASSERT_TRUE(made) << error.toStdString();
  EXPECT_FALSE(made->record(u"kinhistory"_qs).isEmpty());
  made->close();
  QSqlDatabase::removeDatabase(u"make"_qs);
}
