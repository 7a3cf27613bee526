#pragma once

#include "entry_store.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace vanhost {

// The entries of one entries folder, parsed and sorted once and then kept current by the kernel's
// notices of change on that folder (inotify): every store, list and receive request of every
// connection looks through the whole store, and with a chain of stations sending at once a scan
// of the folder per request made the host the slowest part. A file created, written, renamed,
// removed or touched by anyone (the host itself, a test seeding entries, an operator) is read again
// at the next request, since the kernel queues its notice before the change returns. Where no
// notice can be had (no inotify, the queue overflowed, the folder replaced) the folder is scanned
// again, as every request did before.
class EntryIndex {
 public:
  explicit EntryIndex(QString entriesDir) : dir_(std::move(entriesDir)) {}
  EntryIndex(const EntryIndex&) = delete;
  EntryIndex& operator=(const EntryIndex&) = delete;

  // Every readable entry, in the order date, time, serial, sender, then file name.
  QList<ListEntry> entries();

  // The process's index of that entries folder, shared by every connection.
  static EntryIndex& Of(const QString& entriesDir);

 private:
  friend class EntryNotices;
  void rescan();
  void reread(const QString& fileName);

  QString dir_;
  int watch_ = -1;  // the watch on dir_, -1 while the folder is not watched
  bool scanned_ = false;
  QHash<QString, ListEntry> by_file_;  // file name -> its entry, readable files only
  QSet<QString> changed_;
  QList<ListEntry> sorted_;
  bool sorted_current_ = false;
};

}  // namespace vanhost
