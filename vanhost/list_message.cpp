/*
 * Chooses and formats the entries of a list message. SelectListed keeps one station's entries
 * dated inside the range and gives each a one-letter kind. FormatListEntry then lays each one out
 * in 41 characters, in the fixed field order shown.
 */
#include "list_message.h"

namespace vanhost {
namespace {

QByteArray Fixed(const QByteArray& value, qsizetype width) {
  // Passing true as the third argument cuts longer values to the width, so every field keeps its
  // exact position in the entry.
  return value.leftJustified(width, ' ', true);
}

QByteArray Digits(qint64 value, qsizetype width) {
  return QByteArray::number(value).rightJustified(width, '0').right(width);
}

// The kind an unpinned entry is listed with, or '\0' when the list kind leaves it out.
char KindInList(const ListEntry& e, char listKind) {
  // Sent files appear only in 'S' and 'A' lists. A result file is 'B' once fetched and 'E' before
  // that. For example, a result fetched twice is 'B' in an 'A' or 'B' list, 'R' in an 'R' list,
  // and left out of an 'E' list.
  if (e.role == "sent") return (listKind == 'S' || listKind == 'A') ? 'S' : '\0';
  if (e.role != "result") return '\0';
  const char fetchKind = e.fetched > 0 ? 'B' : 'E';
  switch (listKind) {
    case 'R':
      return 'R';
    case 'A':
      return fetchKind;
    case 'E':
    case 'B':
      return fetchKind == listKind ? fetchKind : '\0';
    default:
      return '\0';
  }
}

}  // namespace

bool IsListKind(char kind) { return QByteArrayView("ASREB").contains(kind); }

QList<ListedFile> SelectListed(const QList<ListEntry>& entries, const QList<int>& recordCounts,
                               const QByteArray& station, const QByteArray& fromDate,
                               const QByteArray& toDate, char listKind) {
  QList<ListedFile> out;
  for (qsizetype i = 0; i < entries.size(); ++i) {
    const ListEntry& e = entries[i];
    // Dates are compared byte by byte, which orders digit strings of equal width the same way as
    // numbers.
    if (e.station != station || e.date < fromDate || e.date > toDate) continue;
    // A pinned kind overrides the list kind, so such an entry is listed in every kind of list.
    const char kind = e.pinned_kind.isEmpty() ? KindInList(e, listKind) : e.pinned_kind[0];
    if (kind == '\0') continue;
    // value(i) gives 0 when recordCounts is shorter than entries.
    out.append({kind, e, recordCounts.value(i)});
  }
  return out;
}

QByteArray FormatListEntry(const ListedFile& listed) {
  const ListEntry& e = listed.entry;
  QByteArray out(1, listed.kind);
  out += Fixed(e.sender, 4);
  out += Fixed(e.business, 3);
  out += Fixed(e.date, 8);
  out += Fixed(e.time, 6);
  out += Fixed(e.done_time, 6);
  out += Digits(listed.record_count, 6);
  out += Fixed(e.serial, 3);
  out += Digits(e.fetched, 4);
  return out;
}

}  // namespace vanhost
