// A chain's central PostgreSQL database: each station's tables in its own schema (schema= in
// database.ini), every statement of the station running there and nothing made outside it.
#include "database.h"
#include "postgres_server.h"
#include "schema_name.h"
#include "sql_rows.h"
#include "tables.h"
#include "temp_station.h"

#include <gtest/gtest.h>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace station;

namespace {

// One PostgreSQL server and one database named chain serve the whole suite; each test points its
// station folders at schemas inside that database.
class ChainSchema : public ::testing::Test {
 protected:
  // Runs once before any test. A failed start or database creation is stored as text instead of
  // aborting, so SetUp can fail every test with the reason.
  static void SetUpTestSuite() {
    server_ = new PostgresServer;
    start_error_ = server_->start() ? QString() : server_->error();
    QString error;
    if (start_error_.isEmpty() && !server_->createDatabase(u"chain"_qs, &error))
      start_error_ = u"database chain not created: "_qs + error;
  }
  // The server is owned by the suite and deleted once after the last test.
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  // Every test stops here with the stored reason when the suite setup failed.
  void SetUp() override { ASSERT_TRUE(start_error_.isEmpty()) << start_error_.toStdString(); }
  void TearDown() override {
    // Every name recorded by Open is closed and then removed, so the next test can use the same
    // connection names again.
    for (const QString& name : connections_) {
      QSqlDatabase::database(name, false).close();
      QSqlDatabase::removeDatabase(name);
    }
  }

  // A station folder whose database.ini names the schema on the shared database.
  void PointAt(const TempStation& st, const QString& schema) {
    // The server's own ini text for the chain database, with one schema= line appended using a
    // CRLF line end.
    st.writeBytes(u"database.ini"_qs,
                  server_->databaseIni(u"chain"_qs) + "schema=" + schema.toUtf8() + "\r\n");
  }

  std::optional<QSqlDatabase> Open(const TempStation& st, const QString& name, QString* error,
                                   OpenMode mode = OpenMode::ExistingOnly) {
    // The name is recorded before opening, so TearDown removes it even when the open fails.
    connections_ << name;
    return OpenStationDatabase(st.root(), name, error, mode);
  }

  // What kelmar-initdb does for a station.
  void InitStation(const TempStation& st, const QString& name) {
    QString error;
    // CreateFile is needed here because the schema does not exist yet; later opens use the
    // ExistingOnly default.
    auto db = Open(st, name, &error, OpenMode::CreateFile);
    ASSERT_TRUE(db) << error.toStdString();
    ASSERT_TRUE(CreateStationSchema(*db, &error)) << error.toStdString();
  }

  static PostgresServer* server_;
  static QString start_error_;
  QStringList connections_;
};

PostgresServer* ChainSchema::server_ = nullptr;
QString ChainSchema::start_error_;

TEST_F(ChainSchema, EachStationWritesItsOwnSchemaAndNothingElse) {
  TempStation a;
  TempStation b;
  PointAt(a, u"st_a"_qs);
  PointAt(b, u"st_b"_qs);
  InitStation(a, u"init-a"_qs);
  InitStation(b, u"init-b"_qs);

  QString error;
  auto dbA = Open(a, u"a"_qs, &error);
  ASSERT_TRUE(dbA) << error.toStdString();
  auto dbB = Open(b, u"b"_qs, &error);
  ASSERT_TRUE(dbB) << error.toStdString();
  // Both stations write the same table with different codes; each row must appear only in its own
  // station's schema.
  for (const auto& [db, code] : {std::pair{*dbA, u"1000001"_qs}, std::pair{*dbB, u"2000002"_qs}}) {
    ASSERT_TRUE(InsertByColumn(db, Table::kinhistory,
                               {{u"Gikwan_code"_qs, code},
                                {u"Trade_gubun"_qs, u"91"_qs},
                                {u"Trade_dt"_qs, u"20261216"_qs},
                                {u"Status"_qs, u"1"_qs}})
                    .ok);
  }
  // The update goes through A only, so B's row must keep status 1.
  ASSERT_TRUE(UpdateWhere(*dbA, Table::kinhistory, {{u"Status"_qs, u"2"_qs}},
                          {{u"Gikwan_code"_qs, u"1000001"_qs}})
                  .ok);

  EXPECT_EQ(SqlRows(*dbA, u"SELECT gikwan_code, status FROM kinhistory"_qs),
            (QList<QStringList>{{u"1000001"_qs, u"2"_qs}}));
  EXPECT_EQ(SqlRows(*dbB, u"SELECT gikwan_code, status FROM kinhistory"_qs),
            (QList<QStringList>{{u"2000002"_qs, u"1"_qs}}));
  // Nothing of the head office's is made by a station.
  EXPECT_EQ(SqlRows(*dbA, u"SELECT COUNT(*) FROM pg_namespace WHERE nspname = 'chain'"_qs),
            QList<QStringList>{{u"0"_qs}});
  // The public schema stays empty: nothing of a station lands outside its own.
  EXPECT_EQ(SqlRows(*dbA,
                    u"SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = "
                    u"'public'"_qs),
            QList<QStringList>{{u"0"_qs}});
}

// The names cover: a statement appended after a semicolon, upper case, the database's own name, a
// reserved schema, a leading digit, a hyphen, and 64 characters, one more than a PostgreSQL
// identifier holds.
TEST_F(ChainSchema, SchemaNamesThatAreNoPlainNameAreRefusedBeforeAnyStatement) {
  const QString bad[] = {
      u"st_a; DROP TABLE x"_qs, u"St_A"_qs, u"chain"_qs, u"pg_temp"_qs, u"1st"_qs, u"st-a"_qs,
      QString(64, u'a')};
  for (const QString& name : bad) {
    TempStation st;
    PointAt(st, name);
    QString error;
    EXPECT_FALSE(Open(st, u"bad"_qs, &error, OpenMode::CreateFile)) << name.toStdString();
    EXPECT_TRUE(error.contains(u"is not a plain lower-case name"_qs)) << error.toStdString();
    // Each iteration reuses the name bad, so the connection is removed at once rather than left
    // for TearDown.
    QSqlDatabase::removeDatabase(u"bad"_qs);
  }
  TempStation sqlite;
  // With no driver= line this alias is not QPSQL, so the schema line alone must make the open
  // fail.
  sqlite.writeBytes(u"database.ini"_qs, "[kelmarfb]\r\nschema=st_a\r\n");
  QString error;
  EXPECT_FALSE(Open(sqlite, u"sqlite"_qs, &error, OpenMode::CreateFile));
  EXPECT_TRUE(error.contains(u"schema= is for a QPSQL database only"_qs)) << error.toStdString();
}

// Open defaults to ExistingOnly, so a schema that InitStation never made is reported and not
// created.
TEST_F(ChainSchema, AProgramDoesNotOpenASchemaThatWasNeverMade) {
  TempStation st;
  PointAt(st, u"st_never"_qs);
  QString error;
  EXPECT_FALSE(Open(st, u"never"_qs, &error));
  EXPECT_TRUE(error.contains(u"schema st_never not found"_qs)) << error.toStdString();
}

}  // namespace
