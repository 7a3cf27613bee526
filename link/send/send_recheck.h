#pragma once

#include "send_journal.h"
#include "station_root.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

// The database decides what goes, not a list on the screen: right before a listed file's send
// request its history row, its send journal and its send file are read again, since another
// program (the evening run, a second window, a module replacing the file) may have sent, booked,
// deleted or replaced it since the list was loaded.
namespace vanlink {

// What the list saw of a file when it was loaded.
struct ListedFileFacts {
  double count = 0;
  double amount = 0;
  qint64 file_size = -1;
  QDateTime file_modified;
};

// The listed file's send file as it stands; size -1 when it is missing.
ListedFileFacts SendFileFacts(const station::StationRoot& root, const station::SendFileKey& file);

enum class RecheckVerdict {
  Waiting,     // still waiting, as listed: it may go
  Sent,        // its history row left the waiting state (sent and booked)
  InDoubt,     // its last block left in a run without a booked answer
  NotWaiting,  // its history row holds another state
  Gone,        // no history row, or no send file
  Changed,     // its rows or its file changed since the list
  Ambiguous,   // more than one waiting history row claims the file
  Unreadable,  // the history table or the journal could not be read
};

struct Recheck {
  RecheckVerdict verdict = RecheckVerdict::Unreadable;
  QString status;  // the history row's status when it is not waiting
  QString error;   // the database's text for Unreadable
};

Recheck RecheckListedFile(const QSqlDatabase& db, const station::StationRoot& root,
                          const station::SendFileKey& file, const ListedFileFacts& listed);

}  // namespace vanlink
