#include "entry_index.h"

#include <sys/inotify.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>

#include "ini_file.h"

namespace vanhost {
namespace {

constexpr QByteArrayView kSection = "entry";
const QStringList kEntryFiles{QStringLiteral("*.ini")};
constexpr uint32_t kChanges = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM |
                              IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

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
  e.pinned_kind = Value(*ini, "kind").left(1);
  e.sender = Value(*ini, "sender");
  e.business = Value(*ini, "business");
  e.date = Value(*ini, "date");
  e.time = Value(*ini, "time");
  e.done_time = Value(*ini, "done");
  e.serial = Value(*ini, "serial");
  e.fetched = IntValue(*ini, "fetched", 0);
  e.file = QString::fromUtf8(Value(*ini, "file"));
  e.record_length = IntValue(*ini, "record_length", 0);
  e.record_count = IntValue(*ini, "records", -1);
  if (e.role.isEmpty()) e.role = QByteArrayLiteral("result");
  return e;
}

// The file name breaks ties, as the folder listing in name order did.
struct EntryOrder {
  bool operator()(const std::pair<QString, ListEntry>& a,
                  const std::pair<QString, ListEntry>& b) const {
    const ListEntry& x = a.second;
    const ListEntry& y = b.second;
    if (const auto c = std::tie(x.date, x.time, x.serial, x.sender) <=>
                       std::tie(y.date, y.time, y.serial, y.sender);
        c != 0)
      return c < 0;
    return a.first < b.first;
  }
};

}  // namespace

// One inotify descriptor for the process, a watch per entries folder; every index of the process
// lives here, so a test process with many data folders holds one descriptor, not one per folder.
class EntryNotices {
 public:
  EntryNotices() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
  ~EntryNotices() {
    if (fd_ >= 0) ::close(fd_);
  }

  QMutex mutex;

  EntryIndex& indexOf(const QString& dir) {
    std::unique_ptr<EntryIndex>& index = by_dir_[dir];
    if (!index) index = std::make_unique<EntryIndex>(dir);
    return *index;
  }

  // Takes every notice queued so far, then watches the folder if it is not yet watched (before it
  // is read, so no change falls between the scan and the watch). Without a watch the index scans.
  void bringUp(EntryIndex& index) {
    if (fd_ < 0) {
      index.scanned_ = false;
      return;
    }
    takeNotices();
    if (index.watch_ >= 0) return;
    index.watch_ = inotify_add_watch(fd_, QFile::encodeName(index.dir_).constData(), kChanges);
    if (index.watch_ >= 0) by_watch_.insert(index.watch_, &index);
    index.scanned_ = false;
  }

 private:
  void takeNotices() {
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
      const ssize_t got = ::read(fd_, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return;
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += ssize_t(sizeof(inotify_event)) + event->len;
        take(*event);
      }
    }
  }

  void take(const inotify_event& event) {
    if (event.mask & IN_Q_OVERFLOW) {
      for (auto& [dir, index] : by_dir_) index->scanned_ = false;
      return;
    }
    const QList<EntryIndex*> indexes = by_watch_.values(event.wd);
    for (EntryIndex* index : indexes) {
      if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
        index->watch_ = -1;
        index->scanned_ = false;
      } else if (event.len > 0) {
        index->changed_.insert(QFile::decodeName(event.name));
      }
    }
    if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF)) inotify_rm_watch(fd_, event.wd);
    if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) by_watch_.remove(event.wd);
  }

  int fd_;
  std::map<QString, std::unique_ptr<EntryIndex>> by_dir_;
  QMultiHash<int, EntryIndex*> by_watch_;
};

namespace {

EntryNotices& Notices() {
  static EntryNotices notices;
  return notices;
}

}  // namespace

EntryIndex& EntryIndex::Of(const QString& entriesDir) {
  EntryNotices& notices = Notices();
  QMutexLocker lock(&notices.mutex);
  return notices.indexOf(QDir::cleanPath(entriesDir));
}

QList<ListEntry> EntryIndex::entries() {
  EntryNotices& notices = Notices();
  QMutexLocker lock(&notices.mutex);
  notices.bringUp(*this);
  if (!scanned_) {
    rescan();
  } else {
    for (const QString& name : std::as_const(changed_)) reread(name);
  }
  changed_.clear();
  if (!sorted_current_) {
    std::vector<std::pair<QString, ListEntry>> ordered;
    ordered.reserve(std::size_t(by_file_.size()));
    for (auto it = by_file_.cbegin(); it != by_file_.cend(); ++it)
      ordered.emplace_back(it.key(), it.value());
    std::sort(ordered.begin(), ordered.end(), EntryOrder());
    sorted_.clear();
    sorted_.reserve(qsizetype(ordered.size()));
    for (auto& [name, entry] : ordered) sorted_.append(std::move(entry));
    sorted_current_ = true;
  }
  return sorted_;
}

void EntryIndex::rescan() {
  by_file_.clear();
  const QDir dir(dir_);
  for (const QString& name : dir.entryList(kEntryFiles, QDir::Files, QDir::Name)) {
    if (auto e = ReadEntry(dir.filePath(name), QFileInfo(name).completeBaseName()))
      by_file_.insert(name, *e);
  }
  scanned_ = watch_ >= 0;
  sorted_current_ = false;
}

// The same files the folder listing takes: visible files (or links to files) named *.ini.
void EntryIndex::reread(const QString& name) {
  sorted_current_ = false;
  const QFileInfo info(QDir(dir_).filePath(name));
  std::optional<ListEntry> entry;
  if (QDir::match(kEntryFiles, name) && !name.startsWith(u'.') && info.isFile())
    entry = ReadEntry(info.filePath(), info.completeBaseName());
  if (entry)
    by_file_.insert(name, *entry);
  else
    by_file_.remove(name);
}

}  // namespace vanhost
