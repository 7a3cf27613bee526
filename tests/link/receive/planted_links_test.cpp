// The link program's own writes in the station folder follow no link a clerk planted there: the
// receive temp file and the traffic log, each with a link to nothing and to an existing file, and
// with a link in place of their folder. What the links point at stays as it was.
#include "receive/receive_temp_file.h"
#include "temp_station.h"
#include "session/traffic_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Reads the whole file, or the marker "(none)" when it cannot be opened, so a missing file never
// compares equal to expected bytes while an empty file reads as empty.
QByteArray Bytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

// lstat reports a link's own mode, not its target's. The mask keeps permission, setuid, setgid and
// sticky bits, so a regular file with owner read and write gives 0600. A failed lstat gives 0.
mode_t ModeOf(const QString& path) {
  struct stat info {};
  return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Each test gets a station folder plus a separate folder holding an empty "folder" and a file
// "file"; links planted in the station point there, and "nothing" names a target that is never
// created by the setup.
class PlantedLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QDir().mkpath(outside_.filePath(u"folder"_qs)));
    QFile file(outside_.filePath(u"file"_qs));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not the station's\n");
    file.close();
    // The fixed 0600 mode lets ExpectOutsideUntouched notice a permission change made through a
    // link.
    QFile::setPermissions(file.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  }
  // A write that followed a link would change the file's bytes or mode, create "nothing", or leave
  // an entry in "folder"; each of these is checked.
  void ExpectOutsideUntouched() {
    EXPECT_EQ(Bytes(outside_.filePath(u"file"_qs)), QByteArray("not the station's\n"));
    EXPECT_EQ(ModeOf(outside_.filePath(u"file"_qs)), 0600u);
    EXPECT_FALSE(QFileInfo::exists(outside_.filePath(u"nothing"_qs)));
    EXPECT_EQ(
        QDir(outside_.filePath(u"folder"_qs)).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
        QStringList());
  }
  // Whatever stands at the station path is removed first, so a link can replace an earlier file or
  // link. The parent folders are made so a link can stand where the program's own file or folder
  // would be.
  QString Link(const QString& name, const QString& target) {
    const QString path = st_.path(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    EXPECT_TRUE(QFile::link(outside_.filePath(target), path));
    return path;
  }

  TempStation st_;
  QTemporaryDir outside_;
};

TEST_F(PlantedLinks, ReceiveTempFileReplacesALinkAndRefusesALinkedFolder) {
  const QString path =
      *vanlink::receive::ReceiveTempPath(st_.root(), u"S1"_qs, u"20261216"_qs, u"0001"_qs);
  for (const QString& target : {u"nothing"_qs, u"file"_qs}) {
    SCOPED_TRACE(target.toStdString());
    Link(QStringLiteral("temp/") + QFileInfo(path).fileName(), target);
    QFile file;
    // Creation must succeed over each kind of link, and afterwards the path is a plain file
    // holding the written record with CRLF appended.
    ASSERT_TRUE(vanlink::receive::CreateReceiveTempFile(file, st_.root(), path));
    ASSERT_TRUE(vanlink::receive::WriteReceivedRecord(file, "record"));
    file.close();
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_EQ(Bytes(path), QByteArray("record\r\n"));
    ExpectOutsideUntouched();
  }
  // With the temp folder itself replaced by a link to the outside folder, creation must fail
  // rather than write through it.
  QDir(st_.path(u"temp"_qs)).removeRecursively();
  Link(u"temp"_qs, u"folder"_qs);
  QFile file;
  EXPECT_FALSE(vanlink::receive::CreateReceiveTempFile(file, st_.root(), path));
  ExpectOutsideUntouched();
}

TEST_F(PlantedLinks, TrafficLogWritesNothingThroughALink) {
  const QDateTime now(QDate(2026, 12, 16), QTime(9, 0));
  const QByteArray root = QFile::encodeName(st_.path());
  const auto append = [&] {
    return vanlink::AppendTrafficRecord(root, now, vanlink::kLogEvent, {}, {}, 0, "event");
  };
  for (const QString& target : {u"nothing"_qs, u"file"_qs}) {
    SCOPED_TRACE(target.toStdString());
    // The day file's path follows now: month folder 202612, file 16.log.
    const QString day = Link(u"log/202612/16.log"_qs, target);
    EXPECT_EQ(append(), vanlink::LogWrite::CannotOpen);
    ExpectOutsideUntouched();
    // Removing the link lets the next target start from an empty place.
    QFile::remove(day);
  }
  for (const QString& folder : {u"log/202612"_qs, u"log"_qs}) {
    SCOPED_TRACE(folder.toStdString());
    QDir(st_.path(u"log"_qs)).removeRecursively();
    Link(folder, u"folder"_qs);
    EXPECT_EQ(append(), vanlink::LogWrite::CannotOpen);
    ExpectOutsideUntouched();
  }
  // With the last link removed the same append succeeds, so the earlier CannotOpen results came
  // from the links and not from a broken setup.
  QFile::remove(st_.path(u"log"_qs));
  EXPECT_EQ(append(), vanlink::LogWrite::Written);
}

}  // namespace
