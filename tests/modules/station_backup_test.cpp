// Backing up a station and restoring it: the archive holds the station whole and consistent, a
// restore brings a damaged station back byte for byte, and every archive or station that must not
// be restored is refused with the station left as it was.
#include "backup/station_backup.h"
#include "backup/database_snapshot.h"
#include "backup/tar_archive.h"
#include "file_modes.h"
#include "link_test_station.h"
#include "postgres_server.h"
#include "temp_station.h"
#include "waiting_transfers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSqlQuery>

namespace {

// Every file of the station folder by name, except what a backup leaves out on purpose: the
// database (compared by its rows), the archives, the lock files and a restore's aside folder.
QMap<QString, QByteArray> StationFiles(const QString& folder) {
  // Keys are paths relative to the station folder with '/' separators, so each prefix matches only
  // a top-level folder, and comparing two maps compares names and bytes together.
  QMap<QString, QByteArray> files;
  const QDir base(folder);
  // Only files are listed, so an empty folder never shows up here; the restore test checks one
  // separately. Hidden files are included.
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString name = base.relativeFilePath(it.next());
    if (name.startsWith(u"db/"_qs) || name.startsWith(u"backup/"_qs) ||
        name.startsWith(u"restore-aside-"_qs) || name.endsWith(u".lock"_qs))
      continue;
    QFile file(it.filePath());
    // A file that can't be read records a failure and goes in with empty bytes, so the comparison
    // still runs.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    files.insert(name, file.readAll());
  }
  return files;
}

// Top-level folders a restore moved the old station into; a refused restore must leave none.
QStringList AsideFolders(const QString& folder) {
  return QDir(folder).entryList({u"restore-aside-*"_qs}, QDir::Dirs);
}

// stat's result isn't checked: a missing path leaves info zeroed and gives mode 0. The mask keeps
// permission, setuid, setgid and sticky bits and drops the file type, matching the station mode
// constants.
mode_t ModeOf(const QString& path) {
  struct stat info {};
  ::stat(QFile::encodeName(path).constData(), &info);
  return info.st_mode & 07777;
}

const char* const kTables[] = {"kinhistory", "kouthistory", "kelmarin", "kelmarout"};

// Rows of all four tables end to end, each table ordered by its first three columns, so a
// comparison doesn't depend on how rows are stored.
QList<QStringList> AllRows(const QSqlDatabase& db) {
  QList<QStringList> rows;
  for (const char* table : kTables)
    rows += SqlRows(db, u"SELECT * FROM %1 ORDER BY 1, 2, 3"_qs.arg(QLatin1String(table)));
  return rows;
}

struct Entry {
  QString name;
  bool folder = false;
  QByteArray bytes;
};

// Collects every archive entry with its full contents. The first callback appends the entry, then
// returns a sink that appends each piece to the last entry. This relies on each entry's pieces
// arriving before the next entry starts.
QList<Entry> ReadEntries(const QString& archive) {
  QList<Entry> entries;
  QString error;
  const bool read = backup::ReadTarArchive(
      archive, 1 << 30,
      [&](const backup::TarEntry& e, QString*) -> std::optional<backup::TarSink> {
        entries.append({e.name, e.folder, {}});
        return backup::TarSink([&entries](QByteArrayView piece) {
          entries.last().bytes.append(piece);
          return true;
        });
      },
      [](const backup::TarEntry&, const QByteArray&, QString*) { return true; }, &error);
  EXPECT_TRUE(read) << error.toStdString();
  return entries;
}

// An ASSERT here returns from this helper only, so the calling test goes on after a failed write.
void WriteEntries(const QString& archive, const QList<Entry>& entries) {
  backup::TarWriter writer;
  QString error;
  ASSERT_TRUE(writer.open(archive, &error)) << error.toStdString();
  for (const Entry& e : entries)
    ASSERT_TRUE(e.folder ? writer.addFolder(e.name, &error)
                         : writer.addBytes(e.name, e.bytes, &error).has_value())
        << error.toStdString();
  ASSERT_TRUE(writer.close(&error)) << error.toStdString();
}

