/*
 * Explains why a path under the station folder can or cannot be reached. ReachPath maps the errno
 * of an lstat to a Reach. DeniedText walks up to the blocking folder and takes that folder's
 * group. It then checks the process's current groups, and after that the groups the system now
 * lists for the user. The result picks one of three pieces of advice; when the folder's group
 * cannot be read, a general one is used.
 */
#include "station_access.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

namespace station {
namespace {

// The first folder on the way to `path` (or the path itself) this process may not pass.
QString BlockingFolder(const QString& path) {
  // Each ancestor without search permission overwrites this, so the topmost one wins: with /a and
  // /a/b both closed, /a is reported. With none closed, the path itself is.
  QString blocking = path;
  for (QString folder = QFileInfo(path).absolutePath();;
       folder = QFileInfo(folder).absolutePath()) {
    if (::access(QFile::encodeName(folder).constData(), X_OK) != 0) blocking = folder;
    // absolutePath of "/" is "/" itself, so this break is what ends the walk.
    if (folder == u"/" || folder.isEmpty()) break;
  }
  return blocking;
}

std::optional<gid_t> GroupOf(const QString& path) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) return std::nullopt;
  return info.st_gid;
}

QString GroupName(gid_t gid) {
  group entry{};
  group* found = nullptr;
  std::vector<char> buffer(16384);
  // ERANGE means the entry did not fit, so the buffer doubles and the lookup repeats. A gid with
  // no entry is shown as its number.
  while (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == ERANGE)
    buffer.resize(buffer.size() * 2);
  return found ? QString::fromLocal8Bit(found->gr_name) : QString::number(gid);
}

bool ProcessHasGroup(gid_t gid) {
  if (::getegid() == gid) return true;
  // A count of zero asks only for the number of supplementary groups. The max keeps an error
  // result of -1 from sizing the vector.
  const int count = ::getgroups(0, nullptr);
  std::vector<gid_t> groups(std::max(count, 0));
  const int got = ::getgroups(static_cast<int>(groups.size()), groups.data());
  // got is the number of entries actually filled. Zero or an error gives false.
  return got > 0 && std::find(groups.begin(), groups.begin() + got, gid) != groups.begin() + got;
}

// The user's groups as the system lists them now, which a running session has not yet taken.
bool UserListedInGroup(gid_t gid, QString* userName) {
  passwd entry{};
  passwd* found = nullptr;
  std::vector<char> buffer(16384);
  while (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE)
    buffer.resize(buffer.size() * 2);
  if (found == nullptr) return false;
  *userName = QString::fromLocal8Bit(found->pw_name);
  // When 64 entries are too few, getgrouplist returns -1 and sets count to the size needed, so the
  // vector grows and the call repeats.
  int count = 64;
  std::vector<gid_t> groups(count);
  while (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0)
    groups.resize(count);
  return std::find(groups.begin(), groups.begin() + count, gid) != groups.begin() + count;
}

}  // namespace

PathReach ReachPath(const QString& path) {
  struct stat info {};
  // lstat does not follow a link, so a link whose target is gone still counts as Present.
  if (::lstat(QFile::encodeName(path).constData(), &info) == 0) return {Reach::Present, 0};
  const int error = errno;
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return {Reach::Missing, error};
    case EACCES:
    case EPERM:
      return {Reach::Denied, error};
    default:
      return {Reach::Failed, error};
  }
}

QString DeniedText(const QString& path) {
  const QString blocking = BlockingFolder(path);
  const std::optional<gid_t> gid = GroupOf(blocking);
  QString user = QStringLiteral("사용자");
  QString advice;
  // stat of the blocking folder failed, so its group is unknown.
  if (!gid) {
    advice = QStringLiteral("관리자에게 폴더 권한을 확인해 달라고 하십시오.");
  } else if (ProcessHasGroup(*gid)) {
    advice = QStringLiteral(
                 "%1 그룹에 속해 있으나 폴더 권한이 맞지 않습니다. 관리자가 "
                 "kelmar-station check로 확인하십시오.")
                 .arg(GroupName(*gid));
  } else if (UserListedInGroup(*gid, &user)) {
    advice = QStringLiteral(
                 "%1 그룹에 방금 추가되어 아직 적용되지 않았습니다. 로그아웃한 뒤 다시 "
                 "로그인하십시오.")
                 .arg(GroupName(*gid));
  } else {
    advice = QStringLiteral(
                 "%2 사용자는 %1 그룹에 속해 있지 않습니다. 관리자가 usermod -a -G %1 "
                 "%2 로 추가한 뒤 다시 로그인하십시오.")
                 .arg(GroupName(*gid), user);
  }
  return QStringLiteral("%1 에 접근할 권한이 없습니다. %2").arg(blocking, advice);
}

}  // namespace station
