// What the station's modes and group let a user do: a member of the clerks' group works in the
// station folder, anyone else can neither read nor change it. Root reads every file whatever its
// mode, so the users under test are unprivileged ones.
#include "admin_fixture.h"
#include "station_root.h"
#include "unprivileged_user.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QDirIterator>
#include <QFile>
#include <functional>

using namespace admintest;

namespace {

const QString kGroup = u"kelmar-test-clerks"_qs;
const QString kClerk = u"kelmar-test-clerk"_qs;
const QString kOutsider = u"kelmar-test-outsider"_qs;
const QString kNewClerk = u"kelmar-test-newclerk"_qs;

TEST(StationAccess, GroupMemberWorksAndAnOutsiderCannotRead) {
  ASSERT_TRUE(CanRunAsOtherUsers())
      << "this test switches users and must run as root (scripts/test does in CI)";
  // The users and the group exist from here on.
  ASSERT_EQ(RunAsUser(kClerk, {kGroup}, u"true"_qs).exit_code, 0);
  ASSERT_EQ(RunAsUser(kOutsider, {}, u"true"_qs).exit_code, 0);

  QTemporaryDir parent;
  ASSERT_EQ(::chmod(QFile::encodeName(parent.path()).constData(), 0711), 0);
  ListeningHost host;
  admin::StationSetup setup = SetupFor(parent.filePath(u"station"_qs), host.port());
  setup.group = kGroup;
  QStringList done;
  QString error;
  ASSERT_TRUE(admin::InitStation(setup, &done, &error)) << error.toStdString();
  const station::StationRoot root(setup.folder);

  const QString accounts = parent.filePath(u"accounts.csv"_qs);
  {
    QFile file(accounts);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("110200300001,1000\r\n110200300002,2000\r\n");
  }
  ASSERT_EQ(::chmod(QFile::encodeName(accounts).constData(), 0644), 0);
  const QString transfer = QStringLiteral(STATION_BUILD_DIR "/kelmar-transfer");
  const QStringList prepare{u"prepare"_qs,       root.path(),    u"--direction"_qs,  u"deposit"_qs,
                            u"--institution"_qs, u"1000001"_qs,  u"--trade-code"_qs, u"91"_qs,
                            u"--date"_qs,        u"20261216"_qs, u"--past-date"_qs,  accounts};
  const QString sendFile = root.file(u"send/202612/16/1000001.dat"_qs);

  // An outsider: no settings, no listing, no database, nothing written.
  for (const QStringList& attempt :
       {QStringList{u"cat"_qs, root.configIni()}, QStringList{u"ls"_qs, root.path()},
        QStringList{u"cat"_qs, root.defaultDatabaseFile()}}) {
    const UserRun run = RunAsUser(kOutsider, {}, attempt[0], attempt.mid(1));
    EXPECT_NE(run.exit_code, 0) << attempt.join(u' ').toStdString() << ": " << run.output.data();
  }
  const UserRun refused = RunAsUser(kOutsider, {}, transfer, prepare);
  EXPECT_NE(refused.exit_code, 0) << refused.output.data();
  EXPECT_FALSE(QFile::exists(sendFile));

  // A member of the group prepares a transfer file: settings, database and new folders are its.
  const UserRun cat = RunAsUser(kClerk, {kGroup}, u"cat"_qs, {root.configIni()});
  EXPECT_EQ(cat.exit_code, 0) << cat.output.data();
  const UserRun prepared = RunAsUser(kClerk, {kGroup}, transfer, prepare);
  ASSERT_EQ(prepared.exit_code, 0) << prepared.output.data();
  ASSERT_TRUE(QFile::exists(sendFile));

  // Everything in the station folder, the clerk's new files included, is the group's only.
  QDirIterator all(root.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                   QDirIterator::Subdirectories);
  const gid_t group = *station::GroupId(kGroup);
  while (all.hasNext()) {
    const QString path = all.next();
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_gid, group) << path.toStdString();
    EXPECT_EQ(info.st_mode & 07777, S_ISDIR(info.st_mode) ? 02770u : 0660u) << path.toStdString();
  }
  // The outsider cannot read what the clerk made either.
  EXPECT_NE(RunAsUser(kOutsider, {}, u"cat"_qs, {sendFile}).exit_code, 0);
}

// A user who cannot enter the station folder is told so, and what to do, by every program: never
// that a file is missing (which would send the administrator to init, and the shell to the factory
// password). The outsider is in no group; the new clerk was added to the group after logging in.
TEST(StationAccess, AUserWhoCannotEnterTheFolderIsToldWhyByEveryProgram) {
  ASSERT_TRUE(CanRunAsOtherUsers())
      << "this test switches users and must run as root (scripts/test does in CI)";
  QTemporaryDir parent;
  ASSERT_EQ(::chmod(QFile::encodeName(parent.path()).constData(), 0711), 0);
  ListeningHost host;
  admin::StationSetup setup = SetupFor(parent.filePath(u"station"_qs), host.port());
  setup.group = kGroup;
  QStringList done;
  QString error;
  ASSERT_EQ(RunAsUser(kClerk, {kGroup}, u"true"_qs).exit_code, 0);  // the group exists
  ASSERT_TRUE(admin::InitStation(setup, &done, &error)) << error.toStdString();
  const station::StationRoot root(setup.folder);

  const QString build = QStringLiteral(STATION_BUILD_DIR);
  const QStringList programs[] = {
      {build + u"/kelmar-station"_qs, u"check"_qs, root.path(), u"--group"_qs, kGroup},
      {build + u"/kelmar-transfer"_qs, u"report"_qs, root.path(), u"--from"_qs, u"20261201"_qs,
       u"--to"_qs, u"20261216"_qs},
  };
  const struct {
    const char* who;
    std::function<UserRun(const QStringList&)> run;
    QString advice;
  } users[] = {
      {"outsider", [](const QStringList& c) { return RunAsUser(kOutsider, {}, c[0], c.mid(1)); },
       u"%2 사용자는 %1 그룹에 속해 있지 않습니다. 관리자가 usermod -a -G %1 %2 로 추가한 뒤 다시 "
       u"로그인하십시오."_qs.arg(kGroup, kOutsider)},
      {"new clerk",
       [](const QStringList& c) { return RunAsFreshMember(kNewClerk, kGroup, c[0], c.mid(1)); },
       u"%1 그룹에 방금 추가되어 아직 적용되지 않았습니다. 로그아웃한 뒤 다시 로그인하십시오."_qs
           .arg(kGroup)},
  };
  const QString denied = root.path() + u" 에 접근할 권한이 없습니다. "_qs;
  for (const auto& user : users) {
    for (const QStringList& program : programs) {
      SCOPED_TRACE(std::string(user.who) + ": " + program.join(u' ').toStdString());
      const UserRun run = user.run(program);
      const QString output = QString::fromUtf8(run.output);
      EXPECT_NE(run.exit_code, 0);
      EXPECT_TRUE(output.contains(denied + user.advice)) << output.toStdString();
      EXPECT_FALSE(output.contains(u"파일이 없습니다"_qs)) << output.toStdString();
    }
  }
}

}  // namespace
