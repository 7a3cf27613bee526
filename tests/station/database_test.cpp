/*
 * Tests the station database layer over SQLite in a temporary station: table presence, column
 * order and WAL journaling, inserts by position or by column, bound updates, and inclusive
 * date-range counts and deletes. It also covers two-line open errors, database.ini alias
 * resolution, checking of PostgreSQL connection options, and re-running kelmar-initdb on an
 * existing station. TempStation::createDatabase gives a test a fresh database, and ColumnsOf reads
 * back column names in table order.
 */
#include "database.h"
#include "tables.h"
#include "temp_station.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace station;

namespace {

// Field names in the order the driver's record gives them. An unknown table yields an empty record
// and so an empty list, which the tests treat as table absent.
QStringList ColumnsOf(const QSqlDatabase& db, const QString& table) {
  QStringList names;
  const QSqlRecord record = db.record(table);
  for (int i = 0; i < record.count(); ++i) names << record.fieldName(i);
  return names;
}

}  // namespace

TEST(StationDatabase, SchemaHasEveryTableInItsColumnOrder) {
  TempStation st;
  QSqlDatabase db = st.createDatabase();
  for (const QString& t : {u"kinhistory"_qs, u"kouthistory"_qs, u"kelmarin"_qs, u"kelmarout"_qs,
                           u"transdsp"_qs, u"center_transdsp"_qs, u"trade"_qs, u"holyday"_qs,
                           u"apt"_qs, u"bokji"_qs, u"apthistory"_qs, u"bokjihistory"_qs})
    EXPECT_FALSE(ColumnsOf(db, t).isEmpty()) << t.toStdString();
  const QStringList center = ColumnsOf(db, QStringLiteral("center_transdsp"));
  ASSERT_EQ(center.size(), 23);
  // Exact slices pin both order and letter case; for example, Recv_dt and recv_end_tm differ in
  // case.
  EXPECT_EQ(center.mid(6, 3), (QStringList{u"Recv_dt"_qs, u"Recv_start_tm"_qs, u"recv_end_tm"_qs}));
  EXPECT_EQ(center.mid(17),
            (QStringList{u"johap_ok_cnt"_qs, u"johap_ok_amt"_qs, u"center_ok_cnt"_qs,
                         u"center_ok_amt"_qs, u"total_notok_cnt"_qs, u"total_notok_amt"_qs}));
  EXPECT_EQ(ColumnsOf(db, QStringLiteral("transdsp")).size(), 21);

  QSqlQuery mode(db);
  ASSERT_TRUE(mode.exec(QStringLiteral("PRAGMA journal_mode")) && mode.next());
  EXPECT_EQ(mode.value(0).toString(), QStringLiteral("wal"));
}

TEST(StationDatabase, InsertByPositionLandsInTheNamedColumns) {
  TempStation st;
  QSqlDatabase db = st.createDatabase();
  // Nine leading values, then eight numbers from 111 to 888, then four zeros: 21 values, the
  // column count of transdsp checked in the schema test.
  QVariantList values{u"20031215"_qs, u"01"_qs, u"1234567"_qs, u"20031220"_qs, u"101010"_qs,
                      u"101500"_qs,   u" "_qs,  u" "_qs,       u" "_qs};
  for (int i = 1; i <= 8; ++i) values << QString::number(i * 111);
  for (int i = 0; i < 4; ++i) values << u"0"_qs;
  ASSERT_TRUE(InsertByPosition(db, Table::transdsp, values).ok);

  auto row = SelectWhere(db, Table::transdsp,
                         {u"trade_gubun"_qs, u"Recv_dt"_qs, u"ok_cnt"_qs, u"notok_amt"_qs},
                         {{u"trade_dt"_qs, u"20031215"_qs}, {u"Gikwan_code"_qs, u"1234567"_qs}});
  ASSERT_TRUE(row && row->next());
  EXPECT_EQ(row->value(0).toString(), u"01"_qs);  // text, so the leading zero stays
  EXPECT_EQ(row->value(1).toString(), u" "_qs);
  EXPECT_EQ(row->value(2).toString(), u"0"_qs);

  // Inserting the identical row again is refused, so some uniqueness rule covers these columns.
  // The failure comes back as ok false with error text.
  const SqlResult second = InsertByPosition(db, Table::transdsp, values);
  EXPECT_FALSE(second.ok);
  EXPECT_FALSE(second.error.isEmpty());
}

