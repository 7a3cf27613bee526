/*
 * Runs admin::InitStation on new station folders and verifies the result. The settings files must
 * match byte for byte. The programs' own readers must load them back, folder and file modes must
 * be right, and CheckStation must report no faults. A PostgreSQL server shared by the whole suite
 * backs the tests with a server database or a chain schema; the SQLite tests do not use it. Other
 * tests cover seeding and keeping trade names, refusing to overwrite unless told, and rejecting
 * bad values before anything is written.
 */
#include "admin_fixture.h"
#include "chain_setup.h"
#include "cp949.h"
#include "database.h"
#include "link_settings.h"
#include "login_password.h"
#include "postgres_server.h"
#include "recording_message_boxes.h"
#include "shell_settings.h"
#include "station_root.h"
#include "temp_station.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <functional>
#include <map>

using namespace admintest;

namespace {

// Masking with 07777 keeps the setuid, setgid and sticky bits with the permissions, so 02770 means
// a setgid folder.
mode_t ModeOf(const QString& path) {
  struct stat info {};
  EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
  return info.st_mode & 07777;
}

// Yields empty bytes when the file cannot be opened, which then fails the byte comparisons.
QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The programs' own readers see what init wrote.
void ExpectStationReadsBack(const station::StationRoot& root, const admin::StationSetup& s) {
  // The loader reports problems as message boxes; an empty recording means it found nothing to
  // complain about.
  RecordingMessageBoxes boxes;
  const station::LinkSettings link = station::LoadSettings(root, boxes);
  EXPECT_TRUE(boxes.boxes.isEmpty());
  EXPECT_EQ(link.van_user_code, s.van_code.toLatin1());
  EXPECT_EQ(link.van_password, s.van_password.toLatin1());
  EXPECT_EQ(link.bank_code, s.bank_code.toLatin1());
  EXPECT_EQ(link.firm_kind, s.firm_kind.toLatin1());
  EXPECT_EQ(link.host_address, s.host.toLatin1());
  EXPECT_EQ(link.host_port, s.port);
  const QString stored = station::ReadBranchSetting(root, u"Password"_qs);
  EXPECT_TRUE(station::IsHashedPassword(stored)) << stored.toStdString();
  EXPECT_TRUE(station::PasswordMatches(*s.login_password, stored));
  // A password other than the one given to init must not match the stored hash.
  EXPECT_FALSE(station::PasswordMatches(u"1234"_qs, stored));
}

class StationInit : public ::testing::Test {
 protected:
  // Starts one server for the whole suite. A failure is stored, not asserted, so only the tests
  // that need PostgreSQL fail, each by asserting the stored error is empty.
  static void SetUpTestSuite() {
    postgres_ = new PostgresServer;
    postgres_error_ = postgres_->start() ? QString() : postgres_->error();
  }
  static void TearDownTestSuite() {
    delete postgres_;
    postgres_ = nullptr;
  }

