/*
 * Writes and reads the station's gzip tar archives through libarchive, hashing each file's bytes
 * with SHA-256 in the same pass that moves them. A TarWriter is used in order: open, then any mix
 * of addFolder, addFile and addBytes, then close; each add goes through header, which stamps the
 * station's mode, group name and the current time. ReadTarArchive walks the entries one by one,
 * checks each entry's type and size, asks the visitor for a sink, streams the data through it in
 * 64 KiB pieces and hands the digest to done. Failures come back as false or nullopt with the
 * reason in *error, with libarchive's own message appended where it has one.
 */
#include "backup/tar_archive.h"

#include "file_modes.h"

#include <archive.h>
#include <archive_entry.h>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <array>

namespace backup {
namespace {

// Size of each read and write piece, 64 KiB, and also the block size given to
// archive_read_open_filename; the reader and addFile each keep one buffer of this size on the
// stack.
constexpr qint64 kPiece = 64 * 1024;

// Joins the caller's message with libarchive's last error text as "what: why"; when `a` is null or
// libarchive has no message, only `what` is returned.
QString ArchiveError(archive* a, const QString& what) {
  const char* why = a ? archive_error_string(a) : nullptr;
  return why ? QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(why)) : what;
}

// Lets the unique_ptr in header free the entry on both its success and failure returns.
struct EntryDeleter {
  void operator()(archive_entry* e) const { archive_entry_free(e); }
};

}  // namespace

// The group name is copied once into a QByteArray so header can hand libarchive a stable char
// pointer for every entry.
TarWriter::TarWriter() : group_name_(station::kStationGroup) {}

// Frees a writer that was opened but never closed; close sets archive_ to null, so this does not
// free it a second time.
TarWriter::~TarWriter() {
  if (archive_) archive_write_free(archive_);
}

// The gzip filter and the pax-restricted format must be chosen before archive_write_open_filename
// creates the file. On failure archive_ stays allocated and the destructor frees it.
bool TarWriter::open(const QString& path, QString* error) {
  archive_ = archive_write_new();
  if (archive_write_add_filter_gzip(archive_) != ARCHIVE_OK ||
      archive_write_set_format_pax_restricted(archive_) != ARCHIVE_OK ||
      archive_write_open_filename(archive_, QFile::encodeName(path).constData()) != ARCHIVE_OK) {
    *error = ArchiveError(archive_, QStringLiteral("보관 파일을 만들 수 없습니다 [%1]").arg(path));
    return false;
  }
  return true;
}

// Every entry gets the station's folder or file mode, the group by name and the current time as
// its mtime rather than the source file's; folders are always given size 0.
bool TarWriter::header(const QString& name, bool folder, qint64 size, QString* error) {
  std::unique_ptr<archive_entry, EntryDeleter> entry(archive_entry_new());
  archive_entry_set_pathname_utf8(entry.get(), name.toUtf8().constData());
  archive_entry_set_filetype(entry.get(), folder ? AE_IFDIR : AE_IFREG);
  archive_entry_set_perm(entry.get(),
                         folder ? station::kStationFolderMode : station::kStationFileMode);
  archive_entry_set_size(entry.get(), folder ? 0 : size);
  archive_entry_set_gname(entry.get(), group_name_.constData());
  archive_entry_set_mtime(entry.get(), QDateTime::currentSecsSinceEpoch(), 0);
  if (archive_write_header(archive_, entry.get()) != ARCHIVE_OK) {
    *error = ArchiveError(archive_, QStringLiteral("보관 파일에 쓸 수 없습니다 [%1]").arg(name));
    return false;
  }
  return true;
}

bool TarWriter::addFolder(const QString& name, QString* error) {
  return header(name, true, 0, error);
}

// The source is opened before the header is written, so an unreadable file leaves no entry behind.
// The header size is file.size() at open time and the loop copies exactly that many bytes; e.g. a
// 150 KiB file goes out as pieces of 64, 64 and 22 KiB. Each piece is hashed before it is written,
// so the digest covers the very bytes the entry holds.
std::optional<QByteArray> TarWriter::addFile(const QString& name, const QString& source,
                                             QString* error) {
  QFile file(source);
  if (!file.open(QIODevice::ReadOnly)) {
    *error = QStringLiteral("파일을 읽을 수 없습니다 [%1] %2").arg(source, file.errorString());
    return std::nullopt;
  }
  const qint64 size = file.size();
  if (!header(name, false, size, error)) return std::nullopt;
  QCryptographicHash hash(QCryptographicHash::Sha256);
  std::array<char, kPiece> piece{};
  qint64 left = size;
  while (left > 0) {
    const qint64 read = file.read(piece.data(), std::min(left, kPiece));
    // A zero or negative read before `left` reaches zero means the file ended early or failed,
    // while the header already promised `size` bytes, so the add fails.
    if (read <= 0) {
      *error = QStringLiteral("파일을 끝까지 읽을 수 없습니다 [%1]").arg(source);
      return std::nullopt;
    }
    hash.addData(QByteArrayView(piece.data(), read));
    // archive_write_data returns the count it wrote; anything short of the whole piece counts as a
    // write failure.
    if (archive_write_data(archive_, piece.data(), static_cast<size_t>(read)) != read) {
      *error = ArchiveError(archive_, QStringLiteral("보관 파일에 쓸 수 없습니다 [%1]").arg(name));
      return std::nullopt;
    }
    left -= read;
  }
  return hash.result().toHex();
}