TEST(StationDatabase, UpdateCountAndDeleteBindTheirValues) {
  TempStation st;
  QSqlDatabase db = st.createDatabase();
  // The code holds a quote and SQL text. Four successful inserts and an update matching all four
  // rows show the value is bound and never spliced into the statement.
  for (const char* day : {"20030101", "20030115", "20030131", "20030201"})
    ASSERT_TRUE(InsertByColumn(db, Table::kelmarin,
                               {{u"Trade_dt"_qs, QString::fromLatin1(day)},
                                {u"Gikwan_code"_qs, u"X'; DROP TABLE kelmarin; --"_qs},
                                {u"Trade_code"_qs, u"91"_qs}})
                    .ok);
  const SqlResult updated = UpdateWhere(
      db, Table::kelmarin, {{u"Send_recv"_qs, u"1"_qs}, {u"result_code"_qs, u"97"_qs}},
      {{u"Gikwan_code"_qs, u"X'; DROP TABLE kelmarin; --"_qs}, {u"Trade_code"_qs, u"91"_qs}});
  EXPECT_TRUE(updated.ok);
  EXPECT_EQ(updated.rows_affected, 4);
  // Both ends of the range are included: 20030101 to 20030131 counts three of the four days, and a
  // one-day range finds its single row.
  EXPECT_EQ(CountTradeDateRange(db, Table::kelmarin, u"20030101"_qs, u"20030131"_qs), 3);
  EXPECT_EQ(CountTradeDateRange(db, Table::kelmarin, u"20030115"_qs, u"20030115"_qs), 1);
  EXPECT_TRUE(DeleteTradeDateRange(db, Table::kelmarin, u"20030101"_qs, u"20030131"_qs).ok);
  // After January is deleted, only 20030201 remains, even across the widest eight-digit range.
  EXPECT_EQ(CountTradeDateRange(db, Table::kelmarin, u"00000000"_qs, u"99999999"_qs), 1);
}