  // Shared by the SQLite and PostgreSQL tests: runs init, then checks the files, read-back, modes
  // and a clean check of the result.
  void initAndCheck(const admin::StationSetup& setup) {
    QStringList done;
    QString error;
    ASSERT_TRUE(admin::InitStation(setup, &done, &error)) << error.toStdString();
    const station::StationRoot root(programs.path(), setup.folder);

    // Settings byte for byte: CP949, CR LF, the keys in the order the programs name them.
    const QByteArray config = FileBytes(root.configIni());
    // The bytes before "Password=" are compared exactly; the hash after it is checked through
    // ExpectStationReadsBack instead.
    const qsizetype hashAt = config.indexOf("Password=");
    ASSERT_GT(hashAt, 0);
    EXPECT_EQ(config.left(hashAt),
              station::cp949::Encode(u"[지점]\r\nVOREL_CODE=DM01\r\nVOREL_PASS=van-pw1\r\n"
                                     u"은행코드=0880\r\n도람구분="_qs +
                                     setup.firm_kind + u"\r\n"_qs));
    EXPECT_TRUE(config.endsWith("\r\n"));
    // Six newlines: the [지점] header, four keys and Password, so nothing follows the Password line.
    EXPECT_EQ(config.count('\n'), 6);
    EXPECT_EQ(FileBytes(root.comCfgIni()),
              QByteArray("[TCP/IP]\r\nIp Address=127.0.0.1\r\nPort No=") +
                  QByteArray::number(setup.port) + "\r\n");
    ExpectStationReadsBack(root, setup);

    // The empty name is the station folder itself; each folder must be setgid and closed to
    // others.
    for (const QString& folder : {u""_qs, u"send"_qs, u"recv"_qs, u"temp"_qs, u"log"_qs})
      EXPECT_EQ(ModeOf(root.file(folder)), 02770u) << folder.toStdString();
    for (const QString& file : {u"config.ini"_qs, u"com_cfg.ini"_qs})
      EXPECT_EQ(ModeOf(root.file(file)), 0660u) << file.toStdString();

    const QList<admin::CheckLine> lines = admin::CheckStation(root, CheckOptionsForTests());
    EXPECT_TRUE(Faults(lines).isEmpty()) << Describe(lines).toStdString();
    // Every item but the link, which CheckOptionsForTests leaves out.
    EXPECT_EQ(lines.size(), 11) << Describe(lines).toStdString();
  }

