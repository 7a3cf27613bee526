/*
 * Turns a station settings file into one of three unusable forms, and names each form for test
 * output.
 */
#include "unusable_file.h"

#include "cp949.h"

#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

const char* UnusableName(Unusable how) {
  switch (how) {
    case Unusable::Folder:
      return "folder";
    case Unusable::Utf8:
      return "utf8";
    case Unusable::NoReadPermission:
      return "no_read_permission";
  }
  // Reached only for a value outside the enum.
  return "";
}

bool MakeUnusable(const TempStation& station, const QString& name, Unusable how) {
  const QString path = station.path(name);
  switch (how) {
    case Unusable::Folder:
      // The file is removed first so that mkpath can put a folder at its path.
      QFile::remove(path);
      return QDir().mkpath(path);
    case Unusable::Utf8:
      // com_cfg.ini holds no Hangul of its own; an editor's comment gives it some.
      station.writeBytes(name, (QStringLiteral("; 지점 설정\r\n") +
                                station::cp949::Decode(station.readBytes(name)))
                                   .toUtf8());
      return true;
    case Unusable::NoReadPermission:
      // Root reads whatever the mode says, so this case cannot be made; false lets the test skip
      // it.
      if (geteuid() == 0) return false;
      // The owner keeps write access but loses read access.
      return QFile::setPermissions(path, QFileDevice::WriteOwner);
  }
  return false;
}

void MakeReadableAgain(const TempStation& station, const QString& name) {
  const QString path = station.path(name);
  // Only regular files are touched; a folder left by the Folder case stays as it is.
  if (QFileInfo(path).isFile())
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
