// The vanlink program itself run unattended, as a scheduler starts it: no display at all, the
// station folder beside the program, progress and summary on standard error, the exit status.
#include "cipher_fixture.h"
#include "console/unattended_run.h"
#include "link_test_station.h"
#include "station_lock.h"
#include "waiting_transfers.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <thread>

namespace {

// Each test copies the built program into the station folder and starts it as a separate process,
// so the program finds its station as it would when a scheduler starts it.
class VanlinkProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program runs on the system clock, so the host's starts there too.
    t_.clock.set(QDateTime::currentDateTime());
    t_.writeConfig();
    db_ = t_.station.createDatabase(u"program-fixture"_qs);
    // The station folder is the program's folder unless told otherwise.
    program_ = t_.station.path(u"vanlink"_qs);
    // QFile::copy does not overwrite an existing file, so this relies on each test getting a fresh
    // station folder.
    ASSERT_TRUE(QFile::copy(QStringLiteral(STATION_BUILD_DIR "/vanlink"), program_));
  }

  // Returns the program's exit status, or -1 if it crashed, and keeps its standard output and
  // standard error in out_ and err_.
  int Run(const QStringList& arguments, const QString& pointerFile = QString()) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With both display variables removed and the platform name invalid, any attempt to open a
    // window makes the process fail, so a normal exit shows the run never needed one.
    env.remove(u"DISPLAY"_qs);
    env.remove(u"WAYLAND_DISPLAY"_qs);
    // A window would need this platform and fail; a run without one never asks for it.
    env.insert(u"QT_QPA_PLATFORM"_qs, u"no-such-platform"_qs);
    // Without a pointer file the station is named directly. With one, the root variable is removed
    // so the program has to find its station on its own.
    if (pointerFile.isEmpty()) {
      env.insert(u"KELMARFB_ROOT"_qs, t_.station.path());
    } else {
      env.remove(u"KELMARFB_ROOT"_qs);
      env.insert(u"KELMARFB_TEST_POINTER_FILE"_qs, pointerFile);
    }
    p.setProcessEnvironment(env);
    p.start(program_, arguments);
    // Waits up to 120 seconds; a timeout is recorded as a failure, but whatever output exists is
    // still read.
    EXPECT_TRUE(p.waitForFinished(120000));
    out_ = QString::fromUtf8(p.readAllStandardOutput());
    err_ = QString::fromUtf8(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }

  LinkTestStation t_;
  QSqlDatabase db_;
  QString program_;
  QString out_;
  QString err_;
};

TEST_F(VanlinkProgram, RunsTheDayWithoutADisplay) {
  const QDate today = QDate::currentDate();
  AddWaitingTransfer(t_.station, db_, today, {u"91"_qs, u"1000001"_qs, 14});
  AddWaitingTransfer(t_.station, db_, today, {u"01"_qs, u"2000001"_qs, 3});
  ASSERT_TRUE(t_.startHost()) << t_.host_error.toStdString();

  // Exit status 0 is the Done status; the summary's last line says the same in "종료코드 0".
  ASSERT_EQ(Run({u"--send"_qs}), 0) << err_.toStdString();
  EXPECT_TRUE(err_.contains(u"] 송신완료 1000001 "_qs)) << err_.toStdString();
  EXPECT_TRUE(err_.contains(u"종료코드 0: 완료"_qs)) << err_.toStdString();
  // Two history rows across the two tables, one for each file sent, and both at status 2.
  EXPECT_EQ(SqlRows(db_,
                    u"SELECT Status FROM kinhistory UNION ALL SELECT Status FROM "
                    u"kouthistory"_qs),
            (QList<QStringList>{{u"2"_qs}, {u"2"_qs}}));

  // Receives kind R results starting from today, the date the files were sent.
  ASSERT_EQ(
      Run({u"--receive"_qs, u"--kind"_qs, u"R"_qs, u"--from"_qs, today.toString(u"yyyyMMdd"_qs)}),
      0)
      << err_.toStdString();
  // One database update line for each of the two files sent.
  EXPECT_EQ(err_.count(u"] DB Update 완료"_qs), 2) << err_.toStdString();
  // Fourteen is the record count given to the first file, so each of its records has a result code
  // of 00 or 07.
  EXPECT_EQ(SqlRows(db_, u"SELECT COUNT(*) FROM kelmarin WHERE result_code IN ('00', '07')"_qs),
            QList<QStringList>{{u"14"_qs}});
  // After a normal exit the station lock file is gone.
  EXPECT_FALSE(QFile::exists(t_.station.path(QString::fromLatin1(station::kStationLockFile))));
}