class StationBackup : public ::testing::Test {
 protected:
  void SetUp() override {
    // writeConfig with no code gives the station the code that later tests expect in archives,
    // AB12.
    t_.writeConfig();
    t_.station.writeComCfgIni(u"127.0.0.1"_qs, u"7001"_qs);
    db_ = t_.station.createDatabase(u"backup-fixture"_qs);
    const QDate day(2026, 12, 17);
    // Each waiting transfer leaves a file under send/ and its rows in the tables, which later
    // tests remove, look for or count.
    AddWaitingTransfer(t_.station, db_, day, {u"91"_qs, u"1000001"_qs, 14});
    AddWaitingTransfer(t_.station, db_, day, {u"01"_qs, u"2000001"_qs, 3});
    t_.station.writeBytes(u"recv/202612/16/1000009.dat"_qs, QByteArray(2000, 'R'));
    t_.station.writeBytes(u"log/202612/17.log"_qs, "A[09:00:00][connect]\r\n");
    t_.station.writeBytes(u"temp/20261217.txt"_qs, "partial");
    // Written as CP949 bytes, so a byte-for-byte restore also covers non-UTF-8 content.
    t_.station.writeCp949(u"readme.txt"_qs, u"지점 안내\n"_qs);
    // An empty folder; StationFiles can't see it, so the restore test checks it exists afterwards.
    QDir().mkpath(t_.station.path(u"log/202611"_qs));
  }

  backup::BackupResult Backup() {
    backup::BackupOptions options;
    options.program = u"test"_qs;
    // The archive goes into the station's own backup/ folder, which StationFiles skips, so it
    // never counts as station contents.
    return backup::BackupStation(t_.station.root(), t_.station.path(u"backup/"_qs), options);
  }

  backup::RestoreResult Restore(const QString& archive, bool answer = true,
                                bool other_station = false) {
    backup::RestoreOptions options;
    options.other_station = other_station;
    // The confirm callback counts how often the restore asks and gives the same answer each time.
    options.confirm = [&](const backup::BackupInfo&, const QString&) {
      ++questions_;
      return answer;
    };
    return backup::RestoreStation(t_.station.root(), archive, options);
  }

  // The fixture's connection stays closed over a restore, as the programs are.
  QSqlDatabase Reopen() {
    // database() with open false only looks up the fixture's connection, so closing it doesn't
    // reopen anything; a new name is used for the connection that follows.
    QSqlDatabase::database(u"backup-fixture"_qs, false).close();
    return t_.station.createDatabase(u"backup-after"_qs);
  }

  LinkTestStation t_;
  QSqlDatabase db_;
  int questions_ = 0;
};