  static PostgresServer* postgres_;
  static QString postgres_error_;
  InstalledPrograms programs;
  ListeningHost host;
  QTemporaryDir parent;
};

// Definitions for the suite's static members; TearDownTestSuite deletes the server and clears the
// pointer.
PostgresServer* StationInit::postgres_ = nullptr;
QString StationInit::postgres_error_;

// Each firm kind gets its own folder, st0 and st1, so the second init is not refused as an
// existing station.
TEST_F(StationInit, SqliteStationOfEitherFirmKindChecksClean) {
  for (const QString& kind : {u"0"_qs, u"1"_qs}) {
    SCOPED_TRACE(kind.toStdString());
    const admin::StationSetup setup = SetupFor(parent.filePath(u"st"_qs + kind), host.port(), kind);
    initAndCheck(setup);
    const station::StationRoot root(setup.folder);
    // A SQLite station has no database.ini; its database lives in the setgid db folder.
    EXPECT_FALSE(QFile::exists(root.databaseIni()));
    EXPECT_EQ(ModeOf(root.file(u"db"_qs)), 02770u);
    EXPECT_EQ(ModeOf(root.defaultDatabaseFile()), 0660u);
  }
}

// The send grid and the transfer viewer show a name for every trade of a new station; a name the
// station gave a trade itself stays through --overwrite.
TEST_F(StationInit, NewStationNamesTheFiveTradesAndKeepsItsOwnNames) {
  admin::StationSetup setup = SetupFor(parent.filePath(u"st"_qs), host.port());
  QStringList done;
  QString error;
  ASSERT_TRUE(admin::InitStation(setup, &done, &error)) << error.toStdString();
  const QString names = u"SELECT trade_code, trade_name FROM trade ORDER BY trade_code"_qs;
  const QList<QStringList> defaults{{u"01"_qs, u"자동이체출금"_qs},
                                    {u"70"_qs, u"급여입금"_qs},
                                    {u"80"_qs, u"연금입금"_qs},
                                    {u"91"_qs, u"일반입금"_qs},
                                    {u"92"_qs, u"일반출금"_qs}};
  // Opens a fresh connection named "names" on each call and returns the trades in code order; the
  // name is removed at the end of the test.
  const auto rows = [&] {
    QList<QStringList> all;
    auto db = station::OpenStationDatabase(station::StationRoot(setup.folder), u"names"_qs);
    QSqlQuery q(*db);
    EXPECT_TRUE(q.exec(names)) << q.lastError().text().toStdString();
    while (q.next()) all.append({q.value(0).toString(), q.value(1).toString()});
    return all;
  };
  // A new station has exactly the five default trades.
  EXPECT_EQ(rows(), defaults);
  {
    auto db = station::OpenStationDatabase(station::StationRoot(setup.folder), u"names"_qs);
    // Renames trade 70 so the --overwrite init below can be seen to keep it.
    ASSERT_TRUE(
        QSqlQuery(*db).exec(u"UPDATE trade SET trade_name = '급여' WHERE trade_code = '70'"_qs));
  }
  setup.overwrite = true;
  ASSERT_TRUE(admin::InitStation(setup, &done, &error)) << error.toStdString();
  QList<QStringList> kept = defaults;
  // Index 1 is trade 70 in code order; only its name differs from the defaults.
  kept[1][1] = u"급여"_qs;
  EXPECT_EQ(rows(), kept);
  QSqlDatabase::removeDatabase(u"names"_qs);
}

TEST_F(StationInit, PostgresStationOfEitherFirmKindChecksClean) {
  ASSERT_TRUE(postgres_error_.isEmpty()) << postgres_error_.toStdString();
  for (const QString& kind : {u"0"_qs, u"1"_qs}) {
    SCOPED_TRACE(kind.toStdString());
    // One database per firm kind, so the two runs do not share tables.
    const QString name = u"station_kind"_qs + kind;
    QString error;
    ASSERT_TRUE(postgres_->createDatabase(name, &error)) << error.toStdString();
    admin::StationSetup setup = SetupFor(parent.filePath(name), host.port(), kind);
    // The first arg fills %1 and %2 with user and password, the next %3 with the port, the last %4
    // with the database name.
    setup.database_url = QStringLiteral("postgresql://%1:%2@127.0.0.1:%3/%4?sslmode=disable")
                             .arg(postgres_->user(), postgres_->password())
                             .arg(postgres_->port())
                             .arg(name);
    initAndCheck(setup);
    const station::StationRoot root(setup.folder);
    // With a server database, database.ini is written with group modes and no SQLite file is made.
    EXPECT_EQ(ModeOf(root.databaseIni()), 0660u);
    EXPECT_FALSE(QFile::exists(root.defaultDatabaseFile()));
    const station::DatabaseAlias alias = station::ResolveAlias(root);
    EXPECT_EQ(alias.driver, u"QPSQL"_qs);
    EXPECT_EQ(alias.database, name);
    // sslmode is the only option carried from the URL into the alias.
    EXPECT_EQ(alias.options, (QList<std::pair<QString, QString>>{{u"sslmode"_qs, u"disable"_qs}}));

    // Only the tables of the station schema may exist in the new database.
    QSqlDatabase db = postgres_->connect(u"tables"_qs, name, &error);
    ASSERT_TRUE(db.isOpen()) << error.toStdString();
    QStringList tables = db.tables();
    tables.sort();
    QStringList expected = station::StationSchemaTables();
    expected.sort();
    EXPECT_EQ(tables, expected);
    // The connection is closed and the handle dropped before removeDatabase, so no handle to it is
    // left.
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(u"tables"_qs);
  }
}

// A chain: two stations on one database, each in its own schema made by the head office with a
// role of its own; each is laid out by init as that role and checked on its own tables. A station
// whose role reaches other stations fails its check.
TEST_F(StationInit, ChainStationsInSchemasOfOneDatabaseCheckTheirOwnTables) {
  ASSERT_TRUE(postgres_error_.isEmpty()) << postgres_error_.toStdString();
  QString error;
  ASSERT_TRUE(postgres_->createDatabase(u"chain_init"_qs, &error)) << error.toStdString();
  {
    const QSqlDatabase admin = postgres_->connect(u"chain-admin"_qs, u"chain_init"_qs, &error);
    // Every role gets the same password; the error pointer is not used.
    const auto password = [](QString*) { return std::optional<QString>(u"Station-pw-1"_qs); };
    chain::ChainResult made = chain::InitChain(admin, password);
    // Stations are added only while the previous step worked, so made keeps the first failure.
    for (const QString& code : {u"st_a"_qs, u"st_b"_qs})
      if (made.ok) made = chain::AddStation(admin, code, password);
    ASSERT_TRUE(made.ok) << made.error.toStdString();
  }
  QSqlDatabase::removeDatabase(u"chain-admin"_qs);
  // The schema goes in the URL's schema option; the user is the role init connects as.
  const auto url = [&](const QString& user, const QString& password, const QString& schema) {
    return QStringLiteral("postgresql://%1:%2@127.0.0.1:%3/chain_init?sslmode=disable&schema=%4")
        .arg(user, password)
        .arg(postgres_->port())
        .arg(schema);
  };
  std::map<QString, station::StationRoot> roots;
  for (const QString& schema : {u"st_a"_qs, u"st_b"_qs}) {
    admin::StationSetup setup = SetupFor(parent.filePath(schema), host.port());
    // Each station connects as the role named after its schema.
    setup.database_url = url(schema, u"Station-pw-1"_qs, schema);
    QStringList done;
    ASSERT_TRUE(admin::InitStation(setup, &done, &error)) << error.toStdString();
    roots.emplace(schema, station::StationRoot(programs.path(), setup.folder));
    EXPECT_EQ(station::ResolveAlias(roots.at(schema)).schema, schema);
    const QList<admin::CheckLine> lines =
        admin::CheckStation(roots.at(schema), CheckOptionsForTests());
    EXPECT_TRUE(Faults(lines).isEmpty()) << Describe(lines).toStdString();
  }

  {
    QSqlDatabase db = postgres_->connect(u"drop"_qs, u"chain_init"_qs, &error);
    ASSERT_TRUE(db.isOpen()) << error.toStdString();
    QSqlQuery drop(db);
    // Removes a table from st_b only: st_b's check must fail on Tables and name holyday, and st_a
    // must stay clean.
    ASSERT_TRUE(drop.exec(u"DROP TABLE st_b.holyday CASCADE"_qs))
        << drop.lastError().text().toStdString();
    db.close();
  }
  QSqlDatabase::removeDatabase(u"drop"_qs);
  const QList<admin::CheckLine> b =
      admin::CheckStation(roots.at(u"st_b"_qs), CheckOptionsForTests());
  EXPECT_EQ(Faults(b), QList<admin::CheckItem>{admin::CheckItem::Tables})
      << Describe(b).toStdString();
  EXPECT_TRUE(Describe(b).contains(u"holyday"_qs)) << Describe(b).toStdString();
  const QList<admin::CheckLine> a =
      admin::CheckStation(roots.at(u"st_a"_qs), CheckOptionsForTests());
  EXPECT_TRUE(Faults(a).isEmpty()) << Describe(a).toStdString();

  // One role for every station, as chains set up before kelmar-chain had it: each station's
  // check names the others it can read.
  admin::StationSetup shared = SetupFor(parent.filePath(u"st_c"_qs), host.port());
  // The server's own user can read every schema, so the check reports Isolation and names the
  // other schemas it reaches.
  shared.database_url = url(postgres_->user(), postgres_->password(), u"st_c"_qs);
  QStringList done;
  ASSERT_TRUE(admin::InitStation(shared, &done, &error)) << error.toStdString();
  const QList<admin::CheckLine> c = admin::CheckStation(
      station::StationRoot(programs.path(), shared.folder), CheckOptionsForTests());
  EXPECT_EQ(Faults(c), QList<admin::CheckItem>{admin::CheckItem::Isolation})
      << Describe(c).toStdString();
  EXPECT_TRUE(Describe(c).contains(u"chain, st_a, st_b"_qs)) << Describe(c).toStdString();
}

TEST_F(StationInit, ExistingStationIsLeftAloneUnlessToldAndKeepsItsRows) {
  admin::StationSetup setup = SetupFor(parent.filePath(u"st"_qs), host.port());
  QStringList done;
  QString error;
  ASSERT_TRUE(admin::InitStation(setup, &done, &error)) << error.toStdString();
  const station::StationRoot root(setup.folder);
  {
    // Puts a row in the station database; the overwrite below must keep it.
    auto db = station::OpenStationDatabase(root, u"rows"_qs, &error);
    ASSERT_TRUE(db) << error.toStdString();
    QSqlQuery insert(*db);
    ASSERT_TRUE(insert.exec(u"INSERT INTO holyday (HolyDate) VALUES ('20261225')"_qs))
        << insert.lastError().text().toStdString();
    db->close();
  }
  QSqlDatabase::removeDatabase(u"rows"_qs);

  // A changed value without overwrite is refused with a pointer to --overwrite, and the settings
  // keep DM01.
  setup.van_code = u"NEW1"_qs;
  EXPECT_FALSE(admin::InitStation(setup, &done, &error));
  EXPECT_TRUE(error.contains(u"--overwrite"_qs)) << error.toStdString();
  EXPECT_EQ(station::ReadBranchSetting(root, u"VOREL_CODE"_qs), u"DM01"_qs);

  // With overwrite the settings take the new VAN code, while the database keeps the row added
  // above.
  setup.overwrite = true;
  ASSERT_TRUE(admin::InitStation(setup, &done, &error)) << error.toStdString();
  EXPECT_EQ(station::ReadBranchSetting(root, u"VOREL_CODE"_qs), u"NEW1"_qs);
  auto db = station::OpenStationDatabase(root, u"rows"_qs, &error);
  ASSERT_TRUE(db) << error.toStdString();
  QSqlQuery count(*db);
  ASSERT_TRUE(count.exec(u"SELECT COUNT(*) FROM holyday"_qs) && count.next());
  EXPECT_EQ(count.value(0).toInt(), 1);
  db->close();
}

TEST_F(StationInit, BadValuesAreRefusedBeforeAnythingIsWritten) {
  // Each case spoils one value; init must fail, name the option or the offending part in its
  // error, and create nothing.
  const struct {
    const char* what;
    std::function<void(admin::StationSetup&)> spoil;
    const char* named;
  } cases[] = {
      {"firm kind", [](auto& s) { s.firm_kind = u"2"_qs; }, "--firm-kind"},
      {"port", [](auto& s) { s.port = 0; }, "--port"},
      {"host with port", [](auto& s) { s.host = u"10.1.2.3:7001"_qs; }, "--host"},
      {"host as URL", [](auto& s) { s.host = u"tcp://van.example"_qs; }, "--host"},
      {"host with path", [](auto& s) { s.host = u"van.example/x"_qs; }, "--host"},
      {"host label", [](auto& s) { s.host = u"-van.example"_qs; }, "--host"},
      {"line break", [](auto& s) { s.van_password = u"pw\r\nPassword=1"_qs; }, "--van-password"},
      {"blank", [](auto& s) { s.bank_code = u" 0880"_qs; }, "--bank-code"},
      {"short bank code", [](auto& s) { s.bank_code = u"088"_qs; }, "--bank-code"},
      {"short VAN code", [](auto& s) { s.van_code = u"DM1"_qs; }, "--van-code"},
      {"not CP949", [](auto& s) { s.van_code = u"DM\U0001F600"_qs; }, "--van-code"},
      {"empty login", [](auto& s) { s.login_password = QString(); }, "--login-password"},
      {"not a URL", [](auto& s) { s.database_url = u"mysql://h/db"_qs; }, "postgresql://"},
      {"URL option", [](auto& s) { s.database_url = u"postgresql://h/db?sslmode=none"_qs; },
       "sslmode"},
      {"URL unknown option", [](auto& s) { s.database_url = u"postgresql://h/db?options=-c"_qs; },
       "options"},
      {"URL schema", [](auto& s) { s.database_url = u"postgresql://h/db?schema=St-1"_qs; }, "St-1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case uses the same folder; this works because no refused init creates it, which the
    // last check confirms.
    admin::StationSetup setup = SetupFor(parent.filePath(u"bad"_qs), host.port());
    c.spoil(setup);
    QStringList done;
    QString error;
    EXPECT_FALSE(admin::InitStation(setup, &done, &error));
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.named))) << error.toStdString();
    EXPECT_FALSE(QDir(setup.folder).exists());
  }
}

}  // namespace