// The clerk reads what failed in the station's words; the driver's detail follows on a line of
// its own.
TEST(StationDatabase, OpenErrorsNameTheDatabaseAndPutTheDetailBelow) {
  struct Case {
    const char* name;
    QByteArray file;  // the database file's bytes; empty: no file
    QString detail;   // the start of the second line
  };
  // An empty byte array writes no file, so the first case opens with no database present.
  const Case cases[] = {
      {"missing", QByteArray(), u"QSQLITE: 파일이 없습니다."_qs},
      {"not a database", QByteArray(4096, 'x'), u"QSQLITE: file is not a database"_qs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempStation st;
    if (!c.file.isEmpty()) st.writeBytes(u"db/kelmarfb.db"_qs, c.file);
    QString error;
    EXPECT_FALSE(OpenStationDatabase(st.root(), QString::fromLatin1(c.name), &error).has_value());
    const QStringList lines = error.split(u'\n');
    ASSERT_EQ(lines.size(), 2) << error.toStdString();
    EXPECT_EQ(lines[0],
              u"데이타베이스를 열 수 없습니다. ["_qs + st.root().defaultDatabaseFile() + u']');
    EXPECT_TRUE(lines[1].startsWith(c.detail)) << lines[1].toStdString();
    // Each case opened under its own connection name; removing it keeps the next case clean.
    QSqlDatabase::removeDatabase(QString::fromLatin1(c.name));
  }
  // With an empty detail the text is the station's message alone, with no second line.
  EXPECT_EQ(DatabaseErrorText(u"무엇"_qs, QString()), u"무엇"_qs);
}

TEST(StationDatabase, AliasFollowsDatabaseIni) {
  TempStation st;
  st.writeBytes(u"database.ini"_qs, "[kelmarfb]\r\ndriver=QSQLITE\r\ndatabase=data/station.db\r\n");
  // A relative database= path is resolved against the station folder.
  EXPECT_EQ(ResolveAlias(st.root()).database, st.path(u"data/station.db"_qs));
  st.writeBytes(u"database.ini"_qs,
                "[kelmarfb]\r\ndriver=QPSQL\r\ndatabase=kelmar\r\nhost=db.local\r\nport=5433\r\n");
  const DatabaseAlias alias = ResolveAlias(st.root());
  EXPECT_EQ(alias.driver, u"QPSQL"_qs);
  EXPECT_EQ(alias.database, u"kelmar"_qs);
  EXPECT_EQ(alias.port, 5433);
}

TEST(StationDatabase, PostgresOptionsOfDatabaseIniReachTheDriverChecked) {
  TempStation st;
  st.writeBytes(u"database.ini"_qs,
                "[kelmarfb]\r\ndriver=QPSQL\r\ndatabase=kelmar\r\nsslrootcert=certs/ca.pem\r\n"
                "sslmode=verify-full\r\nconnect_timeout=10\r\nunknown=1\r\n");
  const DatabaseAlias alias = ResolveAlias(st.root());
  // The accepted options come back joined by semicolons, in the order sslmode, sslrootcert,
  // connect_timeout, not in the file's order. sslrootcert is made absolute against the station
  // folder, and the unknown key is dropped without refusing the rest.
  EXPECT_EQ(PostgresConnectOptions(alias).value_or(u"refused"_qs),
            u"sslmode=verify-full;sslrootcert="_qs + st.path(u"certs/ca.pem"_qs) +
                u";connect_timeout=10"_qs);

  // Each value is rejected: an unknown sslmode, a timeout with a unit, a path carrying a second
  // option after a semicolon, a path with a space, and a path with a quote.
  const struct {
    const char* key;
    const char* value;
  } refused[] = {{"sslmode", "maybe"},
                 {"connect_timeout", "10s"},
                 {"sslrootcert", "/ca.pem;sslmode=disable"},
                 {"sslcert", "/my cert.pem"},
                 {"sslkey", "/k'ey"}};
  for (const auto& c : refused) {
    SCOPED_TRACE(c.value);
    // A default alias with only this one option set, so the option is the only thing under test.
    DatabaseAlias bad;
    bad.options = {{QString::fromLatin1(c.key), QString::fromLatin1(c.value)}};
    QString error;
    EXPECT_FALSE(PostgresConnectOptions(bad, &error));
    // The error must name the offending key so the clerk can find the line in database.ini.
    EXPECT_TRUE(error.contains(QString::fromLatin1(c.key))) << error.toStdString();
  }
}

TEST(StationDatabase, SchemaTablesAreListed) {
  const QStringList tables = StationSchemaTables();
  EXPECT_TRUE(tables.contains(u"center_transdsp"_qs));
  EXPECT_TRUE(tables.contains(u"kinhistory"_qs));
  EXPECT_FALSE(tables.contains(u"kinhistory_file"_qs));
}

TEST(KelmarInitdb, AppliesTheScriptsAStationLacksAndKeepsRows) {
  TempStation st;
  // STATION_BUILD_DIR is a compile-time path to the built tool.
  const QString tool = QStringLiteral(STATION_BUILD_DIR "/kelmar-initdb");
  // The first run creates the station database from nothing and must exit with 0.
  ASSERT_EQ(QProcess::execute(tool, {st.path()}), 0);
  {
    QSqlDatabase db = st.createDatabase(u"first"_qs);
    ASSERT_TRUE(InsertByColumn(db, Table::holyday,
                               {{u"HolyDate"_qs, u"20031225"_qs}, {u"Content"_qs, u"성탄절"_qs}})
                    .ok);
    // As a station made before the registers: their script not yet applied.
    QSqlQuery older(db);
    // Dropping the table and deleting its version-4 row makes the station look as if the fourth
    // script never ran.
    ASSERT_TRUE(older.exec(u"DROP TABLE institution"_qs));
    ASSERT_TRUE(older.exec(u"DELETE FROM schema_version WHERE version = 4"_qs));
  }
  // The second run must apply only the missing script: the holiday row survives and the
  // institution table comes back.
  ASSERT_EQ(QProcess::execute(tool, {st.path()}), 0);
  QSqlDatabase db = st.createDatabase(u"second"_qs);
  auto row = SelectWhere(db, Table::holyday, {u"Content"_qs}, {});
  ASSERT_TRUE(row && row->next());
  EXPECT_EQ(row->value(0).toString(), u"성탄절"_qs);
  EXPECT_FALSE(ColumnsOf(db, u"institution"_qs).isEmpty());

  // A station path that cannot exist must give a nonzero exit code.
  EXPECT_NE(QProcess::execute(tool, {u"/proc/no/such/station"_qs}), 0);
}