TEST_F(StationBackup, RestoreBringsADamagedStationBackByteForByte) {
  // Files and rows are taken before the backup, so the restore must bring back exactly this state.
  const auto files = StationFiles(t_.station.path());
  const auto rows = AllRows(db_);
  const backup::BackupResult made = Backup();
  ASSERT_TRUE(made.ok) << made.text.toStdString();
  EXPECT_EQ(made.info.station, u"AB12"_qs);
  EXPECT_TRUE(backup::VerifyArchive(made.archive).ok);
  // The archive itself gets the station file mode.
  EXPECT_EQ(ModeOf(made.archive), station::kStationFileMode);

  // Damage of every kind: settings written over, files lost and added, rows lost and changed.
  t_.station.writeBytes(u"com_cfg.ini"_qs, "garbage");
  QFile::remove(t_.station.path(u"send/202612/17/1000001.dat"_qs));
  QDir(t_.station.path(u"log"_qs)).removeRecursively();
  t_.station.writeBytes(u"recv/202612/18/stray.dat"_qs, "stray");
  QSqlQuery(db_).exec(u"DELETE FROM kelmarin"_qs);
  QSqlQuery(db_).exec(u"UPDATE kouthistory SET Status = '9'"_qs);
  // Closing the connection keeps the restore from finding the database held open.
  db_.close();

  const backup::RestoreResult restored = Restore(made.archive);
  ASSERT_EQ(restored.outcome, backup::RestoreOutcome::Restored) << restored.text.toStdString();
  // One question per restore.
  EXPECT_EQ(questions_, 1);
  EXPECT_EQ(StationFiles(t_.station.path()), files);
  EXPECT_EQ(AllRows(Reopen()), rows);
  EXPECT_TRUE(QDir(t_.station.path(u"log/202611"_qs)).exists());
  // Restored files and folders get the station modes, including the database file.
  EXPECT_EQ(ModeOf(t_.station.path(u"com_cfg.ini"_qs)), station::kStationFileMode);
  EXPECT_EQ(ModeOf(t_.station.path(u"send/202612"_qs)), station::kStationFolderMode);
  EXPECT_EQ(ModeOf(t_.station.path(u"db/kelmarfb.db"_qs)), station::kStationFileMode);
  // The damaged station is kept aside, nothing of it lost.
  EXPECT_EQ(QFile(restored.aside + u"/recv/202612/18/stray.dat"_qs).size(), 5);
  EXPECT_TRUE(QFile::exists(restored.aside + u"/db/kelmarfb.db"_qs));
}

TEST_F(StationBackup, SnapshotHoldsABookingWholeOrNotAtAll) {
  // A booking under way in another connection: the snapshot has none of it until it commits.
  QSqlDatabase booking = t_.station.createDatabase(u"booking"_qs);
  QSqlQuery q(booking);
  ASSERT_TRUE(q.exec(u"BEGIN"_qs));
  ASSERT_TRUE(q.exec(u"UPDATE kinhistory SET Status = '2'"_qs));
  ASSERT_TRUE(q.exec(u"UPDATE kelmarin SET Send_recv = '1'"_qs));
  // Takes a snapshot to a named file and opens it under a connection of the same name.
  // group_concat of DISTINCT values gives one value only when every row agrees, so a snapshot
  // holding part of the booking would show two values.
  const auto snapshotRows = [&](const QString& name) {
    QString error;
    const QString path = t_.station.path(name);
    EXPECT_TRUE(backup::TakeDatabaseSnapshot(t_.station.root(), path, &error))
        << error.toStdString();
    QSqlDatabase copy = QSqlDatabase::addDatabase(u"QSQLITE"_qs, name);
    copy.setDatabaseName(path);
    EXPECT_TRUE(copy.open());
    const auto rows = SqlRows(copy,
                              u"SELECT (SELECT group_concat(DISTINCT Status) FROM kinhistory), "
                              u"(SELECT group_concat(DISTINCT Send_recv) FROM kelmarin)"_qs);
    copy.close();
    return rows;
  };
  // Taken while the booking is uncommitted: the values from before its updates.
  EXPECT_EQ(snapshotRows(u"during.db"_qs), (QList<QStringList>{{u"1"_qs, u"0"_qs}}));
  ASSERT_TRUE(q.exec(u"COMMIT"_qs));
  EXPECT_EQ(snapshotRows(u"after.db"_qs), (QList<QStringList>{{u"2"_qs, u"1"_qs}}));
  // Removed only after the connections are closed and out of scope.
  QSqlDatabase::removeDatabase(u"during.db"_qs);
  QSqlDatabase::removeDatabase(u"after.db"_qs);
}

