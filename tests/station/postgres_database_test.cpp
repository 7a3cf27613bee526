#include "database.h"
#include "postgres_server.h"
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
  static void SetUpTestSuite() {
    server_ = new PostgresServer;
    startError_ = server_->start() ? QString() : server_->error();
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(startError_.isEmpty()) << startError_.toStdString(); }

  static PostgresServer* server_;
  static QString startError_;
};

PostgresServer* PostgresDatabase::server_ = nullptr;
QString PostgresDatabase::startError_;

TEST_F(PostgresDatabase, StationOpensItsAliasOnTheServerAndCreatesEveryTable) {
  QString error;
  ASSERT_TRUE(server_->createDatabase(u"station_schema"_qs, &error)) << error.toStdString();
  TempStation st;
  st.writeBytes(u"database.ini"_qs, server_->databaseIni(u"station_schema"_qs));
  {
    auto db = OpenStationDatabase(st.root(), u"pg"_qs, &error);
    ASSERT_TRUE(db) << error.toStdString();
    ASSERT_TRUE(CreateStationSchema(*db, &error)) << error.toStdString();
    ASSERT_TRUE(CreateStationSchema(*db, &error))
        << "a second run keeps what is there: " << error.toStdString();
    EXPECT_FALSE(db->record(u"center_transdsp"_qs).isEmpty());
    EXPECT_FALSE(db->record(u"kelmarout"_qs).isEmpty());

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
  QSqlDatabase::removeDatabase(u"pg"_qs);
}

TEST_F(PostgresDatabase, WrongPasswordIsRefusedWithTheServersReason) {
  TempStation st;
  QByteArray ini = server_->databaseIni(u"postgres"_qs);
  ini.replace(server_->password().toUtf8(), "not-the-password");
  st.writeBytes(u"database.ini"_qs, ini);
  QString error;
  EXPECT_FALSE(OpenStationDatabase(st.root(), u"pg-wrong"_qs, &error));
  EXPECT_TRUE(error.contains(u"password"_qs)) << error.toStdString();
  QSqlDatabase::removeDatabase(u"pg-wrong"_qs);
}

TEST_F(PostgresDatabase, SslModeOfDatabaseIniGoesToTheServer) {
  // The test server speaks no TLS: "require" must fail there, "disable" must connect.
  TempStation st;
  for (const char* mode : {"require", "disable"}) {
    SCOPED_TRACE(mode);
    st.writeBytes(u"database.ini"_qs,
                  server_->databaseIni(u"postgres"_qs) + "sslmode=" + mode + "\r\n");
    QString error;
    const QString name = u"pg-ssl-"_qs + QString::fromLatin1(mode);
    {
      auto db = OpenStationDatabase(st.root(), name, &error);
      EXPECT_EQ(db.has_value(), QByteArrayView(mode) == "disable") << error.toStdString();
      if (!db) {
        EXPECT_TRUE(error.contains(u"SSL"_qs)) << error.toStdString();
      }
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
  a.writeBytes(u"database.ini"_qs, ini + "schema=st_a\r\n");
  b.writeBytes(u"database.ini"_qs, ini + "schema=st_a\r\n");
  other.writeBytes(u"database.ini"_qs, ini + "schema=st_b\r\n");
  for (const TempStation* st : {&a, &other}) {
    ASSERT_TRUE(OpenStationDatabase(st->root(), u"make"_qs, &error, OpenMode::CreateFile))
        << error.toStdString();
    QSqlDatabase::database(u"make"_qs, false).close();
    QSqlDatabase::removeDatabase(u"make"_qs);
  }

  StationLock lockA(a.root());
  ASSERT_TRUE(lockA.acquire()) << lockA.errorText().toStdString();
  StationLock lockB(b.root());
  EXPECT_FALSE(lockB.acquire());
  ASSERT_TRUE(lockB.holder()) << lockB.errorText().toStdString();
  EXPECT_EQ(lockB.holder()->pid, QCoreApplication::applicationPid());
  EXPECT_TRUE(lockB.holder()->since.isValid());
  StationLock lockOther(other.root());
  EXPECT_TRUE(lockOther.acquire()) << "another station's schema is not held up";
  lockA.release();
  EXPECT_TRUE(lockB.acquire()) << lockB.errorText().toStdString();
}
