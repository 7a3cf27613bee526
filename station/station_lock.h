#pragma once

#include "station_root.h"

#include <QDateTime>
#include <QLockFile>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

namespace station {

// Who holds the station lock, as whoever meets it is told.
struct StationLockHolder {
  QString program;  // the holder's program file name ("vanlink", "kelmarfb", "kelmar-transfer")
  qint64 pid = 0;
  QString host;     // empty when it is this machine
  QDateTime since;  // local time the lock was taken; invalid when unknown
};

// The clerk's text for a lock that someone else holds, the same in every program:
// "이 지점의 작업이 이미 진행 중입니다: vanlink (pid 4711, 2026-12-17 09:00:05부터). 끝난 뒤에 다시
// 하십시오."
QString StationLockHeldText(const StationLockHolder& holder);

// One exchange at a time per station: a send run, a receive run with its import, a prepare or
// replace save and an old-data deletion each hold this lock for their length, never for the life
// of a window.
//
// The lock is two locks taken together, both released when the holder ends or dies:
// - the station folder's lock file (vanlink.lock), so two programs on one folder exclude each
//   other;
// - a lock of the station's database, so two folders whose database.ini names one database
//   exclude each other too. SQLite: the lock file "<database file>.lock" beside the database file.
//   PostgreSQL: a session advisory lock on the station's schema (its oid, so two stations of a
//   chain in one database stay apart), held on a connection of its own for the lock's life; the
//   holder's program, pid, host and time ride in that connection's application_name, which any
//   session of the database can read.
// A lock file whose process has died on this machine is not held; age alone never frees it.
//
//   station::StationLock lock(root);
//   if (!lock.acquire()) return ShowError(lock.errorText());
//   ... the work ...
//   // released when `lock` goes
//
// One object takes the lock once; it belongs to the thread that made it. Two objects in one
// process exclude each other like two processes.
class StationLock {
 public:
  explicit StationLock(StationRoot root);
  ~StationLock();
  StationLock(const StationLock&) = delete;
  StationLock& operator=(const StationLock&) = delete;

  // Takes the lock now, or keeps trying until `wait` has passed. False when someone else holds it
  // (holder() says who) or it cannot be taken at all (a folder that cannot be written, a database
  // that cannot be reached); errorText() has the clerk's text for either.
  bool acquire(std::chrono::milliseconds wait = std::chrono::milliseconds(0));
  void release();
  bool isLocked() const { return locked_; }

  // After a failed acquire: the holder when the lock is held, else nullopt.
  const std::optional<StationLockHolder>& holder() const { return holder_; }
  QString errorText() const { return error_; }

 private:
  enum class Try { Taken, Held, Failed };
  Try tryOnce();
  Try tryFile(QLockFile& file, const QString& path);
  Try tryDatabase();
  void releaseDatabase();

  StationRoot root_;
  QLockFile folder_;
  std::unique_ptr<QLockFile> database_file_;
  QString database_connection_;
  bool locked_ = false;
  std::optional<StationLockHolder> holder_;
  QString error_;
};

// Whether a StationLock of this process holds the station now: work that the holder itself starts
// (opening the database under an unattended run's lock) goes on under that lock.
bool StationLockHeldInThisProcess(const StationRoot& root);

// The name of the lock file in the station folder.
inline constexpr char kStationLockFile[] = "vanlink.lock";

}  // namespace station