TEST_F(StationBackup, ABackupDuringASendRunHoldsTheStationAfterTheRun) {
  // Four more transfers dated today, so the run has them to send along with the two from SetUp.
  for (const WaitingTransfer& transfer :
       {WaitingTransfer{u"91"_qs, u"3000001"_qs, 25}, WaitingTransfer{u"70"_qs, u"3000002"_qs, 12},
        WaitingTransfer{u"92"_qs, u"4000001"_qs, 30}, WaitingTransfer{u"01"_qs, u"4000002"_qs, 8}})
    AddWaitingTransfer(t_.station, db_, QDate::currentDate(), transfer);
  t_.clock.set(QDateTime::currentDateTime());
  ASSERT_TRUE(t_.startHost()) << t_.host_error.toStdString();
  // The program folder is the program's own: the station's cipher library and key are beside it.
  const QString vanlink = t_.station.path(u"vanlink"_qs);
  // The program is copied into the station folder, beside the station's own cipher library and
  // key.
  ASSERT_TRUE(QFile::copy(QStringLiteral(STATION_BUILD_DIR "/vanlink"), vanlink));
  QProcess run;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(u"KELMARFB_ROOT"_qs, t_.station.path());
  run.setProcessEnvironment(env);
  run.start(vanlink, {u"--send"_qs});
  // The lock file shows the run has started and holds the station, so the backup below overlaps
  // the run.
  ASSERT_TRUE(LinkTestStation::waitUntil(
      [&] { return QFile::exists(t_.station.path(u"vanlink.lock"_qs)); }, 20000));

  backup::BackupOptions options;
  // The backup waits up to two minutes for the run's lock, so the archive holds the station as the
  // run left it.
  options.lock_wait = std::chrono::seconds(120);
  const backup::BackupResult made =
      backup::BackupStation(t_.station.root(), t_.station.path(u"backup/"_qs), options);
  ASSERT_TRUE(made.ok) << made.text.toStdString();
  ASSERT_TRUE(run.waitForFinished(5000));
  EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();

  // Restored elsewhere, the archive shows every file of the run sent and booked whole.
  TempStation elsewhere;
  // Default options carry no confirm callback, and a station with no data of its own is restored
  // into.
  const backup::RestoreResult restored = backup::RestoreStation(elsewhere.root(), made.archive, {});
  ASSERT_EQ(restored.outcome, backup::RestoreOutcome::Restored) << restored.text.toStdString();
  const QSqlDatabase copy = elsewhere.createDatabase(u"restored-run"_qs);
  // Six transfers in all, two from SetUp and four added, and every one has Status '2'.
  EXPECT_EQ(SqlRows(copy,
                    u"SELECT Status, COUNT(*) FROM (SELECT Status FROM kinhistory UNION ALL "
                    u"SELECT Status FROM kouthistory) GROUP BY Status"_qs),
            (QList<QStringList>{{u"2"_qs, u"6"_qs}}));
  EXPECT_EQ(SqlRows(copy,
                    u"SELECT COUNT(*) FROM (SELECT Send_recv FROM kelmarin UNION ALL "
                    u"SELECT Send_recv FROM kelmarout) WHERE Send_recv <> '1'"_qs),
            (QList<QStringList>{{u"0"_qs}}));
}

