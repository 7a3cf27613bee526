#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

struct archive;

// A gzip-compressed POSIX tar file, the form `tar` and every archive tool open. Files keep the
// station's modes (0660, folders 2770) and its group by name; each file's SHA-256 is taken from the
// very bytes written into or read out of the archive.
namespace backup {

class TarWriter {
 public:
  TarWriter();
  ~TarWriter();
  TarWriter(const TarWriter&) = delete;
  TarWriter& operator=(const TarWriter&) = delete;

  bool open(const QString& path, QString* error);
  bool addFolder(const QString& name, QString* error);
  // The file's bytes as they are when it is opened; the hex SHA-256 of what was written. A file
  // that shrinks while it is read fails, since its entry would be padded with bytes it never had.
  std::optional<QByteArray> addFile(const QString& name, const QString& source, QString* error);
  std::optional<QByteArray> addBytes(const QString& name, const QByteArray& bytes, QString* error);
  // Writes the archive's end; false when anything written before is not on disk.
  bool close(QString* error);

 private:
  bool header(const QString& name, bool folder, qint64 size, QString* error);

  archive* archive_ = nullptr;
  QByteArray group_name_;
};

struct TarEntry {
  QString name;
  bool folder = false;
  qint64 size = 0;
};

// Gives each entry's bytes to `sink` in pieces; false from it stops the reading.
using TarSink = std::function<bool(QByteArrayView piece)>;
// Decides for each entry where its bytes go: nullopt refuses the entry (and the archive) with the
// reason in *error; a sink that takes nothing skips it.
using TarVisitor = std::function<std::optional<TarSink>(const TarEntry& entry, QString* error)>;

// Reads every entry in order. Only plain files and folders with relative names are taken; a link,
// a device or an entry larger than `max_entry_bytes` refuses the archive. `done` is called after
// each file's last piece with its hex SHA-256.
bool ReadTarArchive(
    const QString& path, qint64 max_entry_bytes, const TarVisitor& visit,
    const std::function<bool(const TarEntry&, const QByteArray& sha256, QString*)>& done,
    QString* error);

}  // namespace backup
