/*
 * Creates, replaces and checks the station folder's files without following symbolic links.
 * StationLinks looks at the fixed entry names with lstat. OpenStationFolder walks a relative path
 * one component at a time with O_NOFOLLOW, and CreateStationFile makes a fresh file in the folder
 * it reaches. ReplaceFile works by path: it refuses a link at the target and renames a synced
 * temporary over it. Failures return -1 with errno, or false with a strerror text.
 */
#include "no_follow.h"

#include "file_modes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

namespace station {
namespace {

QString ErrnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

}  // namespace

const QStringList& StationEntryNames() {
  static const QStringList names{QStringLiteral("config.ini"),
                                 QStringLiteral("com_cfg.ini"),
                                 QStringLiteral("database.ini"),
                                 QStringLiteral("db"),
                                 QStringLiteral("db/kelmarfb.db"),
                                 QStringLiteral("db/kelmarfb.db-wal"),
                                 QStringLiteral("db/kelmarfb.db-shm"),
                                 QStringLiteral("db/kelmarfb.db-journal"),
                                 QStringLiteral("send"),
                                 QStringLiteral("recv"),
                                 QStringLiteral("temp"),
                                 QStringLiteral("log"),
                                 QStringLiteral("vanlink.lock"),
                                 QStringLiteral("splash.jpg"),
                                 QStringLiteral("kelmar-title.jpg"),
                                 QStringLiteral("readme.txt")};
  return names;
}

QStringList StationLinks(const QString& stationDir) {
  QStringList links;
  for (const QString& name : StationEntryNames()) {
    const QString path = stationDir + u'/' + name;
    struct stat info {};
    // lstat reports the entry itself, so a link counts even when its target is missing; an absent
    // entry fails lstat and is skipped.
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode))
      links << path;
  }
  return links;
}

QString StationLinksText(const QStringList& links) {
  return QStringLiteral(
             "지점 폴더에 심볼릭 링크가 있어 작업하지 않습니다: %1. 링크를 지우고 kelmar-station "
             "check로 확인하십시오.")
      .arg(links.join(QStringLiteral(", ")));
}

int OpenStationFolder(const QString& root, const QString& relative, bool create) {
  // Only the components below the root are refused as links. With an empty relative the loop does
  // nothing and this descriptor is returned.
  int folder = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (const QString& part : relative.split(u'/', Qt::SkipEmptyParts)) {
    if (folder < 0) return -1;
    const QByteArray name = QFile::encodeName(part);
    if (create && ::mkdirat(folder, name.constData(), 0777) != 0 && errno != EEXIST) {
      const int error = errno;
      ::close(folder);
      errno = error;
      return -1;
    }
    const int next =
        ::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // errno is saved across close so the caller sees why openat failed. Each parent is closed once
    // its child has been tried, so only one descriptor is held at a time.
    const int error = errno;
    ::close(folder);
    errno = error;
    folder = next;
  }
  return folder;
}

int CreateStationFile(const QString& root, const QString& relative, int extraFlags) {
  const qsizetype slash = relative.lastIndexOf(u'/');
  // For "log/202612/a.txt", slash is 10, the folder walked is "log/202612" and the name is
  // "a.txt". With no slash, slash is -1, the folder is the root and mid(0) is the whole name.
  const int folder = OpenStationFolder(root, slash < 0 ? QString() : relative.left(slash), true);
  if (folder < 0) return -1;
  const QByteArray name = QFile::encodeName(relative.mid(slash + 1));
  if (::unlinkat(folder, name.constData(), 0) != 0 && errno != ENOENT) {
    const int error = errno;
    ::close(folder);
    errno = error;
    return -1;
  }
  // O_EXCL fails with EEXIST if anything reappeared under the name after the unlink. The caller
  // owns the returned descriptor.
  const int fd = ::openat(folder, name.constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | extraFlags, 0666);
  const int error = errno;
  ::close(folder);
  errno = error;
  return fd;
}

bool ReplaceFile(const QString& path, const QByteArray& bytes, QString* error) {
  const auto fail = [&](const QString& what, int code) {
    if (error) *error = QStringLiteral("%1: %2 (%3)").arg(path, what, ErrnoText(code));
    return false;
  };
  const QByteArray target = QFile::encodeName(path);
  struct stat old {};
  const bool exists = ::lstat(target.constData(), &old) == 0;
  if (exists && S_ISLNK(old.st_mode)) return fail(QStringLiteral("심볼릭 링크입니다"), ELOOP);
  if (exists && !S_ISREG(old.st_mode)) return fail(QStringLiteral("파일이 아닙니다"), EISDIR);

  // The temporary sits beside the target, so the rename stays within one folder; mkostemp replaces
  // the six X with a unique suffix.
  QByteArray temporary = target + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return fail(QStringLiteral("임시 파일을 만들 수 없습니다"), errno);
  const auto abandon = [&](const QString& what) {
    const int code = errno;
    ::close(fd);
    ::unlink(temporary.constData());
    return fail(what, code);
  };
  if (exists) {
    // Another owner's group cannot always be given; the mode still is.
    (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
  }
  // Keeps the old permission bits, including setuid, setgid and sticky.
  if (::fchmod(fd, exists ? (old.st_mode & 07777) : kStationFileMode) != 0)
    return abandon(QStringLiteral("권한을 정할 수 없습니다"));
  qsizetype written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return abandon(QStringLiteral("쓸 수 없습니다"));
    written += n;
  }
  // The data reaches disk before the rename, so the new name never points at unwritten content.
  if (::fsync(fd) != 0) return abandon(QStringLiteral("디스크에 쓸 수 없습니다"));
  if (::close(fd) != 0) {
    const int code = errno;
    ::unlink(temporary.constData());
    return fail(QStringLiteral("쓸 수 없습니다"), code);
  }
  // rename replaces the target in one step; on failure the old file stays and the temporary is
  // removed.
  if (::rename(temporary.constData(), target.constData()) != 0) {
    const int code = errno;
    ::unlink(temporary.constData());
    return fail(QStringLiteral("바꿀 수 없습니다"), code);
  }
  return true;
}

}  // namespace station
