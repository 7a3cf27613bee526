/*
 * Tests StationRoot, which builds each path of a station folder from its root: the config files,
 * the send and receive archives split into month and day folders, and the temp and daily log
 * files. Path parts taken from data are checked by IsSafePathComponent, and the builders that use
 * them return an empty optional when a part is refused. StationRoot::locate picks the station
 * folder from an environment variable, a pointer file or the program folder. shellAsset prefers a
 * file in the station folder over the program's.
 */
#include "station_root.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using station::StationRoot;

TEST(StationPaths, BuildsTheStationTree) {
  const StationRoot root(QStringLiteral("/st"));
  EXPECT_EQ(root.configIni(), QStringLiteral("/st/config.ini"));
  EXPECT_EQ(root.comCfgIni(), QStringLiteral("/st/com_cfg.ini"));
  // The trade date's first six characters name the month folder and the next two the day folder.
  EXPECT_EQ(root.sendFile(QStringLiteral("20031215"), QStringLiteral("1234567")).value(),
            QStringLiteral("/st/send/200312/15/1234567.dat"));
  EXPECT_EQ(root.tempFile(QStringLiteral("007")).value(), QStringLiteral("/st/temp/007.txt"));
  // The two-digit year gets a 20 in front, so year 03 with month 12 gives folder 200312 and day 15
  // the folder under it.
  EXPECT_EQ(root.receiveArchiveFile(QStringLiteral("03"), QStringLiteral("12"),
                                    QStringLiteral("15"), QStringLiteral("AB12345"))
                .value(),
            QStringLiteral("/st/recv/200312/15/AB12345.dat"));
  // A log file sits in a year-and-month folder and is named by the day of the month.
  EXPECT_EQ(root.logDayFile(QDate(2026, 3, 7)), QStringLiteral("/st/log/202603/07.log"));
}

TEST(StationPaths, RefusesComponentsThatLeaveTheirFolder) {
  const StationRoot root(QStringLiteral("/st"));
  // An empty part, parent references, either slash and a drive-style colon are all refused.
  for (const char* bad : {"", "../x", "..", "a/b", "a\\b", "c:x"}) {
    SCOPED_TRACE(bad);
    const QString component = QString::fromLatin1(bad);
    EXPECT_FALSE(station::IsSafePathComponent(component));
    EXPECT_FALSE(root.sendFile(QStringLiteral("20031215"), component).has_value());
    EXPECT_FALSE(root.tempFile(component).has_value());
  }
  // A trade date too short to name a day folder gives no send file.
  EXPECT_FALSE(root.sendFile(QStringLiteral("200312"), QStringLiteral("1234567")).has_value());
  // A date whose day part holds dots and a slash is refused too, not just one that is too short.
  EXPECT_FALSE(root.sendFile(QStringLiteral("2003../"), QStringLiteral("1")).has_value());
  EXPECT_TRUE(station::IsSafePathComponent(u"1234567"));
}

TEST(StationPaths, StationFolderIsTheVariableElseThePackagesPointerFileElseTheProgramFolder) {
  QTemporaryDir dir;
  const QString pointer = dir.filePath(u"station"_qs);
  const QString missing = dir.filePath(u"none"_qs);
  const QString package = u"/opt/kelmarfb"_qs;
  const auto writePointer = [&](const QByteArray& content) {
    QFile file(pointer);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
  };
  // The pointer file holds an absolute folder followed by a newline.
  writePointer("/var/lib/kelmarfb\n");
  const struct {
    QString program;
    QString variable;
    QString pointer_file;
    QString station;
  } cases[] = {
      {package, u"/srv/st1"_qs, pointer, u"/srv/st1"_qs},
      {package, QString(), pointer, u"/var/lib/kelmarfb"_qs},
      {package + u"/"_qs, QString(), pointer, u"/var/lib/kelmarfb"_qs},
      {package, QString(), missing, package},
      // A build or a copy in a home folder keeps its own station, pointer or not.
      {u"/home/dev/kelmarfb/build/station"_qs, QString(), pointer,
       u"/home/dev/kelmarfb/build/station"_qs},
      {u"/opt/kelmarfb-copy"_qs, QString(), pointer, u"/opt/kelmarfb-copy"_qs},
      {u"/home/dev/copy"_qs, u"/srv/st1"_qs, pointer, u"/srv/st1"_qs},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE((c.program + u" -> "_qs + c.station).toStdString());
    // The variable wins when set; otherwise the pointer is followed only when the program folder,
    // once cleaned of a trailing slash, is the package folder itself, and failing that the program
    // folder is the station.
    const StationRoot root = StationRoot::locate(c.program, c.variable, c.pointer_file, package);
    // programPath is the cleaned program folder, whichever station folder is chosen.
    EXPECT_EQ(root.programPath(), QDir::cleanPath(c.program));
    EXPECT_EQ(root.path(), c.station);
    EXPECT_EQ(root.configIni(), c.station + u"/config.ini"_qs);
  }
  // Without a package folder on the machine nothing follows a pointer.
  EXPECT_EQ(StationRoot::locate(package, QString(), pointer, QString()).path(), package);
  // A pointer that names no absolute folder is not taken.
  for (const QByteArray& bad : {QByteArray(), QByteArray("relative/st\n"), QByteArray("\n")}) {
    // An empty file, a relative path and a lone newline all fall back to the program folder.
    writePointer(bad);
    EXPECT_EQ(StationRoot::locate(package, QString(), pointer, package).path(), package);
  }
}

TEST(StationPaths, ShellPicturesAndManualComeFromTheStationFolderFirst) {
  QTemporaryDir program, station;
  const StationRoot root(program.path(), station.path());
  // With no splash file in the station folder the program's copy is returned; once the station has
  // its own, that one is used.
  EXPECT_EQ(root.shellAsset(u"splash.jpg"_qs), program.filePath(u"splash.jpg"_qs));
  QFile own(station.filePath(u"splash.jpg"_qs));
  ASSERT_TRUE(own.open(QIODevice::WriteOnly));
  own.close();
  EXPECT_EQ(root.shellAsset(u"splash.jpg"_qs), station.filePath(u"splash.jpg"_qs));
  // programFile gives the path in the program folder.
  EXPECT_EQ(root.programFile(u"libVRRsaSeed.so"_qs), program.filePath(u"libVRRsaSeed.so"_qs));
}
