/*
 * Tests the station database against a real PostgreSQL server that is started once for the whole
 * suite. The tests cover opening a station through database.ini, refusing a wrong password,
 * passing sslmode on to the server and holding a station lock for each schema. They also cover
 * bringing a first-release schema up to date, either directly or through a head-office connection
 * when the station's role cannot create tables. Each test names its Qt connection and calls
 * removeDatabase only after the handles using it are closed and out of scope, which is why those
 * handles live in inner blocks.
 */
#include "database.h"
#include "first_release_station.h"
#include "postgres_server.h"
#include "sql_rows.h"
#include "station_lock.h"
#include "tables.h"
#include "temp_station.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace station;

// One server for the program: starting one takes a few seconds.
class PostgresDatabase : public ::testing::Test {
 protected:
  // Runs once before the suite; a failed start is kept as text so that each test reports it from
  // SetUp.
  static void SetUpTestSuite() {
    server_ = new PostgresServer;
    start_error_ = server_->start() ? QString() : server_->error();
  }
  // Runs once after the last test and deletes the shared server.
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(start_error_.isEmpty()) << start_error_.toStdString(); }

  static PostgresServer* server_;
  static QString start_error_;
};

PostgresServer* PostgresDatabase::server_ = nullptr;
QString PostgresDatabase::start_error_;

TEST_F(PostgresDatabase, StationOpensItsAliasOnTheServerAndCreatesEveryTable) {
  QString error;
  // Each test that changes tables uses a database of its own on the shared server.
  ASSERT_TRUE(server_->createDatabase(u"station_schema"_qs, &error)) << error.toStdString();
  TempStation st;
  // databaseIni gives the settings text that points at the named database.
  st.writeBytes(u"database.ini"_qs, server_->databaseIni(u"station_schema"_qs));
  {
    // CreateFile lets the open make the station's tables; a second CreateStationSchema must also
    // succeed and keep what is there.
    auto db = OpenStationDatabase(st.root(), u"pg"_qs, &error, OpenMode::CreateFile);
    ASSERT_TRUE(db) << error.toStdString();
    ASSERT_TRUE(CreateStationSchema(*db, &error)) << error.toStdString();
    ASSERT_TRUE(CreateStationSchema(*db, &error))
        << "a second run keeps what is there: " << error.toStdString();
    EXPECT_FALSE(db->record(u"center_transdsp"_qs).isEmpty());
    EXPECT_FALSE(db->record(u"kelmarout"_qs).isEmpty());

    // Nine leading fields, then eight numbers 111 to 888 and four zeros, make 21 values given in
    // transdsp's column order.
    QVariantList values{u"20031215"_qs, u"01"_qs, u"1234567"_qs, u"20031220"_qs, u"101010"_qs,
                        u"101500"_qs,   u" "_qs,  u" "_qs,       u" "_qs};
    for (int i = 1; i <= 8; ++i) values << QString::number(i * 111);
    for (int i = 0; i < 4; ++i) values << u"0"_qs;
    ASSERT_TRUE(InsertByPosition(*db, Table::transdsp, values).ok);
    QSqlQuery count(*db);
    ASSERT_TRUE(count.exec(u"SELECT trade_gubun FROM transdsp"_qs) && count.next());
    EXPECT_EQ(count.value(0).toString(), u"01"_qs);
    db->close();
  }
  // Only once the block has destroyed db can the name be removed without Qt finding the connection
  // still in use.
  QSqlDatabase::removeDatabase(u"pg"_qs);
}

TEST_F(PostgresDatabase, WrongPasswordIsRefusedWithTheServersReason) {
  TempStation st;
  QByteArray ini = server_->databaseIni(u"postgres"_qs);
  // Replacing the password bytes in the settings makes the server refuse the login.
  ini.replace(server_->password().toUtf8(), "not-the-password");
  st.writeBytes(u"database.ini"_qs, ini);
  QString error;
  EXPECT_FALSE(OpenStationDatabase(st.root(), u"pg-wrong"_qs, &error));
  // The error carries the server's own text, which mentions the password.
  EXPECT_TRUE(error.contains(u"password"_qs)) << error.toStdString();
  QSqlDatabase::removeDatabase(u"pg-wrong"_qs);
}

