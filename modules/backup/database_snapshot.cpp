#include "backup/database_snapshot.h"

#include "database.h"

#include <fcntl.h>
#include <unistd.h>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace backup {
namespace {

constexpr char kSnapshotConnection[] = "kelmar-backup";
constexpr char kCheckConnection[] = "kelmar-backup-check";
// Where SQLite's unix layer keeps the lock every open connection holds in the -shm file.
constexpr off_t kShmDmsByte = 128;

}  // namespace

std::optional<QString> TakeDatabaseSnapshot(const station::StationRoot& root, const QString& path,
                                            QString* error) {
  // ok stays false when the database cannot be opened, so the copy is never checked and nullopt
  // comes back with OpenStationDatabase's reason.
  bool ok = false;
  {
    QString why;
    auto db = station::OpenStationDatabase(root, QString::fromLatin1(kSnapshotConnection), &why);
    if (!db) {
      *error = why;
    } else {
      QSqlQuery query(*db);
      // VACUUM INTO writes a compact copy to a new file and takes the path as a bound parameter,
      // so the path needs no quoting.
      query.prepare(QStringLiteral("VACUUM INTO ?"));
      query.addBindValue(path);
      ok = query.exec();
      if (!ok)
        *error = station::DatabaseErrorText(QStringLiteral("데이터베이스를 복사할 수 없습니다."),
                                            query.lastError().text());
      db->close();
    }
  }
  // Called outside the block, after db and query have been destroyed; Qt warns about removing a
  // connection that is still in use.
  QSqlDatabase::removeDatabase(QString::fromLatin1(kSnapshotConnection));
  if (!ok || !CheckDatabaseFile(path, error)) return std::nullopt;
  return path;
}

bool CheckDatabaseFile(const QString& path, QString* error) {
  bool ok = false;
  {
    QSqlDatabase db =
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QString::fromLatin1(kCheckConnection));
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    QSqlQuery query(db);
    ok = QFile::exists(path) && db.open() && query.exec(QStringLiteral("PRAGMA integrity_check")) &&
         query.next() && query.value(0).toString() == u"ok";
    if (!ok)
      *error = station::DatabaseErrorText(
          QStringLiteral("데이터베이스 파일이 온전하지 않습니다. [%1]").arg(path),
          db.isOpen() ? query.lastError().text() + query.value(0).toString()
                      : db.lastError().text());
    db.close();
  }
  QSqlDatabase::removeDatabase(QString::fromLatin1(kCheckConnection));
  return ok;
}

bool DatabaseInUse(const QString& path) {
  // Opened only to ask about locks, never to take one. A missing -shm file (not in WAL mode, or
  // closed) or a symbolic link makes open fail, and the answer is "not in use".
  const int fd = ::open(QFile::encodeName(path + QStringLiteral("-shm")).constData(),
                        O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = kShmDmsByte;
  probe.l_len = 1;
  // F_GETLK with a write-lock probe reports any lock another process holds on that byte, because a
  // read lock conflicts with a write lock. Locks held by this process are not reported.
  const bool held = ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
  ::close(fd);
  return held;
}

}  // namespace backup