TEST_F(StationBackup, RefusesWhatMustNotBeRestoredAndLeavesTheStationAlone) {
  const backup::BackupResult made = Backup();
  ASSERT_TRUE(made.ok) << made.text.toStdString();
  // The good archive is read once; each tampered case edits a copy of its entries.
  const QList<Entry> good = ReadEntries(made.archive);
  // The bad archive sits inside the station folder; each case rewrites it before the station's
  // files are recorded, so it doesn't count as a change.
  const QString bad = t_.station.path(u"bad.tar.gz"_qs);
  const auto tampered = [&](const std::function<void(QList<Entry>&)>& edit) {
    QList<Entry> entries = good;
    edit(entries);
    // The old bad archive is removed first so the writer starts a new file.
    QFile::remove(bad);
    WriteEntries(bad, entries);
    return bad;
  };
  const auto index = [&](const QList<Entry>& entries, const QString& name) {
    for (qsizetype i = 0; i < entries.size(); ++i)
      if (entries[i].name == name) return i;
    // On a missing name the test records a failure and edits entry 0, so the loop still runs.
    ADD_FAILURE() << name.toStdString();
    return qsizetype(0);
  };

  struct Case {
    const char* what;
    std::function<QString()> archive;
    // Cases run in order and share state: the lock taken in one case is released in the next, the
    // sqlite3 reader started there ends in the case after, and the final case writes the config
    // back.
    std::function<void()> station;  // makes the station refuse
    backup::RestoreOutcome outcome;
    const char* says;
  };
  // Its .lock file is skipped by StationFiles, so holding it doesn't change the station's recorded
  // files.
  QLockFile held(t_.station.path(u"vanlink.lock"_qs));
  QProcess reader;
  const Case cases[] = {
      {"a changed file",
       [&] {
         // One added byte breaks config.ini's checksum.
         return tampered([&](QList<Entry>& e) { e[index(e, u"config.ini"_qs)].bytes += ' '; });
       },
       {},
       backup::RestoreOutcome::BadArchive,
       "체크섬이 맞지 않습니다: config.ini"},
      {"a file left out",
       [&] {
         return tampered(
             [&](QList<Entry>& e) { e.removeAt(index(e, u"send/202612/17/2000001.dat"_qs)); });
       },
       {},
       backup::RestoreOutcome::BadArchive,
       "빠진 파일이 있습니다: send/202612/17/2000001.dat"},
      {"a file added",
       [&] {
         // An entry absent from the backup's own list of files.
         return tampered([&](QList<Entry>& e) { e.prepend({u"send/x.dat"_qs, false, "x"}); });
       },
       {},
       backup::RestoreOutcome::BadArchive,
       "없는 파일이 있습니다: send/x.dat"},
      {"a way out of the station",
       [&] {
         return tampered([&](QList<Entry>& e) { e.prepend({u"send/../../evil"_qs, false, "x"}); });
       },
       {},
       backup::RestoreOutcome::BadArchive,
       "있을 수 없는 항목입니다: send/../../evil"},
      {"a torn archive",
       [&] {
         // Half of a good archive, cut so the compressed stream ends early.
         QFile::remove(bad);
         QFile::copy(made.archive, bad);
         QFile file(bad);
         file.open(QIODevice::ReadWrite);
         file.resize(file.size() / 2);
         return bad;
       },
       {},
       backup::RestoreOutcome::BadArchive,
       "보관 파일"},
      {"another station", [&] { return made.archive; }, [&] { t_.writeConfig(u"ZZ99"_qs); },
       backup::RestoreOutcome::OtherStation,
       "다른 지점(VOREL 코드 AB12)의 백업입니다. 이 지점은 ZZ99 입니다."},
      {"an exchange under way", [&] { return made.archive; }, [&] { ASSERT_TRUE(held.tryLock(0)); },
       backup::RestoreOutcome::StationBusy, "진행 중"},
      {"a program holding the database open", [&] { return made.archive; },
       [&] {
         held.unlock();
         // The sqlite3 shell opens the station database; waiting for its answer proves the file is
         // open before the restore runs.
         reader.start(u"sqlite3"_qs, {t_.station.path(u"db/kelmarfb.db"_qs)});
         reader.write("SELECT COUNT(*) FROM kinhistory;\n");
         ASSERT_TRUE(reader.waitForReadyRead(10000));
       },
       backup::RestoreOutcome::StationBusy, "데이터베이스를 열어 두고 있습니다"},
      {"the clerk's no", [&] { return made.archive; },
       [&] {
         // Closing its input ends sqlite3, releasing the database before the declined case.
         reader.closeWriteChannel();
         ASSERT_TRUE(reader.waitForFinished(10000));
         t_.writeConfig();
       },
       backup::RestoreOutcome::Declined, "복원을 취소했습니다."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.station) c.station();
    // The station is changed first, then the archive is made, and only then are the files
    // recorded.
    const QString archive = c.archive();
    const auto before = StationFiles(t_.station.path());
    // Every case answers no, so only the declined case gets as far as the question; the others are
    // refused before it.
    const backup::RestoreResult result = Restore(archive, false);
    EXPECT_EQ(result.outcome, c.outcome) << result.text.toStdString();
    EXPECT_TRUE(result.text.contains(QString::fromUtf8(c.says))) << result.text.toStdString();
    EXPECT_EQ(StationFiles(t_.station.path()), before);
    EXPECT_EQ(AsideFolders(t_.station.path()), QStringList());
  }
  EXPECT_FALSE(QFile::exists(t_.station.path(u"../evil"_qs)));
  // Told to, a restore takes another station's archive.
  EXPECT_EQ(Restore(made.archive, true, true).outcome, backup::RestoreOutcome::Restored);
}

