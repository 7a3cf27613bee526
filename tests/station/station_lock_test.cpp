/*
 * Tests StationLock, which lets only one holder own a station folder at a time. A failed acquire
 * leaves holder() describing the owner (pid, program, host, time) and errorText() built by
 * StationLockHeldText. The cases cover release, two folders whose database.ini name one database,
 * a timed wait, a folder where no lock file can be created, and an owner killed in a child
 * process. That child is this same test binary run with a filter for
 * StationLockHolder.HoldsUntilKilled, which only takes the lock when STATION_LOCK_HOLD names a
 * folder.
 */
#include "station_lock.h"
#include "temp_station.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <chrono>
#include <cstdio>
#include <thread>

using namespace station;
using namespace std::chrono_literals;

namespace {

// Writes a database.ini that points the station at the given SQLite file, so two folders can share
// one database.
void NameDatabase(const TempStation& station, const QString& file) {
  station.writeBytes(u"database.ini"_qs,
                     u"[kelmarfb]\r\ndriver=QSQLITE\r\ndatabase=%1\r\n"_qs.arg(file).toUtf8());
}

TEST(StationLock, SecondHolderIsToldWhoHoldsItUntilItIsReleased) {
  TempStation st;
  StationLock first(st.root());
  ASSERT_TRUE(first.acquire()) << first.errorText().toStdString();
  StationLock second(st.root());
  EXPECT_FALSE(second.acquire());
  ASSERT_TRUE(second.holder());
  EXPECT_EQ(second.holder()->pid, QCoreApplication::applicationPid());
  EXPECT_EQ(second.holder()->program,
            QFileInfo(QCoreApplication::applicationFilePath()).fileName());
  // The holder runs in this same process, and its host reads as empty.
  EXPECT_TRUE(second.holder()->host.isEmpty());
  // `since` must lie within five seconds of now, in either direction.
  EXPECT_LE(std::abs(second.holder()->since.secsTo(QDateTime::currentDateTime())), 5);
  EXPECT_EQ(second.errorText(), StationLockHeldText(*second.holder()));
  EXPECT_TRUE(second.errorText().contains(u"(pid %1, "_qs.arg(QCoreApplication::applicationPid())))
      << second.errorText().toStdString();

  first.release();
  EXPECT_TRUE(second.acquire()) << second.errorText().toStdString();
  EXPECT_FALSE(second.holder());
}

// The lock also covers the named database. b names a's database, so b is refused while a holds it.
// c has its own database and is not affected. Once b holds the lock, a is refused even though its
// own folder is free.
TEST(StationLock, FoldersNamingOneDatabaseExcludeEachOther) {
  TempStation a;
  TempStation b;
  TempStation c;
  const QString shared = a.path(u"db/kelmarfb.db"_qs);
  a.createDatabase();
  NameDatabase(b, shared);
  StationLock lockA(a.root());
  ASSERT_TRUE(lockA.acquire()) << lockA.errorText().toStdString();
  StationLock lockB(b.root());
  EXPECT_FALSE(lockB.acquire());
  EXPECT_TRUE(lockB.holder());
  StationLock lockC(c.root());
  EXPECT_TRUE(lockC.acquire()) << "a station of its own database is not held up";
  lockA.release();
  EXPECT_TRUE(lockB.acquire()) << lockB.errorText().toStdString();
  EXPECT_FALSE(lockA.acquire()) << "nor is the folder free while the database is held";
}

// Run by the test below in a process of its own: takes the lock of the station folder it is told
// and keeps it until it is killed.
TEST(StationLockHolder, HoldsUntilKilled) {
  const QString folder = qEnvironmentVariable("STATION_LOCK_HOLD");
  if (folder.isEmpty()) GTEST_SKIP() << "only as the holder process";
  StationLock lock{StationRoot(folder)};
  ASSERT_TRUE(lock.acquire());
  // Printing "held" after the lock is taken is the signal the parent waits for. The flush is
  // needed because stdout is a pipe, which is buffered.
  std::puts("held");
  std::fflush(stdout);
  std::this_thread::sleep_for(60s);
}

TEST(StationLock, LockOfAKilledProcessIsNotHeld) {
  TempStation st;
  QProcess holder;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(u"STATION_LOCK_HOLD"_qs, st.path());
  holder.setProcessEnvironment(env);
  holder.start(QCoreApplication::applicationFilePath(),
               {u"--gtest_filter=StationLockHolder.HoldsUntilKilled"_qs});
  QByteArray said;
  // Output is collected until the "held" line appears, or until 30 s pass with no new output.
  while (!said.contains("held\n") && holder.waitForReadyRead(30000))
    said += holder.readAllStandardOutput();
  ASSERT_TRUE(said.contains("held\n")) << said.constData();
  StationLock lock(st.root());
  EXPECT_FALSE(lock.acquire());
  ASSERT_TRUE(lock.holder());
  EXPECT_EQ(lock.holder()->pid, holder.processId());
  holder.kill();
  ASSERT_TRUE(holder.waitForFinished());
  // The dead process's lock file is still on disk, yet acquire succeeds: a leftover file does not
  // count as held.
  EXPECT_TRUE(QFile::exists(st.path(QString::fromLatin1(kStationLockFile))));
  EXPECT_TRUE(lock.acquire()) << lock.errorText().toStdString();
}

TEST(StationLock, WaitsForTheHolderWithinTheLimitAndGivesUpAfterIt) {
  TempStation st;
  StationLock waiting(st.root());
  // The main thread spins on this flag until the thread owns the lock, so the timed waits below
  // start while the lock is held.
  std::atomic<bool> held = false;
  std::thread holder([&] {
    StationLock lock(st.root());
    ASSERT_TRUE(lock.acquire());
    held = true;
    std::this_thread::sleep_for(300ms);
  });
  while (!held) std::this_thread::sleep_for(5ms);
  // 50 ms is shorter than the thread's 300 ms hold, so this wait fails. The 20 s wait succeeds
  // only once the thread's StationLock has gone out of scope.
  EXPECT_FALSE(waiting.acquire(50ms));
  EXPECT_TRUE(waiting.acquire(20s)) << waiting.errorText().toStdString();
  holder.join();
}

// When the folder cannot hold a lock file, acquire fails with a file-creation error and holder()
// stays empty, so nobody is reported as holding the lock.
TEST(StationLock, FolderThatCannotHoldALockFileIsAFailureNotAHolder) {
  TempStation st;
  StationLock lock(StationRoot(st.path(u"missing/folder"_qs)));
  EXPECT_FALSE(lock.acquire(1s));
  EXPECT_FALSE(lock.holder());
  EXPECT_TRUE(lock.errorText().contains(u"잠금 파일을 만들 수 없습니다"_qs))
      << lock.errorText().toStdString();
}

}  // namespace
