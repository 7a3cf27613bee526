/*
 * Names, creates, fills and parks the temp files that hold a fetched file's records between the
 * receive and the import. ReceiveTempPath checks each name part before building the path.
 * CreateReceiveTempFile opens that path through the station's file creation call and hands the
 * descriptor to QFile, and WriteReceivedRecord appends to the open file. LeftoverResultFiles and
 * KeepBookedInTemp work on the same temp folder afterwards.
 */
#include "receive/receive_temp_file.h"

#include "no_follow.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace vanlink::receive {

std::optional<QString> ReceiveTempPath(const station::StationRoot& root, const QString& sender_code,
                                       const QString& send_date, const QString& serial) {
  for (const QString* part : {&sender_code, &send_date, &serial})
    if (!station::IsSafePathComponent(*part)) return std::nullopt;
  return root.tempFile(sender_code + u'_' + send_date + u'_' + serial);
}

QStringList LeftoverResultFiles(const station::StationRoot& root) {
  QStringList paths;
  const QDir temp(root.tempDir());
  for (const QString& name : temp.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name))
    paths << temp.filePath(name);
  return paths;
}

bool KeepBookedInTemp(const QString& path) {
  const QString booked = path + QStringLiteral(".booked");
  // The old .booked file is removed first because QFile::rename does not overwrite an existing
  // target.
  QFile::remove(booked);
  return QFile::rename(path, booked);
}

bool CreateReceiveTempFile(QFile& file, const station::StationRoot& root, const QString& path) {
  file.close();
  // CreateStationFile takes the path relative to the root, so a path outside the root is refused
  // here.
  if (!path.startsWith(root.path() + u'/')) return false;
  const int fd =
      station::CreateStationFile(root.path(), path.mid(root.path().size() + 1), O_APPEND);
  if (fd < 0) return false;
  file.setFileName(path);
  if (file.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle))
    return true;
  ::close(fd);
  return false;
}

bool WriteReceivedRecord(QFile& file, QByteArrayView record) {
  const qsizetype zero = record.indexOf('\0');
  const QByteArrayView text = zero < 0 ? record : record.first(zero);
  return file.write(text.data(), text.size()) == text.size() && file.write("\r\n", 2) == 2;
}

}  // namespace vanlink::receive
