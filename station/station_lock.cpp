/*
 * Implements StationLock. acquire() repeats tryOnce() until the lock is taken, a hard failure
 * occurs, or the deadline passes, pausing while another holder has it. tryOnce() takes the folder
 * lock file first, then the database lock, and gives the folder lock back if the second is not
 * taken. held_here, guarded by its mutex, records the folder lock paths this process holds, so
 * StationLockHeldInThisProcess answers without touching files. The holder's identity comes from
 * QLockFile's lock info for files, and from application_name read through pg_locks for PostgreSQL.
 */
#include "station_lock.h"

#include "database.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QThread>
#include <QUuid>

namespace station {
namespace {

// The advisory lock's key: this constant in the high half, the station schema's oid in the low
// half, so no other user of advisory locks in a shared database meets ours by chance.
constexpr qint64 kAdvisoryKeyHigh = 0x4B454C4D;  // "KELM"

// Pause between tries while the lock is held; acquire() shortens it to whatever time the deadline
// has left.
constexpr auto kRetryPause = std::chrono::milliseconds(100);

// The folder lock files this process holds now.
QMutex held_here_mutex;
// Keys are absolute paths from FolderLockPath, so a root given as a relative path matches the same
// entry.
QSet<QString> held_here;

QString FolderLockPath(const StationRoot& root) {
  return QFileInfo(root.file(QString::fromLatin1(kStationLockFile))).absoluteFilePath();
}

QString ThisProgram() { return QFileInfo(QCoreApplication::applicationFilePath()).fileName(); }

// An empty result stands for this machine, which StationLockHeldText then leaves out.
QString OtherHost(const QString& host) {
  return host == QSysInfo::machineHostName() ? QString() : host;
}

QString LockFileFailedText(const QString& path) {
  return QStringLiteral("잠금 파일을 만들 수 없습니다: %1").arg(path);
}

// application_name of the lock's connection: "<program> <pid> <since> <host>", cut to the 63
// bytes the server keeps (the host goes first).
QString HolderTag() {
  // The host goes last, so cutting at 63 characters shortens the host first. HolderFromTag splits
  // the same four space-separated fields back out.
  const QString tag =
      QStringLiteral("%1 %2 %3 %4")
          .arg(ThisProgram())
          .arg(QCoreApplication::applicationPid())
          .arg(QDateTime::currentDateTime().toString(Qt::ISODate), QSysInfo::machineHostName());
  return tag.left(63);
}

StationLockHolder HolderFromTag(const QString& tag) {
  // Missing fields give an empty program or host, pid 0 and an invalid time, which
  // StationLockHeldText shows or skips.
  const QStringList parts = tag.split(u' ');
  StationLockHolder holder;
  holder.program = parts.value(0);
  holder.pid = parts.value(1).toLongLong();
  holder.since = QDateTime::fromString(parts.value(2), Qt::ISODate);
  holder.host = OtherHost(parts.value(3));
  return holder;
}

}  // namespace

QString StationLockHeldText(const StationLockHolder& holder) {
  QString who = QStringLiteral("%1 (pid %2").arg(holder.program).arg(holder.pid);
  if (!holder.host.isEmpty()) who += QStringLiteral(", ") + holder.host;
  if (holder.since.isValid())
    who += QStringLiteral(", %1부터")
               .arg(holder.since.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
  who += u')';
  return QStringLiteral("이 지점의 작업이 이미 진행 중입니다: %1. 끝난 뒤에 다시 하십시오.")
      .arg(who);
}

bool StationLockHeldInThisProcess(const StationRoot& root) {
  const QMutexLocker locker(&held_here_mutex);
  return held_here.contains(FolderLockPath(root));
}

// folder_ is built from root_, which is declared before it and so is already set when this runs.
StationLock::StationLock(StationRoot root)
    : root_(std::move(root)), folder_(root_.file(QString::fromLatin1(kStationLockFile))) {
  // Only a lock whose process has died is stale: a long run keeps its lock however old it is.
  folder_.setStaleLockTime(0);
}

StationLock::~StationLock() { release(); }

bool StationLock::acquire(std::chrono::milliseconds wait) {
  // A second acquire on a held lock returns at once without touching either lock.
  if (locked_) return true;
  // With the default wait of zero the deadline has already passed, so a Held result returns false
  // after a single try.
  const QDeadlineTimer deadline(wait);
  for (;;) {
    // Cleared on each round, so after a failure holder() and errorText() describe only the last
    // try.
    holder_.reset();
    error_.clear();
    switch (tryOnce()) {
      case Try::Taken: {
        locked_ = true;
        const QMutexLocker locker(&held_here_mutex);
        held_here.insert(FolderLockPath(root_));
        return true;
      }
      case Try::Failed:
        return false;
      case Try::Held:
        if (deadline.hasExpired()) return false;
        // Sleeps 100 ms, or less when the deadline is nearer, then tries both locks again.
        QThread::msleep(static_cast<unsigned long>(
            std::min<qint64>(kRetryPause.count(), deadline.remainingTime())));
    }
  }
}

void StationLock::release() {
  // Calling release without the lock, including from the destructor after an explicit release,
  // does nothing.
  if (!locked_) return;
  {
    const QMutexLocker locker(&held_here_mutex);
    held_here.remove(FolderLockPath(root_));
  }
  // The database lock is let go before the folder lock, the reverse of the order they are taken
  // in.
  releaseDatabase();
  folder_.unlock();
  locked_ = false;
}

StationLock::Try StationLock::tryOnce() {
  const Try folder = tryFile(folder_, root_.file(QString::fromLatin1(kStationLockFile)));
  if (folder != Try::Taken) return folder;
  const Try database = tryDatabase();
  // Whether the database lock is held or failed, the folder lock is given back, so nothing stays
  // held between tries.
  if (database != Try::Taken) folder_.unlock();
  return database;
}

StationLock::Try StationLock::tryFile(QLockFile& file, const QString& path) {
  // The holder may let go between the failed try and the read of its name: then try again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (file.tryLock(0)) return Try::Taken;
    // Any error other than the file being held, such as an unwritable folder, is Failed and is not
    // retried.
    if (file.error() != QLockFile::LockFailedError) {
      error_ = LockFileFailedText(path);
      return Try::Failed;
    }
    StationLockHolder holder;
    QString host;
    if (file.getLockInfo(&holder.pid, &host, &holder.program)) {
      holder.host = OtherHost(host);
      // The lock file's modification time stands in for when the lock was taken.
      holder.since = QFileInfo(path).lastModified();
      holder_ = holder;
      error_ = StationLockHeldText(holder);
      return Try::Held;
    }
  }
  holder_ = StationLockHolder{};
  error_ = StationLockHeldText(*holder_);
  return Try::Held;
}

StationLock::Try StationLock::tryDatabase() {
  const DatabaseAlias alias = ResolveAlias(root_);
  if (alias.driver == QStringLiteral("QSQLITE")) {
    // A database whose folder does not exist yet is no one's: there is nothing to share.
    const QFileInfo database(alias.database);
    // With no database folder there is nothing to lock. database_file_ stays empty, and
    // releaseDatabase handles that.
    if (!database.dir().exists()) return Try::Taken;
    // The canonical path makes two station folders that reach one database file by different paths
    // use the same lock file.
    const QString path =
        database.dir().canonicalPath() + u'/' + database.fileName() + QStringLiteral(".lock");
    database_file_ = std::make_unique<QLockFile>(path);
    database_file_->setStaleLockTime(0);
    const Try taken = tryFile(*database_file_, path);
    if (taken != Try::Taken) database_file_.reset();
    return taken;
  }

  // A fresh connection name per try gives each StationLock its own session, so two objects in one
  // process exclude each other.
  database_connection_ =
      QStringLiteral("station-lock-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
  QString why;
  auto db = ConnectStationDatabase(root_, database_connection_, &why);
  // Each failure closes and removes the connection before returning Failed.
  auto fail = [&](const QString& text) {
    error_ = text;
    releaseDatabase();
    return Try::Failed;
  };
  if (!db) return fail(why);
  QSqlQuery query(*db);
  // Key = high half × 2^32 + schema oid; for an oid of 2200, the low 32 bits are 2200 and the high
  // 32 are kAdvisoryKeyHigh. No row, for example when current_schema() is null, makes next() fail.
  query.prepare(QStringLiteral(
      "SELECT pg_try_advisory_lock(?::bigint * 4294967296 + n.oid::bigint), n.oid::bigint "
      "FROM pg_namespace n WHERE n.nspname = current_schema()"));
  query.addBindValue(kAdvisoryKeyHigh);
  if (!query.exec() || !query.next())
    return fail(
        DatabaseErrorText(QStringLiteral("지점 잠금을 걸 수 없습니다."), query.lastError().text()));
  const bool taken = query.value(0).toBool();
  const qint64 schemaOid = query.value(1).toLongLong();
  if (taken) {
    QSqlQuery tag(*db);
    // The false argument makes the setting last for the whole session, not only the current
    // transaction.
    tag.prepare(QStringLiteral("SELECT set_config('application_name', ?, false)"));
    tag.addBindValue(HolderTag());
    tag.exec();
    // The connection stays open; the advisory lock lives exactly as long as this session.
    return Try::Taken;
  }
  QSqlQuery who(*db);
  // PostgreSQL lists a single-bigint advisory key with its high half in classid, its low half in
  // objid and objsubid 1. The oid columns are cast through text so they compare as bigint.
  who.prepare(QStringLiteral(
      "SELECT a.application_name FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid "
      "WHERE l.locktype = 'advisory' AND l.granted AND l.objsubid = 1 "
      "AND l.classid::text::bigint = ? AND l.objid::text::bigint = ? "
      "AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database())"));
  who.addBindValue(kAdvisoryKeyHigh);
  who.addBindValue(schemaOid);
  // If the holder's row cannot be found, an empty holder is reported rather than a failure.
  holder_ = who.exec() && who.next() ? HolderFromTag(who.value(0).toString()) : StationLockHolder{};
  error_ = StationLockHeldText(*holder_);
  // This try lost, so its connection is closed at once rather than kept until the next try.
  releaseDatabase();
  return Try::Held;
}

void StationLock::releaseDatabase() {
  // Destroying the QLockFile unlocks it when it was held.
  database_file_.reset();
  if (database_connection_.isEmpty()) return;
  {
    // Closing the connection ends the session, and the server drops its advisory locks with it.
    QSqlDatabase db = QSqlDatabase::database(database_connection_, false);
    // The scope ends this QSqlDatabase handle before removeDatabase, which expects no handle to
    // the connection to remain.
    db.close();
  }
  QSqlDatabase::removeDatabase(database_connection_);
  database_connection_.clear();
}

}  // namespace station
