/*
 * Sets the process's file mode mask, looks up a group's id, and gives an existing path the
 * station's folder or file mode and group. ApplyStationMode does every step on one descriptor
 * opened without following a link, so the type check, the group change and the mode change all act
 * on the same file.
 */
#include "file_modes.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <vector>

namespace station {

// Clears every permission bit for other users and none for owner or group: a folder asked for as
// 0777 comes out 0770, a file asked for as 0666 comes out 0660.
void UseStationFileModes() { ::umask(007); }

std::optional<gid_t> GroupId(const QString& name) {
  const QByteArray encoded = name.toLocal8Bit();
  group entry{};
  group* found = nullptr;
  std::vector<char> buffer(16384);
  // ERANGE means the entry did not fit the buffer, which then doubles (16384, 32768, ...) until it
  // does; any other result with no entry found gives nullopt.
  while (::getgrnam_r(encoded.constData(), &entry, buffer.data(), buffer.size(), &found) == ERANGE)
    buffer.resize(buffer.size() * 2);
  if (found == nullptr) return std::nullopt;
  return found->gr_gid;
}

bool ApplyStationMode(const QString& path, std::optional<gid_t> group, QString* error) {
  const QByteArray encoded = QFile::encodeName(path);
  const auto fail = [&](const char* what) {
    if (error)
      *error =
          QStringLiteral("%1: %2 (%3)")
              .arg(path, QString::fromLatin1(what), QString::fromLocal8Bit(std::strerror(errno)));
    return false;
  };
  // Changed on the opened file itself: a link put in its place is refused, never followed.
  const int fd = ::open(encoded.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail("cannot open it without following a link");
  struct stat info {};
  const auto failClosing = [&](const char* what) {
    // close may overwrite errno, so the failed call's code is kept and restored for the message
    // fail builds.
    const int code = errno;
    ::close(fd);
    errno = code;
    return fail(what);
  };
  if (::fstat(fd, &info) != 0) return failClosing("cannot read its mode");
  // The group first: changing it may clear the set-group-id bit the mode then sets.
  if (group && ::fchown(fd, static_cast<uid_t>(-1), *group) != 0)
    return failClosing("cannot change the group");
  const mode_t mode = S_ISDIR(info.st_mode) ? kStationFolderMode : kStationFileMode;
  if (::fchmod(fd, mode) != 0) return failClosing("cannot change the mode");
  ::close(fd);
  return true;
}

}  // namespace station
