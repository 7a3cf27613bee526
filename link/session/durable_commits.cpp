/*
 * Turns on the engine setting that makes each commit wait for the disk, choosing the statement by
 * the connection's driver name.
 */
#include "session/durable_commits.h"

#include <QSqlError>
#include <QSqlQuery>

namespace vanlink {

bool MakeCommitsDurable(QSqlDatabase& db, QString* error) {
  QSqlQuery query(db);
  // Every driver other than QSQLITE gets the PostgreSQL statement.
  const bool sqlite = db.driverName() == u"QSQLITE";
  if (query.exec(sqlite ? QStringLiteral("PRAGMA synchronous=FULL")
                        : QStringLiteral("SET synchronous_commit TO on")))
    return true;
  if (error) *error = query.lastError().text();
  return false;
}

}  // namespace vanlink
