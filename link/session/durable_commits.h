#pragma once

#include <QSqlDatabase>
#include <QString>

namespace vanlink {

// Makes every commit of the link program's connection reach the disk before it returns: the send
// journal's marks (written before a block leaves) and every booking must survive a power cut that
// comes right after the next byte went out, or the next run would send the file again. SQLite
// syncs its log at each commit (synchronous=FULL); PostgreSQL waits for its log flush
// (synchronous_commit on). False with error when the engine refuses.
bool MakeCommitsDurable(QSqlDatabase& db, QString* error);

}  // namespace vanlink
