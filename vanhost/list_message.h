#pragma once

#include <QByteArray>
#include <QList>

#include "entry_store.h"

// The list inquiry's answer: which entries a station sees and the 41-character list entries of
// the 0620 list message.
namespace vanhost {

// Entries one list message holds: a longer list goes in several messages, numbered from 1, and
// ends with a message of fewer entries (an empty one after a full last message).
inline constexpr int kMaxListEntries = 23;

struct ListedFile {
  char kind = 'R';
  ListEntry entry;
  int record_count = 0;
};

// Entries of the station dated from..to (inclusive), for the list kind:
//   S: sent files (kind "S");  R: result files (kind "R");  E: result files never fetched (kind
//   "E");  B: result files fetched before (kind "B");  A: sent files as "S" and result files as
//   "E" or "B".
// An entry with a pinned kind is listed by every inquiry of its station and dates, with that
// kind. Every entry, the earliest first. recordCounts: listed count of each entry.
QList<ListedFile> SelectListed(const QList<ListEntry>& entries, const QList<int>& recordCounts,
                               const QByteArray& station, const QByteArray& fromDate,
                               const QByteArray& toDate, char listKind);

// kind, sender(4), business(3), date(8), time(6), done(6), records(6), serial(3), fetched(4).
QByteArray FormatListEntry(const ListedFile& listed);

bool IsListKind(char kind);

}  // namespace vanhost