TEST_F(PostgresDatabase, SslModeOfDatabaseIniGoesToTheServer) {
  // The test server speaks no TLS: "require" must fail there, "disable" must connect.
  TempStation st;
  // The sslmode line is appended after the server's settings.
  for (const char* mode : {"require", "disable"}) {
    SCOPED_TRACE(mode);
    st.writeBytes(u"database.ini"_qs,
                  server_->databaseIni(u"postgres"_qs) + "sslmode=" + mode + "\r\n");
    QString error;
    const QString name = u"pg-ssl-"_qs + QString::fromLatin1(mode);
    {
      auto db = ConnectStationDatabase(st.root(), name, &error);
      EXPECT_EQ(db.has_value(), QByteArrayView(mode) == "disable") << error.toStdString();
      if (!db) {
        EXPECT_TRUE(error.contains(u"SSL"_qs)) << error.toStdString();
      }
      // Closing before the block ends lets the name be removed afterwards.
      if (db) db->close();
    }
    QSqlDatabase::removeDatabase(name);
  }
}

TEST_F(PostgresDatabase, StationLockHoldsTheSchemaForEveryFolderNamingIt) {
  QString error;
  ASSERT_TRUE(server_->createDatabase(u"station_lock"_qs, &error)) << error.toStdString();
  TempStation a;
  TempStation b;
  TempStation other;
  const QByteArray ini = server_->databaseIni(u"station_lock"_qs);
  // Folders a and b name the same schema, and other names a different one.
  a.writeBytes(u"database.ini"_qs, ini + "schema=st_a\r\n");
  b.writeBytes(u"database.ini"_qs, ini + "schema=st_a\r\n");
  other.writeBytes(u"database.ini"_qs, ini + "schema=st_b\r\n");
  for (const TempStation* st : {&a, &other}) {
    // Tables are made for st_a and st_b only, since b shares a's schema.
    ASSERT_TRUE(OpenStationDatabase(st->root(), u"make"_qs, &error, OpenMode::CreateFile))
        << error.toStdString();
    // The open connection is fetched by name without reopening it, then closed so that the name
    // can be dropped.
    QSqlDatabase::database(u"make"_qs, false).close();
    QSqlDatabase::removeDatabase(u"make"_qs);
  }

  StationLock lockA(a.root());
  ASSERT_TRUE(lockA.acquire()) << lockA.errorText().toStdString();
  StationLock lockB(b.root());
  // b is refused because a, in this process, holds st_a, and holder() reports this process and
  // when the lock was taken.
  EXPECT_FALSE(lockB.acquire());
  ASSERT_TRUE(lockB.holder()) << lockB.errorText().toStdString();
  EXPECT_EQ(lockB.holder()->pid, QCoreApplication::applicationPid());
  EXPECT_TRUE(lockB.holder()->since.isValid());
  StationLock lockOther(other.root());
  EXPECT_TRUE(lockOther.acquire()) << "another station's schema is not held up";
  lockA.release();
  // Once a releases the lock, b can take it.
  EXPECT_TRUE(lockB.acquire()) << lockB.errorText().toStdString();
}

