/*
 * Snapshots every file under a station root except its db folder into memory, and watches each
 * folder through one non-blocking inotify descriptor, so asking whether anything changed costs one
 * read. The constructor fills folders_ and files_ while it adds the watches. Drain empties the
 * descriptor into pending_, which Changed reports. Restore deletes entries the snapshot lacks,
 * recreates its folders, rewrites only the files whose bytes differ, then drains its own events
 * and clears pending_.
 */
#include "station_files.h"

#include <sys/inotify.h>
#include <unistd.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

// Events for an entry that appears, vanishes, is renamed or has its metadata changed, or for the
// watched folder itself being deleted; the traffic log's folder is watched for these alone.
constexpr std::uint32_t kComings =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF;
constexpr std::uint32_t kWrites = IN_CLOSE_WRITE;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "station files: %s\n", what);
  std::abort();
}

// Because the prefix ends in a slash, a sibling such as root/dbx is not taken for the database
// folder; the folder itself is matched by the equality test.
bool InDatabaseFolder(const QString& root, const QString& path) {
  return path.startsWith(root + QStringLiteral("/db/")) || path == root + QStringLiteral("/db");
}

}  // namespace

StationFiles::StationFiles(const QString& root, const QString& trafficLog)
    : root_(root),
      log_folder_(QFileInfo(trafficLog).absolutePath()),
      inotify_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
  if (inotify_ < 0) Fail("no inotify");
  // The root is watched before the walk, so an entry created during the walk still raises an
  // event.
  Watch(root_, kComings | kWrites);
  QDirIterator it(root_, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    if (InDatabaseFolder(root_, path)) continue;
    if (it.fileInfo().isDir()) {
      // Close-after-write is left out only in the traffic log's folder: appending to the log is
      // not a change, but creating or deleting a file there still is.
      Watch(path, path == log_folder_ ? kComings : kComings | kWrites);
      continue;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) Fail("cannot read a file of the station");
    files_.insert(path, file.readAll());
  }
}

StationFiles::~StationFiles() { ::close(inotify_); }

void StationFiles::Watch(const QString& folder, std::uint32_t events) {
  if (inotify_add_watch(inotify_, QFile::encodeName(folder).constData(), events) < 0)
    Fail("cannot watch a folder of the station");
  folders_ << folder;
}

// Reads every event there is, noting that there was one.
void StationFiles::Drain() {
  // The buffer is aligned for inotify_event records. The loop ends once the non-blocking read has
  // nothing left and returns -1.
  alignas(inotify_event) std::array<char, 4096> events;
  while (::read(inotify_, events.data(), events.size()) > 0) pending_ = true;
}

bool StationFiles::Changed() {
  Drain();
  return pending_;
}

void StationFiles::Restore() {
  QStringList extra;
  QDirIterator it(root_, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    if (InDatabaseFolder(root_, path) || files_.contains(path) || folders_.contains(path)) continue;
    extra << path;
  }
  // Deepest first, so a folder is empty when its turn comes.
  std::sort(extra.begin(), extra.end(), std::greater<>());
  for (const QString& path : extra)
    if (!QFile::remove(path) && !QDir().rmdir(path)) Fail("cannot remove a file left behind");
  for (const QString& folder : folders_)
    if (!QDir().mkpath(folder)) Fail("cannot make a folder of the station again");
  for (auto file = files_.cbegin(); file != files_.cend(); ++file) {
    QFile current(file.key());
    // An unchanged file is left alone, so Restore raises no write event for it. A file that cannot
    // be opened for reading falls through and is rewritten.
    if (current.open(QIODevice::ReadOnly) && current.readAll() == file.value()) continue;
    current.close();
    if (!current.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        current.write(file.value()) != file.value().size())
      Fail("cannot write a file of the station back");
  }
  // Restore's own removals and writes raise events; draining them before pending_ is cleared keeps
  // Changed from reporting them.
  Drain();
  pending_ = false;
}
