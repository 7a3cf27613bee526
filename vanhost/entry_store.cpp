#include "entry_store.h"

#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QSaveFile>
#include <algorithm>

#include "ini_file.h"

namespace vanhost {
namespace {

constexpr QByteArrayView kSection = "entry";

QByteArray Value(const station::IniFile& ini, QByteArrayView key) {
  return ini.value(kSection, key).value_or(QByteArray());
}

int IntValue(const station::IniFile& ini, QByteArrayView key, int fallback) {
  bool ok = false;
  const int value = Value(ini, key).toInt(&ok);
  return ok ? value : fallback;
}

std::optional<ListEntry> ReadEntry(const QString& path, const QString& id) {
  const std::optional<station::IniFile> ini = station::IniFile::load(path);
  if (!ini) return std::nullopt;
  ListEntry e;
  e.id = id;
  e.station = Value(*ini, "station");
  e.role = Value(*ini, "role");
  e.pinnedKind = Value(*ini, "kind").left(1);
  e.sender = Value(*ini, "sender");
  e.business = Value(*ini, "business");
  e.date = Value(*ini, "date");
  e.time = Value(*ini, "time");
  e.doneTime = Value(*ini, "done");
  e.serial = Value(*ini, "serial");
  e.fetched = IntValue(*ini, "fetched", 0);
  e.file = QString::fromUtf8(Value(*ini, "file"));
  e.recordLength = IntValue(*ini, "record_length", 0);
  e.recordCount = IntValue(*ini, "records", -1);
  if (e.role.isEmpty()) e.role = QByteArrayLiteral("result");
  return e;
}

// A file's identity and last change, so an entry file replaced or rewritten by anyone is read
// again.
struct FileStamp {
  ino_t inode = 0;
  off_t size = 0;
  qint64 modifiedNs = 0;
  qint64 changedNs = 0;
  bool operator==(const FileStamp&) const = default;
};

std::optional<FileStamp> StampOf(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
  return FileStamp{st.st_ino, st.st_size,
                   qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
                   qint64(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec};
}

// Every request of every connection looks through the whole store; parsing each entry file
// every time made the host slower with every file a chain of stations sent. Entries are parsed
// once per change of their file, shared by all connections of the process.
class EntryCache {
 public:
  std::optional<ListEntry> read(const QString& path, const QString& id) {
    const std::optional<FileStamp> stamp = StampOf(path);
    if (!stamp) return std::nullopt;
    QMutexLocker lock(&mutex_);
    const auto known = entries_.constFind(path);
    if (known != entries_.cend() && known->stamp == *stamp) return known->entry;
    std::optional<ListEntry> entry = ReadEntry(path, id);
    entries_.insert(path, {*stamp, entry});
    return entry;
  }
  void forget(const QString& path) {
    QMutexLocker lock(&mutex_);
    entries_.remove(path);
  }

 private:
  struct Cached {
    FileStamp stamp;
    std::optional<ListEntry> entry;
  };
  QMutex mutex_;
  QHash<QString, Cached> entries_;
};

EntryCache& Entries() {
  static EntryCache cache;
  return cache;
}

bool WriteFile(const QString& path, const QByteArray& content, QString* error) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
    if (error) *error = file.errorString();
    return false;
  }
  return true;
}

QByteArray JoinLines(const QList<QByteArray>& records) {
  QByteArray out;
  for (const QByteArray& r : records) out += r + "\r\n";
  return out;
}

}  // namespace

QString EntryStore::SafeName(const QByteArray& code) {
  QString out;
  for (const char c : code) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    out += plain ? QChar::fromLatin1(c) : QChar(u'_');
  }
  return out.isEmpty() ? QStringLiteral("_") : out;
}

QString EntryStore::path(const QString& relative) const {
  return QDir(dataDir_).filePath(relative);
}