TEST_F(StationBackup, OnAChainsCentralDatabaseOnlySettingsAndFilesTravel) {
  // A Postgres server stands in for the chain's central database that database.ini points to.
  PostgresServer pg;
  ASSERT_TRUE(pg.start()) << pg.error().toStdString();
  ASSERT_TRUE(pg.createDatabase(u"chain"_qs));
  t_.station.writeBytes(u"database.ini"_qs, pg.databaseIni(u"chain"_qs));
  const backup::BackupResult made = Backup();
  ASSERT_TRUE(made.ok) << made.text.toStdString();
  EXPECT_TRUE(made.text.contains(u"본사가 백업합니다"_qs)) << made.text.toStdString();
  EXPECT_EQ(made.info.database, backup::DatabasePart::HeadOffice);
  // The database is the head office's to back up, so no db/ entry goes into the archive.
  for (const Entry& e : ReadEntries(made.archive)) EXPECT_FALSE(e.name.startsWith(u"db/"_qs));
  const QByteArray database = t_.station.readBytes(u"db/kelmarfb.db"_qs);

  t_.station.writeBytes(u"config.ini"_qs, "damaged");
  // The local database file must come through the restore unchanged, since the archive holds no
  // database.
  const backup::RestoreResult restored = Restore(made.archive, true, true);
  ASSERT_EQ(restored.outcome, backup::RestoreOutcome::Restored) << restored.text.toStdString();
  EXPECT_TRUE(restored.text.contains(u"설정과 파일만 복원했습니다"_qs));
  EXPECT_NE(t_.station.readBytes(u"config.ini"_qs), "damaged");
  EXPECT_EQ(t_.station.readBytes(u"db/kelmarfb.db"_qs), database);
}

TEST(StationArchives, KeepsTheNewestOfAFolder) {
  TempStation st;
  // Written out of date order, so creation order alone can't give the expected results; notes.txt
  // doesn't match the archive name pattern.
  for (const char* name :
       {"kelmarfb-AB12-20261215-203000.tar.gz", "kelmarfb-AB12-20261217-203000.tar.gz",
        "kelmarfb-AB12-20261216-203000.tar.gz", "notes.txt"})
    st.writeBytes(QString::fromLatin1(name), "x");
  // Keeping two removes only the oldest archive and returns its path.
  EXPECT_EQ(backup::PruneArchives(st.path(), 2),
            QStringList{st.path(u"kelmarfb-AB12-20261215-203000.tar.gz"_qs)});
  // What remains is listed newest first, and the unrelated file is left alone.
  EXPECT_EQ(backup::StationArchives(st.path()),
            (QStringList{st.path(u"kelmarfb-AB12-20261217-203000.tar.gz"_qs),
                         st.path(u"kelmarfb-AB12-20261216-203000.tar.gz"_qs)}));
  EXPECT_TRUE(QFile::exists(st.path(u"notes.txt"_qs)));
}

}  // namespace