// Only the package's programs follow the pointer file to the installed station; this copy sits in a
// folder of its own and sends that folder's waiting file, leaving the pointer's station untouched.
TEST_F(VanlinkProgram, ACopyOutsideTheProgramFolderKeepsItsOwnStation) {
  // The pointer file names a temporary folder. This copy of the program is outside the package's
  // program folder, so it must ignore the pointer.
  QTemporaryDir installed;
  const QString pointer = installed.filePath(u"station-pointer"_qs);
  QFile file(pointer);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(installed.path().toUtf8() + '\n');
  file.close();
  AddWaitingTransfer(t_.station, db_, QDate::currentDate(), {u"91"_qs, u"1000001"_qs, 2});
  ASSERT_TRUE(t_.startHost()) << t_.host_error.toStdString();

  ASSERT_EQ(Run({u"--send"_qs}, pointer), 0) << err_.toStdString();
  EXPECT_TRUE(err_.contains(u"] 송신완료 1000001 "_qs)) << err_.toStdString();
  // Nothing was written to the folder the pointer names; only the pointer file itself is there.
  EXPECT_EQ(QDir(installed.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList{u"station-pointer"_qs});
}

TEST_F(VanlinkProgram, WaitsForTheStationLockThenGivesUpNamingItsHolder) {
  AddWaitingTransfer(t_.station, db_, QDate::currentDate(), {u"91"_qs, u"1000001"_qs, 2});
  ASSERT_TRUE(t_.startHost()) << t_.host_error.toStdString();
  {
    // The lock is held by this test process, so after a one-second wait the program gives up with
    // exit 1 and names this executable and its pid as the holder.
    station::StationLock held(t_.station.root());
    ASSERT_TRUE(held.acquire());
    EXPECT_EQ(Run({u"--send"_qs, u"--wait"_qs, u"1"_qs}), 1) << err_.toStdString();
    EXPECT_TRUE(err_.contains(u"이미 진행 중입니다: %1 (pid %2, "_qs.arg(
        QFileInfo(QCoreApplication::applicationFilePath()).fileName(),
        QString::number(QCoreApplication::applicationPid()))))
        << err_.toStdString();
    // No CONNECT in the host's transcript shows the program gave up before reaching the host.
    EXPECT_TRUE(t_.transcript().filter(u"CONNECT"_qs).isEmpty());
  }

  // A holder that lets go within the wait: the run goes ahead and sends.
  std::atomic<bool> held = false;
  // The thread holds the lock for two seconds. The loop below does not start the program until
  // acquire has returned true, so the program always finds the lock taken.
  std::thread holder([&] {
    station::StationLock lock(t_.station.root());
    held = lock.acquire();
    std::this_thread::sleep_for(std::chrono::seconds(2));
  });
  while (!held) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // A 60-second wait easily covers the holder's two seconds.
  EXPECT_EQ(Run({u"--send"_qs, u"--wait"_qs, u"60"_qs}), 0) << err_.toStdString();
  holder.join();
  EXPECT_TRUE(err_.contains(u"] 송신완료 1000001 "_qs)) << err_.toStdString();
}

// A prepare while a send run holds the station lock is refused and changes nothing under the run;
// once the file has left, no replace touches it.
TEST_F(VanlinkProgram, PrepareDuringASendRunIsRefusedAndTheSentFileStays) {
  const QDate today = QDate::currentDate();
  AddWaitingTransfer(t_.station, db_, today, {u"91"_qs, u"1000001"_qs, 4});
  // The waiting file's path is send/yyyyMM/dd/1000001.dat; its bytes are saved so the test can
  // check the send left them untouched.
  const QString file = t_.station.path(
      u"send/%1/%2/1000001.dat"_qs.arg(today.toString(u"yyyyMM"_qs), today.toString(u"dd"_qs)));
  QFile original(file);
  ASSERT_TRUE(original.open(QIODevice::ReadOnly));
  const QByteArray before = original.readAll();
  t_.station.writeCp949(u"other.csv"_qs, u"110200300009,9000\n"_qs);
  // Runs kelmar-transfer prepare with --replace over the same date, institution and trade code.
  // --wait 0 makes it give up at once if the lock is held. Returns the exit code and standard
  // error.
  const auto prepare = [&] {
    QProcess p;
    p.start(
        QStringLiteral(STATION_BUILD_DIR "/kelmar-transfer"),
        {u"prepare"_qs, t_.station.path(), u"--direction"_qs, u"deposit"_qs, u"--institution"_qs,
         u"1000001"_qs, u"--trade-code"_qs, u"91"_qs, u"--date"_qs, today.toString(u"yyyyMMdd"_qs),
         t_.station.path(u"other.csv"_qs), u"--replace"_qs, u"--wait"_qs, u"0"_qs});
    EXPECT_TRUE(p.waitForFinished(60000));
    return std::pair{p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
  };
  // Every reply of the host comes in pieces a second apart: the run lasts a while.
  ASSERT_TRUE(t_.startHost({u"--split"_qs, u"100,100"_qs, u"--split-delay"_qs, u"1000"_qs}))
      << t_.host_error.toStdString();
  QProcess run;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(u"QT_QPA_PLATFORM"_qs, u"no-such-platform"_qs);
  env.insert(u"KELMARFB_ROOT"_qs, t_.station.path());
  run.setProcessEnvironment(env);
  run.start(program_, {u"--send"_qs});
  // Polls the transcript every 50 ms, for up to 30 seconds, until the run has connected and so
  // holds the lock.
  QDeadlineTimer connected(30000);
  while (t_.transcript().filter(u"CONNECT"_qs).isEmpty() && !connected.hasExpired())
    QThread::msleep(50);
  ASSERT_FALSE(t_.transcript().filter(u"CONNECT"_qs).isEmpty());

  // Refused with exit 1, and the message names the program and the running process's pid.
  const auto [during, during_text] = prepare();
  EXPECT_EQ(during, 1) << during_text.toStdString();
  EXPECT_TRUE(during_text.contains(u"이미 진행 중입니다: vanlink (pid %1"_qs.arg(run.processId())))
      << during_text.toStdString();

  // After the run, the file is byte for byte as it was before, and its history row is at status 2.
  ASSERT_TRUE(run.waitForFinished(120000));
  EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
  QFile sent(file);
  ASSERT_TRUE(sent.open(QIODevice::ReadOnly));
  EXPECT_EQ(sent.readAll(), before);
  EXPECT_EQ(SqlRows(db_, u"SELECT Status FROM kinhistory"_qs), QList<QStringList>{{u"2"_qs}});

  // Once the file has been sent, a replace is still refused, this time with advice to use another
  // transfer date or institution code.
  const auto [after, after_text] = prepare();
  EXPECT_EQ(after, 1) << after_text.toStdString();
  EXPECT_TRUE(after_text.contains(u"다른 이체일자나 기관코드로 작성하십시오."_qs))
      << after_text.toStdString();
}

// --help prints its text on standard output and exits 0. Each bad command line below exits 3 with
// its message on standard error.
TEST_F(VanlinkProgram, ExplainsItsCommandLine) {
  EXPECT_EQ(Run({u"--help"_qs}), 0);
  EXPECT_TRUE(out_.contains(u"Exit status: 0 all done"_qs)) << out_.toStdString();
  struct Case {
    QStringList arguments;
    const char* error;
  };
  // Each case breaks one rule; for example, 20261340 has month 13 and so is not a valid YYYYMMDD
  // date.
  const Case cases[] = {
      {{u"--send"_qs, u"--receive"_qs}, "--send 또는 --receive 중 하나를 주십시오."},
      {{u"--receive"_qs, u"--kind"_qs, u"X"_qs}, "--kind는 A, S, R, E, B 중 하나입니다: X"},
      {{u"--receive"_qs, u"--from"_qs, u"20261340"_qs}, "--from 날짜는 YYYYMMDD 형식입니다"},
      {{u"--receive"_qs, u"--from"_qs, u"20261217"_qs, u"--to"_qs, u"20261216"_qs},
       "--from이 --to보다 늦습니다."},
      {{u"--send"_qs, u"--kind"_qs, u"A"_qs}, "--kind, --from, --to는 --receive에만 씁니다."},
      {{u"--send"_qs, u"--later"_qs}, "알 수 없는 옵션입니다: --later"},
      {{u"--send"_qs, u"--wait"_qs, u"-5"_qs}, "--wait는 0 이상의 초입니다: -5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.arguments), 3) << c.error;
    EXPECT_TRUE(err_.contains(QString::fromUtf8(c.error))) << err_.toStdString();
  }
}

}  // namespace
