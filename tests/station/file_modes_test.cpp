/*
 * Checks the permissions station files and folders end up with. Folders get 02770 (setgid, shared
 * with the group, closed to others) and files get 0660. This holds both for paths programs create
 * after UseStationFileModes and for existing paths changed by ApplyStationMode, and GroupId
 * resolves group names.
 */
#include "file_modes.h"
#include "database.h"
#include "ini_file.h"
#include "link_settings.h"
#include "temp_station.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>

using namespace station;

namespace {

// A failed stat is recorded as a test failure but still returns the zero-initialised struct, so
// the later mode checks fail instead of reading uninitialised fields.
struct stat StatOf(const QString& path) {
  struct stat info {};
  EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
  return info;
}

// The mask 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type
// bits.
mode_t ModeOf(const QString& path) { return StatOf(path).st_mode & 07777; }

}  // namespace

TEST(StationFileModes, WhatTheProgramsCreateIsClosedToOthersAndSharedWithTheGroup) {
  // Called first so that it governs every file and folder created below.
  UseStationFileModes();
  TempStation st;
  ASSERT_TRUE(ApplyStationMode(st.path(), ::getegid()));
  // 02770 is setgid plus read, write and search for owner and group, and nothing for others.
  EXPECT_EQ(ModeOf(st.path()), 02770u);

  // A settings file written back for the first time, then rewritten.
  ASSERT_TRUE(WriteIniText(st.root().configIni(), u"지점"_qs, u"VOREL_PASS"_qs, u"pw1"_qs));
  EXPECT_EQ(ModeOf(st.root().configIni()), 0660u);
  // The rewrite must keep 0660 instead of falling back to a default mode.
  ASSERT_TRUE(SaveVanPassword(st.root(), "pw2"));
  EXPECT_EQ(ModeOf(st.root().configIni()), 0660u);

  // Log and archive folders made on the way, and a file in them.
  const QString month = st.root().logMonthDir(QDate(2026, 12, 17));
  ASSERT_TRUE(QDir().mkpath(month));
  EXPECT_EQ(ModeOf(st.root().logDir()), 02770u);
  EXPECT_EQ(ModeOf(month), 02770u);
  QFile log(st.root().logDayFile(QDate(2026, 12, 17)));
  ASSERT_TRUE(log.open(QIODevice::Append));
  log.close();
  EXPECT_EQ(ModeOf(log.fileName()), 0660u);
  EXPECT_EQ(StatOf(log.fileName()).st_gid, ::getegid());

  // The database file a program creates, and its journal while it is open.
  QSqlDatabase db = st.createDatabase();
  EXPECT_EQ(ModeOf(st.root().defaultDatabaseFile()), 0660u);
  // The -wal file exists while the connection is open in WAL mode, and it must get the same mode
  // as the database.
  EXPECT_EQ(ModeOf(st.root().defaultDatabaseFile() + u"-wal"_qs), 0660u);
}

TEST(StationFileModes, ModeAndGroupAreSetOnFilesAndFolders) {
  TempStation st;
  st.writeBytes(u"config.ini"_qs, "x");
  ::chmod(QFile::encodeName(st.path(u"config.ini"_qs)).constData(), 0644);
  // The file was set to 0644 just before, so 0660 shows the mode really changed: the group gains
  // write and others lose read.
  ASSERT_TRUE(ApplyStationMode(st.path(u"config.ini"_qs), ::getegid()));
  EXPECT_EQ(ModeOf(st.path(u"config.ini"_qs)), 0660u);
  // With nullopt the group is left unchanged, but the mode is still set.
  ASSERT_TRUE(ApplyStationMode(st.path(), std::nullopt));
  EXPECT_EQ(ModeOf(st.path()), 02770u);

  QString error;
  // A path that does not exist fails, and the error names the path.
  EXPECT_FALSE(ApplyStationMode(st.path(u"missing"_qs), std::nullopt, &error));
  EXPECT_TRUE(error.contains(u"missing"_qs)) << error.toStdString();
  EXPECT_FALSE(GroupId(u"no-such-group-kelmarfb-test"_qs).has_value());
  // root is a group on usual Unix systems, so its lookup must succeed, while the made-up name must
  // not resolve.
  EXPECT_TRUE(GroupId(u"root"_qs).has_value());
}
