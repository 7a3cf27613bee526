// Links planted in the station folder lead nowhere. Any member of the clerks' group may put a
// symbolic link in place of a settings file, the database or a folder; init (run by root), check
// and the programs (run by root or another clerk) refuse the folder instead of writing, replacing
// or changing the mode of what the link points at. Each link points once at nothing (a file the
// runner would create) and once at an existing file or folder outside the station.
#include "admin_fixture.h"
#include "no_follow.h"
#include "station_root.h"
#include "unprivileged_user.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>

using namespace admintest;

namespace {

const QString kGroup = u"kelmar-test-clerks"_qs;
const QString kClerk = u"kelmar-test-clerk"_qs;

struct Target {
  QByteArray bytes;
  mode_t mode = 0;
  bool exists = false;
};

Target TargetOf(const QString& path) {
  Target t;
  struct stat info {};
  t.exists = ::lstat(QFile::encodeName(path).constData(), &info) == 0;
  t.mode = info.st_mode & 07777;
  QFile file(path);
  if (file.open(QIODevice::ReadOnly)) t.bytes = file.readAll();
  return t;
}

bool operator==(const Target& a, const Target& b) {
  return a.exists == b.exists && a.mode == b.mode && a.bytes == b.bytes;
}

class StationLinks : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CanRunAsOtherUsers()) << "runs the programs as root and as a clerk: run as root";
    ASSERT_EQ(RunAsUser(kClerk, {kGroup}, u"true"_qs).exit_code, 0);
    ASSERT_EQ(::chmod(QFile::encodeName(parent_.path()).constData(), 0711), 0);
    setup_ = SetupFor(parent_.filePath(u"station"_qs), host_.port());
    setup_.group = kGroup;
    QStringList done;
    QString error;
    ASSERT_TRUE(admin::InitStation(setup_, &done, &error)) << error.toStdString();
    setup_.overwrite = true;
    outside_ = parent_.filePath(u"outside"_qs);
    ASSERT_TRUE(QDir().mkpath(outside_ + u"/folder"_qs));
    QFile victim(outside_ + u"/file"_qs);
    ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
    victim.write("root's own file\n");
    victim.close();
    ASSERT_EQ(::chmod(QFile::encodeName(outside_ + u"/file"_qs).constData(), 0640), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(outside_ + u"/folder"_qs).constData(), 0750), 0);
  }

  // Puts a link in place of the station's entry `name`, pointing at `target`.
  void Plant(const QString& name, const QString& target) {
    const QString path = setup_.folder + u'/' + name;
    if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
      QDir(path).removeRecursively();
    else
      QFile::remove(path);
    ASSERT_TRUE(QFile::link(target, path)) << path.toStdString();
  }

  QList<std::pair<QString, Target>> Outside() const {
    QList<std::pair<QString, Target>> all;
    for (const QString& name : {u"file"_qs, u"folder"_qs, u"nothing"_qs, u"folder/kelmarfb.db"_qs})
      all.append({name, TargetOf(outside_ + u'/' + name)});
    return all;
  }

  QTemporaryDir parent_;
  ListeningHost host_;
  admin::StationSetup setup_;
  QString outside_;
};

TEST_P(StationLinks, InitCheckAndTheProgramsRefuseTheFolderAndChangeNothingOutside) {
  const QString name = QString::fromLatin1(GetParam());
  const QString path = setup_.folder + u'/' + name;
  const bool folder = !name.contains(u'.');
  for (const QString& target :
       {outside_ + u"/nothing"_qs, outside_ + (folder ? u"/folder"_qs : u"/file"_qs)}) {
    SCOPED_TRACE((name + u" -> "_qs + target).toStdString());
    ASSERT_NO_FATAL_FAILURE(Plant(name, target));
    const auto before = Outside();

    QStringList done;
    QString error;
    EXPECT_FALSE(admin::InitStation(setup_, &done, &error));
    EXPECT_TRUE(error.contains(path)) << error.toStdString();

    admin::CheckOptions options = CheckOptionsForTests();
    options.group = kGroup;
    const QList<admin::CheckLine> lines =
        admin::CheckStation(station::StationRoot(setup_.folder), options);
    bool named = false;
    for (const admin::CheckLine& line : lines)
      named = named || (!line.ok && line.item == admin::CheckItem::StationModes &&
                        line.text.contains(u"심볼릭 링크"_qs) && line.text.contains(path));
    EXPECT_TRUE(named) << Describe(lines).toStdString();

    const QStringList send{u"KELMARFB_ROOT="_qs + setup_.folder,
                           QStringLiteral(STATION_BUILD_DIR "/vanlink"), u"--send"_qs};
    for (const UserRun& run : {RunAsUser(u"root"_qs, {}, u"env"_qs, send),
                               RunAsUser(kClerk, {kGroup}, u"env"_qs, send)}) {
      EXPECT_NE(run.exit_code, 0) << run.output.data();
    }
    EXPECT_EQ(Outside(), before);
    EXPECT_TRUE(QFileInfo(path).isSymLink());
  }
}

INSTANTIATE_TEST_SUITE_P(Entries, StationLinks,
                         ::testing::Values("config.ini", "com_cfg.ini", "database.ini",
                                           "db/kelmarfb.db", "db", "log", "temp", "send", "recv"),
                         [](const auto& entry) {
                           std::string name = entry.param;
                           for (char& c : name)
                             if (c == '.' || c == '/') c = '_';
                           return name;
                         });

}  // namespace
