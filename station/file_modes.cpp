#include "file_modes.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <vector>

namespace station {

void UseStationFileModes() { ::umask(007); }

std::optional<gid_t> GroupId(const QString& name) {
  const QByteArray encoded = name.toLocal8Bit();
  group entry{};
  group* found = nullptr;
  std::vector<char> buffer(16384);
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
  // The group first: changing it may clear the set-group-id bit the mode then sets.
  if (group && ::lchown(encoded.constData(), static_cast<uid_t>(-1), *group) != 0)
    return fail("cannot change the group");
  const mode_t mode = QFileInfo(path).isDir() ? kStationFolderMode : kStationFileMode;
  if (::chmod(encoded.constData(), mode) != 0) return fail("cannot change the mode");
  return true;
}

}  // namespace station