// Same as addFile for bytes already in memory, written in one call; the digest is taken over
// `bytes` itself.
std::optional<QByteArray> TarWriter::addBytes(const QString& name, const QByteArray& bytes,
                                              QString* error) {
  if (!header(name, false, bytes.size(), error)) return std::nullopt;
  if (archive_write_data(archive_, bytes.constData(), static_cast<size_t>(bytes.size())) !=
      bytes.size()) {
    *error = ArchiveError(archive_, QStringLiteral("보관 파일에 쓸 수 없습니다 [%1]").arg(name));
    return std::nullopt;
  }
  return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// The archive is freed whether or not closing worked, so the writer cannot be closed twice; the
// result reflects only archive_write_close, which flushes the gzip stream and writes the tar end.
bool TarWriter::close(QString* error) {
  const int closed = archive_write_close(archive_);
  if (closed != ARCHIVE_OK)
    *error = ArchiveError(archive_, QStringLiteral("보관 파일을 닫을 수 없습니다"));
  archive_write_free(archive_);
  archive_ = nullptr;
  return closed == ARCHIVE_OK;
}

// Reader frees the libarchive handle on every return. Only the gzip filter and the tar format are
// enabled, so any other compression or format fails at open or at the first header.
bool ReadTarArchive(const QString& path, qint64 max_entry_bytes, const TarVisitor& visit,
                    const std::function<bool(const TarEntry&, const QByteArray&, QString*)>& done,
                    QString* error) {
  struct Reader {
    archive* a = archive_read_new();
    ~Reader() { archive_read_free(a); }
  } reader;
  archive* a = reader.a;
  archive_read_support_filter_gzip(a);
  archive_read_support_format_tar(a);
  if (archive_read_open_filename(a, QFile::encodeName(path).constData(), kPiece) != ARCHIVE_OK) {
    *error = ArchiveError(a, QStringLiteral("보관 파일을 열 수 없습니다 [%1]").arg(path));
    return false;
  }
  std::array<char, kPiece> piece{};
  for (;;) {
    archive_entry* raw = nullptr;
    const int next = archive_read_next_header(a, &raw);
    // A clean end of archive is the only path that returns true.
    if (next == ARCHIVE_EOF) return true;
    if (next != ARCHIVE_OK) {
      *error = ArchiveError(a, QStringLiteral("보관 파일이 손상되었습니다 [%1]").arg(path));
      return false;
    }
    const char* utf8 = archive_entry_pathname_utf8(raw);
    TarEntry entry;
    entry.name = QString::fromUtf8(utf8 ? utf8 : "");
    // A trailing slash on a folder name is dropped so names read back compare equal to the names
    // the writer gave.
    if (entry.name.endsWith(u'/')) entry.name.chop(1);
    const auto type = archive_entry_filetype(raw);
    entry.folder = type == AE_IFDIR;
    entry.size = archive_entry_size(raw);
    // A regular entry that carries a hard link target is refused, as is every type other than file
    // and folder; one such entry refuses the whole archive.
    if ((type != AE_IFREG && type != AE_IFDIR) || archive_entry_hardlink(raw) != nullptr) {
      *error = QStringLiteral("보관 파일에 일반 파일이 아닌 항목이 있습니다 [%1]").arg(entry.name);
      return false;
    }
    // The size claimed by the header is checked before any data is read, so an oversized entry
    // stops the reading at once.
    if (entry.size < 0 || entry.size > max_entry_bytes) {
      *error = QStringLiteral("보관 파일의 항목이 너무 큽니다 [%1]").arg(entry.name);
      return false;
    }
    // The visitor sees folders too, before their data would be read; folders go no further than
    // this call, so done is never called for them.
    const std::optional<TarSink> sink = visit(entry, error);
    if (!sink) return false;
    if (entry.folder) continue;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 total = 0;
    for (;;) {
      const la_ssize_t read = archive_read_data(a, piece.data(), piece.size());
      if (read == 0) break;
      if (read < 0) {
        *error = ArchiveError(a, QStringLiteral("보관 파일이 손상되었습니다 [%1]").arg(entry.name));
        return false;
      }
      total += read;
      // Reading stops as soon as the running total passes the header's size, so an entry cannot
      // deliver more data than it declared.
      if (total > entry.size) {
        *error = QStringLiteral("보관 파일의 항목 길이가 맞지 않습니다 [%1]").arg(entry.name);
        return false;
      }
      const QByteArrayView bytes(piece.data(), read);
      hash.addData(bytes);
      // An empty sink is allowed: the data is still read and hashed but goes nowhere.
      if (*sink && !(*sink)(bytes)) {
        *error = QStringLiteral("복원할 파일을 쓸 수 없습니다 [%1]").arg(entry.name);
        return false;
      }
    }
    // Data shorter than the header claimed is refused too; e.g. a header of 100 bytes with 80 read
    // fails here.
    if (total != entry.size) {
      *error = QStringLiteral("보관 파일의 항목 길이가 맞지 않습니다 [%1]").arg(entry.name);
      return false;
    }
    // done gets the hex digest of the bytes actually read; a false from it stops the walk with its
    // reason in *error.
    if (!done(entry, hash.result().toHex(), error)) return false;
  }
}

}  // namespace backup
