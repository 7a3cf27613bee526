/*
 * Checks a StationRoot built from two temporary folders: modules and started programs are taken
 * only from the program folder. A started program gets KELMARFB_ROOT set to the station folder,
 * overriding the caller's value, and runs with the station folder as its working directory. A
 * readme.txt in the station folder takes precedence over the program folder's copy.
 */
#include "FlowSrc.h"
#include "module_launcher.h"
#include "recording_message_boxes.h"
#include "shell_test_support.h"
#include "temp_station.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTest>

// The shell of an installed station: programs, modules and defaults in a program folder the clerk
// cannot write, everything else in the station folder.
namespace {

class ProgramFolder : public ::testing::Test {
 protected:
  TempStation program;
  TempStation station;
  // This must stay below program and station, which are initialized first and supply its paths.
  station::StationRoot root{program.path(), station.path()};
  RecordingMessageBoxes boxes;
};

TEST_F(ProgramFolder, ModulesLoadOnlyFromTheProgramFolder) {
  // A module planted in the writable station folder is never loaded.
  shelltest::InstallModule(station, u"custreg.dll"_qs);
  EXPECT_EQ(shell::CallModule(root, u"custreg.dll"_qs, u"p_custreg"_qs),
            shell::ModuleCallResult::NotLoaded);
  // The module logs beside its own file, so an empty log in the station folder shows the copy
  // there never ran.
  EXPECT_TRUE(shelltest::ModuleCalls(station.path()).isEmpty());

  shelltest::InstallModule(program, u"custreg.dll"_qs);
  EXPECT_EQ(shell::CallModule(root, u"custreg.dll"_qs, u"p_custreg"_qs),
            shell::ModuleCallResult::Called);
  EXPECT_EQ(shelltest::ModuleCalls(program.path()), QStringList{u"p_custreg null"_qs});
}

TEST_F(ProgramFolder, StartedProgramsComeFromTheProgramFolderAndWorkOnTheStationFolder) {
  const auto writeStandIn = [](const QString& folder) {
    QFile file(folder + u"/vanlink"_qs);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The script writes to "$0.started", next to itself, so the file's location shows which copy
    // ran; asked for vanlink.exe, the launcher runs vanlink.
    file.write("#!/bin/sh\necho \"$KELMARFB_ROOT $(pwd)\" > \"$0.started\"\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  };
  writeStandIn(station.path());
  // A copy only in the station folder is not started.
  EXPECT_FALSE(shell::StartDetachedProgram(root, u"vanlink.exe"_qs));

  writeStandIn(program.path());
  qputenv("KELMARFB_ROOT", "/somewhere/else");
  ASSERT_TRUE(shell::StartDetachedProgram(root, u"vanlink.exe"_qs));
  qunsetenv("KELMARFB_ROOT");
  const auto written = [&] {
    QFile file(program.path(u"vanlink.started"_qs));
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
  };
  // The program runs detached, so the test waits up to 20 seconds for its full line.
  QTRY_VERIFY_WITH_TIMEOUT(written().endsWith(u'\n'), 20000);
  // The script's pwd reports the resolved path, hence the canonical form.
  const QString stationFolder = QDir(station.path()).canonicalPath();
  EXPECT_EQ(written().trimmed(), station.path() + u' ' + stationFolder);
  EXPECT_FALSE(QFile::exists(station.path(u"vanlink.started"_qs)));
}

TEST_F(ProgramFolder, StationFolderManualReplacesTheDefault) {
  program.writeCp949(u"readme.txt"_qs, u"기본 설명서\n"_qs);
  {
    // The inner scope closes this window before the station copy of readme.txt is written.
    TFlowfrm frm(root, boxes);
    frm.show();
    EXPECT_EQ(frm.findChild<QPlainTextEdit*>(u"Memo1"_qs)->toPlainText(), u"기본 설명서\n"_qs);
  }
  station.writeCp949(u"readme.txt"_qs, u"지점 설명서\n"_qs);
  TFlowfrm frm(root, boxes);
  frm.show();
  EXPECT_EQ(frm.findChild<QPlainTextEdit*>(u"Memo1"_qs)->toPlainText(), u"지점 설명서\n"_qs);
  EXPECT_TRUE(boxes.boxes.isEmpty());
}

}  // namespace