// A chain station made by the first release, in its own schema, gains the later tables there.
// Where the station's role may only read and write its tables, opening says that the head office
// must apply the change; once the head office has, the station opens.
TEST_F(PostgresDatabase, AFirstReleaseStationIsBroughtUpToDateInItsSchemaOrByTheHeadOffice) {
  QString error;
  ASSERT_TRUE(server_->createDatabase(u"station_migrate"_qs, &error)) << error.toStdString();
  const QByteArray ini = server_->databaseIni(u"station_migrate"_qs);
  TempStation own;
  TempStation limited;
  own.writeBytes(u"database.ini"_qs, ini + "schema=st_own\r\n");
  limited.writeBytes(u"database.ini"_qs, ini + "schema=st_limited\r\n");
  for (const TempStation* st : {&own, &limited}) {
    {
      auto db = ConnectStationDatabase(st->root(), u"first"_qs, &error, OpenMode::CreateFile);
      ASSERT_TRUE(db) << error.toStdString();
      // Each schema gets only the first release's tables.
      ASSERT_TRUE(MakeFirstReleaseTables(*db, &error)) << error.toStdString();
      db->close();
    }
    QSqlDatabase::removeDatabase(u"first"_qs);
  }

  {
    auto db = OpenStationDatabase(own.root(), u"own"_qs, &error);
    ASSERT_TRUE(db) << error.toStdString();
    // Opening the owning station ran the later scripts inside st_own, so both newer tables are
    // found there only.
    EXPECT_EQ(SqlRows(*db,
                      u"SELECT table_schema FROM information_schema.tables "
                      "WHERE table_name IN ('send_journal', 'schema_version') ORDER BY 1"_qs),
              (QList<QStringList>{{u"st_own"_qs}, {u"st_own"_qs}}));
    db->close();
  }
  QSqlDatabase::removeDatabase(u"own"_qs);

  {
    // An admin connection makes a role that may use the schema and change rows but create nothing,
    // with default privileges covering tables made later.
    QSqlDatabase admin = server_->connect(u"admin"_qs, u"station_migrate"_qs, &error);
    ASSERT_TRUE(admin.isOpen()) << error.toStdString();
    for (const char* sql :
         {"CREATE ROLE st_limited_clerk LOGIN PASSWORD 'clerk-pw'",
          "GRANT USAGE ON SCHEMA st_limited TO st_limited_clerk",
          "GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA st_limited "
          "TO st_limited_clerk",
          "ALTER DEFAULT PRIVILEGES IN SCHEMA st_limited "
          "GRANT SELECT, INSERT, UPDATE, DELETE ON TABLES TO st_limited_clerk"})
      ASSERT_TRUE(QSqlQuery(admin).exec(QString::fromLatin1(sql))) << sql;
    admin.close();
  }
  QSqlDatabase::removeDatabase(u"admin"_qs);
  QByteArray clerkIni = ini + "schema=st_limited\r\n";
  // The server's user and password in the settings are swapped for the limited role's.
  clerkIni.replace("user=" + server_->user().toUtf8(), "user=st_limited_clerk");
  clerkIni.replace("password=" + server_->password().toUtf8(), "password=clerk-pw");
  limited.writeBytes(u"database.ini"_qs, clerkIni);
  EXPECT_FALSE(OpenStationDatabase(limited.root(), u"clerk"_qs, &error));
  // The error starts with the text HeadOfficeMustMigrateText gives for 001_tables.sql with an
  // empty second argument.
  EXPECT_TRUE(error.startsWith(HeadOfficeMustMigrateText(u"001_tables.sql"_qs, QString())))
      << error.toStdString();
  QSqlDatabase::removeDatabase(u"clerk"_qs);

  {
    TempStation headOffice;
    // The head office connects to the same schema with the server's own user and applies the
    // scripts.
    headOffice.writeBytes(u"database.ini"_qs, ini + "schema=st_limited\r\n");
    auto db = ConnectStationDatabase(headOffice.root(), u"head"_qs, &error);
    ASSERT_TRUE(db) << error.toStdString();
    ASSERT_TRUE(CreateStationSchema(*db, &error)) << error.toStdString();
    db->close();
  }
  QSqlDatabase::removeDatabase(u"head"_qs);
  {
    // With nothing left to apply, the limited role now opens the station.
    auto db = OpenStationDatabase(limited.root(), u"clerk"_qs, &error);
    ASSERT_TRUE(db) << error.toStdString();
    // send_journal now exists, made by the head office and reachable through the granted
    // privileges.
    EXPECT_FALSE(db->record(u"send_journal"_qs).isEmpty());
    db->close();
  }
  QSqlDatabase::removeDatabase(u"clerk"_qs);
}
