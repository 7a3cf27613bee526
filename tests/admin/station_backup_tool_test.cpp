// kelmar-station backup and restore as an administrator and the daily timer run them.
#include "temp_station.h"
#include "tool_arguments.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace {

// An open failure is counted as a test failure, but the function still returns, giving empty text.
QString ReadText(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return QString::fromUtf8(file.readAll());
}

// The value of the first "key=" line of a unit file.
QString UnitValue(const QString& unit, const QString& key) {
  // The key is escaped so that its characters match literally. MultilineOption makes ^ and $ match
  // at each line, and only the first matching line is used. The capture runs to the end of the
  // line, and the result is empty when no line has the key.
  const QRegularExpression line(u"^"_qs + QRegularExpression::escape(key) + u"=(.*)$"_qs,
                                QRegularExpression::MultilineOption);
  return line.match(unit).captured(1);
}

TEST(BackupTimer, RunsABackupTheToolTakesIntoTheStationsOwnFolderAndIsNotEnabled) {
  const QString service =
      ReadText(u"" STATION_SOURCE_DIR "/package/systemd/kelmarfb-backup.service"_qs);
  const QString timer =
      ReadText(u"" STATION_SOURCE_DIR "/package/systemd/kelmarfb-backup.timer"_qs);
  // Splits the command on single spaces and drops empty parts, so runs of spaces give no empty
  // arguments.
  QStringList exec = UnitValue(service, u"ExecStart"_qs).split(u' ', Qt::SkipEmptyParts);
  ASSERT_FALSE(exec.isEmpty());
  EXPECT_EQ(exec.takeFirst(), u"/opt/kelmarfb/kelmar-station"_qs);
  // A stream with no device, handed to the parser as its output stream.
  QTextStream none;
  const admin::ToolCommand command = admin::ParseToolArguments(exec, none);
  // Null unless the service's arguments parse as a backup command; the ASSERT stops before any
  // dereference.
  const auto* backup = std::get_if<admin::BackupCommand>(&command);
  ASSERT_NE(backup, nullptr) << exec.join(u' ').toStdString();
  EXPECT_EQ(backup->folder, u"/var/lib/kelmarfb"_qs);
  EXPECT_TRUE(backup->target.endsWith(u'/'));
  // The backup target has to lie inside the path the unit lets the service write; the test treats
  // the ReadWritePaths value as a single path.
  EXPECT_TRUE(backup->target.startsWith(UnitValue(service, u"ReadWritePaths"_qs)));
  EXPECT_GT(backup->keep, 0);
  EXPECT_GT(backup->wait_seconds, 0);
  EXPECT_EQ(UnitValue(service, u"SupplementaryGroups"_qs), u"kelmarfb"_qs);
  EXPECT_EQ(UnitValue(service, u"UMask"_qs), u"0007"_qs);
  EXPECT_EQ(UnitValue(service, u"Type"_qs), u"oneshot"_qs);

  EXPECT_FALSE(UnitValue(timer, u"OnCalendar"_qs).isEmpty());
  EXPECT_EQ(UnitValue(timer, u"Persistent"_qs), u"true"_qs);
  EXPECT_EQ(UnitValue(timer, u"WantedBy"_qs), u"timers.target"_qs);
  // Shipped disabled: no command the package runs on installing enables a timer.
  const QRegularExpression enabling(u"^[^#]*\\benable\\b"_qs, QRegularExpression::MultilineOption);
  // Matches "enable" as a whole word before any '#' on a line, so comments that mention enabling
  // do not count.
  EXPECT_FALSE(
      ReadText(u"" STATION_SOURCE_DIR "/package/debian/postinst.in"_qs).contains(enabling));
}

class BackupTool : public ::testing::Test {
 protected:
  void SetUp() override {
    // The station code AB12 is what the archive names below carry.
    st_.writeConfigIni({{u"VOREL_CODE"_qs, u"AB12"_qs}});
    // Closed, as the programs are when an administrator restores.
    st_.createDatabase().close();
  }

  int Run(const QStringList& arguments) {
    QProcess p;
    p.start(u"" STATION_BUILD_DIR "/kelmar-station"_qs, arguments);
    // Closing standard input leaves the tool without a terminal, so any question it asked would
    // get end of input.
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60000));
    // Both streams are joined so the checks find a message wherever the tool printed it.
    out_ = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return p.exitCode();
  }

  TempStation st_;
  QString out_;
};

TEST_F(BackupTool, BacksUpKeepsTheNewestAndRestoresOnlyWhenTold) {
  const QString folder = st_.path(u"backup"_qs);
  // Two old archives, plus the one the backup makes, give three. With --keep 2, the oldest by the
  // date in its name (20200101) is deleted.
  for (const char* old :
       {"kelmarfb-AB12-20200101-203000.tar.gz", "kelmarfb-AB12-20200102-203000.tar.gz"})
    st_.writeBytes(u"backup/"_qs + QString::fromLatin1(old), "old");
  ASSERT_EQ(Run({u"backup"_qs, st_.path(), folder + u'/', u"--keep"_qs, u"2"_qs}), 0)
      << out_.toStdString();
  EXPECT_TRUE(out_.contains(
      u"지난 보관 파일을 지웠습니다: %1/kelmarfb-AB12-20200101-203000.tar.gz"_qs.arg(folder)))
      << out_.toStdString();
  // Sorted by name, the remaining old archive comes first and the new one, which has a later date
  // in its name, second.
  const QStringList left = QDir(folder).entryList(QDir::Files, QDir::Name);
  ASSERT_EQ(left.size(), 2);
  EXPECT_EQ(left[0], u"kelmarfb-AB12-20200102-203000.tar.gz"_qs);
  const QString archive = folder + u'/' + left[1];

  // Damages the settings so a restore that really ran would be visible.
  st_.writeBytes(u"config.ini"_qs, "damaged");
  // Not on a terminal and not told --yes: nothing asked, nothing changed.
  EXPECT_EQ(Run({u"restore"_qs, st_.path(), archive}), 1);
  EXPECT_TRUE(out_.contains(u"--yes"_qs)) << out_.toStdString();
  EXPECT_EQ(st_.readBytes(u"config.ini"_qs), "damaged");
  // With --yes the restore goes ahead and brings back the settings saved in the archive.
  ASSERT_EQ(Run({u"restore"_qs, st_.path(), archive, u"--yes"_qs, u"--other-station"_qs}), 0)
      << out_.toStdString();
  EXPECT_TRUE(st_.readBytes(u"config.ini"_qs).contains("VOREL_CODE=AB12"));

  // A --keep value that is not a number is a usage error, exit status 2.
  EXPECT_EQ(Run({u"backup"_qs, st_.path(), folder + u'/', u"--keep"_qs, u"many"_qs}), 2);
}

}  // namespace