QList<ListEntry> EntryStore::entries() const {
  QList<ListEntry> out;
  const QDir dir(path(QStringLiteral("entries")));
  for (const QString& name : dir.entryList({QStringLiteral("*.ini")}, QDir::Files, QDir::Name)) {
    if (auto e = Entries().read(dir.filePath(name), QFileInfo(name).completeBaseName())) out += *e;
  }
  std::stable_sort(out.begin(), out.end(), [](const ListEntry& a, const ListEntry& b) {
    return std::tie(a.date, a.time, a.serial, a.sender) <
           std::tie(b.date, b.time, b.serial, b.sender);
  });
  return out;
}

std::optional<ListEntry> EntryStore::findResult(const QByteArray& station, const QByteArray& sender,
                                                const QByteArray& date,
                                                const QByteArray& serial) const {
  for (const ListEntry& e : entries()) {
    if (e.role == "result" && e.station == station && e.sender == sender && e.date == date &&
        e.serial == serial)
      return e;
  }
  return std::nullopt;
}

QList<QByteArray> EntryStore::fileLines(const ListEntry& entry) const {
  QFile file(path(entry.file));
  if (entry.file.isEmpty() || !file.open(QIODevice::ReadOnly)) return {};
  QList<QByteArray> lines = file.readAll().split('\n');
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  for (QByteArray& line : lines) {
    if (line.endsWith('\r')) line.chop(1);
  }
  return lines;
}

int EntryStore::recordLength(const ListEntry& entry) const {
  if (entry.recordLength > 0) return entry.recordLength;
  qsizetype longest = 1;
  for (const QByteArray& line : fileLines(entry)) longest = qMax(longest, line.size());
  return static_cast<int>(longest);
}

QList<QByteArray> EntryStore::records(const ListEntry& entry) const {
  const int length = recordLength(entry);
  QList<QByteArray> out = fileLines(entry);
  for (QByteArray& r : out) r = r.leftJustified(length, ' ', true);
  return out;
}

int EntryStore::listedRecordCount(const ListEntry& entry) const {
  return entry.recordCount >= 0 ? entry.recordCount : static_cast<int>(fileLines(entry).size());
}

bool EntryStore::countFetch(const ListEntry& entry, QString* error) const {
  const QString file = path(QStringLiteral("entries/%1.ini").arg(entry.id));
  station::IniFile ini = station::IniFile::load(file).value_or(station::IniFile());
  ini.setValue(kSection, "fetched", QByteArray::number(entry.fetched + 1));
  const bool saved = ini.save(file, error);
  Entries().forget(file);
  return saved;
}

bool EntryStore::addEntry(const ListEntry& entry, const QList<QByteArray>& records,
                          QString* error) const {
  if (!WriteFile(path(entry.file), JoinLines(records), error)) return false;
  station::IniFile ini;
  ini.setValue(kSection, "station", entry.station);
  ini.setValue(kSection, "role", entry.role);
  ini.setValue(kSection, "sender", entry.sender);
  ini.setValue(kSection, "business", entry.business);
  ini.setValue(kSection, "date", entry.date);
  ini.setValue(kSection, "time", entry.time);
  ini.setValue(kSection, "done", entry.doneTime);
  ini.setValue(kSection, "serial", entry.serial);
  ini.setValue(kSection, "fetched", QByteArray::number(entry.fetched));
  ini.setValue(kSection, "file", entry.file.toUtf8());
  if (entry.recordLength > 0)
    ini.setValue(kSection, "record_length", QByteArray::number(entry.recordLength));
  QDir().mkpath(path(QStringLiteral("entries")));
  const QString file = path(QStringLiteral("entries/%1.ini").arg(entry.id));
  const bool saved = ini.save(file, error);
  Entries().forget(file);
  return saved;
}

bool EntryStore::keepIncomplete(const QString& name, const QList<QByteArray>& records,
                                QString* error) const {
  return WriteFile(path(QStringLiteral("incomplete/%1.dat").arg(name)), JoinLines(records), error);
}

QByteArray EntryStore::nextSerial(const QByteArray& station, const QByteArray& date) const {
  int highest = 0;
  for (const ListEntry& e : entries()) {
    if (e.station == station && e.date == date) highest = qMax(highest, e.serial.toInt());
  }
  return QByteArray::number(highest + 1).rightJustified(3, '0');
}

}  // namespace vanhost
